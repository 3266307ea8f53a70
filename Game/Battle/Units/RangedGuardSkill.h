#pragma once
// The ranged guard skill and the two components it attaches. RangedGuardSkill aims at the caster's
// side and gives each target a timed effect with a percent change of its status power
// (StatusPowerModifierComponent, a decrease, percent) and a flat raise of its ranged guard
// (RangedGuardModifierComponent), both of Amount; a target that carries the skill's effect only
// gets its turns renewed. Prepare takes Turns (value 1, kept to 16 bits) and Amount (value 2).
//
//     auto* skill = cv::New<Game::RangedGuardSkill>();
//     skill->Prepare(record, caster);
//     skill->Execute(1, 1, cell, caster, ally, nullptr, stage, false);   // 0: no damage number
//
// StatusPowerModifierComponent::ModifyStatusPower (delta, base): nothing when its once-per-effect
// count refuses or the change is not a percent; else max(1, trunc(Amount / 100 * base)), negated
// for a decrease, is added to the delta. RangedGuardModifierComponent adds Amount (negated for a
// decrease) to the bearer's ranged guard. Both are saved, loaded and reattached as every
// SavedDescriptor (Game/Battle/BattleEffects.h). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class ISkillStage;

class StatusPowerModifierComponent final : public SavedDescriptor
{
public:
    StatusPowerModifierComponent() = default;
    StatusPowerModifierComponent(int32_t amount, bool decrease, bool percent);

    void ModifyStatusPower(float& delta, float& base);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatusPowerModifierComponent, SavedDescriptor, CV_METHODS(ModifyStatusPower));
};

class RangedGuardModifierComponent final : public SavedDescriptor
{
public:
    RangedGuardModifierComponent() = default;
    explicit RangedGuardModifierComponent(int32_t amount) { Amount = float(amount); }

    void ModifyRangedGuard(float& value);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(RangedGuardModifierComponent, SavedDescriptor, CV_METHODS(ModifyRangedGuard));
};

class RangedGuardSkill final : public TimedGrantSkill
{
public:
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareOwnSide(skill, caster); }
    void AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage* stage) override;
    CV_CLASS(RangedGuardSkill, TimedGrantSkill);
};
}  // namespace Game
