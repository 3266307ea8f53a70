/*
 * Registers the shop screen's own classes with the given image, then passes it on for the run
 * classes.
 */
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/ShopRun.h"

namespace Game
{
void RegisterShopClasses(cv::Image* image)
{
    cv::RegisterClass<EventStepProgress>(image);
    cv::RegisterClass<EventStoredEntry>(image);
    cv::RegisterClass<EventScreen>(image);
    RegisterShopRunClasses(image);
}
}  // namespace Game
