#!/usr/bin/env bash
# The feature level grid and popup 31 through the player against the loopback server, on a test
# screen (scripted_ui_screen_lines: the interface root, a signed-in session and a ServerRecordRun
# asking for the held materials, 1208) with a Game.FeatureLevelRun, which makes the grid and the
# popup and drives them a step at a time: the grid at its home position (page 0 highlighted, the
# first five cards), the detail of the first locked row (the leader-level message), popup 31
# stepping between the reachable rows 1-4, the upgrade of row 1 to its maximum (player action 35:
# the popup closes, popup 43 is opened with the new level) and the unlock of row 5 (player action
# 36). The run's lines match the golden text, the grid's frame at its home position (page 0, taken by
# the run) its golden feature-grid (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1
# rewrites both), and the server saw the given request codes, in order.
#   feature-levels-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "CODES"
# Kept on a test scene: the feature level grid has no opener in the game: it belongs to the dispatch
# screen, which nothing opens (Game/UI/Screens/Dispatch/README.md).
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" codes="$8"
read -r -a codeList <<<"$codes"
quit=200
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
scripted_ui_screen_lines "The feature levels run's test screen." "1208"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.FeatureLevelRun"
printf '%s quit\n' "$quit" >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"
grep -o -E '(FeatureLevelRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
frames=(feature-grid)
scripted_frames
scripted_check "$golden" "${codeList[*]}"
