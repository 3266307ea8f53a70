#pragma once
// The active skill of a battle unit as the play controller drives it: a skill logic object built
// once per unit for its current slot (BattleUnit::ActiveSkill) and used through this interface.
//
//     unit->ActiveSkill->Prepare(record, unit);                  // target rule, area cells, targets
//     if (unit->ActiveSkill->GetTargetCount() > 0)               // a skill without targets is refused
//         unit->SkillTargetCell = unit->ActiveSkill->GetTargetCell();
//     shown = unit->ActiveSkill->Execute(hits, hit, cell, unit, target, nullptr, stage, false);
//     unit->ActiveSkill->OnUsed(stage);
//
// The operations, in their order: Prepare (the record and the caster: choose the main target and
// collect the covered cells and the affected units), GetTargetCell (the cell the skill aims at),
// Execute (one hit of hitCount on one target, hit indexes from 1; the shown damage), GetAreaCells
// (the covered cells), the status kind the skill inflicts, FindTargetAtCell (the first target on a
// cell, null when none), IsValidTarget, GetTargetCount and OnUsed (after the last hit). The stage is
// the field's play controller (ISkillStage, SkillStage.h). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;
class ISkillStage;
class SkillRecord;

class ISkill : public System::Interface
{
public:
    virtual void Prepare(SkillRecord* record, BattleUnit* caster) = 0;
    virtual GridCell GetTargetCell() = 0;
    virtual int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                            System::Object* ignored, ISkillStage* stage, bool minimal) = 0;
    virtual cv::List<GridCell>* GetAreaCells() = 0;
    virtual int32_t get_StatusKind() = 0;
    virtual void set_StatusKind(int32_t value) = 0;
    virtual BattleUnit* FindTargetAtCell(GridCell cell) = 0;
    virtual bool IsValidTarget(BattleUnit* unit) = 0;
    virtual int32_t GetTargetCount() = 0;
    virtual void OnUsed(ISkillStage* stage) = 0;
    CV_INTERFACE(ISkill);

protected:
    ~ISkill() = default;
};
}  // namespace Game
