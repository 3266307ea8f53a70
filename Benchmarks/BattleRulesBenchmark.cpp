// The battle rules' benchmarks against their peers measured in the same run:
// - one damage computation with ten modifier components attached (seven on the attacker: three
//   attack power modifiers, two flat attack bonuses, a melee damage modifier and a penetration
//   override; three percent rate modifiers on the defender's defence): both units fill their hit
//   records through their hooks and the defender's calculator computes and keeps the result (its
//   history is emptied each time so that it does not grow through the run), against a plain
//   function computing the same formula on the same floats (the modifiers' arithmetic written
//   out, the same stat formulas and the same critical roll); goal: at most 3x.
// - the evasion query over ten evasion modifiers (the unit's OnModifyEvasion on a base of 55),
//   which must make no managed allocation (the managed bytes made during it are reported as a
//   counter and must be 0; the program runs on the engine, whose own operator new the heap-call
//   counter of the plain programs would replace, so C++ heap calls are not counted here), against
//   the ten shares summed in a plain loop.
// Repetitions interleave at random so that both sides of a pair see the same load.
#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdint>

#include "Benchmarks/BattleUnitFixtures.h"
#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace
{
using namespace Game;

struct RulesPair
{
    BattleUnit* attacker;
    BattleUnit* defender;
    BattleUnit* evader;
};

RulesPair& Units()
{
    static RulesPair pair = [] {
        RulesPair made{BattleBenchmarks::MakeEnemyUnit(), BattleBenchmarks::MakeEnemyUnit(), BattleBenchmarks::MakeEnemyUnit()};
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<StatModifierComponent>(false, false, true, 12.0f));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<StatModifierComponent>(false, true, true, 10.0f));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<StatModifierComponent>(true, false, true, 3.0f));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<FlatBonusModifier>(5));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<FlatBonusModifier>(5));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<SignedModifierA>(4));
        BattleBenchmarks::AttachInEffect(made.attacker, cv::New<ValueOverrideModifier>(6.0f));
        BattleBenchmarks::AttachInEffect(made.defender, cv::New<PercentRateModifier>(0, 1, 1, 15.0f));
        BattleBenchmarks::AttachInEffect(made.defender, cv::New<PercentRateModifier>(1, 1, 1, 5.0f));
        BattleBenchmarks::AttachInEffect(made.defender, cv::New<PercentRateModifier>(0, 1, 1, 1.0f));
        for (int32_t i = 0; i < 10; ++i)
            BattleBenchmarks::AttachInEffect(made.evader, cv::New<EvasionModifierComponent>(i + 1, i % 2 == 1, false));
        if (made.defender->Calculator == nullptr)
            made.defender->Calculator = cv::New<DamageCalculator>();
        return made;
    }();
    return pair;
}

DamageResult* ComputeThroughUnits(RulesPair& pair)
{
    pair.attacker->stats.PrepareAttackRecord(1);
    pair.defender->stats.PrepareDefenseRecord();
    AttackInfo* attack = pair.attacker->stats.BuildAttackInfo(1, 1, 0, 1);
    DefenseInfo* defense = pair.defender->stats.BuildDefenseInfo(1, 1);
    DamageCalculator* calculator = pair.defender->Calculator;
    calculator->history->Clear();
    return calculator->Calculate(attack, defense);
}

float PercentOf(float amount, float base)
{
    const float share = amount / 100.0f * base;
    return share > 1.0f ? share : 1.0f;
}

struct PlainDamage
{
    float baseAmount;
    int32_t amount;
};

// The same formula on the same floats, the ten modifiers' arithmetic written out.
PlainDamage ComputePlain(const float* attackerOwn, const float* side, const float* defenderOwn, float attackStat,
                         float critRate, float critDamage, float defenceStat)
{
    using SF = StatFormula;
    const float x = float(SF::Trunc(attackStat));
    const float delta = ((0.0f + 12.0f) + PercentOf(10.0f, x)) + -3.0f;
    const int32_t power = SF::Trunc(x + delta);
    float bonus = (0.0f + 5.0f) + 5.0f;
    const float penetration = attackerOwn[50] + 6.0f;
    float w = float((attackerOwn[25] > 0 ? SF::Trunc(attackerOwn[25]) : 0) + (side[25] > 0 ? SF::Trunc(side[25]) : 0));
    w = w + (0.0f + 4.0f);
    const float damageBonus = float(SF::Trunc(w));
    const float rate = float(SF::Trunc(critRate));
    const float multiplier = float(SF::Trunc(critDamage));
    const float v = defenceStat;
    const float defenceDelta = ((0.0f + PercentOf(15.0f, v)) - PercentOf(5.0f, v)) + PercentOf(1.0f, v);
    float def = float(SF::Trunc(v + defenceDelta));
    float defenceBonus = float(SF::Trunc(defenderOwn[29]));
    if (defenderOwn[30] != 0.0f)
        defenceBonus += float(SF::Trunc(defenderOwn[30]));
    const float g = defenderOwn[26] + side[26];
    const float guard = g == 0.0f ? 0.0f : float(SF::Trunc(g));
    // The attacker's answer against an enemy-driven defender.
    if (attackerOwn[41] > 0)
        bonus += float(SF::Trunc(attackerOwn[41]));
    if (penetration > 0)
        def = def * (1.0f - penetration / 100.0f);
    float t = float(SF::ReduceByRatio(power, SF::Trunc(def)));
    const float d = (bonus + damageBonus) - (defenceBonus + guard);
    if (d != 0.0f && d == d)
        t = t + float(SF::Trunc(d / 100.0f * t));
    float dealt = t;
    if (RandomUtil::ChancePercent(SF::CriticalPercent(SF::Trunc(rate), 0)))
        dealt = float(SF::Trunc(t * multiplier / 100.0f));
    return {t, SF::Trunc(dealt < 1.0f ? 1.0f : dealt)};
}

PlainDamage ComputePlainFor(RulesPair& pair)
{
    return ComputePlain(pair.attacker->Controller->GetBonuses()->values->Elements(),
                        BattleUnitList::get_Instance()->EnemyBonus->values->Elements(),
                        pair.defender->Controller->GetBonuses()->values->Elements(), pair.attacker->Attack,
                        pair.attacker->CriticalRate, pair.attacker->CriticalDamage, float(pair.defender->Defense));
}

void BM_DamageWithTenModifiers(benchmark::State& state)
{
    RulesPair& pair = Units();
    if (ComputeThroughUnits(pair)->baseAmount != ComputePlainFor(pair).baseAmount)
    {
        state.SkipWithError("the plain formula differs from the units' result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeThroughUnits(pair)->amount);
}
BENCHMARK(BM_DamageWithTenModifiers)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DamagePlainFormula(benchmark::State& state)
{
    RulesPair& pair = Units();
    for (auto _ : state)
    {
        // The inputs are read from the units again every time, as the units' path reads them.
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(ComputePlainFor(pair).amount);
    }
}
BENCHMARK(BM_DamagePlainFormula)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EvasionQueryTenModifiers(benchmark::State& state)
{
    BattleUnit* unit = Units().evader;
    const size_t managedBefore = GC_get_total_bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(BattleUnit::HookDelta(unit->OnModifyEvasion, 55.0f));
    state.counters["managed_bytes"] = static_cast<double>(GC_get_total_bytes() - managedBefore);
    if (GC_get_total_bytes() != managedBefore)
        state.SkipWithError("the evasion query allocated");
}
BENCHMARK(BM_EvasionQueryTenModifiers)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EvasionSharesInline(benchmark::State& state)
{
    float base = 55.0f;
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        float bonus = 0.0f;
        for (int32_t i = 0; i < 10; ++i)
            bonus = bonus + (i % 2 == 1 ? float(TruncToInt32(-float(i + 1) / 100.0f * base)) : float(i + 1));
        benchmark::DoNotOptimize(bonus);
        benchmark::DoNotOptimize(base);
    }
}
BENCHMARK(BM_EvasionSharesInline)->Repetitions(9)->ReportAggregatesOnly(true);

void RegisterRulesBenchmarkClasses(cv::Image* image) { Game::RegisterGameAssembly(image); }

int RunRulesPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("BattleRulesBenchmark", argc, argv,
                                     {{"BM_DamageWithTenModifiers", "BM_DamagePlainFormula"},
                                      {"BM_EvasionQueryTenModifiers", "BM_EvasionSharesInline"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv,
                             {"BattleRulesBenchmark", &RegisterRulesBenchmarkClasses, nullptr, nullptr, &RunRulesPairs});
}
