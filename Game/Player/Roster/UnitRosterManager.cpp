/*
 * Keeps the player's units in a main list and a reserve list, with one key map across both, and
 * mirrors the members of the current party in a separate list. Stored and server records take the
 * same path: each is checked against the character table, wrapped in a unit and filed by its
 * category. Stored extras are then attached by key, and activating a party fills the current
 * party's list. Additions and removals must keep lists, map, parties and the leader cache in step,
 * so they go through the add, remove and clear methods. The handler of result 1204 feeds the
 * server's units into this path.
 */
#include "Game/Player/Roster/UnitRosterManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Links/BattleLink.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/OwnedPresetRecord.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Game
{
namespace
{
// The four helpers go straight through the unit's data record without a null check, so a unit must
// have its record before it is passed here. AddUnit tests the record first for that reason.
UserUnitData* DataOf(CharacterUnitModel* unit) { return unit->get_UnitData(); }
int64_t KeyOf(CharacterUnitModel* unit) { return DataOf(unit)->get_UnitKey(); }
int32_t CategoryOf(CharacterUnitModel* unit) { return DataOf(unit)->get_Category(); }
int32_t StateOf(CharacterUnitModel* unit) { return DataOf(unit)->get_State(); }

// The slot the empty unit lives in: made once, scanned by the collector.
CharacterUnitModel** EmptyUnitSlot()
{
    static CharacterUnitModel** slot = [] {
        auto** made = reinterpret_cast<CharacterUnitModel**>(detail::NewSingletonSlot());
        return made;
    }();
    return slot;
}

// Units by address, each once: open addressing over a power-of-two table of at least twice the
// units it is made for (no allocation a unit); null is an entry like any other.
class ListedUnits
{
public:
    // Takes the smallest power of two that is at least twice the count, and never fewer than 16
    // slots. A count of 504 needs 1008, so the table gets 1024 slots and m_Bits becomes 10.
    explicit ListedUnits(int32_t count)
    {
        while ((size_t{1} << m_Bits) < 2 * static_cast<size_t>(std::max(count, 8)))
            ++m_Bits;
        m_Slots.assign(size_t{1} << m_Bits, nullptr);
    }
    // Whether the unit was not listed before (it is now).
    bool Insert(CharacterUnitModel* unit)
    {
        // A null pointer marks a free slot in the table, so a null unit is remembered in a flag
        // instead. The exchange returns the old flag: the first null reports true, later ones
        // false.
        if (unit == nullptr)
            return !std::exchange(m_HasNull, true);
        const size_t mask = m_Slots.size() - 1;
        // The top m_Bits bits of the product give the first slot, so it is always below the table
        // size; a collision moves on by one and the mask wraps at the end. The search ends because
        // the table stays at least half empty, which holds while no more units are inserted than
        // the constructor was told.
        for (size_t i = (reinterpret_cast<uintptr_t>(unit) * 0x9E3779B97F4A7C15ull) >> (64 - m_Bits);; i = (i + 1) & mask)
        {
            if (m_Slots[i] == unit)
                return false;
            if (m_Slots[i] == nullptr)
            {
                m_Slots[i] = unit;
                return true;
            }
        }
    }

private:
    std::vector<CharacterUnitModel*> m_Slots;
    uint32_t m_Bits = 4;
    bool m_HasNull = false;
};

// The two lists must be different ones, because the loop adds to one while it walks the other.
void AppendAll(cv::List<CharacterUnitModel*>* to, cv::List<CharacterUnitModel*>* from)
{
    for (CharacterUnitModel* unit : *from)
        to->Add(unit);
}

// The first unit of the list with the key, by position; -1 when none.
int32_t IndexOfKey(cv::List<CharacterUnitModel*>* list, int64_t key)
{
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (KeyOf((*list)[i]) == key)
            return i;
    return -1;
}
}  // namespace

// The unit collections made here are later emptied in place and not replaced, so a list handed out
// by GetList remains the live one after a reset.
UnitRosterManager::UnitRosterManager()
    : mainUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      parties(cv::New<PartyCollection>()),
      partyUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      reserveUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      unitsByKey(cv::New<cv::Dictionary<int64_t, CharacterUnitModel*>>()),
      resourceCache(cv::New<cv::Dictionary<cv::Str, System::Object*>>()),
      textCache(cv::New<cv::Dictionary<int32_t, cv::Str>>()),
      hireDiscounts(cv::New<cv::List<int32_t>>())
{
}

// Builds the shared placeholder on first use, with its own data record, extra state and an
// equipment set made with key 0. It is not entered in the lists or the key map. Every caller gets
// the same object, so a change made to it is seen by all of them.
CharacterUnitModel* UnitRosterManager::EmptyUnit()
{
    CharacterUnitModel** slot = EmptyUnitSlot();
    if (*slot == nullptr)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data = cv::New<UserUnitData>();
        unit->extraState = cv::New<UnitExtraState>();
        unit->linkedSet = cv::New<EquipmentSet>(int64_t{0});
        *slot = unit;
    }
    return *slot;
}

// --- Lookups and counts -------------------------------------------------------------------------

CharacterUnitModel* UnitRosterManager::TryGet(int64_t key)
{
    CharacterUnitModel* unit = nullptr;
    return unitsByKey->TryGetValue(key, unit) ? unit : nullptr;
}

// Null means either that the key names no unit or that the unit's own linked set is null.
EquipmentSet* UnitRosterManager::GetEquipmentSet(int64_t key)
{
    CharacterUnitModel* unit = TryGet(key);
    return unit != nullptr ? unit->get_LinkedSet() : nullptr;
}

// The two known categories return the live lists, so changing the result changes the roster and
// bypasses the key map. Another category gets a new empty list, which can be walked without a null
// check but is not connected to the roster.
cv::List<CharacterUnitModel*>* UnitRosterManager::GetList(int32_t category)
{
    if (category == kReserveCategory)
        return reserveUnits;
    if (category == kMainCategory)
        return mainUnits;
    return cv::New<cv::List<CharacterUnitModel*>>();
}

CharacterUnitModel* UnitRosterManager::GetUnitAt(int32_t category, int32_t index)
{
    cv::List<CharacterUnitModel*>* list = GetList(category);
    return index >= 0 && index < list->get_Count() ? (*list)[index] : nullptr;
}

// Searches one category's list, so a key held in the other category gives null here although
// TryGet would find it.
CharacterUnitModel* UnitRosterManager::FindInCategory(int32_t category, int64_t key)
{
    cv::List<CharacterUnitModel*>* list = GetList(category);
    const int32_t at = IndexOfKey(list, key);
    return at >= 0 ? (*list)[at] : nullptr;
}

// Looks at the main list only. When several units share a character, the first in list order is
// returned.
CharacterUnitModel* UnitRosterManager::FindByCharacterId(int32_t characterId)
{
    for (CharacterUnitModel* unit : *mainUnits)
        if (DataOf(unit)->get_CharacterId() == characterId)
            return unit;
    return nullptr;
}

int32_t UnitRosterManager::GetCapacity() { return UserProfile::get_Instance()->GetCapacityA(); }

int32_t UnitRosterManager::GetFreeRoom()
{
    // A loaded roster may exceed its capacity, so the difference can be negative: 105 units with
    // room for 100 give 0, not -5.
    const int32_t room = GetCapacity() - GetMainCount();
    return room > 0 ? room : 0;
}

// Negative states, such as the -2 of a unit on dispatch, are left out. The result is a new list,
// so the caller may change it without touching partyUnits.
cv::List<CharacterUnitModel*>* UnitRosterManager::GetActivePartyUnits()
{
    auto* list = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* unit : *partyUnits)
        if (StateOf(unit) >= 0)
            list->Add(unit);
    return list;
}

int32_t UnitRosterManager::CountActivePartyUnits()
{
    int32_t n = 0;
    for (CharacterUnitModel* unit : *partyUnits)
        n += StateOf(unit) >= 0 ? 1 : 0;
    return n;
}

bool UnitRosterManager::IsInPartyUnitList(int64_t key) const { return IndexOfKey(partyUnits, key) >= 0; }

cv::List<CharacterUnitModel*>* UnitRosterManager::GetUnitsPartyFirst()
{
    auto* list = cv::New<cv::List<CharacterUnitModel*>>();
    UnitParty* party = GetCurrentParty();
    cv::List<CharacterUnitModel*>* members = party != nullptr ? party->GetMembers(false) : nullptr;
    list->EnsureCapacity((members != nullptr ? members->get_Count() : 0) + mainUnits->get_Count());
    if (members != nullptr)
        AppendAll(list, members);
    // Each unit once: the units listed are remembered, where a search of the growing list made a
    // roster of 500 cost some 125,000 comparisons (the unit list asks for it on every opening).
    ListedUnits listed(list->get_Count() + mainUnits->get_Count());
    // Members are recorded before the main list is walked, so that the second loop skips them.
    // With 30 main units of which 4 are in the party, the result has 30 entries, those 4 first; a
    // member that is not in the main list is kept as well.
    for (CharacterUnitModel* member : *list)
        listed.Insert(member);
    for (CharacterUnitModel* unit : *mainUnits)
        if (listed.Insert(unit))
            list->Add(unit);
    return list;
}

int32_t UnitRosterManager::CountExhaustedUnits()
{
    int32_t n = 0;
    // Both conditions must hold: the state is exactly 0 and Property6 is zero or below. Units in a
    // positive or negative state are not counted.
    for (CharacterUnitModel* unit : *mainUnits)
        n += StateOf(unit) == 0 && DataOf(unit)->get_Property6() <= 0 ? 1 : 0;
    return n;
}

int32_t UnitRosterManager::GetLowestPartyLevel()
{
    // The result stays 999 when no unit qualifies, so callers must be ready for that value. Levels
    // 12, 7 and 30 give 7.
    int32_t lowest = 999, counted = 0;
    for (CharacterUnitModel* unit : *mainUnits)
    {
        // The search stops after four matches, taken in main list order and not in party order.
        // Units that are in partyUnits but not in the main list are not considered.
        if (counted == 4)
            break;
        if (StateOf(unit) < 0 || !IsInPartyUnitList(KeyOf(unit)))
            continue;
        ++counted;
        if (DataOf(unit)->get_Level() < lowest)
            lowest = DataOf(unit)->get_Level();
    }
    return lowest;
}

// --- Leader ---------------------------------------------------------------------------------------

CharacterUnitModel* UnitRosterManager::GetLeaderUnit()
{
    // The cache is trusted only while its unit still has the leader state, so a state changed
    // elsewhere causes a new search. A unit that leaves the roster may keep that state, which is
    // why RemoveUnit, ClearCategory and Reset drop the cache themselves.
    if (leaderCache != nullptr && StateOf(leaderCache) == kLeaderState)
        return leaderCache;
    leaderCache = nullptr;
    for (CharacterUnitModel* unit : *mainUnits)
        if (StateOf(unit) == kLeaderState)
        {
            leaderCache = unit;
            break;
        }
    return leaderCache;
}

int32_t UnitRosterManager::GetLeaderLevel()
{
    // Without a leader the level falls back to 1, while GetLeaderProgress falls back to 0.
    CharacterUnitModel* leader = GetLeaderUnit();
    return leader != nullptr ? DataOf(leader)->get_Level() : 1;
}

float UnitRosterManager::GetLeaderProgress()
{
    CharacterUnitModel* leader = GetLeaderUnit();
    return leader != nullptr ? leader->GetLevelProgress() : 0.0f;
}

// --- Changes --------------------------------------------------------------------------------------

bool UnitRosterManager::AddUnit(CharacterUnitModel* unit, bool checkCapacity)
{
    if (unit == nullptr || DataOf(unit) == nullptr)
        return false;
    const int64_t key = KeyOf(unit);
    // A key may be held once across both lists. Testing it before any list is changed means a
    // duplicate leaves the roster as it was.
    if (unitsByKey->ContainsKey(key))
        return false;
    const int32_t category = CategoryOf(unit);
    if (category == kReserveCategory)
        reserveUnits->Add(unit);
    else if (category == kMainCategory)
    {
        // The capacity limits the main list only; the reserve takes units without a limit. Loading
        // passes false here so that stored units are kept even above the capacity.
        if (checkCapacity && GetMainCount() >= GetCapacity())
            return false;
        // The character's stored placed objects; the unit builds its own for an id the table lacks.
        unit->SetCharacterRecord(
            PlacedObjectManager::get_Instance()->GetOrCreateCharacterObjects(DataOf(unit)->get_CharacterId()));
        mainUnits->Add(unit);
        lastAdded = unit;
    }
    else
        return false;
    // The map is written after a list has accepted the unit, so a refusal leaves no key that
    // points to an unlisted unit.
    unitsByKey->Add(key, unit);
    return true;
}

CharacterUnitModel* UnitRosterManager::CreateUnit(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                                  int32_t bandInput, int32_t capPreset)
{
    // Nothing is saved here; the caller does that after its last change. Null is returned both
    // when the unit cannot be made and when AddUnit refuses it, for example because the main list
    // is full.
    CharacterUnitModel* unit = CharacterUnitModel::Create(key, characterId, category, state, bandInput, capPreset);
    if (unit == nullptr)
        return nullptr;
    return AddUnit(unit, true) ? unit : nullptr;
}

CharacterUnitModel* UnitRosterManager::CreateRandomUnit(int32_t bandInput)
{
    CharacterUnitModel* unit =
        CharacterUnitModel::Create(int64_t{0}, 0, kMainCategory, 0, RollBand(bandInput), 0);
    if (unit == nullptr || !AddUnit(unit, true))
        return nullptr;
    // Unlike CreateUnit, this saves at once, and only after the roster has accepted the unit.
    SaveUnits();
    lastAdded = unit;
    return unit;
}

bool UnitRosterManager::AddFromData(UserUnitData* data, UnitExtraState* extra, bool checkCapacity)
{
    if (data == nullptr)
        return false;
    return AddUnit(CharacterUnitModel::FromStored(data, extra != nullptr ? extra : cv::New<UnitExtraState>()),
                   checkCapacity);
}

// Picks the list by the category in the unit's data record, so that category must still match the
// list the unit is in. The result tells whether that list held the unit; the key leaves the map in
// either case.
bool UnitRosterManager::RemoveUnit(CharacterUnitModel* unit, bool save)
{
    if (unit == nullptr)
        return false;
    const int64_t key = KeyOf(unit);
    bool removed = false;
    const int32_t category = CategoryOf(unit);
    if (category == kReserveCategory)
        removed = reserveUnits->Remove(unit);
    else if (category == kMainCategory)
    {
        // The parties let go of the key first, which also takes the unit out of partyUnits, so no
        // party still names a unit that has left the main list.
        RemoveFromAllParties(key, true);
        removed = mainUnits->Remove(unit);
        // Both remembered pointers are dropped here, otherwise they would go on returning a unit
        // that is no longer in the roster.
        if (leaderCache == unit)
            leaderCache = nullptr;
        if (lastAdded == unit)
            lastAdded = nullptr;
    }
    unitsByKey->Remove(key);
    if (save)
        SaveUnits();
    return removed;
}

bool UnitRosterManager::RemoveUnitByKey(int64_t key, bool save)
{
    CharacterUnitModel* unit = TryGet(key);
    return unit != nullptr && RemoveUnit(unit, save);
}

bool UnitRosterManager::RemoveUnitInCategory(int64_t key, int32_t category, bool save)
{
    CharacterUnitModel* unit = FindInCategory(category, key);
    return unit != nullptr && RemoveUnit(unit, save);
}

bool UnitRosterManager::ChangeCategory(CharacterUnitModel* unit, int32_t category, bool save)
{
    // A main unit never leaves its category this way, and a change to the same category counts as
    // a refusal.
    if (unit == nullptr || CategoryOf(unit) == category || CategoryOf(unit) == kMainCategory)
        return false;
    // Checked before the unit leaves its list, so that a refusal keeps it where it was.
    if (category != kMainCategory && category != kReserveCategory)
        return false;
    // AddUnit would refuse a full main list too, but by then the unit would already be out of its
    // old list and out of the map.
    if (category == kMainCategory && GetMainCount() >= GetCapacity())
        return false;
    // The order matters: RemoveUnit finds the old list through the old category, and AddUnit finds
    // the new list through the new one. The key must also have left the map, or AddUnit would take
    // the unit for a duplicate. Saving waits until the unit is listed again.
    RemoveUnit(unit, false);
    DataOf(unit)->set_Category(category);
    const bool added = AddUnit(unit, true);
    if (added && save)
        SaveUnits();
    return added;
}

bool UnitRosterManager::ClearCategory(int32_t category, bool save)
{
    cv::List<CharacterUnitModel*>* list;
    if (category == kReserveCategory)
        list = reserveUnits;
    else if (category == kMainCategory)
        list = mainUnits;
    else
        return false;
    const int32_t removed = list->get_Count();
    // The keys are read from the list, so this has to run before the list is cleared. Keys of the
    // other category stay in the map.
    for (CharacterUnitModel* unit : *list)
        unitsByKey->Remove(KeyOf(unit));
    list->Clear();
    if (category == kMainCategory)
    {
        // The party state goes with the main list: the kind returns to 1, and partyUnits and both
        // cached pointers are emptied so that nothing refers to a cleared unit.
        currentKind = 1;
        parties->ResetToDefaults();
        partyUnits->Clear();
        leaderCache = lastAdded = nullptr;
    }
    // Clearing an already empty category succeeds but does not write the store.
    if (removed > 0 && save)
        SaveUnits();
    return true;
}

bool UnitRosterManager::UpsertUnitData(UserUnitData* data)
{
    if (data == nullptr)
        return false;
    // For a known key only the data record is exchanged. The unit object, its place in the lists
    // and its extra state remain, so pointers to the unit held elsewhere stay valid.
    if (CharacterUnitModel* unit = TryGet(data->get_UnitKey()))
        unit->data = data;
    else
        AddFromData(data, cv::New<UnitExtraState>(), true);
    SaveUnits();
    return true;
}

// --- Persistence ----------------------------------------------------------------------------------

void UnitRosterManager::SaveUnits()
{
    auto* records = cv::New<cv::List<UserUnitData*>>();
    // Walking the map writes main and reserve units into one list. The category inside each record
    // is what sorts them into their lists again on loading.
    unitsByKey->ForEach([&](int64_t, CharacterUnitModel* unit) { records->Add(DataOf(unit)); });
    SecurePrefs::SetString(UnitsStoreKey(), JsonUtil::Serialize(records));
    SaveUnitExtras();
}

void UnitRosterManager::SaveUnitExtras()
{
    auto* records = cv::New<cv::List<UnitExtraState*>>();
    // Only units in partyUnits are written, and an extra state with key 0 is passed over, since a
    // stored extra is matched to its unit by key.
    for (CharacterUnitModel* unit : *partyUnits)
        if (UnitExtraState* extra = unit->get_ExtraState(); extra != nullptr && extra->get_UnitKey() != 0)
            records->Add(extra);
    SecurePrefs::SetString(UnitExtrasStoreKey(), JsonUtil::Serialize(records));
}

void UnitRosterManager::RelinkUnits()
{
    for (CharacterUnitModel* unit : *mainUnits)
        if (UnitExtraState* extra = unit->get_ExtraState())
        {
            extra->Reset();
            // A fresh bonus record: the next effect refresh builds it again.
            unit->bonuses = nullptr;
        }
}

void UnitRosterManager::RelinkAndSaveExtras()
{
    RelinkUnits();
    SaveUnitExtras();
}

// Returns null both when nothing is stored and when the text cannot be parsed; the second case is
// also logged. Callers treat both as having no list, so damaged data does not stop the load with
// an exception.
template <class T>
cv::List<T*>* UnitRosterManager::ReadStoredList(cv::Str key)
{
    const cv::Str text = SecurePrefs::GetString(key, cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    try
    {
        return JsonUtil::Deserialize<cv::List<T*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored list \"{0}\" is damaged and was not loaded: {1}"), key,
                                  e->get_Message()));
        return nullptr;
    }
}

void UnitRosterManager::ApplyStoredExtras()
{
    cv::List<UnitExtraState*>* extras = ReadStoredList<UnitExtraState>(UnitExtrasStoreKey());
    if (extras == nullptr)
        return;
    // Units are found by key, so they must already be in the map. An extra whose key names no unit
    // is ignored, and a unit without a stored extra keeps the fresh one it was given when added.
    for (UnitExtraState* extra : *extras)
        if (extra != nullptr)
            if (CharacterUnitModel* unit = TryGet(extra->get_UnitKey()))
                unit->extraState = extra;
}

void UnitRosterManager::WarnOverCapacity()
{
    const int32_t capacity = GetCapacity();
    // AddUnit refuses while the count is at or above the capacity. With 105 units and a capacity
    // of 100, a new one is accepted only once 99 or fewer are left.
    if (GetMainCount() > capacity)
        GameLog::Error(cv::Format(CV_LIT(u"The roster holds {0} units, more than its capacity of {1}; all are kept, "
                                         u"and no new unit is accepted until there is room"),
                                  cv::DecimalText(GetMainCount()), cv::DecimalText(capacity)));
}

// Every record is kept (no capacity check): the bonus that raises the capacity may load after the
// roster, and dropping units here would make the loss permanent at the next save. A record whose
// character the table does not have is skipped with a log line.
void UnitRosterManager::FinishLoad()
{
    WarnOverCapacity();
    loaded = true;
    // The stored parties are read before one is activated, because ActivateParty picks its party
    // from that collection and fills partyUnits, which Reset had emptied. Both flags are false, so
    // this load neither sends an update nor creates a party.
    parties->LoadStored();
    ActivateParty(UserProfile::get_Instance()->get_ModeCode(), 0, false, false);
}

bool UnitRosterManager::AddStoredRecord(UserUnitData* record)
{
    if (record == nullptr)
        return false;
    // The character is checked before a unit is built from the record. Both loaders ignore the
    // returned value, so a bad record costs only itself and the rest still load.
    if (MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(record->get_CharacterId()) == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored unit {0} names the unknown character {1} and was skipped"),
                                  cv::DecimalText(record->get_UnitKey()), cv::DecimalText(record->get_CharacterId())));
        return false;
    }
    if (!AddFromData(record, cv::New<UnitExtraState>(), false))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored unit {0} (category {1}) was not taken: its key is held twice "
                                         u"or its category is not one of the roster's"),
                                  cv::DecimalText(record->get_UnitKey()), cv::DecimalText(record->get_Category())));
        return false;
    }
    return true;
}

void UnitRosterManager::ResetUnitStates()
{
    if (mainUnits == nullptr)
        return;
    for (int32_t i = 0; i < mainUnits->get_Count(); ++i)
        if (CharacterUnitModel* unit = mainUnits->get_Item(i))
        {
            unit->RefreshEffects();
            unit->temporaryState = nullptr;
        }
}

// Empties the roster in memory and marks it as not loaded, so Refresh does nothing until a load or
// an initialisation has finished. The unit store is not written by this method.
void UnitRosterManager::Reset()
{
    loaded = false;
    mainUnits->Clear();
    leaderCache = lastAdded = nullptr;
    currentKind = 1;
    parties->ResetToDefaults();
    partyUnits->Clear();
    reserveUnits->Clear();
    unitsByKey->Clear();
}

void UnitRosterManager::LoadStored()
{
    Reset();
    cv::List<UserUnitData*>* records = ReadStoredList<UserUnitData>(UnitsStoreKey());
    // With no readable records the method ends after the reset: the roster stays empty, loaded
    // stays false and the parties are not read.
    if (records == nullptr)
        return;
    for (UserUnitData* record : *records)
        AddStoredRecord(record);
    ApplyStoredExtras();
    FinishLoad();
}
}  // namespace Game

namespace Game
{
// Replaces the whole roster with the server's records. Each refusal comes before Reset, so a false
// result leaves the current units as they were; an empty or null list is refused too and cannot
// wipe the roster.
bool UnitRosterManager::LoadFromServer(cv::List<UserUnitData*>* dataList)
{
    // A roster that arrives before the profile exists is not loaded (the profile's progress step
    // decides whether it is, and there is none to read).
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
    {
        GameLog::Error(CV_LIT(u"The unit roster arrived before the profile and was not loaded"));
        return false;
    }
    if (profile->GetProgressStep() <= 0 || dataList == nullptr || dataList->get_Count() == 0)
        return false;
    Reset();
    for (UserUnitData* record : *dataList)
        AddStoredRecord(record);
    ApplyStoredExtras();
    SaveUnits();
    FinishLoad();
    // The party set is written afresh: a profile loaded again must not add the same skills twice.
    BattleLink::ResetBonusSets();
    // Runs after FinishLoad because ActivateParty has only then filled partyUnits.
    for (CharacterUnitModel* member : *partyUnits)
        if (member != nullptr)
            member->ApplyPartySkills();
    GenericRegistry<UnitRosterManager>::Load();
    return true;
}

void UnitRosterManager::InitNewPlayer()
{
    Reset();
    const int32_t capPreset = ModelTable::get_Instance()->GetInt(LeaderCapPresetParameter(), 200);
    const int32_t profile = UserProfile::get_Instance()->GetProfileNumber();
    // The profile number serves as the index of the starter character, so only 0 and 1 create a
    // unit. With another number the roster is still saved and marked as loaded, but has no units.
    if (profile == 0 || profile == 1)
        CreateUnit(int64_t{0}, kStarterCharacters[profile], kMainCategory, kLeaderState, 5, capPreset);
    SaveUnits();
    loaded = true;
    currentKind = 1;
    parties->ResetAndFill();
    ActivateParty(UserProfile::get_Instance()->get_ModeCode(), 0, false, false);
}

void UnitRosterManager::InitWithStarter()
{
    Reset();
    const cv::Str starter = UserProfile::GetStoredNumberText();
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [&](CharacterRecord* r) { return r->nameKey == starter; });
    // An unknown starter name ends here with the roster already reset and still marked as not
    // loaded.
    if (row == nullptr)
        return;
    CharacterUnitModel* unit = CreateUnit(int64_t{0}, row->id, kMainCategory, 0, 1, 100);
    SaveUnits();
    loaded = true;
    currentKind = 1;
    parties->ResetAndFill();
    CompactCurrentParty();
    if (unit != nullptr)
        AddToCurrentParty(KeyOf(unit), false);
    // Activation comes last so that partyUnits is copied from the party after the starter has been
    // added to it.
    ActivateParty(UserProfile::get_Instance()->get_ModeCode(), 0, false, false);
}

int32_t UnitRosterManager::Refresh(int32_t mode)
{
    if (!loaded)
        return 0;
    // Mode 2 refills the stats of party units whose state is above 0; those at 0 or below keep
    // theirs. It happens before ActivateParty, which rebuilds the list being walked.
    if (mode == 2)
        for (CharacterUnitModel* unit : *partyUnits)
            if (StateOf(unit) > 0)
                unit->RefillStats();
    ActivateParty(UserProfile::get_Instance()->get_ModeCode(), 0, false, false);
    resourceCache->Clear();
    return 0;
}

// --- Parties --------------------------------------------------------------------------------------

int32_t UnitRosterManager::GetPartyKind(int32_t slotIndex)
{
    // Translates the mode code kept in the profile into a party kind. Code 6 gives kind 4, while
    // 0, 1 and other unlisted codes share kind 1.
    switch (slotIndex)
    {
    case 2: return 2;
    case 3: return 3;
    case 6: return 4;
    default: return 1;
    }
}

int32_t UnitRosterManager::GetCurrentKind()
{
    // A kind of 0 counts as not set and is corrected to 1 in the field itself, so party lookups
    // never ask for kind 0.
    if (currentKind == 0)
        currentKind = 1;
    return currentKind;
}

UnitParty* UnitRosterManager::GetCurrentParty() { return parties->FindActive(GetCurrentKind()); }

cv::List<CharacterUnitModel*>* UnitRosterManager::GetPartyMembers(int32_t kind, int32_t number, bool includeEmpty)
{
    // A missing party gives a new empty list here; the similar queries below answer false or 0.
    UnitParty* party = parties->FindOrActive(kind, number);
    return party != nullptr ? party->GetMembers(includeEmpty) : cv::New<cv::List<CharacterUnitModel*>>();
}

bool UnitRosterManager::PartyContains(int32_t kind, int32_t number, int64_t key)
{
    UnitParty* party = parties->FindOrActive(kind, number);
    return party != nullptr && party->Contains(key);
}

bool UnitRosterManager::PartyHasEmptySlot(int32_t kind, int32_t number)
{
    UnitParty* party = parties->FindOrActive(kind, number);
    return party != nullptr && party->FirstEmptySlot() >= 0;
}

int32_t UnitRosterManager::GetPartyFilledCount(int32_t kind, int32_t number)
{
    UnitParty* party = parties->FindOrActive(kind, number);
    return party != nullptr ? party->FilledSlotCount() : 0;
}

// Makes one party the active one of its kind and copies its members into partyUnits. False leaves
// partyUnits, the current kind and the profile's mode code unchanged, since these are set only
// once a party has been found.
bool UnitRosterManager::ActivateParty(int32_t slotIndex, int32_t number, bool sync, bool create)
{
    if (slotIndex == 0 && sync)
        return false;
    const int32_t kind = GetPartyKind(slotIndex);
    UnitParty* party = parties->FindOrActive(kind, number);
    if (party == nullptr)
    {
        // A missing party is added only when the caller allows it, then looked up again. If the
        // second search finds none either, the call fails.
        if (!create || !parties->AddParty(kind, PartyCollection::PartySize(), sync))
            return false;
        party = parties->FindOrActive(kind, number);
        if (party == nullptr)
            return false;
    }
    party->RefreshPositions();
    if (party->data->IsActive())
    {
        if (sync)
            parties->SendPartyUpdate(party->data);
    }
    else
    {
        party->data->SetActive(true);
        if (sync)
            parties->SendPartyUpdate(party->data);
        // Switches off the other active parties of the same kind and leaves other kinds alone.
        // Callers here pass 0 as the number, which need not be the chosen party's own, so the
        // pointer comparison is what protects the chosen party.
        for (UnitParty* other : *parties->get_Parties())
            if (other->get_Kind() == kind && other->get_Number() != number && other != party && other->data->IsActive())
            {
                other->data->SetActive(false);
                if (sync)
                    parties->SendPartyUpdate(other->data);
            }
    }
    // This also runs when the party was already active, which is how Refresh brings the list up to
    // date. Guests are not carried over; RebuildPartyUnitList and RefreshCurrentPartyUnits do
    // that.
    partyUnits->Clear();
    AppendAll(partyUnits, party->GetMembers(false));
    currentKind = kind;
    // The slot index is stored, not the kind, so that later calls which read the mode code
    // activate the same slot again.
    UserProfile::get_Instance()->SetModeCode(slotIndex);
    return true;
}

bool UnitRosterManager::RebuildPartyUnitList(int32_t slotIndex, int32_t number)
{
    // Guests are gathered before the list is cleared, because they are taken from partyUnits and
    // not from the party. If the party is missing, the list is left empty and the result is false.
    auto* guests = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* unit : *partyUnits)
        if (CategoryOf(unit) == kGuestCategory)
            guests->Add(unit);
    UnitParty* party = parties->FindOrActive(GetPartyKind(slotIndex), number);
    partyUnits->Clear();
    if (party == nullptr)
        return false;
    AppendAll(partyUnits, party->GetMembers(false));
    AppendAll(partyUnits, guests);
    return true;
}

// Rebuilds the list as party members followed by the guests, without the guest whose key is given.
// Members A and B with guests 901 and 902 and leftKey 901 become A, B and 902. The key is compared
// with guests only, so it does not remove a party member.
void UnitRosterManager::RefreshCurrentPartyUnits(int64_t leftKey)
{
    auto* kept = cv::New<cv::List<CharacterUnitModel*>>();
    if (UnitParty* party = GetCurrentParty())
        AppendAll(kept, party->GetMembers(false));
    else
        for (CharacterUnitModel* unit : *partyUnits)
            if (CategoryOf(unit) != kGuestCategory)
                kept->Add(unit);
    for (CharacterUnitModel* unit : *partyUnits)
        if (CategoryOf(unit) == kGuestCategory && KeyOf(unit) != leftKey)
            kept->Add(unit);
    // The new content is collected in a separate list because both loops above may still read
    // partyUnits; it is cleared only now.
    partyUnits->Clear();
    AppendAll(partyUnits, kept);
}

void UnitRosterManager::CompactCurrentParty()
{
    if (UnitParty* party = GetCurrentParty())
        party->Compact();
}

bool UnitRosterManager::AddToCurrentParty(int64_t key, bool sync)
{
    return parties->AddMember(GetCurrentKind(), 0, key, sync);
}

bool UnitRosterManager::CanAddToCurrentParty(CharacterUnitModel* unit)
{
    return parties->CanAddMember(GetCurrentKind(), 0, unit);
}

bool UnitRosterManager::SetCurrentPartyMember(int32_t slot, int64_t key, bool sync)
{
    return parties->SetMember(GetCurrentKind(), 0, slot, key, sync);
}

int32_t UnitRosterManager::RemoveFromParty(int32_t kind, int32_t number, int64_t key, bool sync)
{
    return parties->RemoveMember(kind, number, key, sync);
}

int32_t UnitRosterManager::RemoveFromCurrentParty(int64_t key, bool sync)
{
    return parties->RemoveMember(GetCurrentKind(), 0, key, sync);
}

int32_t UnitRosterManager::RemoveFromAllParties(int64_t key, bool sync)
{
    const int32_t total = parties->RemoveFromAll(key, sync);
    // The number returned is the parties' total. When it is above 0, the unit's entry in
    // partyUnits is removed as well, so the list agrees with the parties without a new activation.
    if (total > 0)
    {
        const int32_t at = IndexOfKey(partyUnits, key);
        if (at >= 0)
            partyUnits->RemoveAt(at);
    }
    return total;
}

// The owned units: with the merge stamp each unit is updated in place or added, without it the
// roster is loaded anew (then the dispatches follow it and the owned presets, when listed, are
// replaced). Another player's answer (owner id not 0) changes nothing; every unit is read first.
void ServerResultHandlers::OnResult1204(int32_t, RequestCallbacks* request)
{
    GuardedResult(1204, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const int64_t mergeStamp = ResultReader::Long(answer, CV_LIT(u"f1204r"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1204s"));
        // A missing unit list raises an error before anything is changed, and so does a null
        // element below. The roster is touched only after the whole answer has been read.
        if (list == nullptr)
            cv::ThrowNullReference();
        if (ownerId != 0)
            return;
        auto* units = cv::New<cv::List<UserUnitData*>>();
        for (System::Object* element : *list)
        {
            if (element == nullptr)
                cv::ThrowNullReference();
            units->Add(UserUnitData::From(element));
        }
        cv::List<OwnedPresetRecord*>* presets = nullptr;
        // Presets are taken only from a full answer, one with merge stamp 0. If the field is
        // absent the owned presets stay as they are; if it is present they are set below even when
        // the unit list is empty.
        const bool hasPresets = mergeStamp == 0 && answer->Contains(CV_LIT(u"f1204t"));
        if (hasPresets)
            if (cv::List<System::Object*>* presetList = ResultReader::List(answer, CV_LIT(u"f1204t")))
            {
                presets = cv::New<cv::List<OwnedPresetRecord*>>();
                for (ServerRecord* record : *ServerRecords::Of(presetList))
                    presets->Add(cv::New<OwnedPresetRecord>(ServerRecords::Long(record, 0), ServerRecords::Int(record, 1),
                                                            ServerRecords::Int(record, 2), ServerRecords::Int(record, 3)));
            }
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        if (units->get_Count() > 0)
        {
            if (mergeStamp != 0)
                for (UserUnitData* data : *units)
                    roster->UpsertUnitData(data);
            else
            {
                roster->LoadFromServer(units);
                // The dispatch manager rebuilds its keys from the roster's units in state -2, so
                // it has to run after the new units are in place.
                UnitDispatchManager::get_Instance()->Refresh();
            }
        }
        if (hasPresets)
            CharacterPresetStore::get_Instance()->SetOwnedPresets(presets);
    });
}
}  // namespace Game
