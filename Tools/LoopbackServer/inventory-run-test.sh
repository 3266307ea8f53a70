#!/usr/bin/env bash
# The player's scripted inventory runs against the loopback server, on a test screen standing in
# for the inventory screen: the game bundle's title scene is replaced by a scene whose camera clears
# to the title's colour and draws no layer, the interface root under the game's root
# rule (as at home: the message boxes are drawn under it), a ServerRecordRun (the start-up
# requests 1204 and 1208) and an InventoryRun. A scripted touch at each of the given ticks runs its
# next action (use a category-1 item on a unit, combine a material, ...), and the player quits 40
# ticks after the last. The run's lines (the stacks, each action request's number and record as
# sent, the message boxes) match the golden text (VEXRA_UPDATE_GOLDENS=1 rewrites it), and the
# server saw the given request codes, in order. Given a frame and a golden picture, that frame
# (with a refused action's box shown) matches the picture (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites it too).
#   inventory-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "TICKS" "CODES" [FRAME PICTURE]
# Kept on a test scene: the inventory opens in the game from the menu bar's "Items"
# (Game.HubScreensFromTheHub walks it from home), but this run's actions (items used on units,
# materials combined, refusals) need stacks and units that the run's driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" ticks="$8" codes="$9"
frame="${10:-}" picture="${11:-}"
read -r -a tickList <<<"$ticks"
read -r -a codeList <<<"$codes"
quit=$((tickList[${#tickList[@]} - 1] + 40))
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
# No touch changes the scene (the title's own does): the boxes are shown on this screen, not under
# the fade and the loading cover.
scripted_ui_screen_lines "The inventory runs' test screen." "1204 1208"
screen="$screen
+ Game.InventoryRun"
if [ -n "$frame" ]; then
  screen="$screen
FrameReader
+ Sample.Screenshot frame=$frame file=\"refused.png\""
fi
scripted_screen "$tool" "$sources" "$builtin" "$screen"
{
  for tick in "${tickList[@]}"; do
    printf '%s touch began finger=1 x=333.5 y=187.5\n%s touch ended finger=1 x=333.5 y=187.5\n' "$tick" "$((tick + 2))"
  done
  printf '%s quit\n' "$quit"
} >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"

# The new player's unit key comes from the clock: written as UNIT.
grep -o -E '(InventoryRun: .*|Message box: .*)' "$work/player.log" |
  sed -E 's/ on [0-9]+$/ on UNIT/; s/"text2":"[0-9]{12,}"/"text2":"UNIT"/' >"$work/lines" || true
if [ -n "$frame" ]; then
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/refused.png" "$picture" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
fi
scripted_check "$golden" "${codeList[*]}"
