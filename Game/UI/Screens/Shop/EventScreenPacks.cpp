// The shop's character pack grid (mode 4) with its remaining-time countdowns, and the grid of the
// entries the server recorded (mode 6).
#include "Game/Common/ServerClock.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"

namespace Game
{
void EventScreen::BuildPackList()
{
    ShowGrid(packGrid);
    const EventShopLists::GridTarget target{packGrid, packItemPrefab, cv::Bind<&EventScreen::OnItemClick>(this)};
    cv::ScannedVector<EventShopLists::PackCountdown> countdowns;
    EventShopLists::BuildPacks(target, offers, presets, ServerClock::NowUnixMillis(), ownedTint, countdowns);
    // Not kept in countdownRoutine: the mode switch stops every routine of the screen.
    for (const EventShopLists::PackCountdown& countdown : countdowns)
        OfferEndCountdown(countdown.label, countdown.end);
    ResetScrollOnce(packGrid);
}

void EventScreen::BuildEntryList()
{
    ShowGrid(entryGrid);
    const EventShopLists::GridTarget target{entryGrid, entryItemPrefab, cv::Bind<&EventScreen::OnItemClick>(this)};
    if (EventShopLists::BuildEntries(target, entries) >= 0)
        ResetScrollOnce(entryGrid);
}
}  // namespace Game
