#include "Game/Scene/Support/SupportLevelClasses.h"

#include "Game/Scene/Support/PathSmoother.h"

namespace Game
{
void RegisterSupportLevelClasses(cv::Image* image)
{
    cv::RegisterClass<PathSmoother>(image);
}
}  // namespace Game
