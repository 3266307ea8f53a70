#!/usr/bin/env bash
# The character collection and its entry list (popup 40) through the player's scripted input
# against the loopback server, on a test screen: the interface root under the game's
# root rule, the signed-in session of player 7, a ServerRecordRun (1204) and a
# Game.CollectionEntriesRun over the character table's first ten rows:
#   key 1 (tick 20)   the collection: eight tiles at the grid's places (frame 40)
#   key 2 (tick 60)   tile 1's entry-list button: popup 40 for character 100003 and its seven
#                     entries from the server, the markup of one shown literally (frame 130)
#   key 3 (tick 140)  the own entry's button: refused with the message, nothing sent
#   key 4 (tick 170)  the second list mode: the entries again
#   key 5 (tick 200)  another player's entry: 1316, then the entries again
#   key 6 (tick 260)  the entries reported
# The run's lines ("CollectionEntriesRun: ...") match the golden text, the frames their goldens
# beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both),
# and the server sees 1204, 1216, 1216, 1316 and 1216.
#   collection-entries-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: nothing in the game opens the collection grid; popup 40 opens from it and
# from the unit detail (Game.EveryScreenFromTheHub walks the latter from home), and this run's
# checks need the character table's first ten rows and entry answers of seven rows, one of them the
# player's own, which the run's driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_ui_screen_lines "The character collection's test screen." "1204"
scripted_readers FrameReader 40 collection-grid 130 collection-entries
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.CollectionEntriesRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
140 key down code=51
141 key up code=51
170 key down code=52
171 key up code=52
200 key down code=53
201 key up code=53
260 key down code=54
261 key up code=54
300 quit
INPUT
scripted_play "$player" 320
grep -o -E 'CollectionEntriesRun: .*' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1216 1216 1316 1216"
