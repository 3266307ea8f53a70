#!/usr/bin/env bash
# Popup 59 through the player's scripted input against the loopback server, on a test screen
# (scripted_ui_screen_lines: the interface root, a signed-in session and a ServerRecordRun for 1204;
# the popup made under the root from its prefab) with a Game.ExchangePopupRun, whose scripted keys
# open the popup for each of its five sources and confirm it:
#   (start)                  the event's rows from the server's patch (1402)
#   keys 1-5 (ticks 20-180)  a step row (frame 50), a real-money bundle row (frame 90), a store
#                            product, a one-time reward, a material trade (each logged by the trace)
#   key 0 (tick 200)         the balance before: coin 1000
#   key 6 (tick 220)         the step row confirmed: 1400 (action 21); its answer sets coin 900
#   key 7 (tick 300)         a step row at its limit: refused ("exchange_limit_a"), nothing sent
#   key 8 (tick 340)         a purchase the scripted store completes: its receipt's 1400 (action 22),
#                            granted on the answer
#   key 9 (tick 420)         a purchase the scripted store cancels: nothing sent, nothing granted
# The run's lines ("ExchangePopupRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204, the stored counts' copy (1319), the event's rows (1402) and the
# two 1400.
#   exchange-popup-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 59 opens in the game from the shop's daily step
# (Game.MoreScreensFromTheHub walks it from home), but this run opens it for each of its five
# sources, at a limit and with a store that completes and cancels, which the run's driver sets
# between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_ui_screen_lines "The exchange popup's test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.ExchangePopupRun
FrameReader
+ Sample.Screenshot frame=50 file=\"step.png\"
+ Sample.Screenshot frame=90 file=\"bundle.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
100 key down code=51
101 key up code=51
140 key down code=52
141 key up code=52
180 key down code=53
181 key up code=53
200 key down code=48
201 key up code=48
220 key down code=54
221 key up code=54
280 key down code=48
281 key up code=48
300 key down code=55
301 key up code=55
320 key down code=48
321 key up code=48
340 key down code=56
341 key up code=56
400 key down code=48
401 key up code=48
420 key down code=57
421 key up code=57
440 key down code=48
441 key up code=48
470 quit
INPUT
scripted_play "$player" 490
grep -o -E '(ExchangePopupRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in step bundle; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/exchange-popup-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1319 1402 1400 1400"
