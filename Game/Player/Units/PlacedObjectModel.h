#pragma once
// One placed object of a character: its record (owner character, placement, level) joined with
// the placement row and the object row the placement shows, and what the object derives from
// them: its statistic kind (1 to 8, 0 for none), its value at the level, its maximum level and
// the cost of its next level.
//
//     Game::PlacedObjectModel* model = Game::PlacedObjectModel::Create(100002, 115000, 3);
//     if (model != nullptr && model->LevelUp()) cost = model->GetNextCost();
//
// Create clamps the level to the object's maximum and gives null when the placement or its object
// row is missing (logged); the constructor over a record adopts the record's level as it is.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Server/Records/PlacedObjectData.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class ObjectPlacementRecord;
class SceneObjectRecord;

class PlacedObjectModel final : public System::Object
{
public:
    PlacedObjectData* data = nullptr;
    ObjectPlacementRecord* placementRow = nullptr;
    SceneObjectRecord* objectRow = nullptr;
    int32_t kind = 0;
    int32_t value = 0;

    PlacedObjectModel() = default;
    // Adopts the record: rows looked up by its placement id; NullReferenceException for null.
    explicit PlacedObjectModel(PlacedObjectData* record);
    // Copies what Create gives; an empty model when Create gives null.
    PlacedObjectModel(int32_t characterId, int32_t placementId, int32_t level);
    static PlacedObjectModel* Create(int32_t characterId, int32_t placementId, int32_t level);
    void Clear();

    PlacedObjectData* get_Data() const { return data; }
    void set_Data(PlacedObjectData* record) { data = record; }
    void SetData(PlacedObjectData* record) { data = record; }
    ObjectPlacementRecord* get_PlacementRow() const { return placementRow; }
    void set_PlacementRow(ObjectPlacementRecord* row) { placementRow = row; }
    SceneObjectRecord* get_ObjectRow() const { return objectRow; }
    void set_ObjectRow(SceneObjectRecord* row) { objectRow = row; }
    int32_t get_Kind() const { return kind; }
    void set_Kind(int32_t v) { kind = v; }
    int32_t get_Value() const { return value; }
    void set_Value(int32_t v) { value = v; }

    // The record's values (NullReferenceException without a record).
    int32_t GetCharacterId() const;
    int32_t GetPlacementId() const;
    int32_t GetLevel() const;
    // The object row's maximum level (NullReferenceException without an object row).
    int32_t get_MaxLevel() const;
    // 0 for kind 0 or an object row of kind 0; else the row's value at the record's level.
    int32_t ComputeValue() const;
    int32_t GetNextCost() const { return ComputeCost(objectRow, GetLevel()); }
    // The row's base cost at level 0 or below, else base + level * per-level cost (0 for no row;
    // saturated at the 32-bit range).
    static int32_t ComputeCost(SceneObjectRecord* row, int32_t level);
    bool IsValid() const;
    // One level up while below the maximum and the next level costs something; the kind and value
    // are left to the owner's recomputation.
    bool LevelUp();
    CV_CLASS(PlacedObjectModel, System::Object, CV_NONSERIALIZED(data, placementRow, objectRow, kind, value));
};

// Four values, valid when the first and the fourth are set.
class FourValueRecord final : public System::Object
{
public:
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    bool IsValid() const { return value1 != 0 && value4 != 0; }
    CV_CLASS(FourValueRecord, System::Object, CV_SERIALIZED(value1, value2, value3, value4));
};
}  // namespace Game
