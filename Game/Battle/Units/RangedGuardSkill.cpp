/*
 * Each modifier component hands the bearer a handler bound to itself, and the unit's events later
 * call that handler with values it may change in place. Hook adds or removes the same binding, so
 * a component alters nothing once it is off. The skill creates both components anew for each
 * effect it fills, from the Amount it took in Prepare.
 */
#include "Game/Battle/Units/RangedGuardSkill.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"

namespace Game
{
StatusPowerModifierComponent::StatusPowerModifierComponent(int32_t amount, bool decrease, bool percent)
{
    Amount = float(amount);
    IsDebuff = decrease;
    IsPercent = percent;
}

void StatusPowerModifierComponent::ModifyStatusPower(float& delta, float& base)
{
    // TryCount runs first, so even a flat change consults the count before it is turned away.
    if (!TryCount() || !IsPercent)
        return;
    // Amount 25 on a base of 50 gives 12.5, cut to 12; on a base of 2 it gives 0, which the next
    // line raises to 1.
    const int32_t part = TruncToInt32(Amount / 100.0f * base);
    const float change = float(part > 1 ? part : 1);
    delta += IsDebuff ? -change : change;
}

void StatusPowerModifierComponent::Hook(BattleUnit* bearer, bool on)
{
    StatModifierHook* handler = cv::Bind<&StatusPowerModifierComponent::ModifyStatusPower>(this);
    if (on)
        bearer->add_OnModifyStatusPower(handler);
    else
        bearer->remove_OnModifyStatusPower(handler);
}

cv::Str StatusPowerModifierComponent::DisplayText()
{
    const int32_t amount = TruncToInt32(Amount);
    if (!IsPercent)
        return cv::Format(CV_LIT(u"Status power {0}"), amount);
    return cv::Format(IsDebuff ? CV_LIT(u"Status power -{0}%") : CV_LIT(u"Status power +{0}%"), amount);
}

void RangedGuardModifierComponent::ModifyRangedGuard(float& value) { value += IsDebuff ? -Amount : Amount; }

void RangedGuardModifierComponent::Hook(BattleUnit* bearer, bool on)
{
    ValueModifierHook* handler = cv::Bind<&RangedGuardModifierComponent::ModifyRangedGuard>(this);
    if (on)
        bearer->add_OnModifyRangedGuard(handler);
    else
        bearer->remove_OnModifyRangedGuard(handler);
}

cv::Str RangedGuardModifierComponent::DisplayText()
{
    return cv::Format(IsDebuff ? CV_LIT(u"Ranged guard -{0}") : CV_LIT(u"Ranged guard +{0}"), TruncToInt32(Amount));
}

void RangedGuardSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    // The two flags are decrease and percent, in that order.
    effect->Attach(bearer, cv::New<StatusPowerModifierComponent>(Amount, true, true));
    effect->Attach(bearer, cv::New<RangedGuardModifierComponent>(Amount));
}
}  // namespace Game
