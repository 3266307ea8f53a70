// The player's start-up against a plain GL program's: in every iteration a fresh player process
// and a fresh RawGlFirstFrame process (Peers/: EGL's surfaceless display, one context, a
// framebuffer of the player's screen in pixels, one program, one textured draw, a pixel read
// back), in alternating order. Two bundles the build writes: the sample bundle (`-screen
// 375x667@2`) and the game bundle (`-screen 667x375@2`, the game's landscape phone), each with its
// built-in resource file, each run in a fresh sandbox so that every start is a first one. For each
// process the time from the spawn to the line that ends its first frame ("-> ran 1 frames in",
// "-> raw first frame") as it arrives on the pipe; for the player also the whole process's wall
// time, its CPU time (user and system, all threads) and its peak resident memory. The player must
// end with 0 after its frame, the peer must read back its texture's colour. Printed at the end:
// the medians of the pairs, the player's gap over the peer, wall / CPU and the peaks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/SpawnedProcess.h"

namespace
{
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

// One bundle's pairs: the player's arguments, the peer's, and the sandbox made afresh for each run.
struct StartupCase
{
    const char* name;
    std::vector<std::string> player;
    std::vector<std::string> peer;
    std::string sandbox;
};

ProcessRun RunPlayer(const StartupCase& startup)
{
    std::error_code ignored;
    std::filesystem::remove_all(startup.sandbox, ignored);
    std::filesystem::create_directories(startup.sandbox, ignored);
    setenv("VEXRA_SANDBOX_PATH", startup.sandbox.c_str(), 1);
    ProcessRun run = RunProcess(startup.player, "-> ran 1 frames in ");
    unsetenv("VEXRA_SANDBOX_PATH");
    std::filesystem::remove_all(startup.sandbox, ignored);
    return run;
}

std::string SandboxFolder()
{
    return (std::filesystem::temp_directory_path() / ("vexra-bench-" + std::to_string(getpid()) + "-sandbox")).string();
}

void MeasurePairs(benchmark::State& state, const StartupCase& startup)
{
    std::vector<double> playerFirst, peerFirst, gaps, walls, cpus, wallOverCpu, peaks, peerPeaks;
    bool playerFirstInPair = true;
    for (auto _ : state)
    {
        ProcessRun playerRun, peerRun;
        if (playerFirstInPair)
            playerRun = RunPlayer(startup), peerRun = RunProcess(startup.peer, "-> raw first frame ");
        else
            peerRun = RunProcess(startup.peer, "-> raw first frame "), playerRun = RunPlayer(startup);
        playerFirstInPair = !playerFirstInPair;
        if (!playerRun.ok)
        {
            state.SkipWithError("the player failed on its bundle");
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
        peaks.push_back(playerRun.peakResidentMiB);
        peerPeaks.push_back(peerRun.peakResidentMiB);
    }
    state.counters["first_frame_ms"] = benchmark::Counter(Median(playerFirst));
    state.counters["raw_gl_ms"] = benchmark::Counter(Median(peerFirst));
    state.counters["gap_ms"] = benchmark::Counter(Median(gaps));
    state.counters["wall_ms"] = benchmark::Counter(Median(walls));
    state.counters["cpu_ms"] = benchmark::Counter(Median(cpus));
    state.counters["wall_over_cpu"] = benchmark::Counter(Median(wallOverCpu));
    state.counters["peak_mib"] = benchmark::Counter(Median(peaks));
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("PlayerStartupBenchmark, %s: spawn to first frame %.1f ms, raw GL %.1f ms, gap %.1f ms, ratio %.2f "
                "(medians of %zu pairs); process wall %.1f ms / CPU %.1f ms = %.2f; peak memory %.1f MiB (raw GL "
                "%.1f MiB); load average %.2f %.2f %.2f\n",
                startup.name, Median(playerFirst), Median(peerFirst), Median(gaps),
                Median(playerFirst) / Median(peerFirst), gaps.size(), Median(walls), Median(cpus), Median(wallOverCpu),
                Median(peaks), Median(peerPeaks), load[0], load[1], load[2]);
}

void BM_PlayerStartToFirstFrame(benchmark::State& state)
{
    MeasurePairs(state, StartupCase{"sample bundle",
                                    {VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", "1", "-screen", "375x667@2"},
                                    {VEXRA_RAW_GL_PEER_PATH, "750", "1334"},
                                    SandboxFolder()});
}
BENCHMARK(BM_PlayerStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_GameStartToFirstFrame(benchmark::State& state)
{
    MeasurePairs(state, StartupCase{"game bundle",
                                    {VEXRA_PLAYER_PATH, "-bundle", VEXRA_GAME_BUNDLE, "-frames", "1", "-screen", "667x375@2"},
                                    {VEXRA_RAW_GL_PEER_PATH, "1334", "750"},
                                    SandboxFolder()});
}
BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
}  // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv); }
