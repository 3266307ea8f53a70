// The lookups the game makes of the equipment catalogue and the equipment categories beyond the
// master table's own: by name key, by category key, and the list screen's level, rarity and slot.
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Equipment/EquipmentSlots.h"

namespace Game
{
EquipmentRecord* EquipmentTable::FindByNameKey(cv::Str nameKey)
{
    return nameKey.IsNull() ? nullptr : Find([&](EquipmentRecord* r) { return r->nameKey == nameKey; });
}

cv::List<EquipmentRecord*>* EquipmentTable::FindForList(int32_t level, int32_t rarity, int32_t slot)
{
    return FindAll([&](EquipmentRecord* r) {
        return r->level == level && r->rarity == rarity && EquipmentSlots::OfEquipment(r) == slot;
    });
}

EquipmentCategoryRecord* EquipmentCategoryTable::FindByKey(cv::Str categoryKey)
{
    if (byKey == nullptr)
        byKey = cv::New<PoolRowsCache>();
    PoolRows* rows =
        byKey->Find(this, categoryKey, [](System::Object* row) { return static_cast<EquipmentCategoryRecord*>(row)->categoryKey; });
    return rows == nullptr ? nullptr : static_cast<EquipmentCategoryRecord*>((*rows->rows)[0]);
}
}  // namespace Game
