// The play controller's support strikes: one support routine at a time in supportRoutine, a
// second one chained behind it (PlayController.h, "Unit events and knock-back").
#include "Game/Flow/Play/PlayControllerTypes.h"

namespace Game
{
namespace
{
bool Running(PlayRoutine* routine) { return routine != nullptr && !routine->IsFinished(); }

// Waits while the running support routine is set, 2 s at most, then stops it when it is still set
// and starts the unit's own in its place.
cv::Coroutine SupportChainSteps(PlayController* owner, BattleUnit* unit, BattleUnit* partner)
{
    for (float timer = 0; Running(owner->supportRoutine) && timer <= PlayAttacks::kSupportChainWait;
         timer += PlayFrameTime())
        co_yield nullptr;
    if (PlayRoutine* old = owner->supportRoutine)
    {
        owner->supportRoutine = nullptr;
        owner->StopCoroutine(old);
        old->Dispose();
    }
    owner->supportRoutine = owner->attacks.CreateSupportRoutine(unit, partner);
    owner->StartCoroutine(owner->supportRoutine);
}
}  // namespace

void PlayAttacks::StartSupport(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // The active unit has left the field: the unit's turn ends instead.
    if (play.actingUnit != nullptr && !play.actingUnit->onField)
    {
        play.EndUnitTurn(unit);
        return;
    }
    BattleUnit* partner = unit->get_Partner();
    if (Running(play.supportRoutine))
    {
        play.StartCoroutine(CreateSupportChainRoutine(unit, partner));
        return;
    }
    play.supportRoutine = CreateSupportRoutine(unit, partner);
    play.StartCoroutine(play.supportRoutine);
}

PlayRoutine* PlayAttacks::CreateSupportRoutine(BattleUnit* unit, BattleUnit* partner)
{
    ++play.supportRoutines;
    return play.attacks.CreateMoveAttackRoutine(unit, partner, nullptr);
}

PlayRoutine* PlayAttacks::CreateSupportChainRoutine(BattleUnit* unit, BattleUnit* partner)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(SupportChainSteps(&play, unit, partner));
}
}  // namespace Game
