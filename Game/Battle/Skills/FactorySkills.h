#pragma once
// Further skill classes of the active skill factory and the unit states they install.
//
// The unit states (UnitStatus kinds carried in a unit effect, never the unit's main status):
//
//     state            code  flag   own parts
//     UnitStateKind8   8     false  Condition (set by its installer): Check (unit) is true when the
//                                   unit is active and the condition, when set, answers true
//     TurnCountState   0     false  Turns (2 when made); RemoveFrom (unit) takes it out of the unit's
//                                   move modifier list, true when it stood there
//     UnitStateKind9   9     true
//
// UnitStateKind8::Install puts one on a unit in a new effect of one turn (the skill's id, the
// side value, the unit as source, the reporter). Every state shows the empty text but the turn
// count, which shows "turn_count_state".
//
// SceneLogic14 (a skill of the caster on itself): Prepare resolves and keeps both level values.
// Each hit gives the caster a new one-turn effect of a once-flagged defence lowering by value 1
// percent (PercentRateModifier 1, 1, 1), queues a skill use of the caster on no targets through
// the trigger stage, and installs a UnitStateKind8 on the chosen unit (the main target, else the
// hit's target) whose condition, while the caster carries an effect of the skill, reports the
// first of them through the stage and gives the caster a one-turn effect of a once-flagged attack
// raise by value 2 percent (StatModifierComponent), answering true; without one it answers false.
// Answers 0.
//
// The status skills (StatusDownSkill, SceneSkills.h) of these kinds:
//
//     class                   turns  source  component (value v, the second level value)
//     DataModifierSkill       3      caster  FlatBonusModifier of -v (the attack record's bonus
//                                            percent lowered by v points)
//     PercentQueryDownSkill   2      target  FlatQueryModifier of -v (the defence record's bonus
//                                            percent lowered by v points)
//     ActiveUnitsSelfSkill    3      caster  SceneLogic04 on the caster itself (see below)
//
// ActiveUnitsSelfSkill deals its hit and answers its amount; on the first hit the caster gets its
// effect renewed, or a new one holding a SceneLogic04: the area cells of the use that lie on the
// field (SceneLogic04::CellOnField; all of them while unset), in order, and every player unit then
// every fallen one. The component keeps them for the play and hooks nothing.
//
// SummonOnFreeCellsSkill: Prepare resolves and keeps the record; its free cells are the cells of
// area pattern 3 around the caster that no unit of any list stands on and that lie on the field,
// in area order; it picks PickCount of them (one uniform draw over the cells left each time) as
// its target cells (SummonCells). Each hit on a cell asks the layer that builds the field for a
// unit of the record's kind text on it (UnitSummoned: the caster, the kind text, the caster's
// level, the cell, the caster's side); unset, nothing is made. Answers 0.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Skills/SceneSkills.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class UnitStateKind8 final : public UnitStatus
{
public:
    using ConditionHandler = cv::Delegate<bool()>;
    ConditionHandler* Condition = nullptr;
    UnitStateKind8() { Code = 8; }
    cv::Str DisplayText() override;
    bool Check(BattleUnit* unit);
    static UnitStateKind8* Install(int32_t skillId, int32_t side, BattleUnit* unit, UnitEffect::ReportHandler* reporter,
                                   ConditionHandler* condition);
    CV_CLASS(UnitStateKind8, UnitStatus, CV_NONSERIALIZED(Condition));
};

class TurnCountState final : public UnitStatus
{
public:
    int32_t Turns = 2;
    cv::Str DisplayText() override;
    bool RemoveFrom(BattleUnit* unit);
    CV_CLASS(TurnCountState, UnitStatus, CV_NONSERIALIZED(Turns));
};

class UnitStateKind9 final : public UnitStatus
{
public:
    UnitStateKind9() { Code = 9, StatusFlag = true; }
    cv::Str DisplayText() override;
    CV_CLASS(UnitStateKind9, UnitStatus);
};

class SceneLogic14 final : public SkillBase
{
public:
    uint8_t Prepared = 0;
    SkillRecord* Record = nullptr;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    CV_CLASS(SceneLogic14, SkillBase, CV_NONSERIALIZED(Prepared, Record, Value1, Value2, conditionStage));

private:
    ISkillStage* conditionStage = nullptr;
    bool OnCondition();
};

class DataModifierSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 3; }
    bool RemembersCaster() override { return true; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(DataModifierSkill, StatusDownSkill);
};

class PercentQueryDownSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 2; }
    void AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage, int32_t value) override;
    CV_CLASS(PercentQueryDownSkill, StatusDownSkill);
};

// The cells and units an ActiveUnitsSelfSkill's effect keeps for the play.
class SceneLogic04 final : public EffectComponent
{
public:
    ISkillStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t First = 0;
    int32_t Second = 0;
    cv::List<GridCell>* Cells = nullptr;
    cv::List<BattleUnit*>* Units = nullptr;
    // Whether a cell lies on the field; set by the layer that lays out the battle's grid. Unset:
    // every cell counts.
    static bool (*CellOnField)(GridCell cell);
    CV_CLASS(SceneLogic04, EffectComponent, CV_NONSERIALIZED(Stage, Source, First, Second, Cells, Units));
};

class ActiveUnitsSelfSkill final : public StatusDownSkill
{
public:
    uint16_t TurnsOfClass() override { return 3; }
    bool RemembersCaster() override { return true; }
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    CV_CLASS(ActiveUnitsSelfSkill, StatusDownSkill);
};

class SummonOnFreeCellsSkill final : public SkillBase
{
public:
    int32_t PickCount = 1;
    cv::Str UnitKind;
    SkillRecord* Record = nullptr;
    cv::List<GridCell>* SummonCells = nullptr;
    void Prepare(SkillRecord* skill, BattleUnit* caster) override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    // Makes a unit of the kind on the cell for the caster's side; set by the layer that builds the
    // field. Unset: nothing is made.
    static void (*UnitSummoned)(BattleUnit* caster, cv::Str unitKind, int32_t level, GridCell cell, bool enemySide);
    CV_CLASS(SummonOnFreeCellsSkill, SkillBase, CV_NONSERIALIZED(PickCount, UnitKind, Record, SummonCells));
};
}  // namespace Game
