// The player's start-up on the sample bundle against a plain GL program's: in every iteration a
// fresh `vexra-player -bundle <folder> -frames 1 -screen 375x667@2` process and a fresh
// RawGlFirstFrame process (Peers/: EGL's surfaceless display, one context, a 750 x 1334
// framebuffer, one program, one textured draw, a pixel read back), in alternating order. For each
// the time from the spawn to the line that ends its first frame ("-> ran 1 frames in", "-> raw
// first frame") as it arrives on the pipe; for the player also the whole process's wall time and
// its CPU time (user and system, all threads). The bundle is written once by the serialized-file
// writer from Samples/Bundle. The player must end with 0 after its frame, the peer must read back
// its texture's colour. Printed at the end: the medians of the pairs, the player's gap over the
// peer, and wall / CPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Benchmarks/SpawnedProcess.h"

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

using BenchmarkProcess::ProcessRun;

ProcessRun RunProcess(const std::vector<std::string>& arguments, const char* marker)
{
    return BenchmarkProcess::RunProcess(arguments, {marker});
}

// The peer's texture times a white tint: (200, 100, 50, 255).
bool PeerDrewItsTexture(const ProcessRun& run)
{
    return run.output.find("-> raw first frame 200 100 50 255") != std::string::npos;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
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
    const std::vector<std::string> player = {VEXRA_PLAYER_PATH, "-bundle", bundle, "-frames", "1", "-screen", "375x667@2"};
    const std::vector<std::string> peer = {VEXRA_RAW_GL_PEER_PATH, "750", "1334"};
    std::vector<double> playerFirst, peerFirst, gaps, walls, cpus, wallOverCpu;
    bool playerFirstInPair = true;
    for (auto _ : state)
    {
        ProcessRun playerRun, peerRun;
        if (playerFirstInPair)
            playerRun = RunProcess(player, "-> ran 1 frames in "), peerRun = RunProcess(peer, "-> raw first frame ");
        else
            peerRun = RunProcess(peer, "-> raw first frame "), playerRun = RunProcess(player, "-> ran 1 frames in ");
        playerFirstInPair = !playerFirstInPair;
        if (!playerRun.ok)
        {
            state.SkipWithError("the player failed on the sample bundle");
            return;
        }
        if (!peerRun.ok || !PeerDrewItsTexture(peerRun))
        {
            state.SkipWithError("the raw GL peer did not draw its frame");
            return;
        }
        state.SetIterationTime(playerRun.firstFrameSeconds);
        playerFirst.push_back(playerRun.firstFrameSeconds * 1e3);
        peerFirst.push_back(peerRun.firstFrameSeconds * 1e3);
        gaps.push_back((playerRun.firstFrameSeconds - peerRun.firstFrameSeconds) * 1e3);
        walls.push_back(playerRun.wallSeconds * 1e3);
        cpus.push_back(playerRun.cpuSeconds * 1e3);
        wallOverCpu.push_back(playerRun.cpuSeconds > 0 ? playerRun.wallSeconds / playerRun.cpuSeconds : 0.0);
    }
    state.counters["first_frame_ms"] = benchmark::Counter(Median(playerFirst));
    state.counters["raw_gl_ms"] = benchmark::Counter(Median(peerFirst));
    state.counters["gap_ms"] = benchmark::Counter(Median(gaps));
    state.counters["wall_ms"] = benchmark::Counter(Median(walls));
    state.counters["cpu_ms"] = benchmark::Counter(Median(cpus));
    state.counters["wall_over_cpu"] = benchmark::Counter(Median(wallOverCpu));
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("PlayerStartupBenchmark: spawn to first frame %.1f ms, raw GL %.1f ms, gap %.1f ms, ratio %.2f "
                "(medians of %zu pairs); process wall %.1f ms / CPU %.1f ms = %.2f; load average %.2f %.2f %.2f\n",
                Median(playerFirst), Median(peerFirst), Median(gaps), Median(playerFirst) / Median(peerFirst),
                gaps.size(), Median(walls), Median(cpus), Median(wallOverCpu), load[0], load[1], load[2]);
}
BENCHMARK(BM_PlayerStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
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
