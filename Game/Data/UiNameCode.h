#pragma once
// The reward-kind names and their kind codes: 30 names (MasterTexts::kKindNames) each standing
// for one code, one to one, so ToName and FromName are inverse on the thirty pairs. The families:
// currencies 1 and 2, characters 11 to 15 with the character bundles 51 and 55, items 20, 21 and
// the bundle 52, equipment 30, 31 and the pool 53, materials 40, 41 and the bundle 54.
//
//     int32_t code = Game::UiNameCode::FromName(row->rewardKind);   // "item" -> 20, null -> 0
//     if (Game::UiNameCode::IsCharacterCode(code)) ... Game::UiNameCode::CharacterTier(code) ...
//
// FromName builds its map on first use (main thread, no lock); names compare ordinally
// (case-sensitive).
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
    // The kind name of a code; the empty text for a code without a name (0, 16, 50 ...).
    static cv::Str ToName(int32_t code);

    static bool IsCharacterCode(int32_t code) { return (code >= 11 && code <= 15) || code == 51 || code == 55; }
    static bool IsItemCode(int32_t code) { return code == 20 || code == 21 || code == 52; }
    static bool IsEquipmentCode(int32_t code) { return code == 30 || code == 31 || code == 53; }
    static bool IsMaterialCode(int32_t code) { return code == 40 || code == 41 || code == 54; }
    // The two currencies.
    static bool IsCode1Or2(int32_t code) { return code == 1 || code == 2; }
    // The grade of a single character kind: 1 to 5 for 11 to 15; 0 for any other code, the
    // character bundles 51 and 55 included.
    static int32_t CharacterTier(int32_t code) { return code >= 11 && code <= 15 ? code - 10 : 0; }

    // The family tests of a kind name's code (false for null and unknown names).
    static bool IsCharacterName(cv::Str name) { return IsCharacterCode(FromName(name)); }
    static bool IsItemName(cv::Str name) { return IsItemCode(FromName(name)); }
    static bool IsEquipmentName(cv::Str name) { return IsEquipmentCode(FromName(name)); }
    static bool IsMaterialName(cv::Str name) { return IsMaterialCode(FromName(name)); }
    CV_CLASS(UiNameCode, System::Object);
};
}  // namespace Game
