#!/usr/bin/env bash
# Every player start in the scripted runs' scripts passes -random-seed: without one the game's
# default rolls follow the clock, and a talk, a critical hit or a drop shows at a moment the clock
# picks (scripted-run-lib.sh's header). A player start is a command (its backslash-continued lines
# joined) that gives the player -bundle; the bundle writer's "bundle" word has no dash. The check
# runs over the given folders' *.sh files, and first over a planted script without a seed, which it
# must refuse (so a check that matched nothing would fail too).
#   seed-check.sh FOLDER...
set -euo pipefail

# unseeded_starts FILE...: each player start without -random-seed, as "file:line: command".
unseeded_starts() {
  awk '
    FNR == 1 { command = ""; first = 0 }
    {
      line = $0
      if (command == "") first = FNR
      if (sub(/\\$/, "", line)) { command = command line " "; next }
      command = command line
      if (command ~ /(^|[[:space:]])-bundle[[:space:]]/ && command !~ /-random-seed[[:space:]]/)
        printf "%s:%d: %s\n", FILENAME, first, command
      command = ""
    }' "$@"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/planted-run-test.sh" <<'SCRIPT'
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 20 \
  -scenario "$work/input.txt" -display-mode manual >"$work/player.log" 2>&1
VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 20 -random-seed 1 \
  -scenario "$work/input.txt" -display-mode manual >"$work/player.log" 2>&1
SCRIPT
planted="$(unseeded_starts "$work/planted-run-test.sh")"
if [ "$(printf '%s\n' "$planted" | grep -c 'planted-run-test.sh:1: ')" != 1 ] || [ "$(printf '%s\n' "$planted" | wc -l)" != 1 ]; then
  echo "the check does not single out the planted start without a seed:"; printf '%s\n' "$planted"
  exit 1
fi

scripts=()
for folder in "$@"; do
  for script in "$folder"/*.sh; do
    [ "$(basename "$script")" = "$(basename "$0")" ] || scripts+=("$script")
  done
done
[ "${#scripts[@]}" -gt 0 ] || { echo "no scripts in $*"; exit 1; }
found="$(unseeded_starts "${scripts[@]}")"
if [ -n "$found" ]; then
  echo "player starts without -random-seed (pass -random-seed \"\$scripted_seed\"):"
  printf '%s\n' "$found"
  exit 1
fi
echo ok
