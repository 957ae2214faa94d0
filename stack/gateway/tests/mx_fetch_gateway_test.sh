#!/bin/sh
# mx-fetch in both gateway modes, end to end through Kannel on a loopback
# address of its own. A text page is fetched without any Accept line: the
# tool accepts any type; both modes print its type among the header lines.
# usage: mx_fetch_gateway_test.sh MX-FETCH GATEWAY-PEER-SCRIPT
set -u
fetch=$1
peer=$2
work=$(mktemp -d)
fifo=$work/hold
mkfifo "$fifo"
python3 "$peer" "$work" < "$fifo" > "$work/peer.out" 2>&1 &
exec 3> "$fifo"  # the peer stops when this closes
status=1
for i in $(seq 1 450); do
  grep -q '^READY\|^ERROR' "$work/peer.out" && break
  sleep 0.1
done
port=$(sed -n 's/^READY http=\([0-9]*\).*/\1/p' "$work/peer.out")
host=$(sed -n 's/^READY .* host=\([0-9.]*\).*/\1/p' "$work/peer.out")
if [ -z "$port" ] || [ -z "$host" ]; then
  echo "gateway did not start: $(cat "$work/peer.out")"
else
  status=0
  for case in "wsp 9201" "wsp-cl 9200"; do
    set -- $case
    out=$("$fetch" --mode "$1" --gateway "$host:$2" "http://127.0.0.1:$port/hello.txt")
    if [ $? -ne 0 ] || ! printf '%s' "$out" | grep -q '^status 200' ||
       ! printf '%s' "$out" | grep -q '^Hello through the gateway'; then
      echo "mode $1 failed:"; echo "$out"; status=1
    fi
    # The reply's type is among its header lines in both modes, whether the
    # gateway sent it as a header of its own or in the reply's type field alone.
    if [ "$(printf '%s' "$out" | tr -d '\r' | grep -ci '^Content-Type: text/plain$')" -ne 1 ]; then
      echo "mode $1 printed no one Content-Type line:"; echo "$out"; status=1
    fi
    out=$("$fetch" --mode "$1" --gateway "$host:$2" "http://127.0.0.1:$port/missing")
    if ! printf '%s' "$out" | grep -q '^status 404'; then
      echo "mode $1 did not pass the 404 on:"; echo "$out"; status=1
    fi
  done
  if "$fetch" --mode wsp "http://127.0.0.1:$port/hello.txt" 2>/dev/null; then
    echo "mode wsp without --gateway was accepted"; status=1
  fi
fi
exec 3>&-
wait
rm -rf "$work"
exit $status
