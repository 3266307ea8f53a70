// The play controller as the stage of the battle's hooked triggers, strikes and cell effects
// (PlayController.h, "The hooked triggers' stage").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/Localization.h"
#include "Game/Flow/Field/FieldMessages.h"

// --- The hooked triggers' stage (ITriggerStage, PlayControllerTriggerStage.cpp) -------------
// What the battle's hooked triggers, strikes and cell effects ask of the play, over the
// controller's own operations. The side value they pass is the slot argument of those
// operations:
//  - ResolveAction (source, target, kind, side, flag, amount): ResolveAction (source, target,
//    kind, side, amount) above (a target below 1 hit point is skipped); the flag is always 0
//    and not read.
//  - QueueSkillAction (source, targets, skill id, side, completion): UseSkill (source, skill id,
//    side, completion): started, queued behind the running use or ignored as a repeat (then the
//    completion does not run). The use resolves its own targets; the list is not read. A null
//    completion is allowed: a use that completes at once then completes with nothing.
//  - ApplySkillTextEffect (unit, skill id, labels, number, amount): each label's localised text
//    floats over a live unit (the field messages), and the effect is announced as ReportEffect
//    (unit, skill id, labels, number, amount) does.
//  - ShowUnitNumber (unit, number, kind): ShowDamageNumber with the kind as its style.
//  - MarkCells (cells, kind): the cell highlighter's HighlightCells with the kind as its colour
//    (nothing while the field shows no highlight: outside a battle and unlit).
//  - EndSkillStep: the current use, once finished, is ended (EndAction); a use still running
//    is left alone.
//  - PlaceCellMarker / RemoveCellMarkers: the cell effects on the field's cells, one record per
//    marker in cellMarkers; a removal takes every record of the cell. The markers' objects on
//    the field come with the battle scene's view; until then only the records are kept.
//  - CellTurnEndHandler: one handler for the controller's life (so a cell effect's removal
//    finds it on the units): a turn-end handler that passes the unit's turn-end chain on.
//
//     controller->PlaceCellMarker({3, 4}, effectData, 20.0f);   // cellMarkers: one record
// ISequencerListener: a new cycle ends the running turn.
// IPassiveStage: the passive skills' requests on the battle (PlayControllerPassiveStage.cpp);
// ResolveAction, EndUnitTurn and GetTileTop are the controller's own. The queue requests go
// to the action sequencer; the sweep and the walks are routines the controller starts.
//   QueueSecondTarget   answers whether the target stood in the source's area (and was queued)
//   QueueFollowUp       nothing without an acting unit
//   StartOpponentSweep  the sequencer is locked until the source has faced and struck each unit
//   StartSwapWalks      both walk to their WalkDestination; the ally's arrival finishes the entry
// The walk of a passive request: the unit walks to its WalkDestination, then the entry (when
// given) is finished. The sweeps and walks started (counted for the tests).
// ISkillPresenter, the presenter the battle units build their passive effects with (the flow's
// class registration points BattleUnit::ScenePresenter at the tagged controller). A passive
// skill's presentation is not built yet: PlaySkill counts it and calls done at once; an
// activation without targets shows nothing. ReportEffect is the skills' stage's one.

namespace Game
{
void PlayController::ResolveAction(BattleUnit* source, BattleUnit* target, int32_t kind, int32_t side, int32_t,
                                   float amount)
{
    ResolveAction(source, target, kind, side, amount);
}

void PlayController::QueueSkillAction(BattleUnit* source, cv::List<BattleUnit*>*, int32_t skillId, int32_t side,
                                      cv::Delegate<void()>* completion)
{
    if (completion == nullptr)
        completion = cv::Delegate<void()>::FromLambda([]() {});
    if (source != nullptr && currentAction != nullptr && currentAction->unit == source && currentAction->actionArg == side)
    {
        // The use would be taken for a repeat of the unit's running use from the same slot and
        // dropped with its completion, leaving the chain that waits on it stalled: the running use
        // stands for it, and the completion runs when that use is over (at once when it is).
        if (currentAction->IsFinished())
            completion->Invoke();
        else
            currentAction->onDone = cv::Delegate<void()>::Combine(currentAction->onDone, completion);
        return;
    }
    UseSkill(source, skillId, side, completion);
}

void PlayController::ApplySkillTextEffect(BattleUnit* unit, int32_t skillId, cv::List<cv::Str>* labels, int32_t number,
                                          int32_t amount)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    if (labels != nullptr && fieldMessages != nullptr && IsLive(unit->root))
        for (const cv::Str& label : *labels)
            fieldMessages->ShowFloatingText(unit->GetControllerData(), unit->root, Localization::Get(label),
                                            ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ReportEffect(unit, skillId, labels, number, amount);
}

void PlayController::ShowUnitNumber(BattleUnit* unit, int32_t number, int32_t kind)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    attacks.ShowDamageNumber(unit, number, kind);
}

void PlayController::MarkCells(cv::List<GridCell>* cells, int32_t kind) { actions.HighlightCells(cells, kind); }

void PlayController::EndSkillStep()
{
    if (currentAction != nullptr && currentAction->IsFinished())
        actions.EndAction(nullptr);
}

void PlayController::PlaceCellMarker(GridCell cell, System::Object* effectData, float amount)
{
    if (cellMarkers == nullptr)
        cellMarkers = cv::New<cv::List<CellMarkerRecord*>>();
    auto* marker = cv::New<CellMarkerRecord>();
    marker->cell = cell;
    marker->effectData = effectData;
    marker->amount = amount;
    cellMarkers->Add(marker);
}

void PlayController::RemoveCellMarkers(GridCell cell)
{
    if (cellMarkers == nullptr)
        return;
    for (int32_t i = cellMarkers->get_Count() - 1; i >= 0; --i)
        if ((*cellMarkers)[i]->cell == cell)
            cellMarkers->RemoveAt(i);
}

cv::Delegate<void(BattleUnit*)>* PlayController::CellTurnEndHandler()
{
    if (cellTurnEndHandler == nullptr)
        cellTurnEndHandler = cv::Bind<&PlayController::OnCellTurnEnd>(this);
    return cellTurnEndHandler;
}

void PlayController::OnCellTurnEnd(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->ContinueTurnEnd();
}
}  // namespace Game
