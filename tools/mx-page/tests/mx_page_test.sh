#!/bin/sh
# mx-page on a deck (the whole output against its expected text), on a page
# with a style sheet as a file under the device root and over HTTP through
# the engine's fetcher, on a form below a picture, on page files whose names
# would lead its copy onto the device's own files, and its exit codes.
# usage: mx_page_test.sh MX-PAGE TESTS-FOLDER MX-SETTING
set -u
page=$1
here=$2
setting=$3
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT
export MARLIX_ROOT="$work/root"
mkdir -p "$MARLIX_ROOT/site"
fail() { printf "FAIL: %s\n" "$1"; exit 1; }

# A deck outside the device root is copied under it, shown and the copy removed.
"$page" --no-times "$here/deck.wml" > "$work/deck.out" || fail "deck exited $?"
diff -u "$here/deck.expected" "$work/deck.out" || fail "deck output differs"
[ -e "$MARLIX_ROOT/mx-page" ] && fail "the copy of the deck stayed"

# A page file named "..\registry.dat", "..\Documents and Settings\...\History.lst" or
# "..\deck.wml" (names a Linux folder may hold) is copied by the last part of its name
# into a folder of the tool's own: the device's settings, history and files stay byte
# for byte as they were. Files are typed by their extension, as the browser types
# them: the deck shows, the other two are of no type the browser shows.
"$setting" update/address http://updates.example/ || fail "mx-setting could not prepare the registry"
history="$MARLIX_ROOT/Documents and Settings/default/Veltrane/cache/History.lst"
mkdir -p "$(dirname "$history")"
printf 'http://a.example/\t1\n' > "$history"
printf 'the device root own deck\n' > "$MARLIX_ROOT/deck.wml"
cp "$MARLIX_ROOT/registry.dat" "$work/registry.before"
cp "$history" "$work/history.before"
cp "$MARLIX_ROOT/deck.wml" "$work/deck.before"
mkdir "$work/names"
for case in '..\registry.dat|1' '..\Documents and Settings\default\Veltrane\cache\History.lst|1' '..\deck.wml|0'; do
  name=${case%|*}
  cp "$here/deck.wml" "$work/names/$name"
  "$page" --no-times "$work/names/$name" > "$work/named.out" 2> "$work/named.err"; status=$?
  [ $status -eq "${case#*|}" ] || fail "$name exited $status: $(cat "$work/named.err")"
  [ $status -eq 1 ] || diff -u "$here/deck.expected" "$work/named.out" || fail "$name: the deck is not shown"
  cmp -s "$work/registry.before" "$MARLIX_ROOT/registry.dat" || fail "$name: registry.dat changed"
  cmp -s "$work/history.before" "$history" || fail "$name: History.lst changed"
  cmp -s "$work/deck.before" "$MARLIX_ROOT/deck.wml" || fail "$name: the device root's deck.wml changed"
  [ -e "$MARLIX_ROOT/mx-page" ] && fail "$name: the copy stayed"
done
# A file of the same name already in the tool's folder is the user's: neither written over nor removed.
mkdir "$MARLIX_ROOT/mx-page"
printf 'kept\n' > "$MARLIX_ROOT/mx-page/deck.wml"
"$page" --no-times "$here/deck.wml" > "$work/deck.out" || fail "deck beside a file of its name exited $?"
diff -u "$here/deck.expected" "$work/deck.out" || fail "deck beside a file of its name: output differs"
[ "$(cat "$MARLIX_ROOT/mx-page/deck.wml")" = kept ] || fail "a file of the tool's folder was written over or removed"
[ "$(ls -A "$MARLIX_ROOT/mx-page")" = deck.wml ] || fail "the tool left its copy: $(ls -A "$MARLIX_ROOT/mx-page")"
rm -r "$MARLIX_ROOT/mx-page"
"$page" --no-times --card two "$here/deck.wml" | grep -q '^  \* wml:card id="two"' || fail "--card two"
"$page" --no-times --boxes "$here/deck.wml" | grep -q '^RootBox wml:card \[' || fail "--boxes prints no box tree"
"$page" --no-times --png "$work/deck.png" --width 320 "$here/deck.wml" >/dev/null || fail "--png failed"
# The picture is the page area of a handset on its side, 320 x 190, and shows dark text on white.
"$python" - "$work/deck.png" <<'PY' || fail "--png wrote no page picture"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, head = 8, b"", None
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IHDR": head = struct.unpack(">IIBB", data[pos + 8:pos + 18])
    if kind == b"IDAT": idat += data[pos + 8:pos + 8 + n]
    pos += n + 12
width, height, depth, colour = head
assert (width, height, depth, colour) == (320, 190, 8, 2), head
raw = zlib.decompress(idat)
assert len(raw) == height * (1 + 3 * width)
dark = sum(1 for i, b in enumerate(raw) if i % (1 + 3 * width) and b < 64)
assert dark > 50, dark
PY
"$page" --width 300 "$here/deck.wml" >/dev/null 2>&1 && fail "--width 300 was taken"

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
  grep -q '^  style sheets and pictures ' "$1" || fail "$2: no time for the style sheets"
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
# The linked sheet hides the paragraph: it gets no box; the shown one does.
"$page" --no-times --boxes "http://127.0.0.1:$port/page.xhtml" > "$work/boxes.out" || fail "HTTP boxes exited $?"
grep -q 'BlockBox p \[' "$work/boxes.out" || fail "the shown paragraph has no box"
sed -n '/^RootBox/,$p' "$work/boxes.out" | grep -q '"hidden"' && fail "the hidden paragraph has a box"

# A deck whose entry event doubles its variables 32 times (8 GB at the end): the
# bound on them stops the task, and mx-page ends within its memory at its time
# limit, as the message that says so waits for an answer nobody gives here. The
# address sanitizer's shadow needs more room than the bound.
"$python" - "$MARLIX_ROOT/site/double.wml" <<'PY'
import sys
setvars = '<setvar name="v0" value="xy"/>' + "".join(
    '<setvar name="v%d" value="$(v%d)$(v%d)"/>' % (i, i - 1, i - 1) for i in range(1, 33))
open(sys.argv[1], "w").write('<?xml version="1.0"?>\n<wml><card id="c"><onevent type="onenterforward">'
                             '<refresh>%s</refresh></onevent><p>Doubled</p></card></wml>\n' % setvars)
PY
memory=1048576
grep -q __asan_init "$page" && memory=unlimited
(ulimit -v $memory && exec "$page" "http://127.0.0.1:$port/double.wml") > "$work/double.out" 2>&1
status=$?
[ $status -eq 1 ] && grep -q 'no page within' "$work/double.out" || fail "the doubling deck exited $status"

# A form below a picture: the controls get boxes of their size and windows on the screen,
# the picture its own size and pixels.
ppmmake rgb:00/80/00 100 40 | pnmtopng > "$MARLIX_ROOT/site/green.png" || fail "netpbm is missing"
cat > "$MARLIX_ROOT/site/form.xhtml" <<'PAGE'
<?xml version="1.0"?>
<html><head><title>Form</title></head>
<body><p><img src="green.png" alt="green"/></p>
<form action="/send"><p><input type="text" name="q" value="query"/></p><p><input type="submit" value="Go"/></p></form></body></html>
PAGE
"$page" --no-times --boxes --png "$work/form.png" "$MARLIX_ROOT/site/form.xhtml" > "$work/form.out" || fail "form page exited $?"
grep -q '^    ImageBox img \[0,0 100x40\]' "$work/form.out" || fail "the picture has no box of its size"
# A line of text high, whichever face the machine draws it in.
[ "$(grep -c '^      ControlBox input \[0,0 [0-9]*x[12][0-9]\]' "$work/form.out")" -eq 2 ] || fail "the inputs have no boxes"
"$python" - "$work/form.png" <<'PY' || fail "--png shows no picture or no controls"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, head = 8, b"", None
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IHDR": head = struct.unpack(">IIBB", data[pos + 8:pos + 18])
    if kind == b"IDAT": idat += data[pos + 8:pos + 8 + n]
    pos += n + 12
width, height = head[0], head[1]
assert (width, height) == (240, 270), head
raw = zlib.decompress(idat)
# Undo the rows' filters (RGB, 3 bytes a pixel).
rows, prior, at = [], bytearray(3 * width), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + 3 * width])
    at += 1 + 3 * width
    for i in range(len(line)):
        a = line[i - 3] if i >= 3 else 0
        b = prior[i]
        c = prior[i - 3] if i >= 3 else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prior = line
pixel = lambda x, y: rows[y][3 * x:3 * x + 3]
green = sum(1 for y in range(height) for x in range(width) if pixel(x, y) == b"\x00\x80\x00")
assert green == 100 * 40, green
# Below the picture only the controls draw dark pixels: borders and their texts.
dark = sum(1 for y in range(60, height) for x in range(width) if max(pixel(x, y)) < 64)
assert dark > 200, dark
PY
"$page" --help | grep -q -- '--png FILE' || fail "--help does not say what --png shows"

"$page" "$work/missing.wml" 2>/dev/null; [ $? -eq 1 ] || fail "a missing file exits 1"
# A file that is there but cannot be read (the tool's own memory reads as an
# input error, also for root, whom no mode keeps out) is not shown as empty,
# and the tool does not abort.
"$page" /proc/self/mem 2> "$work/unreadable.err"; status=$?
[ $status -eq 1 ] && grep -q 'cannot read /proc/self/mem' "$work/unreadable.err" ||
  fail "a file that cannot be read exited $status"
# Nor is a file of 2 GB (of nothing, taking no room) read into memory: the
# browser reads no page file of more than 20 MB.
truncate -s 2G "$work/huge.wml"
(ulimit -v $memory && exec "$page" "$work/huge.wml") 2> "$work/huge.err"; status=$?
[ $status -eq 1 ] && grep -q 'cannot read .*huge.wml' "$work/huge.err" || fail "a file of 2 GB exited $status"
"$page" 2>/dev/null; [ $? -eq 2 ] || fail "no page exits 2"
"$page" --bogus x 2>/dev/null; [ $? -eq 2 ] || fail "an unknown option exits 2"
echo "mx-page tests passed"
