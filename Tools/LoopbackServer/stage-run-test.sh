#!/usr/bin/env bash
# The test stage against the loopback server (the game's sources' TestStage.scene, Samples/Game).
# touch: the title's copy (its scripted scenario's objects left out) signs the session in, asks
# the server for the start-up data (ServerRecordRun: 1204 and 1208) and changes to home at the
# first touch; home's copy changes to the stage at the next touch, through the loading scene. On
# the stage a tap picks the tile five cells ahead of the leader (15, 10), the party walks there
# cell by cell, a tap picks the goal tile (22, 10) and the party walks on, through the dark tiles
# (x 18 and 19), onto the goal, which ends the stage in play mode 2 (nothing sent; the goal
# stops play and locks the input).
# leave: the same way to the stage; once its intro has handed control over, Escape opens the
# leave popup and a tap on its confirm button suspends the stage: home again.
# auto: the stage is the first scene, the stored automatic-play option is on (the builder's
# autoPlay) and its targets are (15, 10) and (23, 10): the party walks the same way with no touch.
# Both run in the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the
# scenes, the stage's trace of cells, darkness and end, the popups) match the golden text and the
# named frames match their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both); the server saw the given request codes, in order: CODES is
# what the start-up data run sends, "SENT|SEEN" when the stage sends more of its own.
#   stage-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN touch|leave|auto "CODES" [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" mode="$8" codes="$9"
shift 9
seen="${codes#*|}"
codes="${codes%%|*}"
read -r -a codeList <<<"$seen"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
cp -r "$sources" "$work/sources"
scripted_readers StageFrames "$@"
if [ "$mode" = touch ] || [ "$mode" = leave ]; then
  scripted_to_stage "$sources" "$codes"
  printf '%s\n' "$readers" >>"$work/sources/Field.scene"
  # Screen points, y from the top: the leader stands at (64, 44) with the camera above it; a cell
  # along x is about 8 points at its depth (the tile five cells ahead at (105, 44), the goal seven
  # cells ahead at (121, 44)); the leave popup's confirm button at (44, 52).
  cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
INPUT
  if [ "$mode" = touch ]; then
    cat >>"$work/input.txt" <<'INPUT'
320 touch began finger=1 x=525.5 y=206
322 touch moved finger=1 x=525.5 y=206
326 touch ended finger=1 x=525.5 y=206
470 touch began finger=1 x=600.5 y=206
472 touch moved finger=1 x=600.5 y=206
476 touch ended finger=1 x=600.5 y=206
760 quit
INPUT
    last=800
  else
    cat >>"$work/input.txt" <<'INPUT'
320 key down code=27
322 key up code=27
340 touch began finger=1 x=240 y=244
342 touch ended finger=1 x=240 y=244
500 quit
INPUT
    last=540
  fi
else
  {
    sed 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 autoPlay=1 autoTargets="15,10 23,10"/' "$sources/TestStage.scene"
    cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="$codes"
$readers
SCENE
  } >"$work/sources/Title.scene"
  printf '%s\n' "500 quit" >"$work/input.txt"
  last=540
fi
scripted_write "$tool" "$builtin"
scripted_play "$player" "$last"

grep -o -E '^(SceneLoader: activating .*|TestStage: .*|Play controller: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "${codeList[*]}"
