#pragma once
// The player's parties: fixed rows of slots that hold unit keys (0 = empty), grouped by kind (1 to
// 4) and numbered from 1 within a kind, exactly one of each kind active. The collection is the
// roster's (UnitRosterManager::PartyCollection); it stores its records as one JSON list in the
// encrypted preference store and sends each synced change to the server (request 1305).
//
//     PartyCollection* parties = roster->parties;
//     parties->AddMember(1, 0, unitKey, true);     // into the active kind-1 party, saved and sent
//
// Setting a member empties every other slot of the party that holds the same key, a unit of the
// same character, or a key the roster no longer holds. A new party is refused once its kind holds
// the named parameter "party_count_per_kind" parties (default 1); parties have "party_size" slots
// (default 4). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterUnitModel;

// One party's record as it is stored and sent: kind, number, one key per slot, active flag.
class PartyData final : public System::Object
{
public:
    int32_t kind = 0;
    int32_t number = 0;
    cv::List<int64_t>* members = nullptr;
    int32_t active = 0;

    PartyData() : members(cv::New<cv::List<int64_t>>()) {}
    // `size` empty slots; active exactly when the number is 1.
    PartyData(int32_t partyKind, int32_t partyNumber, int32_t size);
    void SetActive(bool value) { active = value ? 1 : 0; }
    bool IsActive() const { return active != 0; }
    CV_CLASS(PartyData, System::Object, CV_SERIALIZED(kind, number, members, active));
};

// A party over its record, with the cached positions of its members in the roster's main list
// (-1 for an empty slot).
class UnitParty final : public System::Object
{
public:
    PartyData* data = nullptr;
    cv::List<int32_t>* positions = nullptr;

    UnitParty() : UnitParty(cv::New<PartyData>()) {}
    explicit UnitParty(PartyData* record);
    PartyData* get_Data() const { return data; }
    int32_t get_Kind() const { return data->kind; }
    int32_t get_Number() const { return data->number; }
    // Looks the members up again; a slot whose key the roster does not hold is emptied (nothing
    // for a record numbered 0).
    void RefreshPositions();
    // Null for an empty slot, a slot out of range or a key the roster no longer holds.
    CharacterUnitModel* GetMemberAt(int32_t slot);
    // The members in slot order: empty slots skipped, or the roster's empty unit in their place.
    cv::List<CharacterUnitModel*>* GetMembers(bool includeEmpty);
    bool Contains(int64_t key) const;
    // -1 when every slot is filled.
    int32_t FirstEmptySlot() const;
    int32_t EmptySlotCount() const;
    int32_t FilledSlotCount() const;
    int32_t SlotCount() const { return data->members->get_Count(); }
    // False when the roster holds no unit with the key.
    bool SetMember(int32_t slot, int64_t key);
    // False for a slot out of range or one that already holds the unit's key.
    bool SetMember(int32_t slot, CharacterUnitModel* unit);
    bool AddMember(int64_t key);
    bool AddMember(CharacterUnitModel* unit);
    // Empties every slot holding the key; the number emptied.
    int32_t Remove(int64_t key);
    // Each empty slot takes the nearest member after it; the members keep their order.
    void Compact();

    // The same operations under the names the screens and the battle use.
    PartyData* GetRecord() const { return data; }
    void SetRecord(PartyData* record);
    cv::List<int32_t>* GetRosterIndexes() const { return positions; }
    void SetRosterIndexes(cv::List<int32_t>* indexes) { positions = indexes != nullptr ? indexes : cv::New<cv::List<int32_t>>(); }
    bool IsActive() const { return data->active == 1; }
    cv::List<int64_t>* GetMemberIds() const { return data->members; }
    int32_t GetSlotCount() const { return SlotCount(); }
    // 0 for a slot out of range.
    int64_t GetMemberIdAt(int32_t slot) const;
    // -1 for a slot out of range of the cache.
    int32_t GetRosterIndexAt(int32_t slot) const;
    void RebuildIndexes() { RefreshPositions(); }
    int32_t CountEmpty() const { return EmptySlotCount(); }
    int32_t CountFilled() const { return FilledSlotCount(); }
    bool HasEmpty() const { return EmptySlotCount() > 0; }
    bool IsFilled(int32_t slot) const { return GetMemberIdAt(slot) > 0; }
    bool SetMemberById(int32_t slot, int64_t key) { return SetMember(slot, key); }
    bool AddMemberById(int64_t key) { return AddMember(key); }
    // Empties every slot holding the key and its cached index; the number emptied.
    int32_t RemoveMemberById(int64_t key);
    CV_CLASS(UnitParty, System::Object, CV_NONSERIALIZED(data, positions));
};

class PartyCollection final : public System::Object
{
public:
    bool loaded = false;
    cv::List<UnitParty*>* parties = nullptr;

    PartyCollection() : parties(cv::New<cv::List<UnitParty*>>()) {}
    cv::List<UnitParty*>* get_Parties() const { return parties; }
    void SetParties(cv::List<UnitParty*>* list) { parties = list != nullptr ? list : cv::New<cv::List<UnitParty*>>(); }

    // The stored-text key and the named parameters; they key stored data and never change.
    static cv::Str StoreKey() { return CV_LIT(u"unit_parties"); }
    static cv::Str PartyCountParameter() { return CV_LIT(u"party_count_per_kind"); }
    static cv::Str PartySizeParameter() { return CV_LIT(u"party_size"); }
    static cv::Str DuplicateMessageKey() { return CV_LIT(u"msg_party_same_character"); }
    static cv::Str FullMessageKey() { return CV_LIT(u"msg_party_full"); }
    static int32_t PartyCountPerKind();
    static int32_t PartySize();

    // The party of the kind and number; number 0 is the active party of the kind.
    UnitParty* FindOrActive(int32_t kind, int32_t number);
    UnitParty* Find(int32_t kind, int32_t number);
    UnitParty* FindActive(int32_t kind);
    int32_t ActiveNumber(int32_t kind);
    int32_t CountOfKind(int32_t kind);

    // An existing party of the record's kind and number takes the record; a new one is refused once
    // its kind is full. Sent when `sync` is set; true when stored.
    bool AddOrReplace(PartyData* record, bool sync);
    bool CreateParty(int32_t kind, int32_t number, int32_t size, bool sync);
    // A new party numbered one above the count of its kind.
    bool AddParty(int32_t kind, int32_t size, bool sync);
    // Per kind: one active party (the first in list order when none is).
    void NormalizeActive();
    // The server's parties: a merge stores each record in order, then saves and normalises when
    // any was stored; a replace (false for an empty list) starts from the defaults, stores each
    // record, normalises and marks the collection loaded. None is sent back. Null: a failure.
    void MergeFromServer(cv::List<PartyData*>* records);
    bool ReplaceFromServer(cv::List<PartyData*>* records);

    // Back to the default parties (kind 1 "party_count_per_kind" times, then 2, 3 and 4), none sent.
    void ResetToDefaults();
    // The defaults filled with the first units of the roster's main list, then saved.
    void ResetAndFill();
    // The defaults, then the stored records over them (kinds absent from the stored text keep
    // their defaults). A damaged stored text is logged and leaves the defaults.
    void LoadStored();
    void Save();
    // Saves every party, then sends the record when the server session is ready.
    void SendPartyUpdate(PartyData* record);

    // Messages, not changes: false (with the duplicate or full message) when the unit cannot join.
    bool CanAddMember(int32_t kind, int32_t number, CharacterUnitModel* unit);
    bool AddMember(int32_t kind, int32_t number, int64_t key, bool sync);
    bool SetMember(int32_t kind, int32_t number, int32_t slot, int64_t key, bool sync);
    int32_t RemoveMember(int32_t kind, int32_t number, int64_t key, bool sync);
    int32_t RemoveFromAll(int64_t key, bool sync);

    CV_CLASS(PartyCollection, System::Object, CV_NONSERIALIZED(loaded, parties));

private:
    void AddDefaults();
};
}  // namespace Game
