#!/usr/bin/env bash
# The battle field's rendered frame: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a battle stage (the resources' Field/BattleStage: sun, field camera at its first zoom,
# the tagged objects and the field) with the field's links for a stage (Game.FieldStageLinks) and a
# Game.FieldFrameRun (play kind 1): the field's start loads the stage's map from its theme's
# group and builds it with the enemies, boss, markers, props and decorations drawn from its rows,
# the fog, ambient and light by theme and time of day. Its lines ("FieldFrame: ...": the field, the
# boss, each marker with its row's kind, the camera's turn) match the golden text (VEXRA_UPDATE_GOLDENS=1
# rewrites the goldens). No server: the run asks for nothing.
#   field-frame-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
#     stage 400001: frame 10, the built field, matches field-frame-built and, after the brightness
#     went to 0 at frame 20, frame 25 its black golden field-frame-dark.
#   field-frame-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN STAGE FOCUS KIND [SEED]
#     one stage of a kind, the game's draws seeded with SEED (1 by default): the camera turned to FOCUS ("boss", an object kind such as "obj_chest", or
#     "-" for the field's centre); frame 10 matches stage-field-KIND. The run is played twice and
#     its two frames and its two logs must be the same (the same seed builds the same field).
# Kept on a test scene: the run renders the battle field alone (its map, markers and lights), which
# a player sees only under the field's HUD and the walk.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5" stage="${6:-400001}" focus="${7:--}" kind="${8:-}" seed="${9:-1}"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -z "$kind" ]; then
  scripted_readers FieldFrames 10 field-frame-built 25 field-frame-dark
  run="+ Game.FieldFrameRun seed=1 playKind=1 darkFrame=20"
else
  scripted_readers FieldFrames 10 "stage-field-$kind"
  case "$focus" in
    -) run="+ Game.FieldFrameRun seed=$seed playKind=1" ;;
    boss) run="+ Game.FieldFrameRun seed=$seed playKind=1 focusBoss=1" ;;
    *) run="+ Game.FieldFrameRun seed=$seed playKind=1 focusObject=\"$focus\"" ;;
  esac
fi
scripted_screen "$tool" "$sources" "$builtin" "# The field frame run's battle scene.
= RenderSettings fog=1 fogMode=1
< Field/BattleStage
FieldLinks
+ Game.FieldStageLinks stageId=$stage
FieldRun
$run
$readers"
lines='^(FieldFrame: .*|FieldStageLinks: .*|SceneBehaviour07: .*|FieldGround: .*)'
scripted_frame_run "$player" 40 "$golden" "$lines"
[ -z "$kind" ] && exit 0
# The same run again: the same frame, byte for byte, and the same lines.
mv "$work/sandbox" "$work/first"
cp "$work/lines" "$work/first-lines"
scripted_frame_run "$player" 40 "$golden" "$lines"
cmp "$work/first/Documents/stage-field-$kind.png" "$work/sandbox/Documents/stage-field-$kind.png"
diff -u "$work/first-lines" "$work/lines"
