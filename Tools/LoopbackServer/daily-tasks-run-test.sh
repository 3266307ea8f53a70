#!/usr/bin/env bash
# The daily reward and task screen through the player's scripted input against the loopback
# server, opened as a player opens it: the game's own title (its copy signs the session of player 7
# in, makes the run's named profile and asks for the profile answer, 1202: calendar 1's twenty
# entries, three claimed, today's claimable), a tap to home, the ticket notice closed (popup 33),
# tab 0 (the side menu) and its daily button (tick 160). Home's copy carries a Game.DailyTasksRun:
#   open (tick 160)   the screen shows and sends command 54 at once
#   key 2 (tick 230)  the answer's count 4 stamped cell 3 (frame 215); tab 2 fetches 1213
#   key 3 (tick 260)  the status-1 task's claim, tapped twice: command 53 once; the answer fetches
#                     the list again (frame 320: the task claimed)
#   key 4 (tick 340)  the next day on tab 0: command 54, answered with the count -5
#   key 5 (tick 370)  again, answered with 10^9
#   key 6 (tick 400)  both logged, no stamp, the claimed count kept at 4; the close button
#   reopen (tick 420) the daily button again: the same copy on tab 0, nothing sent
# Home's start asks for the server's parameters (1219), the timed rewards' periods (1214), the step
# progress's copy (1319) and, for its badges, the task list (1213) first. The run's lines
# ("DailyTasksRun: ..." and the screen's "Daily rewards: ...") match the golden text, the frames
# their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1202, 1219, 1214, 1319, 1213, 1400,
# 1213, 1400, 1213, 1400 and 1400, the commands' codes in order 54, 53, 54, 54.
#   daily-tasks-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 11 --body 1400
cp -r "$sources" "$work/sources"
scripted_title_home "$sources" "1202"
printf '%s\n' "# The named profile home's HUD needs." "Profile" "+ Game.UnitListRun capacity=50" \
  >>"$work/sources/Title.scene"
scripted_readers FrameReader 215 daily-tasks-calendar 320 daily-tasks-list
printf '%s\n' "# The run (the shipped home carries the hub and its side menu)." "Run" "+ Game.DailyTasksRun" "$readers" \
  >>"$work/sources/Home.scene"
scripted_write "$tool" "$builtin"
# The title's tap to home; the ticket notice's close (popup 33: the run's profile has not seen it);
# tab 0 (the side menu) and its daily button: the screen; keys 2 to 6; the daily button again.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
130 touch began finger=1 x=333.5 y=255
132 touch ended finger=1 x=333.5 y=255
150 touch began finger=1 x=287 y=286
152 touch ended finger=1 x=287 y=286
160 touch began finger=1 x=427 y=144
162 touch ended finger=1 x=427 y=144
230 key down code=50
231 key up code=50
260 key down code=51
261 key up code=51
340 key down code=52
341 key up code=52
370 key down code=53
371 key up code=53
400 key down code=54
401 key up code=54
420 touch began finger=1 x=427 y=144
422 touch ended finger=1 x=427 y=144
450 quit
INPUT
scripted_play "$player" 470
{
  grep -o -E '(DailyTasksRun|Daily rewards): .*' "$work/player.log" || true
  # The commands the server read, in order (the user action's code field).
  sed -n 's/^body 1400 mainArg=\([0-9]*\)$/command \1/p' "$work/server.out"
} >"$work/lines"
scripted_frames
scripted_check "$golden" "1202 1219 1214 1319 1213 1400 1213 1400 1213 1400 1400"
