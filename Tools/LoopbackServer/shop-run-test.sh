#!/usr/bin/env bash
# The shop (popup 100) through the player's scripted input against the loopback server, on a test
# screen (scripted_ui_screen_lines: the interface root, a signed-in session and a ServerRecordRun
# for 1204) with a Game.ShopRun, whose scripted keys drive the screen:
#   (start)           the shop's rows from the server's patch (1402, shop-1402.txt)
#   key 1 (tick 20)   popup 100 in mode 0 while the store's start fails: the wait overlay (frame 40);
#                     the step progress's server copy (1319) stores the progress back
#   key 2 (tick 60)   the store starts: the overlay goes, mode 0 shows three of the five offers
#                     (frame 90)
#   key 3 (tick 100)  mode 1's seven steps, the first sold out (frame 130)
#   key 4 (tick 140)  mode 4: the pack that ends 30 s after the run's clock counts down on its item;
#                     key 5 (tick 160) mode 0: the countdown stops (its label two seconds later
#                     unchanged)
#   key 6 (tick 300)  mode 5's term purchase, 300 against 299 of the second currency: the
#                     confirmation, then only the shortage message, nothing sent
#   key 7 (ticks 340, 380) mode 6's entry action twice: two 1400 (action 80), each with a fresh
#                     random number
# The run's lines ("ShopRun: ...", the popup trace) match the golden text, the frames their goldens
# beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both),
# and the server sees 1204, the shop's rows (1402), the stored step progress's server copy (1319,
# the header refresh's rebuild), the inbox's fetch (1210, answered empty: the screen's badge asks for the
# inbox it has not loaded) and the two 1400.
#   shop-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 100 opens in the game from the menu bar's tab 3
# (Game.EveryScreenFromTheHub walks it from home), but this run's checks need a store that fails its
# start, then starts, and purchases it completes and cancels, which the run's driver sets between
# its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 6
scripted_ui_screen_lines "The shop's test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.ShopRun
FrameReader
+ Sample.Screenshot frame=40 file=\"waiting.png\"
+ Sample.Screenshot frame=90 file=\"offers.png\"
+ Sample.Screenshot frame=130 file=\"steps.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
80 key down code=48
81 key up code=48
100 key down code=51
101 key up code=51
140 key down code=52
141 key up code=52
160 key down code=53
161 key up code=53
300 key down code=54
301 key up code=54
340 key down code=55
341 key up code=55
380 key down code=55
381 key up code=55
420 key down code=48
421 key up code=48
440 quit
INPUT
scripted_play "$player" 460
scripted_log_lines 'ShopRun: |PopupTrace: ' >"$work/lines"
for frame in waiting offers steps; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/shop-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1402 1319 1210 1400 1400"
