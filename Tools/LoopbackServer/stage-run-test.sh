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
# menu-continue, menu-leave: the same way to the stage, played as served (play mode 1), with the
# stage menu (resources' UI/PlayMenu, the panel the play scene places) open over it: its end-play
# button asks whether to continue with the party healed, whose yes saves the units and opens popup
# 32, whose close ends the play (1309 of kind 3) and goes home; its leave button leaves the play
# for home without a report.
# defeat: the same way to the stage, played as the area select serves it to a registered player
# (playServed, play mode 1) with a party of one at 10 hit points (partyHitPoints): the step onto
# (12, 10) reveals the enemy, two taps on the leader's own cell (its skill aimed, then the aim
# cancelled) end its turn, the enemy walks up and strikes it down, the turn report goes out, and
# the next turn finds no party: the play is lost, its report (1309 of kind 2, its fields logged
# into the run's lines) opens popup 32, whose close leaves the stage for home.
# auto: the stage is the first scene, the stored automatic-play option is on (the builder's
# autoPlay) and its targets are (15, 10) and (23, 10): the party walks the same way with no touch.
# served-auto: the same, but the stage plays as the area select serves the first area's first
# stage to a registered player (the builder's playServed: its party, its enemy revealed on the way,
# play mode 1): automatic play walks on, the party's automatic decision strikes the enemy down,
# the turn report goes out, the walk goes on to the goal, whose result request (1309, its body's
# fields logged by the server) opens popup 32; the request's fields join the run's lines.
# Both run in the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the
# scenes, the stage's trace of cells, darkness and end, the popups) match the golden text and the
# named frames match their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both); the server saw the given request codes, in order: CODES is
# what the start-up data run sends, "SENT|SEEN" when the stage sends more of its own.
#   stage-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN touch|leave|menu-continue|menu-leave|defeat|auto|served-auto "CODES" [FRAME NAME]...
# Kept on a test scene: in its auto modes the test stage (TestStage.scene: its fixed map and
# builder) takes the title's place, so that the auto play walks cells the run names; the touch and
# leave modes start from the title's copy and go through home.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" mode="$8" codes="$9"
shift 9
seen="${codes#*|}"
codes="${codes%%|*}"
read -r -a codeList <<<"$seen"
. "$(dirname "$0")/scripted-run-lib.sh"

body=()
case "$mode" in served-auto | defeat | menu-continue) body=(--body 1309) ;; esac
scripted_start "$server" "$scenario" "${#codeList[@]}" "${body[@]}"
cp -r "$sources" "$work/sources"
scripted_readers StageFrames "$@"
if [ "$mode" = touch ] || [ "$mode" = leave ] || [ "$mode" = defeat ] || [ "$mode" = menu-continue ] || [ "$mode" = menu-leave ]; then
  scripted_to_stage "$sources" "$codes"
  printf '%s\n' "$readers" >>"$work/sources/Field.scene"
  case "$mode" in
    defeat) served=" partyHitPoints=10" ;;
    menu-*) served=""; printf '%s\n' "< UI/PlayMenu/PlayMenu UIRoot" >>"$work/sources/Field.scene" ;;
  esac
  if [ "$mode" != touch ] && [ "$mode" != leave ]; then
    sed -i "s/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 playServed=1$served/" "$work/sources/Field.scene"
    printf '%s\n' "$readers" >>"$work/sources/Home.scene"
  fi
  # Screen points, y from the top: the leader stands at (64, 44) with the camera above it; a cell
  # along x is about 8 points at its depth (the tile five cells ahead at (105, 44), the goal seven
  # cells ahead at (121, 44)); the leave popup's confirm button at (44, 52).
  cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
INPUT
  if [ "$mode" = menu-continue ] || [ "$mode" = menu-leave ]; then
    # The stage menu's end-play button at (333.5, 146), its leave button at (333.5, 271); the
    # question's yes button at (240, 244), popup 32's close button at (333.5, 332).
    if [ "$mode" = menu-continue ]; then
      printf '%s\n' "330 touch began finger=1 x=333.5 y=146" "332 touch ended finger=1 x=333.5 y=146" \
        "380 touch began finger=1 x=240 y=244" "382 touch ended finger=1 x=240 y=244" \
        "560 touch began finger=1 x=333.5 y=332" "562 touch ended finger=1 x=333.5 y=332" "760 quit" >>"$work/input.txt"
    else
      printf '%s\n' "330 touch began finger=1 x=333.5 y=271" "332 touch ended finger=1 x=333.5 y=271" "560 quit" >>"$work/input.txt"
    fi
    last=800
  elif [ "$mode" = defeat ]; then
    # The leader, after the formation on (12, 10), at (371, 197); popup 32's close button at
    # (333.5, 332).
    cat >>"$work/input.txt" <<'INPUT'
320 touch began finger=1 x=525.5 y=206
322 touch moved finger=1 x=525.5 y=206
326 touch ended finger=1 x=525.5 y=206
480 touch began finger=1 x=371 y=197
482 touch moved finger=1 x=371 y=197
486 touch ended finger=1 x=371 y=197
500 touch began finger=1 x=371 y=197
502 touch moved finger=1 x=371 y=197
506 touch ended finger=1 x=371 y=197
680 touch began finger=1 x=333.5 y=332
682 touch ended finger=1 x=333.5 y=332
900 quit
INPUT
    last=940
  elif [ "$mode" = touch ]; then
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
    served=""
    [ "$mode" = served-auto ] && served=" playServed=1"
    sed "s/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 autoPlay=1 autoTargets=\"15,10 23,10\"$served/" "$sources/TestStage.scene"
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
sed -n 's/^\(body 1309 .*\)$/\1/p' "$work/server.out" >>"$work/lines"
scripted_frames
scripted_check "$golden" "${codeList[*]}"
