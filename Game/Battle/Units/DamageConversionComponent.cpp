/*
 * Replaces the damage a unit is about to take and answers each such hit with a recovery, and lets
 * a passive action attach that behaviour to a target.
 */
#include "Game/Battle/Units/DamageConversionComponent.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/StatusActions.h"

namespace Game
{
void DamageConversionComponent::Hook(BattleUnit* bearer, bool on)
{
    // Bound anew on each call, so unhooking relies on delegates comparing by object and method,
    // not by address.
    ValueModifierHook* handler = cv::Bind<&DamageConversionComponent::OnDamageTaken>(this);
    if (on)
    {
        bearer->add_OnModifyDamageTaken(handler);
        Bearer = bearer;
        return;
    }
    bearer->remove_OnModifyDamageTaken(handler);
    Bearer = nullptr;
}

void DamageConversionComponent::OnDamageTaken(float& value)
{
    if (Bearer == nullptr)
        return;
    // Written through the reference, so the caller carries on with Amount in place of the incoming
    // damage.
    value = Amount;
    Bearer->ApplyRecoveryRecord(cv::New<EffectRecordAction>(Bearer, RecoveryIsPercent, RecoveryAmount), false);
}
}  // namespace Game

namespace Game::Passive
{
void DamageConversionAction::Apply(BattleUnit* target)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (!AddNew)
        if (UnitEffect* found = FindOwnEffect(target))
        {
            found->set_Turns(uint16_t(Turns));
            return;
        }
    AttachAndAdd(target, MakeEffect(target, get_Source(), Turns, float(Amount)),
                 cv::New<DamageConversionComponent>(true, float(Amount)));
}

cv::Str DamageConversionAction::ToString() { return CV_LIT(u"Damage conversion"); }
}  // namespace Game::Passive
