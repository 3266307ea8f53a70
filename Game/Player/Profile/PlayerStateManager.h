#pragma once
// The player's state beside the profile: the status record as the game server last sent it (the
// point count and the charge count, the tier, the settings and timed entries texts), the other
// players the client has loaded and the unit models built for their units, the charges regained
// locally at a fixed rate up to a maximum between server updates, the weekly reset and its short
// window, the paged weekly player list and the paged pending list with its count, the tally of one
// play's events, the settings object, the timed entries, and the loaded player's data (owned
// presets by character id, per-unit item lists).
//
//     Game::PlayerStateManager* state = Game::PlayerStateManager::get_Instance();
//     state->UpdateCharges();                                   // the regained charges, polled
//     state->FetchWeeklyListPageDefault(0, nullptr);            // request 1221 for entries 0-19
//     Game::ServerRecord* first = state->GetWeeklyListEntry(0);
//
// Both lists arrive in pages (request 1221 for the weekly list, 1223 for the pending list); each
// arriving entry goes before the list's last entry, which stays at the end. A page request is
// refused silently: the weekly one while a page is outstanding (the busy flag, cleared on every
// outcome of the request: answer, failed answer or failed request) or while the weekly reset window
// is open; the pending one within 10 seconds of the last refresh or failure (server time). Offsets
// above 100 and offsets inside what the list already holds are never requested.
//
// Every time is the server clock's (ServerClock::Now), never the device's. The tunables that
// drive the charges and the weekly reset are named parameters of the ModelTable; a value out of
// its range (a zero or negative interval, a weekday beyond Saturday, a number beyond 32 bits) is
// logged once and gives a bounded result. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Game/Server/Transport/MessageBoxLink.h"

namespace Game
{
// One entry of the pending list: its id and state (2: handled), with the server's record.
class PendingEntry final : public System::Object
{
public:
    static constexpr int32_t kHandled = 2;
    int64_t id = 0;
    int32_t state = 0;
    ServerRecord* record = nullptr;
    int64_t get_Id() const { return id; }
    int32_t get_State() const { return state; }
    void set_State(int32_t value) { state = value; }
    // The entry itself, or a pending-list record of the answer (id first, state fourth); null for
    // null; InvalidCastException for anything else or a mistyped value.
    static PendingEntry* From(System::Object* source);
    CV_CLASS(PendingEntry, System::Object, CV_NONSERIALIZED(id, state, record));
};

// The player's status record from the server.
class PlayerStatusRecord final : public System::Object
{
public:
    int32_t levelValue = 0, tierIndex = 0, chargeCount = 0, pointCount = 0;
    int64_t chargeTime = 0;  // Unix seconds of the last charge change
    int64_t attachTime = 0;  // Unix seconds
    int64_t entriesTime = 0; // Unix seconds the timed entries were issued
    cv::Str timedEntriesJson = cv::EmptyString();
    cv::Str settingsJson = cv::EmptyString();
    // The record itself, or the status record of an answer (typed values in the server's order:
    // level, tier, charges, charge time, points, three ints, attach time, an int, the timed
    // entries' text, their issue time, the settings' text).
    static PlayerStatusRecord* From(System::Object* source);
    CV_CLASS(PlayerStatusRecord, System::Object,
             CV_SERIALIZED(levelValue, tierIndex, chargeCount, pointCount, chargeTime, attachTime, entriesTime,
                           timedEntriesJson, settingsJson));
};

// A charge reward's value: the server's charge count and the Unix seconds it was set at.
class ChargeUpdate final : public System::Object
{
public:
    int32_t count = 0;
    int64_t time = 0;
    CV_CLASS(ChargeUpdate, System::Object, CV_SERIALIZED(count, time));
};

// One tally event of a play: its count goes to the first key's first sum and the second key's
// second sum.
class TallyEvent final : public System::Object
{
public:
    System::Object* first = nullptr;
    System::Object* second = nullptr;
    int32_t count = 0;
    TallyEvent() = default;
    TallyEvent(System::Object* first_, System::Object* second_, int32_t count_) : first(first_), second(second_), count(count_) {}
    CV_CLASS(TallyEvent, System::Object, CV_NONSERIALIZED(first, second, count));
};

class TallyPair final : public System::Object
{
public:
    System::Object* first = nullptr;
    System::Object* second = nullptr;
    TallyPair() = default;
    TallyPair(System::Object* first_, System::Object* second_) : first(first_), second(second_) {}
    System::Object* get_First() const { return first; }
    void set_First(System::Object* value) { first = value; }
    System::Object* get_Second() const { return second; }
    void set_Second(System::Object* value) { second = value; }
    CV_CLASS(TallyPair, System::Object, CV_NONSERIALIZED(first, second));
};

class TallyValue final : public System::Object
{
public:
    int32_t firstSum = 0;
    int32_t secondSum = 0;
    int32_t thirdValue = 0;
    int32_t pairCount = 0;
    int32_t get_FirstSum() const { return firstSum; }
    void set_FirstSum(int32_t value) { firstSum = value; }
    int32_t get_SecondSum() const { return secondSum; }
    void set_SecondSum(int32_t value) { secondSum = value; }
    int32_t get_ThirdValue() const { return thirdValue; }
    void set_ThirdValue(int32_t value) { thirdValue = value; }
    int32_t get_PairCount() const { return pairCount; }
    void set_PairCount(int32_t value) { pairCount = value; }
    CV_CLASS(TallyValue, System::Object, CV_NONSERIALIZED(firstSum, secondSum, thirdValue, pairCount));
};

// One position of the unit layout.
class LayoutPosition final : public System::Object
{
public:
    int32_t row = 0;
    int32_t column = 0;
    LayoutPosition() = default;
    LayoutPosition(int32_t row_, int32_t column_) : row(row_), column(column_) {}
    CV_CLASS(LayoutPosition, System::Object, CV_SERIALIZED(row, column));
};

// The player's settings: the unit layout and three ints.
class PlayerSettings final : public System::Object
{
public:
    cv::List<LayoutPosition*>* layout = nullptr;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t valueC = 0;
    PlayerSettings() : layout(cv::New<cv::List<LayoutPosition*>>()) {}
    // Layout (2, 1), (2, 0), (2, -1), (2, -2) and the ints 1, 1, 1.
    static PlayerSettings* CreateDefault();
    // The settings a JSON text holds; the defaults for no text or one that is no settings object
    // (logged). A missing layout reads as an empty one.
    static PlayerSettings* FromJson(cv::Str text);
    CV_CLASS(PlayerSettings, System::Object, CV_SERIALIZED(layout, valueA, valueB, valueC));
};

// One timed entry of the status record; the flag marks it seen.
class TimedEntry final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str key;
    int32_t value = 0;
    int32_t flag = 0;
    CV_CLASS(TimedEntry, System::Object, CV_SERIALIZED(id, key, value, flag));
};

// One unit of another player's record, as its JSON text lists them.
class ServerUnitEntry final : public System::Object
{
public:
    int64_t key = 0;
    int32_t characterId = 0, state = 0, level = 1, band = 1;
    int32_t point1 = 0, point2 = 0, point3 = 0;
    int32_t classId = 0;
    cv::Str skillIds = cv::EmptyString();     // JSON list of four ints
    cv::Str skillLevels = cv::EmptyString();  // JSON list of four ints
    CV_CLASS(ServerUnitEntry, System::Object,
             CV_SERIALIZED(key, characterId, state, level, band, point1, point2, point3, classId, skillIds, skillLevels));
};

// A loaded player: the units, the class ids of the server's unit entries in unit order, the unit
// layout of its settings, two texts, the score and level its record gives (0 where the record's
// value is no 32-bit integer), and the skill ids per unit key.
class PlayerModel final : public System::Object
{
public:
    int64_t playerId = 0;
    int32_t score = 0;
    int32_t level = 0;
    cv::Str label = cv::EmptyString();
    cv::Str key = cv::EmptyString();
    cv::List<UserUnitData*>* units = nullptr;
    cv::List<int32_t>* classOverrides = nullptr;
    // The layout pairs of the player's settings (the default layout until a record gives its own).
    cv::List<LayoutPosition*>* layoutPairs = nullptr;
    cv::Dictionary<int64_t, cv::List<int32_t>*>* skillIds = nullptr;
    PlayerModel();
    // The four skill ids stored for the unit key, or a new list of four zeros.
    cv::List<int32_t>* GetSkillIds(int64_t unitKey);
    CV_CLASS(PlayerModel, System::Object,
             CV_NONSERIALIZED(playerId, score, level, label, key, units, classOverrides, layoutPairs, skillIds));
};

class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    static constexpr int32_t kPointsCap = 99999;
    static constexpr int32_t kDefaultChargeMax = 10;
    static constexpr int32_t kDefaultChargeSeconds = 300;
    static constexpr int32_t kPageSize = 20;
    static constexpr int32_t kLastPageOffset = 100;
    static constexpr int32_t kPendingThrottleSeconds = 10;
    static constexpr int32_t kWeeklyPageCode = 1221;
    static constexpr int32_t kPendingPageCode = 1223;
    static constexpr int32_t kPendingCountCode = 1323;
    static constexpr int32_t kRandomUnitCount = 4;
    static constexpr int32_t kHandleAction = 67;
    static constexpr int32_t kPingAction = 64;
    static constexpr int32_t kStatusChangeOn = 5;
    static constexpr int32_t kStatusChangeOff = 6;

    PlayerModel* currentPlayer = nullptr;
    int32_t variantMode = 0;
    // The point and charge counts live here; never null.
    PlayerStatusRecord* status = nullptr;
    // The start of the current recovery interval; the minimum value: not set.
    System::DateTime chargeLastTime;
    System::DateTime attachTime;
    System::DateTime timedEntriesExpiry;
    cv::List<TimedEntry*>* timedEntries = nullptr;
    System::DateTime weeklyListRefreshTime;
    System::DateTime pendingListRefreshTime;
    cv::List<PlayerModel*>* players = nullptr;
    // The tally of one play (recorded events and pairs, the values by key and their maxima).
    cv::List<TallyEvent*>* tallyEvents = nullptr;
    cv::List<CharacterUnitModel*>* builtUnits = nullptr;
    // Read once, when the manager is made.
    int32_t chargeMax = 0;
    int32_t chargeSeconds = 0;
    cv::List<ServerRecord*>* weeklyList = nullptr;
    bool weeklyListBusy = false;
    cv::List<PendingEntry*>* pendingList = nullptr;
    int32_t pendingCount = 0;
    cv::Dictionary<System::Object*, TallyValue*>* tally = nullptr;
    cv::List<TallyPair*>* tallyPairs = nullptr;
    int32_t tallyMaxFirst = 0;
    int32_t tallyMaxSecond = 0;
    PlayerSettings* settings = nullptr;
    cv::Dictionary<int32_t, CharacterPresetRecord*>* ownedPresets = nullptr;
    cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>* unitItems = nullptr;

    PlayerStateManager();

    static cv::Str PointsShortageKey() { return CV_LIT(u"msg_points_insufficient"); }

    // The named parameters (keys of the ModelTable).
    static cv::Str ChargeMaxKey() { return CV_LIT(u"charge_max"); }
    static cv::Str ChargeSecondsKey() { return CV_LIT(u"charge_seconds"); }
    static cv::Str ResetWeekdayKey() { return CV_LIT(u"arena_reset_weekday"); }
    static cv::Str ResetHourKey() { return CV_LIT(u"arena_reset_hour"); }
    static cv::Str ResetMinuteKey() { return CV_LIT(u"arena_reset_minute"); }
    static cv::Str ResetWindowKey() { return CV_LIT(u"arena_reset_window_seconds"); }
    static cv::Str TimedEntriesExtraKey() { return CV_LIT(u"timed_entries_extra_seconds"); }

    // --- Charges -------------------------------------------------------------------------------
    bool IsChargeFull() const { return status->chargeCount >= chargeMax; }
    // Applies the charges regained since the interval began: false when some were added and the
    // count is still below the maximum, true in every other case.
    bool UpdateCharges();
    // UpdateCharges, and at the maximum the interval starts again at the server time. An interval
    // that starts after the server time (a charge time from the far future) is logged and starts
    // at the server time instead, so the countdown never runs longer than one interval.
    void RecoverCharges();
    // Zero at or above the maximum, while the interval is not set, or when a charge is due; never
    // more than one interval.
    System::TimeSpan GetTimeToNextCharge() const;
    // The server's charge count and the time it was set at.
    void SetCharges(ChargeUpdate* update);
    void set_Charges(int32_t count) { status->chargeCount = count; }
    // --- Points --------------------------------------------------------------------------------
    // The points plus the amount, capped at 99999 (no lower bound); the points display redraws.
    void AddPoints(int32_t amount);
    // --- Weekly reset --------------------------------------------------------------------------
    // The latest reset (weekday, hour, minute, second 0) at or before the server time.
    static System::DateTime GetLastWeeklyReset();
    static System::DateTime GetNextWeeklyReset();
    static System::TimeSpan GetTimeToWeeklyReset();
    // On the reset weekday, from the reset time for the window's length.
    static bool IsInWeeklyResetWindow(System::DateTime time);
    static bool IsInWeeklyResetWindowNow();
    // Sunday 0 to Saturday 6.
    static int32_t DayOfWeek(System::DateTime time);

    // --- Tally ---------------------------------------------------------------------------------
    // A null event is ignored.
    void RecordTallyEvent(TallyEvent* event);
    void RecordTallyPair(System::Object* first, System::Object* second);
    // Adds the recorded events and pairs to the tally (build once after the recording ends); the
    // maxima are left alone while the tally is empty.
    void BuildTally();
    TallyValue* GetTally(System::Object* key);
    // Some recorded pair has the object (the same object) as its second element.
    bool IsPairSecond(System::Object* object);
    int32_t GetTallyMaxFirst() const { return tallyMaxFirst; }
    int32_t GetTallyMaxSecond() const { return tallyMaxSecond; }
    // --- Settings ------------------------------------------------------------------------------
    // Decoded from the status record's settings text on first use; the defaults when it is none.
    PlayerSettings* GetSettings();
    // Sends the settings as JSON (request 1318, kind 1).
    void SaveSettings();
    // --- Timed entries -------------------------------------------------------------------------
    cv::List<TimedEntry*>* get_TimedEntries() const { return timedEntries; }
    int32_t GetTimedEntryCount();
    TimedEntry* GetTimedEntry(int32_t index);
    void MarkTimedEntry(int32_t index);
    // Stores the text as the status record's, decodes it, and expires the entries at the Unix
    // seconds plus the extra seconds tunable.
    void SetTimedEntries(cv::Str jsonText, int64_t unixSeconds);
    bool IsTimedEntriesExpired() const;
    System::TimeSpan GetTimedEntriesRemaining() const;
    // --- Tier texts ----------------------------------------------------------------------------
    static cv::Str TierNamePrefix() { return CV_LIT(u"activity_tier_name_"); }
    static cv::Str TierKeyPrefix() { return CV_LIT(u"activity_tier_"); }
    cv::Str GetTierNameOf(int32_t n);
    cv::Str GetTierKeyOf(int32_t n);
    cv::Str GetTierName() { return GetTierNameOf(status->tierIndex); }
    cv::Str GetTierKey() { return GetTierKeyOf(status->tierIndex); }
    // True when the points plus the amount are at least 0; else the shortage message, false.
    bool CanChangePoints(int32_t amount)
    {
        if (int64_t{status->pointCount} + amount >= 0)
            return true;
        ShowMessageBoxKey(PointsShortageKey());
        return false;
    }
    // True when the charges plus the amount are at least 0 (no message).
    bool CanChangeCharges(int32_t amount) const { return int64_t{status->chargeCount} + amount >= 0; }
    // The count, then the points display redraws.
    void SetPoints(int32_t value);
    void SetCharges(int32_t value) { set_Charges(value); }
    int32_t GetPoints() const { return status->pointCount; }
    int32_t GetCharges() const { return status->chargeCount; }
    int32_t GetChargeMax() const { return chargeMax; }
    // The full reset: a new status record; the recovery interval, the tally, the settings, the timed
    // entries, the loaded players, the built units, both lists, the owned presets and the busy flag
    // are forgotten.
    void Reset();

    // --- status and loaded players -----------------------------------------------------------------
    // Keeps the server's status record and the times taken from it (server clock seconds; a time no
    // date can hold is logged and leaves the interval unset or the expiry at the nearest date); the
    // settings and timed entries decoded from the earlier record are dropped; the variant mode comes
    // from the parameter store.
    void AttachStatus(PlayerStatusRecord* record);
    // TunableModeValue1 for mode 1, TunableModeValue0 for mode 0, TunableModeValueOther else.
    int32_t GetModeTunable();
    // Empties the loaded players and loads the record (a null record: a player of four random units).
    void ReloadPlayer(ServerRecord* playerRecord);
    void LoadPlayer(ServerRecord* playerRecord);
    // A unit of a random character (never the first two rows) at a level from 2 to 9.
    UserUnitData* CreateRandomUnitData();
    // The unit of a server entry; null when its character is not in the character table.
    UserUnitData* CreateUnitDataFromEntry(ServerUnitEntry* entry);
    // The model of the current player's unit at the index (null without a player, a row or a unit).
    CharacterUnitModel* BuildUnitModel(int32_t index);
    // BuildUnitModel marked as another player's unit and kept; null for an index past the units.
    CharacterUnitModel* TakeUnitModel(int32_t index);
    PlayerModel* GetPlayerAt(int32_t index);
    int32_t GetUnitCount();
    // The current player's first text; the empty text without a current player.
    cv::Str GetCurrentPlayerLabel();
    // The current player's second text in lower case (invariant casing); the empty text without a
    // current player.
    cv::Str GetCurrentPlayerKeyLower();
    // The unit layout of the current player's settings; an empty list without a current player.
    cv::List<LayoutPosition*>* GetLayoutPairs();

    // --- the weekly player list --------------------------------------------------------------------
    int32_t GetWeeklyListCount() const { return weeklyList->get_Count(); }
    ServerRecord* GetWeeklyListEntry(int32_t index);
    // Appends to an empty list, else inserts before the last entry.
    void AddWeeklyListEntry(ServerRecord* record);
    void FetchWeeklyListPage(int32_t offset, int32_t count, RequestListener* callback);
    void FetchWeeklyListPageDefault(int32_t offset, RequestListener* callback) { FetchWeeklyListPage(offset, kPageSize, callback); }
    // Empties the list and asks again for what it held plus one page (only the emptying while the
    // reset window is open).
    void RefreshWeeklyList(RequestListener* callback);
    // At least kPendingThrottleSeconds since the weekly list was last refreshed (server time).
    bool CanRefreshWeeklyList() const;
    // The most entries the weekly list keeps: a page answer past them is cut (logged).
    static constexpr int32_t kMaxWeeklyListEntries = kLastPageOffset + kPageSize;

    // --- the pending list --------------------------------------------------------------------------
    int32_t GetPendingEntryCount() const { return pendingList->get_Count(); }
    PendingEntry* GetPendingEntry(int32_t index);
    void AddPendingEntry(PendingEntry* entry);
    void set_PendingEntries(cv::List<PendingEntry*>* list) { pendingList = list; }
    int32_t IndexOfPendingEntry(int64_t id);
    void FetchPendingPage(int32_t offset, int32_t count, RequestListener* callback);
    void FetchPendingPageDefault(int32_t offset, RequestListener* callback) { FetchPendingPage(offset, kPageSize, callback); }
    void RefreshPendingList(RequestListener* pageCallback, RequestListener* countCallback);
    void RequestPendingCount(RequestListener* callback);
    // At least kPendingThrottleSeconds since the pending list was last refreshed (server time).
    bool CanRefreshPendingList() const;
    int32_t GetPendingCountParameter();
    // Asks the server to handle the entry (user action 67 naming its id); false, sending nothing,
    // for an index past the list or an entry already handled. With a callback, its answer marks
    // the entry handled, takes the pending count from the answer and calls back with the index.
    bool HandlePendingEntry(int32_t index, cv::Delegate<void(int32_t)>* callback);
    // User action 64; the callback runs when it succeeds.
    void SendPingAction(cv::Delegate<void()>* callback);
    // Asks the server for a status change (value 5 when the flag is set, else 6). Its answer gives
    // the new level value and point count, which the status record takes; then the data record
    // set's first record is activated and the status change popup shows the flag with the level
    // before and after. A failed request, or an answer whose values are no numbers (logged), shows
    // the popup with the current level twice and changes nothing else.
    void RequestStatusChange(bool flag);

    // --- the loaded player's presets and items -----------------------------------------------------
    bool OwnsPreset(int32_t characterId) { return ownedPresets->ContainsKey(characterId); }
    // The owned preset's asset name; the empty text when none.
    cv::Str GetPresetText(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr || row->assetKey.IsNull() ? cv::Str(cv::EmptyString()) : row->assetKey;
    }
    // The preset's first and second values; the character row's flag and grade without a preset.
    int32_t GetPresetValueA(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->category : CharacterValue(characterId, false);
    }
    int32_t GetPresetValueB(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->variant : CharacterValue(characterId, true);
    }
    // The slot's skill text, with the owned preset's first value after a separator.
    cv::Str GetPresetLabel(int32_t characterId, SkillRecord* skill)
    {
        cv::Str text = skill == nullptr || skill->assetName.IsNull() ? cv::Str(cv::EmptyString()) : skill->assetName;
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr ? text : cv::Concat({text, CV_LIT(u"_"), cv::DecimalText(row->skillValue)});
    }
    // The item list kept for a unit key; null when none.
    cv::List<DataEntryValue*>* GetUnitItems(int64_t key)
    {
        cv::List<DataEntryValue*>* items = nullptr;
        return unitItems->TryGetValue(key, items) ? items : nullptr;
    }
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>,
             CV_NONSERIALIZED(currentPlayer, variantMode, status, chargeLastTime, attachTime, timedEntriesExpiry,
                              timedEntries, weeklyListRefreshTime, pendingListRefreshTime, players, tallyEvents,
                              builtUnits, chargeMax, chargeSeconds, weeklyList, weeklyListBusy, pendingList,
                              pendingCount, tally, tallyPairs, tallyMaxFirst, tallyMaxSecond, settings, ownedPresets,
                              unitItems));

private:
    // False for Unix seconds no date can hold.
    static bool TryUnixSecondsToDate(int64_t unixSeconds, System::DateTime& date);
    // The recovery interval starts at the Unix seconds (unset, logged, for a time no date can hold).
    void StartChargeInterval(int64_t unixSeconds);
    // The timed entries expire at the Unix seconds plus the extra seconds tunable (clamped to the
    // date range, logged).
    void ExpireTimedEntriesAt(int64_t unixSeconds);
    CharacterPresetRecord* Owned(int32_t characterId)
    {
        CharacterPresetRecord* row = nullptr;
        return ownedPresets->TryGetValue(characterId, row) ? row : nullptr;
    }
    static int32_t CharacterValue(int32_t characterId, bool grade)
    {
        CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
        return row == nullptr ? 0 : grade ? row->variant : row->category;
    }
};
}  // namespace Game
