#!/usr/bin/env bash
# Times a cold CI run as CI sees it: a fresh clone of HEAD, the compiler cache off, pinned to the
# given processors (default "0,1", two cores), then `.ci/run` in it. Prints each phase's wall time
# and share as a Markdown table, with the commit and the sum of the run's CPU time.
#   Tools/ci-time.sh [cpus] [work folder]
set -euo pipefail
cd "$(dirname "$0")/.."
cpus="${1:-0,1}"
work="${2:-$(mktemp -d /tmp/vexra-ci-time.XXXXXX)}"
commit="$(git rev-parse --short HEAD)"
rm -rf "$work/clone"
mkdir -p "$work"
git clone -q . "$work/clone"
git -C "$work/clone" checkout -q "$commit"
times="$work/phases.txt"
: > "$times"
./Tools/setup.sh
start=$SECONDS
status=0
(
  cd "$work/clone"
  export CCACHE_DISABLE=1 VEXRA_PHASE_TIMES="$times"
  /usr/bin/time -f "%U %S" -o "$work/cpu.txt" taskset -c "$cpus" .ci/run
) > "$work/ci.log" 2>&1 || status=$?
total=$((SECONDS - start))
read -r user sys < "$work/cpu.txt" || true
echo "Cold \`.ci/run\` at commit $commit on cores $cpus (compiler cache off, fresh clone): $((total / 60)) min $((total % 60)) s,"
echo "exit status $status, $(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN { printf "%.0f", u + s }') s of CPU; log in $work/ci.log."
echo
echo "| phase | wall | share of the wall | CPU |"
echo "| --- | --- | --- | --- |"
while read -r preset phase seconds cpu; do
  printf '| %s %s | %d min %02d s | %d%% | %d s |\n' "$preset" "$phase" $((seconds / 60)) $((seconds % 60)) \
    $((seconds * 100 / (total > 0 ? total : 1))) "$cpu"
done < "$times"
exit "$status"
