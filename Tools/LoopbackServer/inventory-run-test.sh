#!/usr/bin/env bash
# The player's scripted inventory runs against the loopback server: a copy of the game bundle's
# title scene holds a ServerRecordRun (the start-up requests 1204 and 1208) and an InventoryRun
# (standing in for the inventory screen); a scripted touch at each of the given ticks runs its
# next action (use a category-1 item on a unit, combine a material, ...), and the player quits 40
# ticks after the last. The run's lines (the stacks, each action request's number and record as
# sent, the message boxes) match the golden text (VEXRA_UPDATE_GOLDENS=1 rewrites it), and the
# server saw the given request codes, in order.
#   inventory-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "TICKS" "CODES"
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" ticks="$8" codes="$9"
read -r -a tickList <<<"$ticks"
read -r -a codeList <<<"$codes"
quit=$((tickList[${#tickList[@]} - 1] + 40))
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
scripted_bundle "$tool" "$sources" "$builtin" "$(printf '# The inventory run.\nServerRecords\n+ Game.ServerRecordRun address="127.0.0.1:%s" codes="1204 1208"\n+ Game.InventoryRun' "$port")"
{
  for tick in "${tickList[@]}"; do
    printf '%s touch began finger=1 x=64 y=40\n%s touch ended finger=1 x=64 y=40\n' "$tick" "$((tick + 2))"
  done
  printf '%s quit\n' "$quit"
} >"$work/input.txt"
scripted_play "$player" "$((quit + 40))"

# The new player's unit key comes from the clock: written as UNIT.
grep -o -E '(InventoryRun: .*|Message box: .*)' "$work/player.log" |
  sed -E 's/ on [0-9]+$/ on UNIT/; s/"text2":"[0-9]{12,}"/"text2":"UNIT"/' >"$work/lines" || true
scripted_check "$golden" "${codeList[*]}"
