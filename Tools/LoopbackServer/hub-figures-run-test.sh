#!/usr/bin/env bash
# The hub's unit figures against the loopback server (the game's sources, Samples/Game): the
# title's copy makes a named profile (Game.UnitListRun's profile, capacity 50), signs in, asks
# for the character table's patch that adds character 100900 (1402) and the start-up roster of
# five units of it (1204), and changes to home at the first touch; home's copy carries the hub
# menu (resources/UI/Hub/HubMenu.prefab) under a perspective main camera over its figure row and
# its two hub objects. The hub shows the five figures on page 0 (frame 150 against its golden),
# two drags to the left bring pages 1 and 2 in, two to the right page 1 and page 0 again (its
# golden: the figures shown again), and a tap on the forge (layer 13, action 1) opens page 1. In
# the manual display mode on the device screen with random seed 1 (each frame 1/60 s). The run's lines
# (the two answers, the roster's five units, the scene change, the page changes, the tapped
# action) match the golden text, the frames their goldens (within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites the goldens) and the server sees 1402 and 1204.
#   hub-figures-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
#                           [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
shift 7
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
cp -r "$sources" "$work/sources"
scripted_readers HubFiguresFrames "$@"
scripted_title_home "$sources" "1402 1204"
printf '%s\n' "# The named profile the hub's figures need." "Profile" "+ Game.UnitListRun capacity=50" \
  >>"$work/sources/Title.scene"
# Home's camera in perspective over the figure row, a light, the hub menu under the interface root.
sed -i '/^MainCamera tag=MainCamera$/,/^+ Camera /d' "$work/sources/Home.scene"
printf '%s\n' "# The hub's figures' camera and light." "Sun ^50,-30,0" "+ Light type=1 color=\"1,1,1\" intensity=1" \
  "MainCamera @0,2.2,-3.5 tag=MainCamera" \
  "+ Camera cullingMask=-5153 clearFlags=2 backgroundColor=\"0.2,0.3,0.4\" fieldOfView=60 nearClipPlane=0.3 farClipPlane=40" \
  "# The run (the shipped home carries the hub menu)." "$readers" >>"$work/sources/Home.scene"
# The scene change's tap; the tap on the close button of the hub's ticket notice (popup 33: the
# profile the run makes has not seen it); two drags to the left, two to the right; the tap on the
# forge.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
130 touch began finger=1 x=333.5 y=255
132 touch ended finger=1 x=333.5 y=255
160 touch began finger=1 x=439 y=293
162 touch moved finger=1 x=380.5 y=293
164 touch moved finger=1 x=322 y=293
166 touch ended finger=1 x=263 y=293
200 touch began finger=1 x=439 y=293
202 touch moved finger=1 x=380.5 y=293
204 touch moved finger=1 x=322 y=293
206 touch ended finger=1 x=263 y=293
240 touch began finger=1 x=263 y=293
242 touch moved finger=1 x=322 y=293
244 touch moved finger=1 x=380.5 y=293
246 touch ended finger=1 x=439 y=293
280 touch began finger=1 x=263 y=293
282 touch moved finger=1 x=322 y=293
284 touch moved finger=1 x=380.5 y=293
286 touch ended finger=1 x=439 y=293
360 touch began finger=1 x=219 y=252
362 touch ended finger=1 x=219 y=252
420 quit
INPUT
scripted_write "$tool" "$builtin"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 440 -screen "$scripted_device_screen" -random-seed 1 \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_settled "$work/player.log"

grep -o -E '^(ServerRecordRun: [0-9]+ (answered|failed)|UnitListRun: [0-9]+ units.*|SceneLoader: activating .*|HubSwipeInput: .*|UiAnimatorBehaviour02: .*|UiPanelRegistry: .*)' \
  "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1402 1204"
