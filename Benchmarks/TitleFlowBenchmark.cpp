// The options screen's open: a copy of the options prefab (its three tabs, the seven controls on
// the settings tab, a language list of ten regions and the info block) instantiated with the
// screen's behaviour, which wires its controls and reads the seven stored settings into them
// (Awake and Start), then destroyed; goal: at most 1.5 times its peer in the same run, the same
// prefab instantiated and destroyed with no behaviour attached.
#include <benchmark/benchmark.h>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/EngineTests/Tests/OptionsPrefab.h"
#include "Game/UI/OptionsPanel.h"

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
