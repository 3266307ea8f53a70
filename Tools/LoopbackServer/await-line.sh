# The servers a script starts in the background, watched and stopped by their PID. A server that
# ended by itself has been reaped by the shell, and on a busy machine its PID is soon another
# process's (the PIDs here wrap at 32,768): a plain `kill "$pid"` at the script's exit then stops,
# say, another test's server while it starts. So a PID counts only while it names a child of this
# shell.

# child_alive PID: whether PID runs (and has not ended unreaped) as a child of this shell, read
# from /proc/PID/stat: after the command's name in parentheses come its state and its parent.
child_alive() {
  local stat state parent
  [ -n "$1" ] && stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  read -r state parent _ <<<"$stat"
  [ "$state" != Z ] && [ "$parent" = "$$" ]
}

# kill_child PID: stops PID if it is still a child of this shell (a signal to it, no wait).
kill_child() {
  if child_alive "$1"; then
    kill "$1" 2>/dev/null || true
  fi
}

# await_line FILE PATTERN PID: waits until a line of FILE matches the grep PATTERN, for as long as
# the child PID runs (a loaded machine may take seconds to start a server; CTest's timeout bounds
# a test). Returns 1 if the process ended without the line.
await_line() {
  while ! grep -q "$2" "$1" 2>/dev/null; do
    if ! child_alive "$3"; then
      grep -q "$2" "$1" 2>/dev/null
      return
    fi
    sleep 0.05
  done
}
