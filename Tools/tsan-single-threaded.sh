#!/usr/bin/env bash
# Finds the test suites that never start a second thread and writes them to
# cmake/TsanSingleThreaded.cmake, which the `tsan` preset reads: it leaves those suites out, and
# neither builds nor runs a test program all of whose tests start none. ThreadSanitizer has nothing
# to watch on one thread, and slows such code the most (docs/Build.md).
#
#     Tools/tsan-single-threaded.sh                       build/default, half the processors at once
#     Tools/tsan-single-threaded.sh -b build/asan -j 6
#     Tools/tsan-single-threaded.sh -n                    print the list, write nothing
#
# Every CTest test of the build tree (built with every test program: `default` or `asan`, not
# `tsan`) runs once with its own command, environment and working directory (read from
# `ctest --show-only=json-v1`) under `strace -f -e trace=clone,clone3`; a test one of whose
# processes makes a clone with CLONE_THREAD starts a thread (a death test's fork is no thread, but
# a thread its child starts counts). A suite is the CTest test `<program>.<suite>` that runs
# `--gtest_filter=<suite>.*`; the collector stress runs are not run (the `tsan` test preset leaves
# them out). A test that fails under strace counts as one that starts a thread, and is listed.
# Run it again, on a tree built from the current sources, after adding a suite that should not run
# under ThreadSanitizer or changing which threads a suite's code starts: a new suite runs under
# `tsan` until it is listed; a listed suite that starts a thread later is checked there no more.
# The strace logs go to <build>/Testing/tsan-single-threaded/, kept for the tests that failed.
# Needs strace and jq (Debian packages of those names).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
parallel=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
write=1
while getopts "b:j:n" option; do
  case "$option" in
    b) build="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    n) write=0 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
  echo "tsan-single-threaded: '$parallel' is no count of runs at once" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "tsan-single-threaded: $build is no build tree (configure and build it first)" >&2
  exit 2
fi
if grep -q 'fsanitize=thread' "$build/CMakeCache.txt"; then
  echo "tsan-single-threaded: $build is a ThreadSanitizer tree, which leaves programs out; use default or asan" >&2
  exit 2
fi
build=$(cd "$build" && pwd)

# One line a test of a program that has suites (fields split by US, which keeps an empty one): name, program, suite (empty for a test of the
# program that is no suite: it keeps its program built when it starts a thread), working directory,
# time limit, then its environment and its command as shell words.
list=$(mktemp)
results=$(mktemp)
trap 'rm -f "$list" "$results" "$results.cmake"' EXIT
ctest --test-dir "$build" -N -E 'GCStress|GCEveryAllocation' --show-only=json-v1 | jq -r '
  [.tests[] | select(.command != null) |
   (.command[0] | sub("^.*/"; "")) as $program |
   . + {program: $program,
        suite: (if (.command | length) == 2 and (.command[1] | test("^--gtest_filter=[A-Za-z0-9_/]+[.][*]$"))
                   and .name == $program + "." + (.command[1] | capture("=(?<s>[^.]+)").s)
                then (.command[1] | capture("=(?<s>[^.]+)").s) else "" end)}] |
  ([.[] | select(.suite != "") | .program] | unique) as $withSuites |
  .[] | select(.program as $p | $withSuites | index($p)) |
  (reduce (.properties // [])[] as $p ({}; .[$p.name] = $p.value)) as $p |
  [.name, .program, .suite,
   ($p.WORKING_DIRECTORY // (.command[0] | sub("/[^/]*$"; ""))),
   ($p.TIMEOUT // 1500 | tostring),
   (($p.ENVIRONMENT // []) | @sh),
   (.command | @sh)] | join("\u001f")' > "$list"
if [ ! -s "$list" ]; then
  echo "tsan-single-threaded: $build has no test" >&2
  exit 2
fi

logs="$build/Testing/tsan-single-threaded"
rm -rf "$logs"
mkdir -p "$logs"

# One test by its line number; appends "<name> <program> <suite or -> <threads|none|failed>".
run_one() {
  local line="$1" name program suite dir seconds environment command log status outcome
  IFS=$'\x1f' read -r name program suite dir seconds environment command <<< "$(sed -n "${line}p" "$list")"
  log="$logs/${name//\//_}"
  status=0
  (cd "$dir" && ulimit -c 0 && eval "env $environment timeout -k 10 $seconds \
     strace -f -qq --seccomp-bpf -e trace=clone,clone3 -e signal=none -o '$log.strace' $command") \
    > "$log.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    outcome=failed
    echo "tsan-single-threaded: $name failed under strace (exit $status, $log.log); counted as starting a thread" >&2
  elif grep -q CLONE_THREAD "$log.strace"; then
    outcome=threads
  else
    outcome=none
  fi
  [ "$outcome" = failed ] || rm -f "$log.log" "$log.strace"
  echo "$name $program ${suite:--} $outcome" >> "$results"
}
export -f run_one
export list logs results

count=$(wc -l < "$list")
echo "tsan-single-threaded: $count tests of $build, $parallel at a time"
seq "$count" | xargs -P "$parallel" -n 1 bash -c 'run_one "$@"' _

# The suites that start no thread, and the programs none of whose tests starts one.
suites=$(awk '$3 != "-" && $4 == "none" { print $2 " " $3 }' "$results" | sort -u)
programs=$(awk '{ if ($4 != "none") busy[$2] = 1; else seen[$2] = 1 }
                END { for (p in seen) if (!(p in busy)) print p }' "$results" | sort)
echo "tsan-single-threaded: $(wc -l < "$results") tests run," \
  "$(awk '$4 == "none"' "$results" | wc -l) start no thread," \
  "$(awk '$4 == "failed"' "$results" | wc -l) failed;" \
  "$(grep -c . <<< "$programs" || true) programs start none at all"

wrap() { fmt -w 96 | sed 's/^/    /'; }
{
  echo "# Generated by Tools/tsan-single-threaded.sh (run it again to make it anew, on a \`default\` tree"
  echo "# built from the current sources): what ThreadSanitizer's preset leaves out (docs/Build.md)."
  echo "# The test programs none of whose tests starts a second thread: neither built nor run there."
  echo "set(VEXRA_TSAN_SINGLE_THREADED_PROGRAMS"
  wrap <<< "$programs"
  echo ")"
  echo "# The suites of the other programs that start none: not run there."
  while read -r program; do
    grep -qx "$program" <<< "$programs" && continue
    echo "set(VEXRA_TSAN_SINGLE_THREADED_SUITES_$program"
    awk -v p="$program" '$1 == p { print $2 }' <<< "$suites" | wrap
    echo ")"
  done < <(cut -d' ' -f1 <<< "$suites" | sort -u)
} > "$results.cmake"
if [ "$write" = 1 ]; then
  mv "$results.cmake" cmake/TsanSingleThreaded.cmake
  echo "tsan-single-threaded: wrote cmake/TsanSingleThreaded.cmake"
else
  cat "$results.cmake"
  rm -f "$results.cmake"
fi
