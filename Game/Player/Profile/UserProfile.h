#pragma once
// The player's own state on the device: the profile record (UserProfileData inside its
// PlayerLevelInfo) kept as JSON in the encrypted preference store, the state and mode codes, the
// currencies, capacities and stamina, the progress steps and the in-memory collections the server
// answers fill; and the fixed orders in which the other player managers are cleared, loaded and
// set up.
//
//     Game::UserProfile* profile = Game::UserProfile::get_Instance();
//     if (!profile->Refresh(false))                     // the stored profile and the managers' lists
//         profile->CreateNew(CV_LIT(u""), 0, false);    // a new player
//     if (profile->AddStamina(-1, true)) ...            // spend a point (saved)
//
// Persistence: Save writes the record's JSON, encrypted, under ProfileJsonKey; Load reads it back.
// A stored text that does not parse as a profile (a damaged preference file) is logged, counts as
// no profile (Load and Refresh give false, the record stays fresh) and is left for the server's
// data to replace, so a damaged file never stops the start-up.
//
// Server values (ApplyServerData) are applied by member name, and every value of the answer is
// checked against its member (name and exact boxed type; an int64 member takes an int32) before
// the first is written: a mistyped value raises InvalidCastException and leaves the profile as it
// was.
//
// Times: every time the profile reads is the server-corrected clock (ServerClock::Now), never the
// device's. Main thread only; no lock.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/Profile/DailyRecords.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ParamBag;
class DataRecord;

// Called by the stamina countdown when a point was recovered while it counted.
using StaminaRecoveredCallback = cv::Delegate<bool()>;

class UserProfile final : public Singleton<UserProfile>
{
public:
    // Stored keys and fixed texts (the stored keys never change between versions).
    static cv::Str ProfileJsonKey() { return CV_LIT(u"user_profile"); }
    static cv::Str StoredStepKey() { return CV_LIT(u"user_profile_step"); }
    static cv::Str CreatedAtKey() { return CV_LIT(u"user_profile_created_at"); }
    static cv::Str CreationResetKey() { return CV_LIT(u"user_profile_creation_reset"); }
    static cv::Str ProfileNumberKey() { return CV_LIT(u"user_profile_number"); }
    // Kept across the local data wipe (the device's first kept number).
    static cv::Str PreservedValueKey();
    static cv::Str ServerValueKey() { return CV_LIT(u"serverValue"); }
    static cv::Str DefaultNameFormat() { return CV_LIT(u"Player{0}"); }
    static cv::Str DailyCounterKeyA() { return CV_LIT(u"daily_counter_a"); }
    static cv::Str DailyCounterKeyB() { return CV_LIT(u"daily_counter_b"); }
    static cv::Str TierKeyC() { return CV_LIT(u"storage_tier_c"); }
    static cv::Str TierKeyB() { return CV_LIT(u"storage_tier_b"); }
    // The state texts 1-5 (the game-scene manager's mode names) and the labels of states 1-3.
    static cv::Str StateText(int32_t code);
    static cv::Str StateLabel(int32_t code);

    // Fields in declaration order.
    bool loaded = false;
    bool serverSynced = false;
    bool flagC = false;
    bool readyFlag = false;
    bool flagA = false;
    PlayerLevelInfo* levelInfo = nullptr;
    int32_t cachedStateCode = 0;
    int32_t serverValue = 0;
    bool flagB = false;
    // Set to 1 by the name entry once the server registered the player (0 until then; not
    // stored: a later start reads the stored profile instead).
    uint8_t registeredFlag = 0;
    UserStateHelperB* slotHolder = nullptr;
    cv::Dictionary<int32_t, cv::List<GroupEntryRecord*>*>* groupLists = nullptr;
    int32_t groupEntryCount = 0;
    cv::Dictionary<int32_t, cv::List<ListEntryRecord*>*>* recordLists = nullptr;
    cv::List<KeyedValueRecord*>* keyedValues = nullptr;
    cv::Dictionary<int32_t, System::Object*>* spareMap = nullptr;
    System::Object* spareRecord = nullptr;
    cv::List<System::Object*>* spareListA = nullptr;
    cv::List<System::Object*>* spareListB = nullptr;
    cv::List<EventProgressRecord*>* eventProgress = nullptr;
    int32_t preservedValue = 0;
    // The scene the game/scene manager changed to last, by its number (1 to 5; 0: another scene).
    int32_t currentScene = 0;
    bool mapIconFlag = true;
    // The character entry lists of the last request-1216 answer (mode 0): the summary of the
    // character they were loaded for (null until an answer had one) and the two lists in the
    // answer's order (GroupEntries.cpp).
    GroupEntrySummary* groupRecord = nullptr;
    cv::List<GroupEntry*>* groupEntriesA = nullptr;
    cv::List<GroupEntry*>* groupEntriesB = nullptr;

    UserProfile();

    // --- Lifecycle and persistence ---------------------------------------------------------------
    void Reset();
    // True when a stored profile was read (false for none and for a damaged one, which is logged).
    bool Load();
    void Save();
    static bool HasSavedProfile();
    // A new player's profile: wipes the local data (keeping the device's texts), resets every
    // manager, fills and saves the record, and unless deferred sets up the managers' first data.
    void CreateNew(cv::Str name, int32_t number, bool deferred);
    // Raises InvalidCastException, before any write, when a value does not fit its member.
    bool ApplyServerData(ParamBag* bag);
    bool Refresh(bool force);
    void ResetAll();
    void ResetManagers();
    bool get_IsLoaded() const { return loaded; }
    bool get_IsServerSynced() const { return serverSynced; }
    bool get_ReadyFlag() const { return readyFlag; }
    void set_ReadyFlag(bool value) { readyFlag = value; }
    int32_t get_ServerValue() const { return serverValue; }
    void set_ServerValue(int32_t value) { serverValue = value; }
    int32_t get_PreservedValue() const { return preservedValue; }
    void SetSlotHelper(System::Object* source);
    // The message the account check shows when the server reports an error.
    static cv::Str ServerErrorMessageKey();

    // The manager steps of Refresh, CreateNew, ResetAll and ResetManagers report their names here
    // in the order they run (tests; null: not reported).
    using StepTrace = void (*)(const char* step);
    static void SetStepTrace(StepTrace trace);

    // --- Current scene ------------------------------------------------------------------------
    // Stores the scene number; true when it changed.
    bool SetCurrentScene(int32_t number);
    int32_t GetCurrentScene() const { return currentScene; }

    // --- State code -----------------------------------------------------------------------------
    int32_t GetStateCode();
    bool SetStateCode(int32_t code, bool notify);
    int32_t GetRecordStateCode();
    bool IsState1() { return GetStateCode() == 1; }
    bool IsState2() { return GetStateCode() == 2; }
    bool IsState3() { return GetStateCode() == 3; }
    bool IsState4() { return GetStateCode() == 4; }
    bool IsState9() { return GetStateCode() == 9; }
    bool SetStateFromText(cv::Str text);
    cv::Str GetStateText();

    // --- Server update requests (request 1302); false when nothing was sent --------------------
    bool SendFieldUpdate(int32_t kind, cv::Array<cv::Str>* fieldNames);
    bool SendProfileUpdate(int32_t kind, cv::Str a, cv::Str b, cv::Str c, bool flag);

    // --- Record accessors -----------------------------------------------------------------------
    int64_t GetPlayerId();
    cv::Str GetProfileText();
    // The profile's map-icon flag: the field minimap shows its object icons while it is set. Least
    // form, kept for the process and on by default, until the profile record's flag is stored.
    bool GetMapIconFlag() const { return mapIconFlag; }
    // The first currency's balance (0 without profile data).
    int32_t GetProfileNumberB() { return levelInfo != nullptr ? GetCurrencyA() : 0; }
    // The continue bonus's percentage. Least form: the system parameter kBonusPercentKey (0 when
    // unset), until the record set's share of it is built.
    static constexpr const char16_t kBonusPercentKey[] = u"continue_bonus_percent";
    int32_t GetBonusPercent();
    // The continue value the in-play menu's note and question show: 100 minus the system
    // parameter kContinueCutKey (0 when unset). Least form, the variant (0 for the menu) kept,
    // until the stage records' own continue parameters (chosen by the current record's key) are
    // built and replace it.
    static constexpr const char16_t kContinueCutKey[] = u"continue_value_cut";
    int32_t GetContinueValue(int32_t variant);
    void SetMapIconFlag(bool on) { mapIconFlag = on; }

    // --- The current result list (the cut-in's bursts) and the dialogue's profile texts ---------
    // The reward kinds of the current results. Least form: set by whoever presents a result,
    // until the profile record keeps its result list.
    cv::List<int32_t>* resultKinds = nullptr;
    void SetResultKinds(cv::List<int32_t>* kinds) { resultKinds = kinds; }
    int32_t GetResultCount() const { return resultKinds != nullptr ? resultKinds->get_Count() : 0; }
    // The dialogue's other profile texts: the player's chosen preference text and the start
    // scene's name. Least form: set by the screens that choose them (empty until then), until the
    // profile record keeps them.
    cv::Str preferenceText;
    cv::Str startSceneName;
    cv::Str GetPreferenceText() const { return preferenceText.IsNull() ? cv::Str(cv::EmptyString()) : preferenceText; }
    cv::Str GetStartSceneName() const { return startSceneName.IsNull() ? cv::Str(cv::EmptyString()) : startSceneName; }
    // 1 to 5 for a result of reward kinds 11 to 15, else 0 (and 0 outside the list).
    int32_t GetResultGrade(int32_t index)
    {
        if (index < 0 || index >= GetResultCount())
            return 0;
        const int32_t kind = resultKinds->get_Item(index);
        return kind >= 11 && kind <= 15 ? kind - 10 : 0;
    }
    // The flag that has rewarded videos grant without showing one (AdsHelper). Least form, kept for
    // the process and off by default, until the profile record's flag is stored.
    bool skipAdsFlag = false;
    bool GetSkipAdsFlag() const { return skipAdsFlag; }
    void SetSkipAdsFlag(bool on) { skipAdsFlag = on; }
    int32_t GetProfileNumber();
    int32_t GetModeCode();
    int32_t get_ModeCode() { return GetModeCode(); }
    bool SetModeCode(int32_t value);
    void set_ModeCode(int32_t value) { SetModeCode(value); }
    cv::Str GetTagText();
    // The name entry's option pictures: index 1 the second, any other index the first.
    static cv::Str GetOptionImageName(int32_t index)
    {
        return index == 1 ? CV_LIT(u"UI/NameEntry/option_1") : CV_LIT(u"UI/NameEntry/option_0");
    }
    // The profile's two fixed character models (the hub's guide figures): index 1 the second, any
    // other index the first.
    static cv::Str GetFixedModelName(int32_t index)
    {
        return index == 1 ? CV_LIT(u"hub_guide_b") : CV_LIT(u"hub_guide_a");
    }
    // The profile's code as stored (the record's tag text); the empty text without profile data.
    cv::Str GetProfileCode() const
    {
        return levelInfo != nullptr && levelInfo->record != nullptr && !levelInfo->record->TagText.IsNull()
                   ? levelInfo->record->TagText
                   : cv::Str(cv::EmptyString());
    }

    // --- Currencies, capacities, tiers ----------------------------------------------------------
    int32_t GetCurrencyA();
    int32_t GetCurrencyB();
    bool CanChangeCurrencyA(int32_t amount);
    bool CanChangeCurrencyB(int32_t amount);
    bool CheckCurrencyB(int32_t amount);
    void SetCurrencyA(int32_t value);
    void SetCurrencyB(int32_t value);
    int32_t GetLevelC();
    int32_t GetLevelA();
    int32_t GetLevelB();
    bool SetLevelC(int32_t value, bool save);
    bool SetLevelB(int32_t value, bool save);
    // Also redraws the character detail popup when it is open.
    static constexpr int32_t kCharacterDetailPopup = 1;
    bool SetLevelA(int32_t value, bool save);
    int32_t GetCapacityC();
    int32_t GetCapacityB();
    int32_t GetCapacityA();
    static int32_t GetMaxLevelC();
    static int32_t GetMaxLevelB();
    static int32_t GetMaxLevelA();
    void SetBonusesFirst(int32_t c1, int32_t b1);
    void SetBonusesSecond(int32_t c2, int32_t b2, int32_t a);
    // Without a level record (a profile never loaded) the flags read false and a write raises
    // NullReferenceException, as the record's own field write would.
    bool get_Flag1() { return levelInfo != nullptr && levelInfo->flag1; }
    bool get_Flag2() { return levelInfo != nullptr && levelInfo->flag2; }
    bool get_Flag3() { return levelInfo != nullptr && levelInfo->flag3; }
    bool get_Flag4() { return levelInfo != nullptr && levelInfo->flag4; }
    void set_Flag1(bool value) { cv::Ref(levelInfo)->flag1 = value; }
    void set_Flag2(bool value) { cv::Ref(levelInfo)->flag2 = value; }
    void set_Flag3(bool value) { cv::Ref(levelInfo)->flag3 = value; }
    void set_Flag4(bool value) { cv::Ref(levelInfo)->flag4 = value; }
    static int32_t GetTierC();
    static int32_t GetTierB();
    static int32_t GetMaxTierC();
    static int32_t GetMaxTierB();
    static int32_t GetTierCapacityC();
    static int32_t GetTierCapacityB();
    static bool SetTierC(int32_t value);
    static bool SetTierB(int32_t value);
    // The expansion offers (ExpansionOffers.h): the box (the UI's MessageDialog), or null when none
    // is shown.
    System::Object* OfferCapacityExpansion(int32_t kind);
    System::Object* OfferTierExpansion(int32_t kind);
    // The storage limits the equipment storage compares its kind-1 and kind-2 counts with.
    int32_t GetStorageLimit1() { return GetCapacityC(); }
    static int32_t GetStorageLimit2() { return GetTierCapacityC(); }

    // --- Parameters by server mode -----------------------------------------------------------------
    int32_t ComputeRatePercent(bool noReduction);
    static int32_t GetTimedDuration();
    static int32_t GetStageObjectValue();
    static int32_t GetEventLimit();
    static int32_t GetRecordAmount(DataRecord* record);
    // The record's amount, scaled by its kind's factor in modes other than 1 (at least 1).
    static int32_t GetScaledAmount(DataRecord* record);
    static int32_t GetLimitValue();
    static cv::Str KindText(int32_t index);

    // --- Stamina and daily time -------------------------------------------------------------------
    static int32_t GetRecoveryInterval();
    int32_t GetStaminaMax();
    bool UpdateStaminaRecovery(bool save);
    int32_t GetStamina();
    bool HasStamina(int32_t amount) { return int64_t{GetStamina()} + amount >= 0; }
    bool AddStamina(int32_t amount, bool save);
    void FillStamina(bool save);
    bool ApplyStaminaFromServer(System::Object* source, bool save);
    void SetStaminaFromServer(System::Object* source);
    System::TimeSpan GetTimeUntilNextStamina(StaminaRecoveredCallback* callback);
    static int32_t GetDailyResetHour();
    static bool IsInCurrentDay(System::DateTime time);
    static System::TimeSpan GetTimeUntilDailyReset();
    bool SetDateStamp(System::DateTime stamp);
    static void ResetDailyState();

    // --- Progress steps -----------------------------------------------------------------------------
    // The stored step id ("user_profile_step", 0 when none); a stored text that is no number is
    // logged once and stored as 0.
    int32_t GetStoredStep();
    static void SetStoredIndex(int32_t value);
    static int32_t FindStepIdByValue(int32_t value);
    static int32_t FindStepIdByKey(cv::Str text);
    int32_t GetProgressStep() { return levelInfo->record->ProgressStep; }
    void SetProgressStep(int32_t value) { levelInfo->record->ProgressStep = value; }
    bool IsPastStep3() { return GetProgressStep() > 3; }

    // --- Slots ----------------------------------------------------------------------------------------
    bool IsSlotIndexValid(int32_t index);
    SlotEntryRecord* GetSlot(int32_t index);
    int32_t GetSlotKind(int32_t index);
    int32_t GetSlotValue(int32_t index);
    int32_t GetSlotFourth(int32_t index);
    int32_t GetSlotCount(int32_t index);
    int32_t GetSlotSixth(int32_t index);
    int32_t GetSlotTierValue(int32_t index);
    bool IsSlotActive(int32_t index);
    void SetSlotValue(int32_t index, int32_t value);
    void UpdateSlot(SlotUpdateRecord* update);
    int32_t CountFilledSlots();
    int32_t FindSlotIndex(int32_t value);
    bool HasSlotId(int64_t id);
    bool AddSlotId(int64_t id);

    // --- The recruitment record (the slot holder above, answer 1212) ----------------------------
    // The two candidate slots by their roles: the state (1 open, 2 bought: the slot's first
    // value), the grade (its kind 11-15 as 1-5, else 0), the character (the amount as an int), the
    // level cap (fourth), the assignments left (count), the current price (sixth), the third value
    // (seventh) and the fixed price (the grade's SystemTierTable price: 0 without the slot, -1 for
    // grade 0 or no row). The used units are the holder's id list. A missing slot reads 0.
    SlotEntryRecord* GetRecruitSlot(int32_t index) { return GetSlot(index); }
    int32_t GetSlotState(int32_t index) { return GetSlotValue(index); }
    void SetSlotState(int32_t index, int32_t state) { SetSlotValue(index, state); }
    int32_t GetSlotGrade(int32_t index) { return GetSlotKind(index); }
    // 0 also for an amount that is no number (logged).
    int32_t GetSlotCharacterId(int32_t index);
    int32_t GetSlotLevelCap(int32_t index) { return GetSlotFourth(index); }
    int32_t GetSlotAssignsLeft(int32_t index) { return GetSlotCount(index); }
    bool HasAssignsLeft(int32_t index) { return IsSlotActive(index); }
    int32_t GetSlotCurrentPrice(int32_t index) { return GetSlotSixth(index); }
    int32_t GetSlotThirdValue(int32_t index);
    int32_t GetSlotFixedPrice(int32_t index) { return GetSlotTierValue(index); }
    void ApplySlotUpdate(SlotUpdateRecord* update) { UpdateSlot(update); }
    bool IsUnitUsed(int64_t unitId) { return HasSlotId(unitId); }
    bool AddUsedUnit(int64_t unitId) { return AddSlotId(unitId); }
    // The refresh tickets are the profile's regenerating points (reward kind 4): the count after
    // regeneration, the most held, the wait until the next (zero when full; a ticket due is added
    // and the callback run) and whether the count covers a change.
    int32_t GetTickets() { return GetStamina(); }
    int32_t GetMaxTickets() { return GetStaminaMax(); }
    System::TimeSpan GetTicketWait(StaminaRecoveredCallback* onAdded) { return GetTimeUntilNextStamina(onAdded); }
    bool HasTickets(int32_t delta) { return HasStamina(delta); }
    // The currencies' checks with their shortage messages (first and second currency).
    bool CanAffordCurrency1(int32_t delta) { return CanChangeCurrencyA(delta); }
    bool CanAffordCurrency2(int32_t delta) { return CanChangeCurrencyB(delta); }

    // --- Collections ------------------------------------------------------------------------------------
    cv::List<GroupEntryRecord*>* GetGroupList(int32_t key);
    int32_t GetGroupCount(int32_t key);
    void SetGroupList(int32_t key, cv::List<GroupEntryRecord*>* list);
    GroupEntryRecord* FindInGroup(int32_t key, int32_t id);
    static int32_t CompareGroupEntries(GroupEntryRecord* x, GroupEntryRecord* y);
    cv::List<ListEntryRecord*>* GetRecordList(int32_t key);

    // --- The character entry lists (GroupEntries.cpp) -------------------------------------------
    // Request 1216 for the character (kind: the answer's mode; the handler fills groupRecord and
    // the two lists before onSuccess runs). Least form over the result handlers' sender; false
    // when nothing was sent.
    static bool FetchGroupEntries(int32_t kind, int32_t characterId, RequestListener* onSuccess,
                                  RequestListener* onFailure);
    // Request 1316, mode 2, for the character and the entry's key (as decimal text).
    static bool SendGroupEntryAction(int32_t characterId, int64_t key, RequestListener* onSuccess,
                                     RequestListener* onFailure);
    // The handler's step: the summary (null for none) and both lists replaced by the answer's.
    void SetGroupEntries(GroupEntrySummary* summary, cv::List<GroupEntry*>* listA, cv::List<GroupEntry*>* listB);
    void SetRecordList(int32_t key, cv::List<ListEntryRecord*>* list);
    ListEntryRecord* FindInRecordList(int32_t key, int32_t id);
    void set_KeyedValues(cv::List<KeyedValueRecord*>* list) { keyedValues = list; }
    void SetKeyedValue(int32_t key, int32_t value);
    KeyedValueRecord* FindKeyedValue(int32_t key);
    int32_t GetKeyedValue(int32_t key);
    bool IsKeyedValueSet(int32_t key);
    void set_EventProgress(cv::List<EventProgressRecord*>* list) { eventProgress = list; }
    void MergeEventProgress(int32_t eventId, cv::List<EventProgressRecord*>* list);
    // The event checks read the event's progress entry and its event table row (duration in
    // days, keep-open flag); a missing entry or row answers closed, or 0 with every out value -1.
    bool IsEventOpen(int32_t eventId);
    int32_t GetEventInfo(int32_t eventId, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool& limited);

    // --- Profile-number texts -------------------------------------------------------------------------
    static cv::Str GetNumberText(bool flag);
    static cv::Str GetStoredNumberText();
    // The localised labels of the profile number: B when the stored number is not 0, else A; and
    // the fixed label C.
    static cv::Str NumberLabelKeyA() { return CV_LIT(u"label_number_a"); }
    static cv::Str NumberLabelKeyB() { return CV_LIT(u"label_number_b"); }
    static cv::Str NumberLabelKeyC() { return CV_LIT(u"label_number_fixed"); }
    static cv::Str GetNumberLabel();
    static cv::Str GetFixedNumberLabel();

    // --- Daily reward calendars and task lists (DailyRecords.cpp) ------------------------------
    // The calendar of a kind (1 and 2), or null; its status (kind, claimed count, claimable), or
    // null. Kept for the process: the profile data handler sets them.
    cv::Dictionary<int32_t, cv::List<CalendarEntryRecord*>*>* calendarLists = nullptr;
    cv::List<CalendarStatusRecord*>* calendarStatuses = nullptr;
    cv::Dictionary<int32_t, cv::List<TaskEntryRecord*>*>* taskLists = nullptr;
    cv::List<CalendarEntryRecord*>* GetCalendar(int32_t kind);
    // A null list removes the kind's calendar.
    void SetCalendar(int32_t kind, cv::List<CalendarEntryRecord*>* entries);
    void SetCalendarStatuses(cv::List<CalendarStatusRecord*>* statuses);
    // The calendars and their statuses of the profile answer (lists "f1202r" and "f1202s"): each
    // list present replaces what the profile kept (the entries grouped by their kind, in the
    // answer's order); an absent list keeps it (an answer that ends before them reads them as
    // empty lists: no calendars). A calendar kind other than 1 or 2 is logged and left out; a
    // mistyped value raises InvalidCastException before either list is kept.
    void ApplyDailyRecords(ParamBag* answer);
    CalendarStatusRecord* GetCalendarStatus(int32_t kind);
    // With status records: the kind's claimable flag is 1 (a kind without one: its calendar has
    // entries); without any: the kind's calendar has entries.
    bool CanClaimCalendar(int32_t kind);
    // Every status of the kind takes the count and is no longer claimable; none: one is added.
    void SetCalendarClaimed(int32_t kind, int32_t claimedCount);
    // The task list of a kind (1 and 2; a new empty list for a kind without one) and its size.
    cv::List<TaskEntryRecord*>* GetTaskList(int32_t kind);
    int32_t GetTaskCount(int32_t kind);
    void SetTaskList(int32_t kind, cv::List<TaskEntryRecord*>* entries);
    // Request 1213 for the kind and the value (its handler stores the list before onSuccess runs);
    // false when nothing was sent.
    static bool FetchTaskList(int32_t kind, int32_t value, RequestListener* onSuccess, RequestListener* onFailure);

    CV_CLASS(UserProfile, Singleton<UserProfile>,
             CV_NONSERIALIZED(loaded, serverSynced, flagC, readyFlag, flagA, levelInfo, cachedStateCode, serverValue,
                              flagB, registeredFlag, slotHolder, groupLists, groupEntryCount, recordLists, keyedValues, spareMap,
                              spareRecord, spareListA, spareListB, eventProgress, preservedValue, currentScene),
             CV_NONSERIALIZED(mapIconFlag), CV_NONSERIALIZED(groupRecord, groupEntriesA, groupEntriesB),
             CV_NONSERIALIZED(resultKinds, preferenceText, startSceneName), CV_NONSERIALIZED(skipAdsFlag),
             CV_NONSERIALIZED(calendarLists, calendarStatuses, taskLists));

private:
    UserProfileData* Record() const;
    void EnsureLoaded()
    {
        if (!loaded)
            Load();
    }
};
}  // namespace Game
