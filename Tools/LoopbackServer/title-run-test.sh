#!/usr/bin/env bash
# The player's first and second start on the title screen: a copy of the game bundle's sources
# whose title scene is the game's title (the title screen on the interface root with its parts)
# without the scripted scenario's objects, with the scene manager made at the start
# (Game.SceneOverlayCloser), is written as a bundle and run twice in one sandbox in the manual
# display mode (60 frames a second).
# First run: the title's frame 60, the sign-in choice (popup 45) opened 2 s after the start (after
# frame 119 is read, before frame 175, which shows it), a tap on its device button signs in (the
# popup closes) and a tap on the title proceeds to scene 2 (home) through the loading scene.
# Second run: the stored device sign-in is used, no popup opens, and the tap proceeds at once.
# Frames 60 and 175 match their goldens beside the game's sources (128 x 80, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them).
#   title-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4"
work="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# The bundle-writing step of the scripted runs (scripted-run-lib.sh).
source "$(dirname "$0")/scripted-run-lib.sh"
# The game's own title (Samples/Game/Title.scene up to its scripted scenario's objects), with the
# scene manager made at the start and the frame readers.
scene="$(sed '/^# --- The scripted scenario/,$d' "$sources/Title.scene")
$(cat <<'SCENE'
Flow
+ Game.SceneOverlayCloser
FrameReader
+ Sample.Screenshot frame=60 file="title.png"
+ Sample.Screenshot frame=119 file="before-sign-in.png"
+ Sample.Screenshot frame=175 file="sign-in.png"
SCENE
)"
scripted_screen "$tool" "$sources" "$builtin" "$scene"

# The device button sits in the middle of the popup; the second tap falls on the title.
cat >"$work/input.txt" <<'INPUT'
180 touch began finger=1 x=64 y=40
182 touch ended finger=1 x=64 y=40
230 touch began finger=1 x=10 y=10
232 touch ended finger=1 x=10 y=10
300 quit
INPUT
mkdir -p "$work/sandbox"
# run N: the player on the input in the shared sandbox, its order of events (the frames read, the
# popups opened and closed, the scene activated by the loading scene) in $work/events-N.
run() {
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 320 -screen 128x80@1 \
    -scenario "$work/input.txt" -display-mode manual >"$work/player-$1.log" 2>&1 || { cat "$work/player-$1.log"; exit 1; }
  grep -o "frame [0-9]* goes to\|^PopupTrace: .*\|^SceneLoader: activating .*" "$work/player-$1.log" |
    sed 's/ goes to$//' >"$work/events-$1"
}
# check N EXPECTED: the run's events against the expected lines.
check() {
  [ "$(cat "$work/events-$1")" = "$2" ] ||
    { echo "run $1 events:"; cat "$work/events-$1"; echo "--- player log:"; tail -80 "$work/player-$1.log"; exit 1; }
}
run 1
check 1 "$(printf 'frame 60\nframe 119\nPopupTrace: Popup45(Clone) open\nframe 175\nPopupTrace: Popup45(Clone) close\nSceneLoader: activating Home.')"
for frame in title sign-in; do
  cp "$work/sandbox/Documents/$frame.png" "$work/$frame.png"
done
run 2
check 2 "$(printf 'frame 60\nframe 119\nframe 175\nSceneLoader: activating Home.')"
python3 "$(dirname "$0")/compare-frame.py" "$work/title.png" "$sources/title-first-start.ppm.txt" 3 || { tail -80 "$work/player-1.log"; exit 1; }
python3 "$(dirname "$0")/compare-frame.py" "$work/sign-in.png" "$sources/title-sign-in.ppm.txt" 3 || { tail -80 "$work/player-1.log"; exit 1; }
echo ok
