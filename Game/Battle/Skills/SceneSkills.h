#pragma once
// Three skills of the in-scene rules. Two effect-granting skills whose effects strike or shield through the play (the trigger stage,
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
// ChanceLinkSkill: Prepare resolves, takes the chance (value 1) and the most uses (value 2) and
// hooks its caster's turn start (kind 3) once, which resets the uses of the caster's current skill
// when that is a ChanceLinkSkill; each hit counts a use and, when the chance passes, the caster and
// the target become the timed effect manager's pending pair. (Hooked once per caster: a hook added
// at every preparation piled up over a long battle.)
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

class ChanceLinkSkill final : public SkillBase
{
public:
    SkillRecord* Record = nullptr;
    int32_t Chance = 0;
    int32_t UseCount = 0;
    int32_t MaxUses = 1;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    void ResetUses() { UseCount = 0; }
    bool CanUse() const { return UseCount < MaxUses; }
    CV_CLASS(ChanceLinkSkill, SkillBase, CV_NONSERIALIZED(Record, Chance, UseCount, MaxUses, resetHooked));

private:
    // The caster whose turn start resets the uses (hooked once).
    BattleUnit* resetHooked = nullptr;
    void OnTurnStarted(BattleUnit* unit, bool flag);
};
}  // namespace Game
