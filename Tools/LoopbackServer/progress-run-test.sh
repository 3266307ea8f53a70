#!/usr/bin/env bash
# The player's scripted progress run against the loopback server: a copy of the game bundle's
# title scene holds a ServerRecordRun (the start-up requests 1206, 1211, 1218, 1228 and 1231) and a
# ProgressRun (standing in for the screens that read the progress), which puts the server clock at
# Wednesday 2024-04-03 09:00, logs what the managers hold, checks the weekly reset, moves the clock
# past Monday's reset and checks again (one 1218), then once more after the answer (none). The run's
# lines match the golden text (VEXRA_UPDATE_GOLDENS=1 rewrites it), and the server saw the given
# request codes, in order.
#   progress-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN "CODES"
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" codes="$8"
read -r -a codeList <<<"$codes"
quit=240
work="$(mktemp -d)"
trap 'if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

"$server" --scenario "$scenario" --requests "${#codeList[@]}" >"$work/server.out" &
pid=$!
for _ in $(seq 100); do grep -q "^listening on" "$work/server.out" 2>/dev/null && break; sleep 0.05; done
port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")"
[ -n "$port" ] || { echo "no port printed"; cat "$work/server.out"; exit 1; }

cp -r "$sources" "$work/sources"
printf '# The progress run.\nProgressRecords\n+ Game.ServerRecordRun address="127.0.0.1:%s" codes="1206 1211 1218 1228 1231"\n+ Game.ProgressRun startTime="2024-04-03 09:00" movedTime="2024-04-09 09:00"\n' \
  "$port" >>"$work/sources/Title.scene"
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

mkdir -p "$work/sandbox"
printf '%s quit\n' "$quit" >"$work/input.txt"
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames "$((quit + 40))" -screen 128x80@1 \
  -scenario "$work/input.txt" -display-mode manual >"$work/player.log" 2>&1 || { cat "$work/player.log"; exit 1; }
# The server ends after its requests; one that saw fewer is stopped here and fails below.
for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

grep -o -E 'ProgressRun: .*' "$work/player.log" >"$work/lines" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
seen="$(sed -n 's/^request \([0-9]*\) rid=.*/\1/p' "$work/server.out" | tr '\n' ' ')"
[ "$seen" = "${codeList[*]} " ] || { echo "server saw:"; cat "$work/server.out"; exit 1; }
echo ok
