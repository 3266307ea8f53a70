#!/usr/bin/env bash
# The player's scripted run from the title to a lost connection and back, against the loopback
# servers: the program serves the player-connection scenario (the game server goes silent after
# the play-time log's answer). A copy of the game bundle's title holds the connection's run
# (Game.ConnectionRun, pointed at the printed account server) and a touch that changes to the home
# scene; the home scene a touch that confirms the waiting box. The player runs under the shell's
# -scenario in the manual display mode, so the connection's periods are counted in frames. Both
# servers' request lines and the run's lines of the player's log (with the settle wait the silence
# costs) match the golden text, and the frame with the lost connection's box (frame 8990) its
# golden picture in Samples/Game/Goldens/Frames (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1
# rewrites both).
#   connection-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: the title's copy holds the connection's run (Game.ConnectionRun) in place of
# the title's own sign-in, pointed at the account server the program prints and claiming at a set
# tick; home is the game's own.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"
work="$(mktemp -d)"
# VEXRA_KEEP_FAILED=DIR keeps a failed run's work folder (its logs, frame and bundle) in DIR.
trap 'status=$?; kill_child "${pid:-}"
      [ "$status" != 0 ] && [ -n "${VEXRA_KEEP_FAILED:-}" ] && cp -r "$work" "$VEXRA_KEEP_FAILED"; rm -rf "$work"' EXIT

"$server" --scenario "$scenario" >"$work/server.out" &
pid=$!
await_line "$work/server.out" "^account server on" "$pid" || true
account="$(sed -n 's/^account server on \(http:\/\/127\.0\.0\.1:[0-9]*\/account\)$/\1/p' "$work/server.out")"
[ -n "$account" ] || { echo "no account server printed"; cat "$work/server.out"; exit 1; }

cp -r "$sources" "$work/sources"
cat >"$work/sources/Title.scene" <<SCENE
# The scene "Title" of the connection's run.
MainCamera
+ Camera clearFlags=2 backgroundColor="0.8,0.2,0.2" orthographic=1 orthographicSize=1
Session
+ Game.ScenarioSession playerId=7
Connection
+ Game.ConnectionRun account="$account" environment=501 progress=2 claimCode=1303 claimAt=62
Touch
+ Game.TouchSceneChange scene="Home"
SCENE
# The lost connection's box, drawn at home, is read just before the touch confirms it.
printf 'Dialogs\n+ Game.TouchConfirmsMessageBox\n+ Sample.Screenshot frame=8990 file="connection-lost.png"\n' \
  >>"$work/sources/Home.scene"
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

# Home at tick 300 (the session is on-line by then); the box is confirmed at tick 9000, past the
# minute of play, the claim and the six time-outs of 10 s.
cat >"$work/input.txt" <<INPUT
300 touch began finger=1 x=333.5 y=187.5
302 touch ended finger=1 x=333.5 y=187.5
9000 touch began finger=1 x=333.5 y=187.5
9002 touch ended finger=1 x=333.5 y=187.5
9300 quit
INPUT
mkdir -p "$work/sandbox"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 9400 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 ||
  { cat "$work/player.log"; exit 1; }
# Only frame 8990 is read: the other frames are not drawn, and a frame read over dropped ones that
# does not clear them fails the run.
if grep -q -- '-unread-frames drop: ' "$work/player.log"; then
  grep -- '-unread-frames drop: ' "$work/player.log"; exit 1
fi
# Stopped, the server first reads what the player sent it: the last reconnect's request, sent
# without a wait for its answer, is in its lines however late its serving thread ran.
kill_child "$pid"
wait "$pid" 2>/dev/null || true
pid=

# The connection's periods and its requests' time-outs count frames of the manual clock and each
# answer comes out the frame after its request, so the whole run is the same on any machine: both
# servers' requests (the reconnect rounds while the game server is silent included), the run's
# lines and the one settle wait the silence costs (the frame after the claim, whose answer never
# comes) match the golden.
sed -n 's/^request \([0-9]*\) rid=.*/game \1/p; s/^request \(account .*\)$/\1/p' "$work/server.out" >"$work/requests"
grep -o -E 'ConnectionRun: .*|Message box.*|Return to title.*|Scripted tick [0-9]+: .* did not settle.*|Scripted run: .* did not .*' \
  "$work/player.log" >"$work/run" || true
{
  echo "servers:"
  cat "$work/requests"
  echo "player:"
  cat "$work/run"
} >"$work/lines"
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
"$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/connection-lost.png" "$(dirname "$0")/../../Samples/Game/Goldens/Frames/connection-lost.png" 3 ||
  { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
echo ok
