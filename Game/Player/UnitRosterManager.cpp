#include "Game/Player/UnitRosterManager.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
UnitRosterManager::UnitRosterManager()
    : party(cv::New<cv::List<CharacterUnitModel*>>()), hireDiscounts(cv::New<cv::List<int32_t>>())
{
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

int32_t UnitRosterManager::GetLeaderSlotLevel(int32_t slot)
{
    const System::String* names[] = {&MasterTexts::kParamLeaderSlot1Level, &MasterTexts::kParamLeaderSlot2Level,
                                     &MasterTexts::kParamLeaderSlot3Level};
    if (slot == 0)
        return 0;
    if (slot < 1 || slot > 3)
        return 999;
    return ModelTable::get_Instance()->GetInt(RowText(names[slot - 1]), 999);
}
}  // namespace Game
