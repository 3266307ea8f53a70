#!/usr/bin/env bash
# Installs what is missing, builds the given preset (default: "default") and runs every test.
# With VEXRA_BATCH_SIZE=<n> it configures the preset with batches of n sources instead of the
# preset's own (.ci/run: a cold build's batches, docs/Build.md).
# With VEXRA_BUNDLE_WRITER=<program> the build writes its bundles and the scripted runs their test
# bundles with that vexra-serialized-file instead of its own (.ci/run: the `default` build's, for
# the sanitizer builds); without it, with its own.
# With VEXRA_PHASE_TIMES=<file> it appends "<preset> <phase> <wall seconds> <CPU seconds>" for its
# configure, build and test phases (Tools/ci-time.sh reads them).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# CPU seconds (user and system) of the finished child processes so far, into cpu (the shell's own
# `times`: a command substitution would count its own children only).
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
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
  "-DVEXRA_BUNDLE_WRITER=${VEXRA_BUNDLE_WRITER:-}" >/dev/null
phase configure
cmake --build --preset "$preset"
phase build
ctest --preset "$preset" -j "$(nproc)"
phase tests
