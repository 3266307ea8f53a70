// One frame's auto-play state poll: whether auto play is on, the action switch and, for each unit
// of a five-unit party and three opposing units, whether it acts on its own (the unit's mode by its
// 64-bit key, the battle's shared setting for mode 1). Goal: under 1 us a frame. The peer is the
// same lookups over a plain hash map of the keys, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"

namespace
{
constexpr int64_t kFirstKey = 17000000000000000;

// A field with five own units and three opposing ones, auto play on, modes 0, 1 and 2 in turn.
Game::UserOptions* PreparedOptions()
{
    static Game::UserOptions* options = [] {
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
        for (int32_t i = 0; i < 8; ++i)
        {
            Game::BattleUnit* unit = list->Add(nullptr, i < 5 ? 0 : Game::BattleUnit::kOpposingSide, {i, 0});
            unit->key = kFirstKey + 1000 * i;
            unit->hitPoints = unit->maxHitPoints = 100;
        }
        list->sharedSetting = 1;
        Game::UserOptions* made = Game::UserOptions::get_Instance();
        made->Init(nullptr, nullptr);
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t step = 0; step < i % 3; ++step)
                made->CycleUnitMode(i < 5 ? list->GetAt(i) : list->GetEngagedEnemyAt(i - 5));
        made->SetAuto(true);
        return made;
    }();
    return options;
}

void BM_AutoPlayFramePoll(benchmark::State& state)
{
    Game::UserOptions* options = PreparedOptions();
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    Game::BattleUnit* units[8];
    for (int32_t i = 0; i < 8; ++i)
        units[i] = i < 5 ? list->GetAt(i) : list->GetEngagedEnemyAt(i - 5);
    for (auto _ : state)
    {
        int32_t acting = options->IsAutoActive() ? 1 : 0;
        acting += options->GetActionSwitch() ? 1 : 0;
        for (Game::BattleUnit* unit : units)
            acting += options->IsAutoEnabledFor(unit);
        benchmark::DoNotOptimize(acting);
    }
}
BENCHMARK(BM_AutoPlayFramePoll)->Unit(benchmark::kNanosecond);

void BM_PlainMapFramePoll(benchmark::State& state)
{
    std::unordered_map<int64_t, int32_t> modes;
    for (int32_t i = 0; i < 8; ++i)
        modes[kFirstKey + 1000 * i] = (1 + i % 3) % 3;
    int64_t keys[8];
    for (int32_t i = 0; i < 8; ++i)
        keys[i] = kFirstKey + 1000 * i;
    volatile bool active = true, actionSwitch = true;
    volatile int32_t shared = 1;
    for (auto _ : state)
    {
        int32_t acting = active ? 1 : 0;
        acting += actionSwitch ? 1 : 0;
        for (int64_t key : keys)
        {
            auto found = modes.find(key);
            const int32_t mode = found != modes.end() ? found->second : 0;
            acting += active ? (mode == 0 ? 0 : mode == 1 ? shared : 1) : 0;
        }
        benchmark::DoNotOptimize(acting);
    }
}
BENCHMARK(BM_PlainMapFramePoll)->Unit(benchmark::kNanosecond);
}  // namespace

int main(int argc, char** argv) { return RunGameBenchmarks(argc, argv, {"AutoPlayBenchmark"}); }
