#!/usr/bin/env bash
# Starts the loopback server on a scenario, sends it one 1204 request frame over 127.0.0.1 and
# checks the traffic line it prints and the size of the answer frame (the fixture's 264 payload
# bytes behind the 24-byte reply header and the 4-byte frame length); a host other than the
# loopback address is refused.
set -euo pipefail
. "$(dirname "$0")/await-line.sh"
server="$1"
scenario="$2"
work="$(mktemp -d)"
trap 'kill_child "${pid:-}"; rm -rf "$work"' EXIT

if "$server" --scenario "$scenario" --host 0.0.0.0 2>"$work/refused"; then
  echo "a non-loopback host was accepted"; exit 1
fi
grep -q "127.0.0.1 only" "$work/refused" || { echo "no refusal text"; cat "$work/refused"; exit 1; }

"$server" --scenario "$scenario" --requests 1 >"$work/out" &
pid=$!
await_line "$work/out" "^listening on" "$pid" || true
port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")"
[ -n "$port" ] || { echo "no port printed"; cat "$work/out"; exit 1; }

exec 3<>"/dev/tcp/127.0.0.1/$port"
body='s=code%3D1204%26rid%3D7'
printf '\x17\x00\x00\x00%s' "$body" >&3
timeout 5 head -c 292 <&3 >"$work/reply"
exec 3>&-
wait "$pid"
pid=
[ "$(wc -c <"$work/reply")" -eq 292 ] || { echo "answer frame of $(wc -c <"$work/reply") bytes"; exit 1; }
grep -qx "request 1204 rid=7" "$work/out" || { echo "no traffic line"; cat "$work/out"; exit 1; }
echo ok
