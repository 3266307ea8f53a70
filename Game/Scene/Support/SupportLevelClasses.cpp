#include "Game/Scene/Support/SupportLevelClasses.h"

#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/PathSmoother.h"

namespace Game
{
void RegisterSupportLevelClasses(cv::Image* image)
{
    cv::RegisterClass<PathSmoother>(image);
    cv::RegisterClass<MeshCombiner>(image);
    cv::RegisterClass<MeshCombinerB>(image);
}
}  // namespace Game
