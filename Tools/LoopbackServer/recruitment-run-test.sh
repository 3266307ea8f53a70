#!/usr/bin/env bash
# The recruitment screen through the player's scripted input against the loopback server, on a
# test screen in the interface's reference units: the interface root, a signed-in session, a
# ServerRecordRun (1204, then the recruitment record 1212) and a Game.RecruitmentRun, whose keys
# drive the screen through its handlers:
#   key 1 (tick 30)   the screen enabled: two open slots at -240 and +240 with their prices
#   key 2 (tick 70)   slot 0's assign button and the picker's first free unit confirmed: action 47
#                     (1400), its answer counting slot 0's price down from 5000 to 3500
#   key 3 (tick 130)  the count-down ended; slot 1's fixed-price purchase with 100 gems: the
#                     shortage shown and nothing sent
#   key 4 (tick 170)  slot 0 bought at its current price: action 48
#   key 5 (tick 210)  slot 1 bought at its fixed price with 5000 gems: action 49
#   key 6 (tick 250)  the refresh with tickets and no open candidate: action 50 without a dialog
# The run's lines ("RecruitmentRun: ...") and the actions' codes and texts match the golden text,
# frame 45 (the two slots) matches recruitment-slots.png, and the server sees 1204, 1212 and
# four 1400 (47, 48, 49, 50: no 1400 for the refused purchase).
#   recruitment-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the recruitment screen has no opener in the game: it is a behaviour placed
# on its own interface object and nothing opens it (Game/UI/Screens/Character/README.md).
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 6 --body 1400
scripted_reference_screen_lines "The recruitment screen's test screen." "1204 1212"
scripted_readers FrameReader 45 recruitment-slots
scripted_screen "$tool" "$sources" "$builtin" "$screen
Session
+ Game.ScenarioSession playerId=7
Run
+ Game.RecruitmentRun
$readers"
cat >"$work/input.txt" <<'INPUT'
30 key down code=49
31 key up code=49
70 key down code=50
71 key up code=50
130 key down code=51
131 key up code=51
170 key down code=52
171 key up code=52
210 key down code=53
211 key up code=53
250 key down code=54
251 key up code=54
290 quit
INPUT
scripted_play "$player" 310
{
  grep -o -E 'RecruitmentRun: .*' "$work/player.log" || true
  # The actions the server saw: their codes and texts (the refresh's random id left out).
  python3 -c '
import json, sys, urllib.parse
for line in open(sys.argv[1]):
    if line.startswith("body 1400 f1400a="):
        r = json.loads(urllib.parse.unquote(line.split("=", 1)[1].strip()))
        print("action", r["code"], [r["text1"], r["text2"], r["text3"]][:2 if r["code"] in (47, 50) else 1])
' "$work/server.out"
} >"$work/lines"
scripted_frames
scripted_check "$golden" "1204 1212 1400 1400 1400 1400"
