// The battle unit's benchmarks against their peers measured in the same run:
// - raising a unit event kind (kind 9, RaiseKind9) with eight subscribed handlers, eight methods
//   bound to eight objects, through the unit's handler table, against invoking one cv::Delegate
//   whose invocation list holds the same eight methods; goal: at most 1.5x.
// - filling one hit's attack and defence records through the battle units' modifier hooks, with
//   four modifier effects attached (two stat modifier components on the attacker's attack power,
//   one on its critical rate, one on the defender's defence), against the same arithmetic written
//   inline over the same bonus entries; goal: at most 3x.
// Repetitions interleave at random so that both sides of a pair see the same load.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/BattleUnitFixtures.h"
#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace Game
{
// A component that raises a stat hook by a fixed amount (the critical rate's and the defence's).
class FlatHookComponent final : public EffectComponent
{
public:
    bool defense = false;
    void Modify(float& delta, float&) { delta += Amount; }
    void Apply(BattleUnit* owner) override
    {
        StatModifierHook* handler = cv::Bind<&FlatHookComponent::Modify>(this);
        if (defense)
            owner->add_OnModifyDefense(handler);
        else
            owner->add_OnModifyCriticalRate(handler);
    }
    CV_CLASS(FlatHookComponent, EffectComponent, CV_NONSERIALIZED(defense));
};

// A subscriber: each counts the calls it gets.
class EventSink final : public System::Object
{
public:
    int64_t calls = 0;
    void OnPair(BattleUnit* unit, BattleUnit* other) { calls += (unit != nullptr) + (other != nullptr); }
    CV_CLASS(EventSink, System::Object, CV_NONSERIALIZED(calls), CV_METHODS(OnPair));
};

}  // namespace Game

namespace
{
using namespace Game;

struct Pair
{
    BattleUnit* attacker;
    BattleUnit* defender;
};

Pair& Prepared()
{
    static Pair pair = [] {
        Pair made{BattleBenchmarks::MakeEnemyUnit(), BattleBenchmarks::MakeEnemyUnit()};
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<StatModifierComponent>(false, false, true, 12.0f));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<StatModifierComponent>(false, true, true, 10.0f));
        auto* rate = cv::New<FlatHookComponent>();
        rate->Amount = 5.0f;
        BattleBenchmarks::AttachInEffect(made.attacker, rate);
        auto* guard = cv::New<FlatHookComponent>();
        guard->Amount = -8.0f;
        guard->defense = true;
        BattleBenchmarks::AttachInEffect(made.defender, guard);
        return made;
    }();
    return pair;
}

void BM_RecordsThroughHooks(benchmark::State& state)
{
    Pair& pair = Prepared();
    for (auto _ : state)
    {
        pair.attacker->stats.PrepareAttackRecord(1);
        pair.defender->stats.PrepareDefenseRecord();
        AttackInfo* attack = pair.attacker->stats.BuildAttackInfo(1, 1, 0, 1);
        DefenseInfo* defense = pair.defender->stats.BuildDefenseInfo(1, 1);
        benchmark::DoNotOptimize(attack->Power + defense->Defense);
    }
}
BENCHMARK(BM_RecordsThroughHooks)->Repetitions(9)->ReportAggregatesOnly(true);

// The same values from the same entries, the modifiers' arithmetic written out.
void BM_RecordsInline(benchmark::State& state)
{
    struct Values
    {
        float attack, critRate, critDamage, statusPower, statusResistance, defense;
        float* own;
        float* side;
        int64_t key;
    };
    Pair& pair = Prepared();
    auto values = [](BattleUnit* unit) {
        return Values{unit->Attack,
                      unit->CriticalRate,
                      unit->CriticalDamage,
                      unit->StatusPower,
                      unit->StatusResistance,
                      float(unit->Defense),
                      unit->Controller->GetBonuses()->values->Elements(),
                      BattleUnitList::get_Instance()->EnemyBonus->values->Elements(),
                      unit->GetControllerData()};
    };
    AttackInfo attack;
    DefenseInfo defense;
    for (auto _ : state)
    {
        // The inputs are read from the units again every hit, as the hooked path reads them.
        benchmark::ClobberMemory();
        const Values a = values(pair.attacker), d = values(pair.defender);
        attack.Key = a.key, attack.Side = 2, attack.Kind = 1;
        attack.StatusPower = TruncToInt32(a.statusPower);
        defense.Key = d.key, defense.Side = 2;
        defense.StatusResistance = TruncToInt32(d.statusResistance);
        attack.CriticalRate = float(TruncToInt32(a.critRate)) + float(TruncToInt32(5.0f));
        attack.CriticalDamage = float(TruncToInt32(a.critDamage));
        attack.BonusPercent = 0.0f;
        attack.Penetration = a.own[50];
        const float melee = (a.own[25] > 0 ? float(TruncToInt32(a.own[25])) : 0.0f) +
                            (a.side[25] > 0 ? float(TruncToInt32(a.side[25])) : 0.0f);
        attack.DamageBonus = float(TruncToInt32(melee));
        attack.Distance = 1;
        const float base = float(TruncToInt32(a.attack));
        const float share = 10.0f / 100.0f * base;
        attack.Power = TruncToInt32(base + 12.0f + (share > 1.0f ? share : 1.0f));
        defense.Level = 1;
        defense.Defense = float(TruncToInt32(d.defense - 8.0f));
        defense.BonusPercent = float(TruncToInt32(d.own[29]));
        const float guard = d.own[26] + d.side[26];
        defense.Guard = guard == 0.0f ? 0.0f : float(TruncToInt32(guard));
        benchmark::DoNotOptimize(attack.Power + defense.Defense);
    }
}
BENCHMARK(BM_RecordsInline)->Repetitions(9)->ReportAggregatesOnly(true);


constexpr int32_t kHandlers = 8;

struct EventFixture
{
    BattleUnit* unit = nullptr;
    BattleUnit* other = nullptr;
    UnitPairHandler* combined = nullptr;
};

EventFixture& EventUnits()
{
    static EventFixture fixture = [] {
        EventFixture f;
        f.unit = cv::New<BattleUnit>();
        f.other = cv::New<BattleUnit>();
        for (int32_t i = 0; i < kHandlers; ++i)
        {
            auto* sink = cv::New<EventSink>();
            f.unit->AddKind9Handler(cv::Bind<&EventSink::OnPair>(sink));
            f.combined = UnitPairHandler::Combine(f.combined, cv::Bind<&EventSink::OnPair>(sink));
        }
        return f;
    }();
    return fixture;
}

void BM_RaiseKindWithEightHandlers(benchmark::State& state)
{
    EventFixture& f = EventUnits();
    for (auto _ : state)
    {
        f.unit->RaiseKind9(f.other, f.unit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RaiseKindWithEightHandlers)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DelegateOfEightMethods(benchmark::State& state)
{
    EventFixture& f = EventUnits();
    for (auto _ : state)
    {
        f.combined->Invoke(f.other, f.unit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DelegateOfEightMethods)->Repetitions(9)->ReportAggregatesOnly(true);

void RegisterBenchmarkClasses(cv::Image* image)
{
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<FlatHookComponent>(image);
    cv::RegisterClass<EventSink>(image);
}

int RunPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("BattleUnitBenchmark", argc, argv,
                                     {{"BM_RaiseKindWithEightHandlers", "BM_DelegateOfEightMethods"},
                                      {"BM_RecordsThroughHooks", "BM_RecordsInline"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"BattleUnitBenchmark", &RegisterBenchmarkClasses, nullptr, nullptr, &RunPairs});
}
