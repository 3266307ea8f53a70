#!/usr/bin/env bash
# The area select screen (popup 5) through the player's scripted input against the loopback
# server, on a test screen: the interface root with its camera in the interface's pixel units, the
# signed-in session of player 7, a ServerRecordRun (1204) and a Game.AreaEnterRun, which sets up
# three cleared areas, area 3 stored as the last one entered and a party of four led at level 10:
#   key 1 (tick 20)   popup 5 opened as the hub opens it: centred on the stored area 3 (frame 60)
#   key 2 (tick 80)   a tap on the row right of it: area 4 is centred
#   key 3 (tick 120)  a tap on the centred area 4: the party of four is asked through popup 70
#                     (frame 160)
#   key 4 (tick 200)  popup 70's confirmation: request 1309 for area 4; its answer enters the area
#                     with the party of four and the field scene starts
# The run's lines ("AreaEnterRun: ...", "Area select: ...", the field scene's activation) match
# the golden text, the frames their goldens beside the game's sources (128 x 80, within 3 a
# channel; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204 and 1309.
#   area-enter-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
scripted_ui_screen_lines "The area select test screen." "1204"
scripted_readers FrameReader 60 area-enter-centred 160 area-enter-confirm
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.AreaEnterRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
80 key down code=50
81 key up code=50
120 key down code=51
121 key up code=51
200 key down code=52
201 key up code=52
400 quit
INPUT
scripted_play "$player" 420
grep -o -E 'AreaEnterRun: .*|Area select: .*|SceneLoader: activating Field\.' "$work/player.log" >"$work/lines" || true
scripted_frames "$sources"
scripted_check "$golden" "1204 1309"
