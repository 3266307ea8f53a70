#!/usr/bin/env bash
# The inventory screen (popup 1) through the player's scripted input against the loopback server,
# opened as a player opens it: the game's own title (its copy signs the session in, makes the run's
# named profile and sends the start-up requests STARTUP: the roster, 1204, the possessions, 1207 and
# 1208, and in the sale run the master-data patches, 1402, ahead of them) and a tap to home (tick
# 5), whose ticket notice (popup 33) the run closes (tick 130) before the menu bar's "Items" opens
# popup 1 in mode 0 (tick 160). Home's copy carries a Game.InventoryScreenRun of the given flow
# (Game/UI/Screens/Inventory/InventoryScreenRun.h), which sets the party (and for "equip" the
# tour's guide) once the start-up has answered, logs the screen once it shows and runs its next
# step at each key 1 (ticks 220, 250, 280, 310 and 340):
# - "equip": the tour's pointer at the first bag slot once the key closes its intro, a tap on it
#   (the pick, then the pointer at the unit's slot of its type), an equip into the empty slot (1307
#   at once), the second piece into the taken slot (the worn piece shown, nothing sent), the
#   question confirmed (1307 again);
# - "sell": the item tab's sell mode, three slots marked (the one of no sale value refused), the
#   sale confirmed (1400 action 16 with the two valid ids; the scenario fails it: only the marks
#   clear), select all twice (marked, then cleared).
# Between them home's start asks for the server's parameters (1219), the timed rewards' periods
# (1214) and the daily tasks (1213), and the step progress's copy (1319) goes out twice. The lines
# ("InventoryScreenRun: ...", "Message box: ...") match the golden text, the server saw the given
# request codes in order, and each FRAME:NAME frame matches NAME.png beside the game's sources (the
# device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them all).
#   inventory-screen-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN FLOW "STARTUP" "CODES" "FRAME:NAME ..."
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" flow="$8" startup="$9" codes="${10}"
read -r -a shots <<<"${11}"
read -r -a codeList <<<"$codes"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" "${#codeList[@]}"
cp -r "$sources" "$work/sources"
scripted_title_home "$sources" "$startup"
printf '%s\n' "# The named profile home's HUD needs." "Profile" "+ Game.UnitListRun capacity=50" \
  >>"$work/sources/Title.scene"
readers="# The run (the shipped home carries the hub and its menu bar).
InventoryRun
+ Game.InventoryScreenRun flow=\"$flow\""
for shot in "${shots[@]}"; do
  readers="$readers
+ Sample.Screenshot frame=${shot%%:*} file=\"${shot#*:}.png\""
done
printf '%s\n' "$readers" >>"$work/sources/Home.scene"
scripted_write "$tool" "$builtin"
{
  # The title's tap to home; the ticket notice's close (popup 33: the run's profile has not seen
  # it); the menu bar's "Items": popup 1.
  printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
    "130 touch began finger=1 x=333.5 y=255" "132 touch ended finger=1 x=333.5 y=255" \
    "160 touch began finger=1 x=488 y=165" "162 touch ended finger=1 x=488 y=165"
  for tick in 220 250 280 310 340; do
    printf '%s key down code=49\n%s key up code=49\n' "$tick" "$((tick + 1))"
  done
  printf '390 quit\n'
} >"$work/input.txt"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 430 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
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
