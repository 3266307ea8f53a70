#!/usr/bin/env bash
# The dispatch screen through the player against the loopback server, on a test screen: the game
# bundle's title scene is replaced by a scene with the interface root and its camera, a signed-in
# session, a ServerRecordRun (the board's state 1226 and missions 1227) and a Game.DispatchRun,
# which makes the dispatch screen and drives it a step at a time: the list of three missions, the
# first mission's unit selection (the eligible units strongest first), two units picked with one of
# the bonus class (the bonus reward shown), the start (1326), the running view with the server clock
# at 2 h 5 min 30 s before the end and at the end (the done state), and the end (player action 75 through
# 1400), after which the answer's mission shows in the list. With "refuse" the scenario refuses the
# start and the run logs the start-failed message. The run's lines match the golden text, the
# frames the run takes at the list, the selection and the running view at 2 h 5 min 30 s their
# goldens dispatch-list, -selection and -running (the device screen, within 3 a channel; not in the
# refused run; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server saw the given request codes, in order.
#   dispatch-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "CODES" [refuse]
# Kept on a test scene: the dispatch screen has no opener in the game: it is a behaviour placed on a
# scene object and nothing opens it (Game/UI/Screens/Dispatch/README.md).
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" codes="$8"
refuse="${9:-}"
read -r -a codeList <<<"$codes"
quit=200
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
run="+ Game.DispatchRun startUnixSeconds=1777636800"
[ "$refuse" = refuse ] && run="$run refuse=1"
scripted_ui_screen_lines "The dispatch run's test screen." "1226 1227"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
$run"
printf '%s quit\n' "$quit" >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"
grep -o -E '(DispatchRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
if [ "$refuse" != refuse ]; then
  frames=(dispatch-list dispatch-selection dispatch-running)
  scripted_frames
fi
scripted_check "$golden" "${codeList[*]}"
