#!/usr/bin/env bash
# A stage kind's road from home through the area select into the stage the area run's record
# names, against the loopback server (the game's sources, Samples/Game): the title's copy signs
# the session in, asks for the start-up data (1204) and changes to home at the first touch; home's
# copy carries the hub menu and a Game.AreaEnterRun, whose keys and the hub's area page centre area
# 4 and confirm its party of four (as area-enter-run-test.sh); the start's answer (1309) carries
# the run record at the stage's position, and the game's "Field" scene builds that stage from its
# rows and stands the party on its map. The player runs with -random-seed 1, so the stage's draws
# repeat. The run's lines (the area select's entry or the start's run record it refuses, the scene
# activations and the stage's "Stage: ..." lines: the party, the enemies, the boss, the markers, the
# goal, the leader's cells and the battles' turns, actors and fallen, the field events entered and
# closed; the play controller's
# strikes, the skills used and their hits, an aim that went unused, the field events the walk meets, the goal, its result request and its popup) match the
# golden text, the frames their goldens (the device screen, within 3 a channel), and the server's
# requests its request log (VEXRA_UPDATE_GOLDENS=1 rewrites them).
#   stage-road-run-test.sh [--party FIELDS] [--codes CODES] [--boxes] [--special] [--centred] SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS QUIT [TICK LINE | @FILE]... -- [FRAME NAME]...
#     the area run's fields (e.g. "level=5 partySize=1", or "storedArea=2" to enter area 3; a
#     party of four at level 10 entering area 4 when absent), the title's start-up requests (1204
#     when absent), with --special a tap on the area select's switch (its button at the bottom
#     left) in place of key 2, so that the list shows the special areas with their first (area
#     1001) centred, which key 3 starts at once (the special list asks for no party), with
#     --centred neither (a new player's list opens on the special areas with area 1001 centred),
#     with --boxes
#     the message boxes
#     among the lines (for a run whose server leaves early; a server that stays to the run's end
#     may show its close's box at a frame that follows how soon the player reads it), the input
#     lines after the entry (tick 320) up to QUIT
#     (@FILE: the lines of FILE but its comments and blank lines), then the frames to compare.
set -euo pipefail
party= codes=1204 boxes= second=("220 key down code=50" "221 key up code=50")
while [ "$#" -gt 0 ]; do
  case "$1" in
    --party) party=" $2"; shift 2 ;;
    --codes) codes="$2"; shift 2 ;;
    --boxes) boxes='|Message box.*'; shift ;;
    --special) second=("220 touch began finger=1 x=94 y=344" "222 touch ended finger=1 x=94 y=344"); shift ;;
    --centred) second=(); shift ;;
    *) break ;;
  esac
done
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8" quit="$9"
shift 9
input=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    @*) while IFS= read -r line; do case "$line" in "#"* | "") ;; *) input+=("$line") ;; esac; done <"${1#@}" ;;
    *) input+=("$1") ;;
  esac
  shift
done
[ "$#" -gt 0 ] && shift
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "$(grep -c '^request ' "$requests")"
cp -r "$sources" "$work/sources"
scripted_readers StageRoadFrames "$@"
scripted_title_home "$sources" "$codes"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "AreaRun" "+ Game.AreaEnterRun$party" >>"$work/sources/Home.scene"
# The frames are read in the stage and in home after it.
printf '%s\n' "$readers" >>"$work/sources/Field.scene"
printf '%s\n' "$readers" >>"$work/sources/Home.scene"
printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
  "150 key down code=49" "151 key up code=49" "160 touch began finger=1 x=333.5 y=122" "162 touch ended finger=1 x=333.5 y=122" \
  "${second[@]}" "260 key down code=51" "261 key up code=51" \
  "320 key down code=52" "321 key up code=52" "${input[@]}" "$quit quit" >"$work/input.txt"
scripted_write "$tool" "$builtin"
scripted_player "$player" "$((quit + 20))"
scripted_stop
grep -o -E 'Area select: .*|SceneLoader: activating .*|Stage: .*|Play controller: (.* strikes .*|.* uses the skill .*|.*.s skill [0-9]+ hits .*|.*.s aimed skill .* went unused.*|the walk meets .*|the play is lost|the party reached the goal|the stage result is requested|the result popup opens.*)|Play menu: .*|The area start.s run record .*'"$boxes" "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_requests "$requests"
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
echo ok
