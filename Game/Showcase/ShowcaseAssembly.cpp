/*
 * Adds the six showcase component classes to the image the caller passes, one registration each,
 * and keeps no state of its own, so the image decides which assembly owns them.
 */
#include "Game/Showcase/ShowcaseAssembly.h"

#include "Game/Showcase/ShowcaseBrowser.h"
#include "Game/Showcase/ShowcaseEffects.h"
#include "Game/Showcase/ViewerRun.h"

namespace Showcase
{
void RegisterShowcaseAssembly(cv::Image* image)
{
    cv::RegisterClass<ScriptLightFlicker>(image);
    cv::RegisterClass<ParticleUvScroller>(image);
    cv::RegisterClass<RandomMover>(image);
    cv::RegisterClass<ScriptObjectSpawner>(image);
    cv::RegisterClass<MouseOrbitCamera>(image);
    cv::RegisterClass<ViewerRun>(image);
}
}  // namespace Showcase
