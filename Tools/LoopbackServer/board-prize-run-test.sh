#!/usr/bin/env bash
# The character board (popup 8) and the prize box panel through the player's scripted input
# against the loopback server, on a test screen: the interface root under the game's
# root rule, the signed-in session of player 7, a ServerRecordRun (1204) and a
# Game.BoardPrizeRun, whose character's first board page holds ten nodes:
#   key 1 (tick 20)   popup 8: rows 0-3 shown (1 + 2 + 3 + 4 slots), rows 4 and 5 hidden (frame 80)
#   key 2 (tick 90)   the first node raised: command 43, its labels at the answer's level 2
#   key 3 (tick 120)  the prize box panel: its first draw goes with request mode 2; the answer's
#                     prize shows 2/3 in cyan (frame 180)
#   key 4 (tick 200)  the empty box's reset: refused with the message, nothing sent
# The run's lines ("BoardPrizeRun: ...") match the golden text, the frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the
# server sees 1204, 1400 and 1400.
#   board-prize-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 8 opens in the game from the unit detail's board button
# (Game.MoreScreensFromTheHub walks it from home), but this run's checks need a board page of ten
# nodes and a raise answered, which the run's driver sets between its keys; the prize box panel has
# no opener in the game (Game/UI/Screens/Board/README.md).
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
scripted_ui_screen_lines "The character board and prize box test screen." "1204"
scripted_readers FrameReader 80 board-prize-board 180 board-prize-grid
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.BoardPrizeRun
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
240 quit
INPUT
scripted_play "$player" 260
grep -o -E 'BoardPrizeRun: .*' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1400 1400"
