/*
 * Makes three empty unit lists on construction and later empties those same lists in place,
 * resetting the count with them.
 */
#include "Game/Battle/BattleUnitRegistry.h"

namespace Game
{
BattleUnitRegistry::BattleUnitRegistry()
    : units(cv::New<cv::List<BattleUnit*>>()), secondUnits(cv::New<cv::List<BattleUnit*>>()),
      fallenUnits(cv::New<cv::List<BattleUnit*>>())
{
}

void BattleUnitRegistry::Clear()
{
    units->Clear();
    secondUnits->Clear();
    fallenUnits->Clear();
    count = 0;
}
}  // namespace Game
