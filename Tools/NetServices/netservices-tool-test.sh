#!/usr/bin/env bash
# The tool starts the proxy on an ephemeral port, says which, and ends cleanly when terminated;
# each service starts; bad command lines fail.
set -u
tool="$1"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# listening: until the service started in the background ($pid) prints its line, ends, or 60 s
# pass (a loaded machine may take seconds to start a process; a count of polls is no bound then).
listening() {
  local until=$((SECONDS + 60))
  while ! grep -q "^listening on port [1-9][0-9]*$" "$out"; do
    kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}
"$tool" proxy --port 0 >"$out" &
pid=$!
listening || { echo "no listening line: $(cat "$out")"; kill "$pid"; exit 1; }
kill -TERM "$pid"
wait "$pid" || { echo "the proxy did not end cleanly"; exit 1; }
"$tool" proxy --port 70000 2>/dev/null && { echo "port 70000 accepted"; exit 1; }
for service in master facilitator tester; do
  # Emptied here, not by the background job's redirection: that may come after the first look,
  # which would then find the last service's line and terminate this one before its handler is in.
  : >"$out"
  "$tool" "$service" --port 0 >>"$out" &
  pid=$!
  listening || { echo "$service: no listening line: $(cat "$out")"; kill "$pid"; exit 1; }
  kill -TERM "$pid"
  wait "$pid" || { echo "$service did not end cleanly"; exit 1; }
done
"$tool" 2>/dev/null && { echo "no arguments accepted"; exit 1; }
exit 0
