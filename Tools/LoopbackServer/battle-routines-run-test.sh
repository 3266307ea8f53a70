#!/usr/bin/env bash
# The battle's routines one after another on the test stage against the loopback server (the
# game's sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data (1204 and 1208) and changes to home at the first touch, home's copy to the stage at
# the next. The stage's builder stands two enemies hidden on (14, 10) and (16, 10) and a party of
# two that can act, the game's rolls following a seed; the stage's routine show
# (Game.RoutineShowcase) pauses the play and plays: the duel on the first enemy (the leader walks up
# to (13, 10) and acts, the second unit strikes where it stands, its kind's clip), the first
# enemy's committed push of two cells away from the leader (one cell, then the second enemy's cell
# stops it), the second unit's projectile at the second enemy (brought to light), the first
# enemy's defeat (its push of one cell and its vanish) and a third unit's appearance by the leader.
# In the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the scenes, the
# routine trace with each routine's start, steps and end, the controller's push lines) match the
# golden text, the server's requests the request golden, and the named frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   battle-routines-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3 --hold
cp -r "$sources" "$work/sources"
scripted_readers BattleRoutineFrames "$@"
scripted_to_stage "$sources" "1204 1208"
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="14,10 16,10" battleSeed=148/;
        s/partyCount=4/partyCount=2/' "$work/sources/Field.scene"
printf '%s\n' "BattleRoutineShow" \
  "+ Game.RoutineShowcase duelFrame=200 pushFrame=300 shotFrame=340 defeatFrame=400 appearFrame=600 partnerFrame=700" \
  "$readers" >>"$work/sources/Field.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
1000 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 1040

grep -o -E '^(SceneLoader: activating .*|TestStage: .*|RoutineShow: .*|Play controller: .*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319"
