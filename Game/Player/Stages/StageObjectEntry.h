#pragma once
// One object a scene builder places on the field: its identity (unique id, kind, stage object id),
// its placement (target object and grid cell) and the StageObjectTable row it refers to. Builders
// make entries while they populate the field and find them again by unique id.
//
//     StageObjectEntry* chest = StageObjectEntry::Create(0, 5, 403001);   // a fresh uid of kind 5
//     chest->get_Placement()->SetCell(3, 4);
//     bool ok = chest->IsValid();
//
// Create gives null (with a log line) for a stage object id the table lacks: the id comes from
// saved or server data, so a missing row is not a fault of ours. An entry built through the
// three-argument constructor has no placement until one is set. Main thread only.
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class StageObjectIdentity final : public System::Object
{
public:
    int64_t UniqueId = 0;
    int32_t Kind = 0;
    int32_t StageObjectId = 0;

    int64_t get_UniqueId() const { return UniqueId; }
    void set_UniqueId(int64_t value) { UniqueId = value; }
    int32_t get_Kind() const { return Kind; }
    void set_Kind(int32_t value) { Kind = value; }
    int32_t get_StageObjectId() const { return StageObjectId; }
    void set_StageObjectId(int32_t value) { StageObjectId = value; }
    CV_CLASS(StageObjectIdentity, System::Object, CV_SERIALIZED(UniqueId, Kind, StageObjectId));
};

class StageObjectEntry final : public System::Object
{
public:
    // The kind whose entries need their stage object row.
    static constexpr int32_t kRowKind = 5;

    StageObjectIdentity* Record = nullptr;
    UnitPlacement* Placement = nullptr;
    StageObjectRecord* Row = nullptr;

    StageObjectEntry() { Reset(); }
    // Create's record and row (none when Create gives null); no placement until one is set.
    StageObjectEntry(int64_t uniqueId, int32_t kind, int32_t stageObjectId);
    // A new all-zero record, a new empty placement, no row.
    void Reset();
    // A new entry with the row of stageObjectId, or null (logged) when the table lacks it; a unique
    // id of 0 becomes a fresh id of the kind.
    static StageObjectEntry* Create(int64_t uniqueId, int32_t kind, int32_t stageObjectId);
    // Record and placement present, a unique id, and for kind 5 a stage object id with its row.
    bool IsValid() const;

    StageObjectIdentity* get_Record() const { return Record; }
    void set_Record(StageObjectIdentity* value) { Record = value; }
    UnitPlacement* get_Placement() const { return Placement; }
    void set_Placement(UnitPlacement* value) { Placement = value; }
    StageObjectRecord* get_Row() const { return Row; }
    void set_Row(StageObjectRecord* value) { Row = value; }
    CV_CLASS(StageObjectEntry, System::Object, CV_NONSERIALIZED(Record, Placement, Row));
};
}  // namespace Game
