#!/usr/bin/env bash
# The developer command panel stays out of reach without the development setting: a copy of the
# game's sources (Samples/Game) whose title scene is a test screen in the interface's units (a
# UIRoot fitting 1280 x 800 to the screen, as every game scene's) with a backdrop window and the panel's
# prefab (resources/UI/Developer/DebugCommandPanel) under the interface root. The player runs twice
# in the manual display mode: as it starts by default, and with the command-line flag
# "-developer_commands 1" on a build whose option (VEXRA_DEVELOPER_COMMANDS) is off, the default.
# Both times the panel hides itself as it wakes (its line matches the golden text) and frame 10
# shows the screen without it: it matches developer-panel-hidden.png (the device screen, within 3 a
# channel; VEXRA_UPDATE_GOLDENS=1 rewrites it and the lines). No server: the panel sends nothing.
#   developer-panel-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run checks that the panel stays hidden as it wakes; the panel is a
# development tool that no player path opens.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripted_readers PanelFrames 10 developer-panel-hidden
scripted_screen "$tool" "$sources" "$builtin" "# The developer panel's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
Backdrop UIRoot @0,0,0 layer=UI
+ UIPanel mDepth=1
BackdropWindow Backdrop @0,0,5 layer=UI
+ UISprite mAtlas=&\"resources/UI/game.atlas\" mSpriteName=\"ListWindow\" mType=1 mWidth=400 mHeight=200 mDepth=0
< UI/Developer/DebugCommandPanel UIRoot @0,0,0
$readers"

for flags in "" "-developer_commands 1"; do
  rm -rf "$work/sandbox"
  mkdir -p "$work/sandbox"
  printf '%s\n' "20 quit" >"$work/input.txt"
  # shellcheck disable=SC2086
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 20 -screen "$scripted_device_screen" -random-seed 1 \
    -scenario "$work/input.txt" -display-mode manual -unread-frames drop $flags >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
  scripted_settled "$work/player.log"
  grep -o -E '^(DebugCommandPanel: .*|developer command.*)' "$work/player.log" >"$work/lines" || true
  scripted_frames
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines" "$golden"
  fi
  diff -u "$golden" "$work/lines" || { echo "--- player log ($flags):"; tail -80 "$work/player.log"; exit 1; }
done
echo ok
