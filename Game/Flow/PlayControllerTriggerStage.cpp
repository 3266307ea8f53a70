// The play controller as the stage of the battle's hooked triggers, strikes and cell effects
// (PlayController.h, "The hooked triggers' stage").
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Common/Localization.h"
#include "Game/Flow/FieldMessages.h"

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
    ShowDamageNumber(unit, number, kind);
}

void PlayController::MarkCells(cv::List<GridCell>* cells, int32_t kind) { HighlightCells(cells, kind); }

void PlayController::EndSkillStep()
{
    if (currentAction != nullptr && currentAction->IsFinished())
        EndAction(nullptr);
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
