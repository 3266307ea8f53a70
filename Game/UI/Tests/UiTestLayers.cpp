// What the game program's tests register into the fixture's image: the device services' classes,
// then every layer's above them (the data model first, Game::RegisterGameClasses, which installs
// the UI's hooks last); after the foundations' test classes, the transport's classes and the
// tests' messages.
#include "Game/Device/DeviceClasses.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/UI/GameClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterGameClasses(image);
}

// The data utilities' test records (UiDataTests.cpp).
void RegisterUiDataTestClasses(cv::Image* image);

void RegisterLayerTestClasses(cv::Image* image)
{
    RegisterServerTestClasses(image);
    RegisterUiDataTestClasses(image);
}
}  // namespace GameTests
