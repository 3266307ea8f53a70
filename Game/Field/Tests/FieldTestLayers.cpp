// What the field's test program registers into the fixture's image: the classes of every layer up
// to the field in the game's order (Game/Player/Tests/GameLayerRegistration.h): the device services,
// the data model, the player's state, the battle, the field (whose registration also holds the play
// controller, the entry selection's records and the account classes, and sets the play controller's
// walk hook), the area run and the flow; after the foundations' test classes, the transport's classes
// and the tests' messages.
#include "Game/Battle/BattleClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Field/FieldClasses.h"
#include "Game/Field/Tests/RecordingFieldMessages.h"
#include "Game/Flow/FlowClasses.h"
#include "Game/Player/Tests/GameLayerRegistration.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    RegisterGameLayers(image, {.battle = &Game::RegisterBattleClasses,
                               .field = &Game::RegisterFieldClasses,
                               .flow = &Game::RegisterFlowClasses});
}

void RegisterLayerTestClasses(cv::Image* image)
{
    RegisterServerTestClasses(image);
    // The battle actions' and hits' units run over test models.
    cv::RegisterClass<TestUnitController>(image);
    cv::RegisterClass<RecordingFieldMessages>(image);
}
}  // namespace GameTests
