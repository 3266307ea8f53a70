#!/usr/bin/env bash
# The effect popups through the player's scripted input on the rewards' kind of test screen (the
# interface's reference units over the screen), with a ServerRecordRun (the session, 1204)
# and a Game.EffectPopupRun:
#   key 1 (tick 20)   popup 43 succeeds with a count of 3: "+2" in gray, the success group, then
#                     "+3" in gold (frame 160), and its close 2.9 s in
#   key 2 (tick 240)  popup 43 fails with a count of 3: "+3" stays gray, the failure group, the
#                     picture shaking sideways (frame 360), and its close 2.5 s in
#   key 3 (tick 440)  popup 60 with the number 7: the picture named "7" and the name of
#                     "7_effect_name" (frame 530), its close 2.7 s in
#   key 4 (tick 640)  popup 58 without a callback: it closes 2.0 s in all the same
# The run's lines (each change of what the open popup shows, the popup trace) match the golden
# text, the frames their goldens beside the game's sources (within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204.
#   effect-popups-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popups 43, 58 and 60 open in the game over other screens' results (a feature
# upgrade or a skill inheritance, an acquisition, a class change); this run checks each popup's
# timing and looks alone, with success, failure and counts the driver picks.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 1
scripted_reference_screen_lines "The effect popups' test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.EffectPopupRun
FrameReader
+ Sample.Screenshot frame=160 file=\"success.png\"
+ Sample.Screenshot frame=360 file=\"failure.png\"
+ Sample.Screenshot frame=530 file=\"number.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
240 key down code=50
241 key up code=50
440 key down code=51
441 key up code=51
640 key down code=52
641 key up code=52
800 quit
INPUT
scripted_play "$player" 820
grep -o -E '(EffectPopupRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in success failure number; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/effect-popups-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204"
