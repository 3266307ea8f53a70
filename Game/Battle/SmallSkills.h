#pragma once
// Two skill kinds of the active skill factory that hand their unit a trigger record of the skill's value.
//
// ValueTriggerSkill (class keys "chara_logic_39" and "chara_logic_40": first flag 0 and 1, second
// flag 0): its activation resolves
// the skill for the unit (owner, chosen target, the cells it reaches), keeps the skill's first value
// on the unit and builds the trigger record of that value, the unit and the first flag, carrying
// the skill's id. A unit event applies that record to the event's unit; when the second flag is set
// and either of the event's two numbers is below 2 it also runs the skill's effect on that unit
// with the skill's second value on it, the callback bound to the event's target.
//
// SplitTargetSkill ("chara_logic_41": flags 1 and 0) is activated the same way. CollectTargets
// (which the activation's resolution runs as well; each run starts the choice afresh) chooses,
// from two lists of units, those standing on a cell the skill reaches (from the second list only
// those without the marker component). A unit event runs the effect on a unit of another category
// than the owner's and applies the trigger record to a unit of the owner's category.
//
//     Game::SkillBase* skill = cv::New<Game::SplitTargetSkill>();
//     skill->Activate(record, owner);                       // 0; value and trigger record kept
//     auto* split = cv::As<Game::SplitTargetSkill>(skill);
//     split->CollectTargets(allies, opponents);             // split->chosenUnits
//     split->OnUnitEvent(unit, target);
//
// An event before the first activation raises NullReferenceException, as does a
// null unit or a unit without a controller (model) where the skill's value is asked of it. Main
// thread only.
#include "Game/Battle/SkillRegistry.h"

namespace Game
{
class ValueTriggerSkill final : public SkillBase
{
public:
    explicit ValueTriggerSkill(uint8_t first = 0, uint8_t second = 0) : SkillBase(first, second) {}

    int32_t Activate(SkillRecord* skill, BattleUnit* unit) override;
    // The event's two numbers, its unit and its target; answers 0.
    int32_t OnUnitEvent(int32_t first, int32_t second, BattleUnit* unit, BattleUnit* target);
    using SkillBase::OnUnitEvent;
    CV_CLASS(ValueTriggerSkill, SkillBase);
};

class SplitTargetSkill final : public SkillBase
{
public:
    // The units CollectTargets chose, in the order it met them.
    cv::List<BattleUnit*>* chosenUnits = nullptr;

    SplitTargetSkill() : SkillBase(1, 0), chosenUnits(cv::New<cv::List<BattleUnit*>>()) {}

    int32_t Activate(SkillRecord* skill, BattleUnit* unit) override;
    void CollectTargets(cv::List<BattleUnit*>* firstUnits, cv::List<BattleUnit*>* secondUnits) override;
    // The unit and the target of an event; answers 0.
    int32_t OnUnitEvent(BattleUnit* unit, BattleUnit* target);
    // A unit event through the skill base: the raising unit as the event's unit.
    int32_t OnUnitEvent(BattleUnit* raiser, int32_t eventKind, BattleUnit* target) override;
    CV_CLASS(SplitTargetSkill, SkillBase, CV_NONSERIALIZED(chosenUnits));
};
}  // namespace Game
