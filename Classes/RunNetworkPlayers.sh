#!/usr/bin/env bash
# Two player processes on loopback, scripted on both sides (Samples/NetworkBundle): the host's
# player starts a server and says its port; the guest's scene gets that port, its player connects,
# gets the host's buffered call, network-instantiates a crate that appears on both, follows the
# host's moving cube and after 20 positions quits or, on the direct route, is killed (the host,
# whose connections time out after 1.5 s, notices it gone by the time-out); the host destroys the
# guest's crate and quits too. Their logs are checked line by line. The route:
# direct, proxy (both through `vexra-netservices proxy`) or facilitator (the guest reaches the host
# by its GUID through `vexra-netservices facilitator`) or master (the host registers with
# `vexra-netservices master`, the guest finds it in the host list and connects to the address it
# got, network-destroys its crate while both are connected, and the host says the status the
# connection test against `vexra-netservices tester` gave it).
#
#     RunNetworkPlayers.sh PLAYER BUNDLE_TOOL NETSERVICES SOURCES WORK direct|proxy|facilitator|master
set -u
player="$1" tool="$2" services="$3" sources="$4" work="$5" route="$6"
rm -rf "$work"
mkdir -p "$work/guest-sources" "$work/host-sources"
fail() { echo "$1"; echo "--- host"; cat "$work/host.log" 2>/dev/null; echo "--- guest"; cat "$work/guest.log" 2>/dev/null; exit 1; }
host="" service="" tester="" guest=""
trap 'kill -9 $host $service $tester $guest 2>/dev/null' EXIT
# The line of a log matching the pattern's group, waited for up to 10 s (or the third argument's
# number of seconds).
await() {
  local found=""
  for _ in $(seq 1 $((${3:-10} * 20))); do
    found="$(sed -n "$2" "$1" | head -1)"
    [ -n "$found" ] && break
    sleep 0.05
  done
  echo "$found"
}
code=0 servicePort=0 testerPort=0
case "$route" in
  direct) ;;
  proxy) code=1 ;;
  facilitator) code=2 ;;
  master) code=3 ;;
  *) echo "unknown route $route"; exit 2 ;;
esac
if [ "$code" -ne 0 ]; then
  "$services" "$route" --port 0 >"$work/service.log" 2>&1 &
  service=$!
  servicePort="$(await "$work/service.log" 's/^listening on port \([0-9][0-9]*\)$/\1/p')"
  [ -n "$servicePort" ] || fail "the $route service said no port"
fi
if [ "$code" -eq 3 ]; then
  "$services" tester --port 0 >"$work/tester.log" 2>&1 &
  tester=$!
  testerPort="$(await "$work/tester.log" 's/^listening on port \([0-9][0-9]*\)$/\1/p')"
  [ -n "$testerPort" ] || fail "the tester service said no port"
fi
cp -r "$sources/Host/"* "$work/host-sources/"
sed -i "s/route=ROUTE/route=$code/; s/servicePort=SERVICE/servicePort=$servicePort/; s/testerPort=TESTER/testerPort=$testerPort/" \
  "$work/host-sources/level0.scene"
"$tool" bundle "$work/host-sources" "$work/host" >/dev/null || fail "the host's bundle was not written"
"$player" -bundle "$work/host" -frames 1800 -nographics -batchmode >"$work/host.log" 2>&1 &
host=$!
listening="$(await "$work/host.log" "s/.*NetHost on 'Cube': listening on port \([0-9][0-9]*\) guid \([0-9][0-9]*\).*/\1 \2/p")"
[ -n "$listening" ] || fail "the host said no port"
port="${listening% *}" guid="${listening#* }"
if [ "$code" -eq 1 ]; then
  [ -n "$(await "$work/host.log" "s/.*NetHost on 'Cube': \(relay ready\).*/\1/p")" ] || fail "the proxy granted no relay"
fi
# The host's connection to the facilitator is made as its server starts: give it a moment.
[ "$code" -eq 2 ] && sleep 2
cp -r "$sources/Guest/"* "$work/guest-sources/"
stay=0
[ "$code" -eq 0 ] && stay=1
sed -i "s/port=PORT/port=$port/; s/guid=\"GUID\"/guid=\"$guid\"/; s/route=ROUTE/route=$code/; s/servicePort=SERVICE/servicePort=$servicePort/; s/stay=STAY/stay=$stay/" \
  "$work/guest-sources/level0.scene"
"$tool" bundle "$work/guest-sources" "$work/guest" >/dev/null || fail "the guest's bundle was not written"
if [ "$stay" -eq 1 ]; then
  "$player" -bundle "$work/guest" -frames 1800 -nographics -batchmode >"$work/guest.log" 2>&1 &
  guest=$!
  [ -n "$(await "$work/guest.log" "s/.*NetGuest on 'Cube': \(done, staying\).*/\1/p" 60)" ] || fail "the guest did not read its positions"
  [ -n "$(await "$work/host.log" "s/.*NetProp on 'Crate(Clone)': \(appeared\).*/\1/p")" ] || fail "the guest's crate did not reach the host"
  kill -9 "$guest"
  wait "$guest" 2>/dev/null
  guest=""
else
  timeout 60 "$player" -bundle "$work/guest" -frames 1800 -nographics -batchmode >"$work/guest.log" 2>&1 ||
    fail "the guest's player failed"
fi
for _ in $(seq 1 200); do
  kill -0 "$host" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$host" 2>/dev/null && fail "the host did not quit after its player left"
wait "$host" || fail "the host's player failed"

has() { grep -q -- "$2" "$work/$1.log" || fail "$1: no line '$2'"; }
has guest "NetGuest on 'Cube': connected as player 1"
has guest "NetGuest on 'Cube': hit 42 from 0"
has host "NetHost on 'Cube': hit 42 from 0"
has host "NetHost on 'Cube': player 1 connected"
has host "NetHost on 'Cube': player 1 disconnected"
has guest "NetProp on 'Crate(Clone)': made by player 1"
has host "NetProp on 'Crate(Clone)': made by player 1"
has guest "NetProp on 'Crate(Clone)': appeared at 2.000, player 1's"
has host "NetProp on 'Crate(Clone)': appeared at 2.000, player 1's"
# The host destroyed the leaver's crate before it said the player left.
gone="$(grep -n "NetProp on 'Crate(Clone)': gone" "$work/host.log" | head -1 | cut -d: -f1)"
left="$(grep -n "NetHost on 'Cube': player 1 disconnected" "$work/host.log" | head -1 | cut -d: -f1)"
[ -n "$gone" ] && [ "$gone" -lt "$left" ] || fail "the host did not destroy the leaver's crate first"
if [ "$code" -eq 3 ]; then
  # Found through the master server; the guest's destroy took the crate on both while both were
  # connected (each side had its one connection), halfway through the guest's positions; the
  # tester could connect in to the host on loopback (2: reachable).
  has guest "NetGuest on 'Cube': found 'Two players' (on loopback) at port $port"
  has host "NetHost on 'Cube': connection test: 2"
  has guest "NetProp on 'Crate(Clone)': gone, 1 connected"
  has host "NetProp on 'Crate(Clone)': gone, 1 connected"
  [ "$(grep -c "NetProp on 'Crate(Clone)': gone" "$work/host.log")" -eq 1 ] || fail "host: the crate went more than once"
  sed -n "/NetProp on 'Crate(Clone)': gone/,\$ p" "$work/guest.log" | grep -q "NetGuest on 'Cube': cube at" ||
    fail "guest: no position after the crate went"
fi
grep -q -E "Exception: |NetGuest: |NetHost: |is missing|Script error|RPC call failed|no longer exists" "$work/host.log" "$work/guest.log" &&
  fail "an error in the logs"
# Every position the guest read is one the host reached (a multiple of 0.125), later ones further.
positions="$(sed -n "s/.*NetGuest on 'Cube': cube at \([0-9.]*\).*/\1/p" "$work/guest.log")"
[ "$(echo "$positions" | grep -c .)" -eq 20 ] || fail "the guest read $(echo "$positions" | grep -c .) positions, not 20"
echo "$positions" | awk 'BEGIN { last = -1 }
  { k = $1 / 0.125; if (k != int(k) || $1 <= last) { print "position " $1 " after " last; bad = 1 } last = $1 }
  END { exit bad }' || fail "a position the host never had, or not further"
exit 0
