#!/usr/bin/env bash
# The player's first start on the title screen: a copy of the game bundle's sources whose title
# scene holds the title screen (Game.TitleScreen) under the interface root, with the scene manager
# made at the start (Game.SceneOverlayCloser), is written as a bundle and run in a fresh sandbox in
# the manual display mode (60 frames a second). The title's frame 60 matches its golden picture
# (128 x 80, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites it), and the sign-in choice
# (popup 45) opens once, 2 s after the start: after frame 119 is read and before frame 130.
#   title-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp -r "$sources" "$work/sources"
cat >"$work/sources/Title.scene" <<'SCENE'
# The title of the first start: the main camera clearing to the title's colour, the scene manager,
# the interface root holding the title screen with its camera as first child.
MainCamera tag=MainCamera
+ Camera cullingMask=-5153 clearFlags=2 backgroundColor="0.8,0.2,0.2" orthographic=1 orthographicSize=1
Flow
+ Game.SceneOverlayCloser
UIRoot layer=UI tag=UIRoot
+ Game.TitleScreen
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 orthographicSize=40 depth=1 cullingMask=4128
+ UICamera
FrameReader
+ Sample.Screenshot frame=60 file="title.png"
+ Sample.Screenshot frame=119 file="before-sign-in.png"
+ Sample.Screenshot frame=130 file="sign-in.png"
SCENE
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

printf '200 quit\n' >"$work/input.txt"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 220 -screen 128x80@1 \
  -scenario "$work/input.txt" -display-mode manual >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }

# The run's order of events: the frames read and the popups opened.
grep -o "frame [0-9]* goes to\|PopupTrace: .* open" "$work/player.log" | sed 's/ goes to$//' >"$work/events"
expected="$(printf 'frame 60\nframe 119\nPopupTrace: Popup45(Clone) open\nframe 130')"
[ "$(cat "$work/events")" = "$expected" ] ||
  { echo "events:"; cat "$work/events"; echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
python3 "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/title.png" "$sources/title-first-start.ppm.txt" 3 ||
  { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
echo ok
