#!/usr/bin/env bash
# Installs what is missing, builds the player and the sample bundle (written from Samples/Bundle
# by our serialized-file writer) and runs the player on the bundle for a fixed number of frames.
# With arguments they go to the player instead (-data <DataFolder> | -bundle <BundleFolder>, -frames N).
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexra-player sample-bundle
if [ "$#" -eq 0 ]; then
  exec ./build/default/Classes/vexra-player -bundle build/default/SampleBundle -frames 120
fi
exec ./build/default/Classes/vexra-player "$@"
