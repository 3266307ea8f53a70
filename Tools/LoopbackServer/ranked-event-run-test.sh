#!/usr/bin/env bash
# The weekly ranked event through the player's scripted input against the loopback server, on a
# test screen: the interface root under the game's root rule (1280 x 800 fitted), a
# ServerRecordRun (the session, 1204) and a Game.RankedEventRun, whose server clock follows the
# frames from Wednesday 08:00 and whose keys drive the screens:
#   key 1 (tick 20)   the event panel with 3 of 5 points and 100 s to the next (frame 24, before
#                     its rows), its first page of 20 from the server (frame 60: the top-three
#                     badges, the escaped name, the fallback avatars, the short parties)
#   key 2 (tick 140)  disabled and enabled again within 10 s: the cached rows, no request; the
#                     timer has ticked two seconds
#   key 3 (tick 200)  a pull past the end: the second page
#   key 4 (tick 260)  one point left: the challenge (1309) and the opponent's overlay (frame 335,
#                     1.25 s: the header and the first two units; frame 540, after the fade)
#   key 5 (tick 560)  five minutes into the tally window of the open event: the challenge and the
#                     entry both show the tally message and send nothing (frame 600)
# The run's lines ("RankedEventRun: ...") match the golden text, the frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the
# server sees 1204, the two 1221 and the 1309.
#   ranked-event-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the ranked event panel has no opener in the game: it is a behaviour placed
# on a scene object and nothing opens it (Game/UI/Screens/RankedEvent/README.md).
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
scripted_screen "$tool" "$sources" "$builtin" "# The ranked event's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.1,0.1,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
Run
+ Game.RankedEventRun
FrameReader
+ Sample.Screenshot frame=24 file=\"ranked-open.png\"
+ Sample.Screenshot frame=60 file=\"ranked-first-page.png\"
+ Sample.Screenshot frame=335 file=\"ranked-opponent.png\"
+ Sample.Screenshot frame=540 file=\"ranked-opponent-faded.png\"
+ Sample.Screenshot frame=600 file=\"ranked-tally.png\""
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
140 key down code=50
141 key up code=50
200 key down code=51
201 key up code=51
260 key down code=52
261 key up code=52
560 key down code=53
561 key up code=53
640 quit
INPUT
scripted_play "$player" 660
grep -o -E 'RankedEventRun: .*' "$work/player.log" >"$work/lines" || true
for frame in ranked-open ranked-first-page ranked-opponent ranked-opponent-faded ranked-tally; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1221 1221 1309"
