#!/usr/bin/env bash
# A kill -9 loop over the first start's writes: each round plays the first session (its shipped
# input script and scenario) on a fresh sandbox against the loopback server, kills the player with
# SIGKILL once the server has read the registration (1101) and a round's delay has passed (0 to
# 290 ms, in steps of 10 ms over the rounds), then checks what the kill left: the preference file
# must read whole (Debian's python3 plistlib; a torn file is counted), and a second start on the
# same sandbox must not offer the sign-in again (popup 45, a new device: a lost registration).
# Not a CTest (it kills on the wall clock); run by hand after a build:
#
#   Tools/LoopbackServer/kill-registration-loop.sh [ROUNDS] [BUILD]      (30 and build/default)
#
# Prints one line a round and the totals; exits 1 when a registration was lost or a file torn.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/await-line.sh"
rounds="${1:-30}" build="${2:-$here/../../build/default}"
player="$build/Classes/vexra-player" server="$build/Tools/LoopbackServer/vexra-loopback-server"
bundle="$build/GameBundle" play="$here/../../Samples/Game/Play"
work="$(mktemp -d)"
spid= ppid_=
trap 'kill_child "$spid"; kill_child "$ppid_"; rm -rf "$work"' EXIT

lost=0 torn=0 killed=0
for round in $(seq 1 "$rounds"); do
  dir="$work/$round"
  mkdir -p "$dir/sandbox"
  "$server" --scenario "$play/first-session.scenario" --hold >"$dir/server.out" 2>&1 &
  spid=$!
  await_line "$dir/server.out" "^account server on" "$spid" || true
  account="$(sed -n 's/^account server on \(http:.*\)$/\1/p' "$dir/server.out")"
  VEXRA_SANDBOX_PATH="$dir/sandbox" "$player" -bundle "$bundle" -screen 667x375@2 -scenario "$play/first-session.txt" \
    -display-mode manual -unread-frames drop -random-seed 1 -frames 20000 -account_address "$account" \
    >"$dir/player.log" 2>&1 &
  ppid_=$!
  await_line "$dir/server.out" "^request 1101 " "$ppid_" || { echo "round $round: no registration was asked"; exit 1; }
  sleep "$(printf '0.%03d' $(( (round - 1) % 30 * 10 )))"
  if child_alive "$ppid_"; then
    kill -9 "$ppid_" 2>/dev/null || true
    killed=$((killed + 1))
  fi
  wait "$ppid_" 2>/dev/null || true
  ppid_=
  plist="$dir/sandbox/Library/Preferences/GameBundle.plist"
  state="whole"
  if ! /usr/bin/python3 -c 'import plistlib, sys; plistlib.load(open(sys.argv[1], "rb"))' "$plist" 2>/dev/null; then
    state="torn"
    torn=$((torn + 1))
  fi
  # The second start: the title of a registered device goes on without the sign-in choice.
  printf '300 quit\n' >"$dir/again.txt"
  VEXRA_SANDBOX_PATH="$dir/sandbox" "$player" -bundle "$bundle" -screen 667x375@2 -scenario "$dir/again.txt" \
    -display-mode manual -unread-frames drop -random-seed 1 -frames 400 -account_address "$account" \
    >"$dir/again.log" 2>&1 || true
  kill_child "$spid"
  wait "$spid" 2>/dev/null || true
  spid=
  outcome="kept"
  if grep -q 'Popup45(Clone) open' "$dir/again.log"; then
    outcome="lost"
    lost=$((lost + 1))
  fi
  echo "round $round: killed $(( (round - 1) % 30 * 10 )) ms after the registration was read; file $state; registration $outcome"
done
echo "$killed kills after the registration answer in $rounds rounds: $lost lost registrations, $torn torn files"
[ "$lost" = 0 ] && [ "$torn" = 0 ]
