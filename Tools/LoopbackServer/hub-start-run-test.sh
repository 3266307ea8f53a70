#!/usr/bin/env bash
# The hub menu's start against the loopback server (the game's sources, Samples/Game): the title's
# copy signs a new player in, asks for the start-up data (1204) and changes to home at the first
# touch; home's copy carries the hub menu (resources/UI/Hub/HubMenu.prefab). The hub shows page 0
# (its frame against its golden), a drag to the left brings page 1 in (its golden; the new
# player's leader is below page 1's level 20, so its icon shows the lock and its level), a tap on
# page 1's icon runs the page's action, which shows the level box, the back key closes the box
# and the hub's frame matches page 1's golden again. In the manual display mode (each frame
# 1/60 s). The run's lines (the scene change, the page changes, the box and the start-up's popup
# 33 asked for without its screen) match the golden text and the server's requests their golden
# (the device screen's frames within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites the goldens).
#   hub-start-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS
#                         [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 1
cp -r "$sources" "$work/sources"
scripted_readers HubStartFrames "$@"
scripted_title_home "$sources" "1204"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "$readers" >>"$work/sources/Home.scene"
# The scene change's tap; the drag to the left below the pages; the tap on page 1's icon; the back key.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
160 touch began finger=1 x=502 y=234.5
162 touch moved finger=1 x=408.5 y=234.5
164 touch moved finger=1 x=315 y=234.5
166 touch moved finger=1 x=221 y=234.5
168 touch ended finger=1 x=221 y=234.5
250 touch began finger=1 x=333.5 y=122
252 touch ended finger=1 x=333.5 y=122
280 key down code=27
281 key up code=27
320 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_player "$player" 340

grep -o -E '^(SceneLoader: activating .*|HubSwipeInput: .*|Message box: .*|.*UI/Popups/Popup[0-9]+.*)' \
  "$work/player.log" >"$work/lines" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
scripted_frames
# After the back key the hub is as it was before the tap.
VEXRA_UPDATE_GOLDENS=0 "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/hub-start-closed.png" "$(scripted_goldens)/hub-start-page1.png" 3 ||
  { echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
scripted_stop
scripted_requests "$requests"
echo ok
