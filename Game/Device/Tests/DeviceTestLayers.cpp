// What the device services' test program registers into the fixture's image: their classes; the
// tests' own classes are all the foundations' fixture's.
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Device/DeviceClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image) { Game::RegisterDeviceClasses(image); }

void RegisterLayerTestClasses(cv::Image*) {}
}  // namespace GameTests
