#pragma once
// A fitting piece worn in slot 0 of a unit's slot set, for the statistics' tests: parameter 1 and
// derived statistic 1 (the piece's first and fourth stats) raised by the given amounts.
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
inline void WearPiece(Game::CharacterUnitModel* unit, int32_t param1, int32_t derived1)
{
    if (unit->linkedSet == nullptr)
        unit->linkedSet = cv::New<Game::EquipmentSet>(unit->GetUnitKey());
    auto* piece = cv::New<Game::DataEntry>();
    piece->value = cv::New<Game::DataEntryValue>();
    piece->value->uid = 41;
    piece->value->equipmentId = 210001;
    piece->value->statA = param1;
    piece->value->statD = derived1;
    piece->equipment = cv::New<Game::EquipmentRecord>();
    piece->category = cv::New<Game::EquipmentCategoryRecord>();
    piece->slot = 0;
    piece->fits = true;
    (*unit->linkedSet->slots)[0] = piece;
}
}  // namespace GameTests
