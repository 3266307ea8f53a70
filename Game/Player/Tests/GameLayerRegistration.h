#pragma once
// The classes of the game's layers from the device services up, registered as the game registers
// them (Game/UI/GameClasses.cpp, RegisterGameClasses): the device services', the data model's, the
// player's state's (the result handlers, the stage rules, the player's classes, the stage enemies)
// and the area run's, with the layers above the player's state that a test program links where the
// game puts them: the battle's and the field's before the area run, the flow's after it.
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Player/PlayerClasses.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageRuleState.h"

namespace GameTests
{
struct UpperLayers
{
    void (*battle)(cv::Image* image) = nullptr;
    void (*field)(cv::Image* image) = nullptr;
    void (*flow)(cv::Image* image) = nullptr;
};

inline void RegisterGameLayers(cv::Image* image, const UpperLayers& upper = {})
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterDataClasses(image);
    cv::RegisterClass<Game::ServerResultHandlers>(image);
    Game::RegisterStageRuleClasses(image);
    Game::RegisterPlayerClasses(image);
    Game::RegisterEnemyClasses(image);
    if (upper.battle != nullptr)
        upper.battle(image);
    if (upper.field != nullptr)
        upper.field(image);
    Game::RegisterAreaRunClasses(image);
    if (upper.flow != nullptr)
        upper.flow(image);
}
}  // namespace GameTests
