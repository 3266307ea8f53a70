// The player's start-up on the sample bundle: a fresh `vexra-player -bundle <folder> -frames 1`
// process, from its start to its exit, with the time to the first frame's end as the player
// prints it ("-> ran 1 frames in X s"). The bundle is written once by the serialized-file writer
// from Samples/Bundle. Reported side by side: the process's wall time (the iteration time) and
// its CPU time (user and system, all threads; the peer), wall / CPU, and the first frame's end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerDataFixture.h"

extern char** environ;

namespace
{
std::string BundleFolder()
{
    return (std::filesystem::temp_directory_path() / ("vexra-bench-" + std::to_string(getpid()) + "-bundle")).string();
}

bool WriteBundle(const std::string& folder)
{
    Object::InitializeObjectModel();
    CallInitializeClassCallbacks(*GetTypeRegistry());
    core::string error;
    const bool written = WriteSampleBundle(core::string(VEXRA_SAMPLE_BUNDLE_SOURCES), core::string(folder.c_str()), error);
    if (!written)
        std::fprintf(stderr, "sample bundle: %s\n", error.c_str());
    CallCleanupClassCallbacks(*GetTypeRegistry());
    Object::CleanupObjectModel();
    return written;
}

struct PlayerRun
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double firstFrameSeconds = 0;
    bool ok = false;
};

double Seconds(const timeval& value) { return double(value.tv_sec) + double(value.tv_usec) * 1e-6; }

PlayerRun RunPlayerOnce(const std::string& bundle)
{
    PlayerRun run;
    int output[2];
    if (pipe(output) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string player = VEXRA_PLAYER_PATH;
    std::string bundleFlag = "-bundle", folder = bundle, framesFlag = "-frames", one = "1";
    char* argv[] = {player.data(), bundleFlag.data(), folder.data(), framesFlag.data(), one.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, player.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t got; spawned == 0 && (got = read(output[0], buffer, sizeof(buffer))) != 0;)
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    close(output[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    const size_t at = text.find("-> ran 1 frames in ");
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos;
    if (run.ok)
        run.firstFrameSeconds = std::atof(text.c_str() + at + std::strlen("-> ran 1 frames in "));
    return run;
}

void BM_PlayerStartToFirstFrame(benchmark::State& state)
{
    static const std::string bundle = BundleFolder();
    static const bool written = WriteBundle(bundle);
    if (!written)
    {
        state.SkipWithError("the sample bundle could not be written");
        return;
    }
    double cpu = 0, firstFrame = 0;
    for (auto _ : state)
    {
        const PlayerRun run = RunPlayerOnce(bundle);
        if (!run.ok)
        {
            state.SkipWithError("the player failed on the sample bundle");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        cpu += run.cpuSeconds;
        firstFrame += run.firstFrameSeconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / iterations);
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame * 1e3 / iterations);
}
BENCHMARK(BM_PlayerStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code removed;
    std::filesystem::remove_all(BundleFolder(), removed);
    TypeRegistryCleanup();
    DestroyFileSystem();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
