// Least forms of the routines the unit events start (PlayController.h, "Unit events and
// knock-back"), until the effect routines (vanish, appear, projectile) and the move-and-attack
// routine are built; that work replaces this file. The vanish hides the body, its ground ring and
// its extra object at once (the material mode and the destroy flag wait for the dissolve: the body
// is kept, hidden); the appear routine shows the unit's body and marks it appeared; the projectile
// lands at once (the strike of the shot, then the shooter's done mark); the move-and-attack
// routine ends at once.
#include "Game/Flow/PlayControllerTypes.h"

namespace Game
{
namespace
{
cv::Coroutine VanishSteps(VexraEngine::Transform* body, VexraEngine::Renderer* ring, VexraEngine::Transform* extra)
{
    if (PlayController::IsLive(ring))
        ring->set_enabled(false);
    if (PlayController::IsLive(extra))
        extra->get_gameObject()->SetActive(false);
    if (PlayController::IsLive(body))
        body->get_gameObject()->SetActive(false);
    co_return;
}

cv::Coroutine LandingSteps(PlayController* owner, BattleUnit* unit, BattleUnit* target)
{
    owner->AttackWithActive(unit, target);
    unit->set_Marker(true);
    co_return;
}

cv::Coroutine NoSteps() { co_return; }

cv::Coroutine AppearSteps(BattleUnit* unit)
{
    if (PlayController::IsLive(unit->root))
        unit->root->get_gameObject()->SetActive(true);
    unit->Appeared = true;
    co_return;
}
}  // namespace

PlayRoutine* PlayController::CreateVanishRoutine(int32_t, VexraEngine::Transform* body, VexraEngine::Renderer* ring,
                                                 VexraEngine::Transform* extra, bool)
{
    return PlayRoutine::Make(VanishSteps(body, ring, extra));
}

PlayRoutine* PlayController::CreateAppearRoutine(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(AppearSteps(unit));
}

PlayRoutine* PlayController::CreateProjectileRoutine(BattleUnit* unit, BattleUnit* target)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(LandingSteps(this, unit, target));
}

PlayRoutine* PlayController::CreateMoveAttackRoutine(BattleUnit* unit, int32_t, int32_t)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(NoSteps());
}
}  // namespace Game
