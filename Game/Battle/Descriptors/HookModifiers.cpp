/*
 * Effect components that hook into a bearer's computed values: Apply subscribes the shared Modify
 * of the base class, Remove unsubscribes it, and the bearer's hook calls it in between. Stat
 * modifiers add their share to a separate delta and only read the base, while value modifiers
 * change the value itself. Amount holds the size of the change and IsDebuff its direction, for the
 * arithmetic and the display text alike.
 */
#include "Game/Battle/Descriptors/HookModifiers.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The text of a change: "<name> +n" / "-n", with "%" for a percent.
cv::Str ChangeText(cv::Str name, float amount, bool decrease, bool percent)
{
    // The number is cut toward zero for display: 12.7 as a percent increase reads "+12%".
    return cv::Format(percent ? CV_LIT(u"{0} {1}{2}%") : CV_LIT(u"{0} {1}{2}"), name,
                      decrease ? CV_LIT(u"-") : CV_LIT(u"+"), TruncToInt32(amount));
}
}  // namespace

StatHookModifier::StatHookModifier(int32_t amount, bool decrease, bool percent) : IsPercent(percent)
{
    Amount = float(amount);
    IsDebuff = decrease;
}

void StatHookModifier::Modify(float& delta, float& base)
{
    // The gate comes before any arithmetic, so a refused query leaves delta as it was.
    if (!TryCount())
        return;
    float change = Amount;
    if (IsPercent)
    {
        // With Amount 15 and a base of 50 the share is 7.5, cut to 7. With Amount 5 and a base of
        // 10 it is 0.5, cut to 0 and then raised to 1, so a small or zero base still yields a
        // point.
        const int32_t part = TruncToInt32(Amount / 100.0f * base);
        change = float(part > 1 ? part : 1);
    }
    delta += IsDebuff ? -change : change;
}

void ValueHookModifier::Modify(float& value)
{
    if (!TryCount())
        return;
    value += IsDebuff ? -Amount : Amount;
}

void CriticalRateModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->add_OnModifyCriticalRate(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
// Remove binds a new delegate, so the unsubscribing relies on a match by method and object; the
// method and cast here must stay the same as in Apply.
void CriticalRateModifierComponent::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->remove_OnModifyCriticalRate(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
cv::Str CriticalRateModifierComponent::DisplayText() { return ChangeText(CV_LIT(u"Critical rate"), Amount, IsDebuff, IsPercent); }

void CriticalDamageModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->add_OnModifyCriticalDamage(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
void CriticalDamageModifierComponent::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->remove_OnModifyCriticalDamage(cv::Bind<&StatHookModifier::Modify>(static_cast<StatHookModifier*>(this)));
}
cv::Str CriticalDamageModifierComponent::DisplayText()
{
    return ChangeText(CV_LIT(u"Critical damage"), Amount, IsDebuff, IsPercent);
}

// The guard and recovery hooks pass a single value, hence the binding to ValueHookModifier's
// Modify.
void MeleeGuardModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->add_OnModifyMeleeGuard(cv::Bind<&ValueHookModifier::Modify>(static_cast<ValueHookModifier*>(this)));
}
void MeleeGuardModifierComponent::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->remove_OnModifyMeleeGuard(cv::Bind<&ValueHookModifier::Modify>(static_cast<ValueHookModifier*>(this)));
}
cv::Str MeleeGuardModifierComponent::DisplayText() { return ChangeText(CV_LIT(u"Melee guard"), Amount, IsDebuff, false); }

void RecoveryModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->add_OnModifyRecovery(cv::Bind<&ValueHookModifier::Modify>(static_cast<ValueHookModifier*>(this)));
}
void RecoveryModifierComponent::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        bearer->remove_OnModifyRecovery(cv::Bind<&ValueHookModifier::Modify>(static_cast<ValueHookModifier*>(this)));
}
// The percent sign belongs to the text only: an Amount of 20 reads "+20%", and Modify adds 20 to
// the value without scaling it.
cv::Str RecoveryModifierComponent::DisplayText() { return ChangeText(CV_LIT(u"Recovery"), Amount, IsDebuff, true); }
}  // namespace Game
