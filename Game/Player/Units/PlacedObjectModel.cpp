/*
 * Joins a placed object's record with its placement row and object row, and derives kind, value
 * and cost from them. The lookup goes from the placement id to the placement row and from there to
 * the object row. Create refuses a missing row and clamps the level, while the constructor over a
 * record accepts both as they come and leaves the judgement to IsValid. LevelUp changes the record
 * in place and notifies the manager.
 */
#include "Game/Player/Units/PlacedObjectModel.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
ObjectPlacementRecord* PlacementRow(int32_t placementId)
{
    return MasterDataRegistry::get_Instance()->get_ObjectPlacementTable()->Get(placementId);
}
SceneObjectRecord* SceneObjectRow(int32_t objectId)
{
    return MasterDataRegistry::get_Instance()->get_SceneObjectTable()->Get(objectId);
}
// A missing row gives kind 0, which ComputeValue relies on to avoid reading a null row.
int32_t KindOf(SceneObjectRecord* row) { return row == nullptr ? 0 : SceneObjectTable::StatCode(row->statKey); }
}  // namespace

// The order matters: ComputeValue needs the record for the level, and the row and kind before
// that. Missing rows are not logged here.
PlacedObjectModel::PlacedObjectModel(PlacedObjectData* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    data = record;
    placementRow = PlacementRow(record->placementId);
    if (placementRow != nullptr)
        objectRow = SceneObjectRow(placementRow->objectId);
    kind = KindOf(objectRow);
    value = ComputeValue();
}

// Shares the record Create made. When Create gives null the fields keep their defaults, so IsValid
// is false and the getters that need a record throw.
PlacedObjectModel::PlacedObjectModel(int32_t characterId, int32_t placementId, int32_t level)
{
    if (PlacedObjectModel* made = Create(characterId, placementId, level))
    {
        data = made->data;
        placementRow = made->placementRow;
        objectRow = made->objectRow;
        kind = made->kind;
        value = made->value;
    }
}

PlacedObjectModel* PlacedObjectModel::Create(int32_t characterId, int32_t placementId, int32_t level)
{
    auto* model = cv::New<PlacedObjectModel>();
    model->Clear();
    ObjectPlacementRecord* placement = PlacementRow(placementId);
    SceneObjectRecord* object = placement == nullptr ? nullptr : SceneObjectRow(placement->objectId);
    if (object == nullptr)
    {
        GameLog::Error(cv::Format(placement == nullptr ? CV_LIT(u"Placed object: placement {0} has no placement row.")
                                                       : CV_LIT(u"Placed object: placement {0} shows no object row."),
                                  placementId));
        return nullptr;
    }
    model->placementRow = placement;
    model->objectRow = object;
    // Only the upper end is bounded: with a maximum of 5, level 9 becomes 5, while 0 or a negative
    // level passes unchanged.
    const int32_t clamped = std::min(level, object->maxLevel);
    model->kind = KindOf(object);
    // Uses the clamped level directly because data is still the blank record from Clear, so
    // ComputeValue would read the wrong level.
    model->value = model->kind != 0 ? SceneObjectTable::ValueAt(object, clamped) : 0;
    model->data = cv::New<PlacedObjectData>(characterId, placementId, clamped);
    return model;
}

// Puts a new record in place instead of emptying the old one, which other holders may still use,
// and keeps the level and id getters from throwing.
void PlacedObjectModel::Clear()
{
    data = cv::New<PlacedObjectData>();
    placementRow = nullptr;
    objectRow = nullptr;
    kind = 0;
    value = 0;
}

int32_t PlacedObjectModel::GetCharacterId() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->characterId;
}

int32_t PlacedObjectModel::GetPlacementId() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->placementId;
}

int32_t PlacedObjectModel::GetLevel() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->level;
}

int32_t PlacedObjectModel::get_MaxLevel() const
{
    if (objectRow == nullptr)
        cv::ThrowNullReference();
    return objectRow->maxLevel;
}

int32_t PlacedObjectModel::ComputeValue() const
{
    return kind == 0 ? 0 : SceneObjectTable::ValueAt(objectRow, GetLevel());
}

// With a base of 100 and 50 per level, level 0 costs 100 and level 3 costs 250. The sum is formed
// in 64 bits, where it cannot overflow, and then cut to the 32-bit range.
int32_t PlacedObjectModel::ComputeCost(SceneObjectRecord* row, int32_t level)
{
    if (row == nullptr)
        return 0;
    const int64_t cost = level <= 0 ? row->costBase : int64_t(row->costBase) + int64_t(level) * row->costPerLevel;
    return static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
}

// The level is not part of the check, so a record above its maximum still counts as valid.
bool PlacedObjectModel::IsValid() const
{
    return data != nullptr && data->characterId != 0 && data->placementId != 0 && placementRow != nullptr &&
           objectRow != nullptr;
}

bool PlacedObjectModel::LevelUp()
{
    // IsValid comes first because the other tests read the record and the object row. The cost is
    // taken at the current level: going from 3 to 4 needs a positive cost at 3. At the maximum, or
    // at a cost of 0 or less, the level stays.
    if (!IsValid() || data->level >= objectRow->maxLevel || GetNextCost() <= 0)
        return false;
    ++data->level;
    PlacedObjectManager::get_Instance()->OnObjectLevelUp(data->characterId, data->placementId, data->level);
    return true;
}
}  // namespace Game
