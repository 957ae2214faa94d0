#!/bin/sh
# mx-setting on a device of its own: values stored are read back, by the tool
# and by the browser (the stack log it asks for is written at the device's
# root); a missing value, a wrong command line and a value the browser would
# not take end with their codes.
set -u
setting=$1
marlix=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export MARLIX_ROOT="$work/device" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$MARLIX_ROOT" "$XDG_RUNTIME_DIR"

"$setting" update/address "http://updates.example/marlix" || fail "a text was not stored"
[ "$("$setting" update/address)" = "http://updates.example/marlix" ] || fail "the text did not read back"
"$setting" logwps --number 1 || fail "a number was not stored"
[ "$("$setting" logwps)" = "1" ] || fail "the number did not read back"
"$setting" gui/favorites_sort --number 2 || fail "the favourites' order was not stored"

other="$work/other"
mkdir "$other"
"$setting" --root="$other" user/homepage_wap "file:///start.wml" || fail "--root was not written"
[ "$("$setting" --root="$other" user/homepage_wap)" = "file:///start.wml" ] || fail "--root did not read back"
"$setting" user/homepage_wap 2>/dev/null && fail "--root wrote into the other device"

"$setting" no/such 2>"$work/said"; [ $? -eq 1 ] || fail "a missing value did not end with 1"
grep -q "no/such is not set" "$work/said" || fail "a missing value was not named"
# A network value is the connection's (the browser's read is tried through
# Kannel by the gateway tests); a password reads back as it was given.
"$setting" net/gw-pwd "s3cret word" || fail "a password was not stored"
[ "$("$setting" net/gw-pwd)" = "s3cret word" ] || fail "the password did not read back"
"$setting" net/proxy-usr 2>/dev/null; [ $? -eq 0 ] || fail "the connection's other values were not written with it"
# The gateway's port follows a change of mode, as in the Network dialog:
# the well-known port of the other mode becomes the mode's own, a port of
# the user's stays.
"$setting" net/mode --number 3 || fail "the mode was not stored"
[ "$("$setting" net/gw-port)" = "9200" ] || fail "connectionless WSP was left on port $("$setting" net/gw-port)"
"$setting" net/mode --number 4 || fail "the mode was not stored"
[ "$("$setting" net/gw-port)" = "9201" ] || fail "connection-oriented WSP was left on port $("$setting" net/gw-port)"
"$setting" net/gw-port --number 9300 || fail "the port was not stored"
"$setting" net/mode --number 3 || fail "the mode was not stored"
[ "$("$setting" net/gw-port)" = "9300" ] || fail "the port given was not kept"
"$setting" net/mode --number 0 || fail "the mode was not stored"
# Values the browser would not take: a type it does not read the setting
# with, a mode it does not know, a port out of range, a name it never reads.
for bad in "" "logwps --number x" "logwps --number 4294967296" "logwps --number" "a b c d" \
           "net/mode --number 2" "net/gw-port --number 0" "net/proxy-port --number 65536" "net/gw-port 9201" \
           "net/gw-host --number 1" "user/font_size 12" "update/address --number 3" \
           "no/such x" "user/int_level --number 1" "user/accept text/plain" "script/max_instructions --number 5" \
           "logwps 1" "gui/favorites_sort 2"; do
  # shellcheck disable=SC2086
  "$setting" $bad 2>/dev/null; [ $? -eq 2 ] || fail "'$bad' did not end with 2"
done

# Runs at once each store their value into the registry as the others left
# it: four runs with four values, plain and of the connection, keep all four,
# round after round (where a run wrote back what it read before the others
# wrote, one value or more went in nearly every round).
names="update/address user/homepage_wap net/gw-host net/proxy-host"
for round in 1 2 3 4 5; do
  runs=""
  for name in $names; do
    "$setting" "$name" "r$round-${name#*/}" &
    runs="$runs $!"
  done
  for run in $runs; do wait "$run" || fail "round $round: a run at once failed"; done
  for name in $names; do
    [ "$("$setting" "$name")" = "r$round-${name#*/}" ] || fail "round $round: the value of $name was lost"
  done
done
# A program that holds the registry's lock and never lets go holds a run up
# for a bounded time only: it ends with 1, says so, and changes nothing.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
"$python" -c 'import fcntl, sys, time
held = open(sys.argv[1], "a")
fcntl.flock(held, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(120)' "$MARLIX_ROOT/registry.lock" > "$work/holder" &
holder=$!
for _ in $(seq 200); do grep -q held "$work/holder" && break; sleep 0.05; done
timeout 60 "$setting" update/address "http://never.example/" 2> "$work/said"; code=$?
kill "$holder"
[ $code -eq 1 ] || fail "a run held up by the registry's lock ended with $code"
grep -q "registry.lock" "$work/said" || fail "the held lock was not said: $(cat "$work/said")"
[ "$("$setting" update/address)" = "r5-address" ] || fail "a run held up by the lock changed the value"

# The browser reads what the tool wrote: its first request (to a port where
# nothing listens) starts the stack, and with it the log.
"$marlix" --headless --input="settle;quit" http://127.0.0.1:1/ || fail "the browser exited $?"
grep -q "WAP Stack version" "$MARLIX_ROOT/marlix.log" || fail "the browser wrote no stack log at the device root"
echo "mx-setting: all passed"
