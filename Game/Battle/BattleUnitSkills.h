#pragma once
// A battle unit's skills: the current slot and its record as the HUD shows it, the slot tests and
// levels, the active skill's selection, attack kind, recharge, asset, cost and usability, the slot
// effect, and the passive skills its slots and equipment build (Refresh, RefreshSlot,
// ApplySlotSkill, AddPassiveSkill) with their release. The state it works on is the unit's
// (CurrentSlot, ActiveSkill, triggers, skillAssets, SlotMarkers); the unit owns it and its
// callers reach it as unit->skills.
//
//     unit->skills.Refresh();
//     if (unit->skills.GetSkillUsability() == 0)
//         unit->skills.SelectCurrentSlot();
//
// Skill slots: RefreshSlot takes a slot whose skill is not active and that the model enables;
// ApplySlotSkill hands a passive-kind (applier-type) skill to the registry's bonus appliers with
// the slot's level (unless the unit's passives are blocked or the model suppresses them) and builds
// any other kind as a passive skill effect (SkillRegistry::CreateEffect), which joins the unit's
// trigger list (its passive skills). Main thread only.
#include <cstdint>

#include "Game/Battle/BattleUnitPart.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class BattleUnit;
class SkillEffect;
class SkillRecord;

class BattleUnitSkills final : public BattleUnitPart
{
public:
    explicit BattleUnitSkills(BattleUnit& owner) : BattleUnitPart(owner) {}

    // The current skill as the field's HUD shows it, in its least form until the skill's charges
    // are built (that work replaces it): the current slot's record of the controller (null
    // without a current slot or controller), the charges still to run before it is ready (the
    // unit's entry count, GetEntryCount below) and its state: 4 without a record, 2 while charges
    // remain, else 0 (ready).
    SkillRecord* GetCurrentSkillRecord();
    int32_t GetSkillState();
    // The skill record of a slot 0-3; null for an empty slot or a unit without a model.
    SkillRecord* SlotSkill(int32_t slot);
    // The character view's slot test; else the model's; else whether the controller holds a skill there.
    bool IsSlotEnabled(int32_t slot);
    int32_t SlotLevel(int32_t slot);

    // The first slot whose skill is active (-1 when none); when it is enabled, its action.
    // The current slot and its skill logic object: a selected slot whose marker is alive stands;
    // else the first slot of the character's skills holding an active skill (its record's
    // activeFlag 1 or more) becomes CurrentSlot (-1 when none), and when that slot is enabled
    // ActiveSkill = ActiveSkillFactory::CreateForUnit (its record, this unit). Needs a character
    // view (NullReferenceException without one). Answers CurrentSlot.
    int32_t SelectCurrentSlot();
    // The attack kind of the skill in the slot (BattleCalc::GetKindByName of its record); 1, the
    // plain attack, for an empty slot or no controller.
    int32_t GetAttackKind(int32_t slot);
    // max(1, recharge of the active slot's skill - the recharge bonus cut toward zero); 1 without one.
    int32_t GetRechargeTurns();
    // The slot skill's asset path (prefix + assetName), made once per slot; the empty text for a
    // slot without a skill or a skill without an asset.
    cv::Str LoadSkillAssets(int32_t slot);
    // A character unit's condition value (property 17); any other unit the parameter
    // "unit_condition_initial" (default 1000).
    int32_t GetReserveValue();
    // Takes the unit's changed skills: its model's effects are rebuilt (counted in refreshCount).
    void Refresh();
    // The end of play: ReleaseController gives the view an empty bonus record and has it recompute
    // its stats; ReleaseSkills disposes every passive skill effect in order and empties the list.
    void ReleaseController();
    void ReleaseSkills();

    // The slot effect (SlotEffect, Flow/BattleCommand.h) of the current slot's marker plays on the
    // target, its completion this unit's EndTurnReady; Ready is cleared in every case. The effect's
    // answer; false without a current slot, a live marker or an effect on it.
    bool PlaySlotEffect(BattleUnit* target);

    // 0 usable, 1 not enough HP or SP, 2 still counting down, 3 no target, 4 no slot, 5 blocked by
    // a status (side swap, status 9; a limited-use skill whose active skill is no LimitedUseSkill
    // with uses left), 6 no skill; checked in this order.
    // The kind keys of a limited-use skill ("skill_limited") and of a skill paid with hit points
    // ("skill_hp_cost").
    int32_t GetSkillUsability();
    // The slot skill's cost: costBase + costGrowth * (level - 1) (level at least 1); 0 for no skill.
    int32_t GetSkillCost(int32_t slot);

    // --- Skill slots, passive skills and placement (Units/BattleUnitSlots.cpp)
    // Refresh: the controller released, the turn handlers released, the model refreshed, the
    // skills released, (a character) every equipment skill option not of the applier type built as
    // a passive skill, the move modifiers emptied and slots 0-3 refreshed; in play mode 6 a player
    // unit's character takes StageBonusValue into its bonus entry 48 (without a character view a
    // null-reference failure). RefreshSlot: a slot's
    // passive skill (its record's activeFlag 0 or less) when the slot is enabled, ApplySlotSkill.
    // (Refresh passes withAppliers false: the model's own refresh has applied the applier-type
    // skills of its slots and options already, and a second pass would add their bonuses twice.)
    void RefreshSlot(int32_t slot, bool withAppliers = true);
    void ApplySlotSkill(SkillRecord* record, int32_t level, int32_t slot);
    // The passive effect is built with the scene's play controller as its presenter and stage
    // (ScenePresenter, set by the flow; unset or answering null: none).
    SkillEffect* AddPassiveSkill(SkillRecord* record, int32_t level, int32_t value);
    SkillEffect* FindPassiveSkill(int32_t skillId);
    // Loads the slot's marker (a fresh array of four, the object SlotMarkerLoaded makes for the
    // prefix and the slot skill's asset name); false with that name when none is made, else the
    // marker's name, deactivated.
    // The marker path prefix: "Battle/SlotMarkers/".
    bool PrepareSlotMarker(int32_t slot, cv::Str& name);
};
}  // namespace Game
