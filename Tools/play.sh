#!/usr/bin/env bash
# Installs what is missing, builds the player and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexra-player
./build/default/Classes/vexra-player "$@"
