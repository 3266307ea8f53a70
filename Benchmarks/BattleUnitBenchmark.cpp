// Filling one hit's attack and defence records through the battle units' modifier hooks, with
// four modifier effects attached (two stat modifier components on the attacker's attack power, one
// on its critical rate, one on the defender's defence). Goal: at most 3x the same arithmetic
// written inline over the same bonus entries, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/EnemyUnitModel.h"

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

}  // namespace Game

namespace
{
using namespace Game;

constexpr int32_t kEnemyRow = 414001;

struct Pair
{
    BattleUnit* attacker;
    BattleUnit* defender;
};

BattleUnit* MakeUnit()
{
    auto* unit = cv::New<BattleUnit>();
    unit->SetController(EnemyUnitModel::Create(0, kEnemyRow));
    unit->IsEnemy = true;
    unit->RefreshStats();
    unit->Attack = 120.0f;
    unit->Defense = 40;
    unit->CriticalRate = 12.0f;
    unit->CriticalDamage = 150.0f;
    StatBlock* own = unit->Controller->GetBonuses();
    (*own->values)[25] = 3.0f, (*own->values)[29] = 5.0f, (*own->values)[50] = 10.0f;
    return unit;
}

void AddModifier(BattleUnit* unit, EffectComponent* component)
{
    auto* effect = cv::New<UnitEffect>(1, 0, unit, cv::Bind<&BattleUnit::OnEffectRemoved>(unit), nullptr, 3, 3.0f);
    effect->Attach(unit, component);
    unit->AddEffect(effect);
}

Pair& Prepared()
{
    static Pair pair = [] {
        Pair made{MakeUnit(), MakeUnit()};
        AddModifier(made.attacker, cv::New<StatModifierComponent>(false, false, true, 12.0f));
        AddModifier(made.attacker, cv::New<StatModifierComponent>(false, true, true, 10.0f));
        auto* rate = cv::New<FlatHookComponent>();
        rate->Amount = 5.0f;
        AddModifier(made.attacker, rate);
        auto* guard = cv::New<FlatHookComponent>();
        guard->Amount = -8.0f;
        guard->defense = true;
        AddModifier(made.defender, guard);
        return made;
    }();
    return pair;
}

void BM_RecordsThroughHooks(benchmark::State& state)
{
    Pair& pair = Prepared();
    for (auto _ : state)
    {
        pair.attacker->PrepareAttackRecord(1);
        pair.defender->PrepareDefenseRecord();
        AttackInfo* attack = pair.attacker->BuildAttackInfo(1, 1, 0, 1);
        DefenseInfo* defense = pair.defender->BuildDefenseInfo(1, 1);
        benchmark::DoNotOptimize(attack->Power + defense->Defense);
    }
}
BENCHMARK(BM_RecordsThroughHooks)->Unit(benchmark::kNanosecond);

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
BENCHMARK(BM_RecordsInline)->Unit(benchmark::kNanosecond);

void RegisterBenchmarkClasses(cv::Image* image)
{
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<FlatHookComponent>(image);
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"BattleUnitBenchmark", &RegisterBenchmarkClasses});
}
