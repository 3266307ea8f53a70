#!/usr/bin/env bash
# The game's own title against a hostile server: for each case of the table the program serves the
# first session's scenario with --hostile KIND (its first COUNT answers of that kind, "all" for
# every one), and the shipped game bundle runs the first session's opening (the sign-in at tick
# 180, the tap that starts at 230) in the manual display mode until the case's frame bound. Each
# case must end in its message (a line of the player's log: a box by its language-table key or its
# text, a logged refusal; empty for none) and its outcome line before the bound: the title ready
# after a retry, or the failed-reconnects box that leaves for the title, after which nothing is
# tried again. The hostile kind must have been applied, and no box may show a raw text key.
#   hostile-title-run-test.sh PLAYER SERVER BUNDLE SCENARIO
set -euo pipefail
player="$1" server="$2" bundle="$3" scenario="$4"
. "$(dirname "$0")/await-line.sh"
work="$(mktemp -d)"
pid=
trap 'kill_child "${pid:-}"; [ -n "${VEXRA_KEEP_FAILED:-}" ] && [ -f "$work/failed" ] && cp -r "$work" "$VEXRA_KEEP_FAILED"; rm -rf "$work"' EXIT

ready="Title: state 5: Ready. Tap to start."
gone="Message box: The server cannot be reached. Back to the title."
# kind | count | frames | message | outcome
cases=(
  "truncated|1|1200|Server answer 1001 ended early; the missing fields read as zero|$ready"
  "wrong-types|1|1200|Message box: server.error.104|$ready"
  "missing-ids|1|1200|Session answer: not granted (no user id or no token); nothing stored|$ready"
  "bad-address|1|1200|Session request: the address of game server 1 is not host:port (127.0.0.1:-1); not sent|$ready"
  "drip|1|1200||$ready"
  "reset|1|1200|Message box: server.error.102|$ready"
  "bad-address|all|2600|Session request: the address of game server 1 is not host:port (127.0.0.1:-1); not sent|$gone"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r kind count frames message outcome <<<"$entry"
  name="$kind-$count"
  dir="$work/$name"
  mkdir -p "$dir/sandbox"
  "$server" --scenario "$scenario" --hostile "$kind" --hostile-count "$count" >"$dir/server.out" 2>&1 &
  pid=$!
  await_line "$dir/server.out" "^account server on" "$pid" || true
  account="$(sed -n 's/^account server on \(http:\/\/127\.0\.0\.1:[0-9]*\/account\)$/\1/p' "$dir/server.out")"
  [ -n "$account" ] || { echo "$name: no account server printed"; cat "$dir/server.out"; touch "$work/failed"; exit 1; }
  printf '180 touch began finger=1 x=333.5 y=187.5\n182 touch ended finger=1 x=333.5 y=187.5\n230 touch began finger=1 x=80.5 y=47\n232 touch ended finger=1 x=80.5 y=47\n%s quit\n' \
    "$frames" >"$dir/input.txt"
  status=0
  VEXRA_SANDBOX_PATH="$dir/sandbox" "$player" -bundle "$bundle" -screen 667x375@2 -scenario "$dir/input.txt" \
    -display-mode manual -unread-frames drop -random-seed 1 -frames "$((frames + 10))" -account_address "$account" \
    >"$dir/player.log" 2>&1 || status=$?
  kill_child "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  log="$dir/player.log"
  why=""
  [ "$status" = 0 ] || why="the player ended with $status"
  grep -qx "hostile $kind" "$dir/server.out" || why="${why:+$why; }the server did not apply $kind"
  [ -z "$message" ] || grep -qxF -- "$message" "$log" || why="${why:+$why; }no message \"$message\""
  grep -qxF -- "$outcome" "$log" || why="${why:+$why; }no \"$outcome\" within $frames frames"
  if grep -q '^Localization: no text for the key' "$log"; then why="${why:+$why; }a box shows a raw key"; fi
  if [ "$outcome" = "$gone" ] && [ -z "$why" ]; then
    # Halted by the box: no session request is tried after it.
    after="$(awk -v box="$gone" '$0 == box { seen = 1; next } seen && /^Session request:/' "$log")"
    [ -z "$after" ] || why="tries went on after the box: $after"
  fi
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    grep -E '^(Title: state|Message box:|Session |Server |Localization: )' "$log" | tail -30
    failures=$((failures + 1))
  else
    echo "ok $name: ${message:-(no message)} -> $outcome"
  fi
done
if [ "$failures" -gt 0 ]; then touch "$work/failed"; exit 1; fi
