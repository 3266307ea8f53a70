#!/usr/bin/env bash
# The unit growth popups through the player's scripted input against the loopback server, on a
# test screen: the interface root, a signed-in session, a ServerRecordRun (1204) and a
# Game.ClassPromotionRun, whose keys drive the popups through their openers:
#   key 1 (tick 20)   popup 24 for the leader at level 10: the first group's visible classes
#   key 2 (tick 60)   the class 101008 (required level 10) chosen and confirmed: action 34 (1400),
#                     its answer changing the leader's class
#   key 3 (tick 100)  popup 13 at the highest cap: it closes; rank 4 offers popup 57, rank 5 only
#                     the message
#   key 4 (tick 140)  popup 57 at rank 1 and 5: star bars of 80 and 160, 400 and 480
# The run's lines ("ClassPromotionRun: ...") match the golden text and the server sees 1204 and
# one 1400.
#   class-promotion-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popups 24, 13 and 57 open from the unit detail, but this run's checks need
# the leader at chosen levels, ranks and caps within one run, which the run's driver sets between
# its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
scripted_ui_screen_lines "The unit growth popups' test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.ClassPromotionRun"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
100 key down code=51
101 key up code=51
140 key down code=52
141 key up code=52
180 quit
INPUT
scripted_play "$player" 200
grep -o -E 'ClassPromotionRun: .*' "$work/player.log" >"$work/lines" || true
scripted_check "$golden" "1204 1400"
