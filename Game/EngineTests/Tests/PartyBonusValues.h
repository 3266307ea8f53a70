#pragma once
// The party side's bonus set (what the current party's party skills write), element by element.
#include <vector>
#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Model/StatBlock.h"

inline std::vector<float> PartyBonusValues()
{
    Game::StatBlock* set = Game::BattleUnitList::get_Instance()->PartyBonus;
    std::vector<float> values;
    for (int32_t i = 0; i < Game::StatBlock::kCount; ++i)
        values.push_back(set->GetAt(i));
    return values;
}
