#!/usr/bin/env bash
# The unit timers (popup 23 in mode 1) and the timer boost (popup 14) against the loopback server,
# on the unit list run's test screen (unit-list-party-run-test.sh) with unit-timers.scenario (the
# same roster and party, and 1208: ten of the rank-3 boost item 220020). Game.UnitListRun opens
# the list in mode 1 and starts the two away units' timers, which the roster's answer does not
# carry: 70000008 (rank 3, 48 h) 17 h 9 min before the clock, 70000009 (rank 1, 4 h) an hour
# before.
#   tick 40   the button opens the timers (frame 80: the two running units in the list, the one
#             unlocked slot holding 70000008 with its running mark, seven locked slots)
#   tick 100  key 2 moves the clock on 1 day 3 h 20 min: 70000009 reads "Finished", 70000008
#             "3h 30m" (frame 130)
#   tick 150  a tap on the last locked slot offers the next slot (frame 190: the purchase box,
#             drawn in the box prefab's 128-point units; the line its title)
#   tick 200  the back key closes the box; a tap on 70000008's row opens popup 14 (frame 260:
#             3.5 h left and 10 held: 4 selected, the time it buys "4 h")
#   tick 270  its use button asks (the box's text names the 4 hours); key 3 confirms: the boost
#             goes out (1400, action 38 with the count; the empty answer is logged, not applied)
# The lines ("UnitListRun: ...", the popup trace, the boxes' texts) match the golden, the frames
# theirs beside the game's sources (within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them), and
# the server sees 1204, 1205, 1208 and 1400.
#   unit-timers-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 23's timers (mode 1) and popup 14 need two away units whose timers the
# roster's answer does not carry; the driver starts them and moves the clock.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
scripted_readers UnitTimerFrames 80 unit-timers-opened 130 unit-timers-advanced 190 unit-timers-unlock 260 unit-timers-boost
scripted_unit_screen "$tool" "$sources" "$builtin" "1204 1205 1208" "capacity=50 uiSize=0 mode=1 timerUnitA=70000008 timerAgoA=61740 timerUnitB=70000009 timerAgoB=3600 advanceSeconds=98400"
# At the normal interface size (uiSize=0: the large one's 1.15 takes the timer slots past the
# frame's right side). Taps in the window's points (the list drawn at its own scale of 0.88): the
# first row at (267.5, 105.2), the last timer slot at (552.2, 175.2), popup 14's use button at
# (277, 262.5).
cat >"$work/input.txt" <<'INPUT'
40 touch began finger=1 x=333.5 y=187.5
41 touch ended finger=1 x=333.5 y=187.5
70 key down code=49
71 key up code=49
100 key down code=50
101 key up code=50
150 touch began finger=1 x=552.2 y=175.2
151 touch ended finger=1 x=552.2 y=175.2
200 key down code=27
201 key up code=27
220 touch began finger=1 x=267.5 y=105.2
221 touch ended finger=1 x=267.5 y=105.2
270 touch began finger=1 x=277 y=262.5
271 touch ended finger=1 x=277 y=262.5
290 key down code=51
291 key up code=51
340 quit
INPUT
scripted_play "$player" 350
grep -o -E '(UnitListRun: .*|PopupTrace: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1205 1208 1400"
