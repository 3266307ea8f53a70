/*
 * Makes entries for field objects from their master table row and tells whether an entry is
 * complete. Create does the row lookup and settles the unique id, and the three-argument
 * constructor takes over what it made.
 */
#include "Game/Player/Stages/StageObjectEntry.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
StageObjectEntry::StageObjectEntry(int64_t uniqueId, int32_t kind, int32_t stageObjectId)
{
    // When Create gives null, Record stays null too, so IsValid is false for this entry.
    if (StageObjectEntry* made = Create(uniqueId, kind, stageObjectId))
    {
        Record = made->Record;
        Row = made->Row;
    }
}

void StageObjectEntry::Reset()
{
    Record = cv::New<StageObjectIdentity>();
    Placement = cv::New<UnitPlacement>();
    Row = nullptr;
}

StageObjectEntry* StageObjectEntry::Create(int64_t uniqueId, int32_t kind, int32_t stageObjectId)
{
    StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(stageObjectId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"No stage object entry for id {0}: the stage object table lacks it"),
                                  stageObjectId));
        return nullptr;
    }
    auto* made = cv::New<StageObjectEntry>();
    made->Row = row;
    // With kind 5, a uniqueId of 0 takes Next(5), while 77 stays 77.
    made->Record->UniqueId = uniqueId != 0 ? uniqueId : UniqueIdGenerator::Next(kind);
    made->Record->Kind = kind;
    made->Record->StageObjectId = stageObjectId;
    return made;
}

bool StageObjectEntry::IsValid() const
{
    if (Record == nullptr || Placement == nullptr || Record->UniqueId == 0)
        return false;
    // An entry of another kind passes without a row; one of kind 5 needs both the id and Row.
    return Record->Kind != kRowKind || (Record->StageObjectId != 0 && Row != nullptr);
}
}  // namespace Game
