#!/usr/bin/env bash
# The developer commands against the loopback server: started without --development it answers
# the reward grant (1400 of command 9999) and the typed command (5001 of kind 100) with result code
# 10403 and prints a refusal line for each, while the other user actions and chat lines (5001 of
# kind 1) get their normal answers (result 0); started with --development it answers the grant
# and the typed command too.
set -euo pipefail
. "$(dirname "$0")/await-line.sh"
server="$1"
scenario="$2"
work="$(mktemp -d)"
# A failure shows what the server printed (its requests and refusals) before the work goes.
trap 'status=$?; if [ "$status" -ne 0 ] && [ -s "$work/out" ]; then echo "--- the server printed:"; cat "$work/out"; fi
      kill_child "${pid:-}"; rm -rf "$work"' EXIT

# Sends the request bodies (one a line) over one connection and prints each answer's result code.
client() {
  python3 - "$1" "$2" <<'PY'
import socket, struct, sys, urllib.parse
port, bodies = int(sys.argv[1]), sys.argv[2].split()
s = socket.create_connection(("127.0.0.1", port), timeout=None)
def read(n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise SystemExit("connection closed")
        data += chunk
    return data
for body in bodies:
    text = ("s=" + urllib.parse.quote(body, safe="")).encode()
    s.sendall(struct.pack("<i", len(text)) + text)
    frame = read(struct.unpack("<i", read(4))[0])
    print(struct.unpack("<i", frame[4:8])[0])
PY
}

run() {
  local expected="$1"; shift
  # The file is emptied here, before the server starts: the server's own redirection opens it
  # later, and the wait below would read the last run's address in it.
  : >"$work/out"
  "$server" --scenario "$scenario" --requests 4 "$@" >"$work/out" &
  pid=$!
  await_line "$work/out" "^listening on" "$pid" || true
  local port
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")"
  if [ -z "$port" ]; then
    local status=0
    if child_alive "$pid"; then
      echo "no port printed: the server runs without its address line"
      kill_child "$pid"
    else
      wait "$pid" || status=$?
      echo "no port printed: the server ended with status $status"
    fi
    pid=
    exit 1
  fi
  client "$port" "code=1400&rid=1&mainArg=9999&f1400a= code=1400&rid=2&mainArg=89&f1400a= code=5001&rid=3&kindCode=100&kindText=level code=5001&rid=4&kindCode=1&kindText=hello" >"$work/results"
  wait "$pid"
  pid=
  [ "$(tr '\n' ' ' <"$work/results")" = "$expected" ] || { echo "results $(tr '\n' ' ' <"$work/results"), expected $expected ($*)"; cat "$work/out"; exit 1; }
}

run "10403 0 10403 0 "
grep -qx "refused 1400 rid=1: developer commands are answered only with --development" "$work/out" || { echo "no refusal of the grant"; cat "$work/out"; exit 1; }
grep -qx "refused 5001 rid=3: developer commands are answered only with --development" "$work/out" || { echo "no refusal of the typed command"; cat "$work/out"; exit 1; }
[ "$(grep -c '^refused' "$work/out")" -eq 2 ] || { echo "other requests refused"; cat "$work/out"; exit 1; }

run "0 0 0 0 " --development
if grep -q '^refused' "$work/out"; then echo "refused in the development mode"; cat "$work/out"; exit 1; fi
echo ok
