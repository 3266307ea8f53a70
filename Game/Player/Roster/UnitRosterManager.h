#pragma once
// The one owner of the player's character units: lists by category (0 the roster proper, bounded
// by the capacity; 11 the reserve) and a dictionary by 64-bit unit key, the leader, the parties
// and the units of the current party (followed by guest units, category 12), the units and their
// extra-state records stored as JSON in the encrypted preference store, the new player's set-up,
// and the services around the units (new units from weighted character pools with a rolled band,
// unit requests to the server, capacity expansion, level tables, display helpers).
//
//     UnitRosterManager* roster = UnitRosterManager::get_Instance();
//     roster->LoadStored();                                   // every stored unit, then the parties
//     CharacterUnitModel* unit = roster->CreateUnitFromPool(CV_LIT(u"pool_a"), 0, 3, true);
//     roster->AddToCurrentParty(unit->get_UnitData()->get_UnitKey(), true);
//
// Loading keeps every stored unit: the capacity is checked for new units only (a roster over its
// capacity after loading is logged as a warning), since the bonus that raises the capacity may load
// later. Stored texts are replaced whole at each save; their entry order is the dictionary's.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/GenericRegistry.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class CharacterUnitModel;
class CharacterLinkRecord;
class EquipmentSet;
class ParamBag;
class UnitExtraState;
class UserUnitData;
class ServerRequest;
using RequestListener = cv::Delegate<void(ServerRequest*)>;

// An RGBA colour of the unit state display.
struct StateColour
{
    float r = 0, g = 0, b = 0, a = 0;
};

// The saved form of a guest unit: its 64-bit key and its level value (the rolled level cap).
class GuestUnitSave final : public System::Object
{
public:
    int64_t unitUid = 0;
    int32_t levelValue = 0;
    CV_CLASS(GuestUnitSave, System::Object, CV_SERIALIZED(unitUid, levelValue));
};

// The unit record of a server unit update (request 1304, action 7).
class UnitUpdateRecord final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t state = 0, level = 0, xp = 0, growthPoints = 0, skillPoints = 0;
    CV_CLASS(UnitUpdateRecord, System::Object, CV_SERIALIZED(unitKey, state, level, xp, growthPoints, skillPoints));
};

// Hands a unit action's answer bag to the caller's success handler, a failure to its error handler.
class UnitActionAnswer final : public System::Object
{
public:
    cv::Delegate<void(ParamBag*)>* onSuccess = nullptr;
    cv::Delegate<void()>* onError = nullptr;
    void Completed(ServerRequest* request);
    void Failed(ServerRequest* request);
    CV_CLASS(UnitActionAnswer, System::Object, CV_NONSERIALIZED(onSuccess, onError));
};

class UnitRosterManager final : public GenericRegistry<UnitRosterManager>
{
public:
    using PartyCollection = Game::PartyCollection;

    static constexpr int32_t kMainCategory = 0;
    static constexpr int32_t kReserveCategory = 11;
    static constexpr int32_t kGuestCategory = 12;
    static constexpr int32_t kLeaderState = 2;
    static constexpr int32_t kUnitActionRequest = 1304;
    static constexpr int32_t kPartyUpdateRequest = 1305;

    bool loaded = false;
    cv::List<CharacterUnitModel*>* mainUnits = nullptr;
    CharacterUnitModel* leaderCache = nullptr;
    CharacterUnitModel* lastAdded = nullptr;
    int32_t currentKind = 1;
    PartyCollection* parties = nullptr;
    cv::List<CharacterUnitModel*>* partyUnits = nullptr;
    cv::List<CharacterUnitModel*>* reserveUnits = nullptr;
    cv::Dictionary<int64_t, CharacterUnitModel*>* unitsByKey = nullptr;
    cv::Str tag = cv::EmptyString();
    cv::Dictionary<cv::Str, System::Object*>* resourceCache = nullptr;
    cv::Dictionary<int32_t, cv::Str>* textCache = nullptr;
    StateColour stateColours[4] = {{0.8f, 0.9f, 1.0f, 1.0f}, {1.0f, 0.4f, 0.2f, 1.0f}, {0.8f, 0.5f, 1.0f, 1.0f},
                                   {0.5f, 0.5f, 0.5f, 1.0f}};
    // Skill level-ups requested (the models recompute on next use), and the discounts of the active
    // hire offers in percent by offer index.
    int32_t refreshCount = 0;
    cv::List<int32_t>* hireDiscounts = nullptr;

    UnitRosterManager();
    // The placeholder of an empty party slot.
    static CharacterUnitModel* EmptyUnit();

    // Stored-text keys and literals; they key stored data and never change.
    static cv::Str UnitsStoreKey() { return CV_LIT(u"unit_roster_units"); }
    static cv::Str UnitExtrasStoreKey() { return CV_LIT(u"unit_roster_extras"); }
    static cv::Str RosterRegistryKey() { return CV_LIT(u"unit_roster_registry"); }
    static cv::Str LeaderCapPresetParameter() { return CV_LIT(u"leader_cap_preset"); }
    static cv::Str SceneTag() { return CV_LIT(u"UnitRoster"); }
    static cv::Str RemovedMessage() { return CV_LIT(u"OnUnitRemoved"); }
    static cv::Str UpdatedMessage() { return CV_LIT(u"OnUnitUpdated"); }
    cv::Str GetStorageKey() override { return RosterRegistryKey(); }

    // --- Lookups and counts ---------------------------------------------------------------------
    CharacterUnitModel* TryGet(int64_t key);
    bool HasUnit(int64_t key) { return TryGet(key) != nullptr; }
    EquipmentSet* GetEquipmentSet(int64_t key);
    // reserveUnits for 11, mainUnits for 0, a new empty list for any other category.
    cv::List<CharacterUnitModel*>* GetList(int32_t category);
    CharacterUnitModel* GetUnitAt(int32_t category, int32_t index);
    CharacterUnitModel* FindInCategory(int32_t category, int64_t key);
    CharacterUnitModel* FindByCharacterId(int32_t characterId);
    int32_t GetMainCount() const { return mainUnits->get_Count(); }
    static int32_t GetCapacity();
    bool IsFull() { return GetMainCount() >= GetCapacity(); }
    bool HasRoom() { return GetMainCount() < GetCapacity(); }
    int32_t GetFreeRoom();
    cv::List<CharacterUnitModel*>* get_PartyUnitList() const { return partyUnits; }
    cv::List<CharacterUnitModel*>* GetPartyUnitList() const { return partyUnits; }
    void set_PartyUnitList(cv::List<CharacterUnitModel*>* list) { partyUnits = list; }
    int32_t GetPartyUnitCount() const { return partyUnits->get_Count(); }
    cv::List<CharacterUnitModel*>* GetActivePartyUnits();
    int32_t CountActivePartyUnits();
    bool IsInPartyUnitList(int64_t key) const;
    // The current party's members, then every other main unit in list order.
    cv::List<CharacterUnitModel*>* GetUnitsPartyFirst();
    EquipmentSet* GetLinkedSet(int64_t key) { return GetEquipmentSet(key); }
    int32_t CountExhaustedUnits();
    // The lowest level among the first four main units that stand available in the party list;
    // 999 when there is none.
    int32_t GetLowestPartyLevel();

    // --- Leader ------------------------------------------------------------------------------------
    CharacterUnitModel* GetLeaderUnit();
    // 1 without a leader.
    int32_t GetLeaderLevel();
    float GetLeaderProgress();

    // --- Changes -----------------------------------------------------------------------------------
    // Refused: a key already held, a category other than 0 and 11, a category-0 unit when
    // `checkCapacity` is set and the roster is full.
    bool AddUnit(CharacterUnitModel* unit, bool checkCapacity);
    CharacterUnitModel* CreateUnit(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                   int32_t bandInput, int32_t capPreset);
    CharacterUnitModel* CreateRandomUnit(int32_t bandInput);
    bool AddUnitFromData(UserUnitData* data, UnitExtraState* extra) { return AddFromData(data, extra, true); }
    bool RemoveUnit(CharacterUnitModel* unit, bool save);
    bool RemoveUnitByKey(int64_t key, bool save);
    bool RemoveUnitInCategory(int64_t key, int32_t category, bool save);
    // A unit that does not fit its new category stays where it was (false).
    bool ChangeCategory(CharacterUnitModel* unit, int32_t category, bool save);
    bool ClearCategory(int32_t category, bool save);
    bool UpsertUnitData(UserUnitData* data);
    void SetTag(cv::Str text) { tag = text; }

    // --- Persistence and set-up ------------------------------------------------------------------
    void SaveUnits();
    void SaveUnitExtras();
    void RelinkUnits();
    void RelinkAndSaveExtras();
    void Reset();
    // A play ends: every unit of the roster recomputes its effects and drops its temporary state.
    void ResetUnitStates();
    void LoadStored();
    bool LoadFromServer(cv::List<UserUnitData*>* dataList);
    // The leader a new player starts with: profile 0's character and profile 1's (the name entry's
    // two looks).
    static constexpr int32_t kStarterCharacters[2] = {100000, 100001};
    void InitNewPlayer();
    void InitWithStarter();
    int32_t Refresh(int32_t mode);
    // A skill level-up was requested: counted (the models recompute on next use).
    void Refresh() { ++refreshCount; }

    // --- Parties -----------------------------------------------------------------------------------
    static int32_t GetPartyKind(int32_t slotIndex);
    int32_t GetCurrentKind();
    UnitParty* GetCurrentParty();
    UnitParty* FindParty(int32_t kind, int32_t number) { return parties->FindOrActive(kind, number); }
    // The party-list operations over the collection (UnitRosterParties.cpp).
    void SetParties(cv::List<UnitParty*>* list);
    // An existing party of the record's kind and number takes it, else a new one unless its kind
    // holds "party_count_per_kind" parties; sent (1305) when notify. True when stored.
    bool AddOrUpdateParty(PartyData* record, bool notify);
    // The server's whole party list (false for an empty one): the defaults, each record, one
    // active party per kind, loaded.
    bool ReplaceParties(cv::List<PartyData*>* records);
    // The server's partial list (false for an empty one): each record, saved, normalised.
    bool MergeParties(cv::List<PartyData*>* records);
    void NormalizeActiveParties();
    void SaveParties();
    // The number of the kind's first active party; 0 when none.
    int32_t GetActivePartyNumber(int32_t kind);
    int32_t CountParties(int32_t kind);
    UnitParty* FindActiveParty(int32_t kind);
    int32_t FindActivePartyNumber(int32_t kind) { return GetActivePartyNumber(kind); }
    // A record of `slotCount` empty slots, active when the number is 1, through AddOrUpdateParty.
    bool CreateParty(int32_t kind, int32_t number, int32_t slotCount, bool notify);
    bool AddParty(int32_t kind, int32_t size, bool sync) { return parties->AddParty(kind, size, sync); }
    cv::List<CharacterUnitModel*>* GetPartyMembers(int32_t kind, int32_t number, bool includeEmpty);
    bool PartyContains(int32_t kind, int32_t number, int64_t key);
    bool PartyHasEmptySlot(int32_t kind, int32_t number);
    int32_t GetPartyFilledCount(int32_t kind, int32_t number);
    bool ActivateParty(int32_t slotIndex, int32_t number, bool sync, bool create);
    bool RebuildPartyUnitList(int32_t slotIndex, int32_t number);
    // The party list after a guest left the party (a unit that leaves at the stage's goal): the
    // current party's members (without a current party, the listed members that are not guests),
    // then the listed guests but the one with the key.
    void RefreshCurrentPartyUnits(int64_t leftKey);
    void CompactCurrentParty();
    bool AddToCurrentParty(int64_t key, bool sync);
    bool CanAddToCurrentParty(CharacterUnitModel* unit);
    bool SetCurrentPartyMember(int32_t slot, int64_t key, bool sync);
    int32_t RemoveFromParty(int32_t kind, int32_t number, int64_t key, bool sync);
    int32_t RemoveFromCurrentParty(int64_t key, bool sync);
    int32_t RemoveFromAllParties(int64_t key, bool sync);

    // --- New units ---------------------------------------------------------------------------------
    // 1-5 unchanged; 100 and 101 drawn by the five weights of their rarity rate row; else 1 (the
    // unit model's band roll).
    static int32_t RollBand(int32_t input);
    static int32_t RollRarity(int32_t code) { return RollBand(code); }
    // The pool's rows of positive weight, in table order.
    static cv::List<CharacterLinkRecord*>* GetPoolRows(cv::Str poolKey);
    static bool HasPoolRows(cv::Str poolKey);
    // A character id drawn by weight from the pool; 0 when the pool gives none.
    static int32_t PickPoolCharacter(cv::Str poolKey);
    // A unit the server gave: its record (key, level cap preset) is required; without one, or for a
    // character the table lacks, nothing is made (a missing or damaged record is logged). A
    // category-0 unit's key is registered.
    CharacterUnitModel* CreateObtainedUnit(cv::Str recordJson, int32_t characterId, int32_t category,
                                           int32_t bandInput, bool save);
    // A unit of a character drawn from the pool, under a new key (registered for category 0).
    CharacterUnitModel* CreateUnitFromPool(cv::Str poolKey, int32_t category, int32_t bandInput, bool save);
    // At most the roster's free room for category 0; the number made.
    int32_t CreateUnitsFromPool(cv::Str poolKey, int32_t category, int32_t count, int32_t bandInput, bool save);

    // --- Guest group -------------------------------------------------------------------------------
    // Group 11 (the list of category 11) holds the guest units a run's rule event brings.
    static constexpr int32_t kGuestGroup = kReserveCategory;
    // Groups 11 and 0: every unit of the group's list removed (for 0 also the parties reset), saved
    // when `save` and a unit was removed; false for any other group.
    bool ClearGroup(int32_t group, bool save);
    // A guest unit of a character drawn by weight from the pool, made through CreateGuestFromText
    // with no saved form; null when the pool gives no character.
    CharacterUnitModel* CreateGuestUnit(cv::Str poolKey, int32_t group, int32_t bandInput, bool save);
    // A guest unit of the character in the group (11), its band rolled from bandInput, its key and
    // level value from the saved form (GuestUnitSave JSON; an empty text: a new key and a rolled
    // level value); saved when `save`. Null for a character the table lacks, a group other than 11,
    // a key already held, or a saved form that does not parse (logged).
    CharacterUnitModel* CreateGuestFromText(cv::Str savedText, int32_t characterId, int32_t group, int32_t bandInput,
                                            bool save);
    // The first unit of the group's list with the key; null when none.
    CharacterUnitModel* FindInGroup(int32_t group, int64_t unitUid) { return FindInCategory(group, unitUid); }
    // Every unit of the roster proper and of group 11 refreshed (its party's effects recomputed on
    // next use); the number of units.
    int32_t RefreshAll();
    // A server result that the area run relays: nothing before the roster is loaded; result code 2
    // refreshes every unit (RefreshAll).
    void OnResult(int32_t code)
    {
        if (loaded && code == 2)
            RefreshAll();
    }

    // --- Server requests ---------------------------------------------------------------------------
    // Sends go through this (tests record them); null: the call gate.
    using RequestSender = bool (*)(int32_t code, ParamBag* params, bool blocking, RequestListener* completed,
                                   RequestListener* failed);
    static void SetRequestSender(RequestSender sender);
    // The shared request parameters: kind, then texts A, B and C (null sends the empty text).
    static bool SendRequest(int32_t code, int32_t kind, cv::Str textA, cv::Str textB, cv::Str textC, bool blocking,
                            RequestListener* completed, RequestListener* failed);
    // The server session is ready: the profile's ready flag and a positive progress step.
    static bool IsServerReady();
    // Request 1304 with the action kind and texts A-C; the answer's bag goes to onSuccess, a failure
    // to onError. False (nothing sent) while the server session is not ready.
    static bool SendUnitAction(int32_t actionKind, cv::Str textA, cv::Str textB, cv::Str textC, int32_t flag,
                               cv::Delegate<void(ParamBag*)>* onSuccess, cv::Delegate<void()>* onError);
    // The named members of the unit's record with their values as texts (names without a value
    // are passed over); false for a key not held or nothing to send.
    bool SendUnitItemsRequest(int64_t key, int32_t value, cv::List<System::String*>* entryNames);
    bool SendUnitItemsRequest(int64_t key, int32_t value, cv::List<cv::Str>* entryNames);
    // Entering a stage: each unit of the active party list gets its effects refreshed, both stats
    // restored and its two stat members sent (kPlayEntryA, kPlayEntryB); the number prepared.
    static constexpr char16_t kPlayEntryA[] = u"statA";
    static constexpr char16_t kPlayEntryB[] = u"statB";
    int32_t PreparePartyForPlay();
    bool SendUnitsUpdate(cv::List<UnitUpdateRecord*>* updates);
    void OnUnitsUpdated(ParamBag* response);

    // --- The unit list's services (UnitRosterUnitList.cpp) --------------------------------------------
    static constexpr int32_t kReleaseCommand = 41;
    static constexpr int32_t kLeaderFeedAction = 7;
    // The registered keys are the units not yet viewed: IsNew asks, ClearNew removes (and saves).
    bool IsNew(int64_t key) { return Contains(cv::DecimalText(key)); }
    void ClearNew(int64_t key)
    {
        if (IsNew(key))
            Unregister(cv::DecimalText(key));
    }
    // The units are released for materials: the action record 41 with the keys as a JSON list
    // (request 1400); on its success the units leave the roster and every party, then onDone.
    // False (nothing sent) for no keys.
    bool ReleaseUnits(cv::List<int64_t>* keys, cv::Delegate<void()>* onDone);
    // The units feed the leader: unit action 7 with the keys as a JSON list (request 1304); the
    // answer's unit records update the roster (OnUnitsUpdated). False when nothing was sent.
    bool SendUnitListAction(cv::List<int64_t>* keys);
    // Whether the active party list holds a unit of the key (IsInPartyUnitList).
    bool IsInActiveParty(int64_t key) const { return IsInPartyUnitList(key); }

    // --- Capacity, levels, display -----------------------------------------------------------------
    static cv::Str CapacityTitleKey() { return CV_LIT(u"title_unit_capacity_expand"); }
    static cv::Str CapacityMaxMessageKey() { return CV_LIT(u"msg_unit_capacity_max"); }
    static cv::Str CapacityDoneTextKey() { return CV_LIT(u"msg_unit_capacity_expanded"); }
    void ConfirmCapacityExpansion();
    bool ExpandCapacity();
    static int32_t GetUnlockLevel(int32_t type);
    static int32_t GetLevelBandNumber(int32_t slot);
    static int32_t GetLevelValue(int32_t level, int32_t column);
    StateColour GetStateColour(int32_t state) const;
    void SetCachedText(int32_t id, cv::Str text) { textCache->set_Item(id, text); }
    cv::Str GetCachedText(int32_t id);
    bool RestorePartyUnits(int32_t percent, int32_t mode);
    void RefreshPartyEffects();
    // The skill slot helpers of the unit models (the band that opens a slot and the leader's
    // unlock level of a slot).
    int32_t GetSlotBand(int32_t slot) { return GetLevelBandNumber(slot); }
    int32_t GetLeaderSlotLevel(int32_t slot) { return GetUnlockLevel(slot); }
    // The discount of an offer index in percent; 0 outside the list.
    int32_t HireDiscount(int32_t index);

    CV_CLASS(UnitRosterManager, GenericRegistry<UnitRosterManager>,
             CV_NONSERIALIZED(loaded, mainUnits, leaderCache, lastAdded, currentKind, parties, partyUnits, reserveUnits,
                              unitsByKey, tag, resourceCache, textCache, refreshCount, hireDiscounts),
             CV_NATIVE(stateColours));

private:
    bool AddFromData(UserUnitData* data, UnitExtraState* extra, bool checkCapacity);
    // The stored list under `key`, or null (empty, or damaged: logged).
    template <class T>
    cv::List<T*>* ReadStoredList(cv::Str key);
    // A loaded record, without the capacity check; an unknown character or a key held twice is
    // logged and skipped.
    bool AddStoredRecord(UserUnitData* record);
    // A new unit under the key (0: a new one) with the rolled band, saved when asked; a category-0
    // unit's key is registered.
    CharacterUnitModel* AddObtained(int64_t key, int32_t capPreset, int32_t characterId, int32_t category,
                                    int32_t bandInput, bool save);
    void ExpandConfirmed() { ExpandCapacity(); }
    template <class TName>
    bool SendUnitItems(int64_t key, int32_t value, cv::List<TName>* entryNames);
    void ApplyStoredExtras();
    void FinishLoad();
    void WarnOverCapacity();
};
}  // namespace Game
