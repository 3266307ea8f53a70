// What the player state's test program registers into the fixture's image: the device services'
// classes, the data model's, then the player's state in the game's order (Tests/GameLayerRegistration.h;
// the player's classes set the transport's result-handler lookup); after the foundations' test
// classes, the transport's classes and the tests' messages.
#include "Game/Player/Tests/GameLayerRegistration.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image) { RegisterGameLayers(image); }

void RegisterLayerTestClasses(cv::Image* image) { RegisterServerTestClasses(image); }
}  // namespace GameTests
