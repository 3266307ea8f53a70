#!/usr/bin/env bash
# The placement board against the loopback server (the game's sources, Samples/Game) on a test
# screen standing in for the field: the interface root and its camera (80 units to the screen's height), a
# signed-in session whose start-up roster (1204 of placement-run.scenario) holds four units, the
# board's panel (resources/UI/Field/PlacementBoard, copied under the root) and a Game.PlacementRun
# that opens it and logs what it shows at the frames it is given. A new player's record is the
# default one: layout 1, the four units on (2, 1), (2, 0), (2, -1) and (2, -2).
#   frame 20   the run opens the board: the layout's text, a frame later its objects, a frame
#              later the grid and the tiles, a row every 0.05 s (frame 70: the board on layout 1
#              with the default arrangement)
#   tick 80    a touch on the second icon (tile 2_0) drags it down and to the left (the touches
#              reach the player's frames three frames later): frame 90 mid-drag, the icon under
#              the finger between the tiles and the marker on the nearest free usable tile; the
#              finger stops over tile 0_3 (a white row) and lets go at tick 110: the icon stands
#              there (frame 120)
#   tick 130   the next button: layout 2, whose doubled point at (2, -1) makes the third unit's
#              tile unusable: the unit moves to the first free usable tile in child order (3_-2),
#              frame 180
#   tick 200   the close button sends the record (1318) once, with the new positions and level 2
#   frame 230  the run opens the board again (layout 2, nothing changed); tick 290 the close
#              button sends nothing: the run's closing request at frame 310 (1204 again) is the
#              server's third and last
# The lines ("PlacementRun: ..." and the layout's skipped entries) match the golden, the server's
# requests (a code a line) the request golden, and the frames theirs beside the game's sources
# (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   placement-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS
# Kept on a test scene: the placement board opens in the game on the field before a stage; this run
# checks the board alone with four units, a layout change and the moves its keys make.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
. "$(dirname "$0")/scripted-run-lib.sh"
scripted_start "$server" "$scenario" 3
scripted_readers PlacementFrames 70 placement-opened 90 placement-dragging 120 placement-dropped 180 placement-level-two
scripted_ui_screen_lines "The placement board's test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
PlacementRun
+ Game.PlacementRun prefab=\"UI/Field/PlacementBoard\" openFrame=20 reopenFrame=230 endFrame=310 endCode=1204 logFrames=\"70,90,120,180,210,280,300\"
$readers"
# Taps in the window's points (x from the left, y from the top; interface (x, y) is point
# (333.5 + 4.6875 x, 187.5 - 4.6875 y)). The board's tiles stand 30 points apart: row r and column
# c (tile "x_z" with x = r - 30, z = c - 30) at (267.9 - 30 (c - 28), 36.6 + 30 (33 - r)): tile 2_0
# at (207, 65.5), tile 0_3 at (118, 126.5). The next button at (511.5, 169), the close button at
# (586.5, 328).
cat >"$work/input.txt" <<'INPUT'
80 touch began finger=1 x=207 y=65.5
82 touch moved finger=1 x=188 y=79.5
84 touch moved finger=1 x=165 y=94
86 touch moved finger=1 x=146 y=108
88 touch moved finger=1 x=127 y=122
90 touch moved finger=1 x=118 y=126.5
110 touch ended finger=1 x=118 y=126.5
130 touch began finger=1 x=511.5 y=169
131 touch ended finger=1 x=511.5 y=169
200 touch began finger=1 x=586.5 y=328
201 touch ended finger=1 x=586.5 y=328
290 touch began finger=1 x=586.5 y=328
291 touch ended finger=1 x=586.5 y=328
320 quit
INPUT
scripted_play "$player" 330
grep -o -E '(PlacementRun: .*|Placement board: .*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1318 1204"
