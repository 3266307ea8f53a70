#pragma once
// The damage calculator of one battle unit: the attacking code asks the defender's calculator to
// turn an attack record and a defence record (Game/Player/CombatRecords.h) into a DamageResult,
// and keeps every result it computed (the damage its unit received, oldest first).
//
//     Game::DamageResult* hit = defender->Calculator->Calculate(attack, defense);
//     if (hit->critical) ...;   // hit->amount is at least 1
//
// Calculate: both records' OnAgainst callbacks run first and their answers are added to the
// records' BonusPercent (the records change). The base amount t by attack kind: 1 and 5 reduce
// the power by the defence after penetration (StatFormula::ReduceByRatio, at least 1); 2 and 6
// by the defence (ReduceByRatioSecond), 3 likewise (ReduceByRatioThird); 4 and 7 are the power;
// other kinds 0. The damage percent d = (attack BonusPercent + DamageBonus) - (defence BonusPercent
// + Guard) moves t by trunc(d / 100 * t). Only kind 1 can be critical: the chance is
// StatFormula::CriticalPercent (critical rate, 0), rolled with RandomUtil::ChancePercent, and a
// critical hit deals trunc(t * CriticalDamage / 100). The amount is never below 1. Single
// precision, truncation toward zero. TestStatusChance: only kind 1; the chance is SharePercent
// (status power, status resistance) * 0.4. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/CombatRecords.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class DamageResult final : public System::Object
{
public:
    // 1 for the calculator's first result, then one more each.
    int32_t serial = 0;
    int64_t attackerKey = 0, defenderKey = 0;
    int32_t attackerSide = 0;
    int32_t kind = 0;
    int32_t amount = 0;
    bool critical = false;
    float power = 0;
    float defenceUsed = 0;
    // The amount before the critical multiplier.
    float baseAmount = 0;
    CV_CLASS(DamageResult, System::Object,
             CV_NONSERIALIZED(serial, attackerKey, defenderKey, attackerSide, kind, amount, critical, power, defenceUsed,
                              baseAmount));
};

class DamageCalculator final : public System::Object
{
public:
    int32_t resultCount = 0;
    DamageResult* lastResult = nullptr;
    cv::List<DamageResult*>* history = nullptr;

    DamageCalculator();
    // A new result, kept; an empty one (amount 0, not kept) for a missing record.
    DamageResult* Calculate(AttackInfo* attack, DefenseInfo* defense);
    static bool TestStatusChance(AttackInfo* attack, DefenseInfo* defense);

    CV_CLASS(DamageCalculator, System::Object, CV_NONSERIALIZED(resultCount, lastResult, history));
};
}  // namespace Game
