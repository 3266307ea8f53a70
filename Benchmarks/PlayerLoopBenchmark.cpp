// One player-loop frame: with every slot empty (the loop's own cost: 110 null tests and the
// fixed-step question), with the player's 48 stages and no managers, and with 110 trivial stages.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadManager.h"

namespace
{
int g_Counter = 0;
void CountStage() { benchmark::DoNotOptimize(++g_Counter); }

void BM_EmptyPlayerLoopFrame(benchmark::State& state)
{
    PlayerLoopStages::ClearAllSlots();
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(BM_EmptyPlayerLoopFrame);

void BM_PlayerStagesFrame(benchmark::State& state)
{
    PlayerLoopStages::ClearAllSlots();
    PlayerLoopStages::InstallPlayerStages();
    for (auto _ : state)
        PlayerLoop();
    PlayerLoopStages::ClearAllSlots();
    ReleasePreloadManager();
}
BENCHMARK(BM_PlayerStagesFrame);

void BM_AllSlotsTrivialFrame(benchmark::State& state)
{
    for (int slot = 0; slot < kPlayerLoopStageCount; ++slot)
        PlayerLoopSlots[slot] = &CountStage;
    for (auto _ : state)
        PlayerLoop();
    PlayerLoopStages::ClearAllSlots();
}
BENCHMARK(BM_AllSlotsTrivialFrame);
}  // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
