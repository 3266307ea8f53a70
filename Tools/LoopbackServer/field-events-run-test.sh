#!/usr/bin/env bash
# The field's events and treasures on the test stage against the loopback server (the game's
# sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data and the master-data patches (1204, 1208, 1402: the run's own stage objects, a
# gathering point of an item and an event of the second currency) and changes to home at the first
# touch, home's copy to the stage at the next (whose start sends 1319). The stage's field-event run (Game.FieldEventRun)
# lays each object on the cell before the leader and the leader walks up to it: the treasure
# (request 1400 of kind 1, its answer's reward shown), the gathering point with the item storage
# full (the storage-full message; the event stays), the same point once space is freed (kind 2),
# the special objects 101 and 102 (their special sound, kind 2 each) and the event with a video
# offer, whose video is skipped (the outcome the run sets): the declined offer's plain request.
# In the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the scenes, the
# run's trace of every callback, message and sound, the controller's field requests) match the
# golden text and the server's requests (code per line) the request golden (VEXRA_UPDATE_GOLDENS=1
# rewrites both).
#   field-events-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 11 --body 1309
cp -r "$sources" "$work/sources"
scripted_readers FieldEventFrames "$@"
scripted_to_stage "$sources" "1204 1208 1402"
sed -i 's/partyCount=4/partyCount=2/; s/playMode=2/playMode=1/' "$work/sources/Field.scene"
printf '%s\n' "FieldEvents" \
  "+ Game.FieldEventRun treasureFrame=200 gatherFrame=300 freeFrame=380 specialFrame=460 specialIds=\"403121 403161\" offerFrame=600 videoOutcome=2 viewFrame=650 trapFrame=700 musicFrame=710 healFrame=720 pathFrame=730 actorFrame=740 goalFrame=760 exitFrame=1300" \
  "$readers" >>"$work/sources/Field.scene"
# The storage-full message's button (its box shows at about tick 515) at (333.5, 244).
scripted_stage_taps 1800 "560 touch began finger=1 x=333.5 y=244" "562 touch ended finger=1 x=333.5 y=244"
scripted_write "$tool" "$builtin"
scripted_play "$player" 1840

grep -o -E '^(SceneLoader: activating .*|FieldEventRun: .*|PlayController: field request .*|Play controller: .*|TestStage: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
grep '^body ' "$work/server.out" >>"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1402 1319 1400 1400 1400 1400 1400 1400 1309"
