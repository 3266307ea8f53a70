#pragma once
// The unit model of one enemy on the player's current stage (unit kind 2): its EnemyTable row,
// its saved state (uid, enemy id, life, gauge, an extra value) and its placement on the field. It
// answers the battle and screen code's questions about the enemy: level, life and gauge with their
// maxima, the stat totals (the row's value plus the unit's own stat block) and its three skills.
//
//     Game::EnemyUnitModel* enemy = Game::EnemyUnitModel::Create(0, 414001);   // a new uid, full life
//     enemy->AddLife(-30.7f);                                                   // 30 off, never below 0
//     int32_t attack = enemy->GetSecondary1();   // (attack + flat) * (1 + percent / 100)
//
// The row's columns it reads: bossFlag (the enemy kind, 1 for the enemies the stage lists apart),
// level, maxHitPoints and maxGauge (the two maxima), baseValueA/B/C (primary values 1 to 3),
// attack, defence, resistance, criticalRate, criticalDamage, accuracy and evasion (secondary values
// 1 to 7), behaviourType (GetValue17) and the three skill id and level pairs. Skill slot 3 is
// never filled; a slot is enabled when both its id and its level are not 0.
//
// A model is complete when it has a state with a non-zero uid and enemy id, a placement and a row;
// every row-based query gives 0 on an incomplete model. A saved state whose enemy id the table
// lacks gives a model without a row (incomplete). The life and gauge accessors need a state
// (NullReferenceException without one), GetValue17 a row, GetSkillKey a skill in the slot. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/BattleController.h"
#include "Game/Player/Units/UnitModel.h"
#include "Game/Data/Enemies/EnemyRecords.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class EnemyRecord;
class SkillRecord;
struct GridCell;
class StatBlock;

class EnemyUnitModel final : public UnitModel, public IBattleController
{
public:
    // The uid kind of new enemies.
    static constexpr int32_t kUidKind = 2;
    // The skill slots the row fills (0 to 2).
    static constexpr int32_t kRowSkillSlots = 3;

    EnemyState* state = nullptr;
    EnemyPlacement* placement = nullptr;
    EnemyRecord* enemyRow = nullptr;
    // The level of each skill slot, parallel to skillIds.
    cv::List<int32_t>* skillLevels = nullptr;
    // Read by the battle unit's stat lookup: take the first stored stat block instead of the sum.
    bool statOverride = false;
    // False while RefreshEffects runs, true after it.
    bool effectsApplied = false;

    // An empty model (kind 2, uid 0, no records); what the runtime's factory makes.
    EnemyUnitModel();
    // The model of a row: an empty state and placement, the row, Setup.
    explicit EnemyUnitModel(EnemyRecord* row);
    // The model of saved records: the row of the state's enemy id (none when the table lacks it),
    // Setup. A null state raises NullReferenceException.
    EnemyUnitModel(EnemyState* savedState, EnemyPlacement* savedPlacement);
    // Create (uid, enemyId) adopted: its records and row, then Setup; incomplete when Create gives
    // nothing. The base keeps the given uid (0 stays 0 even when Create makes one for the state).
    EnemyUnitModel(int64_t uid, int32_t enemyId);

    // A new enemy: enemy id 0 draws a row uniformly from the table, uid 0 takes a new uid of kind
    // 2, which the base keeps as its key as well; life and gauge at their maxima, an empty
    // placement. Null when the table lacks the id.
    static EnemyUnitModel* Create(int64_t uid, int32_t enemyId);

    EnemyState* get_State() const { return state; }
    void set_State(EnemyState* value) { state = value; }
    void SetState(EnemyState* value) { state = value; }
    EnemyPlacement* get_Placement() const { return placement; }
    void set_Placement(EnemyPlacement* value) { placement = value; }
    void SetPlacement(EnemyPlacement* value) { placement = value; }
    EnemyRecord* get_EnemyRow() const { return enemyRow; }
    void set_EnemyRow(EnemyRecord* value) { enemyRow = value; }
    bool get_StatOverride() const { return statOverride; }
    void set_StatOverride(bool value) { statOverride = value; }
    bool get_EffectsApplied() const { return effectsApplied; }
    void set_EffectsApplied(bool value) { effectsApplied = value; }

    // Rebuilds the skill ids, levels and rows of slots 0 to 2 from the row (all empty without one).
    void Setup();
    bool IsComplete() const;

    // --- the unit-model operations ----------------------------------------------------------------
    // The state's uid when complete, else 0.
    int64_t GetUid() const;
    int32_t GetLevel() const override;
    int32_t GetBasePrimary1() const;
    int32_t GetPrimary1() const;
    int32_t GetBasePrimary2() const;
    int32_t GetPrimary2() const;
    int32_t GetBasePrimary3() const;
    int32_t GetPrimary3() const;
    int32_t GetLife() const;
    void SetLife(int32_t value);
    int32_t GetMaxLife() const;
    int32_t GetGauge() const;
    void SetGauge(int32_t value);
    int32_t GetMaxGauge() const;
    // (int)((percent / 100 + 1) * (row value + (int) flat)) in single precision.
    int32_t GetSecondary1() const;
    int32_t GetSecondary2() const;
    int32_t GetSecondary3() const;
    int32_t GetSecondary6() const;
    int32_t GetSecondary7() const;
    int32_t GetSecondary4() const;
    // criticalDamage + (int) Secondary5, no percent factor.
    int32_t GetSecondary5() const;
    // The slot's level; the list is made as three levels of 1 when absent. A slot past the list's
    // end raises IndexOutOfRangeException.
    int32_t GetSkillLevel(int32_t slot) override;
    bool IsSkillSlotEnabled(int32_t slot) const;
    // The slot's skill row when the slot is enabled, else null.
    SkillRecord* GetSkill(int32_t slot) const override;
    // The skill's effect value for this enemy at the slot's level (mode 1 the first group of
    // rates, any other the second); 0 for an incomplete model or a slot without skill.
    int32_t GetSkillEffectValue(int32_t slot, int32_t mode);
    // 2, 3 or 4 by the skill's kind text; 0 for a slot without skill.
    int32_t GetSkillTypeCode(int32_t slot) const;
    int32_t GetZero() const { return 0; }
    // The placement takes the state's uid and the cell; with save the stage enemy manager writes
    // every placement.
    void SetPlacementPosition(GridCell position, bool save);
    // A fresh all-zero stat block.
    void ResetStats();
    // A fresh stat block, then every enabled slot's passive skill applied through the skill
    // registry at the slot's level.
    void RefreshEffects();
    // The stat block becomes its element-wise sum with the block (nothing for null).
    void AddStats(StatBlock* block);
    int32_t GetExtraValue() const;
    void SetExtraValue(int32_t value);
    // The row's behaviourType; NullReferenceException without a row.
    int32_t GetValue17() const;
    // life = clamp((int) delta + life, 0, GetMaxLife()).
    void AddLife(float delta);
    // gauge = clamp((int) delta + gauge, 0, GetMaxGauge()).
    void AddGauge(float delta);
    // The skill's base power + its power per level * max(0, level - 1); NullReferenceException for
    // an empty slot.
    int32_t GetSkillPower(int32_t slot);
    // The row's id, 0 without a row.
    int32_t GetEnemyId() const;
    // The skill's asset name; NullReferenceException for a slot without skill.
    cv::Str GetSkillKey(int32_t slot) const;
    // The row's kind (bossFlag) is 1; false without a row.
    bool IsKindOne() const;


    // --- the battle unit's controller (IUnitController, through UnitModel) -----------------------
    void RefreshModel() override { RefreshEffects(); }
    int32_t GetScalingStat1() override { return GetStatA(); }
    int32_t GetScalingStat2() override { return GetStatB(); }
    int32_t GetSpeed() override { return GetStatC(); }
    int32_t GetSkillValue(int32_t slot, int32_t valueKind) override { return GetSkillEffectValue(slot, valueKind); }
    int32_t GetKind() const override { return kEnemyKind; }
    int32_t GetHp() override { return GetLife(); }
    void SetHp(int32_t value) override { SetLife(value); }
    int32_t GetSp() override { return GetGauge(); }
    void SetSp(int32_t value) override { SetGauge(value); }
    int32_t GetMaxHp() override { return GetMaxLife(); }
    int32_t GetMaxSp() override { return GetMaxGauge(); }
    int32_t GetAttack() override { return GetSecondary1(); }
    int32_t GetDefense() override { return GetSecondary2(); }
    int32_t GetMagicDefense() override { return GetSecondary3(); }
    int32_t GetStatusPower() override { return GetSecondary6(); }
    int32_t GetStatusResistance() override { return GetSecondary7(); }
    int32_t GetCriticalRate() override { return GetSecondary4(); }
    int32_t GetCriticalDamage() override { return GetSecondary5(); }
    int32_t GetModelId() override { return GetEnemyId(); }
    void MoveTo(GridCell cell, bool save) override { SetPlacementPosition(cell, save); }
    StatBlock* GetBonuses() override { return bonuses; }
    void AddBonuses(StatBlock* block) override { AddStats(block); }
    void ChangeHp(bool, float amount) override { AddLife(amount); }
    void ChangeSp(bool, float amount) override { AddGauge(amount); }
    bool GetTeam() override { return true; }

    // The stats a skill formula scales with: the three primary values.
    int32_t GetStatA() override { return GetPrimary1(); }
    int32_t GetStatB() override { return GetPrimary2(); }
    int32_t GetStatC() override { return GetPrimary3(); }
    System::Object* CvObject() noexcept override { return this; }

    CV_CLASS(EnemyUnitModel, UnitModel, CV_INTERFACES(IBattleController),
             CV_NONSERIALIZED(state, placement, enemyRow, skillLevels, statOverride, effectsApplied));

private:
    int32_t Scaled(int32_t rowValue, float flat, float percent) const;
};
}  // namespace Game
