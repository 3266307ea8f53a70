#!/usr/bin/env bash
# The hub's 3D backdrop switching tabs: a copy of the game's sources (Samples/Game) whose title
# scene is replaced by a lit stage with the backdrop (the resources' Hub/Backdrop) and a
# Game.HubBackdropRun naming its behaviour (progress 9: everything unlocked) that shows tab 0 at the
# first frame and tab 2 at frame 10. Its lines ("HubBackdrop: ...") match the golden text; frame 5
# (the home tab on its brown backdrop) and frame 15 (tab 2 on its purple one) match their goldens
# (the device screen on Mesa in the manual display mode, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites
# all three). No server: the run asks for nothing.
#   hub-backdrop-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders home's 3D backdrop without the hub's interface over it, so
# that its frames show the backdrop's colours alone.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers BackdropFrames 5 hub-backdrop-home 15 hub-backdrop-tab2
scripted_screen "$tool" "$sources" "$builtin" "# The hub backdrop run's stage.
Sun ^50,-30,0
+ Light type=1 color=\"1,1,1\" intensity=1
MainCamera @0,2.2,-3.5 ^12,0,0 tag=MainCamera
+ Camera cullingMask=-5153 clearFlags=2 backgroundColor=\"0.2,0.3,0.4\" fieldOfView=60 renderingPath=1 nearClipPlane=0.3 farClipPlane=40
< Hub/Backdrop
BackdropRun
+ Game.HubBackdropRun backdrop=*\"HubBackdrop:Game.SceneCameraBehaviour02\" firstTab=0 secondTab=2 switchFrame=10 progress=9
$readers"
scripted_frame_run "$player" 20 "$golden" '^HubBackdrop: .*'
