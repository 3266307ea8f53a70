#!/usr/bin/env bash
# The mesh effects rendered and run: a copy of the game's sources (Samples/Game) whose title scene
# is replaced by a lit screen of the breakable prop's content (resources/Effects/Breakable): the
# rock cut once through its centre with capped halves shown apart, the cube shattered by the
# game/scene manager's shatter (two random planes on the seeded engine random, pieces pushed out
# and spinning on a ground), a chain of four segment bands and a seeded lightning bolt above, all
# driven by Game.MeshEffectsRun. Frames 1, 10 and 60 match their goldens (the device screen on
# Mesa in the manual display mode, within 3 a channel); the run's lines (the rock's halves, then
# 60 physics frames after the pieces exist their count, mass sum and how many moved away from the
# centre) match the lines' golden. A second screen gives the cube a mesh scripts may not read: the
# engine's error is logged and the cube stays whole with its mesh. VEXRA_UPDATE_GOLDENS=1
# rewrites the goldens. No server: the run asks for nothing.
#   mesh-effects-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run renders the breakable prop's effects alone, which no player path
# shows.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

lines='^(MeshEffectsRun|MeshBoundsHelper|MeshMaterialEffectA|LightningBoltLine|Not allowed to access)[^(]*'
# screen: the screen's lines.
screen() {
  echo "# The mesh effects' screen: the prop's pieces on a ground under a sun, seen from the front above.
= RenderSettings ambientSkyColor=\"0.4,0.4,0.45\"
Sun ^50,-30,0
+ Light type=1 color=\"1,0.97,0.9\" intensity=1
Cam @0,3.4,-6.6 ^25,0,0 tag=MainCamera
+ Camera fieldOfView=50 nearClipPlane=0.1 farClipPlane=30 clearFlags=2 backgroundColor=\"0.12,0.13,0.18\" renderingPath=1
< Effects/Breakable/Ground @0,-0.1,0
< Effects/Breakable/BreakableRock @-2,0.7,0.3
< Effects/Breakable/BreakableCube @0,0.5,0
< Effects/Breakable/Segment @0,-100,0
< Effects/Breakable/Lightning
Run @1.3,0.3,-0.6
+ Game.MeshEffectsRun rock=*\"BreakableRock\" cube=*\"BreakableCube\" segment=*\"Segment\" bolt=*\"Lightning\" seed=7 push=40 physicsFrames=60"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers MeshEffectFrames 1 mesh-effects-1 10 mesh-effects-10 60 mesh-effects-60
# The game bundle steps no 3D physics (its sources hold no physics settings): the screen's copy
# gets the physics manager with its defaults, so the pieces fall, spin and fly apart.
physics() { printf '%s\n' "# The 3D physics manager with its default settings (gravity -9.81)." >"$work/sources/physics-settings.txt"; }
cp -r "$sources" "$work/sources"
physics
printf '%s\n' "$(screen)" "$readers" >"$work/sources/Title.scene"
scripted_write "$tool" "$builtin"
scripted_frame_run "$player" 80 "$golden" "$lines"

# The second screen: the cube's mesh may not be read, so the shatter cuts nothing.
rm -rf "$work/sources" "$work/bundle" "$work/sandbox"
frames=()
cp -r "$sources" "$work/sources"
physics
breakable="$work/sources/resources/Effects/Breakable"
sed 's/^Mesh name="breakable-cube"/Mesh name="breakable-cube-locked" readable=0/' "$breakable/breakable-cube.mesh" \
  >"$breakable/breakable-cube-locked.mesh"
sed -i 's/breakable-cube\.mesh/breakable-cube-locked.mesh/' "$breakable/BreakableCube.prefab"
printf '%s\n' "$(screen)" >"$work/sources/Title.scene"
scripted_write "$tool" "$builtin"
mkdir -p "$work/sandbox"
printf '%s\n' "80 quit" >"$work/input.txt"
scripted_player "$player" 80
grep -o -E "$lines" "$work/player.log" >"$work/locked" || true
grep -q "^Not allowed to access triangles/indices on mesh 'BreakableCube'" "$work/locked" ||
  { echo "no error for the locked mesh"; cat "$work/locked"; tail -40 "$work/player.log"; exit 1; }
grep -q "^MeshEffectsRun: no pieces; the cube is whole with its mesh" "$work/locked" ||
  { echo "the locked cube did not stay whole"; cat "$work/locked"; tail -40 "$work/player.log"; exit 1; }
echo "locked mesh: kept whole"
