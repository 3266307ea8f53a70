#pragma once
// The player's two tracks (kind 1 and kind 2) as the game server delivers them: each has a level
// that rises with growth points along its level curve (LevelCurveTableA for kind 1,
// LevelCurveTableB for kind 2), a charge that is used up and refilled with materials up to a
// maximum that depends on the level, and a switch the player sets. The model answers the screens'
// questions, sends the track requests (1329, and user actions 83 and 84), and, while track 2 is
// switched on and charged, combines and sells the rewards an answer delivers (four settings in the
// parameter store steer that). It also keeps the start record waiting to be sent with the party.
//
//     Game::UserCollectionModel* tracks = Game::UserCollectionModel::get_Instance();
//     if (tracks->IsEntryActive(2)) ...
//     tracks->RequestSwitch(1, 1, nullptr);           // request 1329, action 2
//     tracks->ProcessObtainedRewards(answer, nullptr, nullptr);
//
// Queries of a kind that is not stored give their sentinel (-1, 0 or the empty text). The answers
// of 1229 (the track list) and 1329 (kinds 1-3) are applied by their result handlers, defined
// beside this model. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ItemRecord;
class MaterialRecord;
class ServerRecord;
class UserValueRecord;

// The server's track record.
class UserCollectionEntry final : public System::Object
{
public:
    int64_t id = 0;
    int32_t kind = 0;
    int32_t level = 0;
    int32_t points = 0;
    int32_t charge = 0;
    int32_t switchFlag = 0;  // 1: switched on
    cv::Str startText;
    cv::Str updateText;

    // A record of the track list (long, five ints, two texts, in that order); the values must have
    // exactly those types (InvalidCastException otherwise).
    static UserCollectionEntry* FromServerRecord(ServerRecord* record);
    CV_CLASS(UserCollectionEntry, System::Object,
             CV_SERIALIZED(id, kind, level, points, charge, switchFlag, startText, updateText));
};

// The start waiting to be sent with the current party; its number names what is started.
class PendingStartRecord final : public System::Object
{
public:
    int32_t number = 0;
    CV_CLASS(PendingStartRecord, System::Object, CV_SERIALIZED(number));
};

// What a refill material shows: its display key and name, the owned count, the charge one piece
// restores and how many pieces the track can take.
class RefillItemInfo final : public System::Object
{
public:
    cv::Str displayKey = cv::EmptyString();
    cv::Str name = cv::EmptyString();
    int32_t owned = 0;
    int32_t amount = 0;
    int32_t refillCount = 0;
    CV_CLASS(RefillItemInfo, System::Object, CV_NONSERIALIZED(displayKey, name, owned, amount, refillCount));
};

class UserCollectionModel final : public LazySingleton<UserCollectionModel>
{
public:
    using Callback = cv::Delegate<void()>;
    using LevelCallback = cv::Delegate<void(int32_t)>;

    static constexpr int32_t kTrackRequestCode = 1329;
    static constexpr int32_t kActionStart = 1;
    static constexpr int32_t kActionSwitch = 2;
    static constexpr int32_t kActionCharge = 3;
    static constexpr int32_t kRefillAction = 83;
    static constexpr int32_t kLevelUpAction = 84;
    static constexpr int32_t kEquipmentSaleAction = 87;
    static constexpr int32_t kCombineAction = 86;
    static constexpr int32_t kItemSaleAction = 88;

    cv::Dictionary<int32_t, UserCollectionEntry*>* entries = nullptr;
    PendingStartRecord* pendingStart = nullptr;
    cv::List<int32_t>* switchedOnKinds = nullptr;

    UserCollectionModel() { Reset(); }

    // --- Entries -------------------------------------------------------------------------------
    cv::Dictionary<int32_t, UserCollectionEntry*>* get_Entries() const { return entries; }
    void set_Entries(cv::Dictionary<int32_t, UserCollectionEntry*>* value) { entries = value; }
    // New empty entries and kinds list; the pending start is dropped.
    void Reset();
    // Replaces the entries by the list's records (keyed by kind), each then applied to the profile.
    void Load(cv::List<UserCollectionEntry*>* list);
    // Replaces or adds each record of the list by its kind; nothing without entries or records.
    void Merge(cv::List<UserCollectionEntry*>* list);
    void SetEntryFlag(int32_t kind, int32_t flag);
    // The profile's flag of the kind follows the switch; while playing, the running play and the
    // switched-on kinds follow too.
    void ApplyEntryFlag(int32_t kind, int32_t flag);
    // A charge below 1 also switches the track off (the profile's flag is left alone).
    void SetCharge(int32_t kind, int32_t charge);
    // A charge of 0 switches the track off through SetEntryFlag (the profile's flag follows).
    void SetChargeOrSwitchOff(int32_t kind, int32_t charge);
    // Stores level and points; the level gained (0 for a missing kind).
    int32_t SetLevel(int32_t kind, int32_t level, int32_t points);
    void RefreshSwitchedOnKinds();
    void ResetSwitchedOnKinds();
    // After a run of mode 1: each kind switched on during the run and now off reports its charge.
    void ReportSwitchedOff();

    // --- Queries -------------------------------------------------------------------------------
    bool HasEntry(int32_t kind) const { return entries != nullptr && entries->ContainsKey(kind); }
    UserCollectionEntry* GetEntry(int32_t kind) const;
    bool IsEntryActive(int32_t kind) const;
    int32_t GetEntryValue(int32_t kind) const;
    int32_t GetLevel(int32_t kind) const;
    int32_t GetLevelStart(int32_t kind) const;
    int32_t GetNextLevelStart(int32_t kind) const;
    int32_t GetLevelProgress(int32_t kind) const;
    int32_t GetLevelSpan(int32_t kind) const;
    float GetLevelRatio(int32_t kind) const;
    int32_t GetMaxCharge(int32_t kind) const;
    float GetChargeRatio(int32_t kind) const;
    bool IsMaxLevel(int32_t kind) const;
    int32_t GetRefillCount(int32_t kind, int32_t amountPerPiece, int32_t owned) const;
    int32_t GetGrowthItemCount(int32_t kind) const;
    bool CanReachNextLevel(int32_t kind) const;
    // What the play HUD's collection entry buttons read (UserCollectionModelHud.cpp, least forms):
    // whether the entries are in use (false while the record set is at its first-value limit;
    // for -1 while the profile's play mode is 1, for any other value when it is 1), an entry's
    // value over its maximum (the charge ratio) and whether it is ready (CanReachNextLevel).
    bool IsEnabled(int32_t value) const;
    float GetEntryRatio(int32_t kind) const { return GetChargeRatio(kind); }
    bool IsEntryReady(int32_t kind) const { return CanReachNextLevel(kind); }
    int32_t GetItemsForNextLevel(int32_t kind) const;
    // Null when the kind's current-level row is missing; the empty text for other kinds.
    cv::Str GetLevelBonusText(int32_t kind) const;
    cv::Str GetTrackName(int32_t kind) const;
    // The guide's record of a track: the level of the track's entry (positive once the server has
    // started it, which a finished guided introduction reports); -1 when the entry is missing.
    int32_t GetTrackValue(int32_t track) const { return GetLevel(track); }
    cv::Str GetTrackIconName(int32_t kind) const;
    RefillItemInfo* GetRefillItemInfo(int32_t kind, int32_t amount) const;
    // Mode -1 asks the profile's mode code; false while the data-record set is past its limit.
    static bool IsAvailable(int32_t mode);

    // The kinds' fixed texts (the material categories match the material table's rows).
    static cv::Str GrowthCategory(int32_t kind);
    static cv::Str RefillCategory(int32_t kind);
    static cv::Str NameSuffix() { return CV_LIT(u"_name"); }

    // --- Requests ------------------------------------------------------------------------------
    static void RequestStart(int32_t kind);
    void RequestStartFirst() { RequestStart(1); }
    void RequestStartSecond() { RequestStart(2); }
    // A finished guided introduction of track 1 or 2 is reported as the track's start.
    void ReportTrack1Done() { RequestStart(1); }
    void ReportTrack2Done() { RequestStart(2); }
    void RequestSwitch(int32_t kind, int32_t value, Callback* callback);
    void RequestChargeUpdate(int32_t kind);
    void RequestLevelUp(int32_t kind, int32_t amount, LevelCallback* callback);
    void RequestRefill(int32_t a, int32_t b, int32_t c, Callback* callback);
    // The user action record of an answer (the record under the action key); null when it has none.
    static UserValueRecord* ReadActionAnswer(ServerRequest* answer);

    // --- Automation ----------------------------------------------------------------------------
    static cv::Str GradeMaskKey() { return CV_LIT(u"trackSettingGradeMask"); }
    static cv::Str AutoSellItemsKey() { return CV_LIT(u"trackSettingAutoSellItems"); }
    static cv::Str AutoCombineKey() { return CV_LIT(u"trackSettingAutoCombine"); }
    static cv::Str AutoSellEquipmentKey() { return CV_LIT(u"trackSettingAutoSellEquipment"); }
    static cv::Str MissingRecipeKey() { return CV_LIT(u"msg_combine_no_recipe"); }
    static cv::Str NotEnoughInputsKey() { return CV_LIT(u"msg_combine_not_enough"); }
    static cv::Str UnitNotReadyKey() { return CV_LIT(u"msg_unit_not_ready"); }
    static int32_t GetSellGradeMask();
    static void SetSellGradeMask(int32_t mask);
    static bool GetAutoSellItems();
    static void SetAutoSellItems(bool value);
    static bool GetAutoCombine();
    static void SetAutoCombine(bool value);
    static bool GetAutoSellEquipment();
    static void SetAutoSellEquipment(bool value);
    // Grades 1-5 give bits 1, 2, 4, 8, 16; any other grade 0.
    static int32_t GetGradeBit(int32_t grade);
    static bool IsGradeSelected(int32_t grade);

    bool IsLootAutomationOn() const;
    void ProcessObtainedRewards(ServerRequest* answer, Callback* onDone, Callback* onError);
    void AutoProcessItems(cv::List<cv::Str>* itemKeys, Callback* onDone, Callback* onError);
    void AutoSellEquipment(cv::List<cv::Str>* equipmentKeys, Callback* onDone, Callback* onError);
    void RequestCombine(int32_t itemId, cv::Str itemKey, int32_t times, ItemRecord* outputItem, int32_t outputCount);
    void RequestBulkAction(int32_t code, int32_t number, cv::List<cv::Str>* keys, Callback* onDone, Callback* onError);

    // --- Pending start -------------------------------------------------------------------------
    void TryStartPending();
    void StartPending();
    void OnPendingStarted(ServerRequest* answer);

    CV_CLASS(UserCollectionModel, LazySingleton<UserCollectionModel>,
             CV_NONSERIALIZED(entries, pendingStart, switchedOnKinds));

private:
    // Stores each record under its kind (replacing one held), then applies its switch.
    void Store(cv::List<UserCollectionEntry*>* list);
    int32_t FindLevelStart(int32_t kind, int32_t level) const;
    MaterialRecord* FindRefillMaterial(int32_t kind, int32_t amount) const;
};
}  // namespace Game
