#!/usr/bin/env bash
# The scene's bands rendered: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a camera looking down at 45 degrees on the resources' curve ribbon
# (Scene/Support/CurveRibbon, teal, on the ground) and, 1.5 in front of it, a sine arc with the
# resources' arc material turned to face it and scaled 0.3 (so its band is 55 x 0.3 pixels wide; a
# prefab copy would keep its world scale under a scaled parent). Frame 10 matches its golden
# (the device screen on Mesa in the manual display mode, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# it and the lines' golden), its upper half holds at least 300 x H / 128 pixels of the arc's white
# (its default colour) and its lower half at least 300 x (H / 128)^2 of the ribbon's teal (H the
# frame's height in pixels), and the bands' classes log
# nothing. No server: the run asks for nothing.
#   scene-bands-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders two of the scene's band shapes alone, which no player path
# shows.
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
from PIL import Image
sys.path.insert(0, sys.argv[1])
count_near = importlib.import_module("compare-frame").count_near
with Image.open(sys.argv[2]) as frame:
    picture = frame.convert("RGB")
width, height = picture.size
arc = count_near(picture, (255, 255, 255), (0, 0, width, height // 2), 40)
ribbon = count_near(picture, (51, 204, 191), (0, height // 2, width, height), 40)
# 300 pixels of a 128-pixel-high frame each, at this height: the band is drawn so many pixels wide,
# so its count grows with the height; the ribbon lies on the ground, so its count grows with the area.
least_arc, least_ribbon = 300 * height // 128, 300 * height * height // (128 * 128)
if arc < least_arc or ribbon < least_ribbon:
    sys.exit("the arc's white pixels above: %d (%d at least), the ribbon's teal pixels below: %d (%d at least)"
             % (arc, least_arc, ribbon, least_ribbon))
print("arc pixels %d, ribbon pixels %d" % (arc, ribbon))
CHECK
