#pragma once
// The player's state beside the profile: the status record (the point count and the charge count
// the server reports, the tier, the settings and timed entries texts), the charges regained locally
// at a fixed rate up to a maximum between server updates, the weekly reset and its short window,
// the tally of one play's events, the settings object, the timed entries, and the loaded player's
// data (owned presets by character id, per-unit item lists).
//
//     Game::PlayerStateManager* state = Game::PlayerStateManager::get_Instance();
//     state->UpdateCharges();                                   // the regained charges, polled
//     if (Game::PlayerStateManager::IsInWeeklyResetWindowNow()) ...   // weekly lists are closed
//
// Every time is the server clock's (ServerClock::Now), never the device's. The tunables that
// drive the charges and the weekly reset are named parameters of the ModelTable; a value out of
// its range (a zero or negative interval, a weekday beyond Saturday, a number beyond 32 bits) is
// logged once and gives a bounded result. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UserEquipment/DataEntry.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
// The player's status record as the server keeps it.
class PlayerStatusRecord final : public System::Object
{
public:
    int32_t levelValue = 0;
    int32_t tierIndex = 0;
    int32_t chargeCount = 0;
    int32_t pointCount = 0;
    int64_t chargeTime = 0;  // Unix seconds of the last charge change
    cv::Str timedEntriesText;
    cv::Str settingsText;
    CV_CLASS(PlayerStatusRecord, System::Object,
             CV_SERIALIZED(levelValue, tierIndex, chargeCount, pointCount, chargeTime, timedEntriesText, settingsText));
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

class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    static constexpr int32_t kPointsCap = 99999;
    static constexpr int32_t kDefaultChargeMax = 10;
    static constexpr int32_t kDefaultChargeSeconds = 300;

    PlayerStatusRecord* status = nullptr;
    // Read once, when the manager is made.
    int32_t chargeMax = 0;
    int32_t chargeSeconds = 0;
    // The start of the current recovery interval; the minimum value: not set.
    System::DateTime chargeLastTime;
    cv::Dictionary<int32_t, CharacterPresetRecord*>* ownedPresets = nullptr;
    cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>* unitItems = nullptr;
    // The tally of one play (recorded events and pairs, the values by key and their maxima).
    cv::List<TallyEvent*>* tallyEvents = nullptr;
    cv::List<TallyPair*>* tallyPairs = nullptr;
    cv::Dictionary<System::Object*, TallyValue*>* tally = nullptr;
    int32_t tallyMaxFirst = 0;
    int32_t tallyMaxSecond = 0;
    PlayerSettings* settings = nullptr;
    cv::List<TimedEntry*>* timedEntries = nullptr;
    System::DateTime timedEntriesExpiry;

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
    // Zero at or above the maximum, while the interval is not set, or when a charge is due.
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
        MessageBoxManager::ShowMessageKey(PointsShortageKey());
        return false;
    }
    // True when the charges plus the amount are at least 0 (no message).
    bool CanChangeCharges(int32_t amount) const { return int64_t{status->chargeCount} + amount >= 0; }
    // The count, then the points display redraws.
    void SetPoints(int32_t value);
    void SetCharges(int32_t value) { set_Charges(value); }
    int32_t GetPoints() const { return status->pointCount; }
    int32_t GetCharges() const { return status->chargeCount; }
    // A new status record; the recovery interval, the tally, the settings and the timed entries
    // are forgotten.
    void Clear();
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
             CV_NONSERIALIZED(status, chargeMax, chargeSeconds, chargeLastTime, ownedPresets, unitItems, tallyEvents,
                              tallyPairs, tally, tallyMaxFirst, tallyMaxSecond, settings, timedEntries,
                              timedEntriesExpiry));

private:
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
