#!/bin/sh
# mx-fetch against the stack's local test server: output form, exit codes,
# --output, POST, the repeated mode and the modes not built yet.
set -u
fetch=$1
peer=$2
. "$(dirname "$peer")/start_peer.sh"

out=$("$fetch" "$base/gzip") || fail "gzip fetch exited $?"
[ "$(echo "$out" | head -1)" = "status 200" ] || fail "first line: $(echo "$out" | head -1)"
echo "$out" | grep -q "^line 299 of the Marlix test page$" || fail "decoded body missing"
echo "$out" | grep -qi "^Content-Encoding" && fail "coding line kept after decoding"

"$fetch" --output "$work/body" "$base/plain" > "$work/head" || fail "--output exited $?"
[ "$(wc -l < "$work/body")" -eq 300 ] || fail "--output body"
grep -q "line 0 of" "$work/head" && fail "body printed despite --output"

printf 'a=1&b=2' > "$work/form"
"$fetch" --post "$work/form" --content-type application/x-www-form-urlencoded --header 'X-Test: yes' "$base/echo" > "$work/echo" || fail "post"
grep -q "^POST /echo HTTP/1.1" "$work/echo" && grep -q "^X-Test: yes" "$work/echo" && grep -q "a=1&b=2" "$work/echo" || fail "post echo"

"$fetch" "$base/missing" | head -1 | grep -qx "status 404" || fail "404 is a response"
err=$("$fetch" "$base/drop" 2>&1 >/dev/null) && fail "dropped connection exited 0"
[ "$(echo "$err" | wc -l)" -eq 1 ] || fail "error is not one line: $err"
"$fetch" --repeat 20 --parallel 4 "$base/big" | grep -q "^requests 20 failed 0 " || fail "repeat"
err=$("$fetch" --mode wsp "$base/plain" 2>&1) && fail "wsp mode without a gateway exited 0"
[ "$(echo "$err" | wc -l)" -eq 1 ] || fail "wsp mode error is not one line: $err"
"$fetch" --mode proxy "$base/plain" 2>/dev/null && fail "proxy mode without --proxy"
echo "mx-fetch tests passed"
