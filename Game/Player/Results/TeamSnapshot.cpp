/*
 * Builds a team snapshot and answers per-unit questions about it. Bonuses are gathered in three
 * places: one total block, an array of per-slot blocks and one dictionary that holds both element
 * and class sets; GetUnitBonus adds up those that apply to a unit. Slots are positions in Units,
 * so units have to be added before bonuses are given by character or unit key. Value lists and
 * equipment are instead found by unit id, whatever the order of Units.
 */
#include "Game/Player/Results/TeamSnapshot.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The keyed sets of the three elements: element codes 1 to 3 take keys 2 to 4.
constexpr int32_t kElementKeyOffset = 1;

// The pointer is taken by reference because the block that Sum returns has to replace the
// caller's; a key without a set leaves the sum as it was.
void AddKeyed(StatBlock*& sum, const cv::Dictionary<int32_t, StatBlock*>* keyed, int32_t key)
{
    StatBlock* set = nullptr;
    if (keyed->TryGetValue(key, set))
        sum = StatBlock::Sum(sum, set);
}

// The index of the first unit that matches; 0 when none does.
template <class Match>
int32_t FirstSlotOf(cv::List<UserUnitData*>* units, Match match)
{
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (match((*units)[i]))
            return i;
    return 0;
}
}  // namespace

TeamSnapshot::TeamSnapshot()
    : Units(cv::New<cv::List<UserUnitData*>>()),
      UnitCodes(cv::New<cv::List<int32_t>>()),
      TotalBonus(cv::New<StatBlock>()),
      KeyBonuses(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      SlotBonuses(cv::Array<StatBlock*>::New(kSlotCount)),
      UnitEntries(cv::New<cv::List<TeamUnitEntry*>>()),
      Equipment(cv::New<cv::List<UserEquipmentData*>>())
{
}

TeamSnapshot* TeamSnapshot::Create(int64_t id, cv::Str name)
{
    auto* made = cv::New<TeamSnapshot>();
    made->Id = id != 0 ? id : UniqueIdGenerator::Next(kIdKind);
    made->Name = name;
    return made;
}

TeamSnapshot* TeamSnapshot::CreateRandom(int64_t id)
{
    // Draw order: the name's length, its pieces, then the icon.
    const int32_t pieces = RandomUtil::Range(3, 8);
    TeamSnapshot* made = Create(id, FlowLink::MakeRandomName(pieces));
    // The upper bound is exclusive: Range(1, 6) draws 1 to 5, so a draw of 3 gives the icon name
    // icon_team_3.
    made->IconIndex = RandomUtil::Range(1, 6);
    made->IconName = cv::Format(CV_LIT(u"{0}{1}"), CV_LIT(IconPrefix), made->IconIndex);
    return made;
}

void TeamSnapshot::Clear()
{
    Id = 0;
    Units->Clear();
    UnitEntries->Clear();
    IconName = cv::EmptyString();
}

bool TeamSnapshot::AddUnitEntry(int64_t unitId, cv::List<int32_t>* values)
{
    for (TeamUnitEntry* entry : *UnitEntries)
        if (entry->unitId == unitId)
            return false;
    auto* entry = cv::New<TeamUnitEntry>();
    entry->unitId = unitId;
    // The entry gets its own list, so later changes to the caller's list don't reach it. Null
    // values still make an entry, with an empty list, and GetUnitValues then returns an empty
    // list, not the four zeros.
    entry->values = cv::New<cv::List<int32_t>>();
    if (values != nullptr)
        for (int32_t v : *values)
            entry->values->Add(v);
    UnitEntries->Add(entry);
    return true;
}

cv::List<int32_t>* TeamSnapshot::GetUnitValues(int64_t unitId) const
{
    auto* copy = cv::New<cv::List<int32_t>>();
    for (TeamUnitEntry* entry : *UnitEntries)
        if (entry->unitId == unitId)
        {
            for (int32_t v : *entry->values)
                copy->Add(v);
            return copy;
        }
    for (int32_t i = 0; i < 4; ++i)
        copy->Add(0);
    return copy;
}

void TeamSnapshot::AddEquipment(const UserEquipmentData* worn)
{
    if (worn == nullptr)
        cv::ThrowNullReference();
    // OwnerUnitId is copied with the rest because GetEquipmentOf finds a unit's pieces by it.
    auto* piece = cv::New<UserEquipmentData>();
    piece->UniqueId = worn->UniqueId;
    piece->EquipmentId = worn->EquipmentId;
    piece->Count = worn->Count;
    piece->OwnerUnitId = worn->OwnerUnitId;
    piece->Stat1 = worn->Stat1, piece->Stat2 = worn->Stat2, piece->Stat3 = worn->Stat3;
    piece->Stat4 = worn->Stat4, piece->Stat5 = worn->Stat5;
    piece->Option1 = worn->Option1, piece->Option2 = worn->Option2, piece->Option3 = worn->Option3;
    piece->SlotCode = UserEquipmentData::kWornSlot;
    Equipment->Add(piece);
}

cv::List<UserEquipmentData*>* TeamSnapshot::GetEquipmentOf(int64_t unitId) const
{
    // The list is new but its pieces are the snapshot's own, so a change to a returned piece shows
    // in the snapshot.
    auto* worn = cv::New<cv::List<UserEquipmentData*>>();
    for (UserEquipmentData* piece : *Equipment)
        if (piece->OwnerUnitId == unitId)
            worn->Add(piece);
    return worn;
}

void TeamSnapshot::AddStat(StatBlock* block, int32_t statCode, float amount)
{
    const int32_t element = StatBlock::ElementOfKind(statCode);
    if (element >= 0)
        (*block->values)[element] += amount;
}

void TeamSnapshot::AddTotalBonus(int32_t statCode, float amount) { AddStat(TotalBonus, statCode, amount); }

void TeamSnapshot::AddSlotBonus(int32_t slot, int32_t statCode, float amount)
{
    // A unit at index 4 or later has no slot set, so its slot bonus is dropped. The slot is never
    // negative, as both callers pass FirstSlotOf's result.
    if (slot >= SlotBonuses->Length())
        return;
    if ((*SlotBonuses)[slot] == nullptr)
        (*SlotBonuses)[slot] = cv::New<StatBlock>();
    AddStat((*SlotBonuses)[slot], statCode, amount);
}

void TeamSnapshot::AddSlotBonusByCharacter(int32_t characterId, int32_t statCode, float amount)
{
    // The slot is settled at the time of the call: reordering Units afterwards doesn't move the
    // bonus along. With two units of the same character the first one gets it.
    AddSlotBonus(FirstSlotOf(Units, [characterId](UserUnitData* u) { return u->characterId == characterId; }),
                 statCode, amount);
}

void TeamSnapshot::AddSlotBonusByUnit(int64_t unitId, int32_t statCode, float amount)
{
    AddSlotBonus(FirstSlotOf(Units, [unitId](UserUnitData* u) { return u->unitKey == unitId; }), statCode, amount);
}

void TeamSnapshot::AddKeyBonus(int32_t key, int32_t statCode, float amount)
{
    StatBlock* set = nullptr;
    if (!KeyBonuses->TryGetValue(key, set))
    {
        set = cv::New<StatBlock>();
        KeyBonuses->set_Item(key, set);
    }
    AddStat(set, statCode, amount);
}

StatBlock* TeamSnapshot::GetUnitBonus(int32_t slotIndex) const
{
    // Starting from an empty block gives callers a block to read even for an index outside Units.
    StatBlock* sum = cv::New<StatBlock>();
    if (slotIndex < 0 || slotIndex >= Units->get_Count())
        return sum;
    // For a unit at index 1 with element code 2 and class id 7, the result is the total, slot set
    // 1, and the sets under keys 3 and 7, as far as these exist.
    sum = StatBlock::Sum(sum, TotalBonus);
    if (slotIndex < SlotBonuses->Length() && (*SlotBonuses)[slotIndex] != nullptr)
        sum = StatBlock::Sum(sum, (*SlotBonuses)[slotIndex]);
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    CharacterRecord* character = tables->get_CharacterTable()->Get((*Units)[slotIndex]->characterId);
    // Element and class come from the character's master record, so without one the sum ends with
    // the total and slot parts.
    if (character == nullptr)
        return sum;
    const int32_t element = CharacterUnitModel::GetElementCodeOfCharacter(character);
    // Code 0 stands for no element; without this test it would look up key 1.
    if (element != 0)
        AddKeyed(sum, KeyBonuses, element + kElementKeyOffset);
    AddKeyed(sum, KeyBonuses, character->classId);
    return sum;
}
}  // namespace Game
