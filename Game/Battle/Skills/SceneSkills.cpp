#include "Game/Battle/Skills/SceneSkills.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Common/RandomUtil.h"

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

void ChanceLinkSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Record = skill;
    Resolve(skill, caster);
    Caster = caster;
    if (MaxUses != 0 && caster != nullptr && resetHooked != caster)
    {
        if (resetHooked != nullptr)
            resetHooked->RemoveKind3Handler(cv::Bind<&ChanceLinkSkill::OnTurnStarted>(this));
        caster->AddKind3Handler(cv::Bind<&ChanceLinkSkill::OnTurnStarted>(this));
        resetHooked = caster;
    }
    ActiveSkillFactory::GetLevelValues(skill, caster, Chance, MaxUses);
}

void ChanceLinkSkill::OnTurnStarted(BattleUnit* unit, bool)
{
    if (unit == nullptr)
        return;
    if (auto* current = cv::As<ChanceLinkSkill>(unit->ActiveSkill != nullptr ? unit->ActiveSkill->CvObject() : nullptr))
        current->ResetUses();
}

int32_t ChanceLinkSkill::Execute(int32_t, int32_t, GridCell, BattleUnit* attacker, BattleUnit* target, System::Object*,
                                 ISkillStage*, bool)
{
    ++UseCount;
    if (RandomUtil::ChancePercent(Chance))
        TimedEffectManager::get_Instance()->SetPair(Caster != nullptr ? Caster : attacker, target);
    return 0;
}
}  // namespace Game
