#pragma once
// Two effect-granting skills whose effects strike or shield through the play (the trigger stage,
// Game/Battle/Descriptors/TriggerStage.h, which the stage they are used on may also be; on a stage
// that is not one their components hook as usual and do nothing when raised). Both are
// TimedGrantSkills: a bearer that carries the skill's effect gets its turns renewed, nothing more.
//
//     skill             bearer   turns             component
//     GuardedStrikeSkill caster  value 1           GuardedStrikeTrigger (value 2; a percent of the blow
//                                                  for skill 312143, flat otherwise)
//     SceneLogic17      target   3 (also renewed)  BarrierGrantDescriptor (value 1, the skill id as its
//                                                  action number)
//
// No class key of the active skill factory builds them yet: the factory's cases of these skills
// are not the keys' numbers (the rows of skill 312266 and 312143 carry keys 18 and 33), and the
// ordered list that maps them belongs to the factory. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Skills/DamageSkill.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class GuardedStrikeSkill final : public TimedGrantSkill
{
public:
    static constexpr int32_t kPercentSkill = 312143;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override { PrepareLevels(skill, caster); }
    BattleUnit* BearerOf(BattleUnit*) override { return Caster; }
    // The effect's amount is its turns.
    float EffectAmount() override { return float(Turns); }
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(GuardedStrikeSkill, TimedGrantSkill);
};

class SceneLogic17 final : public TimedGrantSkill
{
public:
    static constexpr uint16_t kTurns = 3;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    EffectComponent* MakeComponent(ISkillStage* stage) override;
    CV_CLASS(SceneLogic17, TimedGrantSkill);
};
}  // namespace Game
