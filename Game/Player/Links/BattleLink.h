#pragma once
// What the player's unit models ask of the battle layer (Game/Battle), which sits above them: the
// skill formulas (BattleCalc), the skill registry's appliers (SkillRegistry), the battle
// registry's bonus sets and battle units (BattleRegistry) and the player's side in a battle
// (BattleUnitList). The battle layer's class registration (RegisterBattleClasses) sets them.
// Until it is set, a formula gives 0, an applier or a reset does nothing, a unit has no bonus set
// and no battle unit, and a restore has no side to reach. Main thread only.
//
//     const float heal = Game::BattleLink::EffectValue(unit, skill, level, 1);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Model/StatBlock.h"

namespace Game
{
class CharacterUnitModel;
class IBattleController;
class SkillRecord;
class UnitModel;

struct BattleLink
{
    float (*effectValue)(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block) = nullptr;
    int32_t (*effectValueInt)(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block) = nullptr;
    int32_t (*baseValue)(SkillRecord* skill, int32_t level, int32_t block) = nullptr;
    int32_t (*kindByName)(SkillRecord* skill) = nullptr;
    void (*apply)(SkillRecord* skill, UnitModel* unit, int32_t level) = nullptr;
    void (*applyPartySkill)(SkillRecord* skill, CharacterUnitModel* model, int32_t level) = nullptr;
    void (*applySelfSkill)(SkillRecord* skill, CharacterUnitModel* model, int32_t level) = nullptr;
    void (*resetBonusSets)() = nullptr;
    int32_t (*bonusSetsOf)(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element) = nullptr;
    // Refreshes the unit's battle unit; false when the unit is in no battle.
    bool (*refreshBattleUnit)(int64_t unitKey) = nullptr;
    void (*restorePercentA)(int32_t percent) = nullptr;
    void (*restorePercentB)(int32_t percent) = nullptr;
    // Restores the unit's battle unit's attribute A (valueA) or hit points by the amount, within
    // its maximum; false when the unit is in no battle.
    bool (*restoreUnit)(int64_t unitKey, bool valueA, int32_t amount) = nullptr;
    // The player's data reset: the battle's unit lists emptied, then every stat bonus record.
    void (*clearBattleUnits)() = nullptr;

    static void Set(const BattleLink& link);

    static float EffectValue(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block);
    static int32_t EffectValueInt(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block);
    static int32_t BaseValue(SkillRecord* skill, int32_t level, int32_t block);
    static int32_t KindByName(SkillRecord* skill);
    static void Apply(SkillRecord* skill, UnitModel* unit, int32_t level);
    static void ApplyPartySkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    static void ApplySelfSkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    static void ResetBonusSets();
    static int32_t BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element);
    static bool RefreshBattleUnit(int64_t unitKey);
    static void RestorePercentA(int32_t percent);
    static void RestorePercentB(int32_t percent);
    static bool RestoreUnit(int64_t unitKey, bool valueA, int32_t amount);
    static void ClearBattleUnits();
};
}  // namespace Game
