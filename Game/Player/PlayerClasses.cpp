#include "Game/Player/PlayerClasses.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterSkinRegistry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/PlayerProfile.h"
#include "Game/Player/SkillCalculator.h"
#include "Game/Player/StartupRecords.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Server/CharacterBondTracker.h"
#include "Game/Server/ListEntry.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/StatFormula.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
void RegisterPlayerClasses(cv::Image* image)
{
    cv::RegisterClass<UserUnitData>(image);
    cv::RegisterClass<StatFormula>(image);
    cv::RegisterClass<Singleton<ModelTable>>(image);
    cv::RegisterClass<ModelTable>(image);
    cv::RegisterClass<BondEntry>(image);
    cv::RegisterClass<Singleton<CharacterBondTracker>>(image);
    cv::RegisterClass<CharacterBondTracker>(image);
    cv::RegisterClass<LazySingleton<PlayerProfile>>(image);
    cv::RegisterClass<PlayerProfile>(image);
    cv::RegisterClass<RewardKinds>(image);
    cv::RegisterClass<UserValueEntry>(image);
    cv::RegisterClass<UserValueRecord>(image);
    cv::RegisterClass<UserValueFormatter>(image);
    cv::RegisterClass<ListEntry>(image);
    cv::RegisterClass<RequestParams>(image);
    cv::RegisterClass<SkinEntry>(image);
    cv::RegisterClass<SkinBonusEntry>(image);
    cv::RegisterClass<LazySingleton<CharacterSkinRegistry>>(image);
    cv::RegisterClass<CharacterSkinRegistry>(image);
    cv::RegisterClass<CharacterUnitModel>(image);
    // After the unit models: the roster holds a list of them.
    cv::RegisterClass<LazySingleton<UnitRosterManager>>(image);
    cv::RegisterClass<UnitRosterManager>(image);
    cv::RegisterClass<Singleton<SkillCalculator>>(image);
    cv::RegisterClass<SkillCalculator>(image);
    cv::RegisterClass<MessageBoxManager>(image);
    cv::RegisterClass<StartupTexts>(image);
    cv::RegisterClass<StartupStateRecord>(image);
    cv::RegisterClass<GroupEntryMatch>(image);
}
}  // namespace Game
