#include "Game/Data/Equipment/EquipmentSlots.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game {
cv::Str EquipmentSlots::Text(int32_t kind) {
  // The group keys that the category rows carry in their key column.
  static const System::String *const kTexts[kCount] = {
      &MasterTexts::kEquipSlot0, &MasterTexts::kEquipSlot1,
      &MasterTexts::kEquipSlot2, &MasterTexts::kEquipSlot3,
      &MasterTexts::kEquipSlot4};
  return kind >= 0 && kind < kCount ? RowText(kTexts[kind]) : cv::Str();
}

int32_t EquipmentSlots::Of(cv::Str key) {
  if (key.IsNull())
    cv::ThrowNullReference();
  // The category rows hold the group texts themselves: the same text object
  // first, then by content (a merged row's text is its own copy).
  for (int32_t kind = 0; kind < kCount; ++kind)
    if (key.Get() == Text(kind).Get())
      return kind;
  for (int32_t kind = 0; kind < kCount; ++kind)
    if (key == Text(kind))
      return kind;
  return -1;
}

int32_t EquipmentSlots::OfEquipment(EquipmentRecord *equipment) {
  if (equipment == nullptr)
    return -1;
  EquipmentCategoryRecord *row = MasterDataRegistry::get_Instance()
                                     ->get_EquipmentCategoryTable()
                                     ->FindByKey(equipment->categoryKey);
  return row != nullptr ? Of(row->key) : -1;
}
} // namespace Game
