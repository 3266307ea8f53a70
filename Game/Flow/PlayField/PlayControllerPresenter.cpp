// The play controller's scene side of the skill presenter: the hit-event suppression a passive
// skill asks for during an attack, and the unit effect a passive skill plays at its holder.
#include "Game/Flow/Play/PlayController.h"

#include "Game/Battle/BattleUnit.h"

namespace Game
{
void PlayController::SuppressHitEvents() { suppressHitEvents = true; }

Vector3f PlayEffects::UnitEffectPoint(BattleUnit* unit)
{
    const Vector3f at = unit->root->get_position();
    if (!PlayController::IsLive(play.mainCamera))
        return at;
    const Vector3f toCamera = play.mainCamera->get_transform()->get_position() - at;
    return at + NormalizeSafe(toCamera) * kUnitEffectTowardCamera;
}

void PlayController::PlayUnitEffect(BattleUnit* unit)
{
    if (unit == nullptr || unit->root == nullptr || unit->field.IsGone())
        return;
    const Vector3f point = effects.UnitEffectPoint(unit);
    effects.PlayHealEffectAt(point.x, point.y, point.z);
}
}  // namespace Game
