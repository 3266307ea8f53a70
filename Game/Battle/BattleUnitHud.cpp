// What the play HUD reads of a player unit: its roster state and its recomputed maximum.
#include "Game/Battle/BattleUnit.h"

#include "Game/Server/Records/UserUnitData.h"

namespace Game
{
int32_t BattleUnit::GetRosterState()
{
    CharacterUnitModel* character = GetControllerKind1();
    if (character == nullptr || character->data == nullptr)
        return 100;
    return character->data->state;
}

void BattleUnitStats::RecomputeStats()
{
    if (unit.Controller == nullptr)
        return;
    RefreshStats();
    unit.maxStatA = unit.MaxHp;
}
}  // namespace Game
