#!/usr/bin/env bash
# The unit list's party formation against the loopback server (the game's sources, Samples/Game):
# the title's copy is replaced by a test screen standing in for the hub (the interface root with
# the back key's listener under the game's root rule, 1280 x 800 fitted to the screen, and the
# normal interface size (uiSize=0): 800 popup units to the screen's 375 points; a ServerRecordRun for
# the start-up's roster and parties, 1204 and 1205 of unit-list.scenario; and the hub's unit
# button: a collider with Game.UnitListRun, which makes the profile with its capacity of 50).
#   tick 40   the button opens popup 23 in mode 0 (frame 90: the party first, its three members
#             in the slots and marked in the list)
#   tick 100  a tap on the tenth row (70000010, of the character of the party's 70000002) and on
#             the action menu's add: refused (frame 150: the box over the list)
#   tick 160  the back key closes the box, not the list
#   tick 180  a tap on the fourth row (70000004) and on add: it takes the party's empty slot
#   tick 210  the first slot (70000001) pressed and carried past the second (frame 230: the slot
#             under the finger at x 469.5, the second in the first one's place); the release reorders the slots (70000002 first)
#   tick 270  the back key closes the list, which writes the party once (1305)
#   tick 300  the button opens it again (frame 340: the dragged order, the new member, the top row)
# Key 1 logs the party (and the open list's rows, top row and slots) after the start-up, before
# the drag, after it, after the close and after the reopening. The lines ("UnitListRun: ...", the popup trace, the
# box's text) match the golden, the frames theirs beside the game's sources (within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them), and the server sees 1204, 1205 and one 1305.
#   unit-list-party-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 23 opens in the game from the party status (Game.EveryScreenFromTheHub
# walks it from home); this run's roster of ten units and its parties are unit-list.scenario's, not
# a new player's.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
scripted_readers UnitListFrames 90 unit-list-opened 150 unit-list-refused 230 unit-list-dragging 340 unit-list-reopened
scripted_unit_screen "$tool" "$sources" "$builtin" "1204 1205" "capacity=50 uiSize=0"
# Taps in the window's points (x from the left, y from the top; the list drawn at its own scale of
# 0.88): the rows 23.1 apart from y 104.3 at x 267.5, the action menu's add 24.6 to the right of the
# row's middle, the party slots 47.9 apart from x 410.8 at y 137.8 (a dragged slot follows the
# finger through the interface camera).
cat >"$work/input.txt" <<'INPUT'
40 touch began finger=1 x=333.5 y=187.5
41 touch ended finger=1 x=333.5 y=187.5
60 key down code=49
61 key up code=49
100 touch began finger=1 x=267.5 y=311.1
101 touch ended finger=1 x=267.5 y=311.1
110 touch began finger=1 x=292.1 y=311.1
111 touch ended finger=1 x=292.1 y=311.1
160 key down code=27
161 key up code=27
180 touch began finger=1 x=267.5 y=175.2
181 touch ended finger=1 x=267.5 y=175.2
190 touch began finger=1 x=292.1 y=175.2
191 touch ended finger=1 x=292.1 y=175.2
200 key down code=49
201 key up code=49
210 touch began finger=1 x=403.5 y=137.8
212 touch moved finger=1 x=440.9 y=137.8
214 touch moved finger=1 x=469.5 y=137.8
240 touch ended finger=1 x=469.5 y=137.8
250 key down code=49
251 key up code=49
270 key down code=27
271 key up code=27
290 key down code=49
291 key up code=49
300 touch began finger=1 x=333.5 y=187.5
301 touch ended finger=1 x=333.5 y=187.5
320 key down code=49
321 key up code=49
350 quit
INPUT
scripted_play "$player" 360
grep -o -E '(UnitListRun: .*|PopupTrace: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1205 1305"
