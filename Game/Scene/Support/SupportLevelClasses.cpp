#include "Game/Scene/Support/SupportLevelClasses.h"

#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/PathSmoother.h"
#include "Game/Scene/Support/ResourceSpawner.h"

namespace Game
{
void RegisterSupportLevelClasses(cv::Image* image)
{
    cv::RegisterClass<PathSmoother>(image);
    cv::RegisterClass<MeshCombiner>(image);
    cv::RegisterClass<MeshCombinerB>(image);
    // The layout row before the spawner that reads lists of it.
    cv::RegisterClass<LayoutRow>(image);
    cv::RegisterClass<ResourceSpawner>(image);
}
}  // namespace Game
