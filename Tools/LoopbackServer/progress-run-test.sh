#!/usr/bin/env bash
# The player's scripted progress run against the loopback server: a copy of the game bundle's
# title scene holds a ServerRecordRun (the start-up requests 1206, 1211, 1218, 1228 and 1231) and a
# ProgressRun (standing in for the screens that read the progress), which puts the server clock at
# Wednesday 2024-04-03 09:00, logs what the managers hold, checks the weekly reset, moves the clock
# past Monday's reset and checks again (one 1218), then once more after the answer (none). The run's
# lines match the golden text (VEXRA_UPDATE_GOLDENS=1 rewrites it), and the server saw the given
# request codes, in order.
#   progress-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "CODES"
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" codes="$8"
read -r -a codeList <<<"$codes"
quit=240
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
scripted_bundle "$tool" "$sources" "$builtin" "$(printf '# The progress run.\nProgressRecords\n+ Game.ServerRecordRun address="127.0.0.1:%s" codes="1206 1211 1218 1228 1231"\n+ Game.ProgressRun startTime="2024-04-03 09:00" movedTime="2024-04-09 09:00"' "$port")"
printf '%s quit\n' "$quit" >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"
grep -o -E 'ProgressRun: .*' "$work/player.log" >"$work/lines" || true
scripted_check "$golden" "${codeList[*]}"
