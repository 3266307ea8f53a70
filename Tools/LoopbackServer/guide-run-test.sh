#!/usr/bin/env bash
# The guide's first track across a restart of the player against the loopback server (the game's
# sources, Samples/Game): the title's copy signs in, asks for the start-up data and the stored
# parameters (1204, 1219) and changes to home at the first touch; home's copy carries the hub menu
# (resources/UI/Hub/HubMenu.prefab) and a Game.GuideTrackRun (standing in for the game flow that
# starts the track). First run: key 1 shows track 1's next step (step 1, the guide's dialogue in
# popup 4, the dialogue presenter), two taps on it show steps 2 and 3, each stored on the server
# (1319), and the player quits. Second run, a new process in the same sandbox against the same server, whose
# second 1219 answer holds the stored step 3: key 1 shows step 4 (the track resumes), key 2 runs
# the track's completion (999 stored, the track reported: 1329) and key 3 logs the hub's track-1
# button, now shown with its action and caption and the guide's marker on it (frame 250 against its
# golden). In the manual display mode (each frame 1/60 s). The runs' lines (the scenes, the steps,
# popup 4's trace, the message boxes, the run's trace) match the golden texts, the stored steps'
# values (the "pickB" field) and the server's requests their golden (the device screen's frames within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites the goldens).
#   guide-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN_1 GOLDEN_2
#                     REQUESTS
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden1="$7" golden2="$8"
requests="$9"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 11 --body 1319
cp -r "$sources" "$work/sources"
scripted_readers GuideFrames 250 guide-run-unlocked
scripted_title_home "$sources" "1204 1219"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "GuideRun" \
  "+ Game.GuideTrackRun track=1" "$readers" >>"$work/sources/Home.scene"
scripted_write "$tool" "$builtin"

# guide_lines N GOLDEN: run N's lines against the golden.
guide_lines() {
  grep -o -E '^(SceneLoader: activating .*|Guide: .*|GuideTrackRun: .*|Message box: .*|PopupTrace: Popup4\(.*)' \
    "$work/player.log" >"$work/lines-$1" || true
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines-$1" "$2"
  fi
  diff -u "$2" "$work/lines-$1" || { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
}

# The scene change's tap; key 1; two taps on popup 4 (each closes its typed-out message); the quit.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
170 key down code=49
171 key up code=49
200 touch began finger=1 x=333.5 y=295.5
202 touch ended finger=1 x=333.5 y=295.5
230 touch began finger=1 x=333.5 y=295.5
232 touch ended finger=1 x=333.5 y=295.5
270 quit
INPUT
scripted_player "$player" 290
guide_lines 1 "$golden1"

# The restart: the scene change's tap; keys 1, 2 and 3; the quit.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
170 key down code=49
171 key up code=49
200 key down code=50
201 key up code=50
230 key down code=51
231 key up code=51
270 quit
INPUT
scripted_player "$player" 290
guide_lines 2 "$golden2"
scripted_frames
scripted_stop
sed -n 's/^request \([0-9]*\) rid=.*/request \1/p; s/^body 1319 \(.*\)$/body 1319 \1/p' "$work/server.out" |
  grep -E '^request |^body 1319 pickB=' >"$work/requests"
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/requests" "$requests"
fi
scripted_stops_after "$(grep -c '^request ' "$requests")"
diff -u "$requests" "$work/requests" || { echo "--- server:"; cat "$work/server.out"; exit 1; }
echo ok
