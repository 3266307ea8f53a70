#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (preset "fuzz": AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage of the whole code) and runs them.
#
#     Tools/fuzz.sh                     build, then run every target 60 seconds, six at a time
#     Tools/fuzz.sh 300 font-face-fuzz  build, then run the named targets 300 seconds each
#     Tools/fuzz.sh 0                   build only
#
# Each target starts from the seed corpus the build wrote (build/fuzz/Tools/Fuzz/corpus/<target>,
# read only) and keeps what it finds in build/fuzz/Fuzzing/<target>/corpus; reports (crash-*,
# leak-*, timeout-*, oom-*) land in build/fuzz/Fuzzing/<target>/, the run's output in its log.
# The closing table gives each target's executions, coverage, corpus size and reports; the exit
# code is 1 when any target reported. A report is run again by naming its file:
#
#     build/fuzz/Tools/Fuzz/font-face-fuzz build/fuzz/Fuzzing/font-face-fuzz/crash-...
#
# Installs clang and its sanitizer and libFuzzer runtimes (Debian's clang and libclang-rt-dev)
# through Tools/setup.sh when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
parallel="${VEXRA_FUZZ_JOBS:-6}"

# clang and its sanitizer and libFuzzer runtimes, besides what the build needs.
./Tools/setup.sh clang libclang-rt-dev

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^vexra_fuzz_target(\([a-z-]*\) .*/\1/p' Tools/Fuzz/CMakeLists.txt)
fi
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "${VEXRA_BUILD_JOBS:-8}" --target "${targets[@]}"
[ "$seconds" -gt 0 ] || exit 0

# The options of a target's runs (its --sources), as the CMake list gives them.
options_of() {
  sed -n "/^vexra_fuzz_target($1 /,/)/p" Tools/Fuzz/CMakeLists.txt | grep -o -- '--sources=[^ )]*' |
    sed "s|\${PROJECT_SOURCE_DIR}|$PWD|; s|\${CMAKE_BINARY_DIR}|$PWD/build/fuzz|" || true
}

out=build/fuzz/Fuzzing
run_one() {
  local target="$1" dir="$out/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  # The leak check runs once at the end (the engine keeps its started areas for the process).
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "build/fuzz/Tools/Fuzz/$target" $(options_of "$target") -max_total_time="$seconds" -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "build/fuzz/Tools/Fuzz/corpus/$target" \
    > "$dir/log" 2>&1 || true
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-22s %12s %8s %8s %10s %s\n' target execs cov ft corpus reports
for target in "${targets[@]}"; do
  dir="$out/$target"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 || true)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corpus=$(echo "$last" | sed -n 's/.* corp: \([^ ]*\).*/\1/p')
  reports=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ "$reports" -gt 0 ]; then status=1; fi
  printf '%-22s %12s %8s %8s %10s %s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$reports"
done
exit $status
