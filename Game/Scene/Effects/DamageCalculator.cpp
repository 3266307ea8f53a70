#include "Game/Scene/Effects/DamageCalculator.h"

#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/StatFormula.h"

namespace Game
{
DamageCalculator::DamageCalculator() : lastResult(cv::New<DamageResult>()), history(cv::New<cv::List<DamageResult*>>()) {}

DamageResult* DamageCalculator::Calculate(AttackInfo* attack, DefenseInfo* defense)
{
    auto* result = cv::New<DamageResult>();
    if (attack == nullptr || defense == nullptr)
        return result;
    if (attack->OnAgainst != nullptr)
        attack->BonusPercent += attack->OnAgainst->Invoke(defense);
    if (defense->OnAgainst != nullptr)
        defense->BonusPercent += defense->OnAgainst->Invoke(attack);

    result->serial = resultCount + 1;
    result->attackerKey = attack->Key;
    result->defenderKey = defense->Key;
    result->attackerSide = attack->Side;
    result->kind = attack->Kind;
    const int32_t power = attack->Power;
    float def = defense->Defense;
    float t = 0;
    switch (attack->Kind)
    {
    case 1:
    case 5:
        if (attack->Penetration > 0)
            def = def * (1.0f - attack->Penetration / 100.0f);
        t = float(StatFormula::ReduceByRatio(power, TruncToInt32(def)));
        break;
    case 2:
    case 6: t = float(StatFormula::ReduceByRatioSecond(power, TruncToInt32(def))); break;
    case 3: t = float(StatFormula::ReduceByRatioThird(power, TruncToInt32(def))); break;
    case 4:
    case 7: t = float(power); break;
    default: break;
    }
    const float d = (attack->BonusPercent + attack->DamageBonus) - (defense->BonusPercent + defense->Guard);
    if (d != 0.0f && d == d)
        t = t + float(TruncToInt32(d / 100.0f * t));
    float dealt = t;
    if (attack->Kind == 1)
    {
        const int32_t chance = StatFormula::CriticalPercent(TruncToInt32(attack->CriticalRate), 0);
        if (RandomUtil::ChancePercent(chance))
        {
            dealt = float(TruncToInt32(t * attack->CriticalDamage / 100.0f));
            result->critical = true;
        }
    }
    result->amount = TruncToInt32(dealt < 1.0f ? 1.0f : dealt);
    result->power = float(power);
    result->defenceUsed = def;
    result->baseAmount = t;
    lastResult = result;
    history->Add(result);
    ++resultCount;
    return result;
}

bool DamageCalculator::TestStatusChance(AttackInfo* attack, DefenseInfo* defense)
{
    if (attack == nullptr || defense == nullptr || attack->Kind != 1)
        return false;
    const int32_t share = StatFormula::SharePercent(attack->StatusPower, defense->StatusResistance);
    return RandomUtil::ChancePercent(TruncToInt32(float(share) * 0.4f));
}
}  // namespace Game
