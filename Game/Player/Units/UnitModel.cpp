/*
 * Builds a unit model: the constructor makes the slot containers once, while Init can run again to
 * renew key and bonuses without touching them.
 */
#include "Game/Player/Units/UnitModel.h"

#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
UnitModel::UnitModel(int32_t unitKind, int64_t key)
    : kind(unitKind), skillIds(cv::New<cv::List<int32_t>>()), skills(cv::Array<SkillRecord*>::New(kSlotCount))
{
    Init(key);
}

void UnitModel::Init(int64_t key)
{
    unitKey = key;
    bonuses = cv::New<StatBlock>();
    baseFlag = false;
}
}  // namespace Game
