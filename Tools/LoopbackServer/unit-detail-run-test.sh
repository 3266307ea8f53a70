#!/usr/bin/env bash
# The unit detail (popup 2) from the unit list against the loopback server (the game's sources,
# Samples/Game), on the unit list runs' test screen (scripted_unit_screen at the normal interface
# size, uiSize=0: 800 popup units to the
# screen's 375 points) with a Game.UnitDetailRun beside it; the start-up's roster and party are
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
# Kept on a test scene: popup 2 opens in the game from the unit list (Game.EveryScreenFromTheHub
# walks it from home); this run's roster (three units, one of character 100058, bag pieces for each
# slot) is unit-detail-run.scenario's, not a new player's.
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
# Taps in the window's points (x from the left, y from the top; popup (x, y) is point (333.5 +
# 0.46875 k x, 187.5 - 0.46875 k y), k the popup's own scale: 0.88 for the list, 0.79 for the
# detail): the list's third row at (267.5, 150.5), its action menu's detail 33 to the left; the
# growth stat buttons at y 228.6 (stat 1 x 155.8, stat 3 x 288.9), the confirm bar's confirm (185.4,
# 279.9) and cancel (259.6, 279.9), the next button (540.9, 187.5), the skills and equipment tabs
# (429.9, 124.7) and (478.1, 124.7), the model (215, 195), equipment slot 1 (511.2, 157.9), the
# first candidate (370.6, 176.4), the equip button (222.5, 279.9).
cat >"$work/input.txt" <<'INPUT'
40 touch began finger=1 x=333.5 y=187.5
41 touch ended finger=1 x=333.5 y=187.5
100 touch began finger=1 x=267.5 y=150.5
101 touch ended finger=1 x=267.5 y=150.5
110 touch began finger=1 x=234.5 y=150.5
111 touch ended finger=1 x=234.5 y=150.5
130 key down code=52
131 key up code=52
160 touch began finger=1 x=155.8 y=228.2
161 touch ended finger=1 x=155.8 y=228.2
170 touch began finger=1 x=155.8 y=228.2
171 touch ended finger=1 x=155.8 y=228.2
180 touch began finger=1 x=155.8 y=228.2
181 touch ended finger=1 x=155.8 y=228.2
190 touch began finger=1 x=288.9 y=228.2
191 touch ended finger=1 x=288.9 y=228.2
200 key down code=52
201 key up code=52
220 touch began finger=1 x=259.6 y=279.9
221 touch ended finger=1 x=259.6 y=279.9
230 key down code=52
231 key up code=52
240 touch began finger=1 x=155.8 y=228.2
241 touch ended finger=1 x=155.8 y=228.2
250 touch began finger=1 x=185.4 y=279.9
251 touch ended finger=1 x=185.4 y=279.9
280 key down code=52
281 key up code=52
290 touch began finger=1 x=540.9 y=187.5
291 touch ended finger=1 x=540.9 y=187.5
300 key down code=52
301 key up code=52
310 touch began finger=1 x=540.9 y=187.5
311 touch ended finger=1 x=540.9 y=187.5
320 key down code=52
321 key up code=52
330 touch began finger=1 x=429.9 y=124.7
331 touch ended finger=1 x=429.9 y=124.7
340 key down code=52
341 key up code=52
350 touch began finger=1 x=215 y=195
351 touch ended finger=1 x=215 y=195
375 key down code=52
376 key up code=52
395 key down code=52
396 key up code=52
400 touch began finger=1 x=478.1 y=124.7
401 touch ended finger=1 x=478.1 y=124.7
410 touch began finger=1 x=511.2 y=157.9
411 touch ended finger=1 x=511.2 y=157.9
420 touch began finger=1 x=370.6 y=176.4
421 touch ended finger=1 x=370.6 y=176.4
430 touch began finger=1 x=222.5 y=279.9
431 touch ended finger=1 x=222.5 y=279.9
450 key down code=52
451 key up code=52
480 quit
INPUT
scripted_play "$player" 490
grep -o -E '(UnitDetailRun: .*|PopupTrace: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1205 1207 1304 1307"
