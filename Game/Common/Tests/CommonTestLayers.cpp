// What the foundations' test program registers into the fixture's image: no game layer above the
// foundations; its own test classes are the protocol-buffer codec's records.
#include "Game/Common/Tests/GameTestClasses.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image*) {}

void RegisterLayerTestClasses(cv::Image* image) { RegisterProtobufTestClasses(image); }
}  // namespace GameTests
