#!/usr/bin/env bash
# The unit detail (popup 2) from the unit list against the loopback server (the game's sources,
# Samples/Game), on the unit list runs' test screen (scripted_unit_screen at the normal interface
# size, uiSize=0: 10 popup units a pixel of the 128 x 80 frame) with a Game.UnitDetailRun beside it; the start-up's roster and party are
# 1204, 1205 and 1207 of unit-detail-run.scenario (three units, 70000003 with five growth points and
# 70000002 of character 100058, whose first active skill strikes a cross; the party 70000001,
# 70000002, 70000003; bag pieces for each of the five slots).
#   tick 40   the hub's unit button opens popup 23 in mode 0
#   tick 100  a tap on the third row (70000003) and on the action menu's detail: popup 2 opens on
#             the status tab (frame 150: the header, the stat grid, the growth stats, the actions)
#   tick 160  growth +3 on stat 1 and +1 on stat 3 (frame 215: the confirm bar in the actions'
#             place, the changed rows cyan); tick 220 cancel gives the four points back
#   tick 240  one point on stat 1 and the confirm: one allocation (1304) reaches the server, whose
#             answer (unit-detail-1304.txt: the allocated values 1 0 0 and 4 points left) the unit
#             takes (a second tap before the answer is the engine tests' case: the loopback
#             answers within two frames)
#   tick 290  next from the last unit of the party wraps to the first (70000001)
#   tick 310  next again (70000002); tick 330 the skills tab: the slots, the model and area 1's
#             cell; tick 350 a tap on the model plays the preview of its first active skill (the
#             cross, 3 back along z): frame 375 mid-zoom (the model, the five cells), whose zoom
#             has run 23 frames and the effect 8; the effect's hit at its 10th frame shakes the
#             camera (the zoom stops at 25) and it ends at its 30th (logged at 395)
#   tick 400  the equipment tab; tick 410 its slot 1 (frame 415: the candidates, grade 3 first);
#             tick 420 the first candidate opens its detail and the equip button; tick 430 the
#             equip sends 1307 (unit-detail-1307.txt), whose answer equips the piece: frame 460
#             the redrawn slot and the candidates
# Key 4 logs the detail (unit, tab, points, pending; on the skills tab the model, the shown cells,
# the zoom's frames and the effect; on the equipment tab the slot and its piece) after each step. The lines ("UnitDetailRun:
# ...", the popup trace) match the golden, the frames theirs beside the game's sources (within 3
# a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them), and the server sees 1204, 1205, 1207, one 1304
# and one 1307.
#   unit-detail-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_readers UnitDetailFrames 150 unit-detail-opened 215 unit-detail-pending 375 unit-detail-preview 415 unit-detail-candidates 460 unit-detail-equipped
readers="# The detail's log.
DetailLog
+ Game.UnitDetailRun
$readers"
scripted_unit_screen "$tool" "$sources" "$builtin" "1204 1205 1207" "capacity=50 uiSize=0"
# Taps in the window's points (x from the left, y from the top; popup (x, y) is point (64 + x/10,
# 40 - y/10)): the list's third row at y 31 (x 48), its action menu's detail 8 to the left; the
# growth stat buttons at y 51 (stat 1 x 16, stat 3 x 52), the confirm bar's confirm (24, 65) and
# cancel (44, 65), the next button (120, 40), the skills and equipment tabs (90, 23) and (103, 23),
# the model (32, 42), equipment slot 1 (112, 32), the first candidate (74, 37), the equip button
# (34, 65).
cat >"$work/input.txt" <<'INPUT'
40 touch began finger=1 x=64 y=40
41 touch ended finger=1 x=64 y=40
100 touch began finger=1 x=48 y=31
101 touch ended finger=1 x=48 y=31
110 touch began finger=1 x=40 y=31
111 touch ended finger=1 x=40 y=31
130 key down code=52
131 key up code=52
160 touch began finger=1 x=16 y=51
161 touch ended finger=1 x=16 y=51
170 touch began finger=1 x=16 y=51
171 touch ended finger=1 x=16 y=51
180 touch began finger=1 x=16 y=51
181 touch ended finger=1 x=16 y=51
190 touch began finger=1 x=52 y=51
191 touch ended finger=1 x=52 y=51
200 key down code=52
201 key up code=52
220 touch began finger=1 x=44 y=65
221 touch ended finger=1 x=44 y=65
230 key down code=52
231 key up code=52
240 touch began finger=1 x=16 y=51
241 touch ended finger=1 x=16 y=51
250 touch began finger=1 x=24 y=65
251 touch ended finger=1 x=24 y=65
280 key down code=52
281 key up code=52
290 touch began finger=1 x=120 y=40
291 touch ended finger=1 x=120 y=40
300 key down code=52
301 key up code=52
310 touch began finger=1 x=120 y=40
311 touch ended finger=1 x=120 y=40
320 key down code=52
321 key up code=52
330 touch began finger=1 x=90 y=23
331 touch ended finger=1 x=90 y=23
340 key down code=52
341 key up code=52
350 touch began finger=1 x=32 y=42
351 touch ended finger=1 x=32 y=42
375 key down code=52
376 key up code=52
395 key down code=52
396 key up code=52
400 touch began finger=1 x=103 y=23
401 touch ended finger=1 x=103 y=23
410 touch began finger=1 x=112 y=32
411 touch ended finger=1 x=112 y=32
420 touch began finger=1 x=74 y=37
421 touch ended finger=1 x=74 y=37
430 touch began finger=1 x=34 y=65
431 touch ended finger=1 x=34 y=65
450 key down code=52
451 key up code=52
480 quit
INPUT
scripted_play "$player" 490
grep -o -E '(UnitDetailRun: .*|PopupTrace: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1205 1207 1304 1307"
