#!/usr/bin/env bash
# The player's scripted run against the loopback server: the server serves the start-up data
# scenario; a copy of the game bundle's title scene holds a ServerRecordRun pointed at the server's
# port; the player runs the bundle under the shell's -scenario and logs the keyed JSON of every
# record the answers carry. Those lines match the golden text (VEXRA_UPDATE_GOLDENS=1 rewrites it)
# and the server saw each request once, in order. A run behaviour whose address has no numeric port
# logs that it cannot connect and the player runs on.
#   scripted-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"
codes="1204 1205 1207 1208 1209 1211 1213"
work="$(mktemp -d)"
trap 'kill_child "${pid:-}"; rm -rf "$work"' EXIT

"$server" --scenario "$scenario" --requests 7 >"$work/server.out" &
pid=$!
await_line "$work/server.out" "^listening on" "$pid" || true
port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")"
[ -n "$port" ] || { echo "no port printed"; cat "$work/server.out"; exit 1; }

cp -r "$sources" "$work/sources"
printf '# The scripted run against the loopback server.\nServerRecords\n+ Game.ServerRecordRun address="127.0.0.1:%s" codes="%s"\n' \
  "$port" "$codes" >>"$work/sources/Title.scene"
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

mkdir -p "$work/sandbox"
printf '120 quit\n' >"$work/input.txt"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 150 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
scripted_settled "$work/player.log"
wait "$pid" || true
pid=

grep -o 'ServerRecordRun: .*' "$work/player.log" >"$work/lines" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
expected="$(for c in $codes; do printf 'request %s\n' "$c"; done)"
seen="$(sed -n 's/^\(request [0-9]*\) rid=.*/\1/p' "$work/server.out")"
[ "$seen" = "$expected" ] || { echo "server saw:"; cat "$work/server.out"; exit 1; }

# A run behaviour whose address has no numeric port logs that it cannot connect; the player runs on.
cp -r "$sources" "$work/bad-sources"
printf 'ServerRecords\n+ Game.ServerRecordRun address="127.0.0.1:port" codes="1204"\n' >>"$work/bad-sources/Title.scene"
"$tool" bundle "$work/bad-sources" "$work/bad-bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bad-bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bad-bundle" -frames 30 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
  -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/bad.log" 2>&1 || { cat "$work/bad.log"; exit 1; }
scripted_settled "$work/bad.log"
grep -q 'ServerRecordRun: cannot connect to 127.0.0.1:port' "$work/bad.log" || { cat "$work/bad.log"; exit 1; }
grep -q -- '-> ran 30 frames' "$work/bad.log" || { echo "the player did not run on"; cat "$work/bad.log"; exit 1; }
echo ok
