// The UI manager's side of the field's HUD: the party slots bound to their units, and the hub
// elements the HUD switches while a stage plays.
#include "Game/UI/Manager/UIManager.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Scene/IntTag.h"

namespace Game
{
void UIManager::BindUnitSlot(VexraEngine::Transform* slot, BattleUnit* unit, int64_t ownerKey)
{
    if (unit == nullptr || cv::Ref<VexraEngine::Transform>(slot).IsNull())
        return;
    if (auto* tag = slot->GetComponent<LongTag>())
        tag->set_Value(ownerKey);
    AttachUnitPanel(slot, unit, ownerKey);
}

void UIManager::BindUnitSlotByOwner(VexraEngine::Transform* slot, int64_t ownerKey)
{
    if (BattleUnit* unit = BattleUnitList::get_Instance()->FindPlayerUnitByData(ownerKey))
        BindUnitSlot(slot, unit, ownerKey);
}

bool UIManager::TryShowUnitEntry(int64_t ownerKey)
{
    if (!unitEntryFlag)
        return false;
    Record(kUnitEntry, 0, nullptr, ownerKey);
    return true;
}
}  // namespace Game
