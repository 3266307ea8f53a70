/*
 * Changes numbers a battle unit computes, such as attack, defence or damage taken, through
 * handlers placed on the unit's modifier hooks. Hook only joins or removes a handler; the work
 * happens later, when the unit raises the hook and the handler writes its change through the
 * reference it is given. Stat handlers get a delta and a base and alter only the delta, while
 * value handlers alter one value directly. The sign, percent and event flags live in the shared
 * base and are saved with it, so a restored modifier acts as it did before.
 */
#include "Game/Battle/Descriptors/QueryModifiers.h"

#include "Game/Battle/BattleUnit.h"

namespace Game
{
namespace
{
// Max(1, amount percent of the base): a percent change is at least one point.
float PercentOfBase(float amount, float base)
{
    // With amount 10, a base of 250 gives 25, while a base of 5 gives 0.5 and is raised to 1. A
    // zero or negative share also becomes 1.
    const float share = amount / 100.0f * base;
    return share > 1.0f ? share : 1.0f;
}

// The add and take methods are template arguments, so each call site names both and must name the
// same event twice. The flag then picks one of them at run time.
template <void (BattleUnit::*Add)(StatModifierHook*), void (BattleUnit::*Take)(StatModifierHook*)>
void JoinModifierHook(BattleUnit* bearer, bool on, StatModifierHook* handler)
{
    (bearer->*(on ? Add : Take))(handler);
}

// The same for hooks that pass a single value; the handler type in the method signatures selects
// this overload.
template <void (BattleUnit::*Add)(ValueModifierHook*), void (BattleUnit::*Take)(ValueModifierHook*)>
void JoinModifierHook(BattleUnit* bearer, bool on, ValueModifierHook* handler)
{
    (bearer->*(on ? Add : Take))(handler);
}
}  // namespace

StatModifierComponent::StatModifierComponent(bool decrease, bool percent, bool usesAttackHook, float amount)
{
    IsDebuff = decrease;
    IsPercent = percent;
    EventFlag = usesAttackHook;
    Amount = amount;
}

void StatModifierComponent::Modify(float& delta, float& base)
{
    // A refused query leaves the delta as it came in.
    if (!TryCount())
        return;
    // The sign is applied after the floor of one, so a percent decrease also takes at least one
    // point. For example, a 20 percent decrease on base 300 gives d = 60 and moves a delta of 15
    // to -45.
    const float d = IsPercent ? PercentOfBase(Amount, base) : Amount;
    delta = delta + (IsDebuff ? -d : d);
}

void StatModifierComponent::Hook(BattleUnit* bearer, bool on)
{
    StatModifierHook* handler = cv::Bind<&StatModifierComponent::Modify>(this);
    // The flag is read again on removal, so it must not change while the handler is hooked, or the
    // removal would go to the other event. Load therefore belongs before hooking.
    if (EventFlag)
        JoinModifierHook<&BattleUnit::add_OnModifyAttack, &BattleUnit::remove_OnModifyAttack>(bearer, on, handler);
    else
        JoinModifierHook<&BattleUnit::add_OnModifySkillPower, &BattleUnit::remove_OnModifySkillPower>(bearer, on, handler);
}

cv::Str StatModifierComponent::DisplayText()
{
    if (IsPercent)
        return IsDebuff ? CV_LIT(u"Attack down (percent)") : CV_LIT(u"Attack up (percent)");
    return IsDebuff ? CV_LIT(u"Attack down") : CV_LIT(u"Attack up");
}

PercentRateModifier::PercentRateModifier(int32_t negative, int32_t percent, int32_t eventFlag, float amount)
{
    IsDebuff = negative != 0;
    IsPercent = percent != 0;
    EventFlag = eventFlag != 0;
    Amount = amount;
}

void PercentRateModifier::Modify(float& delta, float& base)
{
    if (!TryCount())
        return;
    // With amount 10 and base 80, d is 8: a delta of 5 becomes 13, or -3 when negative.
    const float d = IsPercent ? PercentOfBase(Amount, base) : 0.0f;
    delta = IsDebuff ? delta - d : delta + d;
}

void PercentRateModifier::Hook(BattleUnit* bearer, bool on)
{
    StatModifierHook* handler = cv::Bind<&PercentRateModifier::Modify>(this);
    // As in StatModifierComponent, the flag must hold the same value at removal as when the
    // handler was joined.
    if (EventFlag)
        JoinModifierHook<&BattleUnit::add_OnModifyDefense, &BattleUnit::remove_OnModifyDefense>(bearer, on, handler);
    else
        JoinModifierHook<&BattleUnit::add_OnModifyMagicDefense, &BattleUnit::remove_OnModifyMagicDefense>(bearer, on, handler);
}

// For example, a percent increase with the event flag set gives 4 + 0 + 1 = 5, the text for
// defence up in percent.
cv::Str PercentRateModifier::DisplayText()
{
    // By the event flag, then 2 x (percent clear) + (negative clear).
    switch ((EventFlag ? 4 : 0) + 2 * (IsPercent ? 0 : 1) + (IsDebuff ? 0 : 1))
    {
    case 0: return CV_LIT(u"Magic defence down (percent)");
    case 1: return CV_LIT(u"Magic defence up (percent)");
    case 2: return CV_LIT(u"Magic defence down");
    case 3: return CV_LIT(u"Magic defence up");
    case 4: return CV_LIT(u"Defence down (percent)");
    case 5: return CV_LIT(u"Defence up (percent)");
    case 6: return CV_LIT(u"Defence down");
    // Reached only by 4 + 2 + 1 = 7, the largest sum; as the default it also makes every path
    // return a text.
    default: return CV_LIT(u"Defence up");
    }
}

void FlatBonusModifier::Modify(float& value)
{
    if (TryCount())
        value = value + Amount;
}

void FlatBonusModifier::Hook(BattleUnit* bearer, bool on)
{
    JoinModifierHook<&BattleUnit::add_OnModifyAttackBonus, &BattleUnit::remove_OnModifyAttackBonus>(
        bearer, on, cv::Bind<&FlatBonusModifier::Modify>(this));
}

cv::Str FlatBonusModifier::DisplayText() { return CV_LIT(u"Damage bonus"); }

void SignedModifier::Modify(float& value)
{
    // With amount 30, a value of 100 becomes 130, or 70 when negative.
    if (TryCount())
        value = IsDebuff ? value - Amount : value + Amount;
}

void SignedModifierA::Hook(BattleUnit* bearer, bool on)
{
    // Modify belongs to the shared base, so the object is cast to that type to match the bound
    // method.
    JoinModifierHook<&BattleUnit::add_OnModifyMeleeDamage, &BattleUnit::remove_OnModifyMeleeDamage>(
        bearer, on, cv::Bind<&SignedModifier::Modify>(static_cast<SignedModifier*>(this)));
}

cv::Str SignedModifierA::DisplayText() { return IsDebuff ? CV_LIT(u"Battle power down") : CV_LIT(u"Battle power up"); }

void SignedModifierB::Hook(BattleUnit* bearer, bool on)
{
    JoinModifierHook<&BattleUnit::add_OnModifyDamageTaken, &BattleUnit::remove_OnModifyDamageTaken>(
        bearer, on, cv::Bind<&SignedModifier::Modify>(static_cast<SignedModifier*>(this)));
}

cv::Str SignedModifierB::DisplayText() { return IsDebuff ? CV_LIT(u"Battle power up") : CV_LIT(u"Battle power down"); }

// The incoming value is discarded, so whatever it held before this call is lost.
void ValueOverrideModifier::Modify(float& value) { value = GetAmount(); }

void ValueOverrideModifier::Hook(BattleUnit* bearer, bool on)
{
    JoinModifierHook<&BattleUnit::add_OnModifyPenetration, &BattleUnit::remove_OnModifyPenetration>(
        bearer, on, cv::Bind<&ValueOverrideModifier::Modify>(this));
    // Set only while hooked, so Unit does not keep pointing at a former bearer after removal.
    Unit = on ? bearer : nullptr;
}

void FlatQueryModifier::Modify(float& value)
{
    // The amount comes from GetAmount, and only once the gate has passed, where FlatBonusModifier
    // reads the field itself.
    if (TryCount())
        value = value + GetAmount();
}

void FlatQueryModifier::Hook(BattleUnit* bearer, bool on)
{
    JoinModifierHook<&BattleUnit::add_OnModifyDefenseBonus, &BattleUnit::remove_OnModifyDefenseBonus>(
        bearer, on, cv::Bind<&FlatQueryModifier::Modify>(this));
}
}  // namespace Game
