# await_line FILE PATTERN PID: waits until a line of FILE matches the grep PATTERN, for as long as
# the process PID runs (a loaded machine may take seconds to start a server; CTest's timeout bounds
# a test). Returns 1 if the process ended without the line.
await_line() {
  while ! grep -q "$2" "$1" 2>/dev/null; do
    if ! kill -0 "$3" 2>/dev/null; then
      grep -q "$2" "$1" 2>/dev/null
      return
    fi
    sleep 0.05
  done
}
