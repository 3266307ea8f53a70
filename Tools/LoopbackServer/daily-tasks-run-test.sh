#!/usr/bin/env bash
# The daily reward and task screen through the player's scripted input against the loopback
# server, on a test screen: the interface root under the game's root rule, the
# signed-in session of player 7, a ServerRecordRun (1202: the profile answer with calendar 1's
# twenty entries, three claimed, today's claimable) and a Game.DailyTasksRun:
#   key 1 (tick 20)   the side menu's daily button: the screen shows and sends command 54 at once
#   key 2 (tick 90)   the answer's count 4 stamped cell 3 (frame 80); tab 2 fetches 1213
#   key 3 (tick 120)  the status-1 task's claim, tapped twice: command 53 once; the answer fetches
#                     the list again (frame 180: the task claimed)
#   key 4 (tick 200)  the next day on tab 0: command 54, answered with the count -5
#   key 5 (tick 230)  again, answered with 10^9
#   key 6 (tick 260)  both logged, no stamp, the claimed count kept at 4; the close button
#   key 7 (tick 280)  the daily button again: the same copy on tab 0, nothing sent
# The run's lines ("DailyTasksRun: ..." and the screen's "Daily rewards: ...") match the golden
# text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1202, 1400, 1213, 1400, 1213, 1400
# and 1400, the commands' codes in order 54, 53, 54, 54.
#   daily-tasks-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the screen opens in the game from the side menu's daily button
# (Game.EveryScreenFromTheHub walks it from home), but this run's checks need the profile's calendar
# answer and command answers of -5 and 10^9 and a day change on the clock, which the run's driver
# sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 7 --body 1400
scripted_ui_screen_lines "The daily reward and task test screen." "1202"
scripted_readers FrameReader 80 daily-tasks-calendar 180 daily-tasks-list
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.DailyTasksRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
90 key down code=50
91 key up code=50
120 key down code=51
121 key up code=51
200 key down code=52
201 key up code=52
230 key down code=53
231 key up code=53
260 key down code=54
261 key up code=54
280 key down code=55
281 key up code=55
310 quit
INPUT
scripted_play "$player" 330
{
  grep -o -E '(DailyTasksRun|Daily rewards): .*' "$work/player.log" || true
  # The commands the server read, in order (the user action's code field).
  sed -n 's/^body 1400 mainArg=\([0-9]*\)$/command \1/p' "$work/server.out"
} >"$work/lines"
scripted_frames
scripted_check "$golden" "1202 1400 1213 1400 1213 1400 1400"
