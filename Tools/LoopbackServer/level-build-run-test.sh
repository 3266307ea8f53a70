#!/usr/bin/env bash
# The field level built from its layout and merged into cells: a copy of the game's sources
# (Samples/Game) whose title scene is replaced by a test scene (a camera looking down on the field
# at an angle, a sun) with a Game.ResourceSpawner and a Game.LevelBuildRun on one object. The run
# builds the layout "field_small" (Samples/Game/Scenes/resources/Levels: 115 rows of ground tiles, raised
# path tiles, walls, pillars, crates, lamp posts and one row naming no prefab) with the host
# holding no cell combiner, so the static instances stay as they are (frame 30: the level before
# combining); at frame 40 it destroys that level, adds a Game.MeshCombinerB to the host and builds
# it again, merged into the game/scene manager's 4 x 4 cells (frame 70: the level after
# combining, which looks as before). The lines ("LevelBuildRun: ...": the overlay going 0 -> 1 over
# the frames of each build, the callbacks with the level root, the placeholder, the cells the
# manager finds, the merge's sources gone, and the taps: tick 20 on an original tile, tick 80 on
# the same place after the merge, a kept collider clone without a mesh, and tick 90 on a crate)
# match the golden text, the frames theirs (the device screen in the manual display mode, within 3 a
# channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three). No server: the run asks for nothing.
#   level-build-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run builds a field level from its layout twice (before and after merging
# into cells) on a bare stage, which no player path shows.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers LevelFrames 30 level-built 70 level-combined
scripted_screen "$tool" "$sources" "$builtin" "# The level build run's scene.
MainCamera @0,60,-48 ^52,0,0 tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.55,0.65,0.8\" orthographic=1 orthographicSize=36 nearClipPlane=1 farClipPlane=200 renderingPath=1 cullingMask=-5153
Sun ^50,-30,0
+ Light type=1 color=\"1,0.97,0.9\" intensity=1
LevelRun
+ Game.ResourceSpawner
+ Game.LevelBuildRun layout=\"field_small\" combineFrame=40
$readers"
# Taps at the frame's points (x from the left, y from the top).
scripted_frame_run "$player" 100 "$golden" '^(LevelBuildRun: .*|ResourceSpawner: .*|MeshCombiner.*: .*)' \
  "20 touch began finger=1 x=333.5 y=187.5" "21 touch ended finger=1 x=333.5 y=187.5" \
  "80 touch began finger=1 x=333.5 y=187.5" "81 touch ended finger=1 x=333.5 y=187.5" \
  "90 touch began finger=1 x=307 y=146.5" "91 touch ended finger=1 x=307 y=146.5"
