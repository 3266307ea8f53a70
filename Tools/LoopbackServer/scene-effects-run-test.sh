#!/usr/bin/env bash
# The scene's effects rendered: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a camera over the effects' content (resources/Effects/InScene): on the left a quad
# stepping through the 4 x 4 sheet at 30 frames a second (looping), on the right a quad turned
# away that faces the camera and pops from 0.2 to its full size. Frame 12 matches its golden (the
# device screen on Mesa in the manual display mode, within 3 a channel; VEXRA_UPDATE_GOLDENS=1
# rewrites it and the lines' golden); a render-queue setter without a renderer logs its one line
# and the rest plays. No server: the run asks for nothing.
#   scene-effects-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers SceneEffectFrames 12 scene-effects-12
scripted_screen "$tool" "$sources" "$builtin" "# The effects' screen: the sheet quad and the facing quad before the camera.
Cam @0,0.5,-3 ^10,0,0 tag=MainCamera
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=20 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\"
< Effects/InScene/SheetQuad @-0.8,0,0
< Effects/InScene/FacingQuad @0.8,0,0
# Bad content: a render-queue setter on an object without a renderer.
NoRenderer
+ Game.SceneMaterialBehaviour01
$readers"
scripted_frame_run "$player" 20 "$golden" '^(SceneMaterialBehaviour01|SceneCameraBehaviour01|SpriteSheetAnimator)[^(]*'
