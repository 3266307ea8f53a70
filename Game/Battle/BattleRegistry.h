#pragma once
// The stat bonus store: the stat bonus records (51 values each, StatBlock) that apply to the
// battle's units. Six records or sets of records: the party's (PartyBonus) and the enemy side's
// (EnemyBonus), which the unit list holds (BattleUnitList), the bonus of every player-side unit
// (CommonBonus), and records by character id, by element code and by class id.
//
//     Game::BattleRegistry* store = Game::BattleRegistry::get_Instance();
//     Game::StatBlock* bonus = store->CollectBonuses(model);      // read it, never change it
//     store->GetOrAddClassBonus(77)->SetByName(statName, 2.5f);   // a server result's bonus
//
// CollectBonuses (model): a flagged model (a unit of another player's record, UnitModel::get_Flag)
// gets EnemyBonus itself; any other the sum, in this order, of CommonBonus, PartyBonus when the
// current party holds the model, and the records under its character id, the element code of its
// class row and its class id (StatBlock::Sum; a missing record is left out). When nothing is added
// the answer is the stored CommonBonus itself. FoldBonuses gives the same sums without allocating.
// The three records are made once and reset in place, so references callers hold see the zeros;
// dictionary entries are made on demand by the GetOrAdd operations and go only with ResetBonuses.
// Look-ups answer null when nothing matches. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;
class CharacterClassRecord;
class CharacterUnitModel;
class EnemyUnitModel;

class BattleRegistry final : public LazySingleton<BattleRegistry>
{
public:
    StatBlock* CommonBonus = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* CharacterBonuses = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* ElementBonuses = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* ClassBonuses = nullptr;

    BattleRegistry();
    // The unit list's two side records.
    StatBlock* get_PartyBonus();
    StatBlock* get_EnemyBonus();
    StatBlock* get_CommonBonus() { return CommonBonus; }

    StatBlock* CollectBonuses(CharacterUnitModel* model);
    // CollectBonuses (model)->GetAt (index), the same sum in the same order, without making the
    // summed records.
    float CollectBonusAt(CharacterUnitModel* model, int32_t index);
    // An enemy-side unit: EnemyBonus; a unit without a character model: PartyBonus + CommonBonus;
    // a character: CollectBonuses of its model.
    StatBlock* GetUnitBonus(BattleUnit* unit);
    // EnemyBonus for a flagged model, else CommonBonus.
    StatBlock* GetBaseBonus(CharacterUnitModel* model);
    // EnemyBonus for a flagged enemy model, else PartyBonus + CommonBonus.
    StatBlock* GetDefaultBonus(EnemyUnitModel* model);
    StatBlock* GetCharacterBonus(CharacterUnitModel* model);
    StatBlock* GetCharacterBonusById(int32_t characterId);
    // The element record of the class row's element code plus the class record; null when both are
    // missing, the one record itself when only one exists.
    StatBlock* GetClassBonus(CharacterUnitModel* model);
    StatBlock* GetClassBonusOf(CharacterClassRecord* classRow);
    // New lists of the dictionaries' records in their order.
    cv::List<StatBlock*>* GetCharacterBonuses();
    cv::List<StatBlock*>* GetElementBonuses();

    StatBlock* GetOrAddCharacterBonusById(int32_t characterId);
    // A fresh record, not stored, for a flagged model; else the character id's record.
    StatBlock* GetOrAddCharacterBonus(CharacterUnitModel* model);
    StatBlock* GetOrAddElementBonus(int32_t elementCode);
    StatBlock* GetOrAddClassBonus(int32_t classId);
    // The model's element record made (nothing for a flagged model).
    void EnsureElementBonus(CharacterUnitModel* model);
    void EnsureCharacterBonus(int32_t characterId);
    // Every dictionary emptied, CommonBonus reset, then the side records.
    void ResetBonuses();
    // PartyBonus and then EnemyBonus back to all zero.
    void ResetSideBonuses();

    // The sums CollectBonuses would hold, written into out (every slot set); the unit's element
    // code may be given when the caller has it (-1: worked out here).
    void FoldBonuses(CharacterUnitModel* unit, float (&out)[StatBlock::kCount], int32_t element = -1);
    // The records CollectBonuses sums for the unit, in its order, without the missing ones; gives
    // their number (at most five). The element code as for FoldBonuses.
    int32_t BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element = -1);
    // The battle unit of a unit key from either side's list; null when none.
    BattleUnit* FindBattleUnit(int64_t unitKey);

    CV_CLASS(BattleRegistry, LazySingleton<BattleRegistry>,
             CV_NONSERIALIZED(CommonBonus, CharacterBonuses, ElementBonuses, ClassBonuses));
};
}  // namespace Game
