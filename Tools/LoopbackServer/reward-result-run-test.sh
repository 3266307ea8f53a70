#!/usr/bin/env bash
# The reward result popup through the player's scripted input against the loopback server, on a
# test screen (the game bundle's title scene replaced by a scene whose camera clears to the title's
# colour and draws no layer, the interface root under the game's root rule (1280 x 800 fitted), a
# ServerRecordRun for the session's 1204 and a Game.ResultPopupRun whose keys set popup 77 up as a
# result of three items in mode 1):
#   key 1 (tick 20)   the video stand-in set to completed: two items and the offer (frame 60)
#   key 2 (tick 80)   the offer taken: the video completes and the bonus record (command 89) is
#                     built once, the service's second completion builds nothing
#   key 3 (tick 120)  the skip-ads flag: three items in a row (frame 160), the bonus at once
#   key 4 (tick 200)  the auto setting: the popup continues 3 s (180 frames) after its items
# The run's lines ("ResultPopupRun: ...", the popup trace) match the golden text, the frames their
# goldens beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# both), and the server sees 1204 and the two bonus records as user actions (1400, command 89: one
# for the offer's claim, one for the skip-ads flag), each answered so the connection stays open
# (a closed one would make the request layer reconnect, and a reconnecting panel hides the offer).
#   reward-result-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 77 opens in the game over a result; this run checks its video offer
# (completed, taken, skipped) with a result of three items the driver sets.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3 --body 1400
scripted_screen "$tool" "$sources" "$builtin" "# The reward result popup's test screen.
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
+ Game.ResultPopupRun itemCount=3
FrameReader
+ Sample.Screenshot frame=60 file=\"offer.png\"
+ Sample.Screenshot frame=160 file=\"row.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
80 key down code=50
81 key up code=50
120 key down code=51
121 key up code=51
200 key down code=52
201 key up code=52
440 quit
INPUT
scripted_play "$player" 460
grep -o -E '(ResultPopupRun: .*|PopupTrace: .*|AdsHelper: .*|RewardResultPanel: .*)' "$work/player.log" >"$work/lines" || true
for frame in offer row; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/reward-result-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
# Each 1400 carries command 89, sent once a claim: the offer's second completion sends nothing.
bonus="$(grep -c '^body 1400 mainArg=89$' "$work/server.out" || true)"
[ "$bonus" = 2 ] || { echo "the server saw $bonus bonus records, not 2:"; cat "$work/server.out"; exit 1; }
scripted_check "$golden" "1204 1400 1400"
