#include "Game/Battle/BattleClasses.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Flow/PlayController.h"
#include "Game/Flow/FieldTargetSearch.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/PercentAmountEffect.h"
#include "Game/Battle/ChosenTargetSkill.h"
#include "Game/Battle/SmallSkills.h"
#include "Game/Battle/SkillTriggerEffect.h"
#include "Game/Battle/UnitStatusKinds.h"

namespace Game
{
void RegisterBattleClasses(cv::Image* image)
{
    // Element classes before the lists and arrays of them.
    cv::RegisterClass<GridCell>(image);
    // The effect descriptors, bases first, and their records.
    cv::RegisterClass<EffectDescriptor>(image);
    cv::RegisterClass<EffectSaveRecord>(image);
    cv::RegisterClass<BattleEventSubscription>(image);
    cv::RegisterClass<TriggerParams>(image);
    cv::RegisterClass<UnitEffect>(image);
    cv::RegisterClass<UnitStatus>(image);
    RegisterUnitStatusClasses(image);
    cv::RegisterClass<SkillCallback>(image);
    cv::RegisterClass<SkillEffectRun>(image);
    cv::RegisterClass<FieldTarget>(image);
    cv::RegisterClass<SkillAction>(image);
    cv::RegisterClass<SkillEffect>(image);
    cv::RegisterClass<BattleUnit>(image);
    cv::RegisterClass<LazySingleton<BattleUnitList>>(image);
    cv::RegisterClass<BattleUnitList>(image);
    cv::RegisterClass<LazySingleton<BattleRegistry>>(image);
    cv::RegisterClass<BattleRegistry>(image);
    cv::RegisterClass<Singleton<SkillRegistry>>(image);
    cv::RegisterClass<SkillRegistry>(image);
    cv::RegisterClass<SkillActionFactory>(image);
    cv::RegisterClass<SkillBase>(image);
    cv::RegisterClass<SkillLogic05>(image);
    cv::RegisterClass<SkillLogic06>(image);
    cv::RegisterClass<SkillLogic02>(image);
    cv::RegisterClass<ChosenTargetSkill>(image);
    cv::RegisterClass<ValueTriggerSkill>(image);
    cv::RegisterClass<SplitTargetSkill>(image);
    cv::RegisterClass<LazySingleton<MaterialEffectManager>>(image);
    cv::RegisterClass<MaterialEffectManager>(image);
    cv::RegisterClass<SkillTriggerEffect>(image);
    cv::RegisterClass<PercentAmountEffect>(image);
}
}  // namespace Game
