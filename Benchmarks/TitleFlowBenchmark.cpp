// The options screen's open: a copy of the options prefab (its three tabs, the seven controls on
// the settings tab, a language list of ten regions and the info block) instantiated with the
// screen's behaviour, which wires its controls and reads the seven stored settings into them
// (Awake and Start), then destroyed; goal: at most 1.5 times its peer in the same run, the same
// prefab instantiated and destroyed with no behaviour attached.
// The player on the game bundle, each iteration a fresh process in a fresh sandbox (128 x 80, the
// manual display mode, so frames follow each other as fast as they are made): from the spawn to
// the end of the title scene's first frame ("-> ran 1 frames in", a one-frame run), and from the
// title's first frame (the first scene loaded: the scenario's touch lands on its first tick and
// the title's touch changes to home) through the scene manager's fade and the loading scene to the
// home scene's activation ("SceneLoader: activating Home."). No goal: both are reported (medians).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/SpawnedProcess.h"
#include "Game/EngineTests/Tests/OptionsPrefab.h"
#include "Game/UI/Screens/Options/OptionsPanel.h"

namespace
{
VexraEngine::GameObject* gScreenPrefab = nullptr;
VexraEngine::GameObject* gPlainPrefab = nullptr;

void OpenOnce(VexraEngine::GameObject* prefab, bool start)
{
    auto* copy = static_cast<VexraEngine::GameObject*>(VexraEngine::Object::Instantiate(prefab));
    copy->SetActive(true);
    if (start)
        copy->GetComponent<Game::OptionsPanel>()->Start();
    benchmark::DoNotOptimize(copy);
    VexraEngine::Object::DestroyImmediate(copy);
}

void BM_OptionsPanelOpen(benchmark::State& state)
{
    for (auto _ : state)
        OpenOnce(gScreenPrefab, true);
}
BENCHMARK(BM_OptionsPanelOpen)->Unit(benchmark::kMicrosecond);

void BM_PeerOptionsPrefabInstantiate(benchmark::State& state)
{
    for (auto _ : state)
        OpenOnce(gPlainPrefab, false);
}
BENCHMARK(BM_PeerOptionsPrefabInstantiate)->Unit(benchmark::kMicrosecond);

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The player on the game bundle in a fresh sandbox folder, with the given frame count and input.
BenchmarkProcess::ProcessRun RunGamePlayer(const char* frames, const char* input, const std::vector<std::string>& markers)
{
    const std::filesystem::path sandbox =
        std::filesystem::temp_directory_path() / ("vexra-title-bench-" + std::to_string(getpid()));
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    std::filesystem::create_directories(sandbox, ignored);
    const std::string scenario = (sandbox / "input.txt").string();
    std::ofstream(scenario) << input;
    setenv("VEXRA_SANDBOX_PATH", sandbox.c_str(), 1);
    BenchmarkProcess::ProcessRun run =
        BenchmarkProcess::RunProcess({VEXRA_PLAYER_PATH, "-bundle", VEXRA_GAME_BUNDLE, "-frames", frames, "-screen",
                                      "128x80@1", "-scenario", scenario, "-display-mode", "manual"},
                                     markers);
    unsetenv("VEXRA_SANDBOX_PATH");
    std::filesystem::remove_all(sandbox, ignored);
    return run;
}

void BM_StartToTitleFirstFrame(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state)
    {
        const BenchmarkProcess::ProcessRun run = RunGamePlayer("1", "", {"-> ran 1 frames in "});
        if (!run.ok)
        {
            state.SkipWithError("the player failed on the game bundle");
            return;
        }
        state.SetIterationTime(run.markSeconds[0]);
        times.push_back(run.markSeconds[0] * 1e3);
    }
    state.counters["start_to_title_ms"] = benchmark::Counter(MedianOf(times));
    std::printf("TitleFlowBenchmark: start to the title's first frame %.1f ms (median of %zu)\n", MedianOf(times),
                times.size());
}
BENCHMARK(BM_StartToTitleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TapToHome(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state)
    {
        const BenchmarkProcess::ProcessRun run =
            RunGamePlayer("100", "1 touch began finger=1 x=64 y=40\n2 touch ended finger=1 x=64 y=40\n",
                          {"-> first scene loaded", "SceneLoader: activating Home."});
        if (!run.ok)
        {
            state.SkipWithError("the player did not reach home");
            return;
        }
        const double seconds = run.markSeconds[1] - run.markSeconds[0];
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e3);
    }
    state.counters["tap_to_home_ms"] = benchmark::Counter(MedianOf(times));
    std::printf("TitleFlowBenchmark: tap to home %.1f ms (median of %zu)\n", MedianOf(times), times.size());
}
BENCHMARK(BM_TapToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"TitleFlowBenchmark"};
    setup.prepare = [] {
        gScreenPrefab = MakeOptionsPrefab(true, {"KR", "FR", "NL", "PT", "ES", "JP", "CN", "TW", "TH", "VN"});
        gPlainPrefab = MakeOptionsPrefab(false, {"KR", "FR", "NL", "PT", "ES", "JP", "CN", "TW", "TH", "VN"});
    };
    return RunGameBenchmarks(argc, argv, setup);
}
