#!/usr/bin/env bash
# A chapter's scripted play on the game's "Field" scene (Samples/Game) against the loopback server,
# in one or two processes on one sandbox. Each enters the stage the way the stage road does
# (stage-road-run-test.sh: the title signs the session in and asks for its start-up data, home's
# area select enters area 4 through 1309 and the field builds the stage of its run record, 1319);
# the field carries a Game.ScenarioRun (Game/UI/Scenario/ScenarioRun.h) that, once the party stands
# on the map, puts the player at the first chapter (progress 0) and starts the scenario the field
# builder would start through the play controller, the real host; the title's copy reads a saved
# profile, as the session's grant does. The main run's first process starts at the village's first
# row (its messages, a line, the markers, the camera on the lead unit, the wait for an item the run
# hands over, the chapter end that is not the chapter's last) and plays it to its finish, the taps
# advancing the dialogue; the second resumes at the step the first stored (the forest's first row).
# The soft-lock run takes the patch answer's rows (1402) and damages the stored step and one-time
# talks first. The run's lines (the scenes, the party's cells, the ScenarioRun lines with the start
# and finish states: the cells of the lead, the camera and the party, the steps, the message keys,
# the content faults and the stores' errors) match the golden text, the frames their goldens (the
# device screen, within 3 a channel) and the server's requests its log (VEXRA_UPDATE_GOLDENS=1
# rewrites them).
#   scenario-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS CODES RUN1 QUIT1 TAPS1 RUN2 QUIT2 TAPS2 [FRAME NAME]...
#     CODES: the title's start-up requests; each process's field carries a Game.ScenarioRun of
#     the settings RUN (RUN2 "-": no second process), quits at its QUIT and taps at each tick of
#     its TAPS (the dialogue; a tap while no dialogue shows walks the party; TICK@X,Y taps at that
#     screen point instead, in points from the top left); the frames are the
#     first process's, a NAME holding "-resumed-" the second's.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
codes="$9" run1="${10}" quit1="${11}" taps1="${12}" run2="${13}" quit2="${14}" taps2="${15}"
shift 15
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "$(grep -c '^request ' "$requests")"

# scenario_pass RUN QUIT TAPS [FRAME NAME]...: the bundle whose field carries the run's lines RUN,
# played to QUIT with a tap at each tick of TAPS on the shared sandbox; its log in $work/player.log.
scenario_pass() {
  local run="$1" quit="$2" taps="$3"
  shift 3
  rm -rf "$work/sources" "$work/bundle"
  cp -r "$sources" "$work/sources"
  scripted_readers ScenarioFrames "$@"
  scripted_title_home "$sources" "$codes"
  printf '%s\n' "ProfileRead" "+ Game.ScenarioRun readProfile=1" >>"$work/sources/Title.scene"
  # The player holds the first chapter's progress at home (key 1: progress 1), so the area select
  # opens on the main areas in both processes (a second process reads the profile the first saved
  # at progress 0, whose list would open on the story's areas); the field's ScenarioRun puts the
  # player at progress 0 again.
  printf '%s\n' "# The run (the shipped home carries the hub menu)." "AreaRun" "+ Game.AreaEnterRun storyProgress=1" >>"$work/sources/Home.scene"
  printf '%s\n' "ScenarioRun" "$run" "$readers" >>"$work/sources/Field.scene"
  {
    printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
      "150 key down code=49" "151 key up code=49" "160 touch began finger=1 x=333.5 y=122" "162 touch ended finger=1 x=333.5 y=122" \
      "220 key down code=50" "221 key up code=50" "260 key down code=51" "261 key up code=51" \
      "320 key down code=52" "321 key up code=52"
    for tap in $taps; do
      tick="${tap%%@*}" x=333.5 y=330
      case "$tap" in *@*,*) x="${tap#*@}" y="${x#*,}" x="${x%,*}" ;; esac
      echo "$tick touch began finger=1 x=$x y=$y"
      echo "$((tick + 2)) touch ended finger=1 x=$x y=$y"
    done
    echo "$quit quit"
  } >"$work/input.txt"
  scripted_write "$tool" "$builtin"
  scripted_player "$player" "$((quit + 20))"
}

first=() second=()
while [ "$#" -ge 2 ]; do
  case "$2" in *-resumed-*) second+=("$1" "$2") ;; *) first+=("$1" "$2") ;; esac
  shift 2
done
lines='^(SceneLoader: activating .*|Stage: a party .*|Stage: cell .*|ScenarioRun: .*|Message box: .*|scenario .*|SecurePrefs: .*|battle talk: .*)'
scenario_pass "+ Game.ScenarioRun $run1" "$quit1" "$taps1" "${first[@]}"
grep -o -E "$lines" "$work/player.log" >"$work/lines" || true
frames_first=("${frames[@]}")
cp "$work/player.log" "$work/first.log"
mkdir -p "$work/first-frames"
for name in "${frames_first[@]}"; do mv "$work/sandbox/Documents/$name.png" "$work/first-frames/"; done
frames=()
if [ "$run2" != - ]; then
  echo "--- the second process" >>"$work/lines"
  scenario_pass "+ Game.ScenarioRun $run2" "$quit2" "$taps2" "${second[@]}"
  grep -o -E "$lines" "$work/player.log" >>"$work/lines" || true
fi
scripted_stop
for name in "${frames_first[@]}"; do mv "$work/first-frames/$name.png" "$work/sandbox/Documents/"; done
frames=("${frames_first[@]}" "${frames[@]}")
scripted_frames
scripted_requests "$requests"
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { scripted_keep; echo "--- first player log:"; tail -60 "$work/first.log"; echo "--- second:"; tail -60 "$work/player.log"; exit 1; }
echo ok
