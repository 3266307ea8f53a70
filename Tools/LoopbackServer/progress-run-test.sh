#!/usr/bin/env bash
# The player's scripted progress run against the loopback server: a copy of the game bundle's
# title scene holds a ServerRecordRun (the start-up requests 1206, 1211, 1218, 1228 and 1231) and a
# ProgressRun (standing in for the screens that read the progress), which puts the server clock at
# Wednesday 2024-04-03 09:00, logs what the managers hold, checks the weekly reset, moves the clock
# past Monday's reset and checks again (one 1218), then once more after the answer (none), and
# last starts a group run for the group under way (690002, entries whose group key holds "7") with
# its draws seeded and logs its first entry's enemy line-up as JSON. The run's other lines and the
# server's request log after them match the golden text, the line-up the golden JSON (compared as
# JSON; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server saw the given request codes, in order.
#   progress-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN LINEUP_JSON "CODES"
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" lineup="$8" codes="$9"
read -r -a codeList <<<"$codes"
quit=240
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
scripted_bundle "$tool" "$sources" "$builtin" "$(printf '# The progress run.\nProgressRecords\n+ Game.ServerRecordRun address="127.0.0.1:%s" codes="1206 1211 1218 1228 1231"\n+ Game.ProgressRun startTime="2024-04-03 09:00" movedTime="2024-04-09 09:00" groupId=690002 groupSearch="7" lineUpSeed=145' "$port")"
printf '%s quit\n' "$quit" >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"
grep -o -E 'ProgressRun: .*' "$work/player.log" | grep -v '^ProgressRun: line-up ' >"$work/lines" || true
# The server's request log follows the run's lines in the golden.
grep '^request ' "$work/server.out" >>"$work/lines" || true
sed -n 's/.*ProgressRun: line-up //p' "$work/player.log" >"$work/lineup.json"
python3 -m json.tool "$work/lineup.json" >"$work/lineup.pretty" 2>"$work/json.err" ||
  { echo "the run logged no line-up JSON that reads:"; cat "$work/json.err" "$work/lineup.json"; cat "$work/player.log"; exit 1; }
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lineup.pretty" "$lineup"
fi
python3 -m json.tool "$lineup" >"$work/golden.pretty" || { echo "the golden line-up $lineup is not JSON"; exit 1; }
diff -u "$work/golden.pretty" "$work/lineup.pretty" || { echo "--- the line-up differs from $lineup"; exit 1; }
scripted_check "$golden" "${codeList[*]}"
