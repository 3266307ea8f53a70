// The shop's offer column (mode 0) and the price text the lists share.
#include "Game/Common/ServerClock.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"
#include "Game/UI/Store/PurchaseService.h"

namespace Game
{
void EventScreen::BuildOfferList()
{
    ShowGrid(offerGrid);
    const EventShopLists::GridTarget target{offerGrid, offerItemPrefab, cv::Bind<&EventScreen::OnItemClick>(this)};
    // The clock is read once per build, so the rows are judged against the same moment.
    EventShopLists::BuildOffers(target, offers, ServerClock::NowUnixMillis());
    ResetScrollOnce(offerGrid);
}

// Gives empty text for a null offer and for a price the store returns as null, so callers can set
// it on a label without a test.
cv::Str EventScreen::PriceText(EventRecord* offer)
{
    if (offer == nullptr)
        return cv::EmptyString();
    cv::Str text = PurchaseService::get_Instance()->GetPriceText(offer->key1);
    return text.IsNull() ? cv::Str(cv::EmptyString()) : text;
}
}  // namespace Game
