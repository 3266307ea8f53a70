#!/usr/bin/env bash
# The inventory screen (popup 1) through the player's scripted keys against the loopback server:
# the game bundle's title scene is replaced by a scene whose camera clears to the title's colour and
# draws no layer, the interface root with its camera in layout units (800 high), a ServerRecordRun
# (the start-up request 1204) and a Game.InventoryScreenRun, which opens popup 1 in mode 0 on the
# equipment tab once the start-up has answered (guide 5 current) and runs its next step at each
# key 1:
#   tick 60  the tour's pointer: the first bag slot (on tab 0 the tab button is skipped)
#   tick 90  the first piece picked, the tour's pointer: the unit's slot of the piece's type
#   tick 120 the unit's apply button: the slot is empty, 1307 goes out at once; its answer equips
#   tick 150 the second piece picked and applied: the slot is taken, the worn piece is shown
#   tick 180 the equip question confirmed: 1307 again; its answer puts the second piece on
# The run's lines ("InventoryScreenRun: ...", "Message box: ...") match the golden text, the server
# saw 1204, the shown guide's 1319, 1307 and 1307 in order, and frame 50 (popup 1 on the equipment tab) and frame 200 (after the
# second equip) match their goldens beside the game's sources (192 x 120, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them all).
#   inventory-equip-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
scripted_screen "$tool" "$sources" "$builtin" "# The inventory equip run's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 orthographicSize=400 depth=1 cullingMask=5152
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
+ Game.InventoryScreenRun
FrameReader
+ Sample.Screenshot frame=50 file=\"inventory-equip-opened.png\"
+ Sample.Screenshot frame=200 file=\"inventory-equip-equipped.png\""
{
  for tick in 60 90 120 150 180; do
    printf '%s key down code=49\n%s key up code=49\n' "$tick" "$((tick + 1))"
  done
  printf '230 quit\n'
} >"$work/input.txt"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 270 -screen 192x120@1 \
  -scenario "$work/input.txt" -display-mode manual >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_stop
[ -z "${KEEP_LOG:-}" ] || cp "$work/player.log" "$KEEP_LOG"
grep -o -E '(InventoryScreenRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
for name in inventory-equip-opened inventory-equip-equipped; do
  python3 "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$name.png" "$sources/$name.ppm.txt" 3 ||
    { echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204 1319 1307 1307"
