#pragma once
// A battle unit's combat numbers: its stats copied from the controller (RefreshStats,
// RecomputeStats), the attack power and defence through the modifier hooks (BattleUnit.h lists
// them), the attack and defence records of a hit with their bonus entries, the evasion roll, the
// rate and the condition value with its threshold penalty. The state it works on is the unit's
// (the stats, the records, the hooks); the unit owns it and its callers reach it as unit->stats.
//
//     float delta = 0;
//     float power = unit->stats.GetAttackPower(kind, slot, 1, delta);
//     Game::DefenseInfo* defense = unit->stats.BuildDefenseInfo(1, distance);
//
// Stat bonus entries read (own: the controller's bonus record; side: BattleUnitList::GetUnitBonus;
// view side: BattleUnitList::GetSideBonus of the controller): 5 skill power percent, 24 recovery
// percent, 25/26 melee damage bonus/reduction, 27/28 ranged damage bonus/reduction, 29 defence
// bonus percent, 30 and 32 extra defence bonus against kinds 1 and 2, 31 attack bonus of kinds 2
// and 6, 33 charge turn reduction, 34 damage bonus against a leading enemy, 35/36 HP/SP
// regenerated at turn start, 41/42 damage bonus against enemy-driven and player-model units, 43
// damage reduction against player-model units, 46 extra move points, 50 armour penetration.
// Percentages are whole numbers computed in single precision and truncated toward zero
// (TruncToInt32). Main thread only.
#include <cstdint>

#include "Game/Battle/BattleUnitPart.h"

namespace Game
{
class AttackInfo;
class DefenseInfo;

class BattleUnitStats final : public BattleUnitPart
{
public:
    explicit BattleUnitStats(BattleUnit& owner) : BattleUnitPart(owner) {}

    // Copies Level and the nine combat stats from the controller.
    void RefreshStats();
    // (value, delta): the base power (the slot's skill value for kinds 2, 3, 4, 6 and 7, else
    // Attack) through FinishAttackPower.
    float GetAttackPower(int32_t kind, int32_t slot, int32_t flag, float& delta);
    float FinishAttackPower(int32_t kind, float base, float& delta);
    float GetDefenseAgainst(int32_t kind);
    AttackInfo* PrepareAttackRecord(int32_t kind);
    DefenseInfo* PrepareDefenseRecord();
    AttackInfo* BuildAttackRecord(int32_t kind, int32_t distance);
    AttackInfo* BuildAttackInfo(int32_t kind, int32_t distance, int32_t slot, int32_t flag);
    AttackInfo* BuildAttackInfoWithBase(int32_t kind, int32_t distance, float base);
    DefenseInfo* BuildDefenseInfo(int32_t kind, int32_t distance);

    // Modifier readouts for display: the hook deltas on the unit's stats.
    int32_t GetAttackModifier();
    int32_t GetBonusEntry22();
    // The bonus a strike cell's payload adds to its value: entry 44 of its side's bonus record
    // (BattleUnitList::GetSideBonus; 0 without one).
    float GetStrikeBonus();
    // The charge turns of the current slot's skill less entry 33, at least 1.
    int32_t GetSkillChargeTurns();

    // RefreshStats, then maxStatA from the controller's maximum of stat A (0 without one).
    void RecomputeStats();

    // False for a unit out of play; true while EvadeAllSource is set; false when noRoll or under a
    // disabling status; else a roll with (evasion hook + trunc(own entry 9)) percent.
    bool RollEvasion(bool noRoll);
    // B + (100 - ((A + s) * 100) / (A + s * 10)) of the two system parameters and the second
    // scaling stat, in single precision (a missing parameter counts 0).
    float ComputeRate();

    // The condition value (a character's data property 17; other units the model table's
    // "unit_condition_initial", 1000), its penalty ratio (the threshold table's band) and a change
    // of it: below 1 it is 0, and a new ratio applies the penalty once: each of the first three
    // parameter adjustments becomes trunc(-ratio * (total without it)), then the stats refresh.
    int32_t GetConditionValue();
    float GetThresholdRatio();
    void ChangeConditionValue(int32_t delta);
    void ApplyThresholdPenalty(float ratio);
};
}  // namespace Game
