#!/usr/bin/env bash
# The skill inheritance panel (popup 12) through the player's scripted input against the loopback
# server, on a test screen in the interface's reference units (1280 x 800 over the 128 x 80 frame:
# the interface root, a signed-in session and a ServerRecordRun for 1204) with a
# Game.SkillInheritRun, whose keys drive the popups:
#   key 1 (tick 20)   popup 2 for the own character (class 101001) on its skills tab and a click
#                     on its slot 1's button: popup 12 lists the other party units' skills of slots
#                     1-3 of that class only (frame 40)
#   key 2 (tick 60)   the row of 5002's slot 1 (level 3, 2000 x 3 = 6000 coins) clicked and its
#                     confirmation accepted: action 33 (1400), whose answer gives the character the
#                     skill at level 3; popup 43 follows (frame 180: its success part with the
#                     result text)
# The run's lines ("SkillInheritRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (128 x 80, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204 and one 1400.
#   skills-inherit-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
scripted_reference_screen_lines "The skill inheritance's test screen." "1204"
scripted_readers FrameReader 40 skills-inherit-candidates 180 skills-inherit-result
scripted_screen "$tool" "$sources" "$builtin" "$screen
Session
+ Game.ScenarioSession playerId=7
Run
+ Game.SkillInheritRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
200 quit
INPUT
scripted_play "$player" 220
grep -o -E 'SkillInheritRun: .*|PopupTrace: .*' "$work/player.log" >"$work/lines" || true
scripted_frames "$sources"
scripted_check "$golden" "1204 1400"
