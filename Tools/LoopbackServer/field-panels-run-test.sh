#!/usr/bin/env bash
# The field service panels on the test stage against the loopback server (the game's sources'
# "Field" scene, Samples/Game, reached as in the field HUD's run): the main camera carries the
# follow rig, and a Game.FieldPanelsRun, once the party of four stands (from FRAME), loads its
# field record, lowers the first two units' gauges, opens the game's shop panel (its prefab, through
# the field service window) and at FRAME + 60 buys entry 0 (command 10, whose answer restores the
# two units' gauges and gives the bought count 1, the entry's mark shown); a second purchase of the
# entry is refused (nothing sent); the craft panel opened over the shop (at FRAME + 120) leaves the
# camera shifted once; at FRAME + 200 a craft with a full storage shows message
# "field_storage_full" and sends nothing, and closing both (their close buttons) puts the camera
# home. The run's lines and message boxes match the golden
# text, the frames their goldens (the device screen, within 3 a channel; the player seeded with 1,
# so its rolls repeat; VEXRA_UPDATE_GOLDENS=1 rewrites them), and the server saw 1204, 1208, 1319
# and the one 1400.
#   field-panels-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN FRAME [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" frame="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
cp -r "$sources" "$work/sources"
scripted_readers FieldPanelFrames "$@"
scripted_to_stage "$sources" "1204 1208"
# The party with character models (two enemies stand hidden and engaged far off, as in the HUD's
# run), whose gauges the shop restores.
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="3,3 3,5" battleSeed=148/' "$work/sources/Field.scene"
sed -i 's/^\(MainCamera CameraRig .*tag=MainCamera\)$/\1\n+ Game.CameraFollowOffset/' "$work/sources/Field.scene"
printf '%s\n' "FieldPanelsRun" "+ Game.FieldPanelsRun frame=$frame buyFrame=$((frame + 60)) craftFrame=$((frame + 120)) closeFrame=$((frame + 200))" \
  "$readers" >>"$work/sources/Field.scene"
cat >"$work/input.txt" <<INPUT
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
$((frame + 240)) quit
INPUT
scripted_write "$tool" "$builtin"
scripted_player "$player" $((frame + 280))
scripted_stop

grep -o -E '^(FieldPanelsRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1208 1319 1400"
