#!/usr/bin/env bash
# The main job: installs what is missing, builds the player, the game bundle and the loopback game
# server, and plays a new player's first session of the game (Samples/Game/Play/play-first-session.sh):
# the server on a free loopback port with the shipped scenario, the player on the shipped input
# script in the manual display mode, each screen the script marks captured, then the contact sheet.
#
#   ./Tools/play.sh                         the first session; frames in build/default/FirstSession
#   ./Tools/play.sh game [OPTION]...        the same with play-first-session.sh's options: --input FILE,
#                                           --scenario FILE, --account URL (your own server),
#                                           --screen WxH@S, --frames N, -- PLAYER_OPTION...
#   ./Tools/play.sh sample                  the sample bundle for 120 frames on a 160x120 screen; its
#                                           screenshot of frame 30 goes to the sandbox's Documents folder
#                                           (VEXRA_SANDBOX_PATH, build/default/Sandbox when it is not set)
#   ./Tools/play.sh -bundle <Folder> ...    other arguments go to the player as they are
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
if [ "$#" -eq 0 ] || [ "$1" = game ]; then
  [ "$#" -gt 0 ] && shift
  cmake --build --preset default --target vexra-player game-bundle vexra-loopback-server
  out="${VEXRA_PLAY_OUT:-$PWD/build/default/FirstSession}"
  exec ./Samples/Game/Play/play-first-session.sh ./build/default/Classes/vexra-player \
    ./build/default/Tools/LoopbackServer/vexra-loopback-server ./build/default/GameBundle "$out" "$@"
fi
cmake --build --preset default --target vexra-player sample-bundle
if [ "$1" = sample ]; then
  export VEXRA_SANDBOX_PATH="${VEXRA_SANDBOX_PATH:-$PWD/build/default/Sandbox}"
  mkdir -p "$VEXRA_SANDBOX_PATH"
  ./build/default/Classes/vexra-player -bundle build/default/SampleBundle -frames 120 -screen 160x120@1
  echo "The screenshot of frame 30 is $VEXRA_SANDBOX_PATH/Documents/sample-bundle.png"
  exit 0
fi
exec ./build/default/Classes/vexra-player "$@"
