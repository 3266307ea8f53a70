#!/usr/bin/env bash
# The detail panels through the player's scripted keys against the loopback server, on a test
# screen standing in for the storage and unit screens: the game bundle's title scene is replaced by
# a scene whose camera clears to the title's colour and draws no layer, the interface root with its
# camera in layout units (800 high: the panels stand at x 322 and -322), a ServerRecordRun (the
# start-up request 1204) and a Game.DetailPanelRun, which opens an equipment piece in slot 0 and a
# second in slot 1 once the start-up has answered and runs its next step at each key 1:
#   tick 60  the first piece's lock (1307 value 1), tick 90 its unlock (1307 value 0)
#   tick 120 the second piece's sale question, tick 150 its confirmation (1400 action 15; the piece
#            stays in the store until the answer takes it)
#   tick 180 a worn piece's unequip with no currency: refused before any question, nothing sent
#   tick 210 an item's move to list 2 (1308), which the server fails: the item stays in list 1
# The run's lines ("DetailPanelRun: ...", "Message box: ...") match the golden text, the server saw
# 1204 1307 1307 1400 1308 in order, and frame 50 (both panels) matches its golden beside the game's
# sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both).
#   detail-panel-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the detail panels open in the game from the inventory
# (Game.HubScreensFromTheHub walks a piece's from home), but this run's checks need two panels open
# side by side, a worn piece without currency and a failed move, which the run's driver sets between
# its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 5
scripted_screen "$tool" "$sources" "$builtin" "# The detail-panel run's test screen.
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
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"1204\"
+ Game.DetailPanelRun
FrameReader
+ Sample.Screenshot frame=50 file=\"panels.png\""
{
  for tick in 60 90 120 150 180 210; do
    printf '%s key down code=49\n%s key up code=49\n' "$tick" "$((tick + 1))"
  done
  printf '260 quit\n'
} >"$work/input.txt"
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 300 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_settled "$work/player.log"
for _ in $(seq 40); do child_alive "$pid" || break; sleep 0.05; done
kill_child "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -z "${KEEP_LOG:-}" ] || cp "$work/player.log" "$KEEP_LOG"
grep -o -E '(DetailPanelRun: .*|Message box: .*)' "$work/player.log" >"$work/lines" || true
"$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/panels.png" "$(scripted_goldens)/detail-panels.png" 3 ||
  { echo "--- player log:"; cat "$work/player.log"; exit 1; }
[ -z "${KEEP_FRAME:-}" ] || cp "$work/sandbox/Documents/panels.png" "$KEEP_FRAME"
scripted_check "$golden" "1204 1307 1307 1400 1308"
