// What the server transport's test program registers into the fixture's image: the device
// services' classes, then the data model's; after the foundations' test classes, the transport's
// own classes and the tests' messages (RegisterServerTestClasses, as every program above does).
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterDataClasses(image);
}

void RegisterLayerTestClasses(cv::Image* image) { RegisterServerTestClasses(image); }
}  // namespace GameTests
