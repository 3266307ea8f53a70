// What the play controller reads of a unit on the field: its override controller and its
// reachable-cell records.
#include "Game/Battle/BattleUnit.h"

#include "Game/Battle/TargetEntry.h"

namespace Game
{
VexraEngine::AnimatorOverrideController* BattleUnit::GetOverrideController()
{
    VexraEngine::Transform* body = GetModel();
    if (body == nullptr)
        return nullptr;
    VexraEngine::Animator* animator = body->GetComponent<VexraEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    return cv::As<VexraEngine::AnimatorOverrideController>(animator->get_runtimeAnimatorController());
}

BattleUnit* TargetEntry::FirstUnit() const
{
    return units != nullptr && units->get_Count() > 0 ? cv::As<BattleUnit>((*units)[0]) : nullptr;
}

TargetEntry* BattleUnit::FindTargetEntry(GridCell at)
{
    if (Actions == nullptr)
        return nullptr;
    for (int32_t i = 0; i < Actions->get_Count(); ++i)
        if (TargetEntry* entry = (*Actions)[i]; entry != nullptr && entry->cell == at)
            return entry;
    return nullptr;
}
}  // namespace Game
