#!/usr/bin/env bash
# The play HUD on the test stage against the loopback server (the game's sources' "Field" scene,
# Samples/Game): the title's copy signs the session in, asks for the start-up data (1204 and 1208:
# two recovery items) and changes to home at the first touch, home's copy to the stage at the next.
# On the stage a Game.PlayHudRun (standing in for the field screen) makes the item bar and the gauge
# with two auto-play charges of one second each. Taps: slot 1 opens its picker, the picker's third
# item (203003) becomes the slot's item, a tap on the leader uses it (request 1400, action 5; the
# answer takes the stack and the slot shows 0), a tap on the gauge starts the mode view and the
# countdown and opens the play settings (popup 80), which a tap on its close button closes; the
# countdown drains the two charges (1400, action 65, twice) and stops at none. At frame 660
# the timed notice and the notice banner over the leader show; the banner hides 5 s later, the
# notice 8 s later. In the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the scenes, the stage's and
# the HUD's trace) match the golden text, the server's requests (code per line) the request
# golden, and the named frames their goldens beside the game's sources (the device screen, within 3 a
# channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   hud-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 6
cp -r "$sources" "$work/sources"
scripted_readers HudFrames "$@"
scripted_to_stage "$sources" "1204 1208"
printf '%s\n' "$readers" "PlayHud" "+ Game.PlayHudRun charges=2 chargeSeconds=1 panelScale=2.5 noticeFrame=660" >>"$work/sources/Field.scene"
# Screen points, y from the top: slot 1 at (343, 347), the picker's middle item at (427, 300),
# the leader at (333.5, 206), the gauge at (577, 56), the close button of the play settings (popup
# 80, which the gauge's tap opens, drawn at its own scale of 0.88) at (561, 34.8).
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
360 touch began finger=1 x=343 y=347
362 touch ended finger=1 x=343 y=347
380 touch began finger=1 x=427 y=300
382 touch ended finger=1 x=427 y=300
400 touch began finger=1 x=333.5 y=206
402 touch ended finger=1 x=333.5 y=206
460 touch began finger=1 x=577 y=56
462 touch ended finger=1 x=577 y=56
464 touch began finger=1 x=561 y=34.8
466 touch ended finger=1 x=561 y=34.8
1180 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 1220

grep -o -E '^(SceneLoader: activating .*|TestStage: a party.*|PlayHudRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319 1400 1400 1400"
