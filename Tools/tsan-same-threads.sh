#!/usr/bin/env bash
# Finds the scripted player runs each of whose player processes starts the same threads as a
# player process of a run the `tsan` preset keeps, and writes them to cmake/TsanSameThreads.cmake,
# which labels them TSAN_SAME_THREADS: the `tsan` test preset leaves them out (docs/Build.md says
# why), `default` and `asan` run them.
#
#     Tools/tsan-same-threads.sh                       build/default, half the processors at once
#     Tools/tsan-same-threads.sh -b build/asan -j 6
#     Tools/tsan-same-threads.sh -n                    print the list, write nothing
#
# Every CTest test of the build tree whose name starts "LoopbackServer." or "Game." runs once with
# its own command, environment and working directory (read from `ctest --show-only=json-v1`) with
# a probe preloaded (its C source below, built with the system's C compiler)
# that records each thread a vexra-player process starts and each name a thread is given. A
# process's layout is the sorted names of its threads and whether it started unnamed ones too
# (short-lived helpers whose number follows the frames a run writes). The runs named below are
# kept, and so is, in name order, each run with a process layout no kept run has; every other run
# is listed: what differs between them (the screen, its requests and their answers, a restart of
# the same program) runs on the main thread. A run without a player process, or one that fails
# under the probe, is kept. Run it again after adding a scripted run: a new run runs under `tsan`
# until it is listed. The probe's records go to <build>/Testing/tsan-same-threads/.
# Needs jq (Debian package of that name).
set -euo pipefail
cd "$(dirname "$0")/.."

# The runs `tsan` keeps whatever their layouts: the battle turn, the automatic stage walk, the
# effect popups, the small popups and the level built over frames (the most common layout, whose
# threads these work the most), and the title's lost connection and return (web requests that
# fail and are retried on the web threads).
kept=(
  LoopbackServer.ThePlayerRunsFromTheTitleToALostConnectionAndBack
  LoopbackServer.ABattleOnTheTestStageRunsATurnToItsReportAndBack
  LoopbackServer.AutomaticPlayWalksTheTestStageToTheGoalWithNoTouch
  LoopbackServer.TheEffectPopupsPlayTheirSuccessFailureAndNumberAndCloseThemselves
  LoopbackServer.EachSmallPopupOpensThroughItsOpenerAndShowsItsTexts
  LoopbackServer.TheFieldLevelIsBuiltOverFramesAndMergedIntoCellsThatLookTheSameAndKeepTheirColliders
)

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
  echo "tsan-same-threads: '$parallel' is no count of runs at once" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "tsan-same-threads: $build is no build tree (configure and build it first)" >&2
  exit 2
fi
if grep -q 'fsanitize=thread' "$build/CMakeCache.txt"; then
  echo "tsan-same-threads: $build is a ThreadSanitizer tree, which leaves runs out; use default or asan" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
records="$build/Testing/tsan-same-threads"
rm -rf "$records"
mkdir -p "$records"
probe="$records/thread-probe.so"
cat > "$records/thread-probe.c" <<'PROBE'
// Preloaded into every process of a run: every thread the program starts and every
// name a thread is given are appended to <VEXRA_THREAD_PROBE_DIR>/<pid>.threads ("+" a start, "=NAME"
// a name). Only a process whose program is vexra-player writes; the shells, the server and the
// bundle writer of a scripted run write nothing.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int probe_fd = -1;

__attribute__((constructor)) static void probe_open(void)
{
    const char* dir = getenv("VEXRA_THREAD_PROBE_DIR");
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (dir == NULL || n <= 0)
        return;
    exe[n] = '\0';
    const char* base = strrchr(exe, '/');
    if (strcmp(base != NULL ? base + 1 : exe, "vexra-player") != 0)
        return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%ld.threads", dir, (long)getpid());
    probe_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

static void probe_write(const char* line)
{
    if (probe_fd >= 0 && write(probe_fd, line, strlen(line)) < 0)
        probe_fd = -1;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    if (real == NULL)
        real = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(RTLD_NEXT, "pthread_create");
    probe_write("+\n");
    return real(thread, attr, start, arg);
}

int pthread_setname_np(pthread_t thread, const char* name)
{
    static int (*real)(pthread_t, const char*);
    if (real == NULL)
        real = (int (*)(pthread_t, const char*))dlsym(RTLD_NEXT, "pthread_setname_np");
    char line[64];
    snprintf(line, sizeof line, "=%s\n", name);
    probe_write(line);
    return real(thread, name);
}
PROBE
cc -shared -fPIC -O1 -o "$probe" "$records/thread-probe.c" -ldl

# One line a run (fields split by US): name, working directory, time limit, environment, command.
list="$records/runs.txt"
ctest --test-dir "$build" -N -R '^(LoopbackServer|Game)[.]' --show-only=json-v1 | jq -r '
  .tests[] | select(.command != null) |
  (reduce (.properties // [])[] as $p ({}; .[$p.name] = $p.value)) as $p |
  [.name, ($p.WORKING_DIRECTORY // (.command[0] | sub("/[^/]*$"; ""))), ($p.TIMEOUT // 1500 | tostring),
   (($p.ENVIRONMENT // []) | @sh), (.command | @sh)] | join("\u001f")' > "$list"
if [ ! -s "$list" ]; then
  echo "tsan-same-threads: $build has no scripted run" >&2
  exit 2
fi

# One run by its line number; writes <records>/<name>.layout, or <name>.failed.
run_one() {
  local line="$1" name dir seconds environment command out status file starts names
  IFS=$'\x1f' read -r name dir seconds environment command <<< "$(sed -n "${line}p" "$list")"
  out="$records/$name"
  mkdir -p "$out"
  status=0
  (cd "$dir" && ulimit -c 0 && eval "env $environment LD_PRELOAD='$probe' VEXRA_THREAD_PROBE_DIR='$out' \
     timeout -k 10 $seconds $command") > "$out.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "tsan-same-threads: $name failed under the probe (exit $status, $out.log); kept" >&2
    touch "$out.failed"
    return 0
  fi
  rm -f "$out.log"
  for file in "$out"/*.threads; do
    [ -e "$file" ] || continue
    starts=$(grep -c '^+' "$file" || true)
    names=$(grep -c '^=' "$file" || true)
    echo "$(sed -n 's/^=//p' "$file" | sort | tr '\n' ' ')$([ "$starts" -gt "$names" ] && echo '+ unnamed')"
  done | sort -u > "$out.layout"
}
export -f run_one
export list records probe

count=$(wc -l < "$list")
echo "tsan-same-threads: $count scripted runs of $build, $parallel at a time"
seq "$count" | xargs -P "$parallel" -n 1 bash -c 'run_one "$@"' _

known="$records/known-layouts.txt"
: > "$known"
for run in "${kept[@]}"; do
  if [ ! -s "$records/$run.layout" ]; then
    echo "tsan-same-threads: the kept run $run has no layout (not built, failed or no player)" >&2
    exit 1
  fi
  cat "$records/$run.layout" >> "$known"
done
same=()
while IFS=$'\x1f' read -r name _; do
  [ -s "$records/$name.layout" ] || continue
  [[ " ${kept[*]} " == *" $name "* ]] && continue
  if grep -vxFf "$known" "$records/$name.layout" > /dev/null; then
    cat "$records/$name.layout" >> "$known"
  else
    same+=("$name")
  fi
done < <(sort "$list")
echo "tsan-same-threads: ${#same[@]} of $count runs start only threads a kept run starts;" \
  "$(ls "$records" | grep -c '[.]failed$' || true) failed"

{
  echo "# Generated by Tools/tsan-same-threads.sh (run it again to make it anew, on a \`default\` tree"
  echo "# built from the current sources): the scripted runs whose player starts the same threads as a"
  echo "# run the \`tsan\` preset keeps (docs/Build.md); they carry the label TSAN_SAME_THREADS."
  echo "set(VEXRA_TSAN_SAME_THREADS_RUNS"
  printf '%s\n' "${same[@]}" | sort | sed 's/^/    /'
  echo ")"
} > "$records/TsanSameThreads.cmake"
if [ "$write" = 1 ]; then
  cp "$records/TsanSameThreads.cmake" cmake/TsanSameThreads.cmake
  echo "tsan-same-threads: wrote cmake/TsanSameThreads.cmake"
else
  cat "$records/TsanSameThreads.cmake"
fi
