// Starting an area run on the full stage and enemy tables with a fixed seed: the area's stages
// gathered, the rule and extra stage drawn and inserted, a map and a special enemy per position,
// the rule's own rolls, then the first position's objects and enemies with every save a start
// makes (the run's progress, the object states, the enemy placements, through the encrypted
// preference store in memory). Area 12 (a main area with a rule stop and an extra stage) and area
// 100 (the longest run). A start from the restored saved run is measured beside them.
#include <benchmark/benchmark.h>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Stages/AreaRunManager.h"
#include "Game/Player/UserProfile.h"

namespace
{
void Prepare()
{
    Game::MasterDataRegistry::get_Instance();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->SetModeCode(1);
}

void BM_StartAreaRun(benchmark::State& state)
{
    const int32_t area = static_cast<int32_t>(state.range(0));
    Game::AreaRunManager* runs = Game::AreaRunManager::get_Instance();
    Game::SeededRandomSource source(20261218);
    Game::RandomUtil::SetSource(&source);
    int64_t positions = 0;
    for (auto _ : state)
    {
        if (!runs->StartAt(area, 1, true))
            state.SkipWithError("the run does not start");
        positions += runs->GetPositionCount();
    }
    Game::RandomUtil::SetSource(nullptr);
    state.counters["positions"] = benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartAreaRun)->Arg(12)->Arg(100)->Unit(benchmark::kMicrosecond);

// The saved run read back at start-up (progress, rule, objects and enemies restored).
void BM_LoadAreaRun(benchmark::State& state)
{
    Game::AreaRunManager* runs = Game::AreaRunManager::get_Instance();
    Game::SeededRandomSource source(20261218);
    Game::RandomUtil::SetSource(&source);
    if (!runs->StartAt(12, 1, true))
        state.SkipWithError("the run does not start");
    for (auto _ : state)
        if (!runs->LoadRun())
            state.SkipWithError("the run does not load");
    Game::RandomUtil::SetSource(nullptr);
}
BENCHMARK(BM_LoadAreaRun)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"AreaRunBenchmark"};
    setup.prepare = &Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
