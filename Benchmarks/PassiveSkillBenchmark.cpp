// The passive skills' benchmark against its peer measured in the same run: a unit's turn-close
// event firing a trigger through a 30 % chance gate (its roll drawn from a source that always
// passes) and the effect's holder target operation into two modifier actions (a status power and
// a stat entry action, each renewing the effect it made on the first run), against calling the
// same two actions' Apply directly on the same unit; goal: at most 3x.
// Repetitions interleave at random so that both sides of the pair see the same load.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace
{
using namespace Game;

constexpr int32_t kEnemyRow = 414001;

// Every roll passes, so both sides apply the same actions every iteration.
class PassingSource final : public RandomSource
{
public:
    double NextDouble() override { return 0.0; }
    int32_t Next(int32_t low, int32_t) override { return low; }
};

struct Fixture
{
    BattleUnit* holder = nullptr;
    Passive::SkillAction* power = nullptr;
    Passive::SkillAction* entry = nullptr;
};

Fixture& Prepared()
{
    static PassingSource source;
    static Fixture fixture = [] {
        RandomUtil::SetSource(&source);
        Fixture f;
        f.holder = cv::New<BattleUnit>();
        f.holder->SetController(EnemyUnitModel::Create(0, kEnemyRow));
        f.holder->IsEnemy = true;
        f.holder->stats.RefreshStats();
        auto* record = cv::New<SkillRecord>();
        record->id = 9401;
        SkillEffect* effect = SkillEffect::Create(record, nullptr, f.holder, 1, 2);
        auto* power = cv::New<Passive::StatusPowerAction>(f.holder, true);
        power->Turns = 3;
        power->Amount = 10;
        f.power = power;
        f.entry = cv::New<Passive::StatEntryAction>(f.holder, 10, false, 3, false, true);
        effect->AddAction(f.power);
        effect->AddAction(f.entry);
        auto* trigger = cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect));
        trigger->Gate = cv::New<TriggerGate>(30, record);
        effect->AddTrigger(trigger);
        effect->AttachTriggers(nullptr);
        // The first fire builds the two unit effects; every later one renews them.
        f.holder->RaiseKind3(true);
        return f;
    }();
    return fixture;
}

void BM_TriggerIntoTwoActions(benchmark::State& state)
{
    Fixture& f = Prepared();
    for (auto _ : state)
    {
        f.holder->RaiseKind3(true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TriggerIntoTwoActions)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_TwoActionsDirectly(benchmark::State& state)
{
    Fixture& f = Prepared();
    for (auto _ : state)
    {
        f.power->Apply(f.holder);
        f.entry->Apply(f.holder);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TwoActionsDirectly)->Repetitions(9)->ReportAggregatesOnly(true);

int RunPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("PassiveSkillBenchmark", argc, argv,
                                     {{"BM_TriggerIntoTwoActions", "BM_TwoActionsDirectly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"PassiveSkillBenchmark", nullptr, nullptr, nullptr, &RunPairs});
}
