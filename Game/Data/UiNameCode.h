#pragma once
// The reward-kind names and their kind codes: 30 names (MasterTexts::kKindNames) each standing
// for one code (1 the first currency, 2 the second, 20 items, 40 materials, 30 equipment ...).
// FromName builds its map on first use (main thread, no lock); ordinal comparison.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class UiNameCode final : public System::Object
{
public:
    // The kind code of a kind name; 0 for null or a name outside the table.
    static int32_t FromName(cv::Str name);
    // The kind name of a code; the empty text for a code without a name.
    static cv::Str NameOf(int32_t code);
    // The kind groups: units (11-15 and the unit bundles 51, 55), items (20, 21 and the bundle 52),
    // equipment (30, 31, 53) and materials (40, 41, 54).
    static bool IsUnitKind(int32_t code) { return (code >= 11 && code <= 15) || code == 51 || code == 55; }
    static bool IsItemKind(int32_t code) { return code == 20 || code == 21 || code == 52; }
    static bool IsEquipmentKind(int32_t code) { return code == 30 || code == 31 || code == 53; }
    static bool IsMaterialKind(int32_t code) { return code == 40 || code == 41 || code == 54; }
    CV_CLASS(UiNameCode, System::Object);
};
}  // namespace Game
