// A unit's shot in its least form until the unit events' shot (its projectile routine) replaces
// this file: the unit of the data takes the slot as its current slot and strikes its partner at
// once with its basic action; no unit, or no partner, does nothing.
#include "Game/Flow/PlayControllerTypes.h"

namespace Game
{
void PlayController::OnShot(int64_t data, int32_t slot)
{
    BattleUnit* unit = BattleUnitList::get_Instance()->FindUnitByKey(data);
    if (unit == nullptr)
        return;
    unit->CurrentSlot = slot;
    if (BattleUnit* partner = unit->get_Partner())
        PerformBasicAction(unit, partner, false, 0);
}
}  // namespace Game
