// The shop's step grid: the two step kinds (modes 1 and 2), the bundles (mode 3) and the term
// rewards (mode 5), with the stored step progress.
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"

namespace Game
{
void EventScreen::BuildStepProgress() { EventShopLists::BuildStepProgress(steps, stepProgress); }

void EventScreen::BuildStepList()
{
    ShowGrid(stepGrid);
    const EventShopLists::GridTarget target{stepGrid, stepItemPrefab, cv::Bind<&EventScreen::OnItemClick>(this)};
    EventShopLists::BuildSteps(target, mode, offers, steps, stepProgress);
    ResetScrollOnce(stepGrid);
}
}  // namespace Game
