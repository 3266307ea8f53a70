#!/usr/bin/env bash
# The hub's HUD in the home scene against the loopback server (the game's sources, Samples/Game):
# the title's copy signs the session in, asks for the start-up data (1204) and changes to home at
# the first touch. In home a Game.HubHudRun (standing in for the hub screen) shows the hub's HUD in
# environment 501 at the hub's layout size with the grid scroll view of 30 items. The hub's
# first-time guide (kind 1, two pages) points at the status panel's button while the focus
# spotlight closes onto it; two taps on the button page through it and close it, which stores its
# bit on the server (1319). A scripted reward of 30 coins raises currency A (the counters count
# 120 up to 150 and hide 2 s later), the side menu opens with its badge (six buttons: 501 hides the
# extra one), the grid springs its last item to the near edge (the content's end holds it there), a
# drag pulls the content past its end and lets it spring back, and the grid springs item 10 to its
# far edge. In the manual display mode (each frame 1/60 s). The run's lines (the scenes and the
# run's trace) match the golden text, the server's requests their golden and the named frames
# their goldens beside the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1
# rewrites them). The run asks for the server's stored parameters (1219: none yet; its answer taken in the frame it was asked) before the
# guide; a second, short run of the same bundle against the same server, whose parameter list now
# holds the guide's bit (its second 1219 answer), does not show the guide.
#   hub-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS
#                   SEEN_GOLDEN [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
seenGolden="$9"
shift 9
. "$(dirname "$0")/scripted-run-lib.sh"

# hub_title CODES: the title's copy signs in, asks for the codes and changes to home at a touch.
hub_title() {
  {
    sed '/^# The game\/scene manager, made when the title starts/,$d' "$sources/Title.scene"
    cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="$1"
Touch
+ Game.TouchSceneChange scene="Home"
SCENE
  } >"$work/sources/Title.scene"
}

scripted_start "$server" "$scenario" 5
cp -r "$sources" "$work/sources"
scripted_readers HubFrames "$@"
hub_title "1204"
# Home's copy without the hub menu: the run stands in for the hub screen and makes the HUD itself,
# and the hub's page swipe would take the grid's drag.
sed -i '/^< UI\/Hub\/HubMenu UIRoot$/d' "$work/sources/Home.scene"
printf '%s\n' "$readers" "HubHud" "+ Game.HubHudRun rewardFrame=220 rewardCoins=30 menuFrame=280 environment=501 parameterFrame=5 guideFrame=60 gridFrame=1 nearFrame=200 farFrame=420" >>"$work/sources/Home.scene"
# The scene change's tap, the guide's two taps on the status panel's button (at 246,204 in the
# 1280 x 800 units: 10 a pixel), the drag on the grid (60 pixels: past
# the touch's drag threshold of 40).
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
170 touch began finger=1 x=450.5 y=94
172 touch ended finger=1 x=450.5 y=94
210 touch began finger=1 x=450.5 y=94
212 touch ended finger=1 x=450.5 y=94
410 touch began finger=1 x=333.5 y=215.5
412 touch moved finger=1 x=286.5 y=215.5
414 touch moved finger=1 x=240 y=215.5
416 touch moved finger=1 x=193 y=215.5
418 touch moved finger=1 x=146 y=215.5
420 touch moved finger=1 x=99 y=215.5
422 touch moved finger=1 x=52 y=215.5
424 touch ended finger=1 x=52 y=215.5
630 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_player "$player" 650

# hub_lines GOLDEN: the run's lines against the golden (VEXRA_UPDATE_GOLDENS=1 rewrites it).
hub_lines() {
  grep -o -E '^(SceneLoader: activating .*|HubHudRun: .*)' "$work/player.log" >"$work/lines" || true
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines" "$1"
  fi
  diff -u "$1" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
}
hub_lines "$golden"
scripted_frames

# The second run of the same bundle from a fresh sandbox: the guide's bit is on the server now.
rm -rf "$work/sandbox"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
134 quit
INPUT
scripted_player "$player" 140
hub_lines "$seenGolden"
scripted_stop
scripted_requests "$requests"
echo ok
