#pragma once
// The classes of the game's layers from the device services up, registered as the game registers
// them (Game/UI/GameClasses.cpp, RegisterGameClasses): the device services', the data model's, the
// player's state's (the result handlers, the stage rules, the player's classes, the stage enemies,
// the area run), then those of the layers above it that a test program links, in layer order: the
// battle's, the flow's, the field's.
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Player/PlayerClasses.h"
#include "Game/Player/Results/ServerResultHandlers.h"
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
    Game::RegisterAreaRunClasses(image);
    if (upper.battle != nullptr)
        upper.battle(image);
    if (upper.flow != nullptr)
        upper.flow(image);
    if (upper.field != nullptr)
        upper.field(image);
}
}  // namespace GameTests
