#pragma once
// The battle side's bonus sets for the player's units: a base set, the party set (the one the
// current party's party skills write, BattleUnitList::PartyBonus), a neutral set for units of a
// loaded player's record, and sets kept by character id, by element code and by class id.
//
//     Game::StatBlock* r = Game::BattleRegistry::get_Instance()->CollectBonuses(unit);
//
// CollectBonuses (unit): a remoteUnit's answer is the neutral set; any other unit's is the base set
// plus the party set when the current party holds the unit, plus the sets under its character id,
// element code and class id, summed slot by slot in that order (StatBlock::Sum; a missing set is
// left out). FoldBonuses gives the same sums without allocating. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;
class CharacterUnitModel;

class BattleRegistry final : public LazySingleton<BattleRegistry>
{
public:
    StatBlock* baseSet = nullptr;
    StatBlock* neutralSet = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* byCharacter = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* byElement = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* byClass = nullptr;

    BattleRegistry();
    StatBlock* PartySet();
    StatBlock* CollectBonuses(CharacterUnitModel* unit);
    // The sums CollectBonuses would hold, written into out (every slot set); the unit's element
    // code may be given when the caller has it (-1: worked out here).
    void FoldBonuses(CharacterUnitModel* unit, float (&out)[StatBlock::kCount], int32_t element = -1);
    // The sets CollectBonuses sums for the unit, in its order, without the missing ones; gives
    // their number (at most five). The element code as for FoldBonuses.
    int32_t BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element = -1);
    // The party set and the neutral set back to all zero.
    void ResetBonusSets();
    // The battle unit of a unit key from either side's list; null when none.
    BattleUnit* FindBattleUnit(int64_t unitKey);

    CV_CLASS(BattleRegistry, LazySingleton<BattleRegistry>,
             CV_NONSERIALIZED(baseSet, neutralSet, byCharacter, byElement, byClass));
};
}  // namespace Game
