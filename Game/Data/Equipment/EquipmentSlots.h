#pragma once
// The five equipment slot kinds as the master data defines them: the slot key texts the category
// rows carry in their key column (Text(0) .. Text(4)), and the slot kind of a key text or of an
// equipment row (through its category row). The player's equipment sets and the catalogue's list
// lookups both read them.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class EquipmentRecord;

struct EquipmentSlots
{
    static constexpr int32_t kCount = 5;
    // The key text of slot kind 0-4 (null outside).
    static cv::Str Text(int32_t kind);
    // 0-4 for the five slot texts, else -1; NullReferenceException for a null text.
    static int32_t Of(cv::Str key);
    // The slot kind of the row's category; -1 for a null row or an unknown category.
    static int32_t OfEquipment(EquipmentRecord* equipment);
};
}  // namespace Game
