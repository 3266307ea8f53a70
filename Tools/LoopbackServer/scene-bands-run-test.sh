#!/usr/bin/env bash
# The scene's bands rendered: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a camera looking down at 45 degrees on the resources' curve ribbon
# (Scene/Support/CurveRibbon, teal, on the ground) and, 1.5 in front of it, a sine arc with the
# resources' arc material turned to face it and scaled 0.3 (so its band is 55 x 0.3 pixels wide; a
# prefab copy would keep its world scale under a scaled parent). Frame 10 matches its golden
# (128 x 128 on Mesa in the manual display mode, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# it and the lines' golden), its upper half holds at least 300 pixels of the arc's white (its
# default colour) and its lower half at least 300 of the ribbon's teal, and the bands' classes log
# nothing. No server: the run asks for nothing.
#   scene-bands-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers SceneBandFrames 10 scene-bands
scripted_screen "$tool" "$sources" "$builtin" "# The bands' screen: the ribbon on the ground below the camera, the arc 1.5 in front of it.
Cam @0,4,-4 ^45,0,0
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=20 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\"
< Scene/Support/CurveRibbon
Arc @-0.47,3.152,-2.728 ^45,0,0 scale=0.3
+ Game.SineArcBehaviour lineMaterial=&\"resources/Scene/Support/arc.material\"
$readers"
scripted_frame_run "$player" 20 "$golden" '^(MeshMaterialEffectB|SineArcBehaviour|CurveRibbonMesh): .*'
/usr/bin/python3 - "$(dirname "$0")" "$work/sandbox/Documents/scene-bands.png" <<'CHECK'
import importlib, sys
sys.path.insert(0, sys.argv[1])
width, height, rows = importlib.import_module("compare-frame").decode_png(sys.argv[2])
def count(colour, top, bottom):
    return sum(1 for row in rows[top:bottom] for x in range(width)
               if all(abs(row[3 * x + c] - colour[c]) <= 40 for c in range(3)))
arc, ribbon = count((255, 255, 255), 0, height // 2), count((51, 204, 191), height // 2, height)
if arc < 300 or ribbon < 300:
    sys.exit("the arc's white pixels above: %d, the ribbon's teal pixels below: %d (300 each at least)" % (arc, ribbon))
print("arc pixels %d, ribbon pixels %d" % (arc, ribbon))
CHECK
