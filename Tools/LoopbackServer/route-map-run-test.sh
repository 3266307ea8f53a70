#!/usr/bin/env bash
# The route map and the field's grid map on a test screen (no server): the interface root with its
# camera in the interface's reference units (orthographic size 400 over the screen) and a
# Game.RouteMapRun, which sets a route of twelve nodes (rest, field, marked field, special, special
# map, a key naming no kind, an id of no class, a stage without a map row, a marked special map,
# rest, an extra map and a field), replays a seeded walk and makes the route map: eleven nodes
# sized and badged by kind, nodes 0 to 2 visited, the marker on node 3 (frame 10). At frame 20 the map hides,
# the field's cells are set (a disc of ground crossed by features, the base at cell [0, 0]) and
# the grid map is made: 3721 quads, the field's cells coloured by kind (frame 30). The run's lines
# ("RouteMapRun: ...") match the golden text, the frames their goldens beside the game's sources
# (within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   route-map-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders the route map and the field's grid map from a route of
# twelve nodes it sets, which no start from the title reaches.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
nodes="430001:0:0 400001:401001:0 400002:401002:1 411001:0:0 400003:401097:0 400004:401082:0 7:0:0"
nodes="$nodes 400005:409999:0 610001:401098:1 430002:0:0 400006:401087:0 400007:401011:0"
scripted_readers RouteMapFrames 10 route-map 30 route-map-grid
scripted_reference_screen_base "The route map run's test screen."
scripted_screen "$tool" "$sources" "$builtin" "$screen
= RenderSettings fog=1 fogMode=1 fogColor=\"0.3,0.45,0.3\"
RouteRun
+ Game.RouteMapRun nodes=\"$nodes\" current=4 special=5 title=\"North road\" seed=7 gridFrame=20
$readers"
scripted_frame_run "$player" 40 "$golden" '^RouteMapRun: .*'
