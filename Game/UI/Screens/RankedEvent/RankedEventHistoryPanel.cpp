/*
 * Fills the ranked event's history list from the player state's pending entries and lets the
 * player claim a row. Awake builds and hooks the recycled items, so it has to come before
 * OpenHistory, which shows the entries already held or asks for the list first. Each server answer
 * comes back through a callback that lays the list out again, and the wrap content then calls
 * FillHistoryItem for each row it needs. A pull past the end runs LoadMoreHistory. The link
 * between a click and an entry is the IntTag, which FillHistoryItem sets and OnClaim reads.
 */
#include "Game/UI/Screens/RankedEvent/RankedEventHistoryPanel.h"

#include <algorithm>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;
using System::TimeSpan;

namespace HistoryParts
{
PlayerStateManager* Model() { return PlayerStateManager::get_Instance(); }

void ShowText(NGUI::UILabel* label, cv::Str text)
{
    if (IsLive(label))
        label->set_text(text);
}

// Null when the list has no entry at the index, so callers need one null check for a missing entry
// and a missing record alike.
ServerRecord* RecordAt(int32_t index)
{
    PendingEntry* entry = Model()->GetPendingEntry(index);
    return entry != nullptr ? entry->record : nullptr;
}

// Reads a boxed 64-bit value whole and leaves other types to RankingRow::Int. Unix milliseconds
// need this: a 2026 time is about 1.77 trillion, far past the 32-bit limit of 2,147,483,647.
int64_t LongAt(ServerRecord* record, int32_t index)
{
    System::Object* value = record != nullptr ? record->ValueAt(index) : nullptr;
    if (value != nullptr && value->GetClass() == cv::TypeOf<int64_t>())
        return cv::UnboxAs<int64_t>(value);
    return RankingRow::Int(record, index);
}
}  // namespace HistoryParts

using HistoryParts::LongAt;
using HistoryParts::Model;
using HistoryParts::RecordAt;
using HistoryParts::ShowText;

// Read from the model table on each call, so a changed limit takes effect at the next claim or
// label refresh.
int32_t RankedEventHistoryPanel::GetMaxClaims()
{
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetValueOrEmpty(CV_LIT(kMaxClaimsKey)).Get());
}

// Picks the two largest units that fit. 3 h 25 min is 205 whole minutes, so it shows hours 3 and
// minutes 205 % 60 = 25; 125 s shows minutes 2 and seconds 5. A span above zero but under a second
// shows 0 seconds.
cv::Str RankedEventHistoryPanel::ElapsedText(TimeSpan span)
{
    const int64_t ticks = span.get_Ticks();
    const int64_t totalHours = ticks / TimeSpan::TicksPerHour, totalMinutes = ticks / TimeSpan::TicksPerMinute;
    const int32_t minutes = static_cast<int32_t>(totalMinutes % 60);
    const int32_t seconds = static_cast<int32_t>((ticks / TimeSpan::TicksPerSecond) % 60);
    // The hours are capped before the cast, since a very old record's count must not wrap when
    // narrowed to 32 bits.
    if (totalHours >= 1)
        return Localization::Format(CV_LIT(TimedEventPanel::kHoursMinutesKey),
                                    cv::BoxValue<int32_t>(static_cast<int32_t>(std::min<int64_t>(totalHours, INT32_MAX))),
                                    cv::BoxValue<int32_t>(minutes));
    if (totalMinutes >= 1)
        return Localization::Format(CV_LIT(TimedEventPanel::kMinutesSecondsKey), cv::BoxValue<int32_t>(minutes),
                                    cv::BoxValue<int32_t>(seconds));
    if (ticks > 0)
        return Localization::Format(CV_LIT(kElapsedSecondsKey), seconds);
    return cv::EmptyString();
}

VexraEngine::Transform* RankedEventHistoryPanel::EmptyState() const { return ChildAt(selfTransform, {0, 1}); }

// A non-null result also proves that wrapContent is live; LoadMoreHistory and OnHistoryPageLoaded
// rely on this and use wrapContent without a check of their own.
NGUI::UIScrollView* RankedEventHistoryPanel::ScrollView() const
{
    return IsLive(wrapContent) ? PartOf<NGUI::UIScrollView>(wrapContent->get_transform()) : nullptr;
}

void RankedEventHistoryPanel::WireClaim(VexraEngine::Transform* item)
{
    if (auto* button = PartOf<NGUI::UIButton>(UIManager::FindNamed(item, kClaimName)))
        NGUI::EventDelegate::Add(button->onClick, cv::Bind<&RankedEventHistoryPanel::OnClaim>(this));
}

void RankedEventHistoryPanel::Awake()
{
    selfTransform = get_transform();
    wrapContent = PartAt<NGUI::UIWrapContent>(selfTransform, {0, 0, 0});
    claimsLabel = PartAt<NGUI::UILabel>(selfTransform, {1});
    if (wrapContent == nullptr)
        return;
    // The copies are added before the buttons are hooked and before CollectActiveChildren, so both
    // steps include them.
    if (IsLive(itemPrefab))
        for (int32_t i = 0; i < kItemCount; ++i)
            NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
    // Every item the list holds, copied from the item prefab or placed with the panel, claims.
    VexraEngine::Transform* items = wrapContent->get_transform();
    for (int32_t i = 0; i < items->get_childCount(); ++i)
        WireClaim(items->GetChild(i));
    if (NGUI::UIScrollView* view = ScrollView())
        NGUI::EventDelegate::Add(view->onPulledPastEnd, cv::Bind<&RankedEventHistoryPanel::LoadMoreHistory>(this));
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&RankedEventHistoryPanel::FillHistoryItem>(this);
}

void RankedEventHistoryPanel::OpenHistory()
{
    if (!IsLive(wrapContent))
        return;
    // With nothing held, the empty state stays up until the list's answer reaches ShowHistory.
    // Otherwise the held entries are shown at once, without asking for the list.
    if (Model()->GetPendingEntryCount() <= 0)
    {
        wrapContent->get_gameObject()->SetActive(false);
        ScreenParts::SetShown(EmptyState(), true);
        Model()->RefreshPendingList(cv::Bind<&RankedEventHistoryPanel::ShowHistory>(this),
                                    cv::Bind<&RankedEventHistoryPanel::RefreshClaimsLabel>(this));
        return;
    }
    ScreenParts::SetShown(EmptyState(), false);
    ShowHistory(nullptr);
    RefreshClaimsLabel(nullptr);
}

// Serves both as the list request's callback and as a direct call from OpenHistory, which passes
// null; the reply is not read, because the entries come from the player state.
void RankedEventHistoryPanel::ShowHistory(ServerRequest*)
{
    if (!IsLive(wrapContent))
        return;
    // Undoes the hiding that OpenHistory and LoadMoreHistory do before they ask for a list.
    wrapContent->get_gameObject()->SetActive(true);
    const int32_t count = Model()->GetPendingEntryCount();
    if (count > 0)
        ScreenParts::SetShown(EmptyState(), false);
    // The row count is capped at kMaxRows: 120 held entries give 100 rows.
    wrapContent->ShowFirstItems(std::min(count, kMaxRows));
    wrapContent->RepositionChildren();
    // A reload started by a pull leaves the view usable again.
    if (NGUI::UIScrollView* view = ScrollView())
        view->set_enabled(true);
    // The label is drawn again when this answer is in, as the count may differ from the one shown
    // until then.
    Model()->RequestPendingCount(cv::Bind<&RankedEventHistoryPanel::RefreshClaimsLabel>(this));
}

void RankedEventHistoryPanel::RefreshClaimsLabel(ServerRequest*)
{
    ShowText(claimsLabel, cv::Format(CV_LIT(kClaimsFormat), Model()->pendingCount, GetMaxClaims()));
}

// Called by the wrap content whenever an item takes on another index, so everything an item shows
// has to be set or hidden here; what is left alone would still show the previous entry.
void RankedEventHistoryPanel::FillHistoryItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!IsLive(item) || realIndex > kMaxRows - 1)
        return;
    VexraEngine::Transform* row = item->get_transform();
    WireClaim(row);
    // The tag is updated before the record is looked up, so it follows the item's index even when
    // the item ends up hidden.
    if (auto* tag = PartOf<IntTag>(row))
        tag->set_Value(realIndex);
    ServerRecord* record = realIndex >= 0 && realIndex < Model()->GetPendingEntryCount() ? RecordAt(realIndex) : nullptr;
    if (record == nullptr)
    {
        item->SetActive(false);
        return;
    }
    item->SetActive(true);
    // The button follows the entry's state, not the record's own kClaimState value.
    ScreenParts::SetShown(UIManager::FindNamed(row, kClaimName), Model()->GetPendingEntry(realIndex)->state == 1);
    bool cut = false;
    ShowText(PartAt<NGUI::UILabel>(row, {0}), RankedRowParts::ShownName(RankingRow::Text(record, kName), cut));
    ShowText(PartAt<NGUI::UILabel>(row, {1}), RankedRowParts::LevelText(RankingRow::Int(record, kLevel)));
    VexraEngine::Transform* score = UIManager::FindNamed(row, kScoreName);
    ShowText(PartAt<NGUI::UILabel>(score, {0}), cv::DecimalText(RankingRow::Int(record, kScore)));
    const int32_t tier = RankingRow::Int(record, kTier);
    if (auto* emblem = PartAt<NGUI::UISprite>(score, {1}))
        emblem->set_spriteName(Model()->GetTierKeyOf(tier));
    ShowText(PartAt<NGUI::UILabel>(score, {2}), Model()->GetTierNameOf(tier));
    // Keeps the time between the first and last second a DateTime can hold, the years 1 to 9999,
    // so that a bad value from the server cannot make the conversion below go out of range.
    const int64_t millis = std::clamp<int64_t>(LongAt(record, kTime), -62135596800000, 253402300799000);
    ShowText(PartOf<NGUI::UILabel>(UIManager::FindNamed(row, kTimeName)),
            ElapsedText(ServerClock::Now() - ServerClockState::FromUnixMillis(millis)));
    RankedRowParts::FillParty(UIManager::FindNamed(row, TimedEventPanel::kPartyName),
                              RankedRowParts::DecodeParty(RankingRow::Text(record, kUnits), RankingRow::Text(record, kLooks)));
}

// UIButton::current is set only while NGUI runs a click, so this works as a click handler and does
// nothing when called at other times.
void RankedEventHistoryPanel::OnClaim()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        return;
    VexraEngine::Transform* parent = button->get_transform()->get_parent();
    auto* tag = IsLive(parent) ? PartOf<IntTag>(parent) : nullptr;
    if (tag == nullptr)
        return;
    Claim(tag->get_Value());
}

// True only when a claim was sent. The limit is checked first, so with 5 of 5 used a tap shows the
// message and sends nothing. A second tap on the row still waiting returns quietly.
bool RankedEventHistoryPanel::Claim(int32_t index)
{
    if (Model()->pendingCount >= GetMaxClaims())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kClaimsUsedUpKey));
        return false;
    }
    if (claimPending == index)
        return false;
    if (!Model()->HandlePendingEntry(index, cv::Bind<&RankedEventHistoryPanel::RefreshClaimedItem>(this)))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kCannotClaimKey));
        return false;
    }
    claimPending = index;
    return true;
}

// The answer to a claim. The mark is cleared only if it still names this index, so an answer for
// one row does not release another that was tapped later.
void RankedEventHistoryPanel::RefreshClaimedItem(int32_t index)
{
    if (claimPending == index)
        claimPending = -1;
    if (IsLive(wrapContent))
        wrapContent->UpdateItemAt(index);
    RefreshClaimsLabel(nullptr);
}

// Reloads the whole list when the player state allows it, and otherwise asks for the page after
// the entries held.
void RankedEventHistoryPanel::LoadMoreHistory()
{
    NGUI::UIScrollView* view = ScrollView();
    if (view == nullptr)
        return;
    // Switched off before the request; in the reload case it stays off until ShowHistory turns it
    // on again.
    view->set_enabled(false);
    PlayerStateManager* state = Model();
    if (state->CanRefreshPendingList())
    {
        wrapContent->get_gameObject()->SetActive(false);
        state->RefreshPendingList(cv::Bind<&RankedEventHistoryPanel::ShowHistory>(this),
                                  cv::Bind<&RankedEventHistoryPanel::RefreshClaimsLabel>(this));
        return;
    }
    // The number of entries held is passed as the starting point: 20 after one full page.
    state->FetchPendingPageDefault(state->GetPendingEntryCount(), cv::Bind<&RankedEventHistoryPanel::OnHistoryPageLoaded>(this));
    // Within the pending list's throttle no page is asked for: the view stays usable.
    view->set_enabled(true);
}

// Redraws all rows as well as setting the new count, since items already on screen keep their
// index and would not be filled again by scrolling.
void RankedEventHistoryPanel::OnHistoryPageLoaded(ServerRequest*)
{
    NGUI::UIScrollView* view = ScrollView();
    if (view == nullptr)
        return;
    view->set_enabled(true);
    const int32_t count = Model()->GetPendingEntryCount();
    wrapContent->ShowFirstItems(std::min(count, kMaxRows));
    RankedRowParts::UpdateEveryRow(wrapContent);
    ScreenParts::SetShown(EmptyState(), count <= 0);
    view->ResetToContentPivot();
}
}  // namespace Game
