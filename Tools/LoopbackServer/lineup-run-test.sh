#!/usr/bin/env bash
# The roster lineup and the mesh emitter against the loopback server (the game's sources,
# Samples/Game): the title's copy makes a named profile (Game.UnitListRun's profile, capacity 50),
# signs in, asks for the character table's patch that adds character 100900 (1402) and the
# start-up roster of five units of it (1204), the fixtures of the hub figures' run, and changes to
# home at the first touch; home's copy carries the roster lineup (resources/Scene/Support/
# RosterLineup.prefab) behind the origin under a perspective main camera, and in front of it the
# model of character 100900 with a mesh emitter effect on it (its effect material appended to the body, its
# sparks emitted from the body's mesh, its light). Frame 150 shows the five figures in a row
# centred on the lineup and the glowing model (against its golden). In the manual display mode on
# the device screen with random seed 1 (each frame 1/60 s). The run's lines (the two answers, the roster's
# five units, the scene change) match the golden text, the frame its golden (within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites the goldens) and the server sees 1402 and 1204.
#   lineup-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
#                      [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
shift 7
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 2
cp -r "$sources" "$work/sources"
scripted_readers LineupFrames "$@"
scripted_title_home "$sources" "1402 1204"
printf '%s\n' "# The named profile the lineup's figures need." "Profile" "+ Game.UnitListRun capacity=50" \
  >>"$work/sources/Title.scene"
# The emitter's effect and spark materials beside the scene (their texture named from its folder).
cat >"$work/sources/lineup-mesh-fx.material" <<'MATERIAL'
# The scene's copy of the mesh emitter's effect material (marked "(MeshFx)").
external "library/vexra default resources"
name Glow (MeshFx)
shader 1 75
color _Color 0.3 0.9 1 0.6
texture _MainTex resources/Effects/white.texture
MATERIAL
cat >"$work/sources/lineup-mesh-spark.material" <<'MATERIAL'
# The scene's copy of the mesh emitter's sparks.
external "library/vexra default resources"
name MeshSpark
shader 1 75
color _Color 0.7 1 1 1
texture _MainTex resources/Effects/white.texture
MATERIAL
# Home's camera in perspective over the lineup, a light, the lineup and the model with its effect.
sed -i '/^MainCamera tag=MainCamera$/,/^+ Camera /d' "$work/sources/Home.scene"
cat >>"$work/sources/Home.scene" <<SCENE
# The lineup's camera and light.
Sun ^50,-30,0
+ Light type=1 color="1,1,1" intensity=1
MainCamera @0,2.4,-4.5 ^16,0,0 tag=MainCamera
+ Camera cullingMask=-5153 clearFlags=2 backgroundColor="0.2,0.3,0.4" fieldOfView=60 nearClipPlane=0.3 farClipPlane=40
# The roster lineup behind the origin.
< Scene/Support/RosterLineup @0,0,3
# The model of character 100900 at the origin in front of the row, wearing the mesh emitter's
# effect (the emitter's particle system stands where the model does: the shape's mesh is read in
# the system's space).
< Units/Models/chara_model_100900
FigureEffect Figure100900
+ Game.EffectMaterialSettings material=&"lineup-mesh-fx.material" replaceAll=0
+ Game.MeshEmitterEffect target=*"Figure100900" wantActive=1
FigureSparks FigureEffect
+ ParticleSystem looping=1 lengthInSec=1 rate=60 startLifetime=0.8 startSpeed=1.2 startSize=0.1 randomSeed=23 shape=1 shapeType=0 shapeRadius=0.2
+ ParticleSystemRenderer renderMode=0 materials="lineup-mesh-spark.material"
FigureGlow FigureEffect @0,1,-0.6
+ Light type=2 color="0.3,0.9,1" intensity=2 range=3
$readers
SCENE
# The scene change's tap; the end after the lineup's frame.
# The scene change's tap; the close button of the hub's ticket notice (popup 33: the profile the
# run makes has not seen it).
printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
  "130 touch began finger=1 x=333.5 y=255" "132 touch ended finger=1 x=333.5 y=255" "170 quit" >"$work/input.txt"
scripted_write "$tool" "$builtin"
scripted_player "$player" 190
grep -o -E '^(ServerRecordRun: [0-9]+ (answered|failed)|UnitListRun: [0-9]+ units.*|SceneLoader: activating .*|RosterLineupBehaviour: .*)' \
  "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1402 1204"
