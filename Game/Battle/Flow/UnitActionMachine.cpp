/*
 * Runs a unit's turn as a state machine: a routine updates the current state, and the state's
 * callbacks come back here as transitions that pass the unit on and change the state. Make wires
 * these callbacks, the begin and command operations feed units in, and EndTurn leaves the machine
 * idle. Current and Routine are the shared core: a null Current means idle, and a non-null Routine
 * means that no second one may start. Transitions that carry a pause over have to copy it before
 * they change the state.
 */
#include "Game/Battle/Flow/UnitActionMachine.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/CellAction.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
// --- the routine ----------------------------------------------------------------------------------

bool UnitActionRoutine::StepOnce(bool)
{
    VEXRA_ASSERT_MSG(Machine != nullptr, "the routine is started by its machine");
    // Clearing Routine lets a later StartRoutine create a new one; with the old pointer left in
    // place it would return early and nothing would be updated.
    if (Machine->Current == nullptr)
    {
        Machine->Routine = nullptr;
        return false;
    }
    // The state may replace Current during this call through a callback. The new state gets its
    // first Update in the next step, not in this one.
    Machine->Current->Update();
    return true;
}

// --- construction ---------------------------------------------------------------------------------

UnitActionMachine* UnitActionMachine::Make(IActionStage* controller)
{
    VEXRA_ASSERT_MSG(controller != nullptr, "the machine's routine runs on its controller");
    auto* machine = cv::New<UnitActionMachine>();
    machine->AwaitingCommand = true;
    machine->ApproachCells = cv::New<cv::List<GridCell>>();
    // Returns the pointer with its concrete type, so that each new state fits its typed field.
    const auto owned = [controller](auto* state) {
        state->Owner = controller;
        return state;
    };
    machine->TurnStart = owned(cv::New<TurnStartState>());
    machine->Decision = owned(cv::New<DecisionState>());
    machine->CombatDecision = owned(cv::New<CombatDecisionState>());
    machine->SupportDecision = owned(cv::New<SupportDecisionState>());
    machine->Move = owned(cv::New<MoveState>());
    machine->Settle = owned(cv::New<SettleState>());
    machine->Arrival = owned(cv::New<ArrivalState>());
    machine->TargetAction = owned(cv::New<TargetActionState>());

    auto* endTurn = cv::Bind<&UnitActionMachine::EndTurn>(machine);
    // The shared arrival and settle transitions.
    auto* toArrival = cv::Bind<&UnitActionMachine::ToArrival>(machine);
    auto* toSettle = cv::Bind<&UnitActionMachine::ToSettle>(machine);
    auto* actOn = cv::Bind<&UnitActionMachine::ActOn>(machine);
    auto* actOnCurrent = cv::Bind<&UnitActionMachine::ActOnCurrentTarget>(machine);
    auto* approach = cv::Bind<&UnitActionMachine::Approach>(machine);

    machine->TurnStart->Done = endTurn;
    machine->TurnStart->OnPrepared = cv::Bind<&UnitActionMachine::ToDecision>(machine);
    machine->TurnStart->OnActOn = actOn;
    machine->Decision->Done = endTurn;
    machine->Decision->OnManual = cv::Bind<&UnitActionMachine::ToMove>(machine);
    machine->Decision->OnAutomatic = cv::Bind<&UnitActionMachine::ToCombatDecision>(machine);
    machine->Decision->OnSpecial = cv::Bind<&UnitActionMachine::ToSupportDecision>(machine);
    machine->CombatDecision->Done = endTurn;
    machine->CombatDecision->OnApproach = approach;
    machine->CombatDecision->OnMoveToCell = cv::Bind<&UnitActionMachine::MoveToCell>(machine);
    machine->CombatDecision->OnAct = actOnCurrent;
    machine->CombatDecision->OnWait = toArrival;
    machine->SupportDecision->Done = toArrival;
    machine->SupportDecision->OnApproach = approach;
    machine->SupportDecision->OnAct = actOnCurrent;
    machine->Move->Done = endTurn;
    machine->Move->OnStopped = toArrival;
    machine->Move->OnArrived = toArrival;
    machine->Move->Destination = GridCell::Zero();
    machine->Arrival->Done = toSettle;
    machine->Arrival->OnActOn = actOn;
    machine->TargetAction->Done = toArrival;
    machine->TargetAction->OnStrike = cv::Bind<&UnitActionMachine::StrikeTarget>(machine);
    machine->TargetAction->OnActed = toSettle;
    machine->Settle->Done = endTurn;

    machine->Controller = controller;
    machine->Host = controller;
    // Current is still null here, so no state is left. TurnStart becomes current, but it gets a
    // unit only from StartTurn or BeginUnit.
    machine->SetState(machine->TurnStart);
    return machine;
}

// --- state changes and the routine ----------------------------------------------------------------

void UnitActionMachine::SetState(UnitActionState* next)
{
    // The old state's Leave runs while Current still points to it. Setting the state that is
    // already current also runs its Leave, and null makes the machine idle.
    if (Current != nullptr)
        Current->Leave();
    Current = next;
}

// Has to run before SetState, while Current is still the state being left; afterwards the target
// would copy from itself and the pause would be lost.
void UnitActionMachine::CopyPause(UnitActionState* target)
{
    if (Current != nullptr)
        target->CopyPauseFrom(Current);
}

void UnitActionMachine::StartRoutine()
{
    // A second routine would update the current state twice per frame.
    if (Routine != nullptr)
        return;
    // Routine and its Machine are set before the start: the first step reads Machine, and a turn
    // that ends in that step has to find Routine in order to stop it.
    Routine = cv::New<UnitActionRoutine>();
    Routine->Machine = this;
    Host->StartRoutine(Routine);
}

// --- the controller's operations ------------------------------------------------------------------

void UnitActionMachine::BeginUnit(BattleUnit* unit)
{
    VEXRA_ASSERT(unit != nullptr);
    if (Beginning)
        return;
    Beginning = true;
    // This branch needs no command, so it frees the guard before it returns. A state that is
    // already current is kept and just receives the unit; Decision is chosen only when the machine
    // is idle.
    if (unit->GetTeam())
    {
        if (Current == nullptr)
            SetState(Decision);
        Current->SetUnit(unit);
        StartRoutine();
        Beginning = false;
        return;
    }
    // A player unit waits for its command; CommandUnit goes on.
    if (Current == nullptr)
        SetState(TurnStart);
    Current->SetUnit(unit);
}

void UnitActionMachine::StartTurn(BattleUnit* unit, int32_t kind, bool enabled)
{
    if (!enabled)
        return;
    TurnStart->SetKind(kind);
    SetState(TurnStart);
    // ActOnCurrentTarget falls back on this unit when there is no current state. EndTurn and Reset
    // do not clear it, so it keeps naming the last unit started here.
    TurnUnit = unit;
    TurnStart->SetUnit(unit);
    StartRoutine();
}

void UnitActionMachine::CommandUnit(BattleUnit* unit, BattleUnit* target, CellAction* entry)
{
    VEXRA_ASSERT(unit != nullptr && entry != nullptr);
    AwaitingCommand = false;
    unit->MovePoints = 0;
    if (entry->kind == 8)
    {
        entry->Consume();
        // The entry's action ended the turn (a place exchange ends it at once): nothing of it is
        // left to walk or decide.
        if (Current == nullptr)
        {
            Beginning = false;
            return;
        }
    }
    // Destination and partner are stored before Dispatch, because Dispatch can go straight through
    // ToMove, which begins the walk.
    Move->Destination = entry->cell;
    unit->Partner = target;
    // After a BeginUnit the command is dispatched even if TurnStart is current, since the callback
    // itself switches the state, and the routine is then started to step the new one. Without a
    // BeginUnit it is dispatched only while Decision is current, for the unit held there; in any
    // other state just the values stored above remain.
    if (Beginning)
    {
        Decision->Dispatch(Current != nullptr ? Current->Unit : unit);
        StartRoutine();
        Beginning = false;
    }
    else if (IsDeciding())
        Decision->Dispatch(Decision->Unit);
}

void UnitActionMachine::EndTurn(BattleUnit* unit)
{
    VEXRA_ASSERT(unit != nullptr);
    // The machine is made idle before the unit's own EndTurn, so whatever that call sets off can
    // begin another turn. In the reverse order a new turn would find the old Routine, start none
    // of its own, and then lose its state to SetState(nullptr).
    SetState(nullptr);
    if (Routine != nullptr)
        Host->StopRoutine(Routine);
    Routine = nullptr;
    unit->EndTurn();
}

void UnitActionMachine::Reset()
{
    if (Routine != nullptr)
        Host->StopRoutine(Routine);
    SetState(nullptr);
    Routine = nullptr;
    for (UnitActionState* state : {static_cast<UnitActionState*>(TurnStart), static_cast<UnitActionState*>(CombatDecision),
                                   static_cast<UnitActionState*>(Move), static_cast<UnitActionState*>(Arrival),
                                   static_cast<UnitActionState*>(TargetAction), static_cast<UnitActionState*>(Settle)})
        state->Paused = false;
    // A paused settle state has WaitEnabled switched off as well, and its Update returns early
    // until both flags are restored.
    Settle->WaitEnabled = true;
}

void UnitActionMachine::PauseCurrent()
{
    // The null argument also drops a resume callback that an earlier pause stored.
    if (Current != nullptr)
        Current->Pause(nullptr);
}
void UnitActionMachine::ResumeCurrent()
{
    if (Current != nullptr)
        Current->Resume();
}

bool UnitActionMachine::IsBusy()
{
    return cv::As<MoveStateBase>(Current) != nullptr || cv::As<TargetActionState>(Current) != nullptr ||
           cv::As<SettleState>(Current) != nullptr;
}

// A combat target wins outright; the candidates matter only when there is none.
BattleUnit* UnitActionMachine::FindTarget(BattleUnit* unit, cv::List<BattleUnit*>* candidates)
{
    if (BattleUnit* target = CombatDecisionState::FindCombatTarget(unit, false))
        return target;
    BattleUnit* nearest = nullptr;
    // Candidates 100 or more cells away are ignored, and the first of equally near ones is kept:
    // distances 5, 3, 3 give the second candidate. Null is returned when none qualifies.
    int32_t best = 100;
    if (candidates != nullptr)
        for (BattleUnit* candidate : *candidates)
        {
            if (candidate == nullptr)
                continue;
            const int32_t distance = GridCell::ManhattanDistance(candidate->get_Cell(), unit->get_Cell());
            if (distance < best)
                best = distance, nearest = candidate;
        }
    return nearest;
}

cv::Str UnitActionMachine::DescribeCurrent()
{
    if (Current == nullptr)
        return CV_LIT(u"idle");
    return Current->ToString();
}

// Forces the current state out through its own Done, so the wiring in Make decides what follows:
// from Move the turn ends, from Arrival it goes on to Settle. Returns false when the machine is
// idle.
bool UnitActionMachine::FinishCurrent()
{
    if (Current == nullptr)
        return false;
    Current->Done->Invoke(Current->Unit);
    return true;
}

void UnitActionMachine::SetBlockedCells(cv::List<BattleUnit*>*, cv::List<BattleUnit*>* opponents,
                                        cv::List<GridCell>* tiles)
{
    Move->SetBlockedCells(nullptr, opponents, tiles);
}

void UnitActionMachine::OnUnitDone(BattleUnit* unit)
{
    if (Current != nullptr && Current == Settle)
        Settle->DoneFlag = false;
    Controller->EndUnitTurn(unit);
}

// --- transitions ----------------------------------------------------------------------------------

void UnitActionMachine::ToDecision(BattleUnit* unit)
{
    CopyPause(Decision);
    SetState(Decision);
    Decision->SetUnit(unit);
}

void UnitActionMachine::ToCombatDecision(BattleUnit* unit)
{
    CopyPause(CombatDecision);
    SetState(CombatDecision);
    CombatDecision->SetUnit(unit);
    // Prepare takes no unit, so the state has to have received it before this call.
    CombatDecision->Prepare();
    Controller->HideCommandMenus();
}

void UnitActionMachine::ToSupportDecision(BattleUnit* unit)
{
    CopyPause(SupportDecision);
    SetState(SupportDecision);
    SupportDecision->SetUnit(unit);
    SupportDecision->Prepare();
    Controller->HideCommandMenus();
}

void UnitActionMachine::ActOnCurrentTarget(BattleUnit* target)
{
    CopyPause(TargetAction);
    // The callback carries only the target, so the acting unit is read from the state being left.
    // After SetState, Current would be TargetAction itself.
    TargetAction->SetUnit(Current != nullptr ? Current->Unit : TurnUnit);
    SetState(TargetAction);
    if (TurnUnit != nullptr)
        TurnUnit->Partner = target;
    Controller->HideCommandMenus();
}

void UnitActionMachine::ActOn(BattleUnit* unit, BattleUnit* target)
{
    CopyPause(TargetAction);
    TargetAction->SetUnit(unit);
    SetState(TargetAction);
    // Turn kinds 2 and 4 pass the unit's own partner as the target, so for them this changes
    // nothing.
    unit->Partner = target;
    Controller->HideCommandMenus();
}

void UnitActionMachine::ToSettle(BattleUnit* unit)
{
    // SetUnit also restarts the settle state's frame count, so each entry gets the full waiting
    // time.
    Settle->SetUnit(unit);
    SetState(Settle);
}

void UnitActionMachine::ToMove(BattleUnit* unit)
{
    // Make does not set the map object on the move state, so it is handed over by the first walk
    // that finds none there; one already set is kept.
    if (Move->MapObject == nullptr)
        Move->MapObject = MapObject;
    Move->SetUnit(unit);
    // The ways into the walk differ in what Begin receives: the unit itself here, the target in
    // Approach and null in MoveToCell. In all three Begin runs while the previous state is still
    // current.
    Move->Begin(unit);
    SetState(Move);
}

void UnitActionMachine::PrepareMove(BattleUnit* unit, GridCell cell)
{
    if (Move->MapObject == nullptr)
        Move->MapObject = MapObject;
    unit->MovePoints = 0;
    // The zero cell stands for no goal: the destination then becomes the cell the unit is on.
    Move->Destination = cell == GridCell::Zero() ? unit->get_Cell() : cell;
}

GridCell UnitActionMachine::RefineApproach(BattleUnit* unit, GridCell cell)
{
    // The prepared destination is the fallback when no cell around the goal can be used.
    GridCell destination = Move->Destination;
    int32_t best = 100;
    BattleCalc::FillArea(ApproachCells, unit->AreaCode, cell);
    for (GridCell around : *ApproachCells)
    {
        // Tested before the blocked cells: a unit already standing on one of the area's cells
        // stays there, even if a usable cell was found earlier in the loop.
        if (around == unit->get_Cell())
            return around;
        if (Move->Blocked->Contains(around) || !Controller->HasTile(around))
            continue;
        // Nearness is the Manhattan distance, not the length of a route. Equal distances keep the
        // earlier cell: 4, 2, 2 selects the second.
        const int32_t distance = GridCell::ManhattanDistance(around, unit->get_Cell());
        if (distance < best)
            best = distance, destination = around;
    }
    return destination;
}

void UnitActionMachine::Approach(BattleUnit* unit, BattleUnit* target, GridCell cell)
{
    // PrepareMove has to come first, because RefineApproach takes the destination it stores both
    // as the goal and as the fallback. Without a target that destination is replaced by the unit's
    // own cell, so the unit stays where it is.
    PrepareMove(unit, cell);
    if (target != nullptr)
    {
        unit->Partner = target;
        Move->Destination = RefineApproach(unit, Move->Destination);
    }
    else
        Move->Destination = unit->get_Cell();
    Move->SetUnit(unit);
    Move->Begin(target);
    SetState(Move);
}

void UnitActionMachine::MoveToCell(BattleUnit* unit, GridCell cell)
{
    PrepareMove(unit, cell);
    Move->SetUnit(unit);
    Move->Begin(nullptr);
    SetState(Move);
}

void UnitActionMachine::MoveToCellIgnoringTarget(BattleUnit* unit, BattleUnit*, GridCell cell) { MoveToCell(unit, cell); }

void UnitActionMachine::ToArrival(BattleUnit* unit)
{
    // Stopped walks, finished walks and waits all end up here; the arrival state then looks at the
    // entry under the unit to choose between an action and settling.
    Arrival->SetUnit(unit);
    SetState(Arrival);
}

void UnitActionMachine::ToArrivalMarked(BattleUnit* unit)
{
    unit->FirstCommand = true;
    ToArrival(unit);
}
}  // namespace Game
