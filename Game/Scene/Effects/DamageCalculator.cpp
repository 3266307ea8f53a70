/*
 * Works out the damage of one attack against one defense and makes the related chance rolls.
 * Calculate reduces the power by the defense, applies the percentage bonuses, then the attribute
 * difference and a possible critical, and records the result in the history. RollEvasion and
 * TestStatusChance are independent rolls that Calculate does not call, so the caller decides when
 * to use them.
 */
#include "Game/Scene/Effects/DamageCalculator.h"

#include "Game/Common/Conversions.h"
#include "Game/Common/MasterTable.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/CoarseClock.h"

namespace Game
{
namespace
{
GAME_ROW_TEXT(kEvadeMissMin, u"check_chance_min");
GAME_ROW_TEXT(kEvadeMissMax, u"check_chance_max");
struct MissBounds
{
    int32_t lo, hi;
};
MissBounds ReadMissBounds(ModelTable* store)
{
    return {store->GetInt(RowText(&kEvadeMissMin), 20), store->GetInt(RowText(&kEvadeMissMax), 80)};
}
constinit TunableSet<MissBounds> evadeMissBounds(&ReadMissBounds);

// The local date and time of a result: the clock's UTC time with the zone's offset, which is looked
// up again whenever the UTC minute changes (a zone changes its offset only on a minute), so the
// offset is not read through the zone for every hit.
constexpr int64_t kResultTicksPerMinute = 600000000;
// No real minute has this value, so the first call looks the offset up.
int64_t resultOffsetMinute = INT64_MIN;
int64_t resultOffsetTicks = 0;
System::DateTime ResultTime()
{
    // The coarse clock: a result's stamp needs no finer grain than milliseconds, and the precise
    // clock's read was a tenth of a hit's cost.
    const int64_t utc = cv::CoarseUtcTicksNow();
    const int64_t minute = utc / kResultTicksPerMinute;
    if (minute != resultOffsetMinute)
    {
        const System::DateTime at(utc, System::DateTimeKind::Utc);
        // Kept as local minus UTC ticks: a zone two hours ahead gives 72000000000.
        resultOffsetTicks = at.ToLocalTime().get_Ticks() - utc;
        resultOffsetMinute = minute;
    }
    return System::DateTime(utc + resultOffsetTicks, System::DateTimeKind::Local);
}
}  // namespace

DamageCalculator::DamageCalculator() : lastResult(cv::New<DamageResult>()), history(cv::New<cv::List<DamageResult*>>()) {}

// Returns true for a miss, and only kind 1 can miss. The lower bound is applied last, so it wins
// if the two bounds ever cross.
bool DamageCalculator::RollEvasion(AttackInfo* attack, DefenseInfo* defense)
{
    if (attack == nullptr || defense == nullptr || attack->Kind != 1)
        return false;
    ModelTable* store = ModelTable::get_Instance();
    const int32_t rate = StatFormula::SharePercent(attack->Accuracy, defense->Evasion, store);
    const MissBounds& bounds = evadeMissBounds.Get(store);
    int32_t miss = 100 - rate;
    if (miss > bounds.hi)
        miss = bounds.hi;
    if (miss < bounds.lo)
        miss = bounds.lo;
    // Only 0.4 of the bounded miss value counts: a rate of 70 leaves 30 and a 12 percent chance.
    // With bounds of 20 and 80 the chance stays between 8 and 32 percent.
    return RandomUtil::ChancePercent(TruncToInt32(float(miss) * 0.4f));
}

DamageResult* DamageCalculator::Calculate(AttackInfo* attack, DefenseInfo* defense)
{
    auto* result = cv::New<DamageResult>();
    // The blank result returned here gets no serial and does not enter the history.
    if (attack == nullptr || defense == nullptr)
        return result;
    // Both hooks must run before the bonuses are read below. What they return is added to the
    // records themselves and stays there after the call.
    if (attack->OnAgainst != nullptr)
        attack->BonusPercent += attack->OnAgainst->Invoke(defense);
    if (defense->OnAgainst != nullptr)
        defense->BonusPercent += defense->OnAgainst->Invoke(attack);

    result->serial = resultCount + 1;
    result->attackerKey = attack->Key;
    result->defenderKey = defense->Key;
    result->attackerSide = attack->Side;
    result->kind = attack->Kind;
    result->time = ResultTime();
    const int32_t power = attack->Power;
    float def = defense->Defense;
    float t = 0;
    switch (attack->Kind)
    {
    case 1:
    case 5:
        // Penetration removes a percentage of the defense: 25 against 200 leaves 150.
        if (attack->Penetration > 0)
            def = def * (1.0f - attack->Penetration / 100.0f);
        t = float(StatFormula::ReduceByRatio(power, StatFormula::Trunc(def)));
        break;
    case 2:
    case 6: t = float(StatFormula::ReduceByRatioSecond(power, StatFormula::Trunc(def))); break;
    case 3: t = float(StatFormula::ReduceByRatioThird(power, StatFormula::Trunc(def))); break;
    case 4:
    case 7: t = float(power); break;
    // An unlisted kind keeps t at 0 and ends with the minimum amount of 1.
    default: break;
    }
    // The percentages of each side are summed and applied once: 50 against 10 turns 200 into 280.
    // The d == d test skips a NaN.
    const float d = (attack->BonusPercent + attack->DamageBonus) - (defense->BonusPercent + defense->Guard);
    if (d != 0.0f && d == d)
        t = t + float(StatFormula::Trunc(d / 100.0f * t));
    if (defense->AttributeResist != 0.0f || attack->AttributeBonus != 0.0f)
    {
        // Works on the amount after the bonuses, so the two steps compound: a difference of 10
        // turns 280 into 308.
        const float u = (attack->AttributeBonus - defense->AttributeResist) / 100.0f * t;
        result->attributeDelta = u;
        t = float(StatFormula::Trunc(t + u));
    }
    float dealt = t;
    if (attack->Kind == 1)
    {
        const int32_t chance = StatFormula::CriticalPercent(StatFormula::Trunc(attack->CriticalRate), defense->CriticalGuard);
        if (RandomUtil::ChancePercent(chance))
        {
            // The critical value is a percentage of the whole amount, so 150 turns 308 into 462; t
            // stays unchanged for baseAmount.
            dealt = float(StatFormula::Trunc(t * attack->CriticalDamage / 100.0f));
            result->critical = true;
        }
    }
    // A recorded hit deals at least 1, even when the bonuses push the total below zero.
    result->amount = StatFormula::Trunc(dealt < 1.0f ? 1.0f : dealt);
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
    // The share is scaled by 0.4 as in RollEvasion but without bounds: 50 gives a 20 percent
    // chance.
    return RandomUtil::ChancePercent(TruncToInt32(float(share) * 0.4f));
}
}  // namespace Game
