#!/usr/bin/env bash
# The skill popups and the class change through the player's scripted input against the loopback
# server, on a test screen: the interface root, a signed-in session, a ServerRecordRun (1204) and
# a Game.SkillsClassRun, whose keys drive the popups:
#   key 1 (tick 20)   popup 2 for the second unit on its skills tab, its slot 1's button: popup 11
#                     on the level-3 skill (rate 55, cost x5000, requirement 5 / 5; frame 50 the
#                     popup: the four slots with slot 1 selected, the rows, the buttons)
#   key 2 (tick 60)   popup 11's level-up tapped twice before the answer: one action 32 (1400),
#                     its answer raising the skill to level 4 (the rows, the cost and need of
#                     level 4)
#   key 3 (tick 100)  popups 11 and 2 closed, two units of the own character's class in the party
#                     (5001 and 5002, slot 1 alone open besides the class skill), popup 2 for the
#                     own character on its skills tab and its slot 1's button: popup 12 with the
#                     candidates of slot 1 only, 5002's level-3 row costing x6000 (frame 120 the
#                     popup: the header, the rows with their buttons)
#   key 4 (tick 140)  that row clicked and its confirmation accepted: action 33 (1400), whose
#                     answer gives the own character the skill 312107 at level 3; popup 43 follows
#   key 5 (tick 180)  popups 43 and 12 closed
#   key 6 (tick 220)  popups 11 and 2 closed, popup 24 for the own character at level 10
#   key 7 (tick 260)  the class 101008 (required level 10) chosen and confirmed: action 34 (1400)
#                     and its answer changing the class
# The run's lines ("SkillsClassRun: ...") and the commands the server read (its 1400 bodies'
# "mainArg") match the golden text, the frames skills-class-list and skills-class-inherit (.png
# beside the game's
# sources, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites it), and the server sees 1204 and
# one 1400 per action.
#   skills-class-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popups 2, 11 and 12 open in the game from the unit list
# (Game.EveryScreenFromTheHub walks the detail from home), but this run's checks need a unit at a
# chosen skill level and skill answers, which the run's driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

# The requests: the session, then one 1400 per action (32, 33, then 34).
requests="1204 1400 1400 1400"
scripted_start "$server" "$scenario" "$(echo $requests | wc -w)" --body 1400
scripted_ui_screen_lines "The skill popups' and class change's test screen." "1204"
scripted_readers SkillsFrames 50 skills-class-list 120 skills-class-inherit
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.SkillsClassRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
INPUT
# --- The skill inheritance (keys 3-5, ticks 100 to 180) ---
cat >>"$work/input.txt" <<'INPUT'
100 key down code=51
101 key up code=51
140 key down code=52
141 key up code=52
180 key down code=53
181 key up code=53
INPUT
# --- End of the skill inheritance ---
cat >>"$work/input.txt" <<'INPUT'
220 key down code=54
221 key up code=54
260 key down code=55
261 key up code=55
300 quit
INPUT
scripted_play "$player" 320
grep -o -E 'SkillsClassRun: .*' "$work/player.log" >"$work/lines" || true
# The commands the server received, in order.
sed -n 's/^body 1400 mainArg=\([0-9]*\)$/server: command \1/p' "$work/server.out" >>"$work/lines"
scripted_frames
scripted_check "$golden" "$requests"
