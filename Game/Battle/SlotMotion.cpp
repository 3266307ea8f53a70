// A unit's slot motion in its least form (SlotMotion.h).
#include "Game/Battle/SlotMotion.h"

namespace Game
{
void SlotMotion::Play(cv::List<BattleUnit*>* targets, cv::Delegate<void()>* onReach)
{
    ++plays;
    lastTargets = targets;
    if (onReach != nullptr)
        onReach->Invoke();
}
}  // namespace Game
