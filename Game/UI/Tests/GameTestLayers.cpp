// What the game program's tests register into the fixture's image: the device services' classes,
// then every layer's above them (the data model first, Game::RegisterGameClasses); after the
// foundations' test classes, the request layer's classes and its test messages.
#include "Game/Device/DeviceClasses.h"
#include "Game/UI/Tests/GameTestClasses.h"
#include "Game/UI/GameClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterGameClasses(image);
}

void RegisterLayerTestClasses(cv::Image* image) { RegisterServerTestClasses(image); }
}  // namespace GameTests
