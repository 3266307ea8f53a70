#pragma once
// What the hooked trigger and strike components ask of the battle's play controller: the field's
// play controller (Game/Flow, above the battle) implements it; the skill kinds that make these
// components find it through the skill stage they are handed (tests use stages of their own).
//
// ResolveAction (source, target, kind, side, flag, amount): one action of the source on the target
// (kind 7 a hooked action, 2 a swept one). QueueSkillAction (source, targets, skill id, side,
// completion): a skill use of the source on the targets, queued; the completion (may be null)
// runs once it is over. ApplySkillTextEffect (source, skill id, labels, side, amount): the text
// effect of a skill's labels on the source. MarkCells (cells, kind): the cells marked with the
// marker of the kind (nothing unless the play shows markers). EndSkillStep: the pending skill step
// of the play is over. PlaceCellMarker (cell, effect data, amount) and RemoveCellMarkers (cell):
// the markers a lasting cell effect leaves on the field; CellTurnEndHandler: the play's turn-end
// handler those effects hook on the units (a cell effect that ends takes it off them).
// ShowUnitNumber (unit, number, kind): a number shown at the unit's place (kind 0 a plain one).
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;

class ITriggerStage : public System::Interface
{
public:
    virtual void ResolveAction(BattleUnit* source, BattleUnit* target, int32_t kind, int32_t side, int32_t flag,
                               float amount) = 0;
    virtual void QueueSkillAction(BattleUnit* source, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t side,
                                  cv::Delegate<void()>* completion) = 0;
    virtual void ApplySkillTextEffect(BattleUnit* source, int32_t skillId, cv::List<cv::Str>* labels, int32_t side,
                                      int32_t amount) = 0;
    virtual void ShowUnitNumber(BattleUnit* unit, int32_t number, int32_t kind) = 0;
    virtual void MarkCells(cv::List<GridCell>* cells, int32_t kind) = 0;
    virtual void EndSkillStep() = 0;
    virtual void PlaceCellMarker(GridCell cell, System::Object* effectData, float amount) = 0;
    virtual void RemoveCellMarkers(GridCell cell) = 0;
    virtual cv::Delegate<void(BattleUnit*)>* CellTurnEndHandler() = 0;
    CV_INTERFACE(ITriggerStage);

protected:
    ~ITriggerStage() = default;
};
}  // namespace Game
