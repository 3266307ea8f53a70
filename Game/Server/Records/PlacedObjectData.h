#pragma once
// The server records of a character's placed objects: the stored and sent record of one object
// (owner character, placement, level) and the eight statistic totals the objects of one character
// add up to.
//
//     auto* totals = cv::New<Game::StatBonusTotals>();
//     totals->Add(objectRow, 3);        // kind k of the row gets base + perLevel * 2
//     int32_t attack = totals->Get(2);
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class SceneObjectRecord;

class PlacedObjectData final : public System::Object
{
public:
    int32_t characterId = 0, placementId = 0, level = 0;

    PlacedObjectData() = default;
    PlacedObjectData(int32_t characterId_, int32_t placementId_, int32_t level_)
        : characterId(characterId_), placementId(placementId_), level(level_)
    {
    }
    int32_t get_CharacterId() const { return characterId; }
    void set_CharacterId(int32_t value) { characterId = value; }
    int32_t get_PlacementId() const { return placementId; }
    void set_PlacementId(int32_t value) { placementId = value; }
    int32_t get_Level() const { return level; }
    void set_Level(int32_t value) { level = value; }
    CV_CLASS(PlacedObjectData, System::Object, CV_SERIALIZED(characterId, placementId, level));
};

class StatBonusTotals final : public System::Object
{
public:
    static constexpr int32_t kKindCount = 8;
    cv::Array<int32_t>* totals = nullptr;

    StatBonusTotals() : totals(cv::Array<int32_t>::New(kKindCount)) {}
    // The total of object kind 1 to 8; 0 for any other kind.
    int32_t Get(int32_t kind) const { return kind >= 1 && kind <= kKindCount ? (*totals)[kind - 1] : 0; }
    void Reset();
    // Adds the row's value at the level to the total of its kind: nothing (false) for a missing
    // row, a level below 1 or a row whose kind text is none of the eight. Sums saturate at the
    // 32-bit range.
    bool Add(SceneObjectRecord* row, int32_t level);
    CV_CLASS(StatBonusTotals, System::Object, CV_NONSERIALIZED(totals));
};
}  // namespace Game
