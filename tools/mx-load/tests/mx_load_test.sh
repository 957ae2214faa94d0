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

# Runs at once share the jar: each files what it was sent into the list as
# the others left it. Four runs that all read the list before any saves
# (the server holds their answers until all four asked) keep all four
# cookies; a cookie its server cancels stays cancelled when a run that read
# the list before the cancel saves after it.
gate() {
  "$python" -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=90).read()' \
    "$base/$1?gate=$2&count=$3" || fail "gate $2: not all $3 runs came"
}
lasting() { echo "h=Set-Cookie:$1%3D$2%3B%20Max-Age%3D600"; }
runs=""
for i in 1 2 3 4; do
  "$load" "$base/held?gate=four&$(lasting each$i $i)" > /dev/null &
  runs="$runs $!"
done
gate open four 4
# shellcheck disable=SC2086
wait $runs || fail "a run at once failed"
for i in 1 2 3 4; do
  grep -q "	each$i	$i\$" "$list" || fail "the cookie of run $i of four at once was lost: $(cat "$list")"
done
"$load" "$base/headers?$(lasting doomed 1)" > /dev/null || fail "the doomed cookie's page"
"$load" "$base/held?gate=late&$(lasting late 1)" > /dev/null &
late=$!
gate wait late 1
"$load" "$base/headers?h=Set-Cookie:doomed%3D0%3B%20Expires%3DWed,%2001%20Jan%202020%2000:00:00%20GMT" > /dev/null ||
  fail "the cancelling page"
grep -q "	doomed	" "$list" && fail "the server's cancel did not reach the list"
gate open late 1
wait $late || fail "the late run failed"
grep -q "	late	1\$" "$list" || fail "the late run's cookie was lost"
grep -q "	doomed	" "$list" && fail "the cancelled cookie came back with a run that read it before"

# A server deletes a cookie with a life of no seconds or less, or an expiry
# gone by (the first second of 1970 too): the run holds it no more, and the
# list loses it.
n=0
for deleting in "Max-Age%3D0" "Max-Age%3D-1" "Expires%3DThu,%2001%20Jan%201970%2000:00:00%20GMT" \
  "Expires%3DWed,%2001%20Jan%202020%2000:00:00%20GMT"; do
  n=$((n + 1))
  "$load" "$base/headers?n=$n&h=Set-Cookie:gone%3D$n%3B%20path%3D/%3B%20Max-Age%3D600" > /dev/null ||
    fail "the page before $deleting"
  grep -q "	gone	$n\$" "$list" || fail "the cookie to delete with $deleting was not kept: $(cat "$list")"
  out=$("$load" "$base/headers?n=$n&h=Set-Cookie:gone%3Ddeleted%3B%20path%3D/%3B%20$deleting") ||
    fail "$deleting exited $?"
  echo "$out" | grep -q "^cookies .*gone=" && fail "$deleting left the cookie: $out"
  grep -q "	gone	" "$list" && fail "$deleting left the cookie in the list: $(cat "$list")"
done

# A cookie list that cannot be written (as on a full disk: here no file the
# run writes may grow) is not taken as saved: the run says which file and
# why, once, and ends with 1.
n=$((n + 1))
full=$work/full
mkdir -p "$full"
# (Its output goes through a pipe, which the limit does not bound.)
err=$(
  trap '' XFSZ
  ulimit -f 0
  MARLIX_ROOT="$full" "$load" "$base/headers?n=$n&$(lasting unsaved 1)" 2>&1 > /dev/null
  echo "exit $?"
)
echo "$err" | grep -qx "exit 1" || fail "a run whose cookies could not be written: $err"
said="mx-load: the cookies of this run: not saved, as $full/Documents and Settings/default/Veltrane/cache/Cookies.lst cannot be written (File too large)"
[ "$(echo "$err" | grep -cxF "$said")" = 1 ] || fail "a run whose cookies could not be written said: $err"

# A cookie list or a cache index that another account wrote (a run as root
# on the user's device root leaves them root's, mode 0600) is left byte for
# byte: a run that would read or change it says which file it cannot read
# and why, loads its page all the same and ends with 1. Run as root, the
# test makes its runs as an unprivileged account that owns the device root;
# otherwise it takes the file's mode away from its owner.
account=$work/account
mkdir -p "$account/root" "$account/home"
if [ "$(id -u)" = 0 ]; then
  chmod 711 "$work"
  chown -R 65534:65534 "$account"
  run_as() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$account/home" \
    XDG_CONFIG_HOME="$account/home/.config" MARLIX_ROOT="$account/root" "$@"; }
  keep_out() { chown 0:0 "$1" && chmod 600 "$1"; }
  let_in() { :; }
else
  run_as() { env MARLIX_ROOT="$account/root" "$@"; }
  keep_out() { chmod 000 "$1"; }
  let_in() { chmod 600 "$1"; }
fi
data="$account/root/Documents and Settings/default/Veltrane/cache"
for store in "Cookies.lst:the cookies of this run: not saved" "cache.idx:the cache: not used"; do
  file=$data/${store%%:*}
  said="mx-load: ${store#*:}, as $file cannot be read (Permission denied)"
  n=$((n + 1))
  run_as "$load" "$base/headers?n=$n&h=Set-Cookie:kept%3D1%3B%20Max-Age%3D600&h=Cache-Control:max-age%3D600" \
    > /dev/null || fail "the page that makes $file"
  cp -p "$file" "$work/before"
  inode=$(stat -c %i "$file")
  keep_out "$file"
  for page in "headers?n=$n&h=Set-Cookie:more%3D1%3B%20Max-Age%3D600&h=Cache-Control:max-age%3D600" echo; do
    run_as "$load" "$base/$page" > "$work/out" 2> "$work/err" && fail "$page with $file unreadable exited 0"
    grep -qx "status 200" "$work/out" || fail "$page with $file unreadable: $(cat "$work/out")"
    grep -qxF "$said" "$work/err" || fail "$page with $file unreadable said: $(cat "$work/err")"
  done
  let_in "$file"
  cmp -s "$work/before" "$file" && [ "$(stat -c %i "$file")" = "$inode" ] ||
    fail "$file was written over: $(cat "$file")"
  rm -rf "$data"
done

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
unreadable="The browser cannot read this address: it opens http, https and file addresses, with a port from 1 to 65535, no user name or password before the host, no backslash before the path and a host that ends in a number only when it is an IPv4 address."
for address in "http://bob:pw9@127.0.0.1:$port/echo" "ftp://127.0.0.1:$port/echo" "http://127.0.0.256:$port/echo"; do
  check "$address" -16 "$unreadable"
  echo "$out" | grep -q "^request " && fail "$address was requested: $out"
done

"$load" 2>/dev/null; [ $? -eq 2 ] || fail "no URL is a usage error"
echo "mx-load tests passed"
