#!/usr/bin/env bash
# The popups' dimming through the player, on a test screen: the interface root and its camera and a
# Game.DimmingRun, which shows popup 11 (the skill list of a unit the run makes), then popup 999
# (layer 21) over it, then closes 999. A popup above layer 20 dims popups 11 and 12 to 0.2; closing
# it restores them to 1. The run reaches each state by the popups' own state (fade-ins done, the
# popup hidden) and takes its frames two frames after the dimmed and the restored state. Its lines
# ("DimmingRun: ...", the alphas) match the golden text and the frames dimming-dimmed and
# dimming-restored their goldens (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1
# rewrites all three). No server: the run asks for nothing.
#   dimming-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES GOLDEN
# Kept on a test scene: the run checks the dimming rule between two popup layers (popups 11 and 999
# over one made unit) on a bare screen, so that nothing of a game screen lies under the alphas it
# reads.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4" golden="$5"
. "$(dirname "$0")/scripted-run-lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames=(dimming-dimmed dimming-restored)
readers=""
scripted_reference_screen_base "The dimming run's test screen."
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.DimmingRun"
scripted_frame_run "$player" 150 "$golden" '^DimmingRun: .*'
