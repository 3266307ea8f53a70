// What the play controller's hits ask of a unit: the counter check, whether its transform is gone
// and its world position.
#include "Game/Battle/BattleUnit.h"

#include "Game/Common/RandomUtil.h"

namespace Game
{
bool BattleUnit::CheckCounter(int32_t attackerType)
{
    if (GetHp() < 1)
        return false;
    if (sureCounter)
        return true;
    if (attackerType != 0 || counterRate <= 0)
        return false;
    return RandomUtil::ChancePercent(counterRate);
}

}  // namespace Game
