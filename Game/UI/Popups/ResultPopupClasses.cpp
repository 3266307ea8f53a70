#include "Game/UI/Popups/ResultPopupClasses.h"

#include "Game/UI/Popups/AnimatedPresenter.h"
#include "Game/UI/Popups/UnitRevealPanel.h"

namespace Game
{
void RegisterResultPresenterClasses(cv::Image* image)
{
    RegisterUnitRevealClasses(image);
    RegisterAnimatedPresenterClasses(image);
}
}  // namespace Game
