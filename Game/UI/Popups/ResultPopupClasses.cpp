/*
 * Passes one class image to the registration function of each result popup source, so that a
 * single call registers the screens, their step classes and the scripted run.
 */
#include "Game/UI/Popups/ResultPopupClasses.h"

#include "Game/UI/Popups/AnimatedPresenter.h"
#include "Game/UI/Popups/ResultPopupRun.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/Popups/SequentialRevealPanel.h"
#include "Game/UI/Popups/UnitRevealPanel.h"

namespace Game
{
void RegisterResultPresenterClasses(cv::Image* image)
{
    RegisterUnitRevealClasses(image);
    RegisterAnimatedPresenterClasses(image);
    RegisterRewardResultClasses(image);
    RegisterSequentialRevealClasses(image);
    RegisterResultPopupRunClasses(image);
}
}  // namespace Game
