/*
 * Holds the player's units in memory under their uids and answers questions about them. AddUnit
 * gives a unit its own equipment set and extra state before storing it, so units added this way
 * carry both when a lookup returns them. Party members and hire discounts sit in separate lists
 * that nothing here fills.
 */
#include "Game/Player/UnitRosterManager.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/UserEquipment/EquipmentSet.h"
#include "Game/Player/UnitExtraState.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
UnitRosterManager::UnitRosterManager()
    : partyUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      hireDiscounts(cv::New<cv::List<int32_t>>()),
      units(cv::New<cv::Dictionary<int64_t, CharacterUnitModel*>>())
{
}

void UnitRosterManager::AddUnit(int64_t uid, CharacterUnitModel* unit)
{
    // Checked before anything is stored, since TryGet's caller could not tell a stored null from a
    // missing uid.
    if (unit == nullptr)
        cv::ThrowNullReference();
    // Both objects are made anew on each call, so adding the same model again drops the set and
    // state it had.
    unit->linkedSet = cv::New<EquipmentSet>(uid);
    unit->extraState = cv::New<UnitExtraState>();
    // A key of 0 counts as none; a record that has one keeps it, even where it differs from the
    // uid.
    if (unit->data != nullptr && unit->data->unitKey == 0)
        unit->data->unitKey = uid;
    units->set_Item(uid, unit);
}

CharacterUnitModel* UnitRosterManager::TryGet(int64_t uid)
{
    CharacterUnitModel* unit = nullptr;
    return units->TryGetValue(uid, unit) ? unit : nullptr;
}

EquipmentSet* UnitRosterManager::GetEquipmentSet(int64_t uid)
{
    CharacterUnitModel* unit = TryGet(uid);
    return unit != nullptr ? unit->get_LinkedSet() : nullptr;
}

int32_t UnitRosterManager::GetLeaderLevel()
{
    int32_t level = 0;
    units->ForEach([&](int64_t, CharacterUnitModel* unit) {
        if (unit != nullptr && unit->IsLeader() && unit->get_UnitData()->level > level)
            level = unit->get_UnitData()->level;
    });
    return level;
}

void UnitRosterManager::ResetUnitExtras()
{
    for (CharacterUnitModel* unit : *partyUnits)
        if (unit != nullptr && unit->extraState != nullptr)
            unit->extraState->Reset();
}

int32_t UnitRosterManager::RollRarity(int32_t code) { return CharacterUnitModel::RollBandNumber(code); }

int32_t UnitRosterManager::HireDiscount(int32_t index)
{
    return index >= 0 && index < hireDiscounts->get_Count() ? (*hireDiscounts)[index] : 0;
}

int32_t UnitRosterManager::GetSlotBand(int32_t slot)
{
    return slot == 0 ? 0 : MasterDataRegistry::get_Instance()->get_LevelBandTable()->SlotBand(slot);
}

void UnitRosterManager::SendUnitItemsRequest(int64_t unitKey, int32_t value, cv::List<cv::Str>* entryNames)
{
    lastItemsKey = unitKey;
    lastItemsValue = value;
    // The list itself is kept, not a copy, so later changes to it show here too.
    lastItemsNames = entryNames;
}

int32_t UnitRosterManager::GetLeaderSlotLevel(int32_t slot)
{
    const System::String* names[] = {&MasterTexts::kParamLeaderSlot1Level, &MasterTexts::kParamLeaderSlot2Level,
                                     &MasterTexts::kParamLeaderSlot3Level};
    if (slot == 0)
        return 0;
    if (slot < 1 || slot > 3)
        return 999;
    // Slot 2 reads names[1]; a parameter the store lacks gives 999, the same answer as an unknown
    // slot.
    return ModelTable::get_Instance()->GetInt(RowText(names[slot - 1]), 999);
}
}  // namespace Game
