#!/usr/bin/env bash
# Installs what is missing, builds the given preset (default: "default") and runs every test.
#   Tools/test.sh [--under-load] [preset]
# With --under-load the tests run on a machine as loaded as a busy CI runner: the whole suite with
# twice as many tests at once as there are cores while as many busy processes as cores run beside
# it, then, still under that load, every scripted player run and collector stress run three times
# more (`--repeat until-fail:3`). A test that passes alone and fails so depends on the machine's
# speed: a fault of the test or of the code, never one to rerun.
# With VEXRA_BATCH_SIZE=<n> it configures the preset with batches of n sources instead of the
# preset's own (.ci/run: a cold build's batches, docs/Build.md).
# With VEXRA_WARNINGS_AS_ERRORS=ON a warning in the project's own code fails the build (.ci/run's
# `default` build); without it, warnings are printed and the build goes on.
# With VEXRA_BUNDLE_WRITER=<program> the build writes its bundles and the scripted runs their test
# bundles with that vexra-serialized-file instead of its own (.ci/run: the `default` build's, for
# the sanitizer builds); without it, with its own.
# With VEXRA_PHASE_TIMES=<file> it appends "<preset> <phase> <wall seconds> <CPU seconds>" for its
# configure, build and test phases (and the repeats' under load; Tools/ci-time.sh reads them).
set -euo pipefail
cd "$(dirname "$0")/.."
under_load=0
if [ "${1:-}" = --under-load ]; then
  under_load=1
  shift
fi
preset="${1:-default}"
# The tests --under-load repeats: the player's scripted runs (the loopback server's runs, the game's
# first session and tours, the player's and the shell's runs, the sample bundle's, the shell tests
# that run the player) and the collector stress runs.
repeated='^(LoopbackServer|Game|Player|Shell|SampleBundle)[.]|^ShellTests[.](SampleBundle|GUIBundle|GameBundle|GUIScenarioBundle|GIBundle)'
repeated+='|[.](GCStress|GCEveryAllocation)'
# The busy processes of --under-load, one a core, ended with the script.
hogs=()
# CPU seconds (user and system) of the finished child processes so far, into cpu (the shell's own
# `times`: a command substitution would count its own children only).
times_file=$(mktemp)
cleanup() {
  if [ "${#hogs[@]}" -gt 0 ]; then
    kill "${hogs[@]}" 2>/dev/null || true
    wait "${hogs[@]}" 2>/dev/null || true
  fi
  rm -f "$times_file"
}
trap cleanup EXIT
children_cpu() {
  times > "$times_file"
  cpu=$(tail -1 "$times_file" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] } printf "%.0f", n }')
}
phase_start=$SECONDS
children_cpu
phase_cpu=$cpu
phase() {
  children_cpu
  if [ -n "${VEXRA_PHASE_TIMES:-}" ]; then
    echo "$preset $1 $((SECONDS - phase_start)) $((cpu - phase_cpu))" >> "$VEXRA_PHASE_TIMES"
  fi
  phase_start=$SECONDS
  phase_cpu=$cpu
}
# The asan preset builds with clang: its compiler, sanitizer runtimes and symbolizer (the
# reports' file and line) besides what every build needs.
if [ "$preset" = asan ]; then
  ./Tools/setup.sh clang libclang-rt-14-dev llvm
else
  ./Tools/setup.sh
fi
cmake --preset "$preset" ${VEXRA_BATCH_SIZE:+"-DVEXRA_BATCH_SIZE=$VEXRA_BATCH_SIZE"} \
  "-DVEXRA_BUNDLE_WRITER=${VEXRA_BUNDLE_WRITER:-}" "-DVEXRA_WARNINGS_AS_ERRORS=${VEXRA_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
phase configure
cmake --build --preset "$preset"
phase build
if [ "$under_load" = 0 ]; then
  ctest --preset "$preset" -j "$(( $(nproc) + 2 ))"
  phase tests
  exit 0
fi
cores="$(nproc)"
for _ in $(seq "$cores"); do
  yes >/dev/null &
  hogs+=("$!")
done
echo "Under load: $cores busy processes, $((2 * cores)) tests at once"
status=0
ctest --preset "$preset" -j "$((2 * cores))" || status=1
phase tests
ctest --preset "$preset" -j "$((2 * cores))" -R "$repeated" --repeat until-fail:3 || status=1
phase repeats
exit "$status"
