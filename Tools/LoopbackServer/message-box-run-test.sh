#!/usr/bin/env bash
# The message boxes through the player's scripted input, on a test screen standing in for a game
# screen: the game bundle's title scene is replaced by a scene whose camera clears to the title's
# colour and draws no layer, the interface root under the game's root rule (as
# at home: the boxes are drawn under it), the home's button that opens popup 3 (the screen) and a
# Game.MessageBoxRun at time scale 5 (the boxes' 5 s of game time are one second of frames). No
# game server takes part.
#   tick 10  a tap on the button opens the screen (frame 30)
#   tick 40  key 1: the notice "notice_saved" (frame 45), closed 1 s of game time later
#   tick 70  key 2: a two-button box (frame 80); tick 90 a tap on its first button runs its first
#            action and closes it (frame 100)
#   tick 110 key 4: the timed choice, left alone (frame 130: its bar part full); 5 s of game time
#            (60 frames) later it closes and runs its second action (frame 185)
# The run's lines ("MessageBoxRun: ...", "Message box: ..." and the popup trace) match the golden
# text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both).
#   message-box-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run shows each kind of message box at times it chooses (notices, two-
# button and list boxes) over one screen, which no single path of the game opens in a row.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"
work="$(mktemp -d)"
pid=
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

scripted_screen "$tool" "$sources" "$builtin" '# The message-box run'"'"'s test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor="0.8,0.2,0.2" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
ScreenPanel UIRoot layer=UI
+ UIPanel
OpenButton ScreenPanel @-400,-280,5 layer=UI
+ UISprite mAtlas=&"resources/UI/game.atlas" mSpriteName="OpenButton" mType=1 mWidth=320 mHeight=160
+ BoxCollider sizeX=320 sizeY=160 sizeZ=1
+ UIButton
+ Game.PopupOpenButton popup=3
Run
+ Game.MessageBoxRun timeScale=5 noticeKey="notice_saved" choiceKey="choice_use_item" timedKey="timed_retry" timedFirstKey="timed_retry_yes" timedSecondKey="timed_retry_no" timedFirstIcon="CheckMark" timedSecondIcon="noimage"
FrameReader
+ Sample.Screenshot frame=30 file="screen.png"
+ Sample.Screenshot frame=45 file="notice.png"
+ Sample.Screenshot frame=80 file="choice.png"
+ Sample.Screenshot frame=100 file="choice-answered.png"
+ Sample.Screenshot frame=130 file="timed.png"
+ Sample.Screenshot frame=185 file="timed-out.png"'
# The screen's button at (146, 319), the box's first button at (221, 253), in the window's points.
cat >"$work/input.txt" <<'INPUT'
10 touch began finger=1 x=146 y=319
11 touch ended finger=1 x=146 y=319
40 key down code=49
41 key up code=49
70 key down code=50
71 key up code=50
90 touch began finger=1 x=221 y=253
91 touch ended finger=1 x=221 y=253
110 key down code=52
111 key up code=52
195 quit
INPUT
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 220 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_settled "$work/player.log"
grep -o -E '(MessageBoxRun: .*|Message box: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
for frame in screen notice choice choice-answered timed timed-out; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/message-box-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
echo ok
