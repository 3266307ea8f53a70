#pragma once
// The shop of time-limited offers (popup 100), in seven modes, each a tab with its own list and
// header:
//
//     mode 0  offers of the offer kind (EventTable)           the offer column      no header
//     mode 1  steps of the first step kind (EventStepTable)   the step grid         daily-reset label
//     mode 2  steps of the second step kind                   the step grid         none
//     mode 3  offers of the bundle kind                       the step grid         none
//     mode 4  offers of the pack kind and every look          the pack grid         none
//     mode 5  the term rewards (RankedEventModel)             the step grid         the term group
//     mode 6  the recorded entries (EventEntryTable)          the entry grid        the entry header
//
// Opening (PopupManager.ShowPopup100 and its variants), the frame, the mode switch and the wait
// for the store are EventScreenFrame.cpp; the header countdowns EventScreenTimers.cpp; the item
// clicks and the requests of the term purchase (action 59) and the entry action (action 80)
// EventScreenActions.cpp; the list builders EventScreenOffers.cpp, EventScreenGrids.cpp and
// EventScreenPacks.cpp.
//
// Every time window and countdown reads the server-corrected clock, never the device's. The
// countdowns yield the screen's two wait objects (slowTick, 60 s; fastTick, 1 s) and never make
// one per tick; the header countdown running is kept in countdownRoutine, and each start of a
// header countdown stops the one kept before. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class UserValueRecord;

// A step's id and how many of it the player bought (the step grid's stored progress).
class EventStepProgress final : public System::Object
{
public:
    int32_t stepId = 0;
    int32_t bought = 0;
    EventStepProgress() = default;
    EventStepProgress(int32_t step, int32_t count) : stepId(step), bought(count) {}
    CV_CLASS(EventStepProgress, System::Object, CV_SERIALIZED(stepId, bought));
};

// An entry the server recorded for the player (the parameter store's entry list, a JSON list of
// {"id", "state"}): the EventEntryTable row's id and its state count (1 or more: done).
class EventStoredEntry final : public System::Object
{
public:
    int32_t id = 0;
    int32_t state = 0;
    CV_CLASS(EventStoredEntry, System::Object, CV_SERIALIZED(id, state));
};

// What a countdown shows for a remaining time and what it waits for next.
enum class CountdownWait : int32_t
{
    Slow = 0,   // slowTick: the hours or days line
    Fast = 1,   // fastTick: the minutes or seconds line
    Ended = 2,  // nothing is left: the routine's own end
    Hidden = 3  // an offer ending more than 31 days away: its label is hidden
};

class EventScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kModeCount = 7;
    static constexpr int32_t kPopupId = 100;
    // The five kinds (an EventRecord's or an EventStepRecord's key2).
    static constexpr const char16_t kOfferKind[] = u"shop_offer";
    static constexpr const char16_t kStepKindA[] = u"shop_step_daily";
    static constexpr const char16_t kStepKindB[] = u"shop_step_once";
    static constexpr const char16_t kBundleKind[] = u"shop_bundle";
    static constexpr const char16_t kPackKind[] = u"shop_pack";
    // The named children of the screen's root.
    static constexpr const char16_t kPackPanelName[] = u"PackPanel";
    static constexpr const char16_t kEntryPanelName[] = u"EntryPanel";
    static constexpr const char16_t kSharedViewName[] = u"Tabs";
    static constexpr const char16_t kStepCountdownName[] = u"StepCountdown";
    static constexpr const char16_t kTermGroupName[] = u"TermGroup";
    static constexpr const char16_t kResetGroupName[] = u"ResetGroup";
    static constexpr const char16_t kDoneMarkerName[] = u"DoneMarker";
    static constexpr const char16_t kFlagChildName[] = u"AutoOpenFlag";
    static constexpr const char16_t kBadgeName[] = u"Badge";
    // The auto-open preference: the hub menu's daily flag.
    static constexpr const char kAutoOpenPref[] = "hub_daily_flag";
    // The guide entry pointing at the inbox badge.
    static constexpr int32_t kBadgeGuide = 13;
    // Countdown texts (localised formats) and the count format.
    static constexpr const char16_t kHoursFormatKey[] = u"shop_time_hours";
    static constexpr const char16_t kMinutesFormatKey[] = u"shop_time_minutes";
    static constexpr const char16_t kSecondsFormatKey[] = u"shop_time_seconds";
    static constexpr const char16_t kDaysFormatKey[] = u"shop_time_days";
    static constexpr const char16_t kTermOverKey[] = u"shop_term_over";
    static constexpr const char16_t kCountFormat[] = u"{0}";
    // An offer ending further away than this many days shows no countdown.
    static constexpr double kOfferCountdownDays = 31.0;
    // Parameters: the game-model table's reset hour, term count and entry count; the parameter
    // store's entry-done flag and stored entry list; the server data's counter.
    static constexpr const char16_t kResetHourKey[] = u"shop_reset_hour";
    static constexpr const char16_t kTermCountKey[] = u"shop_term_count";
    static constexpr const char16_t kEntryCountKey[] = u"shop_entry_count";
    static constexpr const char16_t kEntryDoneKey[] = u"ParamShopEntryDone";
    static constexpr const char16_t kEntryListKey[] = u"ParamShopEntryList";
    static constexpr const char16_t kCounterKey[] = u"shop_entry_counter";
    // The actions and their messages.
    static constexpr int32_t kTermAction = 59;
    static constexpr int32_t kEntryAction = 80;
    static constexpr const char16_t kTermKindA[] = u"term_renew";
    static constexpr const char16_t kTermKindB[] = u"term_buy";
    static constexpr const char16_t kEntryKindC[] = u"entry_pay";
    static constexpr const char16_t kEntryKindD[] = u"entry_count";
    static constexpr const char16_t kUnavailableKey[] = u"shop_unavailable";
    static constexpr const char16_t kTermPurchaseFormatKey[] = u"shop_term_purchase";
    static constexpr const char16_t kRenewalKey[] = u"shop_term_renewal";
    static constexpr const char16_t kCounterFormatKey[] = u"shop_entry_counter_confirm";

    // The fields, in the prefab's order.
    VexraEngine::GameObject* stepItemPrefab = nullptr;
    VexraEngine::GameObject* offerItemPrefab = nullptr;
    VexraEngine::GameObject* packItemPrefab = nullptr;
    VexraEngine::GameObject* entryItemPrefab = nullptr;
    VexraEngine::GameObject* storeWaitOverlay = nullptr;
    VexraEngine::Transform* stepGrid = nullptr;
    VexraEngine::Transform* offerGrid = nullptr;
    VexraEngine::Transform* packGrid = nullptr;
    VexraEngine::Transform* entryGrid = nullptr;
    cv::List<EventStepProgress*>* stepProgress = nullptr;
    bool openedAutomatically = false;
    int32_t mode = 0;
    VexraEngine::Transform* badgeRoot = nullptr;
    bool listScrollReset = false;
    ColorRGBAf ownedTint = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    VexraEngine::Coroutine* countdownRoutine = nullptr;
    VexraEngine::WaitForSeconds* slowTick = nullptr;
    VexraEngine::WaitForSeconds* fastTick = nullptr;
    cv::List<EventRecord*>* offers = nullptr;
    cv::List<EventStepRecord*>* steps = nullptr;
    cv::List<CharacterPresetRecord*>* presets = nullptr;
    cv::List<EventEntryRecord*>* entries = nullptr;
    // The store wait running (not a header countdown); stopped before another starts.
    VexraEngine::Coroutine* storeWaitRoutine = nullptr;

    EventScreen();

    // Opening, modes and frame (EventScreenFrame.cpp).
    void Awake();
    void OnDisable();
    void Setup(bool flag) { openedAutomatically = flag; }
    bool IsOpenedAutomatically() const { return openedAutomatically; }
    void Refresh(int32_t newMode);
    void SetMode(int32_t newMode);
    void RefreshCurrent() { SetMode(mode); }
    void OnTabClick();
    void SetLabel();
    // The popup manager's calls: "EventScreen.Setup" (flag) and "EventScreen.Refresh" (mode); a
    // value for the screen (SetPanelLabel, after a purchase reply) refreshes the header.
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void SetLabel(System::Object*) override { SetLabel(); }
    void ApplyOpenedFlag();
    void UpdateBadge();
    void OnInboxLoaded() { UpdateBadge(); }
    void OnClose();
    // The rows of a kind (ordinal comparison of key2).
    static cv::List<EventRecord*>* OffersOfKind(cv::Str kind);
    static cv::List<EventStepRecord*>* StepsOfKind(cv::Str kind);
    // Shows one grid's parent and hides the other three's.
    void ShowGrid(VexraEngine::Transform* grid);
    // Scrolls the grid back to its start the first time a list is built after a mode change.
    void ResetScrollOnce(VexraEngine::Transform* grid);
    // A managed text of one of the constants above.
    static cv::Str Literal(const char16_t* text);
    // The named children of the root (null when missing).
    VexraEngine::Transform* Named(const char16_t* name) const;
    void ShowNamed(const char16_t* name, bool shown) const;

    // Header timers (EventScreenTimers.cpp).
    void HideCountdowns();
    void ShowTermHeader();
    void RefreshTermHeader();
    void ShowEntryHeader();
    static int32_t GetServerCounter();
    void StopCountdownRoutine();
    VexraEngine::Coroutine* StepResetCountdown(NGUI::UILabel* label);
    VexraEngine::Coroutine* EntryResetCountdown(NGUI::UILabel* label);
    VexraEngine::Coroutine* TermCountdown(NGUI::UILabel* label);
    VexraEngine::Coroutine* OfferEndCountdown(NGUI::UILabel* label, System::DateTime end);
    // The shared display rule: the text for the remaining time and the next wait (Ended: text is
    // left alone). OfferLine adds the days line and the 31-day limit of the offer countdowns.
    static CountdownWait CountdownLine(System::TimeSpan remaining, cv::Str& text);
    static CountdownWait OfferLine(System::TimeSpan remaining, cv::Str& text);
    VexraEngine::WaitForSeconds* WaitFor(CountdownWait wait) const;
    // The time to the next daily reset and to the term's end, on the server clock.
    static System::TimeSpan TimeToDailyReset();
    static System::TimeSpan TermRemaining();
    // The term group's labels: child 0's count label, child 0 of child 0 the countdown; the reset
    // group's countdown (child 0 of child 0).
    NGUI::UILabel* TermCountLabel() const;
    NGUI::UILabel* TermCountdownLabel() const;
    NGUI::UILabel* ResetCountdownLabel() const;

    // Item clicks, confirmations and requests (EventScreenActions.cpp).
    void OnItemClick();
    void OnItemClicked(int32_t id);
    void OnPrimaryButton();
    void OnSecondaryButton();
    void ConfirmEntryAction(bool flag);
    void ConfirmTermRenewal();
    void SendTermPurchase(int32_t count);
    void SendTermRequest();
    void OnTermRequestDone(UserValueRecord* reply);
    void OnTermPurchaseDone(UserValueRecord* reply);
    void SendEntryAction(bool flag, int32_t counter, int32_t count);
    void OnEntryActionDone(UserValueRecord* reply);
    static int64_t FreshRandom64();
    static void GrantRolledUnit100();
    static void GrantRolledUnit101();
    static void OpenListPopup();
    // The stored entry list (null entries dropped); null for an empty text, one that does not
    // read (logged) or one longer than kMaxStoredText (logged).
    static cv::List<EventStoredEntry*>* ReadStoredEntries();
    static constexpr int32_t kMaxStoredText = 1 << 20;

    // The lists (EventScreenOffers.cpp, EventScreenGrids.cpp, EventScreenPacks.cpp).
    void BuildOfferList();
    void BuildStepList();
    void BuildStepProgress();
    void BuildPackList();
    void BuildEntryList();
    static cv::Str PriceText(EventRecord* offer);

    CV_CLASS(EventScreen, PopupScreenComponent,
             CV_SERIALIZED(stepItemPrefab, offerItemPrefab, packItemPrefab, entryItemPrefab, storeWaitOverlay,
                           badgeRoot, ownedTint),
             CV_NONSERIALIZED(stepGrid, offerGrid, packGrid, entryGrid, stepProgress, openedAutomatically, mode,
                              listScrollReset, countdownRoutine, slowTick, fastTick, offers, steps, presets, entries,
                              storeWaitRoutine),
             CV_METHODS(Awake, OnDisable, Setup, IsOpenedAutomatically, Refresh, SetMode, RefreshCurrent, OnTabClick,
                        ApplyOpenedFlag, UpdateBadge, OnInboxLoaded, OnClose, HideCountdowns,
                        ShowEntryHeader, OnItemClick, OnPrimaryButton, OnSecondaryButton, ConfirmEntryAction,
                        ConfirmTermRenewal, SendTermRequest, GrantRolledUnit100, GrantRolledUnit101, OpenListPopup,
                        BuildOfferList, BuildStepList, BuildStepProgress, BuildPackList, BuildEntryList));

private:
    static cv::Coroutine WaitForStore(EventScreen* screen);
    static cv::Coroutine DailyResetRun(EventScreen* screen, NGUI::UILabel* label);
    static cv::Coroutine TermRun(EventScreen* screen, NGUI::UILabel* label);
    static cv::Coroutine OfferEndRun(EventScreen* screen, NGUI::UILabel* label, System::DateTime end);
};

void RegisterShopClasses(cv::Image* image);
}  // namespace Game
