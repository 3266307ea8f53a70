#!/usr/bin/env bash
# Runs collector stress tests of an existing build tree many times, each run with a seed of its
# own, and lists the runs that crashed, failed or ran out of time with their seeds.
#
#     Tools/gc-stress-repeat.sh                                   every *.GCStress* test, 20 runs each
#     Tools/gc-stress-repeat.sh -n 100 -j 12 '^GameBattleTests\.GCStress$'
#     Tools/gc-stress-repeat.sh -b build/asan -s 500 GameEngineTests
#
# The argument is a CTest name pattern (default '\.GCStress'). Options: -b the build tree (default
# build/default), -n runs per test (20), -j runs at a time (half the processors), -s the first
# seed (1; run i of every test takes seed s + i - 1, so the same options run the same seeds
# again), -t a run's time limit in seconds (the test's TIMEOUT, else 1800), -k keep the logs of
# the runs that passed too, -A run with address randomisation off (setarch -R), so that a seed
# also repeats where its objects are and a crash that depends on them (a freed block reused or
# not) repeats as well.
#
# Each run is the test's own command with its own environment and working directory (read from
# `ctest --show-only=json-v1`), plus CORVIC_GC_STRESS_SEED=<seed>: the seed of a setting the test
# gives without one (CORVIC_GC_STRESS=~24; a test whose setting names its seed runs that seed every
# time). Nothing is built. A run's output goes to <build>/Testing/gc-stress-repeat/<test>/<seed>.log,
# kept for the runs that did not pass. The closing lines give each test's counts and every failed
# run's seed with the command that repeats it; the exit code is 1 when any run did not pass.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
runs=20
parallel=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
first_seed=1
limit=""
keep=0
fixed_addresses=""
while getopts "b:n:j:s:t:kA" option; do
  case "$option" in
    b) build="$OPTARG" ;;
    n) runs="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    s) first_seed="$OPTARG" ;;
    t) limit="$OPTARG" ;;
    k) keep=1 ;;
    A) fixed_addresses="setarch $(uname -m) -R" ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
pattern="${1:-\\.GCStress}"
for number in "$runs" "$parallel" "$first_seed" ${limit:+"$limit"}; do
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "gc-stress-repeat: '$number' is no whole number" >&2
    exit 2
  fi
done
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "gc-stress-repeat: $build is no build tree (configure and build it first)" >&2
  exit 2
fi
build=$(cd "$build" && pwd)

# One line a test: name, working directory, time limit, then its environment and its command,
# each as shell words.
tests=$(ctest --test-dir "$build" -N -R "$pattern" --show-only=json-v1 | jq -r --arg limit "$limit" '
  .tests[] | select(.command != null) |
  (reduce (.properties // [])[] as $p ({}; .[$p.name] = $p.value)) as $p |
  [.name,
   ($p.WORKING_DIRECTORY // (.command[0] | sub("/[^/]*$"; ""))),
   (if $limit != "" then $limit else ($p.TIMEOUT // 1800 | tostring) end),
   (($p.ENVIRONMENT // []) | @sh),
   (.command | @sh)] | join("\t")')
if [ -z "$tests" ]; then
  echo "gc-stress-repeat: no test of $build matches '$pattern'" >&2
  exit 2
fi

logs="$build/Testing/gc-stress-repeat"
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One run: test line number and seed; appends "<test> <seed> <outcome>" to the results.
run_one() {
  local line="$1" seed="$2" name dir seconds environment command log status outcome
  IFS=$'\t' read -r name dir seconds environment command <<< "$(sed -n "${line}p" <<< "$tests")"
  mkdir -p "$logs/$name"
  log="$logs/$name/$seed.log"
  status=0
  # The subshell waits for the run (no exec), so that a crash is announced in the run's log.
  (cd "$dir" && ulimit -c 0 && eval "env $environment CORVIC_GC_STRESS_SEED=$seed timeout -k 10 $seconds $fixed_addresses $command") \
    > "$log" 2>&1 || status=$?
  case "$status" in
    0) outcome=passed ;;
    124|137) outcome=timeout ;;
    13[0-9]|1[4-9][0-9]) outcome="crash(signal $((status - 128)))" ;;
    *) outcome="failure(exit $status)" ;;
  esac
  if [ "$status" -eq 0 ] && [ "$keep" -eq 0 ]; then
    rm -f "$log"
  fi
  echo "$name $seed $outcome" >> "$results"
  if [ "$status" -ne 0 ]; then
    echo "$name seed $seed: $outcome ($log)"
  fi
}
export -f run_one
export tests logs results keep fixed_addresses

count=$(wc -l <<< "$tests")
echo "gc-stress-repeat: $count test(s) matching '$pattern', $runs runs each from seed $first_seed, $parallel at a time"
for ((i = 0; i < runs; ++i)); do
  for ((t = 1; t <= count; ++t)); do
    echo "$t $((first_seed + i))"
  done
done | xargs -P "$parallel" -n 2 bash -c 'run_one "$@"' _

failed=0
while IFS=$'\t' read -r name _; do
  total=$(awk -v n="$name" '$1 == n' "$results" | wc -l)
  passed=$(awk -v n="$name" '$1 == n && $3 == "passed"' "$results" | wc -l)
  crashes=$(awk -v n="$name" '$1 == n && $3 ~ /^crash/' "$results" | wc -l)
  timeouts=$(awk -v n="$name" '$1 == n && $3 == "timeout"' "$results" | wc -l)
  failures=$((total - passed - crashes - timeouts))
  echo "$name: $total runs, $passed passed, $crashes crashed, $failures failed, $timeouts timed out"
  if [ "$passed" -ne "$total" ]; then
    failed=1
    awk -v n="$name" '$1 == n && $3 != "passed" { $1 = ""; $2 = $2 ":"; print "   seed" $0 }' "$results" | sort -n -k2
    echo "   repeat one: CORVIC_GC_STRESS_SEED=<seed> ${fixed_addresses:+$fixed_addresses }ctest --test-dir $build -R '^${name//./\\.}\$' --output-on-failure"
  fi
done <<< "$tests"
exit "$failed"
