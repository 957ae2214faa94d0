#!/bin/sh
# mx-fetch against the stack's local test server (the hostile one, which serves
# the test pages too): output form, exit codes, bounds,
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

"$fetch" "$base/echo" | grep -qx "Accept: \*/\*.\{0,1\}" || fail "no Accept: */* by default"
"$fetch" --header 'Accept: text/plain' "$base/echo" > "$work/accept"
grep -q "^Accept: text/plain" "$work/accept" && ! grep -q "^Accept: \*/\*" "$work/accept" || fail "given Accept not kept alone"
# A hostile server: the bounds end each request with its named failure, and
# the tool's peak memory stays far below what the server sends.
peak() { "$python" -c 'import resource, subprocess, sys
done = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024, done.returncode, done.stderr.decode().strip())' "$@"; }
for case in "gzip-bomb failure 32" "endless-body failure 31"; do
  set -- $case
  out=$(peak "$fetch" "$base/$1")
  mb=${out%% *}
  [ "$mb" -lt 150 ] || fail "$1 took $mb MB"
  echo "$out" | grep -q " 1 mx-fetch: no response .*$2 $3)" || fail "$1: $out"
done
# Damaged coded data is said to be so, never printed as the body.
for coding in gzip deflate; do
  err=$("$fetch" "$base/bad-$coding" 2>&1 >"$work/body") && fail "damaged $coding exited 0"
  echo "$err" | grep -q "failure 41): the content could not be decoded" || fail "damaged $coding: $err"
  [ -s "$work/body" ] && fail "damaged $coding printed a body"
done
"$fetch" "$base/missing" | head -1 | grep -qx "status 404" || fail "404 is a response"
err=$("$fetch" "$base/drop" 2>&1 >/dev/null) && fail "dropped connection exited 0"
[ "$(echo "$err" | wc -l)" -eq 1 ] || fail "error is not one line: $err"
"$fetch" --repeat 20 --parallel 4 "$base/big" | grep -q "^requests 20 failed 0 " || fail "repeat"
err=$("$fetch" --mode wsp "$base/plain" 2>&1) && fail "wsp mode without a gateway exited 0"
[ "$(echo "$err" | wc -l)" -eq 1 ] || fail "wsp mode error is not one line: $err"
"$fetch" --mode proxy "$base/plain" 2>/dev/null && fail "proxy mode without --proxy"
echo "mx-fetch tests passed"
