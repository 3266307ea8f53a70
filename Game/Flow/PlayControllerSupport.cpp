// The play controller's support strikes: one support routine at a time in supportRoutine, a
// second one chained behind it (PlayController.h, "Unit events and knock-back").
#include "Game/Flow/PlayControllerTypes.h"

namespace Game
{
namespace
{
bool Running(PlayRoutine* routine) { return routine != nullptr && !routine->IsFinished(); }

// Waits while the running support routine is set, 2 s at most, then stops it when it is still set
// and starts the unit's own in its place.
cv::Coroutine SupportChainSteps(PlayController* owner, BattleUnit* unit, BattleUnit* partner)
{
    for (float timer = 0; Running(owner->supportRoutine) && timer <= PlayController::kSupportChainWait;
         timer += PlayFrameTime())
        co_yield nullptr;
    if (PlayRoutine* old = owner->supportRoutine)
    {
        owner->supportRoutine = nullptr;
        owner->StopCoroutine(old);
        old->Dispose();
    }
    owner->supportRoutine = owner->CreateSupportRoutine(unit, partner);
    owner->StartCoroutine(owner->supportRoutine);
}
}  // namespace

void PlayController::StartSupport(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // The active unit has left the field: the unit's turn ends instead.
    if (actingUnit != nullptr && !actingUnit->onField)
    {
        EndUnitTurn(unit);
        return;
    }
    BattleUnit* partner = unit->get_Partner();
    if (Running(supportRoutine))
    {
        StartCoroutine(CreateSupportChainRoutine(unit, partner));
        return;
    }
    supportRoutine = CreateSupportRoutine(unit, partner);
    StartCoroutine(supportRoutine);
}

PlayRoutine* PlayController::CreateSupportRoutine(BattleUnit* unit, BattleUnit* partner)
{
    ++supportRoutines;
    return CreateMoveAttackRoutine(unit, partner, nullptr);
}

PlayRoutine* PlayController::CreateSupportChainRoutine(BattleUnit* unit, BattleUnit* partner)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(SupportChainSteps(this, unit, partner));
}
}  // namespace Game
