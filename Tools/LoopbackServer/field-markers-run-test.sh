#!/usr/bin/env bash
# The battle field's marker layer rendered: a copy of the game's sources (Samples/Game) whose title
# scene is replaced by a field of colliders (7 x 3 flat tiles around cell (30, 30) and a row of
# five slopes turned 0, 90, 180, 270 and 45 degrees), the resources' Field/MarkerMesh layer and a
# Game.FieldMarkerRun that scans the grid and builds the layer from a plan of codes at frame 3 (one
# cell without a tile gets no square) and fades it out at frame 40. Its lines ("FieldMarkers: ...")
# match the golden text; frame 30, the markers faded in, matches its golden and frame 70, after the
# fade, the empty frame's (the device screen on Mesa in the manual display mode, within 3 a channel, seen
# from above; VEXRA_UPDATE_GOLDENS=1 rewrites all three). No server: the run asks for nothing.
#   field-markers-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders the field's marker layer over a grid of colliders it builds,
# which no player path shows alone.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A collider tile: its name, world x and z, and turn about the vertical axis (cell (x, y) lies under
# world (x - 30, y - 30)).
tile() { printf '%s Tiles @%d,0,%d ^0,%d,0 layer=FieldObject\n+ BoxCollider sizeX=1 sizeY=0.2 sizeZ=1 centerY=-0.1\n' "$@"; }
tiles="$(for x in $(seq -3 3); do for z in -2 -1 0; do tile Ground "$x" "$z" 0; done; done
         turn=(0 90 180 270 45); for i in 0 1 2 3 4; do tile Slope $((i - 2)) 1 "${turn[$i]}"; done)"
scripted_readers FieldMarkerFrames 30 field-markers-shown 70 field-markers-faded
scripted_screen "$tool" "$sources" "$builtin" "# The marker run's field.
Cam @0,7,-2.5 ^70,0,0
+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=30 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\"
Tiles
$tiles
< Field/MarkerMesh
MarkerRun
+ Game.FieldMarkerRun buildFrame=3 fadeFrame=40 cells=\"27,28,5;28,28,6;29,28,7;30,28,8;31,28,9;32,28,11;33,28,12;27,29,13;28,29,14;29,29,15;30,29,16;31,29,17;32,29,18;33,29,19;27,30,20;28,30,23;29,30,24;30,30,25;31,30,26;32,30,27;33,30,28;28,31,29;29,31,30;30,31,1;31,31,2;32,31,3;40,40,7\"
$readers"
scripted_frame_run "$player" 80 "$golden" '^(FieldMarkers: .*|Marker mesh: .*)'
