// The skill registry's benchmarks against their peers measured in the same run:
//   - building the passive effects of a 30-unit battle through the registry (two effects a unit,
//     one of a chance-gated attack trigger into a status action, one of an attack trigger with a
//     predicate into two stat entry actions, each attached to its unit and then disposed), against
//     constructing the same effects with the same triggers, gate, predicate and actions by hand;
//     goal: at most 3x;
//   - running the 61 bonus appliers on a character unit's stat bonus record, against the same
//     record's 51 values raised by a float each written inline; goal: at most 2x.
// Repetitions interleave at random so that both sides of a pair see the same load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/FactoryCallbacks.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;

constexpr int32_t kEnemyRow = 414001;
constexpr int32_t kUnits = 30;

struct Fixture
{
    std::vector<BattleUnit*> units;
    SkillRecord* gated = nullptr;     // factory 9's key
    SkillRecord* predicate = nullptr; // factory 24's key
    CharacterUnitModel* model = nullptr;
    SkillRecord* bonus = nullptr;
};

SkillRecord* Record(int32_t id, const char* key)
{
    auto* record = cv::New<SkillRecord>();
    record->id = id;
    record->logicKey = cv::Str(key);
    record->mainBase = 12, record->mainGrowth = 2, record->subBase = 6, record->subGrowth = 1;
    return record;
}

Fixture& Prepared()
{
    static Fixture fixture = [] {
        Fixture f;
        for (int32_t i = 0; i < kUnits; ++i)
        {
            auto* unit = cv::New<BattleUnit>();
            unit->SetController(EnemyUnitModel::Create(0, kEnemyRow));
            unit->IsEnemy = true;
            unit->stats.RefreshStats();
            cv::NewStrongHandle(unit);
            f.units.push_back(unit);
        }
        f.gated = Record(9401, "enemy_logic_04");
        f.predicate = Record(9402, "enemy_logic_05");
        cv::NewStrongHandle(f.gated);
        cv::NewStrongHandle(f.predicate);
        f.model = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        cv::NewStrongHandle(f.model);
        f.bonus = Record(9403, "bonus");
        cv::NewStrongHandle(f.bonus);
        return f;
    }();
    return fixture;
}

void BM_RegistryBuildsTheBattlesEffects(benchmark::State& state)
{
    Fixture& f = Prepared();
    SkillRegistry* registry = SkillRegistry::get_Instance();
    for (auto _ : state)
    {
        for (BattleUnit* unit : f.units)
        {
            SkillEffect* gated = registry->CreateEffect(f.gated, unit, 3, 2);
            SkillEffect* predicate = registry->CreateEffect(f.predicate, unit, 3, 2);
            benchmark::DoNotOptimize(predicate);
            gated->Dispose();
            predicate->Dispose();
        }
    }
}
BENCHMARK(BM_RegistryBuildsTheBattlesEffects)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EffectsBuiltByHand(benchmark::State& state)
{
    Fixture& f = Prepared();
    for (auto _ : state)
    {
        for (BattleUnit* unit : f.units)
        {
            SkillEffect* gated = SkillEffect::Create(f.gated, nullptr, unit, 3, 2);
            auto* attack = cv::New<AttackTrigger>(cv::Bind<&SkillEffect::TargetEventUnitSecond>(gated));
            gated->AddTrigger(attack);
            attack->Gate = cv::New<TriggerGate>(gated->Value1, f.gated);
            auto* status = cv::New<Passive::Status10Action>(unit);
            status->Turns = gated->Value2;
            gated->AddAction(status);
            gated->AttachTriggers(nullptr);

            auto* capture = cv::New<Passive::TableCapture>();
            capture->Record = f.predicate;
            capture->Holder = unit;
            SkillEffect* predicate = SkillEffect::Create(f.predicate, nullptr, unit, 3, 2);
            capture->Effect = predicate;
            auto* hit = cv::New<AttackTrigger>(cv::Bind<&SkillEffect::TargetHolderOfPair>(predicate));
            hit->Predicate = cv::Bind<&Passive::TableCapture::HpPercentAtMost>(capture);
            predicate->AddTrigger(hit);
            auto* first = cv::New<Passive::StatEntryAction>(unit, true);
            first->Amount = float(predicate->Value2);
            auto* second = cv::New<Passive::StatEntryAction>(unit, true);
            second->Amount = float(predicate->Value2);
            second->UseFirstEvent = false;
            predicate->AddAction(first);
            predicate->AddAction(second);
            predicate->AttachTriggers(nullptr);
            benchmark::DoNotOptimize(predicate);
            gated->Dispose();
            predicate->Dispose();
        }
    }
}
BENCHMARK(BM_EffectsBuiltByHand)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SixtyOneAppliers(benchmark::State& state)
{
    Fixture& f = Prepared();
    for (auto _ : state)
    {
        for (int32_t entry = 1; entry <= 61; ++entry)
            SkillRegistry::RunApplier(entry, f.model, f.bonus, 3);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SixtyOneAppliers)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FiftyOneAdditionsInline(benchmark::State& state)
{
    Fixture& f = Prepared();
    StatBlock* bonuses = f.model->GetBonuses();
    float amounts[StatBlock::kCount];
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        amounts[i] = 0.5f + float(i);
    for (auto _ : state)
    {
        float* values = &(*bonuses->values)[0];
        for (int32_t i = 0; i < StatBlock::kCount; ++i)
            values[i] += amounts[i];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FiftyOneAdditionsInline)->Repetitions(9)->ReportAggregatesOnly(true);

int RunPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("SkillRegistryBenchmark", argc, argv,
                                     {{"BM_RegistryBuildsTheBattlesEffects", "BM_EffectsBuiltByHand"},
                                      {"BM_SixtyOneAppliers", "BM_FiftyOneAdditionsInline"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"SkillRegistryBenchmark", nullptr, nullptr, nullptr, &RunPairs});
}
