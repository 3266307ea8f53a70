#include "Game/Player/UnitRosterManager.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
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
