# Sourced by the tools' shell tests after they set $peer to a peer script:
# starts it on a free port of 127.0.0.1 and sets $python, $work (a folder
# removed at exit, with the peer), $port, $base and fail(). A peer that does
# not start fails the test.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
work=$(mktemp -d)
"$python" "$peer" > "$work/port" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
for _ in $(seq 200); do grep -q PORT "$work/port" && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/port")
[ -n "$port" ] || fail "the test server did not start"
base=http://127.0.0.1:$port
