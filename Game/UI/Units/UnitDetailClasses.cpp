/*
 * Registers the detail popup's screen and its key-driven logging behaviour in the given image.
 */
#include "Game/UI/Units/UnitDetailClasses.h"

#include "Game/UI/Units/UnitDetailRun.h"
#include "Game/UI/Units/UnitDetailScreen.h"

namespace Game
{
void RegisterUnitDetailClasses(cv::Image* image)
{
    cv::RegisterClass<UnitDetailScreen>(image);
    cv::RegisterClass<UnitDetailRun>(image);
}
}  // namespace Game
