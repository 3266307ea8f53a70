#!/usr/bin/env bash
# The move, attack and hazard routines on the test stage against the loopback server (the game's
# sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data (1204 and 1208) and changes to home at the first touch, home's copy to the stage at
# the next. The stage's builder stands two enemies hidden on (14, 10) and (14, 12) and a party of
# two that can act, the game's rolls following a seed; the stage's routine show
# (Game.RoutineShowcase) pauses the play, brings the first enemy to light and starts a duel on it
# (the leader walks up to it and acts, the second unit strikes where it stands with its kind's
# strike clip and finishes the duel's entry), then the party hazard (the event object over the
# party charges, bursts and takes a quarter of each unit's hit points). In the manual display mode
# (each frame 1/60 s: the fake clock). The run's lines (the scenes, the routine trace) match the
# golden text, the server's requests the request golden, and the named frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   routine-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
cp -r "$sources" "$work/sources"
scripted_readers RoutineFrames "$@"
scripted_to_stage "$sources" "1204 1208"
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="14,10 14,12" battleSeed=148/;
        s/partyCount=4/partyCount=2/' "$work/sources/Field.scene"
printf '%s\n' "RoutineShow" "+ Game.RoutineShowcase duelFrame=200 hazardFrame=320" "$readers" >>"$work/sources/Field.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
760 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 800

grep -o -E '^(SceneLoader: activating .*|TestStage: .*|RoutineShow: .*|Play controller: .*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208"
