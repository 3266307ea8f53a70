#!/usr/bin/env bash
# The equipment upgrade screen (popup 53) through the player's scripted input against the loopback
# server, on a test screen (scripted_ui_screen_lines: the interface root, a signed-in session and a
# ServerRecordRun for 1204) with a Game.EquipmentEnhanceRun, whose scripted keys drive the screen:
#   key 1 (tick 20)   popup 53 on the base (plus level 3, one skill option) on tab 0 (frame 50)
#   key 2 (tick 60)   the material grid: only the matching piece, its cell tapped
#   key 3 (tick 100)  the enhancement (1400, action 77): success at plus level 4, popup 43 with 3
#                     (the run takes its frame 4 frames after it opened; its count line 130 frames
#                     after it opened: "x3", gold), popup 78 once it closes
#   key 4 (tick 300)  popup 78 closed, the material again and a second enhancement: the failure
#                     path (popup 43's count "x4", gray)
#   key 5 (tick 500)  a third enhancement whose answer lacks its level: the failure, logged, the
#                     piece kept at plus level 4 (popup 43's count "x4")
#   key 6 (tick 700)  popup 78 closed: popup 53 back on tab 0
#   key 7 (tick 720)  the re-roll tab: the card at the new level ("+3") and the skill and slot
#                     columns cross-fading (frame 727, half way)
# The run's lines ("EquipmentEnhanceRun: ...", the popup trace, the answer's log line) match the
# golden text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204 and the three 1400.
#   equipment-enhance-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 53 opens in the game from the inventory's detail panel
# (Game.HubScreensFromTheHub walks it from home), but this run's checks need a base at plus level 3
# with a matching material and three enhancement answers (success, failure, a broken answer), which
# the run's driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
scripted_ui_screen_lines "The equipment upgrade screen's test screen." "1204"
scripted_readers FrameReader 50 equipment-enhance-tab0 727 equipment-enhance-fade
frames+=(equipment-enhance-success)
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.EquipmentEnhanceRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
100 key down code=51
101 key up code=51
300 key down code=52
301 key up code=52
500 key down code=53
501 key up code=53
700 key down code=54
701 key up code=54
720 key down code=55
721 key up code=55
760 quit
INPUT
scripted_play "$player" 780
scripted_log_lines 'EquipmentEnhanceRun: |PopupTrace: |Equipment enhancement of [0-9]+: ' |
  sed -E 's/Equipment enhancement of [0-9]+:/Equipment enhancement of the base:/' >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1400 1400 1400"
