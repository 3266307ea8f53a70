#!/usr/bin/env bash
# The area select screen (popup 5) from the hub through the player's scripted input against the
# loopback server (the game's sources, Samples/Game): the title's copy signs the session in, asks
# for the start-up data (1204) and changes to home at the first touch; home's copy carries the hub
# menu (resources/UI/Hub/HubMenu.prefab) and a Game.AreaEnterRun:
#   key 1 (tick 150)  three areas cleared, area 3 stored as the last one entered, a party of four
#                     led at level 10
#   tap (tick 160)    the hub's area page (page 0's icon): popup 5 opens centred on the stored
#                     area 3 (frame 200)
#   key 2 (tick 220)  a tap on the row right of it: area 4 is centred
#   key 3 (tick 260)  a tap on the centred area 4: the party of four is asked through popup 70
#                     (frame 300)
#   key 4 (tick 320)  popup 70's confirmation: request 1309 for area 4; its answer enters the area
#                     with the party of four and the field scene builds the area run's first
#                     stage, whose first guide is stored as shown (1319)
# The run's lines ("AreaEnterRun: ...", "Area select: ...", the scene activations) match the
# golden text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204, 1309 and 1319.
# --run FIELDS gives the run's behaviour fields (storyCharacter=ID: a guided entry whose story
# needs that character), --codes CODES the requests the server must see instead of
# "1204 1309 1319", --no-frames leaves the frames out (a run whose screens are those above),
# --centred leaves key 2 out (a run that enters the area the screen opens on: a new player's,
# whose list opens on the story's areas).
#   area-enter-run-test.sh [--run FIELDS] [--codes CODES] [--no-frames] [--centred] SERVER PLAYER TOOL
#                          GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
fields= codes="1204 1309 1319" shots="200 area-enter-centred 300 area-enter-confirm" side=1
while [ "$#" -gt 0 ]; do
  case "$1" in
    --run) fields=" $2"; shift 2 ;;
    --codes) codes="$2"; shift 2 ;;
    --no-frames) shots=; shift ;;
    --centred) side=; shift ;;
    *) break ;;
  esac
done
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "$(echo $codes | wc -w)"
cp -r "$sources" "$work/sources"
# shellcheck disable=SC2086
scripted_readers AreaEnterFrames $shots
scripted_title_home "$sources" "1204"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "AreaRun" \
  "+ Game.AreaEnterRun$fields" "$readers" >>"$work/sources/Home.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 key down code=49
151 key up code=49
160 touch began finger=1 x=333.5 y=122
162 touch ended finger=1 x=333.5 y=122
220 key down code=50
221 key up code=50
260 key down code=51
261 key up code=51
320 key down code=52
321 key up code=52
520 quit
INPUT
if [ -z "$side" ]; then
  sed -i '/code=50$/d' "$work/input.txt"
fi
scripted_write "$tool" "$builtin"
scripted_play "$player" 540
grep -o -E 'AreaEnterRun: .*|Area select: .*|SceneLoader: activating .*' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "$codes"
