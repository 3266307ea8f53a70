#include "Game/Battle/BattleClasses.h"

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Flow/FieldTargetSearch.h"
#include "Game/Player/CharacterUnitModel.h"

namespace Game
{
void RegisterBattleClasses(cv::Image* image)
{
    // Element classes before the lists and arrays of them.
    cv::RegisterClass<GridCell>(image);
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
}
}  // namespace Game
