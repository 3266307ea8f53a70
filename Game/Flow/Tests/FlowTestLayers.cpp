// What the game flow's test program registers into the fixture's image: the device services'
// classes, the data model's, the player's state, the battle's and the flow's in the game's order
// (Game/Player/Tests/GameLayerRegistration.h; the flow's registration sets the player's FlowLink);
// after the foundations' test classes, the transport's classes and the tests' messages.
#include "Game/Battle/BattleClasses.h"
#include "Game/Flow/FlowClasses.h"
#include "Game/Player/Tests/GameLayerRegistration.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    RegisterGameLayers(image, {.battle = &Game::RegisterBattleClasses, .flow = &Game::RegisterFlowClasses});
}

void RegisterLayerTestClasses(cv::Image* image) { RegisterServerTestClasses(image); }
}  // namespace GameTests
