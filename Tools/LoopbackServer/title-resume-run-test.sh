#!/usr/bin/env bash
# The battle scene (Samples/Game's "Battle", the flow's scene 4) as the title's way back into a
# play in progress loads it, against the loopback server: the title's copy signs the session in,
# asks for the start-up data (1204) and carries a Game.TitleResumeRun (Game/UI/Screens/Misc), whose
# touch stands in for a player who left the stage of RECORD (a start's run record, its double
# quotes as single ones) of area AREA unfinished and leaves the title as the flow's own touch
# would: the flow picks the battle scene, which builds the run's current stage from its rows and
# stands the party on its map. The player runs with -random-seed 1, so the stage's draws repeat.
# The run's lines (the run's, the scene activations, the stage's "Stage: ..." lines) match the
# golden text, the frames their goldens (the device screen, within 3 a channel), and the server's
# requests its request log (VEXRA_UPDATE_GOLDENS=1 rewrites them).
#   title-resume-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS AREA RECORD QUIT [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
area="$9" record="${10}" quit="${11}"
shift 11
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "$(grep -c '^request ' "$requests")"
cp -r "$sources" "$work/sources"
scripted_readers TitleResumeFrames "$@"
{
  sed '/^# The game\/scene manager, made when the title starts/,$d' "$sources/Title.scene"
  cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="1204"
Resume
+ Game.TitleResumeRun areaNumber=$area runRecord="$record"
SCENE
} >"$work/sources/Title.scene"
printf '%s\n' "$readers" >>"$work/sources/Battle.scene"
printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" "$quit quit" >"$work/input.txt"
scripted_write "$tool" "$builtin"
scripted_player "$player" "$((quit + 20))"
scripted_stop
grep -o -E 'TitleResumeRun: .*|AreaEnterRun: .*|SceneLoader: activating .*|Stage: .*' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_requests "$requests"
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
echo ok
