#!/usr/bin/env bash
# The battle field's rendered frame: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a battle stage (the resources' Field/BattleStage: sun, field camera at its first zoom,
# the tagged objects and the field) with the field's links for stage 400001 (Game.FieldStageLinks)
# and a Game.FieldFrameRun (seed 1, play kind 1): the field's start loads the stage's map and builds
# it with its enemies, markers, props and decorations, the fog, ambient and light by theme and time
# of day. Its line ("FieldFrame: ...") matches the golden text; frame 10, the built field, matches
# its golden and, after the brightness went to 0 at frame 20, frame 25 its black golden (the device
# screen on Mesa in the manual display mode, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
# No server: the run asks for nothing.
#   field-frame-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers FieldFrames 10 field-frame-built 25 field-frame-dark
scripted_screen "$tool" "$sources" "$builtin" "# The field frame run's battle scene.
= RenderSettings fog=1 fogMode=1
< Field/BattleStage
FieldLinks
+ Game.FieldStageLinks stageId=400001
FieldRun
+ Game.FieldFrameRun seed=1 playKind=1 darkFrame=20
$readers"
scripted_frame_run "$player" 40 "$golden" '^(FieldFrame: .*|FieldStageLinks: .*|SceneBehaviour07: .*)'
