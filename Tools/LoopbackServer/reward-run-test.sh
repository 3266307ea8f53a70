#!/usr/bin/env bash
# The rewards on screen through the player's scripted input against the loopback server, on a test
# screen standing in for the hub: the game bundle's title scene is replaced by a scene whose camera
# clears to the title's colour and draws no layer, the interface root with its camera in the
# interface's reference units (1280 x 800 over the 128 x 80 frame: orthographic size 400), a
# ServerRecordRun (the session, 1204) and a Game.RewardRun:
#   key 1 (tick 20)   the user action (1400) whose answer grants 100 of the first currency, three of
#                     item 203001, a piece of equipment and a character: the three cards start one
#                     after another in the acquisition row and popup 18 reveals the character
#                     (frame 45: the cards gliding in under the popup's flash, their decorations
#                     large over a popup; frame 70: the three in their places; frame 150: its
#                     picture, star, name and band value, the cards gone)
#   space (tick 240)  closes popup 18 (frame 260)
# The run's lines ("RewardRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (128 x 80, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204 and 1400.
#   reward-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
scripted_screen "$tool" "$sources" "$builtin" "# The rewards' test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 orthographicSize=400 depth=1 cullingMask=4128
+ UICamera
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
Run
+ Game.RewardRun
FrameReader
+ Sample.Screenshot frame=45 file=\"cards.png\"
+ Sample.Screenshot frame=70 file=\"three-cards.png\"
+ Sample.Screenshot frame=150 file=\"reveal.png\"
+ Sample.Screenshot frame=260 file=\"closed.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
240 key down code=32
241 key up code=32
280 quit
INPUT
scripted_play "$player" 300
grep -o -E '(RewardRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in cards three-cards reveal closed; do
  python3 "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$sources/reward-$frame.ppm.txt" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1400"
