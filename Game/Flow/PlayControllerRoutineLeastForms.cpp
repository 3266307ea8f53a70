// Least form of the move-and-attack routine a duel starts (PlayController.h, "Unit events and
// knock-back"), until that routine is built; that work replaces this file. It ends at once.
#include "Game/Flow/PlayControllerTypes.h"

namespace Game
{
namespace
{
cv::Coroutine NoSteps() { co_return; }
}  // namespace

PlayRoutine* PlayController::CreateMoveAttackRoutine(BattleUnit* unit, int32_t, int32_t)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(NoSteps());
}
}  // namespace Game
