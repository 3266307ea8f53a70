/*
 * Holds the player's equipment pieces in memory, by uid in one dictionary and by kind code in one
 * list per kind, and stores those lists as JSON in SecurePrefs. Loading fills both from the stored
 * lists or a server answer, then puts worn pieces into their units' equipment sets. A piece
 * changes kind by Remove, a new code, then AddEntry, because both calls choose the list by the
 * code the piece has at that moment. Requests only ask the server and change no piece here. Equips
 * not yet taken by the server are kept as "uid:unit" marks and sent again later.
 */
#include "Game/Player/UserEquipment/UserStorage.h"

#include <cstdint>
#include <string>
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// Each kind listed here needs its own case in KindKey and GetListForKind. Without them Clear would
// empty a throwaway list and SaveKind would write an empty list under the fallback key.
constexpr int32_t kKinds[] = {1, 2, 4, 200, 201, DataEntryValue::kWornCode};


// The stored JSON array of records under the key; null for nothing stored and for a damaged text
// (logged).
cv::List<DataEntryValue*>* ReadValues(cv::Str key)
{
    const cv::Str text = SecurePrefs::GetString(key, cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    // Only a JsonException is handled here; anything else thrown goes on to the caller. The
    // damaged text itself stays stored until the next save under that key.
    try
    {
        return JsonUtil::Deserialize<cv::List<DataEntryValue*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored equipment list \"{0}\" is damaged and was not loaded: {1}"), key,
                                  e->get_Message()));
        return nullptr;
    }
}

void WriteValues(cv::Str key, cv::List<DataEntry*>* list)
{
    auto* values = cv::New<cv::List<DataEntryValue*>>();
    for (DataEntry* entry : *list)
        values->Add(entry->get_First());
    SecurePrefs::SetString(key, JsonUtil::Serialize(values));
}
}  // namespace

UserStorage::UserStorage()
    : entries(cv::New<cv::Dictionary<int64_t, DataEntry*>>()),
      pending(cv::New<cv::List<DataEntry*>>()),
      kinds(cv::New<cv::List<int32_t>>()),
      kind1List(cv::New<cv::List<DataEntry*>>()),
      kind2List(cv::New<cv::List<DataEntry*>>()),
      kind4List(cv::New<cv::List<DataEntry*>>()),
      kind200List(cv::New<cv::List<DataEntry*>>()),
      kind201List(cv::New<cv::List<DataEntry*>>()),
      wornList(cv::New<cv::List<DataEntry*>>()),
      unsentEquips(cv::New<cv::List<cv::Str>>())
{
    for (int32_t kind : kKinds)
        kinds->Add(kind);
    GenericRegistry<UserStorage>::Load();
}

// --- Lookups -------------------------------------------------------------------------------------

cv::Str UserStorage::KindKey(int32_t kind)
{
    // These texts name data already stored on the device. Under a changed text ReadValues would no
    // longer find the list saved under the old one.
    switch (kind)
    {
    case 1:
        return CV_LIT(u"equipment_kind_1");
    case 2:
        return CV_LIT(u"equipment_kind_2");
    case 4:
        return CV_LIT(u"equipment_kind_4");
    case 200:
        return CV_LIT(u"equipment_kind_200");
    case 201:
        return CV_LIT(u"equipment_kind_201");
    case DataEntryValue::kWornCode:
        return CV_LIT(u"equipment_kind_100");
    default:
        return cv::EmptyString();
    }
}

EquipmentRecord* UserStorage::FindEquipmentByName(cv::Str name)
{
    return MasterDataRegistry::get_Instance()->get_EquipmentTable()->Find(
        [&](EquipmentRecord* row) { return row->nameKey == name; });
}

int32_t UserStorage::GetEquipmentIdByName(cv::Str name)
{
    EquipmentRecord* row = FindEquipmentByName(name);
    return row != nullptr ? row->id : 0;
}

cv::List<EquipmentDropPoolRecord*>* UserStorage::FindDropRows(cv::Str poolKey)
{
    return MasterDataRegistry::get_Instance()->get_EquipmentDropPoolTable()->GetPool(poolKey);
}

int32_t UserStorage::PickEquipmentId(cv::Str poolKey)
{
    return MasterDataRegistry::get_Instance()->get_EquipmentDropPoolTable()->PickEquipment(poolKey);
}

bool UserStorage::IsWithinLevelLimit(DataEntry* entry)
{
    ModelTable* store = ModelTable::get_Instance();
    const cv::Str limit = store->Contains(LevelLimitKey()) ? store->GetOrCreate(LevelLimitKey(), nullptr) : cv::Str(cv::EmptyString());
    // The limit is kept as text and is inclusive: with a limit of 30, a second value of 30 passes
    // and 31 does not.
    return ValueConvert::ToInt(limit.Get()) >= entry->GetSecondValue();
}

// --- Lists -----------------------------------------------------------------------------------------

cv::List<DataEntry*>* UserStorage::GetListForKind(int32_t kind)
{
    // For a known kind this is the live list, so adding to it or clearing it changes the storage.
    // An unknown kind gets a new empty list on each call, which callers can walk without a null
    // check but which keeps nothing.
    switch (kind)
    {
    case 1:
        return kind1List;
    case 2:
        return kind2List;
    case 4:
        return kind4List;
    case 200:
        return kind200List;
    case 201:
        return kind201List;
    case DataEntryValue::kWornCode:
        return wornList;
    default:
        return cv::New<cv::List<DataEntry*>>();
    }
}

DataEntry* UserStorage::GetOrNull(int64_t uid)
{
    DataEntry* entry = nullptr;
    return entries->TryGetValue(uid, entry) ? entry : nullptr;
}

cv::List<int64_t>* UserStorage::ListUids(int32_t kind)
{
    // The result is a copy of the uids, so a caller can remove pieces while walking it, as
    // RemoveAllOfKind does.
    auto* uids = cv::New<cv::List<int64_t>>();
    for (DataEntry* entry : *GetListForKind(kind))
        uids->Add(entry->GetUidIfValid());
    return uids;
}

DataEntry* UserStorage::FindByEquipmentId(int32_t kind, int32_t equipmentId)
{
    // Several pieces can share an equipment id; the one added to the list first is returned.
    for (DataEntry* entry : *GetListForKind(kind))
        if (entry->get_First()->code == kind && entry->get_First()->equipmentId == equipmentId)
            return entry;
    return nullptr;
}

DataEntry* UserStorage::FindByUid(int32_t kind, int64_t uid)
{
    for (DataEntry* entry : *GetListForKind(kind))
        if (entry->get_First()->uid == uid)
            return entry;
    return nullptr;
}

void UserStorage::Clear()
{
    // Empties memory only: the stored lists, the unsent equip marks and the units' equipment sets
    // stay as they are.
    entries->Clear();
    pending->Clear();
    for (int32_t kind : kKinds)
        GetListForKind(kind)->Clear();
}

void UserStorage::Reset()
{
    Clear();
    // Writing the marker makes the next Load accept the stored lists, and SaveAll replaces
    // whatever they held with the emptied ones.
    SecurePrefs::SetString(FormatKey(), FormatMarker());
    SaveAll();
    loaded = true;
}

void UserStorage::LoadKind(int32_t kind)
{
    cv::List<DataEntryValue*>* values = ReadValues(KindKey(kind));
    if (values == nullptr)
        return;
    // The kind chooses only the stored text to read. AddData files each piece by the code in its
    // own value, and a uid that is already held is skipped.
    for (DataEntryValue* value : *values)
        if (value != nullptr)
            AddData(value, false);
}

void UserStorage::Load()
{
    // A missing or different marker means the stored lists are not read at all: Reset overwrites
    // them and the storage starts empty.
    if (!(SecurePrefs::GetString(FormatKey(), cv::EmptyString()) == FormatMarker()))
    {
        Reset();
        return;
    }
    Clear();
    for (int32_t kind : kKinds)
        LoadKind(kind);
    // Linking works from the worn list, so it has to wait until the kinds are loaded.
    LinkWorn();
    LoadPending();
    loaded = true;
}

bool UserStorage::LoadFromServer(cv::List<DataEntryValue*>* values)
{
    // An empty answer leaves the present pieces untouched instead of wiping them. The same holds
    // in MergeFromServer.
    if (values == nullptr || values->get_Count() == 0)
        return false;
    // Clearing first matters because AddData refuses a uid that is already held, which would keep
    // the old values. It also empties the pending list, which LoadPending reads back from the
    // device below.
    Clear();
    for (DataEntryValue* value : *values)
        if (value != nullptr)
            AddData(value, false);
    LinkWorn();
    LoadPending();
    loaded = true;
    return true;
}

bool UserStorage::MergeFromServer(cv::List<DataEntryValue*>* values)
{
    if (values == nullptr || values->get_Count() == 0)
        return false;
    int32_t changed = 0;
    for (DataEntryValue* value : *values)
    {
        if (value == nullptr)
            continue;
        // A piece already held keeps its DataEntry object and only gets new values, so equipment
        // sets and lists that point to it stay right. The copy keeps it apart from the answer's
        // own value object. Pieces that the answer does not name stay in the storage.
        if (DataEntry* held = GetOrNull(value->uid))
        {
            if (held->ReplaceValue(DataEntryValue::Copy(value)))
                ++changed;
        }
        else if (AddData(value, false) != 0)
            ++changed;
    }
    // With nothing changed, both the linking and the writing of all lists are skipped. The method
    // still returns true, which says only that the answer held values.
    if (changed > 0)
    {
        LinkWorn();
        SaveAll();
    }
    return true;
}

bool UserStorage::SaveKind(int32_t kind)
{
    WriteValues(KindKey(kind), GetListForKind(kind));
    return true;
}

void UserStorage::SaveAll()
{
    // All kinds are written, even those without a change; use SaveKind when only one list was
    // touched.
    for (int32_t kind : *kinds)
        SaveKind(kind);
    SavePending();
}

void UserStorage::SavePending() { WriteValues(PendingKey(), pending); }

void UserStorage::LoadPending()
{
    pending->Clear();
    cv::List<DataEntryValue*>* values = ReadValues(PendingKey());
    if (values == nullptr)
        return;
    // These entries are built from their own stored values, so after a load they are separate
    // objects from the pieces in the kind lists, even for the same uid. A piece that AddEntry puts
    // on the pending list is the same object in both.
    for (DataEntryValue* value : *values)
        if (value != nullptr)
            pending->Add(cv::New<DataEntry>(value, false));
    GenericRegistry<UserStorage>::Load();
}

void UserStorage::LinkWorn()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (DataEntry* entry : *wornList)
    {
        // A worn piece whose unit is not in the roster stays on the worn list but goes into no
        // set. LinkWorn has to run again once that unit is there.
        CharacterUnitModel* unit = roster->TryGet(entry->get_First()->ownerUid);
        if (unit == nullptr)
            continue;
        EquipmentSet* set = unit->get_LinkedSet();
        // Place goes by the piece's category and refuses a piece whose wearer is not the owner of
        // the set. Refresh follows it, since the sums leave out a piece that does not fit the
        // class.
        set->Place(entry);
        if (unit->get_ClassRecord() != nullptr)
            set->Refresh(unit->get_ClassRecord());
    }
}

void UserStorage::ClearPending()
{
    pending->Clear();
    SavePending();
}

// --- Changes -----------------------------------------------------------------------------------------

int64_t UserStorage::AddEntry(DataEntry* entry, bool save, bool addPending)
{
    VEXRA_ASSERT(entry != nullptr);
    const int64_t uid = entry->GetUidIfValid();
    // A uid is held once: a second piece with the same uid is refused with 0, and neither the list
    // nor the dictionary changes.
    if (entries->ContainsKey(uid))
        return 0;
    // The list is chosen by the code the piece has now, so set the code before the call. List and
    // dictionary are filled together, and Remove takes the piece out of both.
    GetListForKind(entry->get_First()->code)->Add(entry);
    entries->set_Item(uid, entry);
    if (addPending)
        pending->Add(entry);
    if (save)
        entry->SaveKind();
    return entry->get_First()->uid;
}

int64_t UserStorage::AddData(DataEntryValue* value, bool save)
{
    auto* entry = cv::New<DataEntry>(value, false);
    // An invalid value, like a duplicate uid in AddEntry, gives 0, so callers can count the pieces
    // really added by testing for nonzero.
    if (!entry->IsValid())
        return 0;
    return AddEntry(entry, save, false);
}

int64_t UserStorage::Create(int32_t code, int32_t equipmentId, int32_t plusLevel, int64_t ownerUid, int32_t statA,
                            int32_t statB, int32_t statC, int32_t statD, int32_t statE, int32_t option1Id,
                            int32_t option2Id, int32_t option3Id, bool save)
{
    auto* entry = cv::New<DataEntry>(code, equipmentId, plusLevel, false);
    if (!entry->IsValid())
        return 0;
    DataEntryValue* value = entry->get_First();
    // A wearer set here is only recorded in the piece. It enters the unit's equipment set through
    // LinkWorn or Equip.
    value->ownerUid = ownerUid;
    value->statA = statA;
    value->statB = statB;
    value->statC = statC;
    value->statD = statD;
    value->statE = statE;
    value->option1Id = option1Id;
    value->option2Id = option2Id;
    value->option3Id = option3Id;
    // The options are built from the three ids, so this has to follow their assignment.
    entry->RebuildOptions();
    entry->EnsureMarks();
    return AddEntry(entry, save, false);
}

int64_t UserStorage::CreateFromJson(cv::Str json, int32_t code, int32_t equipmentId, int32_t plusLevel, bool save,
                                    bool addPending)
{
    // With no JSON the roll stays null, and the piece keeps the values its constructor gave it.
    // Damaged JSON is not caught here, and the exception reaches the caller.
    EquipmentRoll* roll = nullptr;
    if (!cv::Str::IsNullOrEmpty(json))
        roll = JsonUtil::Deserialize<EquipmentRoll>(json);
    return CreateFromRecord(roll, code, equipmentId, plusLevel, save, addPending);
}

int64_t UserStorage::CreateFromRecord(EquipmentRoll* roll, int32_t code, int32_t equipmentId, int32_t plusLevel,
                                      bool save, bool addPending)
{
    auto* entry = cv::New<DataEntry>(code, equipmentId, plusLevel, true);
    if (roll != nullptr)
    {
        DataEntryValue* value = entry->get_First();
        // The roll decides uid, code, stats and options, while equipment id and plus level stay
        // those of the arguments. With code 1 passed and code 2 in the roll, the piece lands in
        // the list of kind 2.
        value->uid = roll->uid;
        value->code = roll->code;
        value->statA = roll->statA;
        value->statB = roll->statB;
        value->statC = roll->statC;
        value->statD = roll->statD;
        value->statE = roll->statE;
        value->option1Id = roll->option1Id;
        value->option2Id = roll->option2Id;
        value->option3Id = roll->option3Id;
    }
    entry->RebuildOptions();
    entry->EnsureMarks();
    // Validity and duplicates are tested only now, because the roll may have replaced the uid and
    // code given by the constructor.
    if (!entry->IsValid() || GetOrNull(entry->get_First()->uid) != nullptr)
        return 0;
    const int64_t uid = AddEntry(entry, save, addPending);
    Register(cv::DecimalText(uid));
    return uid;
}

bool UserStorage::AddRandom(int32_t code, cv::Str poolKey, bool save)
{
    const int32_t id = PickEquipmentId(poolKey);
    // Id 0 means that the pool gave no equipment, so nothing is created. A picked piece starts at
    // plus level 1 and also goes on the pending list.
    if (id == 0)
        return false;
    return CreateFromJson(cv::EmptyString(), code, id, 1, save, true) > 0;
}

int32_t UserStorage::AddRandomMany(int32_t code, cv::Str poolKey, int32_t count, bool save)
{
    int32_t added = 0;
    // Each round picks anew and may fail on its own, so the result can be lower than count; a
    // count of 0 or less adds nothing.
    for (int32_t i = 0; i < count; ++i)
        if (AddRandom(code, poolKey, save))
            ++added;
    return added;
}

bool UserStorage::CanReceive(cv::Str poolKey, int32_t kind)
{
    return FindDropRows(poolKey)->get_Count() > 0 && !IsFull(kind);
}

bool UserStorage::IsFull(int32_t kind)
{
    // Only kinds 1 and 2 have a limit, and a list that has reached it counts as full: 50 pieces at
    // a limit of 50 leave no room. AddEntry does not ask this, so callers have to check before
    // they add.
    if (kind == 1)
        return kind1List->get_Count() >= UserProfile::get_Instance()->GetStorageLimit1();
    if (kind == 2)
        return kind2List->get_Count() >= UserProfile::GetStorageLimit2();
    return false;
}

bool UserStorage::Remove(DataEntry* entry, bool save)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    // The list is found by the piece's present code, so call this before changing the code. The
    // units' equipment sets are not touched; MoveToKind takes a worn piece out of its set itself.
    const int32_t kind = entry->get_First()->code;
    GetListForKind(kind)->Remove(entry);
    const bool removed = entries->Remove(entry->get_First()->uid);
    // The result tells whether the uid was held; if it was not, nothing is written.
    if (removed && save)
        SaveKind(kind);
    return removed;
}

bool UserStorage::RemoveByUid(int64_t uid, bool save)
{
    DataEntry* entry = GetOrNull(uid);
    return entry != nullptr && Remove(entry, save);
}

bool UserStorage::RemoveFromKind(int32_t kind, int64_t uid, bool save)
{
    DataEntry* entry = FindByUid(kind, uid);
    return entry != nullptr && Remove(entry, save);
}

void UserStorage::RemoveAllOfKind(int32_t kind, bool save)
{
    // The stored pieces are loaded first, because a later Load would otherwise bring the removed
    // kind back or the save below would write a list that was never read.
    if (!loaded)
        Load();
    // Each removal passes false, so the kind's list is written once at the end and not once per
    // piece.
    for (int64_t uid : *ListUids(kind))
        RemoveFromKind(kind, uid, false);
    if (save)
        SaveKind(kind);
}

bool UserStorage::Equip(DataEntry* entry, int64_t unitUid, bool save)
{
    // A piece already worn is refused, even for another unit; it has to be moved to another kind
    // first. Fit with the class is not tested here: a piece that does not fit can be worn, but the
    // set's sums leave it out.
    if (entry == nullptr || !entry->IsValid() || entry->IsEquipped())
        return false;
    const int32_t slot = entry->get_Type();
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitUid);
    if (unit == nullptr)
        return false;
    EquipmentSet* set = unit->get_LinkedSet();
    DataEntry* current = set->GetSlot(slot);
    if (current != nullptr && current->IsValid())
    {
        if (current->get_First()->uid == entry->get_First()->uid)
            return false;
        // The piece worn in that slot goes back to kind 1; it stays the player's.
        if (Remove(current, save))
        {
            // Code and wearer change only after Remove, which needs the old code to find the worn
            // list. AddEntry then files the piece under kind 1, without asking IsFull.
            current->get_First()->code = 1;
            current->get_First()->ownerUid = 0;
            AddEntry(current, save, false);
        }
    }
    Remove(entry, true);
    entry->get_First()->code = DataEntryValue::kWornCode;
    entry->get_First()->ownerUid = unitUid;
    AddEntry(entry, save, false);
    // SetSlot accepts only a piece with the worn code and this unit as its wearer, so both are set
    // before it is called. It also clears the slot of the piece worn until now.
    set->SetSlot(slot, entry);
    if (unit->get_ClassRecord() != nullptr)
        set->Refresh(unit->get_ClassRecord());
    return true;
}

bool UserStorage::MoveToKind(DataEntry* entry, int32_t kind, bool save)
{
    // The worn kind is refused because wearing needs a unit and a slot, which Equip handles.
    if (entry == nullptr || !entry->IsValid() || kind == DataEntryValue::kWornCode || kind == entry->GetCodeIfValid())
        return false;
    if (!Remove(entry, save))
        return false;
    // The piece still has its worn code and its wearer here, since Remove leaves both alone.
    // Taking it out of the set has to come before the two assignments below, which erase them.
    if (entry->IsEquipped())
        if (EquipmentSet* set = UnitRosterManager::get_Instance()->GetEquipmentSet(entry->get_First()->ownerUid))
            set->RemoveByUid(entry->get_First()->uid);
    entry->get_First()->code = kind;
    entry->get_First()->ownerUid = 0;
    AddEntry(entry, save, false);
    return true;
}

void UserStorage::SetOptions(int64_t uid, cv::List<int32_t>* optionIds)
{
    DataEntry* entry = GetOrNull(uid);
    if (entry == nullptr || optionIds == nullptr)
        cv::ThrowNullReference();
    DataEntryValue* value = entry->get_First();
    // The list must hold at least three ids, and only the first three are used. Nothing is saved
    // here: the change reaches the device with the next save of the piece's kind.
    value->option1Id = (*optionIds)[0];
    value->option2Id = (*optionIds)[1];
    value->option3Id = (*optionIds)[2];
    entry->RebuildOptions();
}

DataEntryValue* UserStorage::SetPlusLevelValue(int64_t uid, int32_t level)
{
    DataEntry* entry = GetOrNull(uid);
    if (entry == nullptr)
        cv::ThrowNullReference();
    // This changes memory only and returns the piece's own value object, so what a caller writes
    // to it changes the held piece. Saving is left to the caller.
    entry->get_First()->plusLevel = level;
    return entry->get_First();
}

// --- Requests ------------------------------------------------------------------------------------

bool UserStorage::SendRequest(int32_t mode, DataEntry* entry, cv::Str value, RequestListener* onSuccess,
                              RequestListener* onError)
{
    VEXRA_ASSERT(entry != nullptr);
    auto* bag = cv::New<ParamBag>();
    // The mode tells how the value text is read: a kind for mode 1, a unit uid for mode 2 and a
    // mark for mode 3. SendUnsentEquips builds the same bag for mode 2, so a change of these
    // fields has to be made there too.
    bag->Set(CV_LIT(ResultKeys::kind), cv::BoxValue<int32_t>(mode));
    bag->Set(CV_LIT(ResultKeys::argA), cv::DecimalText(entry->get_First()->uid).Get());
    bag->Set(CV_LIT(ResultKeys::argB), value.Get());
    bag->Set(CV_LIT(ResultKeys::argC), cv::EmptyString());
    return ServerCallGate::Send(kRequestCode, bag, true, onSuccess, onError, nullptr);
}

bool UserStorage::RequestMove(DataEntry* entry, int32_t kind, RequestListener* onSuccess, RequestListener* onError)
{
    // Refuses the same cases as MoveToKind before a call is spent on them. The piece itself does
    // not move here.
    if (entry == nullptr || !entry->IsValid() || kind == entry->get_First()->code || kind == DataEntryValue::kWornCode)
        return false;
    return SendRequest(1, entry, cv::DecimalText(kind), onSuccess, onError);
}

bool UserStorage::RequestEquip(DataEntry* entry, int64_t unitUid, RequestListener* onSuccess, RequestListener* onError)
{
    if (entry == nullptr || !entry->IsValid() || entry->IsEquipped() ||
        UnitRosterManager::get_Instance()->TryGet(unitUid) == nullptr)
        return false;
    return SendRequest(2, entry, cv::DecimalText(unitUid), onSuccess, onError);
}

void UserStorage::MarkEquipUnsent(int64_t uid, int64_t unitUid)
{
    cv::List<cv::Str>* marks = GetUnsentEquips();
    // The colon is part of the prefix, so uid 12 matches "12:5" but not "123:5".
    const cv::Str prefix = cv::ConcatParts({cv::DecimalText(uid), CV_LIT(u":")});
    const auto startsWithPrefix = [&prefix](cv::Str mark) {
        return mark.Length() >= prefix.Length() &&
               std::char_traits<char16_t>::compare(mark.Chars(), prefix.Chars(), static_cast<size_t>(prefix.Length())) == 0;
    };
    // Earlier marks of the piece go first, so only its latest equip is kept: with "12:5" stored,
    // equipping piece 12 on unit 7 leaves just "12:7". The walk runs backwards because RemoveAt
    // moves the later marks down.
    for (int32_t i = marks->get_Count() - 1; i >= 0; --i)
        if (startsWithPrefix((*marks)[i]))
            marks->RemoveAt(i);
    marks->Add(cv::ConcatParts({prefix, cv::DecimalText(unitUid)}));
    SecurePrefs::SetString(UnsentEquipsKey(), JsonUtil::Serialize(marks));
}

cv::List<cv::Str>* UserStorage::GetUnsentEquips()
{
    // Every call refills this one shared list from the stored text, so a list returned earlier
    // changes too. Don't walk it while calling something that reads the marks again.
    unsentEquips->Clear();
    const cv::Str text = SecurePrefs::GetString(UnsentEquipsKey(), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return unsentEquips;
    try
    {
        for (cv::Str mark : *JsonUtil::Deserialize<cv::List<cv::Str>>(text))
            if (!cv::Str::IsNullOrEmpty(mark))
                unsentEquips->Add(mark);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored unsent equips are damaged and were dropped: {0}"), e->get_Message()));
        unsentEquips->Clear();
    }
    return unsentEquips;
}

namespace
{
// The two decimal values of an unsent mark "uid:unit"; false for any other text.
bool ParseUnsentMark(cv::Str mark, int64_t* uid, int64_t* unitUid)
{
    int64_t values[2] = {0, 0};
    int32_t part = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < mark.Length(); ++i)
    {
        const char16_t c = mark.Chars()[i];
        if (c == u':' && part == 0 && digits > 0)
        {
            part = 1;
            digits = 0;
            continue;
        }
        // The limit is tested before the multiplication, so the value cannot overflow. After
        // 922337203685477580 a digit 7 still fits and gives INT64_MAX, while an 8 is refused. A
        // second colon, or one without digits before it, also ends here as a character that is no
        // digit.
        if (c < u'0' || c > u'9' || values[part] > (INT64_MAX - (c - u'0')) / 10)
            return false;
        values[part] = values[part] * 10 + (c - u'0');
        ++digits;
    }
    // Both numbers must be there and above zero: "12:7" gives 12 and 7, while "12", "12:" and
    // "0:7" fail. The outputs are written only on success.
    if (part != 1 || digits == 0 || values[0] <= 0 || values[1] <= 0)
        return false;
    *uid = values[0];
    *unitUid = values[1];
    return true;
}
}  // namespace

int32_t UserStorage::SendUnsentEquips()
{
    cv::List<cv::Str>* marks = GetUnsentEquips();
    if (marks->get_Count() == 0)
        return 0;
    // The first pass sorts out the damaged marks, the second sends the rest. The second walks its
    // own list because ClearUnsentEquip, run by a success, refills the shared one.
    auto* kept = cv::New<cv::List<cv::Str>>();
    auto* valid = cv::New<cv::List<cv::Str>>();
    for (cv::Str mark : *marks)
    {
        int64_t uid = 0;
        int64_t unitUid = 0;
        if (!ParseUnsentMark(mark, &uid, &unitUid))
        {
            GameLog::Error(cv::Format(CV_LIT(u"An unsent equip \"{0}\" is damaged and was dropped"), mark));
            continue;
        }
        kept->Add(mark);
        valid->Add(mark);
    }
    // The store is written only if a mark was dropped: of three marks with one damaged, two are
    // stored again. If none is left, an empty text is stored, which GetUnsentEquips reads as no
    // marks.
    if (kept->get_Count() != marks->get_Count())
        SecurePrefs::SetString(UnsentEquipsKey(), kept->get_Count() == 0 ? cv::Str(cv::EmptyString())
                                                                         : JsonUtil::Serialize(kept));
    int32_t sent = 0;
    for (cv::Str mark : *valid)
    {
        int64_t uid = 0;
        int64_t unitUid = 0;
        // The result needs no test, since the first pass let only readable marks through.
        ParseUnsentMark(mark, &uid, &unitUid);
        auto* bag = cv::New<ParamBag>();
        bag->Set(CV_LIT(ResultKeys::kind), cv::BoxValue<int32_t>(2));
        bag->Set(CV_LIT(ResultKeys::argA), cv::DecimalText(uid).Get());
        bag->Set(CV_LIT(ResultKeys::argB), cv::DecimalText(unitUid).Get());
        bag->Set(CV_LIT(ResultKeys::argC), cv::EmptyString());
        // The mark goes only when the server took this very equip: a failure keeps it for the
        // next sign-in, and a newer local equip of the piece has replaced it meanwhile.
        auto* onSuccess = RequestListener::FromLambda([mark](ServerRequest*) {
            UserStorage::get_Instance()->ClearUnsentEquip(mark);
        });
        auto* onError = RequestListener::FromLambda([mark](ServerRequest*) {
            GameLog::Error(cv::Format(CV_LIT(u"The unsent equip \"{0}\" was refused and is kept"), mark));
        });
        if (ServerCallGate::Send(kRequestCode, bag, true, onSuccess, onError, nullptr))
            ++sent;
        else
            GameLog::Info(cv::Format(CV_LIT(u"The unsent equip \"{0}\" could not be sent and is kept"), mark));
    }
    // Counts the calls that the gate accepted, not the equips that the server confirmed; those are
    // known only when the listeners run.
    return sent;
}

void UserStorage::ClearUnsentEquip(cv::Str mark)
{
    cv::List<cv::Str>* marks = GetUnsentEquips();
    bool removed = false;
    // The whole mark is compared, not just the uid: a success for "12:7" leaves a newer "12:9" in
    // place.
    for (int32_t i = marks->get_Count() - 1; i >= 0; --i)
        if ((*marks)[i] == mark)
        {
            marks->RemoveAt(i);
            removed = true;
        }
    if (removed)
        SecurePrefs::SetString(UnsentEquipsKey(), marks->get_Count() == 0 ? cv::Str(cv::EmptyString())
                                                                          : JsonUtil::Serialize(marks));
}

void UserStorage::ClearUnsentEquips()
{
    unsentEquips->Clear();
    SecurePrefs::SetString(UnsentEquipsKey(), cv::EmptyString());
}

bool UserStorage::RequestSetMark(DataEntry* entry, int32_t mark, RequestListener* onSuccess, RequestListener* onError)
{
    if (entry == nullptr || !entry->IsValid())
        return false;
    return SendRequest(3, entry, cv::DecimalText(mark), onSuccess, onError);
}
namespace
{
// One equipment record of the server: uid, code, equipment, plus level, acquired (the server's
// Unix milliseconds, as the record reads them), wearer, five stats, three options and the marks.
// Marks the server leaves empty keep the piece's one mark 0.
DataEntryValue* EquipmentFrom(UserEquipmentData* record)
{
    auto* value = cv::New<DataEntryValue>();
    value->uid = record->UniqueId;
    // This is the kind code that chooses the storage list, not one of the slot numbers 0 to 4 of
    // an equipment set.
    value->code = record->SlotCode;
    value->equipmentId = record->EquipmentId;
    value->plusLevel = record->Count;
    value->acquiredAt = record->AcquiredAt;
    value->ownerUid = record->OwnerUnitId;
    value->statA = record->Stat1;
    value->statB = record->Stat2;
    value->statC = record->Stat3;
    value->statD = record->Stat4;
    value->statE = record->Stat5;
    value->option1Id = record->Option1;
    value->option2Id = record->Option2;
    value->option3Id = record->Option3;
    if (record->Tags != nullptr && record->Tags->get_Count() > 0)
    {
        // The piece's own list: the storage changes its marks, the answer's record stays as sent.
        value->marks = cv::New<cv::List<int32_t>>();
        for (int32_t mark : *record->Tags)
            value->marks->Add(mark);
    }
    return value;
}
}  // namespace

// The equipment: either merge value set merges, else the storage is loaded anew; another
// player's answer changes nothing. Every record is read before the storage changes.
void ServerResultHandlers::OnResult1207(int32_t, RequestCallbacks* request)
{
    GuardedResult(1207, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const int32_t mergeKind = ResultReader::Int(answer, CV_LIT(u"modeNumber"));
        const int64_t mergeStamp = ResultReader::Long(answer, CV_LIT(u"secondLongArg"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1207g"));
        if (list == nullptr)
            cv::ThrowNullReference();
        auto* values = cv::New<cv::List<DataEntryValue*>>();
        for (System::Object* record : *list)
            values->Add(EquipmentFrom(cv::Cast<UserEquipmentData>(record)));
        // A nonzero owner id marks an answer about another player. The records have been read by
        // then, so a bad record in such an answer still fails.
        if (ownerId != 0)
            return;
        // With both values 0 the answer replaces the storage; a stamp of 5 with kind 0 merges. An
        // answer without records changes nothing either way, since both methods return early on an
        // empty list.
        if (mergeStamp != 0 || mergeKind != 0)
            UserStorage::get_Instance()->MergeFromServer(values);
        else
            UserStorage::get_Instance()->LoadFromServer(values);
    });
}
}  // namespace Game
