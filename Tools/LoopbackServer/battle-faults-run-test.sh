#!/usr/bin/env bash
# Routines broken in their middle on the test stage against the loopback server (the game's
# sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data (1204 and 1208) and changes to home at the first touch, home's copy to the stage at
# the next. The stage's builder stands two enemies hidden on (14, 10) and (16, 10) and a party of
# two that can act, the game's rolls following a seed; the stage's routine show
# (Game.RoutineShowcase faultFrame=200) pauses the play and destroys a unit's object in the middle
# of each routine that holds the battle: the second unit's multi-attack on both enemies, the first
# enemy's committed push and the party hazard's charge (the leader). Each routine ends and lets go
# of what it held (the battle's holds back to 0, the push's field free), and the next turn goes on:
# a new unit appears by the party, pushes the second enemy one cell and attacks it. In the manual
# display mode (each frame 1/60 s: the fake clock). The run's lines (the scenes, the routine trace,
# the controller's push lines) match the golden text, the server's requests the request golden,
# and the named frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   battle-faults-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3 --hold
cp -r "$sources" "$work/sources"
scripted_readers BattleFaultFrames "$@"
scripted_to_stage "$sources" "1204 1208"
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="14,10 16,10" battleSeed=148/;
        s/partyCount=4/partyCount=2/' "$work/sources/Field.scene"
printf '%s\n' "BattleFaultShow" \
  "+ Game.RoutineShowcase faultFrame=200" \
  "$readers" >>"$work/sources/Field.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
980 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 1020

# (the trace's frame counts left out: a routine notices its destroyed unit at its next step, whose
# frame a wait's end decides, and that moves by a frame with the stage's loading time; the order
# and the holds traced at the show's fixed frames are what the run checks)
grep -o -E '^(SceneLoader: activating .*|TestStage: .*|RoutineShow: .*|Play controller: .*)' "$work/player.log" |
  sed -E 's/^RoutineShow: [0-9]+ /RoutineShow: /' >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319"
