#pragma once
// The recruitment screen's rules that need no widget: where the shown candidate slots sit in
// their centred row, and how the refresh-ticket countdown reads and steps.
//
// Shown slots sit 480 apart centred on x = 0 (one at 0, two at -240 and +240), y = z = 0. The
// ticket wait shows minutes within the hour and seconds ("recruit_ticket_wait_min_sec", filled
// with both) or seconds alone under one minute ("recruit_ticket_wait_sec"): whole hours are
// dropped (1 h 5 min 3 s reads 5 and 3). While whole hours remain the countdown redraws every 60
// seconds, below an hour every second. A negative wait reads as zero. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// What the refresh button does: send a ticket refresh without a dialog (no open candidate), ask
// with the refresh text or the rare-candidate text (an open candidate of grade 4 or 5), or, without
// a ticket, ask to pay the second currency.
enum class RecruitmentRefreshStep : int32_t
{
    SendAtOnce = 0,
    AskRefresh = 1,
    AskRare = 2,
    AskPaid = 3,
};

// A filled slot as the refresh reads it: its state (1 open, 2 bought) and grade (1-5, 0 none).
struct RecruitmentSlotView
{
    int32_t state = 0;
    int32_t grade = 0;
};

// What confirming a purchase does: send it, show the currency shortage (nothing sent), or refuse a
// slot without a price (a fixed price of -1: no grade or no price row; nothing sent).
enum class RecruitmentPurchaseStep : int32_t
{
    Send = 0,
    Shortage = 1,
    NoPrice = 2,
};

struct RecruitmentWaitParts
{
    int32_t minutes = 0;  // 0-59
    int32_t seconds = 0;  // 0-59
};

class UserValueRecord;

class RecruitmentSlotRules final
{
public:
    static constexpr float kSlotSpacing = 480.0f;
    static constexpr char16_t kMinutesSecondsKey[] = u"recruit_ticket_wait_min_sec";
    static constexpr char16_t kSecondsKey[] = u"recruit_ticket_wait_sec";
    // The refresh dialog's texts by step (AskRefresh, AskRare, AskPaid).
    static constexpr char16_t kRefreshKey[] = u"recruit_refresh_confirm";
    static constexpr char16_t kRareRefreshKey[] = u"recruit_refresh_confirm_rare";
    static constexpr char16_t kPaidRefreshKey[] = u"recruit_refresh_no_ticket";

    // The x of the placed-th shown slot (from 0) of shownCount.
    static float SlotX(int32_t shownCount, int32_t placed);
    static RecruitmentWaitParts SplitWait(System::TimeSpan wait);
    // The wait until the next ticket on the server's clock (ServerClock::Now); zero once due.
    static System::TimeSpan WaitUntil(System::DateTime nextTicket);
    // The time until the countdown's next redraw.
    static System::TimeSpan CountdownStep(System::TimeSpan wait);
    // The label's text, through the localisation table.
    static cv::Str TicketWaitText(System::TimeSpan wait);
    // The refresh button's step for the tickets held and the filled slots (filledCount of them
    // from filled; a negative count reads as none). The first open slot of grade above 3 picks the
    // rare text; open slots of lower grades before it do not.
    static RecruitmentRefreshStep ChooseRefresh(int32_t tickets, const RecruitmentSlotView* filled, int32_t filledCount);
    // The dialog text's key of a step; null for SendAtOnce.
    static const char16_t* RefreshKey(RecruitmentRefreshStep step);

    // The picker's order of two units by their affinity rank with the candidate (3 best, -1 none)
    // and then their stat total, both highest first: 1 when the other comes first, -1 when this
    // one does, 0 when equal.
    static int32_t ComparePickerOrder(int32_t rank, int32_t statTotal, int32_t otherRank, int32_t otherStatTotal);
    // The price balloon after an assignment: the lowered text ("recruit_price_lowered") when the
    // price fell, the unchanged text ("recruit_price_unchanged") otherwise (no count-down then).
    static constexpr char16_t kPriceLoweredKey[] = u"recruit_price_lowered";
    static constexpr char16_t kPriceUnchangedKey[] = u"recruit_price_unchanged";
    static const char16_t* PriceBalloonKey(int32_t oldPrice, int32_t newPrice);
    // The share the assignment took off the price, in percent; 0 for an old price of 0 or below
    // (a free candidate), so the result popup never shows an infinite or undefined figure.
    static float PriceDropPercent(int32_t oldPrice, int32_t newPrice);
    // The confirmation's step for the currency held and the price kept from when the dialog
    // opened (a later change of the slot does not move it). A negative price has no row behind it
    // and is never sent as a purchase.
    static RecruitmentPurchaseStep PurchaseStep(int64_t held, int32_t keptPrice);

    // The commands' records (code first, then the texts in order): assigning a unit (47: slot, unit
    // id), buying at the current (48) or fixed (49) price (slot), and refreshing (50: "1" when paid
    // with the second currency else "0"; kRefreshGuideText while the screen's guide is the one
    // shown, else kRefreshPlainText; a new random id).
    static constexpr int32_t kAssignCommand = 47;
    static constexpr int32_t kBuyCurrentCommand = 48;
    static constexpr int32_t kBuyFixedCommand = 49;
    static constexpr int32_t kRefreshCommand = 50;
    static constexpr char16_t kRefreshGuideText[] = u"guide";
    static constexpr char16_t kRefreshPlainText[] = u"normal";
    static UserValueRecord* AssignCommand(int32_t slot, int64_t unitId);
    static UserValueRecord* BuyCommand(bool fixedPrice, int32_t slot);
    static UserValueRecord* RefreshCommand(bool paid, bool guideShown);
};
}  // namespace Game
