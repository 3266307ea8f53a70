/*
 * Keeps a unit's worn pieces by slot and adds up their stats. Place derives the slot from the
 * piece's category and hands over to SetSlot, which checks the piece before it replaces the old
 * one. A slot is emptied by putting a new placeholder entry in it, so the list keeps its length.
 * The sums count a piece only while it is valid and fits, so Refresh belongs after a change of
 * pieces or class and before the sums are read.
 */
#include "Game/Player/UserEquipment/EquipmentSet.h"

#include <algorithm>
#include <cmath>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
int32_t EquipmentSet::SlotOfEntry(DataEntry* entry)
{
    if (entry == nullptr || !entry->IsValid())
        return -1;
    return SlotOf(entry->get_Category()->key);
}

int32_t EquipmentSet::SlotOfEquipmentId(int32_t equipmentId)
{
    EquipmentRecord* equipment = MasterDataRegistry::get_Instance()->get_EquipmentTable()->Get(equipmentId);
    return equipment != nullptr ? SlotOfEquipment(equipment) : -1;
}

void EquipmentSet::InitEmpty()
{
    slots = cv::New<cv::List<DataEntry*>>();
    for (int32_t i = 0; i < kSlotCount; ++i)
        slots->Add(cv::New<DataEntry>());
}

void EquipmentSet::InitFromList(cv::List<DataEntryValue*>* values)
{
    slots = cv::New<cv::List<DataEntry*>>();
    const int32_t count = values != nullptr ? values->get_Count() : 0;
    // Position i of the list becomes slot i, whatever slot kind the piece has. Three values fill
    // slots 0 to 2 and leave placeholders in 3 and 4; a null value gives a placeholder too.
    for (int32_t i = 0; i < kSlotCount; ++i)
        slots->Add(i < count && (*values)[i] != nullptr ? cv::New<DataEntry>((*values)[i], true) : cv::New<DataEntry>());
}

int64_t EquipmentSet::GetSlotUid(int32_t index) const
{
    DataEntry* entry = GetSlot(index);
    return entry != nullptr ? entry->GetUidIfValid() : 0;
}

int32_t EquipmentSet::GetSlotEquipmentId(int32_t index) const
{
    DataEntry* entry = GetSlot(index);
    return entry != nullptr ? entry->GetEquipmentIdIfValid() : 0;
}

bool EquipmentSet::PutSlot(int32_t index, DataEntry* entry)
{
    if (!IsSlotIndex(index))
        return false;
    (*slots)[index] = entry;
    return true;
}

DataEntry* EquipmentSet::FindByUid(int64_t uid) const
{
    for (DataEntry* entry : *slots)
        if (entry != nullptr && entry->GetUidIfValid() == uid)
            return entry;
    return nullptr;
}

bool EquipmentSet::IsSlotValid(int32_t index) const
{
    DataEntry* entry = GetSlot(index);
    return entry != nullptr && entry->IsValid();
}

bool EquipmentSet::SetSlot(int32_t kind, DataEntry* entry)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    if (!entry->IsValid())
        return ClearSlot(kind);
    DataEntryValue* value = entry->get_First();
    // These checks come before the slot is cleared, so a refused piece leaves the current one in
    // place.
    if (value->code != DataEntryValue::kWornCode || value->ownerUid != owner || SlotOfEntry(entry) != kind)
        return false;
    // A piece of no known category has kind -1 and would pass the comparison above for a kind of
    // -1; this stops it from becoming an index.
    if (!IsSlotIndex(kind))
        return false;
    if (IsSlotValid(kind))
        ClearSlot(kind);
    (*slots)[kind] = entry;
    return true;
}

bool EquipmentSet::Place(DataEntry* entry)
{
    if (entry == nullptr || !entry->IsValid())
        return false;
    const int32_t kind = SlotOfEntry(entry);
    return kind != -1 && SetSlot(kind, entry);
}

bool EquipmentSet::ClearSlot(int32_t kind)
{
    // False also means that there was no valid piece to clear.
    if (!IsSlotValid(kind))
        return false;
    (*slots)[kind] = cv::New<DataEntry>();
    return true;
}

bool EquipmentSet::RemoveByUid(int64_t uid)
{
    DataEntry* entry = FindByUid(uid);
    if (entry == nullptr || !entry->IsValid())
        return false;
    return PutSlot(entry->get_Type(), cv::New<DataEntry>());
}

int32_t EquipmentSet::Sum(int32_t stat) const
{
    int64_t sum = 0;
    for (DataEntry* entry : *slots)
    {
        if (entry == nullptr || !entry->IsValid() || !entry->get_Fits())
            continue;
        const float totals[5] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(),
                                 entry->GetTotalStatD(), entry->GetTotalStatE()};
        // Each piece is cut to a whole number before it is added: 10.7 and 5.6 give 10 + 5 = 15,
        // not 16. SumAll follows the same rule, so change both together.
        sum += static_cast<int64_t>(std::trunc(totals[stat]));
    }
    // The 64-bit total is clamped, so a sum too large for the result stops at INT32_MAX instead of
    // wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void EquipmentSet::SumAll(int32_t (&sums)[5]) const
{
    int64_t totals[5] = {};
    for (DataEntry* entry : *slots)
    {
        if (entry == nullptr || !entry->IsValid() || !entry->get_Fits())
            continue;
        const float stats[5] = {entry->GetTotalStatA(), entry->GetTotalStatB(), entry->GetTotalStatC(),
                                entry->GetTotalStatD(), entry->GetTotalStatE()};
        for (int32_t i = 0; i < 5; ++i)
            totals[i] += static_cast<int64_t>(std::trunc(stats[i]));
    }
    for (int32_t i = 0; i < 5; ++i)
        sums[i] = static_cast<int32_t>(std::clamp<int64_t>(totals[i], INT32_MIN, INT32_MAX));
}

void EquipmentSet::Refresh(CharacterClassRecord* classRow)
{
    for (DataEntry* entry : *slots)
        if (entry != nullptr && entry->IsValid())
            entry->CheckFits(classRow);
}
}  // namespace Game
