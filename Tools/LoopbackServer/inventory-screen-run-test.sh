#!/usr/bin/env bash
# The inventory screen (popup 1) through the player's scripted keys against the loopback server:
# the game bundle's title scene is replaced by a scene whose camera clears to the title's colour and
# draws no layer, the interface root with its camera in layout units (800 high), a ServerRecordRun
# (the start-up requests STARTUP: the roster, 1204, the possessions, 1207 and 1208, and in the sale
# run the master-data patches, 1402, ahead of them) and a Game.InventoryScreenRun of the given
# flow, which opens popup 1 in mode 0 once the start-up has answered and runs its next step at each
# key 1 (ticks 60, 90, 120, 150 and 180; Game/UI/Screens/Inventory/InventoryScreenRun.h):
# - "equip": the tour's pointer at the first bag slot once the key closes its intro, a tap on it
#   (the pick, then the pointer at the unit's slot of its type), an equip into the empty slot (1307
#   at once), the second piece into the taken slot (the worn piece shown, nothing sent), the
#   question confirmed (1307 again);
# - "sell": the item tab's sell mode, three slots marked (the one of no sale value refused), the
#   sale confirmed (1400 action 16 with the two valid ids; the scenario fails it: only the marks
#   clear), select all twice (marked, then cleared).
# The run's lines ("InventoryScreenRun: ...", "Message box: ...") match the golden text, the server
# saw the given request codes in order, and each FRAME:NAME frame matches NAME.png beside the
# game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them all).
#   inventory-screen-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN FLOW "STARTUP" "CODES" "FRAME:NAME ..."
# Kept on a test scene: popup 1 opens in the game from the menu bar's "Items"
# (Game.HubScreensFromTheHub walks it from home), but the equip flow's guide and the sale's marks
# need a bag of the chosen pieces and a failed sale answer, which the run's driver sets between its
# keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" flow="$8" startup="$9" codes="${10}"
read -r -a shots <<<"${11}"
read -r -a codeList <<<"$codes"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
screen="# The inventory runs' test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=5152
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"$startup\"
+ Game.InventoryScreenRun flow=\"$flow\"
FrameReader"
for shot in "${shots[@]}"; do
  screen="$screen
+ Sample.Screenshot frame=${shot%%:*} file=\"${shot#*:}.png\""
done
scripted_screen "$tool" "$sources" "$builtin" "$screen"
{
  for tick in 60 90 120 150 180; do
    printf '%s key down code=49\n%s key up code=49\n' "$tick" "$((tick + 1))"
  done
  printf '230 quit\n'
} >"$work/input.txt"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 270 -screen "$scripted_device_screen" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_settled "$work/player.log"
scripted_stop
[ -z "${KEEP_LOG:-}" ] || cp "$work/player.log" "$KEEP_LOG"
grep -o -E '(InventoryScreenRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
for shot in "${shots[@]}"; do
  name="${shot#*:}"
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$name.png" "$(scripted_goldens)/$name.png" 3 ||
    { echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
done
scripted_check "$golden" "$codes"
