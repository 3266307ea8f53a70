/*
 * Drives the ranked event panel: header figures, two countdowns, a recycled ranking list that
 * grows by pages, and the challenge, refill and entry buttons. Enabling the panel fills the
 * header, starts the countdowns that are not running and shows either the rows held by the player
 * state or a fresh load. List rows are filled on demand through the wrap content's callback, with
 * decoded parties cached per record until the next reload. Server answers return through bound
 * handlers, which test for live objects or clear the pending flag that blocks a second request.
 */
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/UI/Screens/Misc/GroupBPanel.h"
#include "Game/UI/Screens/Misc/PlayMenuPanel.h"
#include "Game/UI/Screens/RankedEvent/RankedEventHistoryPanel.h"
#include "Game/UI/Screens/RankedEvent/RankedEventRun.h"
#include "Game/UI/Screens/RankedEvent/RankedEventRewardPanel.h"
#include "Game/UI/Screens/RankedEvent/RankedOpponentIntro.h"

#include <algorithm>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIAtlas.h"

namespace Game
{
namespace
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;
using ScreenParts::SetShown;
using System::TimeSpan;

// For text reached through a pointer, such as an entry of a key table. The length is counted up to
// the terminating zero, so the pointer must not be null.
cv::Str Lit(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// This helper and the three after it skip a widget that is not live, so callers can pass the
// result of a PartAt lookup straight in.
void SetText(NGUI::UILabel* label, cv::Str text)
{
    if (IsLive(label))
        label->set_text(text);
}

void SetSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (IsLive(sprite))
        sprite->set_spriteName(name);
}

void SetColor(NGUI::UIWidget* widget, ColorRGBAf color)
{
    if (IsLive(widget))
        widget->set_color(color);
}

void SetShownObject(NGUI::UIWidget* widget, bool shown)
{
    if (IsLive(widget))
        widget->get_gameObject()->SetActive(shown);
}

PlayerStateManager* State() { return PlayerStateManager::get_Instance(); }

// A JSON list text decoded, bounded by its length; empty for anything that does not decode.
template <class T>
cv::List<T*>* DecodeList(cv::Str text, const char16_t* what)
{
    // Each path out of this function returns a list, so callers read its count without a null
    // test.
    if (cv::Str::IsNullOrEmpty(text))
        return cv::New<cv::List<T*>>();
    // The length is tested before parsing, so an oversized text costs one log line and no
    // decoding.
    if (text.Length() > RankingRow::kMaxListText)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A ranking row's {0} text of {1} characters is not read"), Lit(what), text.Length()));
        return cv::New<cv::List<T*>>();
    }
    try
    {
        if (auto* list = JsonUtil::Deserialize<cv::List<T*>>(text))
        {
            // Null entries are dropped here, so an array of a unit, a null and a unit yields two
            // items and DecodeParty can read fields of each without testing it.
            auto* items = cv::New<cv::List<T*>>();
            for (T* item : *list)
                if (item != nullptr)
                    items->Add(item);
            return items;
        }
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A ranking row's {0} text does not read: {1}"), Lit(what), error->get_Message()));
    }
    return cv::New<cv::List<T*>>();
}
}  // namespace

// --- ranking rows ---------------------------------------------------------------------------------

int32_t RankingRow::Int(ServerRecord* record, int32_t index)
{
    System::Object* value = record != nullptr ? record->ValueAt(index) : nullptr;
    if (value == nullptr)
        return 0;
    // The value arrives boxed, so its exact class is tested before unboxing; a class other than
    // the two integer ones reads as 0.
    if (value->GetClass() == cv::TypeOf<int32_t>())
        return cv::UnboxAs<int32_t>(value);
    // A 64-bit value is clamped instead of wrapped: 3000000000 becomes 2147483647.
    if (value->GetClass() == cv::TypeOf<int64_t>())
        return static_cast<int32_t>(std::clamp<int64_t>(cv::UnboxAs<int64_t>(value), INT32_MIN, INT32_MAX));
    return 0;
}

cv::Str RankingRow::Text(ServerRecord* record, int32_t index)
{
    // A missing record, a null value or a value that is not a string gives the empty text, which
    // DecodeList in turn reads as an empty list.
    auto* text = cv::As<System::String>(record != nullptr ? record->ValueAt(index) : nullptr);
    return text != nullptr ? cv::Str(text) : cv::Str(cv::EmptyString());
}

cv::List<RankingUnitSummary*>* RankingRow::Units(cv::Str text) { return DecodeList<RankingUnitSummary>(text, u"party"); }

cv::List<RankingUnitLook*>* RankingRow::Looks(cv::Str text) { return DecodeList<RankingUnitLook>(text, u"looks"); }

cv::Str RankedRowParts::ShownName(cv::Str name, bool& cut)
{
    // The flag is only ever set to true here, so the caller must start it at false.
    if (name.IsNull())
        return cv::EmptyString();
    if (name.Length() > kMaxNameLength)
    {
        int32_t keep = kMaxNameLength;
        // A high surrogate in the last kept place would lose its second half. If that place holds
        // 0xD83D of the pair 0xD83D 0xDE00, one character less is kept and the whole pair goes.
        if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF)
            --keep;
        name = cv::NewString(name.Chars(), keep);
        cut = true;
    }
    // Escaping follows the cut: done the other way round, the cut could split an escape sequence
    // and leave markup active. The escaped text may therefore be longer than the limit.
    return NGUI::NGUIText::EscapeSymbols(name);
}

cv::Str RankedRowParts::AvatarName(NGUI::UISprite* avatar, cv::Str name)
{
    const cv::Str lower = cv::Str::IsNullOrEmpty(name) ? cv::Str(cv::EmptyString()) : CommonUtil::ToLowerInvariant(name);
    NGUI::UIAtlas* atlas = IsLive(avatar) ? avatar->get_atlas() : nullptr;
    // The name is used only when the sprite's own atlas has it, so the same player can show a
    // picture in one sprite and the fallback in another.
    if (!cv::Str::IsNullOrEmpty(lower) && IsLive(atlas) && atlas->GetSprite(lower) != nullptr)
        return lower;
    return CV_LIT(kFallbackAvatar);
}

void RankedRowParts::UpdateEveryRow(NGUI::UIWrapContent* wrap)
{
    cv::List<VexraEngine::Transform*>* rows = wrap->Rows();
    // A null row list starts the loop at -1, so it does nothing. Each row's list index is worked
    // out from its current position, because recycled rows do not keep a fixed index.
    for (int32_t i = rows != nullptr ? rows->get_Count() - 1 : -1; i >= 0; --i)
        if (VexraEngine::Transform* row = rows->get_Item(i); IsLive(row))
            wrap->UpdateItemAt(wrap->ListIndexOf(row->get_localPosition()));
}

cv::Str RankedRowParts::LevelText(int32_t level) { return cv::Concat({CV_LIT(kLevelPrefix), cv::DecimalText(level)}); }

RankingParty::RankingParty()
    : icons(cv::New<cv::List<cv::Str>>()), levels(cv::New<cv::List<cv::Str>>()), frames(cv::New<cv::List<cv::Str>>())
{
}

RankingParty* RankedRowParts::DecodeParty(cv::Str unitsText, cv::Str looksText)
{
    auto* party = cv::New<RankingParty>();
    cv::List<RankingUnitSummary*>* units = RankingRow::Units(unitsText);
    // Without units the party stays empty and FillParty hides the slots; the looks text is then
    // not decoded at all.
    if (units->get_Count() == 0)
        return party;
    cv::List<RankingUnitLook*>* looks = RankingRow::Looks(looksText);
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    // Units past the slot count are ignored. Each pass adds one entry to each of the three lists,
    // which keeps them the same length, so one slot index serves icon, level and frame.
    for (int32_t s = 0; s < kPartySlots && s < units->get_Count(); ++s)
    {
        RankingUnitSummary* unit = units->get_Item(s);
        RankingUnitLook* look = nullptr;
        // The looks are matched by character id, not by position, and the first match wins.
        for (RankingUnitLook* candidate : *looks)
            if (candidate->characterId == unit->characterId)
            {
                look = candidate;
                break;
            }
        cv::Str iconName = cv::EmptyString();
        // A matching look decides the icon by its preset. The character's own icon is used only
        // when no look matches; a look whose preset is not found leaves the name empty.
        if (look != nullptr)
        {
            if (CharacterPresetRecord* preset = data->get_CharacterPresetTable()->Get(look->presetId))
                iconName = preset->assetKey;
        }
        else if (CharacterRecord* row = data->get_CharacterTable()->Get(unit->characterId))
            iconName = row->assetKey;
        party->icons->Add(iconName);
        party->levels->Add(LevelText(unit->level));
        party->frames->Add(cv::Concat({CV_LIT(kFramePrefix), cv::DecimalText(unit->band)}));
    }
    return party;
}

void RankedRowParts::FillParty(VexraEngine::Transform* party, RankingParty* units)
{
    if (!IsLive(party) || units == nullptr)
        return;
    for (int32_t s = 0; s < kPartySlots; ++s)
    {
        VexraEngine::Transform* slot = ChildAt(party, s);
        if (!IsLive(slot))
            continue;
        auto* icon = PartAt<NGUI::UISprite>(slot, {0, 0});
        auto* level = PartAt<NGUI::UILabel>(slot, {1});
        auto* frame = PartAt<NGUI::UISprite>(slot, {2});
        // Rows are recycled, so parts are switched on as well as off. With two units, slots 0 and
        // 1 are shown and the slots from 2 up are hidden, whatever the row held before.
        const bool shown = s < units->Count();
        SetShownObject(icon, shown);
        SetShownObject(level, shown);
        SetShownObject(frame, shown);
        if (!shown)
            continue;
        SetSprite(icon, units->icons->get_Item(s));
        SetSprite(frame, units->frames->get_Item(s));
        SetText(level, units->levels->get_Item(s));
    }
}

// --- the panel --------------------------------------------------------------------------------------

TimedEventPanel::TimedEventPanel()
    : waitOneMinute(cv::New<VexraEngine::WaitForSeconds>(60.0f)),
      waitOneSecond(cv::New<VexraEngine::WaitForSeconds>(1.0f)),
      partyCache(cv::New<cv::Dictionary<System::Object*, RankingParty*>>())
{
}

// Picks the two largest useful units of the span and a matching wait. With days, 1 day 5 h 20 min
// gives 1 and 5 and a minute's wait; 100 s gives 1 and 40 and a second's wait. For a zero or
// negative span it returns false and leaves text and wait untouched, so the caller must set both
// beforehand.
bool TimedEventPanel::SpanText(TimeSpan span, bool withDays, cv::Str& text, VexraEngine::WaitForSeconds*& wait) const
{
    auto two = [](cv::Str key, int64_t a, int64_t b) {
        return Localization::Format(key, cv::BoxValue<int32_t>(static_cast<int32_t>(a)),
                                    cv::BoxValue<int32_t>(static_cast<int32_t>(b)));
    };
    // Whole units truncate toward zero; the components are those of the span (hours 0-23 and so
    // on), days unbounded.
    const int64_t ticks = span.get_Ticks();
    const int64_t days = ticks / TimeSpan::TicksPerDay;
    const int64_t totalHours = ticks / TimeSpan::TicksPerHour;
    const int64_t totalMinutes = ticks / TimeSpan::TicksPerMinute;
    const int64_t hours = totalHours % 24, minutes = totalMinutes % 60, seconds = (ticks / TimeSpan::TicksPerSecond) % 60;
    if (withDays && days >= 1)
    {
        text = two(CV_LIT(kDaysHoursKey), days, hours);
        wait = waitOneMinute;
    }
    else if (totalHours >= 1)
    {
        text = two(CV_LIT(kHoursMinutesKey), hours, minutes);
        wait = waitOneMinute;
    }
    else if (totalMinutes >= 1)
    {
        text = two(CV_LIT(kMinutesSecondsKey), minutes, seconds);
        wait = waitOneSecond;
    }
    else if (ticks > 0)
    {
        // A span under one second still counts as running and shows 0 seconds.
        text = Localization::Format(CV_LIT(kSecondsKey), seconds);
        wait = waitOneSecond;
    }
    else
        return false;
    return true;
}

cv::Str TimedEventPanel::PointsText()
{
    PlayerStateManager* state = State();
    return cv::Format(CV_LIT(kPointsFormat), state->GetCharges(), state->GetChargeMax());
}

int32_t TimedEventPanel::GetRefillCount()
{
    return ValueConvert::ToInt(ParameterStore::Get(CV_LIT(kRefillCountKey), cv::BoxValue<int32_t>(0)).Get());
}

void TimedEventPanel::SetRefillCount(int32_t count) { ParameterStore::Set(CV_LIT(kRefillCountKey), cv::BoxValue<int32_t>(count)); }

int32_t TimedEventPanel::GetRefillMax()
{
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetValueOrEmpty(CV_LIT(kRefillMaxKey)).Get());
}

int32_t TimedEventPanel::GetRefillCost()
{
    // Clamped to the three cost keys: no refill bought reads the first key, one the second, and
    // two or more the third.
    const int32_t bought = std::clamp(GetRefillCount(), 0, 2);
    return ModelTable::get_Instance()->GetInt(Lit(kRefillCostKeys[bought]), 0);
}

void TimedEventPanel::Awake()
{
    selfTransform = get_transform();
    headerRoot = ChildAt(selfTransform, 0);
    stateRoot = ChildAt(selfTransform, 1);
    pointsRoot = ChildAt(selfTransform, 2);
    listRoot = ChildAt(selfTransform, 3);
    VexraEngine::Transform* list = ChildAt(listRoot, {0, 0, 0});
    wrapContent = PartOf<NGUI::UIWrapContent>(list);
    scrollView = PartOf<NGUI::UIScrollView>(list);
    // Pulling past the end of the list is what asks for more rows; the handler is bound once here,
    // not on each enable.
    if (scrollView != nullptr)
        NGUI::EventDelegate::Add(scrollView->onPulledPastEnd, cv::Bind<&TimedEventPanel::LoadMoreRanking>(this));
    if (wrapContent == nullptr)
    {
        GameLog::Error(CV_LIT(u"The ranked event panel has no ranking list"));
        return;
    }
    if (IsLive(itemPrefab))
        for (int32_t i = 0; i < kItemCount; ++i)
        {
            VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
            item->set_name(cv::Concat({item->get_name(), cv::DecimalText(i)}));
        }
    // The copies must exist before the children are collected, or the wrap content would not know
    // them as rows to recycle.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&TimedEventPanel::FillRankingItem>(this);
}

void TimedEventPanel::OnEnable()
{
    FillHeader();
    RefreshRanking();
}

void TimedEventPanel::OnDisable()
{
    // FillHeader starts a countdown only while its handle is null, so clearing both lets the next
    // enable start them again.
    pointsCountdown = nullptr;
    stateCountdown = nullptr;
}

// The paths here are child indices from the outside in: child 2 of the root, then that child's
// child 0.
NGUI::UILabel* TimedEventPanel::TimerLabel() const { return PartAt<NGUI::UILabel>(pointsRoot, {2, 0}); }
NGUI::UILabel* TimedEventPanel::PointsLabel() const { return PartAt<NGUI::UILabel>(pointsRoot, {2, 2}); }
NGUI::UILabel* TimedEventPanel::PeriodLabel() const { return PartAt<NGUI::UILabel>(stateRoot, {3, 0}); }

void TimedEventPanel::FillHeader()
{
    PlayerStateManager* state = State();
    Response1218Entry* record = WeeklyEventManager::get_Instance()->GetEventRecord();
    // Without an event record the figure shows 0.
    SetText(PartAt<NGUI::UILabel>(headerRoot, {0, 0}), cv::DecimalText(record != nullptr ? record->ValueB : 0));
    SetText(PartAt<NGUI::UILabel>(headerRoot, {0, 1}), cv::DecimalText(state->status->levelValue));
    SetSprite(PartAt<NGUI::UISprite>(headerRoot, {1, 0}), state->GetTierKey());
    SetText(PartAt<NGUI::UILabel>(headerRoot, {1, 1}), state->GetTierName());
    SetText(PartAt<NGUI::UILabel>(headerRoot, {2, 0}), cv::DecimalText(state->GetPoints()));
    // The handle test keeps a second countdown from writing to the same labels when the header is
    // filled again.
    if (pointsCountdown == nullptr)
        pointsCountdown = StartCoroutine(PointsCountdown(this, TimerLabel(), PointsLabel()));
    if (stateCountdown == nullptr)
        StartStateCountdown();
}

void TimedEventPanel::StartStateCountdown() { stateCountdown = StartCoroutine(StateCountdown(this, PeriodLabel(), ChildAt(stateRoot, 0))); }

cv::Coroutine TimedEventPanel::PointsCountdown(TimedEventPanel* panel, NGUI::UILabel* timer, NGUI::UILabel* points)
{
    bool running = true;
    while (running)
    {
        PlayerStateManager* state = State();
        VexraEngine::WaitForSeconds* wait = nullptr;
        cv::Str text;
        // With no time left to the next charge the label keeps its old text and wait stays null,
        // so the loop resumes without a timed wait.
        if (panel->SpanText(state->GetTimeToNextCharge(), false, text, wait))
            SetText(timer, text);
        // Charges are recovered before the full test and the points text, so both see a charge
        // that has just come due.
        state->RecoverCharges();
        if (state->IsChargeFull())
        {
            // Once the charges are full there is nothing to count; the timer is emptied, and the
            // points are written one last time below before the loop ends.
            running = false;
            SetText(timer, cv::EmptyString());
            wait = nullptr;
        }
        SetText(points, PointsText());
        co_yield wait;
    }
    // The null handle lets a later FillHeader start the countdown again after charges have been
    // spent.
    if (IsLive(panel))
        panel->pointsCountdown = nullptr;
}

cv::Coroutine TimedEventPanel::StateCountdown(TimedEventPanel* panel, NGUI::UILabel* period, VexraEngine::Transform* box)
{
    VexraEngine::Transform* marker = ChildAt(box, 0);
    auto* label = PartAt<NGUI::UILabel>(box, {1});
    auto* background = PartAt<NGUI::UISprite>(box, {2});
    const ColorRGBAf lit(0.0f, 0.8f, 1.0f, 1.0f);
    // The loop has no exit of its own: it picks one of three states on each pass and rewrites the
    // widgets, so a change of state shows at the next pass.
    for (;;)
    {
        VexraEngine::WaitForSeconds* wait = nullptr;
        // The tally window is tested first, so it takes precedence over the open state when both
        // hold.
        if (PlayerStateManager::IsInWeeklyResetWindowNow())
        {
            SetShown(marker, true);
            SetText(label, Localization::Get(CV_LIT(kTallyKey)));
            SetColor(label, lit);
            SetColor(background, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.16f));
            SetShownObject(period, false);
            wait = panel->waitOneSecond;
        }
        else if (WeeklyEventManager::get_Instance()->CheckWeeklyReset())
        {
            // This branch leaves wait null, so the open state is tested again without a timed
            // wait.
            SetShown(marker, true);
            SetText(label, Localization::Get(CV_LIT(kOpenKey)));
            SetShownObject(period, false);
            SetColor(label, lit);
            SetColor(background, ColorRGBAf(0.1f, 0.4f, 0.9f, 0.3f));
        }
        else
        {
            SetShownObject(period, true);
            SetShown(marker, false);
            SetText(label, Localization::Get(CV_LIT(kClosedKey)));
            SetColor(label, ColorRGBAf(1.0f, 1.0f, 1.0f, 0.6f));
            SetColor(background, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.16f));
            cv::Str text;
            // When the time left is zero or negative, SpanText sets no wait; the fallback tests
            // the state again after a second instead.
            if (panel->SpanText(PlayerStateManager::GetTimeToWeeklyReset(), true, text, wait))
                SetText(period, text);
            else
                wait = panel->waitOneSecond;
        }
        co_yield wait;
    }
}

// --- the ranking ------------------------------------------------------------------------------------

void TimedEventPanel::ShowList(bool shown)
{
    if (IsLive(wrapContent))
        wrapContent->get_gameObject()->SetActive(shown);
}

// The server list may hold more records than the panel shows; the wrap content is told the smaller
// number.
int32_t TimedEventPanel::ShownRowCount() const { return std::min(State()->GetWeeklyListCount(), kMaxRows); }

// Rows already held are shown again while the player state does not allow a refresh. An empty list
// goes to the server regardless.
void TimedEventPanel::RefreshRanking()
{
    PlayerStateManager* state = State();
    if (!state->CanRefreshWeeklyList() && state->GetWeeklyListCount() > 0)
    {
        // The null reply marks a redraw without a server answer, so OnRankingLoaded does not start
        // the scroll watch.
        OnRankingLoaded(nullptr);
        return;
    }
    ReloadRanking();
}

void TimedEventPanel::ReloadRanking()
{
    // The rows are hidden until the answer arrives; OnRankingLoaded shows them again.
    ShowList(false);
    nameCutLogged = false;
    // The cache is keyed by record object, so without this the parties of the previous list would
    // stay held after the reload.
    partyCache->Clear();
    State()->RefreshWeeklyList(cv::Bind<&TimedEventPanel::OnRankingLoaded>(this));
}

void TimedEventPanel::OnRankingLoaded(ServerRequest* reply)
{
    // An answer can arrive after the panel's objects are gone.
    if (!IsLive(wrapContent))
        return;
    ShowList(true);
    // The count is set before the children are repositioned, so the layout works with the new
    // number of rows.
    wrapContent->ShowFirstItems(ShownRowCount());
    wrapContent->RepositionChildren();
    // A reload started by a pull leaves the view usable again once its rows are in.
    if (IsLive(scrollView))
        scrollView->set_enabled(true);
    if (reply != nullptr)
        StartCoroutine(ScrollTargetWatch(this));
    RestoreScroll();
}

// Called by the wrap content whenever a recycled row takes a new list index. It rewrites the row
// completely, or hides it when the index has no record, since the row may still show another
// player.
void TimedEventPanel::FillRankingItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!IsLive(item))
        return;
    VexraEngine::Transform* row = item->get_transform();
    if (realIndex >= kMaxRows || realIndex < 0)
    {
        item->SetActive(false);
        return;
    }
    // List indices start at 0 and ranks at 1, so index 0 shows 1; the extra mark on the next line
    // goes to ranks 1 to 3.
    SetText(PartAt<NGUI::UILabel>(row, {0}), cv::DecimalText(realIndex + 1));
    SetShown(ChildAt(row, {0, 0}), realIndex < 3);
    PlayerStateManager* state = State();
    // The index can lie below the row limit and still be past the loaded records, so the count is
    // tested before the entry is read.
    ServerRecord* entry = realIndex < state->GetWeeklyListCount() ? state->GetWeeklyListEntry(realIndex) : nullptr;
    if (entry == nullptr)
    {
        item->SetActive(false);
        return;
    }
    item->SetActive(true);
    bool cut = false;
    SetText(PartAt<NGUI::UILabel>(row, {1}), RankedRowParts::ShownName(RankingRow::Text(entry, RankingRow::kName), cut));
    // The log is limited to one line per load, as the same long name would report itself each time
    // its row is filled.
    if (cut && !nameCutLogged)
    {
        nameCutLogged = true;
        GameLog::Error(cv::Format(CV_LIT(u"A ranking name longer than {0} characters is cut"), RankedRowParts::kMaxNameLength));
    }
    SetText(PartAt<NGUI::UILabel>(row, {2}), RankedRowParts::LevelText(RankingRow::Int(entry, RankingRow::kLevel)));
    SetText(PartAt<NGUI::UILabel>(row, {3}), cv::DecimalText(RankingRow::Int(entry, RankingRow::kScore)));
    const int32_t tier = RankingRow::Int(entry, RankingRow::kTier);
    SetText(PartAt<NGUI::UILabel>(row, {4}), state->GetTierNameOf(tier));
    SetSprite(PartAt<NGUI::UISprite>(row, {5}), state->GetTierKeyOf(tier));
    auto* avatar = PartAt<NGUI::UISprite>(row, {1, 0});
    SetSprite(avatar, RankedRowParts::AvatarName(avatar, RankingRow::Text(entry, RankingRow::kAvatar)));
    RankingParty* party = nullptr;
    // A row is filled again whenever it scrolls back into view; the cache keeps the two JSON texts
    // of a record from being decoded each time.
    if (!partyCache->TryGetValue(entry, party))
    {
        party = RankedRowParts::DecodeParty(RankingRow::Text(entry, RankingRow::kUnits), RankingRow::Text(entry, RankingRow::kLooks));
        partyCache->set_Item(entry, party);
    }
    RankedRowParts::FillParty(UIManager::FindNamed(row, kPartyName), party);
}

void TimedEventPanel::LoadMoreRanking()
{
    if (!IsLive(scrollView))
        return;
    // The view is disabled first so that the same pull cannot ask again; each path below or its
    // answer handler has to enable it.
    scrollView->set_enabled(false);
    PlayerStateManager* state = State();
    // When a refresh is due, the whole list is loaded anew instead of adding a page to old rows.
    if (state->CanRefreshWeeklyList())
    {
        ReloadRanking();
        return;
    }
    const int32_t offset = state->GetWeeklyListCount();
    // The busy flag from before the call shows who owns a running request. With 20 rows and no
    // request, the call asks from offset 20 and the flag turns true, so the view waits for
    // OnRankingPageLoaded. If the flag was already true, this pull started nothing.
    const bool busy = state->weeklyListBusy;
    state->FetchWeeklyListPageDefault(offset, cv::Bind<&TimedEventPanel::OnRankingPageLoaded>(this));
    // No page was asked for (the list is full, a page is on its way, or the tally window emptied
    // it): the view stays usable.
    if (!state->weeklyListBusy || busy)
    {
        scrollView->set_enabled(true);
        // A changed count without a request of our own means the rows on screen no longer match
        // the list, so they are drawn again.
        if (state->GetWeeklyListCount() != offset)
            OnRankingLoaded(nullptr);
    }
}

void TimedEventPanel::OnRankingPageLoaded(ServerRequest*)
{
    if (!IsLive(wrapContent) || !IsLive(scrollView))
        return;
    scrollView->set_enabled(true);
    wrapContent->ShowFirstItems(ShownRowCount());
    // Rows in view keep their indices when a page is added, so they are filled again explicitly.
    RankedRowParts::UpdateEveryRow(wrapContent);
    // The view goes back to its start first, because RestoreScroll moves it by a relative amount
    // that would otherwise add to the present offset.
    scrollView->ResetToContentPivot();
    RestoreScroll();
}

void TimedEventPanel::RestoreScroll()
{
    // An all-zero position stands for nothing saved yet.
    if (savedScrollPosition == Vector3f(0.0f, 0.0f, 0.0f) || !IsLive(scrollView))
        return;
    const Vector3f target(0.0f, savedScrollPosition.y, 0.0f);
    // The view jumps to kRestoreLead short of the saved height and the spring covers the rest, so
    // the list glides into place.
    scrollView->MoveRelative(target - Vector3f(0.0f, kRestoreLead, 0.0f));
    SpringPanelMover::Begin(scrollView->get_gameObject(), target, kSpringStrength);
}

// Remembers where the scroll view's spring comes to rest, for RestoreScroll to use later. It looks
// for the spring once per step, since the component may not be there yet, and saves a fixed height
// after kSpringChecks tries without one.
cv::Coroutine TimedEventPanel::ScrollTargetWatch(TimedEventPanel* panel)
{
    // A position that is already saved is kept.
    if (panel->savedScrollPosition != Vector3f(0.0f, 0.0f, 0.0f))
        co_return;
    for (int32_t checks = 0;;)
    {
        if (!IsLive(panel) || !IsLive(panel->scrollView))
            co_return;
        if (auto* spring = panel->scrollView->GetComponent<NGUI::SpringPanel>(); IsLive(spring))
        {
            panel->savedScrollPosition = spring->target;
            co_return;
        }
        if (++checks >= kSpringChecks)
        {
            panel->savedScrollPosition = Vector3f(0.0f, kNoSpringY, 0.0f);
            co_return;
        }
        co_yield nullptr;
    }
}

// --- the buttons ------------------------------------------------------------------------------------

void TimedEventPanel::OnClickChallenge()
{
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The question is asked only when there is a current record and its limit check fails;
    // otherwise the challenge starts directly.
    if (records->GetCurrent() == nullptr || records->CheckFirstValueLimit())
    {
        StartChallenge();
        return;
    }
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kPendingPlayKey)), cv::Bind<&TimedEventPanel::ConfirmChallenge>(this),
                            nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void TimedEventPanel::StartChallenge()
{
    PlayerStateManager* state = State();
    // The tests run in order: tally window, a charge to spend, a refill still allowed, and last
    // the notice that the refills are used up. The window comes first so that no refill is offered
    // while challenges are closed.
    if (PlayerStateManager::IsInWeeklyResetWindowNow())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kTallyKey));
        return;
    }
    if (state->CanChangeCharges(-1))
    {
        // A second press is dropped while an answer is outstanding. The flag takes SendLog's
        // result, and both reply handlers clear it.
        if (challengePending)
            return;
        UserProfile::get_Instance()->SetModeCode(kChallengeKind);
        challengePending = WeeklyEventManager::get_Instance()->SendLog(
            kChallengeKind, 0, cv::Bind<&TimedEventPanel::OnChallengeReply>(this),
            cv::Bind<&TimedEventPanel::OnChallengeFailed>(this));
        return;
    }
    if (GetRefillCount() < GetRefillMax())
    {
        const int32_t cost = GetRefillCost();
        // The currency is checked before the question, so the refill box opens only for a player
        // who can pay.
        if (!UserProfile::get_Instance()->CanChangeCurrencyB(-cost))
            return;
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kRefillQuestionKey)), cv::Bind<&TimedEventPanel::SendRefill>(this),
                                nullptr, CV_LIT(kCurrencySprite), cv::DecimalText(cost), cv::EmptyString(), cv::EmptyString());
        return;
    }
    MessageBoxManager::Show(0, Localization::Get(CV_LIT(kRefillsUsedUpKey)), nullptr, nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void TimedEventPanel::SendRefill()
{
    // The box's button can fire again before the answer; the flag stays set until the reply or
    // failure handler clears it.
    if (refillPending)
        return;
    refillPending = RewardManager::get_Instance()->SendUserAction(
        cv::New<UserValueRecord>(kRefillAction), cv::Bind<&TimedEventPanel::OnRefillReply>(this),
        cv::Bind<&TimedEventPanel::OnRefillFailed>(this), 1);
}

void TimedEventPanel::OnRefillFailed(ServerRequest*) { refillPending = false; }

void TimedEventPanel::OnRefillReply(ServerRequest* reply)
{
    // The flag is cleared before anything is parsed, so an unreadable answer does not block the
    // next refill.
    refillPending = false;
    auto* answer = cv::As<ResponseBag>(reply != nullptr ? reply->get_Result() : nullptr);
    const cv::Str text = answer != nullptr ? answer->GetText(CV_LIT(kUserValueKey)) : cv::Str();
    UserValueRecord* record = nullptr;
    try
    {
        record = cv::Str::IsNullOrEmpty(text) ? nullptr : JsonUtil::Deserialize<UserValueRecord>(text);
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The refill's answer does not read: {0}"), error->get_Message()));
    }
    // Without a readable record the stored refill count and the label stay as they are.
    if (record == nullptr)
        return;
    // The count comes from the server's record instead of being raised locally, and it decides
    // both the next price and whether another refill is offered.
    SetRefillCount(ValueConvert::ToInt(record->text3.Get()));
    SetText(PointsLabel(), PointsText());
}

void TimedEventPanel::OnChallengeFailed(ServerRequest*) { challengePending = false; }

void TimedEventPanel::OnChallengeReply(ServerRequest* reply)
{
    challengePending = false;
    auto* answer = cv::As<ResponseBag>(reply != nullptr ? reply->get_Result() : nullptr);
    const cv::Str text = answer != nullptr ? answer->GetText(Lit(WireKeys::secondText)) : cv::Str();
    try
    {
        // An empty or unreadable text leaves the charges unchanged. The exception is caught here
        // so that the units below are still brought up to date.
        if (ChargeUpdate* points = cv::Str::IsNullOrEmpty(text) ? nullptr : JsonUtil::Deserialize<ChargeUpdate>(text))
            State()->SetCharges(points);
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The challenge's points do not read: {0}"), error->get_Message()));
    }
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // One key list naming the two current stat fields is built once and passed with each unit's
    // request.
    auto* keys = cv::New<cv::List<cv::Str>>();
    keys->Add(CharacterUnitModel::CurrentStatAField());
    keys->Add(CharacterUnitModel::CurrentStatBField());
    if (roster->mainUnits != nullptr)
        for (CharacterUnitModel* unit : *roster->mainUnits)
        {
            if (unit == nullptr)
                continue;
            // The effects are refreshed before the two stats are computed, and the request goes
            // out last, once the new values are set.
            unit->RefreshEffects();
            unit->SetCurrentStatA(unit->ComputeStatA());
            unit->SetCurrentStatB(unit->ComputeStatB());
            roster->SendUnitItemsRequest(unit->GetUnitKey(), 0, keys);
        }
}

void TimedEventPanel::OnClickEntry()
{
    // Both tests must pass before the request is sent: the event has to be open and the tally
    // window must not have begun. The closed message takes precedence here.
    if (!WeeklyEventManager::get_Instance()->CheckWeeklyReset())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kClosedMessageKey));
        return;
    }
    if (PlayerStateManager::IsInWeeklyResetWindowNow())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kTallyKey));
        return;
    }
    State()->SendPingAction(cv::Bind<&TimedEventPanel::OnEntryDone>(this));
}

void TimedEventPanel::OnEntryDone()
{
    MessageBoxManager::ShowMessageKey(CV_LIT(kTallyKey));
    StartStateCountdown();
}

void TimedEventPanel::OnClickPopup62() { PopupManager::GetInstance()->ShowPopup62(); }
void TimedEventPanel::OnClickPopup48() { PopupManager::GetInstance()->ShowPopup48(); }
void TimedEventPanel::OnClickEventScreen() { PopupManager::GetInstance()->ShowPopup100(kEventScreenArgument); }

void RegisterRankedEventClasses(cv::Image* image)
{
    // The types decoded from JSON and the cached party type are registered along with the panels,
    // so a new managed type of these screens needs a line here too.
    cv::RegisterClass<RankingUnitSummary>(image);
    cv::RegisterClass<RankingUnitLook>(image);
    cv::RegisterClass<RankingParty>(image);
    cv::RegisterClass<TimedEventPanel>(image);
    cv::RegisterClass<RankedOpponentIntro>(image);
    cv::RegisterClass<TierRewardRow>(image);
    cv::RegisterClass<RankedEventHistoryPanel>(image);
    cv::RegisterClass<RankedEventRun>(image);
    cv::RegisterClass<GroupBPanel>(image);
    cv::RegisterClass<PlayMenuPanel>(image);
    cv::RegisterClass<RankedEventRewardPanel>(image);
}
}  // namespace Game
