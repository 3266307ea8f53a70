#!/usr/bin/env bash
# The character group screens against the loopback server (the game's sources, Samples/Game): the
# title's copy is replaced by a test screen standing in for the hub (the interface root with the
# back key's listener and its camera over the screens' 1280 x 800 units, 800 of them to the screen's
# height; a ServerRecordRun for the start-up's roster, party and group progress, 1204,
# 1205 and 1228 of character-groups.scenario; and the hub's group entry, Game.CharacterGroupRun,
# which opens the group list once the answers are in, with two free entries).
#   frame 60  the list on category 0, tab 0: the claimable 690006 on top, the completable 690001
#             next, then the open groups by their members' share and id
#   tick 70   key 2 taps the top row's claim: action 81 goes out, its answer (state 2) opens popup
#             79 with the claimed group (frame 110)
#   tick 120  the back key closes popup 79
#   tick 140  key 3 taps 690001's detail button: popup 75 with its three members (frame 180)
#   tick 190  key 4 taps the first member's change button: popup 76 with the two units of 100003
#   tick 230  key 5 taps the second row's choose: popup 76 closes, popup 75 shows that unit in the
#             first slot (frame 270)
#   tick 280  key 6 taps the start: request 1309 with the group; its answer changes the scene
# Key 1 logs the list, popup 75's slots and popup 76's candidates while they are shown. The lines
# ("CharacterGroupRun: ...", the popup trace, the boxes' texts) match the golden, the frames theirs
# beside the game's sources (within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them), and the
# server sees 1204, 1205, 1228, 1400 and 1309.
#   character-groups-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: nothing in the game opens the group list (its run's Game.CharacterGroupRun
# takes the place of an entry home lacks); popups 75, 76 and 79 open from the list as a player opens
# them.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_readers GroupFrames 60 character-groups-list 110 character-groups-claimed 180 character-groups-detail \
  270 character-groups-chosen
scripted_screen "$tool" "$sources" "$builtin" "# The character group run's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.2,0.3,0.5\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
+ Game.BackKeyListener
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=5152
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204 1205 1228\"
GroupEntry UIRoot @0,0,0 layer=UI
+ Game.CharacterGroupRun freeEntries=2 detailGroup=690001 memberSlot=0 pickRow=1
$readers"
cat >"$work/input.txt" <<'INPUT'
50 key down code=49
51 key up code=49
70 key down code=50
71 key up code=50
100 key down code=49
101 key up code=49
120 key down code=27
121 key up code=27
140 key down code=51
141 key up code=51
170 key down code=49
171 key up code=49
190 key down code=52
191 key up code=52
220 key down code=49
221 key up code=49
230 key down code=53
231 key up code=53
260 key down code=49
261 key up code=49
280 key down code=54
281 key up code=54
330 quit
INPUT
scripted_play "$player" 340
grep -o -E '(CharacterGroupRun: .*|PopupTrace: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1205 1228 1400 1309"
