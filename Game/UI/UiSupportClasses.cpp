#include "Game/UI/UiSupportClasses.h"

#include "Game/UI/LocalizedLabel.h"

namespace Game
{
void RegisterUiSupportClasses(cv::Image* image)
{
    cv::RegisterClass<LocalizedLabel>(image);
}
}  // namespace Game
