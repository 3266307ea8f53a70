#!/usr/bin/env bash
# Installs what is missing, builds the player and runs it. Without arguments it writes a small
# data folder with our serialized-file writer and runs the player on it for a few frames; with
# arguments they go to the player (-data <DataFolder> | -bundle <BundleFolder>, -frames N).
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexra-player vexra-serialized-file
if [ "$#" -eq 0 ]; then
  data=build/default/play-data
  rm -rf "$data"
  ./build/default/Tools/SerializedFile/vexra-serialized-file player-data "$data"
  exec ./build/default/Classes/vexra-player -data "$data" -frames 60
fi
exec ./build/default/Classes/vexra-player "$@"
