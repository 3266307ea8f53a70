// The lookups the game makes of the equipment catalogue and the equipment categories beyond the
// master table's own: by name key, by category key, and the list screen's level, rarity and slot.
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Equipment/EquipmentSlots.h"

namespace Game
{
EquipmentRecord::EquipmentRecord(int32_t id, int32_t no, cv::Str nameKey, cv::Str categoryKey, int32_t rarity,
                                 int32_t flag, int32_t level, int32_t statAMin, int32_t statAMax, int32_t statBMin,
                                 int32_t statBMax, int32_t statCMin, int32_t statCMax, int32_t statDMin,
                                 int32_t statDMax, int32_t statEMin, int32_t statEMax, int32_t value, cv::Str key1,
                                 cv::Str key2, cv::Str key3, cv::Str key4, cv::Str key5)
    : id(id), no(no), nameKey(nameKey), categoryKey(categoryKey), rarity(rarity), flag(flag), level(level),
      statAMin(statAMin), statAMax(statAMax), statBMin(statBMin), statBMax(statBMax), statCMin(statCMin),
      statCMax(statCMax), statDMin(statDMin), statDMax(statDMax), statEMin(statEMin), statEMax(statEMax),
      value(value), key1(key1), key2(key2), key3(key3), key4(key4), key5(key5)
{
}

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
