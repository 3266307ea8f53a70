#!/usr/bin/env bash
# The hub menu's return mode against the loopback server (the game's sources, Samples/Game): the
# hub-start run's bundle (a new player signs in, asks for the start-up data and reaches the hub,
# resources/UI/Hub/HubMenu.prefab) run three times, each from a fresh sandbox with the return-mode
# preference the game flow leaves when it leaves the hub given on the command line (the argument
# domain of the player's preferences): 6 opens page 1 with popup 74's opener called (its screen is
# not built: the missing prefab is logged), 3 page 2 with popup 16's, 5 nothing more (the hub stays
# on page 0). Each run's lines match its golden text, and its frame at rest the golden of its page
# (page 0 and page 1 are the hub-start run's goldens). In the manual display mode (each frame
# 1/60 s; the device screen's frames within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites the goldens).
#   return-mode-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN_PREFIX
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" prefix="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
cp -r "$sources" "$work/sources"
scripted_title_home "$sources" "1204"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "ReturnModeFrames" \
  "+ Sample.Screenshot frame=150 file=\"return-mode.png\"" >>"$work/sources/Home.scene"
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
160 quit
INPUT
scripted_write "$tool" "$builtin"

# return_mode MODE GOLDEN_FRAME [shared]: one run with the preference, its lines and its frame
# checked (a shared frame golden, another run's, is never rewritten here).
return_mode() {
  rm -rf "$work/sandbox"
  mkdir -p "$work/sandbox"
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 170 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
    -scenario "$work/input.txt" -display-mode manual -unread-frames drop -hub_return_mode "$1" >"$work/player.log" 2>&1 ||
    { cat "$work/player.log"; exit 1; }
  scripted_settled "$work/player.log"
  grep -o -E '^(SceneLoader: activating .*|HubSwipeInput: .*|Message box: .*|.*UI/Popups/Popup[0-9]+.*)' \
    "$work/player.log" >"$work/lines" || true
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines" "$prefix-$1.golden"
  fi
  diff -u "$prefix-$1.golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
  local update="${VEXRA_UPDATE_GOLDENS:-0}"
  [ "${3:-}" = shared ] && update=0
  VEXRA_UPDATE_GOLDENS="$update" "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/return-mode.png" \
    "$(scripted_goldens)/$2.png" 3 ||
    { echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
}
return_mode 6 hub-start-page1 shared
return_mode 3 hub-return-page2
return_mode 5 hub-start-page0 shared
scripted_stop
echo ok
