#!/usr/bin/env bash
# Installs what is missing, builds the player and the sample bundle (written from Samples/Bundle
# by our serialized-file writer) and runs the player on the bundle for a fixed number of frames on
# a 160x120 screen; the bundle's screenshot script stores frame 30 as a PNG in the sandbox's
# Documents folder (VEXRA_SANDBOX_PATH, build/default/Sandbox when it is not set).
# With arguments they go to the player instead (-data <DataFolder> | -bundle <BundleFolder>, -frames N).
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexra-player sample-bundle
if [ "$#" -eq 0 ]; then
  export VEXRA_SANDBOX_PATH="${VEXRA_SANDBOX_PATH:-$PWD/build/default/Sandbox}"
  mkdir -p "$VEXRA_SANDBOX_PATH"
  ./build/default/Classes/vexra-player -bundle build/default/SampleBundle -frames 120 -screen 160x120@1
  echo "The screenshot of frame 30 is $VEXRA_SANDBOX_PATH/Documents/sample-bundle.png"
  exit 0
fi
exec ./build/default/Classes/vexra-player "$@"
