#pragma once
// The battle's register of the units in play, in its least form until the battle units' lists are
// built: its three unit lists and their count, and the clear a return home runs
// (GameSceneManager::ReturnHome).
//
//     BattleUnitRegistry::get_Instance()->Clear();   // the three lists empty, the count 0
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{

class BattleUnitRegistry final : public LazySingleton<BattleUnitRegistry>
{
public:
    cv::List<BattleUnit*>* units = nullptr;
    cv::List<BattleUnit*>* secondUnits = nullptr;
    cv::List<BattleUnit*>* fallenUnits = nullptr;
    int32_t count = 0;
    BattleUnitRegistry();
    void Clear();
    CV_CLASS(BattleUnitRegistry, LazySingleton<BattleUnitRegistry>,
             CV_NONSERIALIZED(units, secondUnits, fallenUnits, count));
};
}  // namespace Game
