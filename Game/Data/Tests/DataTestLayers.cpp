// What the master data's test program registers into the fixture's image: the device services'
// classes, then the data model's; the tests' own classes are all the foundations' fixture's.
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterDataClasses(image);
}

void RegisterLayerTestClasses(cv::Image*) {}
}  // namespace GameTests
