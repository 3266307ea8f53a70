#!/usr/bin/env bash
# The hub's HUD in the home scene against the loopback server (the game's sources, Samples/Game):
# the title's copy signs the session in, asks for the start-up data (1204) and changes to home at
# the first touch. In home a Game.HubHudRun (standing in for the hub screen) shows the hub's HUD in
# environment 501 at the hub's layout size, a scripted reward of 30 coins raises currency A (the
# counters count 120 up to 150 and hide 2 s later) and the side menu opens with its badge (six
# buttons: 501 hides the extra one). In the manual display mode (each frame 1/60 s). The run's
# lines (the scenes and the run's trace) match the golden text and the named frames their goldens
# beside the game's sources (128 x 80, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both).
#   hub-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
shift 7
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 1
cp -r "$sources" "$work/sources"
scripted_readers HubFrames "$@"
{
  sed '/^# --- The scripted scenario/,$d' "$sources/Title.scene"
  cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="1204"
Touch
+ Game.TouchSceneChange scene="Home"
SCENE
} >"$work/sources/Title.scene"
printf '%s\n' "$readers" "HubHud" "+ Game.HubHudRun rewardFrame=90 rewardCoins=30 menuFrame=240 environment=501" >>"$work/sources/Home.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=64 y=40
7 touch ended finger=1 x=64 y=40
360 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 380

grep -o -E '^(SceneLoader: activating .*|HubHudRun: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames "$sources"
scripted_check "$golden" "1204"
