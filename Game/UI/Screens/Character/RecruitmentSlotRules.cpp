/*
 * Turns plain numbers into what the recruitment screen shows, asks or requests, and keeps no state
 * between calls. The wait functions share one clamp to zero, so a span from WaitUntil can go on to
 * CountdownStep and to TicketWaitText, which splits it through SplitWait. ChooseRefresh picks a
 * step, and RefreshKey turns that step into the key of its dialog text. The price functions
 * compare amounts the caller supplies, and the command builders pack a code and its texts into a
 * UserValueRecord.
 */
#include "Game/UI/Screens/Character/RecruitmentSlotRules.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/UserValueRecord.h"

namespace Game
{
namespace
{
// Without this clamp a ticket already due would give negative remainders, and so negative minutes
// and seconds, in SplitWait.
int64_t RecruitWaitTicks(System::TimeSpan wait) { return wait.get_Ticks() < 0 ? 0 : wait.get_Ticks(); }
}  // namespace

float RecruitmentSlotRules::SlotX(int32_t shownCount, int32_t placed)
{
    return GameSceneManager::CenteredRowOffset(shownCount, placed, kSlotSpacing).x;
}

RecruitmentWaitParts RecruitmentSlotRules::SplitWait(System::TimeSpan wait)
{
    const int64_t ticks = RecruitWaitTicks(wait);
    RecruitmentWaitParts parts;
    // Taking the remainder before dividing is what drops the larger unit: 2 h 10 min 30.9 s leaves
    // 10 min 30.9 s, which divides to 10. Both divisions truncate, so the seconds read 30.
    parts.minutes = static_cast<int32_t>(ticks % System::TimeSpan::TicksPerHour / System::TimeSpan::TicksPerMinute);
    parts.seconds = static_cast<int32_t>(ticks % System::TimeSpan::TicksPerMinute / System::TimeSpan::TicksPerSecond);
    return parts;
}

System::TimeSpan RecruitmentSlotRules::WaitUntil(System::DateTime nextTicket)
{
    return System::TimeSpan(RecruitWaitTicks(nextTicket - ServerClock::Now()));
}

System::TimeSpan RecruitmentSlotRules::CountdownStep(System::TimeSpan wait)
{
    const int64_t step = RecruitWaitTicks(wait) >= System::TimeSpan::TicksPerHour ? System::TimeSpan::TicksPerMinute
                                                                                   : System::TimeSpan::TicksPerSecond;
    return System::TimeSpan(step);
}

cv::Str RecruitmentSlotRules::TicketWaitText(System::TimeSpan wait)
{
    const RecruitmentWaitParts parts = SplitWait(wait);
    if (parts.minutes != 0)
        return cv::Format(Localization::Get(CV_LIT(kMinutesSecondsKey)), parts.minutes, parts.seconds);
    return cv::Format(Localization::Get(CV_LIT(kSecondsKey)), parts.seconds);
}

RecruitmentRefreshStep RecruitmentSlotRules::ChooseRefresh(int32_t tickets, const RecruitmentSlotView* filled,
                                                           int32_t filledCount)
{
    // Tested first, so without a ticket the slots are not read at all.
    if (tickets < 1)
        return RecruitmentRefreshStep::AskPaid;
    bool open = false;
    // A null list skips the loop and counts as having no open slot.
    for (int32_t i = 0; filled != nullptr && i < filledCount; ++i)
    {
        if (filled[i].state != 1)
            continue;
        open = true;
        if (filled[i].grade > 3)
            return RecruitmentRefreshStep::AskRare;
    }
    return open ? RecruitmentRefreshStep::AskRefresh : RecruitmentRefreshStep::SendAtOnce;
}

const char16_t* RecruitmentSlotRules::RefreshKey(RecruitmentRefreshStep step)
{
    switch (step)
    {
    case RecruitmentRefreshStep::AskRefresh:
        return kRefreshKey;
    case RecruitmentRefreshStep::AskRare:
        return kRareRefreshKey;
    case RecruitmentRefreshStep::AskPaid:
        return kPaidRefreshKey;
    case RecruitmentRefreshStep::SendAtOnce:
        break;
    }
    return nullptr;
}

int32_t RecruitmentSlotRules::ComparePickerOrder(int32_t rank, int32_t statTotal, int32_t otherRank,
                                                 int32_t otherStatTotal)
{
    // Comparing instead of subtracting keeps extreme values from overflowing. Ranks 3 and 1 give
    // -1 whatever the stat totals are.
    if (otherRank != rank)
        return otherRank > rank ? 1 : -1;
    if (otherStatTotal != statTotal)
        return otherStatTotal > statTotal ? 1 : -1;
    return 0;
}

const char16_t* RecruitmentSlotRules::PriceBalloonKey(int32_t oldPrice, int32_t newPrice)
{
    return oldPrice > newPrice ? kPriceLoweredKey : kPriceUnchangedKey;
}

float RecruitmentSlotRules::PriceDropPercent(int32_t oldPrice, int32_t newPrice)
{
    if (oldPrice <= 0)
        return 0.0f;
    // The casts come before the division, which in integers would cut 500 / 2000 to 0; here a fall
    // from 2000 to 1500 gives 25. A raised price gives a negative percentage.
    return static_cast<float>(oldPrice - newPrice) / static_cast<float>(oldPrice) * 100.0f;
}

RecruitmentPurchaseStep RecruitmentSlotRules::PurchaseStep(int64_t held, int32_t keptPrice)
{
    // Must come before the balance test, since a balance of 0 or more would pass against a
    // negative price.
    if (keptPrice < 0)
        return RecruitmentPurchaseStep::NoPrice;
    // A price of 0 is sent even with nothing held.
    return held >= keptPrice ? RecruitmentPurchaseStep::Send : RecruitmentPurchaseStep::Shortage;
}

UserValueRecord* RecruitmentSlotRules::AssignCommand(int32_t slot, int64_t unitId)
{
    return UserValueRecord::Make(kAssignCommand, {cv::DecimalText(slot), cv::DecimalText(unitId)});
}

UserValueRecord* RecruitmentSlotRules::BuyCommand(bool fixedPrice, int32_t slot)
{
    return UserValueRecord::Make(fixedPrice ? kBuyFixedCommand : kBuyCurrentCommand, {cv::DecimalText(slot)});
}

UserValueRecord* RecruitmentSlotRules::RefreshCommand(bool paid, bool guideShown)
{
    return UserValueRecord::Make(kRefreshCommand,
                                 {paid ? CV_LIT(u"1") : CV_LIT(u"0"),
                                  guideShown ? CV_LIT(kRefreshGuideText) : CV_LIT(kRefreshPlainText),
                                  cv::DecimalText(CommonUtil::NewRandomId())});
}
}  // namespace Game
