#!/bin/sh
# mx-load against the HTTP test server: the redirect chain with its methods
# after a post, cookies and cached pages shared by two runs, schemes in
# capitals, credentials, and the failures of redirects that lead nowhere, of
# damaged coded data, of a refused connection and of addresses that do not parse.
set -u
load=$1
peer=$2
. "$(dirname "$peer")/start_peer.sh"
other=http://localhost:$port
export MARLIX_ROOT="$work/root"

# A 303 after a post goes on as a GET without the body, to another host too.
out=$("$load" --post 'user=alice&password=hunter2' "$base/to?code=303&url=$other/redirect%3Fn%3D0") || fail "303 exited $?"
[ "$(echo "$out" | grep '^request ')" = "request POST $base/to?code=303&url=$other/redirect%3Fn%3D0
request GET $other/redirect?n=0" ] || fail "303 chain: $out"
echo "$out" | grep -qx "arrived GET " || fail "303 body: $out"
# A 307 repeats the post.
out=$("$load" --post 'a=1' "$base/to?code=307&url=/redirect%3Fn%3D0") || fail "307 exited $?"
echo "$out" | grep -q "^request POST $base/redirect?n=0$" || fail "307 chain: $out"
echo "$out" | grep -qx "arrived POST a=1" || fail "307 body: $out"

# The jar and the cache are shared by the runs: a persistent cookie comes
# back, a session cookie does not, a cached page comes without a request
# and files no cookie.
cached="$base/headers?h=Set-Cookie:kept%3D1;%20max-age%3D600;%20path%3D/&h=Cache-Control:max-age%3D60"
out=$("$load" "$cached") || fail "cookie page exited $?"
echo "$out" | grep -qx "set-cookie kept=1; max-age=600; path=/" || fail "cookie not filed: $out"
"$load" "$base/cookie" > /dev/null || fail "session cookie page"
out=$("$load" "$base/echo") || fail "echo exited $?"
echo "$out" | tr -d "\r" | grep -qx "Cookie: kept=1" || fail "persistent cookie not sent by the next run: $out"
out=$("$load" "$cached") || fail "cached page exited $?"
echo "$out" | grep -qx "status 200 (from the cache)" || fail "not from the cache: $out"
echo "$out" | grep -q "^request " && fail "the cached page was requested: $out"
echo "$out" | grep -q "^set-cookie " && fail "a cached page filed a cookie: $out"
list="$MARLIX_ROOT/Documents and Settings/default/Veltrane/cache/Cookies.lst"
[ "$(stat -c %a "$list")" = 600 ] || fail "the cookie list is readable by others"
grep -q secret-cookie "$list" && fail "a session cookie was saved"

# A scheme written in capitals is the scheme: the address and a redirect's
# Location load.
capital=HTTP://127.0.0.1:$port
out=$("$load" "$capital/echo") || fail "capital scheme exited $?: $out"
echo "$out" | grep -qx "request GET http://127.0.0.1:$port/echo" && echo "$out" | grep -qx "status 200" ||
  fail "capital scheme: $out"
out=$("$load" "$base/to?code=302&url=$capital/echo") || fail "capital redirect exited $?: $out"
echo "$out" | grep -qx "request GET http://127.0.0.1:$port/echo" && echo "$out" | grep -qx "status 200" ||
  fail "capital redirect: $out"

# Credentials answer a 401.
out=$("$load" "$base/auth") && fail "401 exited 0"
echo "$out" | grep -qx "status 401" || fail "401: $out"
out=$("$load" --user user --password secret "$base/auth") || fail "credentials exited $?: $out"
echo "$out" | grep -qx "welcome" || fail "credentials: $out"

# Redirects that lead nowhere, damaged coded data and a refused connection end
# with their own failure.
check() {
  out=$("$load" --timeout 20 "$1") && fail "$1 exited 0"
  echo "$out" | grep -qx "status $2" || fail "$1: $out"
  echo "$out" | grep -qx "failure $3" || fail "$1: $out"
}
check "$base/loop" -11 "Too many redirects: the server sends the request round in a loop."
check "$base/to?code=302" -12 "The server redirected the request without saying where to."
check "$base/to?code=302&url=ftp://127.0.0.1/file" -14 \
  "The server redirected the request to an address the browser cannot load."
for coding in gzip deflate; do
  check "$base/bad-$coding" 41 \
    "The content could not be decoded: the server sent damaged compressed (gzip or deflate) data."
done
refused=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
check "http://127.0.0.1:$refused/x" -13 "The server could not be reached, or it broke off its answer."
# An address that does not parse ends with the message the browser shows for
# it, and nothing is asked of the server it seems to name.
unreadable="The browser cannot read this address: it opens http, https and file addresses, with a port from 1 to 65535 and no user name or password before the host."
for address in "http://bob:pw9@127.0.0.1:$port/echo" "ftp://127.0.0.1:$port/echo"; do
  check "$address" -16 "$unreadable"
  echo "$out" | grep -q "^request " && fail "$address was requested: $out"
done

"$load" 2>/dev/null; [ $? -eq 2 ] || fail "no URL is a usage error"
echo "mx-load tests passed"
