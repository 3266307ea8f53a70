#pragma once
// The damage calculator of one battle unit: the attacking code asks the defender's calculator to
// roll whether a plain attack is evaded and to turn an attack record and a defence record
// (Game/Player/Units/CombatRecords.h) into a DamageResult, and the calculator keeps every result it
// computed (the damage its unit received, oldest first; nothing trims it).
//
//     if (!defender->Calculator->RollEvasion(attack, defense)) {
//         Game::DamageResult* hit = defender->Calculator->Calculate(attack, defense);
//         if (hit->critical) ...;   // hit->amount is at least 1
//     }
//
// RollEvasion: only kind 1 rolls. rate = StatFormula::SharePercent (accuracy, evasion); the miss
// 100 - rate is bounded by the tunables "check_chance_max" (80) and then "check_chance_min" (20;
// the lower bound wins when the two cross), and the evade chance trunc(miss * 0.4) is rolled with
// RandomUtil::ChancePercent.
//
// Calculate, in this order (single precision, every conversion truncated toward zero):
//   1. both records' OnAgainst callbacks run and their answers are added to the records'
//      BonusPercent (the records change);
//   2. the base t by attack kind: 1 and 5 reduce the power by the defence after penetration,
//      def * (1 - penetration / 100) when penetration > 0 (StatFormula::ReduceByRatio, at least 1);
//      2 and 6 by the defence (ReduceByRatioSecond), 3 likewise (ReduceByRatioThird); 4 and 7 are
//      the power; other kinds 0;
//   3. d = (attack BonusPercent + DamageBonus) - (defence BonusPercent + Guard), when not 0 and
//      not NaN: t += trunc(d / 100 * t);
//   4. when AttributeBonus or AttributeResist is not 0: u = (AttributeBonus - AttributeResist) /
//      100 * t, attributeDelta = u, t = trunc(t + u);
//   5. only kind 1 can be critical: StatFormula::CriticalPercent (trunc(critical rate), critical
//      guard) rolled with RandomUtil::ChancePercent; a critical hit deals trunc(t * CriticalDamage
//      / 100);
//   6. amount = trunc(max(1, dealt)); baseAmount = t; the result is kept.
// A missing record gives an empty result (serial 0, amount 0) that is not kept. TestStatusChance:
// only kind 1; the chance is SharePercent (status power, status resistance) * 0.4. Main thread
// only (the rolls use the shared generator).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CombatRecords.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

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
    // Always false: no step sets it.
    bool extraFlag = false;
    // The amount before the critical multiplier.
    float baseAmount = 0;
    // What the attribute percents added (0 when that step was skipped).
    float attributeDelta = 0;
    // Always 0: no step sets it (the play controller tests it for > 0).
    float extraValue = 0;
    // The local date and time of the computation.
    System::DateTime time;
    int32_t extraCode = 0;
    CV_CLASS(DamageResult, System::Object,
             CV_NONSERIALIZED(serial, attackerKey, defenderKey, attackerSide, kind, amount, critical, extraFlag, power,
                              defenceUsed, baseAmount, attributeDelta, extraValue, time, extraCode));
};

class DamageCalculator final : public System::Object
{
public:
    int32_t resultCount = 0;
    DamageResult* lastResult = nullptr;
    cv::List<DamageResult*>* history = nullptr;

    DamageCalculator();
    // True when the defender evades the attack (only kind 1 rolls; a missing record never evades).
    bool RollEvasion(AttackInfo* attack, DefenseInfo* defense);
    // A new result, kept; an empty one (amount 0, not kept) for a missing record.
    DamageResult* Calculate(AttackInfo* attack, DefenseInfo* defense);
    static bool TestStatusChance(AttackInfo* attack, DefenseInfo* defense);

    CV_CLASS(DamageCalculator, System::Object, CV_NONSERIALIZED(resultCount, lastResult, history));
};
}  // namespace Game
