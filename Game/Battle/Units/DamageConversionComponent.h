#pragma once
// The damage-conversion component: while it is on its bearer, the damage the bearer is about to
// take (its OnModifyDamageTaken hook) becomes the component's Amount, and the bearer recovers
// RecoveryAmount hit points (a percentage of its maximum HP when RecoveryIsPercent) through a
// recovery record (BattleUnit::ApplyRecoveryRecord: nothing for a bearer that is not active).
//
//     auto* conversion = cv::New<Game::DamageConversionComponent>(true, 10.0f);   // Amount 0
//     effect->Attach(unit, conversion);   // a hit of any size deals 0 and heals 10 % of max HP
//
// The constructor leaves Amount at 0 (a save record may carry another). Tick answers 1 while the
// component is on a bearer (the bearer loses its turn) and 2 once it is off. A SavedDescriptor: its
// amount, flags and count are saved as JSON text with the bearer's key, and Reattach hooks it onto
// the unit of that key again (nothing when the battle has none). A hook call after Remove changes
// nothing.
//
// DamageConversionAction (source, ignored, amount) is the passive skills' modifier action that
// gives a unit this component: a target that carries an effect of the action's id only has its
// turns renewed (unless AddNew); otherwise a new effect of Turns turns and the amount carries a
// component recovering Amount percent of the maximum HP. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;

class DamageConversionComponent final : public SavedDescriptor
{
public:
    BattleUnit* Bearer = nullptr;
    bool RecoveryIsPercent = false;
    float RecoveryAmount = 0;

    DamageConversionComponent() = default;
    DamageConversionComponent(bool recoveryIsPercent, float recoveryAmount)
        : RecoveryIsPercent(recoveryIsPercent), RecoveryAmount(recoveryAmount)
    {
    }
    void Hook(BattleUnit* bearer, bool on) override;
    int32_t Tick() override { return Bearer != nullptr ? 1 : 2; }
    cv::Str DisplayText() override { return cv::EmptyString(); }
    void OnDamageTaken(float& value);
    CV_CLASS(DamageConversionComponent, SavedDescriptor, CV_NONSERIALIZED(Bearer, RecoveryIsPercent, RecoveryAmount),
             CV_METHODS(OnDamageTaken));
};
}  // namespace Game

namespace Game::Passive
{
class DamageConversionAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 0;

    DamageConversionAction() = default;
    DamageConversionAction(BattleUnit* source, int32_t ignored, int32_t amount) : SkillAction(source), Amount(amount)
    {
        (void)ignored;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(DamageConversionAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};
}  // namespace Game::Passive
