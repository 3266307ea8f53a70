#!/usr/bin/env bash
# The tool starts the proxy on an ephemeral port, says which, and ends cleanly when terminated;
# each service starts; bad command lines fail.
set -u
tool="$1"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$tool" proxy --port 0 >"$out" &
pid=$!
for _ in $(seq 1 100); do
  grep -q "^listening on port [1-9][0-9]*$" "$out" && break
  sleep 0.05
done
grep -q "^listening on port [1-9][0-9]*$" "$out" || { echo "no listening line: $(cat "$out")"; kill "$pid"; exit 1; }
kill -TERM "$pid"
wait "$pid" || { echo "the proxy did not end cleanly"; exit 1; }
"$tool" proxy --port 70000 2>/dev/null && { echo "port 70000 accepted"; exit 1; }
for service in master facilitator tester; do
  "$tool" "$service" --port 0 >"$out" &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q "^listening on port [1-9][0-9]*$" "$out" && break
    sleep 0.05
  done
  grep -q "^listening on port [1-9][0-9]*$" "$out" || { echo "$service: no listening line"; kill "$pid"; exit 1; }
  kill -TERM "$pid"
  wait "$pid" || { echo "$service did not end cleanly"; exit 1; }
done
"$tool" 2>/dev/null && { echo "no arguments accepted"; exit 1; }
exit 0
