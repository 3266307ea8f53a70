#!/usr/bin/env bash
# The scene's effects rendered: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a camera over the effects' content (resources/Effects/InScene): on the left a quad
# stepping through the 4 x 4 sheet at 30 frames a second (looping), on the right a quad turned
# away that faces the camera and pops from 0.2 to its full size, and above them a grey lit quad
# under a directional light that the showcase assembly's light flicker pulses (the camera draws
# forward, the lit shader's pass). Frames 12 and 34 (the pulse at its peak) match their goldens
# (the device screen on Mesa in the manual display mode, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them and the lines' golden); a render-queue setter without a
# renderer and a light flicker without a light log their one line each and the rest plays. No
# server: the run asks for nothing.
#   scene-effects-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders the scene's effect content alone, which no player path
# shows.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers SceneEffectFrames 12 scene-effects-12 34 scene-effects-flicker-peak
scripted_screen "$tool" "$sources" "$builtin" "# The effects' screen: the sheet quad, the facing quad and the flicker's quad before the camera.
Cam @0,0.5,-3 ^10,0,0 tag=MainCamera
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=20 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\" renderingPath=1
< Effects/InScene/SheetQuad @-0.8,0,0
< Effects/InScene/FacingQuad @0.8,0,0
< Effects/InScene/FlickerQuad @0,0.75,0.5
# Bad content: a render-queue setter on an object without a renderer.
NoRenderer
+ Game.SceneMaterialBehaviour01
# ... and a light flicker on an object without a light.
NoLight
+ Showcase.ScriptLightFlicker
$readers"
scripted_frame_run "$player" 40 "$golden" '^(SceneMaterialBehaviour01|SceneCameraBehaviour01|SpriteSheetAnimator|ScriptLightFlicker)[^(]*'
