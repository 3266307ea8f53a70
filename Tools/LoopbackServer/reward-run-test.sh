#!/usr/bin/env bash
# The rewards on screen through the player's scripted input against the loopback server, on a test
# screen standing in for the hub: the game bundle's title scene is replaced by a scene whose camera
# clears to the title's colour and draws no layer, the interface root with its camera in the
# interface's reference units (1280 x 800 over the screen: orthographic size 400), a
# ServerRecordRun (the session, 1204, and the bond points, 1206: character 100002 at its first
# bond level) and a Game.RewardRun:
#   key 1 (tick 20)   the master-data patches (1402, answered in the frame), whose one patch adds
#                     character 100900 to the character table (the run logs its row), then the
#                     user action (1400) whose answer, taken at frame 60, grants 100 of the
#                     first currency, three of item 203001, a piece of equipment and a character:
#                     the three cards start one after another in the acquisition row and popup 18
#                     reveals the character, its first bond level's entry listed (frame 100:
#                     the three cards in their places beside the popup, its introduction typed
#                     out; by frame 120 the first card has left; frame 200: its picture, star,
#                     name, band value, introduction and bond entry, the cards gone)
#   tap (tick 300)    closes popup 18 (frame 320)
#   key 2 (tick 340)  the action again, its answer (taken at frame 380) a unit of the patched
#                     character: popup 18 reveals it from the patched row, with no bond entries
#                     (it has no bond profile, so no bond text rows; frame 520)
#   space (tick 600)  closes it
# The run's lines ("RewardRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204, 1206, 1402, 1400 and 1400. (The introduction is typed out in
# every frame read.)
#   reward-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the rewards show in the game after a stage and from server answers; this run
# checks a master-data patch adding a character and the grants of one user action, which the run's
# driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_reference_screen_lines "The rewards' test screen." "1204 1206"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.RewardRun
FrameReader
+ Sample.Screenshot frame=100 file=\"cards.png\"
+ Sample.Screenshot frame=200 file=\"reveal.png\"
+ Sample.Screenshot frame=320 file=\"closed.png\"
+ Sample.Screenshot frame=520 file=\"patched.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
300 touch began finger=1 x=333.5 y=187.5
302 touch ended finger=1 x=333.5 y=187.5
340 key down code=50
341 key up code=50
600 key down code=32
601 key up code=32
620 quit
INPUT
scripted_play "$player" 640
grep -o -E '(RewardRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in cards reveal closed patched; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/reward-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1206 1402 1400 1400"
