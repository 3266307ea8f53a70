#pragma once
// The stage's unit lists (BattleUnitList), beside the battle unit they hold. BattleUnit.h
// includes this header at its end, so a file that names the lists through it keeps compiling.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
// The units of the current stage in four ordered lists: PlayerUnits (the player's side in play
// order), FieldEnemies (every enemy on the field), EngagedEnemies (the enemy side: the enemies in
// the battle) and FallenUnits (player units out of play, kept to return), with the lead enemy.
// Look-ups answer the first match in list order, else null; positional access answers null at or
// past the end. Side rule (GetAllies, GetOpponents): team code 0 or 3 is on PlayerUnits, any other
// on EngagedEnemies, exchanged while the unit's side is swapped (status 1); a unit without a view
// (the skill rows' units) is placed by its side value (2 the opposing side). The look-ups by side
// flag compare GetTeam directly (CountOpponents, FindAllyAt, FindOpponentAt,
// FindFieldOpponentAt). A leading enemy (HasKind1Record) also stands on the cells of area pattern
// 2 around its cell for FindEngagedEnemyAt. Iterations re-read the count before each step (an
// action that appends extends the walk) and skip null entries; the reverse forms suit an action
// that removes the current unit. Units are matched by controller data (their model's key).
class BattleUnitList final : public LazySingleton<BattleUnitList>
{
public:
    using UnitAction = cv::Delegate<void(BattleUnit*)>;
    using IndexedAction = cv::Delegate<void(BattleUnit*, int32_t)>;

    // The bonus records of the two sides that party skills write.
    StatBlock* PartyBonus = nullptr;
    StatBlock* EnemyBonus = nullptr;
    cv::List<BattleUnit*>* PlayerUnits = nullptr;
    cv::List<BattleUnit*>* FieldEnemies = nullptr;
    cv::List<BattleUnit*>* EngagedEnemies = nullptr;
    cv::List<BattleUnit*>* FallenUnits = nullptr;
    BattleUnit* LeadEnemy = nullptr;
    bool Kind1EnemyEngaged = false;
    // The battle's shared setting for units whose auto-play mode is 1 (nonzero: they act alone).
    int32_t sharedSetting = 0;
    // Set while the unit list's screen shows the units of a battle; leaving a battle clears it.
    bool BattleFlag = false;
    bool get_BattleFlag() const { return BattleFlag; }
    void set_BattleFlag(bool value) { BattleFlag = value; }

    BattleUnitList();
    // A unit of the model on the side (2 opposing: EngagedEnemies, else PlayerUnits) at the cell,
    // its controller the model; hit points from the model's attribute B when it has one.
    BattleUnit* Add(CharacterUnitModel* model, int32_t side, GridCell cell);

    // Side selection.
    cv::List<BattleUnit*>* GetAllies(BattleUnit* unit);
    cv::List<BattleUnit*>* GetOpponents(BattleUnit* unit);
    int32_t CountOpponents(BattleUnit* unit);
    void ForEachAlly(BattleUnit* unit, UnitAction* action) { ForEach(GetAllies(unit), action); }
    void ForEachOpponent(BattleUnit* unit, UnitAction* action) { ForEach(GetOpponents(unit), action); }

    // Positional access and counts.
    BattleUnit* GetAt(int32_t index) { return At(PlayerUnits, index); }
    BattleUnit* GetFallenUnitAt(int32_t index) { return At(FallenUnits, index); }
    BattleUnit* GetFieldEnemyAt(int32_t index) { return At(FieldEnemies, index); }
    BattleUnit* GetEngagedEnemyAt(int32_t index) { return At(EngagedEnemies, index); }
    int32_t get_Count() { return PlayerUnits->get_Count(); }
    int32_t CountFieldEnemies() { return FieldEnemies->get_Count(); }
    int32_t CountEngagedEnemies() { return EngagedEnemies->get_Count(); }
    int32_t CountFallenUnits() { return FallenUnits->get_Count(); }
    int32_t IndexOf(BattleUnit* unit) { return PlayerUnits->IndexOf(unit); }
    int32_t IndexOfOrZero(BattleUnit* unit);
    int32_t IndexOfEngagedOrZero(BattleUnit* unit);
    bool IsEngaged(BattleUnit* unit) { return EngagedEnemies->Contains(unit); }
    cv::List<BattleUnit*>* get_FallenUnits() { return FallenUnits; }
    void set_FallenUnits(cv::List<BattleUnit*>* units) { FallenUnits = units; }
    BattleUnit* get_LeadEnemy() { return LeadEnemy; }
    void set_LeadEnemy(BattleUnit* unit) { LeadEnemy = unit; }
    void ClearLeadEnemy() { LeadEnemy = nullptr; }
    bool get_Kind1EnemyEngaged() const { return Kind1EnemyEngaged; }
    void set_Kind1EnemyEngaged(bool value) { Kind1EnemyEngaged = value; }

    // An enumerator over a list as it stands at each step: MoveNext advances (false past the end),
    // get_Current answers the unit there.
    struct UnitEnumerator
    {
        cv::List<BattleUnit*>* list = nullptr;
        int32_t index = -1;
        bool MoveNext() { return ++index < list->get_Count(); }
        BattleUnit* get_Current() const { return (*list)[index]; }
    };
    UnitEnumerator GetEngagedEnumerator() { return UnitEnumerator{EngagedEnemies}; }

    // Look-ups.
    BattleUnit* FindByController(int64_t data) { return FindByData(PlayerUnits, data); }
    BattleUnit* FindUnitByKey(int64_t data);
    BattleUnit* FindPlayerOrFallen(int64_t data);
    // The player unit on the field that carries the data, else the one off the field (the HUD's name).
    BattleUnit* FindPlayerUnitByData(int64_t data) { return FindPlayerOrFallen(data); }
    // The reserve units of the HUD's column: the player units off the field.
    int32_t GetReserveCount() { return FallenUnits->get_Count(); }
    BattleUnit* GetReserveAt(int32_t index) { return At(FallenUnits, index); }
    BattleUnit* FindAnyByData(int64_t data);
    BattleUnit* FindAnyByName(cv::Str name);
    BattleUnit* FindFieldEnemyByName(cv::Str name) { return FindByName(FieldEnemies, name); }
    BattleUnit* FindEngagedEnemyByName(cv::Str name) { return FindByName(EngagedEnemies, name); }
    // The player unit of a character model; null when none.
    BattleUnit* FindByModel(CharacterUnitModel* model);
    // The fallen unit whose character model belongs to the owner (the key the roster holds the
    // character under); null when none.
    BattleUnit* FindFallenByOwner(int64_t owner);
    // The player unit of the number (BattleUnit::UnitNumber); null when none.
    BattleUnit* FindByNumber(int32_t number);
    BattleUnit* FindPlayerAt(GridCell cell) { return FindByCell(PlayerUnits, cell); }
    BattleUnit* FindFieldEnemyAt(GridCell cell) { return FindByCell(FieldEnemies, cell); }
    BattleUnit* FindEngagedEnemyAt(GridCell cell);
    BattleUnit* FindAllyAt(BattleUnit* unit, GridCell cell);
    BattleUnit* FindOpponentAt(BattleUnit* unit, GridCell cell);
    BattleUnit* FindFieldOpponentAt(BattleUnit* unit, GridCell cell);
    // The unit standing on a cell: the player side, then the enemy side; null when none.
    BattleUnit* FindAt(GridCell cell);

    // Iteration.
    void ForEachPlayerUnit(UnitAction* action) { ForEach(PlayerUnits, action); }
    void ForEachFallenUnit(UnitAction* action) { ForEach(FallenUnits, action); }
    void ForEachFieldEnemy(UnitAction* action) { ForEach(FieldEnemies, action); }
    void ForEachEngagedEnemy(UnitAction* action) { ForEach(EngagedEnemies, action); }
    void ForEachPlayerAndFallen(UnitAction* action);
    void ForEachPlayerAndEngaged(UnitAction* action);
    void ForEachPlayerUnitReverse(UnitAction* action);
    void ForEachPlayerUnitIndexed(IndexedAction* action) { ForEachIndexed(PlayerUnits, action); }
    void ForEachFieldEnemyIndexed(IndexedAction* action) { ForEachIndexed(FieldEnemies, action); }

    // Changes.
    void AddPlayerUnit(BattleUnit* unit) { PlayerUnits->Add(unit); }
    bool RemovePlayerUnit(BattleUnit* unit) { return PlayerUnits->Remove(unit); }
    bool RemovePlayerUnitIfPresent(BattleUnit* unit) { return PlayerUnits->Contains(unit) && PlayerUnits->Remove(unit); }
    void MoveToFallen(BattleUnit* unit);
    void ReturnFromFallen(BattleUnit* unit);
    void SetPlayerUnits(cv::List<BattleUnit*>* units);
    void MovePlayerUnit(BattleUnit* unit, int32_t index);
    void AddFieldEnemy(BattleUnit* unit);
    void SetLeadEnemy(BattleUnit* unit);
    void EngageEnemy(BattleUnit* unit);
    void RemoveEnemy(BattleUnit* unit);
    void RemoveDefeatedEnemy(BattleUnit* unit);
    void RemoveEverywhere(BattleUnit* unit);
    void ClearFieldEnemies() { FieldEnemies->Clear(); }
    void ClearEngagedEnemies() { EngagedEnemies->Clear(); }
    // Empties every list and clears the lead enemy (a new stage, a return home). The two side
    // records stay: the party skills filled them when the members' effects were applied, and the
    // party's units read them in battle as the unit screens do (ResetSideBonuses, ResetBonuses
    // reset them).
    void Clear();
    // The end of play: every player unit releases its skills, then its controller; every fallen
    // unit releases its controller; both lists are emptied.
    void ReleasePlayerAndFallen();
    // ReleasePlayerAndFallen, then the enemy lists are emptied and the lead enemy cleared (the
    // bonus records are left as they are).
    void ClearAll();

    // Recovery on player units (percentages: 100 the full maximum; true when a unit was found).
    bool RecoverHpPercentOf(int64_t data, float percent);
    bool RecoverHpOf(int64_t data, int32_t amount);
    bool RecoverSpPercentOf(int64_t data, float percent);
    bool RecoverSpOf(int64_t data, int32_t amount);
    bool RecoverAllHpPercent(int32_t percent);
    void RecoverAllHpPercentEach(int32_t percent);
    void RecoverAllHp(int32_t amount);
    bool RecoverAllSpPercent(int32_t percent);
    void RecoverAllSp(int32_t amount);

    // The side record a model's party skills write: EnemyBonus for a unit of the opposing side,
    // else PartyBonus.
    StatBlock* GetSideBonus(CharacterUnitModel* model);
    // The side record of a controller: EnemyBonus when its GetTeam is true, else PartyBonus.
    StatBlock* GetSideBonus(IUnitController* view);
    // The bonus record that applies to a unit: EnemyBonus for a unit whose GetTeam is true; for
    // another unit whose controller is not a character, the party record plus the battle
    // registry's base set; for a character unit, the record the registry collects for it.
    StatBlock* GetUnitBonus(BattleUnit* unit);
    // GetUnitBonus (unit)->GetAt (index) without making a summed record.
    float GetUnitBonusAt(BattleUnit* unit, int32_t index);
    // Every unit of the player's side regains the percent of its attribute A (RestorePercentA) or
    // of its hit points (RestorePercentB), cut toward zero and never beyond the maximum; a percent
    // of 0 or less restores nothing.
    void RestorePercentA(int32_t percent);
    void RestorePercentB(int32_t percent);
    // The party's gauges after a stage: from the first player unit on, each unit gains the percent
    // of its maximum HP and SP (percent x 0.01 x maximum, cut toward zero) straight through its
    // controller (no bonuses, events or numbers shown) and the roster sends both gauges of the
    // unit to the server ("statA", "statB"); the pass stops at the first unit that is not active or
    // has no HP left.
    void RestorePartyGauges(int32_t percent);

    CV_CLASS(BattleUnitList, LazySingleton<BattleUnitList>,
             CV_NONSERIALIZED(PartyBonus, EnemyBonus, PlayerUnits, FieldEnemies, EngagedEnemies, FallenUnits, LeadEnemy,
                              Kind1EnemyEngaged, sharedSetting, BattleFlag));

private:
    static BattleUnit* At(cv::List<BattleUnit*>* list, int32_t index);
    static BattleUnit* FindByData(cv::List<BattleUnit*>* list, int64_t data);
    static BattleUnit* FindByName(cv::List<BattleUnit*>* list, cv::Str name);
    static BattleUnit* FindByCell(cv::List<BattleUnit*>* list, GridCell cell);
    static void ForEach(cv::List<BattleUnit*>* list, UnitAction* action);
    static void ForEachIndexed(cv::List<BattleUnit*>* list, IndexedAction* action);
    // The unit's own list by the side rule.
    bool OnPlayerSide(BattleUnit* unit);
};
}  // namespace Game
