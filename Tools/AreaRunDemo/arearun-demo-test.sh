#!/usr/bin/env bash
# Runs the area-run demo: the same seed and area print the same run twice; a saved run printed by a
# new process that loads it is the same again; other seeds and areas give other runs; bad
# arguments and a missing saved run end cleanly with an error.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Seed 21 in area 12 gives a rule stop with its event (guest units) and goal, seed 3 one with a
# bonus set (items) and an extra stage; area 100 is the longest run.
for run in 11:3 21:12 3:12 11:100; do
  seed="${run%%:*}" area="${run##*:}"
  "$tool" --seed "$seed" --area "$area" > "$work/a.txt"
  "$tool" --seed "$seed" --area "$area" > "$work/b.txt"
  cmp "$work/a.txt" "$work/b.txt" || { echo "area $area: two runs of seed $seed differ"; diff "$work/a.txt" "$work/b.txt"; exit 1; }
  grep -q "^stages: 4" "$work/a.txt" || { echo "area $area: no stage list"; cat "$work/a.txt"; exit 1; }
  for line in maps "special enemies" "stage enemies" "stage objects" rule event goal floor; do
    grep -q "^$line:" "$work/a.txt" || { echo "area $area: no \"$line\" line"; exit 1; }
  done
  if [ "$run" = 21:12 ]; then
    for line in rule event goal; do
      grep -q "^$line: [1-9]" "$work/a.txt" || { echo "seed 21, area 12: no $line"; exit 1; }
    done
  fi
  "$tool" --seed "$seed" --area "$area" --save --prefs "$work/prefs" > "$work/saved.txt"
  cmp "$work/a.txt" "$work/saved.txt" || { echo "area $area: the saving run differs"; exit 1; }
  "$tool" --seed 99 --area "$area" --load --prefs "$work/prefs" > "$work/loaded.txt"
  cmp "$work/saved.txt" "$work/loaded.txt" || { echo "area $area: the loaded run differs"; diff "$work/saved.txt" "$work/loaded.txt"; exit 1; }
done
grep -qx "floor: 1" "$work/a.txt"

# Other seeds change the run.
"$tool" --seed 11 --area 12 > "$work/a.txt"
differs=0
for seed in 1 2 3 4 5; do
  "$tool" --seed "$seed" --area 12 > "$work/s.txt"
  cmp -s "$work/s.txt" "$work/a.txt" || differs=$((differs + 1))
done
test "$differs" -ge 4 || { echo "the seed does not change the run"; exit 1; }

# Refusals: each ends with status 1 or 2 and a message, never a crash.
expect() {
  local status="$1"; shift
  set +e
  "$tool" "$@" > /dev/null 2> "$work/err.txt"
  local got=$?
  set -e
  test "$got" -eq "$status" || { echo "$* gave status $got, not $status"; cat "$work/err.txt"; exit 1; }
  grep -q "vexra-arearun:" "$work/err.txt" || { echo "$*: no message"; exit 1; }
}
expect 2 --seed 1
expect 2 --seed x --area 3
expect 2 --seed 1 --area 0
expect 2 --seed 1 --area 3 --save --load
expect 2 --seed 1 --area 3 --bogus
expect 1 --seed 1 --area 21
expect 1 --seed 1 --area 3 --load --prefs "$work/empty"
expect 1 --seed 1 --area 4 --load --prefs "$work/prefs"
