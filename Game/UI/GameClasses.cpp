#include "Game/UI/GameClasses.h"

#include "Game/Battle/BattleClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/Field/FieldClasses.h"
#include "Game/Flow/FlowClasses.h"
#include "Game/Player/PlayerClasses.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Server/MessageBoxLink.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
void RegisterGameClasses(cv::Image* image)
{
    RegisterDataClasses(image);
    cv::RegisterClass<ServerResultHandlers>(image);
    RegisterStageRuleClasses(image);
    RegisterPlayerClasses(image);
    RegisterEnemyClasses(image);
    RegisterBattleClasses(image);
    RegisterFieldClasses(image);
    RegisterAreaRunClasses(image);
    RegisterFlowClasses(image);
    SetMessageBoxKeyShower(&MessageBoxManager::ShowMessageKey);
}
}  // namespace Game
