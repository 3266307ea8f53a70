#!/usr/bin/env bash
# The small popups through the player's scripted input against the loopback server, on a test
# screen: the game bundle's title scene is replaced by a scene whose camera clears to the title's
# colour and draws no layer, the interface root under the game's root rule, 1280 x 800 fitted (the
# popups are made under it from their prefabs), a ServerRecordRun (the session, 1204) and a
# Game.SmallPopupRun, whose scripted keys open each popup through its opener:
#   key 1 (tick 20)   popup 83 over a track charged 7 (frame 60), left alone: its action runs once,
#                     three seconds later (the countdown of 2)
#   key 2 (tick 230)  popup 42; two taps on its less button show 3 (frame 300); its confirm sends
#                     1316 with the count
#   key 3 (tick 320)  popup 41; a tap on its input and the keyboard's "Hello" (frame 395); its
#                     confirm sends 1316 with the text
#   key 4 (tick 420)  popup 78: the run's piece at level 3 went up (frame 460)
#   key 5 (tick 480)  popup 82 (frame 520); a tap on grade SR and on the three switches leaves the
#                     third off, the options dimmed (frame 575); the save writes the four settings
#                     (key 8 logs what is stored)
#   key 6 (tick 600)  popup 84 on the stored code "gb" (frame 640); a tap on "fr" and the confirm
#                     store it (its close action logs it)
#   key 7 (tick 680)  popup 50: 13 to 10, unfavourable (frame 760, the count-up done)
# The run's lines ("SmallPopupRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204 and the two 1316.
#   small-popup-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: each small popup opens in the game from its own screen; this run opens each
# through its opener alone, with the charges and counts the driver picks.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
scripted_screen "$tool" "$sources" "$builtin" "# The small popups' test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
Run
+ Game.SmallPopupRun profileCode=\"gb\"
FrameReader
+ Sample.Screenshot frame=60 file=\"countdown.png\"
+ Sample.Screenshot frame=300 file=\"quantity.png\"
+ Sample.Screenshot frame=395 file=\"text-entry.png\"
+ Sample.Screenshot frame=460 file=\"level-change.png\"
+ Sample.Screenshot frame=520 file=\"switches.png\"
+ Sample.Screenshot frame=575 file=\"switches-off.png\"
+ Sample.Screenshot frame=640 file=\"code-picker.png\"
+ Sample.Screenshot frame=760 file=\"value-change.png\""
# Taps in the window's points (x from the left, y from the top; the interface's origin at 333.5, 187.5,
# the popups' roots scaled 1.15 by the large-interface setting).
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
230 key down code=50
231 key up code=50
265 touch began finger=1 x=174 y=178
266 touch ended finger=1 x=174 y=178
272 touch began finger=1 x=174 y=178
273 touch ended finger=1 x=174 y=178
305 touch began finger=1 x=333.5 y=286
306 touch ended finger=1 x=333.5 y=286
320 key down code=51
321 key up code=51
360 touch began finger=1 x=333.5 y=178
361 touch ended finger=1 x=333.5 y=178
365 keyboard text="Hello"
370 keyboard-done
400 touch began finger=1 x=333.5 y=272
401 touch ended finger=1 x=333.5 y=272
420 key down code=52
421 key up code=52
480 key down code=53
481 key up code=53
525 touch began finger=1 x=333.5 y=215.5
526 touch ended finger=1 x=333.5 y=215.5
533 touch began finger=1 x=390 y=51.5
534 touch ended finger=1 x=390 y=51.5
541 touch began finger=1 x=390 y=103
542 touch ended finger=1 x=390 y=103
549 touch began finger=1 x=390 y=150
550 touch ended finger=1 x=390 y=150
580 touch began finger=1 x=225.5 y=333
581 touch ended finger=1 x=225.5 y=333
590 key down code=56
591 key up code=56
600 key down code=54
601 key up code=54
645 touch began finger=1 x=296 y=112.5
646 touch ended finger=1 x=296 y=112.5
655 touch began finger=1 x=225.5 y=319
656 touch ended finger=1 x=225.5 y=319
680 key down code=55
681 key up code=55
780 quit
INPUT
scripted_play "$player" 800
grep -o -E '(SmallPopupRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in countdown quantity text-entry level-change switches switches-off code-picker value-change; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/small-popup-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1316 1316"
