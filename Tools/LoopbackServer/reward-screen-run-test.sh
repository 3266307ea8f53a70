#!/usr/bin/env bash
# The timed rewards and the chat through the player's scripted input against the loopback server,
# on a test screen like the small popups' (the interface root with its camera, the popups made
# under it from their prefabs), a ServerRecordRun (the session, 1204), the session signed in and a
# Game.RewardScreenRun, whose scripted keys drive the screens:
#   key 1 (tick 20)   popup 61 (the used count at 30): its start asks for the reward data
#                     (1214), whose answer's current period (step 30: 100 coins, 5 gems, two
#                     potions, 300 coins) the panel shows; the answer's record inside its period
#                     with step 0 is refused with a log line
#   key 2 (tick 60)   the first reward claimed (1400): the answer grants 100 coins (500 to 600)
#                     and the claimed count 1
#   key 3 (tick 120)  popup 26 in 61's place
#   key 4 (tick 160)  "Hello channel" sent (5001); the server pushes another player's line (5002)
#   key 5 (tick 220)  channel "300" joined as 254 (5003), the server's confirmation shown
# The run's lines ("RewardScreenRun: ...", the popup trace, the timed rewards' refusals) match the
# golden text, the server sees
# 1204, 1214, 1400, 5001 and 5003 in that order (the request log), and frame 280, the log view
# with the other player's line printed as typed, its golden beside the game's sources (the device screen,
# within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both).
#   reward-screen-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: nothing in the game opens popup 61 or the chat yet; this run's checks need
# the used count at 30 and reward answers inside and outside their period, which the run's driver
# sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_screen "$tool" "$sources" "$builtin" "# The reward screens' test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.2,0.3,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
Run
+ Game.RewardScreenRun message=\"Hello channel\" channel=\"300\"
FrameReader
+ Sample.Screenshot frame=280 file=\"chat.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
120 key down code=51
121 key up code=51
160 key down code=52
161 key up code=52
220 key down code=53
221 key up code=53
300 quit
INPUT
scripted_play "$player" 320
grep -o -E '(RewardScreenRun: .*|PopupTrace: .*|Timed rewards: .*)' "$work/player.log" >"$work/lines" || true
"$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/chat.png" "$(scripted_goldens)/reward-screen-chat.png" 3 ||
  { echo "--- player log:"; cat "$work/player.log"; exit 1; }
scripted_check "$golden" "1204 1214 1400 5001 5003"
