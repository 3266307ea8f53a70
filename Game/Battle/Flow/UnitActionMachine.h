#pragma once
// The unit action machine: it drives one battle unit's turn at a time through its states (turn
// start, decision, the walk, the automatic decisions, arrival, the action on a target, settling).
// The play controller owns one machine and hands units to it; the machine's routine, a coroutine
// on the play controller, advances the current state once per rendered frame, the first time in
// the frame it starts, and ends by itself in the first frame without a current state.
//
//     auto* machine = Game::UnitActionMachine::Make(play);   // states wired, TurnStart current
//     machine->StartTurn(unit, 0, true);                     // turn kind 0; the routine starts
//     ...                                                    // frames: one Update each
//     machine->CommandUnit(unit, target, entry);             // a player's command
//
// The states never call each other: each ends through a callback, and the callbacks are this
// machine's transitions (the strike is the play controller's):
//
//     state            Done       callbacks
//     TurnStart        EndTurn    OnPrepared ToDecision, OnActOn ActOn
//     Decision         EndTurn    OnManual ToMove, OnAutomatic ToCombatDecision,
//                                 OnSpecial ToSupportDecision
//     CombatDecision   EndTurn    OnApproach Approach, OnMoveToCell MoveToCell,
//                                 OnAct ActOnCurrentTarget, OnWait ToArrival
//     SupportDecision  ToArrival  OnApproach Approach, OnAct ActOnCurrentTarget
//     Move             EndTurn    OnStopped ToArrival, OnArrived ToArrival
//     Arrival          ToSettle   OnActOn ActOn
//     TargetAction     ToArrival  OnStrike the stage's Strike, OnActed ToSettle
//     Settle           EndTurn
//
// BeginUnit and CommandUnit share a re-entry guard (Beginning): a player unit's BeginUnit leaves
// it set and starts nothing until its CommandUnit, and a second BeginUnit meanwhile does nothing.
// A command on a swap entry (kind 8) uses the entry first; when that ended the turn (a place
// exchange does), the command frees the guard and starts nothing more.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/DecisionStates.h"
#include "Game/Battle/Flow/FrameRoutine.h"
#include "Game/Battle/Flow/MoveState.h"
#include "Game/Battle/Flow/UnitActionState.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class UnitActionMachine;

// The machine's per-frame routine (FrameRoutine.h): each step updates the current state once; the
// routine ends in the first step without one (the machine's Routine is then null).
class UnitActionRoutine final : public FrameRoutine
{
public:
    UnitActionMachine* Machine = nullptr;

    bool StepOnce(bool first) override;

    CV_CLASS(UnitActionRoutine, FrameRoutine, CV_NONSERIALIZED(Machine));
};

class UnitActionMachine final : public System::Object
{
public:
    IActionStage* Host = nullptr;
    IActionStage* Controller = nullptr;
    System::Object* MapObject = nullptr;
    TurnStartState* TurnStart = nullptr;
    DecisionState* Decision = nullptr;
    CombatDecisionState* CombatDecision = nullptr;
    SupportDecisionState* SupportDecision = nullptr;
    MoveState* Move = nullptr;
    SettleState* Settle = nullptr;
    ArrivalState* Arrival = nullptr;
    TargetActionState* TargetAction = nullptr;
    bool AwaitingCommand = true;
    UnitActionState* Current = nullptr;
    BattleUnit* TurnUnit = nullptr;
    UnitActionRoutine* Routine = nullptr;
    bool Beginning = false;
    // The cells around an approach's goal, refilled for each approach.
    cv::List<GridCell>* ApproachCells = nullptr;

    // The eight states, wired, each owned by the controller; TurnStart current; the routine is not
    // started. The controller hosts the routine.
    static UnitActionMachine* Make(IActionStage* controller);

    void BeginUnit(BattleUnit* unit);
    void StartTurn(BattleUnit* unit, int32_t kind, bool enabled);
    void CommandUnit(BattleUnit* unit, BattleUnit* target, CellAction* entry);
    void EndTurn(BattleUnit* unit);
    void Reset();
    void PauseCurrent();
    void ResumeCurrent();
    void ReturnToTurnStart() { SetState(TurnStart); }
    bool IsBusy();
    bool IsDeciding() { return Current != nullptr && Current == Decision; }
    BattleUnit* FindTarget(BattleUnit* unit, cv::List<BattleUnit*>* candidates);
    // The current state's text; "idle" without one.
    cv::Str DescribeCurrent();
    bool FinishCurrent();
    // Allies never block a route search: the list is not read.
    void SetBlockedCells(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents, cv::List<GridCell>* tiles);
    void OnUnitDone(BattleUnit* unit);
    UnitActionState* get_Current() const { return Current; }
    bool get_Beginning() const { return Beginning; }

    // The transitions (the states' callbacks).
    void ToDecision(BattleUnit* unit);
    void ToCombatDecision(BattleUnit* unit);
    void ToSupportDecision(BattleUnit* unit);
    void ToMove(BattleUnit* unit);
    void ToSettle(BattleUnit* unit);
    void ToSettleAlt(BattleUnit* unit) { ToSettle(unit); }
    void ToArrival(BattleUnit* unit);
    void ToArrivalMarked(BattleUnit* unit);
    void ActOn(BattleUnit* unit, BattleUnit* target);
    void ActOnCurrentTarget(BattleUnit* target);
    void Approach(BattleUnit* unit, BattleUnit* target, GridCell cell);
    void MoveToCell(BattleUnit* unit, GridCell cell);
    void MoveToCellIgnoringTarget(BattleUnit* unit, BattleUnit* ignored, GridCell cell);

    void SetState(UnitActionState* next);
    void StartRoutine();
    // The target action's strike: the controller's.
    void StrikeTarget(BattleUnit* unit) { Controller->Strike(unit); }

    CV_CLASS(UnitActionMachine, System::Object,
             CV_NONSERIALIZED(Host, Controller, MapObject, TurnStart, Decision, CombatDecision, SupportDecision, Move,
                              Settle, Arrival, TargetAction, AwaitingCommand, Current, TurnUnit, Routine, Beginning,
                              ApproachCells),
             CV_METHODS(ToDecision, ToCombatDecision, ToSupportDecision, ToMove, ToSettle, ToSettleAlt, ToArrival,
                        ToArrivalMarked, ActOn, ActOnCurrentTarget, Approach, MoveToCell, MoveToCellIgnoringTarget,
                        EndTurn, StrikeTarget));

private:
    void CopyPause(UnitActionState* target);
    void PrepareMove(BattleUnit* unit, GridCell cell);
    GridCell RefineApproach(BattleUnit* unit, GridCell cell);
};
}  // namespace Game
