#!/usr/bin/env bash
# The scene's effects rendered: a copy of the game's sources (Samples/Game) whose title scene is
# replaced by a camera over the effects' content (resources/Effects/InScene): on the left a quad
# stepping through the 4 x 4 sheet at 30 frames a second (looping), on the right a quad turned
# away that faces the camera and pops from 0.2 to its full size, above them a grey lit quad
# under a directional light that the showcase assembly's light flicker pulses, and below them a
# floor where the follow spotlight hangs over a marker walking along +x (the camera draws
# forward: the lit shader's base pass, and its additive pass for the spot light's pool). Between
# the two quads the prefab sequence spawner plays back its recorded layout (a list of serialized
# records in its prefab): a turning tile of the whole sheet at 0.1 s, an entry naming no prefab at
# 0.2 s (its one warning; the rest spawns on), a burst of pale blue sparks at 0.3 s and a smaller
# tile at 0.5 s, each at its entry's world position, turn and scale. Frames
# 12 (the first tile and the sparks' start), 24 (the spotlight's) and 34 (the pulse at its peak)
# match their goldens
# (each also shows the turbulence's 500 stirred particles on the upper left and the particles
# the curve flow carries along its arch on the upper right; the device screen on Mesa in the
# manual display mode, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them and the lines' golden); a render-queue setter without a
# renderer, a light flicker without a light, a velocity curve without its objects, the root
# height's effect on a material without its property and the spawner's entry without a prefab
# log their one line each and the rest plays; the trace's lines every 10 frames (the facing sprite's rotation
# and scale, the sheet's offset, the flicker's intensity, the spotlight's place, the stirred
# and carried particles' first and mean positions, and the spawned children's names and places)
# match the lines' golden; the
# lower third of each frame holds the spot light's warm pool, its middle moving right from frame to
# frame. No server: the run asks for nothing.
#   scene-effects-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders the scene's effect content alone, which no player path
# shows.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers SceneEffectFrames 12 scene-effects-12 24 scene-effects-spotlight 34 scene-effects-flicker-peak
scripted_screen "$tool" "$sources" "$builtin" "# The effects' screen: the sheet quad, the facing quad and the flicker's quad before the camera.
Cam @0,0.5,-3 ^10,0,0 tag=MainCamera
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=20 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\" renderingPath=1
< Effects/InScene/SheetQuad @-0.8,0,0
< Effects/InScene/FacingQuad @0.8,0,0
< Effects/InScene/FlickerQuad @0,0.75,0.5
< Effects/InScene/SpotFloor @0,-0.7,-0.6
< Effects/InScene/Turbulence @-1.6,0.9,0.5
< Effects/InScene/CurveFlow @1.7,1.1,0.5
< Effects/InScene/SequenceSpawner
# The trace of the effects every 10 frames.
Trace
+ Game.SceneEffectsRun every=10 facing=*\"FacingQuad:Transform\" sheet=*\"SheetQuad:MeshRenderer\" flicker=*\"FlickerLamp:Light\" spotlight=*\"Spotlight:Transform\" stirred=*\"Turbulence:ParticleSystem\" carried=*\"Carried:ParticleSystem\" spawner=*\"SequenceSpawner:Transform\"
# Bad content: a render-queue setter on an object without a renderer.
NoRenderer
+ Game.SceneMaterialBehaviour01
# ... and a light flicker on an object without a light.
NoLight
+ Showcase.ScriptLightFlicker
# ... and a velocity curve without its four objects.
NoCurvePoints
+ Game.VelocityFieldCurve
# ... and the root height written into a material without its property (a renderer without a
# mesh: it draws nothing).
NoHeightProperty
+ MeshRenderer materials=\"resources/Effects/InScene/lit.material\"
+ Game.RootHeightMaterialParameter
$readers"
scripted_frame_run "$player" 40 "$golden" '^(PrefabSequenceSpawner|SceneMaterialBehaviour01|SceneCameraBehaviour01|SpriteSheetAnimator|ScriptLightFlicker|RootHeightMaterialParameter|NoCurvePoints)[^(]*|^SceneEffectsRun: .*'
/usr/bin/python3 - "$work/sandbox/Documents" <<'CHECK'
import sys
from PIL import Image
# The spot light's warm pool on the floor (the lower third of each frame): its pixels, at least
# 15,000 of a 750-pixel-high frame (the pool lies on the floor, so the count grows with the area),
# and its middle moving right as the followed marker walks (frames 12, 24, 34).
middles = []
for name in ("scene-effects-12", "scene-effects-spotlight", "scene-effects-flicker-peak"):
    with Image.open("%s/%s.png" % (sys.argv[1], name)) as frame:
        picture = frame.convert("RGB")
    width, height = picture.size
    pixels = picture.load()
    xs = [x for y in range(height * 2 // 3, height) for x in range(width)
          if pixels[x, y][0] > 120 and pixels[x, y][0] > pixels[x, y][2] + 40 and pixels[x, y][1] > pixels[x, y][2] + 20]
    least = 15000 * height * height // (750 * 750)
    if len(xs) < least:
        sys.exit("%s: %d pixels of the spot light's pool on the floor (%d at least)" % (name, len(xs), least))
    middles.append(sum(xs) / len(xs) / width)
if not all(b - a > 0.05 for a, b in zip(middles, middles[1:])):
    sys.exit("the pool's middle across the frames (fractions of the width): %s; it should move right" % middles)
print("the pool's middles %s" % ", ".join("%.2f" % m for m in middles))
CHECK
