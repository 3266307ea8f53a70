/*
 * Turns a unit and side into a strike presenter, checking the index before the view array is read.
 */
#include "Game/Battle/Units/StrikePresenter.h"

#include "Game/Battle/BattleUnit.h"

namespace Game
{
IStrikePresenter* FindStrikePresenter(BattleUnit* unit, int32_t side)
{
    if (unit == nullptr || unit->Views == nullptr || side < 0 || side >= unit->Views->get_Count())
        return nullptr;
    return cv::As<IStrikePresenter>(unit->Views->get_Item(side));
}
}  // namespace Game
