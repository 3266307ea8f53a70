/*
 * Follows the first touch only and turns its drag into a page change of the hub menu: Update notes
 * where the touch began, and at its end PageStep maps the distance to a step.
 */
#include "Game/UI/Hub/HubSwipeInput.h"

#include "Game/Common/GameLog.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
int32_t HubSwipeInput::PageStep(float dragX) const
{
    // A drag of exactly the threshold turns no page: at 200, -200 gives 0 and -201 gives 1.
    if (dragX < -dragThreshold)
        return 1;  // a drag to the left brings the next page in
    if (dragX > dragThreshold)
        return -1;
    return 0;
}

void HubSwipeInput::Update()
{
    if (VexraEngine::Input::get_touchCount() < 1)
        return;
    const VexraEngine::Touch touch = VexraEngine::Input::GetTouch(0);
    HubMenuPanel* panel = GetComponentInParent<HubMenuPanel>();
    if (panel == nullptr)
        return;
    if (touch.get_phase() == VexraEngine::TouchPhase::Began)
    {
        dragging = true;
        startX = touch.get_position().x;
        panel->ShowLabels(true);
        return;
    }
    // An end whose start was not seen here is ignored; a cancelled touch ends the drag like a
    // lifted one.
    if (!dragging || (touch.get_phase() != VexraEngine::TouchPhase::Ended && touch.get_phase() != VexraEngine::TouchPhase::Canceled))
        return;
    dragging = false;
    const int32_t step = PageStep(touch.get_position().x - startX);
    if (step == 0)
        return;
    if (step > 0)
        panel->ShowNextPage();
    else
        panel->ShowPreviousPage();
    GameLog::Info(cv::Format(CV_LIT(u"HubSwipeInput: page {0}"), panel->currentPage));
}
}  // namespace Game
