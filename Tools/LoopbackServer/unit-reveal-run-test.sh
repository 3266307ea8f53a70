#!/usr/bin/env bash
# The level-up and unit reveal (popup 34) through the player's scripted input against the loopback
# server, on a test screen (the reward result run's: the interface root with its camera, a
# ServerRecordRun for the session's 1204, whose roster the run reads, and a Game.ResultPopupRun):
#   key 5 (tick 20)   the run's three units (the roster's but the leader) sent to feed the leader
#                     (1304, unit action 7); the server's answer, their three records and the
#                     leader's result one level up, opens popup 34: the intro (frame 120: the
#                     leader's and the first unit's models on the intro's stage, the leader's level
#                     group shown at its model's hit) for its 5.8 s,
#                     then a slot every 0.2 s at CenteredRowOffset(3, i, 290) (frame 403: the
#                     second slot), the close group 1 s after the last (frame 490)
#   tap (tick 500)    the close group: popup 34 closes and the unit list opens on page 2
# The run's lines ("ResultPopupRun: ...", "UnitRevealPanel: ...", the popup trace) match the golden
# text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204 and the units' 1304.
#   unit-reveal-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 34 opens in the game after a unit is fed; this run feeds the leader
# with three units of the roster and checks the reveal's timing, which the run's driver sets between
# its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
scripted_screen "$tool" "$sources" "$builtin" "# The unit reveal's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
Run
+ Game.ResultPopupRun revealCount=3
FrameReader
+ Sample.Screenshot frame=120 file=\"intro.png\"
+ Sample.Screenshot frame=403 file=\"second-slot.png\"
+ Sample.Screenshot frame=490 file=\"close-group.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=53
21 key up code=53
500 touch began finger=1 x=333.5 y=347
501 touch ended finger=1 x=333.5 y=347
540 quit
INPUT
scripted_play "$player" 560
grep -o -E '(ResultPopupRun: .*|UnitRevealPanel: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in intro second-slot close-group; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/unit-reveal-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1304"
