#!/bin/sh
# mx-page on a deck (the whole output against its expected text), on a page
# with a style sheet as a file under the device root and over HTTP through
# the engine's fetcher, and its exit codes.
set -u
page=$1
here=$2
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT
export MARLIX_ROOT="$work/root"
mkdir -p "$MARLIX_ROOT/site"
fail() { echo "FAIL: $1"; exit 1; }

# A deck outside the device root is copied under it, shown and the copy removed.
"$page" --no-times "$here/deck.wml" > "$work/deck.out" || fail "deck exited $?"
diff -u "$here/deck.expected" "$work/deck.out" || fail "deck output differs"
[ -e "$MARLIX_ROOT/mx-page/deck.wml" ] && fail "the copy of the deck stayed"
"$page" --no-times --card two "$here/deck.wml" | grep -q '^  \* wml:card id="two"' || fail "--card two"

# A page whose sheet opens with a comment longer than the CSS scanner's buffer.
{
  printf '/* '
  head -c 20000 /dev/zero | tr '\0' 'x'
  printf ' */\n.gone { display: none }\np { display: block }\n'
} > "$MARLIX_ROOT/site/style.css"
cat > "$MARLIX_ROOT/site/page.xhtml" <<'PAGE'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html public "-//WAPFORUM//DTD XHTML Mobile 1.0//EN" "http://www.wapforum.org/DTD/xhtml-mobile10.dtd">
<html><head><title>T</title><link rel="stylesheet" type="text/css" href="style.css"/></head>
<body><p class="gone">hidden</p><p>shown <a href=>empty</a></p></body></html>
PAGE
check_page() {
  grep -q '^    p class="gone" {display: none}$' "$1" || fail "$2: the sheet after the long comment was not applied"
  grep -q '^      a href="" {display: inline}$' "$1" || fail "$2: the link with an empty href"
  grep -q '^        "empty"$' "$1" || fail "$2: the link text"
  grep -q '^  style sheets ' "$1" || fail "$2: no time for the style sheets"
}
"$page" "$MARLIX_ROOT/site/page.xhtml" > "$work/file.out" || fail "file page exited $?"
check_page "$work/file.out" "file"

"$python" "$here/page_server.py" "$MARLIX_ROOT/site" > "$work/port" &
server=$!
for _ in $(seq 100); do grep -q PORT "$work/port" && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/port")
[ -n "$port" ] || fail "the page server did not start"
"$page" "http://127.0.0.1:$port/page.xhtml" > "$work/http.out" || fail "HTTP page exited $?"
check_page "$work/http.out" "HTTP"

"$page" "$work/missing.wml" 2>/dev/null; [ $? -eq 1 ] || fail "a missing file exits 1"
"$page" 2>/dev/null; [ $? -eq 2 ] || fail "no page exits 2"
"$page" --bogus x 2>/dev/null; [ $? -eq 2 ] || fail "an unknown option exits 2"
echo "mx-page tests passed"
