// What the battle's test program registers into the fixture's image: the device services' classes,
// the data model's, the player's state and the battle's in the game's order
// (Game/Player/Tests/GameLayerRegistration.h; the battle's registration sets the player's
// BattleLink); after the foundations' test classes, the transport's classes and the tests' messages,
// and the battle tests' unit model, skill stage and play controller, and the passive skill probes.
#include "Game/Battle/BattleClasses.h"
#include "Game/Battle/Tests/BattleTestClasses.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestActionStage.h"
#include "Game/Battle/Tests/TestSkillStage.h"
#include "Game/Battle/Tests/TestShowingStage.h"
#include "Game/Battle/Tests/TestTriggerStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Player/Tests/GameLayerRegistration.h"
// The strike presenter of a unit view.
#include "Game/Battle/Tests/TestStrikePresenter.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image) { RegisterGameLayers(image, {.battle = &Game::RegisterBattleClasses}); }

void RegisterBattleTestClasses(cv::Image* image)
{
    cv::RegisterClass<HandlerProbe>(image);
    cv::RegisterClass<ActorProbe>(image);
    cv::RegisterClass<ListenerProbe>(image);
    cv::RegisterClass<PresenterProbe>(image);
    cv::RegisterClass<ProbeAction>(image);
    cv::RegisterClass<PassiveStageProbe>(image);
}

void RegisterLayerTestClasses(cv::Image* image)
{
    RegisterServerTestClasses(image);
    RegisterBattleTestClasses(image);
    cv::RegisterClass<TestUnitController>(image);
    cv::RegisterClass<TestSkillStage>(image);
    cv::RegisterClass<TestTriggerStage>(image);
    cv::RegisterClass<ShowingStage>(image);
    cv::RegisterClass<TestActionStage>(image);
    // The strike presenter of a unit view.
    cv::RegisterClass<TestStrikePresenter>(image);
}
}  // namespace GameTests
