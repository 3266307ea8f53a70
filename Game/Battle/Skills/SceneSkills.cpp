#include "Game/Battle/Skills/SceneSkills.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/SkillStage.h"

namespace Game
{
namespace
{
ITriggerStage* TriggerStageOf(ISkillStage* stage)
{
    return stage == nullptr ? nullptr : cv::As<ITriggerStage>(stage->CvObject());
}
}  // namespace

EffectComponent* GuardedStrikeSkill::MakeComponent(ISkillStage* stage)
{
    const bool percent = Record != nullptr && Record->id == kPercentSkill;
    return cv::New<GuardedStrikeTrigger>(SkillId, TriggerStageOf(stage), Caster, Amount, percent, Caster->CurrentSlot);
}

void SceneLogic17::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    PrepareLevels(skill, caster);
    // The first level value is the barrier; the turns are fixed.
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(skill, caster, value1, value2);
    Amount = value1;
    Turns = kTurns;
}

EffectComponent* SceneLogic17::MakeComponent(ISkillStage* stage)
{
    return cv::New<BarrierGrantDescriptor>(Amount, TriggerStageOf(stage), Caster, Caster->IsEnemy ? 2 : 1, SkillId);
}
}  // namespace Game
