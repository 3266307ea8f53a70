/*
 * Keeps the player's parties in memory and carries changes to the store and the server.
 * PartyCollection finds a UnitParty by kind and number, UnitParty edits the key list in its
 * PartyData record, and RefreshPositions matches those keys against the roster's main list. That
 * match empties slots whose key is not found, so the roster's units must be in place before
 * records are loaded or merged. Records from the defaults, the stored text or the server pass
 * through AddOrReplace. With sync set, a change goes through SendPartyUpdate, which saves before
 * it sends.
 */
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
UnitRosterManager* Roster() { return UnitRosterManager::get_Instance(); }
// Neither helper tests for null: the unit passed in must exist and carry its unit data.
int64_t UnitKeyOf(CharacterUnitModel* unit) { return unit->get_UnitData()->get_UnitKey(); }
int32_t CharacterOf(CharacterUnitModel* unit) { return unit->get_UnitData()->get_CharacterId(); }
}  // namespace

// --- PartyData / UnitParty --------------------------------------------------------------------

PartyData::PartyData(int32_t partyKind, int32_t partyNumber, int32_t size)
    : kind(partyKind), number(partyNumber), members(cv::New<cv::List<int64_t>>()), active(partyNumber == 1 ? 1 : 0)
{
    // The list length is the slot count, so size 4 gives [0, 0, 0, 0] and a size of 0 gives a
    // party that can hold nobody.
    for (int32_t i = 0; i < size; ++i)
        members->Add(0);
}

// The record is shared, not copied. The position cache starts empty; GetMemberAt treats a missing
// entry as unknown and calls RefreshPositions.
UnitParty::UnitParty(PartyData* record) : data(record), positions(cv::New<cv::List<int32_t>>())
{
    if (data == nullptr)
        cv::ThrowNullReference();
    if (data->members == nullptr)
        data->members = cv::New<cv::List<int64_t>>();
}

// Rebuilds the cache by searching the main list for each key. With main keys [50, 70, 90], members
// [70, 0, 33, 50] give positions [1, -1, -1, 0], and the members become [70, 0, 0, 50] since 33 is
// not found. The record changes in memory without being saved.
void UnitParty::RefreshPositions()
{
    if (data->number == 0)
        return;
    cv::List<CharacterUnitModel*>* main = Roster()->mainUnits;
    positions->Clear();
    for (int32_t slot = 0; slot < SlotCount(); ++slot)
    {
        const int64_t key = (*data->members)[slot];
        int32_t at = -1;
        if (key != 0)
        {
            for (int32_t i = 0; i < main->get_Count(); ++i)
                if (UnitKeyOf((*main)[i]) == key)
                {
                    at = i;
                    break;
                }
            if (at < 0)
                (*data->members)[slot] = 0;
        }
        // Added for empty slots as well, which keeps the cache index equal to the slot index.
        positions->Add(at);
    }
}

// Tries the cached position first and searches again only when it fails, so a reordered main list
// costs a refresh and does not give a wrong unit.
CharacterUnitModel* UnitParty::GetMemberAt(int32_t slot)
{
    if (slot < 0 || slot >= SlotCount())
        return nullptr;
    const int64_t key = (*data->members)[slot];
    if (key == 0)
        return nullptr;
    cv::List<CharacterUnitModel*>* main = Roster()->mainUnits;
    const int32_t at = slot < positions->get_Count() ? (*positions)[slot] : -1;
    // The key is compared because the main list can change without the cache being told: if key 70
    // moved from position 1 to 0, position 1 may now hold another unit.
    if (at >= 0 && at < main->get_Count() && UnitKeyOf((*main)[at]) == key)
        return (*main)[at];
    // The list moved under the cached positions: look again.
    RefreshPositions();
    // The refresh may have emptied this slot and left -1.
    const int32_t again = (*positions)[slot];
    return again >= 0 ? (*main)[again] : nullptr;
}

cv::List<CharacterUnitModel*>* UnitParty::GetMembers(bool includeEmpty)
{
    // With members [70, 0, 50], false gives two units and true gives three, where the list index
    // equals the slot number.
    auto* list = cv::New<cv::List<CharacterUnitModel*>>();
    for (int32_t slot = 0; slot < SlotCount(); ++slot)
    {
        CharacterUnitModel* unit = GetMemberAt(slot);
        if (unit != nullptr)
            list->Add(unit);
        else if (includeEmpty)
            list->Add(UnitRosterManager::EmptyUnit());
    }
    return list;
}

// Key 0 marks an empty slot, so without the first test a party with a free slot would claim to
// contain unit 0.
bool UnitParty::Contains(int64_t key) const { return key != 0 && data->members->Contains(key); }

int32_t UnitParty::FirstEmptySlot() const { return data->members->IndexOf(0); }

int32_t UnitParty::EmptySlotCount() const
{
    int32_t n = 0;
    for (int64_t key : *data->members)
        n += key == 0 ? 1 : 0;
    return n;
}

int32_t UnitParty::FilledSlotCount() const { return SlotCount() - EmptySlotCount(); }

bool UnitParty::SetMember(int32_t slot, int64_t key)
{
    CharacterUnitModel* unit = Roster()->TryGet(key);
    return unit != nullptr && SetMember(slot, unit);
}

// Places the unit and clears whatever clashes with it in the other slots. With members [10, 20, 0,
// 0], putting unit 10 into slot 2 gives [0, 20, 10, 0]: the unit moves. If 20 were the same
// character as 10, slot 1 would be emptied too.
bool UnitParty::SetMember(int32_t slot, CharacterUnitModel* unit)
{
    if (unit == nullptr || slot < 0 || slot >= SlotCount())
        return false;
    const int64_t key = UnitKeyOf(unit);
    // Reporting no change spares the callers a save and a request for a party that stayed the
    // same.
    if ((*data->members)[slot] == key)
        return false;
    UnitRosterManager* roster = Roster();
    for (int32_t other = 0; other < SlotCount(); ++other)
    {
        const int64_t held = (*data->members)[other];
        if (other == slot || held == 0)
            continue;
        CharacterUnitModel* holder = roster->TryGet(held);
        // The null test stands before the character comparison, which reads through holder.
        if (held == key || holder == nullptr || CharacterOf(holder) == CharacterOf(unit))
            (*data->members)[other] = 0;
    }
    (*data->members)[slot] = key;
    RefreshPositions();
    return true;
}

bool UnitParty::AddMember(int64_t key)
{
    CharacterUnitModel* unit = Roster()->TryGet(key);
    return unit != nullptr && AddMember(unit);
}

// A unit already in the party moves to the first empty slot and is not stored twice: [10, 0, 0, 0]
// becomes [0, 10, 0, 0]. A full party refuses, even when the unit's character is already in it.
bool UnitParty::AddMember(CharacterUnitModel* unit)
{
    const int32_t slot = FirstEmptySlot();
    return slot >= 0 && SetMember(slot, unit);
}

int32_t UnitParty::Remove(int64_t key)
{
    // Empty slots hold 0 too, so without this test they would be counted as removals and reported
    // as a change.
    if (key == 0)
        return 0;
    int32_t emptied = 0;
    for (int32_t slot = 0; slot < SlotCount(); ++slot)
        if ((*data->members)[slot] == key)
        {
            (*data->members)[slot] = 0;
            ++emptied;
        }
    if (emptied > 0)
        RefreshPositions();
    return emptied;
}

// Walks the slots with a read index and a write index that never passes it: [0, 5, 0, 7] becomes
// [5, 0, 0, 7], then [5, 7, 0, 0]. The old slot is cleared before the key is written, because both
// indexes may name the same slot and the reverse order would erase the key.
void UnitParty::Compact()
{
    cv::List<int64_t>* slots = data->members;
    int32_t to = 0;
    for (int32_t from = 0; from < slots->get_Count(); ++from)
    {
        const int64_t key = (*slots)[from];
        if (key == 0)
            continue;
        (*slots)[from] = 0;
        (*slots)[to++] = key;
    }
    RefreshPositions();
}

// --- PartyCollection ----------------------------------------------------------------------------

int32_t PartyCollection::PartyCountPerKind() { return ModelTable::get_Instance()->GetInt(PartyCountParameter(), 1); }

int32_t PartyCollection::PartySize() { return ModelTable::get_Instance()->GetInt(PartySizeParameter(), 4); }

UnitParty* PartyCollection::Find(int32_t kind, int32_t number)
{
    for (UnitParty* party : *parties)
        if (party->get_Kind() == kind && party->get_Number() == number)
            return party;
    return nullptr;
}

// Returns the first match in list order; NormalizeActive relies on this to choose which flag
// survives when several are set.
UnitParty* PartyCollection::FindActive(int32_t kind)
{
    for (UnitParty* party : *parties)
        if (party->get_Kind() == kind && party->data->IsActive())
            return party;
    return nullptr;
}

UnitParty* PartyCollection::FindOrActive(int32_t kind, int32_t number)
{
    return number == 0 ? FindActive(kind) : Find(kind, number);
}

int32_t PartyCollection::ActiveNumber(int32_t kind)
{
    UnitParty* party = FindActive(kind);
    return party != nullptr ? party->get_Number() : 0;
}

int32_t PartyCollection::CountOfKind(int32_t kind)
{
    int32_t n = 0;
    for (UnitParty* party : *parties)
        n += party->get_Kind() == kind ? 1 : 0;
    return n;
}

// Keeps the pointer it is given, so RefreshPositions may empty slots in the caller's own record.
bool PartyCollection::AddOrReplace(PartyData* record, bool sync)
{
    if (record == nullptr)
        return false;
    if (record->members == nullptr)
        record->members = cv::New<cv::List<int64_t>>();
    // The UnitParty object stays and takes the new record, so pointers to the party remain valid.
    // The count limit does not apply here: with a limit of 2, a kind holding parties 1 and 2
    // refuses number 3 but still takes a record for 2.
    if (UnitParty* existing = Find(record->kind, record->number))
    {
        existing->data = record;
        existing->RefreshPositions();
    }
    else
    {
        if (CountOfKind(record->kind) >= PartyCountPerKind())
            return false;
        auto* party = cv::New<UnitParty>(record);
        party->RefreshPositions();
        parties->Add(party);
    }
    if (sync)
        SendPartyUpdate(record);
    return true;
}

bool PartyCollection::CreateParty(int32_t kind, int32_t number, int32_t size, bool sync)
{
    return AddOrReplace(cv::New<PartyData>(kind, number, size), sync);
}

// An empty kind gives number 1, which the PartyData constructor marks active; the next call gives
// 2, inactive.
bool PartyCollection::AddParty(int32_t kind, int32_t size, bool sync)
{
    return CreateParty(kind, CountOfKind(kind) + 1, size, sync);
}

void PartyCollection::NormalizeActive()
{
    for (UnitParty* party : *parties)
    {
        // Read afresh for each party, so a flag set on the first party of a kind counts when the
        // next is reached. Flags 0, 1, 1 end as 0, 1, 0, and flags 0, 0, 0 end as 1, 0, 0.
        const int32_t activeNumber = ActiveNumber(party->get_Kind());
        if (activeNumber == 0)
            party->data->SetActive(true);
        else if (activeNumber != party->get_Number() && party->data->IsActive())
            party->data->SetActive(false);
    }
}

void PartyCollection::AddDefaults()
{
    const int32_t size = PartySize();
    for (int32_t i = 0, n = PartyCountPerKind(); i < n; ++i)
        AddParty(1, size, false);
    for (int32_t kind = 2; kind <= 4; ++kind)
        AddParty(kind, size, false);
}

void PartyCollection::ResetToDefaults()
{
    // When loaded is set the list is emptied and rebuilt. Otherwise a list that already has
    // parties is kept as it stands, members included.
    if (loaded)
    {
        parties->Clear();
        loaded = false;
    }
    if (parties->get_Count() != 0)
        return;
    AddDefaults();
}

void PartyCollection::ResetAndFill()
{
    ResetToDefaults();
    AddDefaults();
    cv::List<CharacterUnitModel*>* main = Roster()->mainUnits;
    // Offers the main list's units in order until the party is full or the list ends. A second
    // unit of a character displaces the first: units A1, A2 and B, where A1 and A2 share a
    // character, give [B, A2, 0, 0].
    for (UnitParty* party : *parties)
        for (int32_t next = 0; party->FirstEmptySlot() >= 0 && next < main->get_Count(); ++next)
            party->AddMember((*main)[next]);
    Save();
    loaded = true;
}

void PartyCollection::LoadStored()
{
    ResetToDefaults();
    const cv::Str text = SecurePrefs::GetString(StoreKey(), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return;
    cv::List<PartyData*>* records = nullptr;
    // Parsing finishes before a record is applied, so a damaged text cannot leave half the parties
    // replaced; loaded stays false.
    try
    {
        records = JsonUtil::Deserialize<cv::List<PartyData*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored parties are damaged and were not loaded: {0}"), e->get_Message()));
        return;
    }
    if (records != nullptr)
        for (PartyData* record : *records)
            AddOrReplace(record, false);
    // Default and stored parties can mix within a kind and both be flagged active, so the flags
    // are settled after the last record.
    NormalizeActive();
    loaded = true;
}

void PartyCollection::Save()
{
    auto* records = cv::New<cv::List<PartyData*>>();
    for (UnitParty* party : *parties)
        records->Add(party->data);
    SecurePrefs::SetString(StoreKey(), JsonUtil::Serialize(records));
}

void PartyCollection::SendPartyUpdate(PartyData* record)
{
    // Saving does not wait for the server session, so a change made while it is not ready is still
    // kept locally. A null record saves without sending.
    Save();
    if (record == nullptr || !UnitRosterManager::IsServerReady())
        return;
    UnitRosterManager::SendRequest(UnitRosterManager::kPartyUpdateRequest, 0, JsonUtil::Serialize(record),
                                   cv::EmptyString(), cv::EmptyString(), false, nullptr, nullptr);
}

// AddMember does not make these tests: where this refuses a second unit of a character, AddMember
// would clear the first unit's slot and place the new one.
bool PartyCollection::CanAddMember(int32_t kind, int32_t number, CharacterUnitModel* unit)
{
    UnitParty* party = FindOrActive(kind, number);
    if (party == nullptr || unit == nullptr)
        return false;
    if (party->FilledSlotCount() >= party->SlotCount())
    {
        ShowMessageBoxKey(FullMessageKey());
        return false;
    }
    for (CharacterUnitModel* member : *party->GetMembers(false))
        if (CharacterOf(member) == CharacterOf(unit))
        {
            ShowMessageBoxKey(DuplicateMessageKey());
            return false;
        }
    return true;
}

// With sync false the change stays in memory until something calls Save.
bool PartyCollection::AddMember(int32_t kind, int32_t number, int64_t key, bool sync)
{
    UnitParty* party = FindOrActive(kind, number);
    if (party == nullptr || !party->AddMember(key))
        return false;
    if (sync)
        SendPartyUpdate(party->data);
    return true;
}

bool PartyCollection::SetMember(int32_t kind, int32_t number, int32_t slot, int64_t key, bool sync)
{
    UnitParty* party = FindOrActive(kind, number);
    if (party == nullptr || !party->SetMember(slot, key))
        return false;
    if (sync)
        SendPartyUpdate(party->data);
    return true;
}

int32_t PartyCollection::RemoveMember(int32_t kind, int32_t number, int64_t key, bool sync)
{
    UnitParty* party = FindOrActive(kind, number);
    if (party == nullptr)
        return 0;
    const int32_t emptied = party->Remove(key);
    if (emptied > 0 && sync)
        SendPartyUpdate(party->data);
    return emptied;
}

// The total counts emptied slots, not parties. With sync set, each changed party is sent as its
// own request.
int32_t PartyCollection::RemoveFromAll(int64_t key, bool sync)
{
    int32_t total = 0;
    for (UnitParty* party : *parties)
    {
        const int32_t emptied = party->Remove(key);
        total += emptied;
        if (emptied > 0 && sync)
            SendPartyUpdate(party->data);
    }
    return total;
}
void PartyCollection::MergeFromServer(cv::List<PartyData*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    int32_t stored = 0;
    for (PartyData* record : *records)
        if (AddOrReplace(record, false))
            ++stored;
    if (stored == 0)
        return;
    Save();
    // A merged record can replace the active party with an inactive one: if party 2 was active and
    // the server sends it, its flag arrives as 0, and the first party of the kind takes over.
    NormalizeActive();
}

bool PartyCollection::ReplaceFromServer(cv::List<PartyData*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    // An empty list leaves the held parties and the loaded flag untouched.
    if (records->get_Count() == 0)
        return false;
    ResetToDefaults();
    for (PartyData* record : *records)
        AddOrReplace(record, false);
    NormalizeActive();
    loaded = true;
    return true;
}

// The parties: either flag set merges them into the held ones, else they replace them. Each record
// holds the kind, the number and the member keys as a JSON list (0 an empty slot); the first party
// of each kind is active. Every record is read before the collection changes.
void ServerResultHandlers::OnResult1205(int32_t, RequestCallbacks* request)
{
    GuardedResult(1205, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t flagA = ResultReader::Int(answer, CV_LIT(u"f1205a"));
        const int32_t flagB = ResultReader::Int(answer, CV_LIT(u"f1205b"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1205f"));
        // An absent list is a failure, unlike an empty one, which the collection accepts without
        // changing anything.
        if (list == nullptr)
            cv::ThrowNullReference();
        auto* parties = cv::New<cv::List<PartyData*>>();
        for (System::Object* entry : *list)
        {
            auto* record = cv::Cast<UserPartyData>(entry);
            // This constructor makes a record with no slots, so the number of keys sent decides
            // the party's size: [70, 0, 0, 50] makes four slots.
            auto* party = cv::New<PartyData>();
            party->kind = record->PartyKind;
            party->number = record->PartyNumber;
            // The party gets its own list: the collection changes its members, the answer's record
            // stays as the server sent it.
            if (record->MemberIds != nullptr)
                for (int64_t member : *record->MemberIds)
                    party->members->Add(member);
            party->active = party->number == 1 ? 1 : 0;
            parties->Add(party);
        }
        PartyCollection* collection = UnitRosterManager::get_Instance()->parties;
        if (collection == nullptr)
            cv::ThrowNullReference();
        if (flagA != 0 || flagB != 0)
            collection->MergeFromServer(parties);
        else
            collection->ReplaceFromServer(parties);
    });
}
}  // namespace Game
