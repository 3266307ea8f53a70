#pragma once
// The objects the player placed in the field scene. Its own issue fills in the list and its
// storage; until then the operations the profile's sequences call keep an empty list.
//
// Each character id has a CharacterPlacedObjects record whose StatBonusTotals add flat values to
// the unit statistics: eight int totals by object kind 1-8.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// Eight int totals, one per object kind 1-8.
class StatBonusTotals final : public System::Object
{
public:
    static constexpr int32_t kKindCount = 8;
    cv::Array<int32_t>* totals = nullptr;

    StatBonusTotals() : totals(cv::Array<int32_t>::New(kKindCount)) {}
    // The total of kind 1-8; 0 for any other kind.
    int32_t Get(int32_t kind) const { return kind >= 1 && kind <= kKindCount ? (*totals)[kind - 1] : 0; }
    void Reset()
    {
        for (int32_t& total : *totals)
            total = 0;
    }
    CV_CLASS(StatBonusTotals, System::Object, CV_NONSERIALIZED(totals));
};

// The placed objects kept for one character id and their statistic totals.
class CharacterPlacedObjects final : public System::Object
{
public:
    int32_t characterId = 0;
    StatBonusTotals* bonusTotals = nullptr;
    CharacterPlacedObjects() : bonusTotals(cv::New<StatBonusTotals>()) {}
    explicit CharacterPlacedObjects(int32_t id) : characterId(id), bonusTotals(cv::New<StatBonusTotals>()) {}
    StatBonusTotals* get_BonusTotals() const { return bonusTotals; }
    CV_CLASS(CharacterPlacedObjects, System::Object, CV_NONSERIALIZED(characterId, bonusTotals));
};

class PlacedObjectManager final : public LazySingleton<PlacedObjectManager>
{
public:
    void Load() {}
    void Clear() {}
    CV_CLASS(PlacedObjectManager, LazySingleton<PlacedObjectManager>);
};
}  // namespace Game
