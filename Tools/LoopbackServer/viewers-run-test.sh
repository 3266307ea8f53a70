#!/usr/bin/env bash
# The effect viewers under scripted taps and drags: a copy of the game's sources (Samples/Game)
# whose title scene is replaced by the viewers' screen over the viewer content
# (resources/Viewer), played in three phases by the showcase assembly's run probe
# (Showcase.ViewerRun): the effect browser (next, previous, the day/night switch, the hue slider
# dragged to about 120 degrees), the preview cycler (its two buttons), then the showcase strip
# (next, the alternate, the spin switch) and the orbit camera dragged outside the strip by one
# finger and then by two; then the widget whose clip animates its animators' three value fields
# (Viewer/Pulse), popup 78 for an owned piece of a real equipment row gone up to level 3, and a
# rewarded video shown through the ads service's sandbox file (finished, skipped, failed), then
# once after the service started anew on a sandbox file that does not parse. The probe's lines
# every five frames (the widget's values, the popup's labels, the ads' callbacks and the one error
# line) match the run's golden; the browser's frame after the hue shift, the strip's and the
# popup's frames match their goldens (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both). No server: the run asks for nothing.
#   viewers-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run drives the effect viewers, a showcase that no player path opens.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers ViewerFrames 48 viewers-browser-hue 110 viewers-showcase-alternate 200 viewers-popup78
# The viewers draw with the immediate-mode GUI: this run's copy keeps its four shaders (the game's
# own scenes draw none; Runtime/RenderSources/GraphicsSettingsSource.h reads the statements).
cp -r "$sources" "$work/sources"
printf '%s\n' 'external "library/vexra default resources"' 'alwaysIncluded 1 75' 'alwaysIncluded 1 77' \
  'alwaysIncluded 1 78' 'alwaysIncluded 1 79' 'alwaysIncluded 1 80' >"$work/sources/graphics-settings.txt"
printf '%s\n' "# The viewers' screen: the catalogues far off the camera, the three viewers and the run probe.
Cam @0,1.5,-5 ^12,0,0 tag=MainCamera
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=50 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\"
Sun @0,3,0 ^50,30,0
+ Light type=1 color=\"1,1,1\" intensity=1.2
Effects @100,0,0
< Viewer/Glow Effects
< Viewer/Spark Effects
Models @200,0,0
< Viewer/Stand Models
Showcase @300,0,0
< Viewer/Orb Showcase
< Viewer/Ring Showcase
Alternates @400,0,0
< Viewer/RingAlternate Alternates
Turntable
Browser
+ Game.EffectSpawner sceneLight=*\"Sun:Light\"
Cycler @3,1,-3
+ Game.EffectPreviewCycler
Strip
+ Showcase.ScriptObjectSpawner zoomTransform=*\"Cam:Transform\" spinPivot=*\"Turntable:Transform\"
Orbit @0,1,-5
+ Showcase.MouseOrbitCamera target=*\"Turntable:Transform\" distance=5
# The interface root and its camera (1280 x 800 fitted, as on every game scene) far below the
# viewers, where the widget and the popups are made.
UIRoot @0,-1000,0 layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
< Viewer/Pulse UIRoot
Run
+ Showcase.ViewerRun effects=*\"Effects:Transform\" models=*\"Models:Transform\" showcase=*\"Showcase:Transform\" alternates=*\"Alternates:Transform\" browser=*\"Browser:Game.EffectSpawner\" cycler=*\"Cycler:Game.EffectPreviewCycler\" strip=*\"Strip:Showcase.ScriptObjectSpawner\" orbit=*\"Orbit:Showcase.MouseOrbitCamera\" widget=*\"Pulse\" cyclerFrame=60 stripFrame=90 widgetFrame=141 popupFrame=166 pieceRow=109 pieceLevel=3 rollPiece=1 rollSeed=1 adsFrame=202 brokenAdsFile=\"AdsServiceBroken.txt\" reportEvery=5
$readers" >"$work/sources/Title.scene"
scripted_write "$tool" "$builtin"
# The ads service's sandbox files: the one it starts on (three shows: finished, skipped, failed)
# and the one it is started anew on, which does not parse (one error line, every show failing).
mkdir -p "$work/sandbox/Library"
printf '%s\n' '# The viewers run: three rewarded videos.' 'ready rewardedVideo' 'show finished' 'show skipped' 'show failed' \
  >"$work/sandbox/Library/AdsService.txt"
printf '%s\n' 'ready rewardedVideo' 'show finished twice' >"$work/sandbox/Library/AdsServiceBroken.txt"
# The taps in points (the GUI's pixels halved): the browser's next (twice, wrapping), previous
# (wrapping), next, the day/night switch twice, then the hue slider's thumb dragged about a third
# of its track; the cycler's next twice (stopping at its last) and previous twice (stopping at its
# first); the strip's next (a prefab with an alternate), the alternate, the spin switch, next
# (wrapping), a drag outside the strip that orbits the camera (mouse button 0), the zoom slider's
# drag, and a two-finger drag outside the strip (two touches hold mouse buttons 0 and 1), which
# orbits from where the first left the camera.
tap() { echo "$1 touch began finger=1 x=$2 y=$3"; echo "$(($1 + 1)) touch ended finger=1 x=$2 y=$3"; }
mapfile -t input < <(
  tap 6 113.75 16.75; tap 11 113.75 16.75; tap 16 38.75 16.75; tap 21 113.75 16.75
  tap 26 76.25 64.25; tap 31 76.25 64.25
  echo "36 touch began finger=1 x=9 y=93.75"
  step=36
  for x in 18 27 36 45 54.16; do step=$((step + 1)); echo "$step touch moved finger=1 x=$x y=93.75"; done
  echo "42 touch ended finger=1 x=54.16 y=93.75"
  tap 66 65 25; tap 71 65 25; tap 76 20 25; tap 81 20 25
  tap 96 132.5 7.5; tap 101 100 32.5; tap 106 170 7.5; tap 111 132.5 7.5
  echo "116 touch began finger=1 x=500 y=300"
  for step in 1 2 3 4 5; do echo "$((116 + step)) touch moved finger=1 x=$((500 + step * 12)) y=$((300 - step * 4))"; done
  echo "122 touch ended finger=1 x=560 y=280"
  echo "126 touch began finger=1 x=20 y=55"
  for step in 1 2 3; do echo "$((126 + step)) touch moved finger=1 x=20 y=$((55 + step * 15))"; done
  echo "130 touch ended finger=1 x=20 y=100"
  echo "131 touch began finger=1 x=450 y=250"; echo "131 touch began finger=2 x=470 y=250"
  for step in 1 2 3 4; do
    echo "$((131 + step)) touch moved finger=1 x=$((450 - step * 10)) y=$((250 + step * 3))"
    echo "$((131 + step)) touch moved finger=2 x=$((470 - step * 10)) y=$((250 + step * 3))"
  done
  echo "136 touch ended finger=1 x=410 y=262"; echo "136 touch ended finger=2 x=430 y=262"
)
scripted_frame_run "$player" 210 "$golden" \
  '^(ViewerRun|EffectSpawner|EffectPreviewCycler|ScriptObjectSpawner|ItemLevelChangePanel): .*|^AdsHelper: [^/]*|/Library/AdsService[A-Za-z]*\.txt: .*' \
  "${input[@]}"
