#pragma once
// The states a battle unit's turn passes through in the unit action machine
// (UnitActionMachine.h): the common base UnitActionState and the five states that neither walk
// nor decide on their own: TurnStartState (prepares the turn and goes on by the turn's kind),
// DecisionState (the pre-action step, the wait for a player command, then manual or automatic
// control), ArrivalState (the action entry of the cell the unit stands on), TargetActionState
// (the action on the unit's target) and SettleState (waits until every unit is ready again). The
// walking states are in MoveState.h, the automatic decisions in DecisionStates.h.
//
//     state->SetUnit(unit);          // the machine sets the unit before the state becomes current
//     state->Update();               // once per frame; the state ends by invoking a callback
//
// A state never makes another state current: it ends by invoking one of its callbacks, each an
// operation of the machine (the machine wires them at construction). Pause and resume by state:
//
//     state                                   Pause (callback)                 Resume
//     TurnStart, Decision, moves, Combat      paused, lock, keep callback      unpaused, unlock
//     TargetAction                            paused, keep callback, lock      unpaused, run the kept
//                                                                              callback once, unlock
//     Arrival                                 paused (nothing kept, no lock)   unpaused
//     Settle                                  paused, no wait, keep, lock      unpaused, wait, unlock
//
// The lock is the action sequencer's counted lock (ActionSequencer::Lock with no callback,
// Unlock). The owner is the play controller (IActionStage, ActionStage.h). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class BattleUnit;
class CellAction;

using UnitCallback = cv::Delegate<void(BattleUnit*)>;
using UnitTargetCallback = cv::Delegate<void(BattleUnit*, BattleUnit*)>;
using ApproachCallback = cv::Delegate<void(BattleUnit*, BattleUnit*, GridCell)>;
using CellCallback = cv::Delegate<void(BattleUnit*, GridCell)>;
using ResumeHandler = cv::Delegate<void()>;

class UnitActionState : public System::Object
{
public:
    IActionStage* Owner = nullptr;
    UnitCallback* Done = nullptr;
    BattleUnit* Unit = nullptr;
    bool Paused = false;
    ResumeHandler* ResumeCallback = nullptr;

    virtual void Update() = 0;
    virtual void Pause(ResumeHandler* callback);
    virtual void Resume();
    virtual void SetUnit(BattleUnit* unit) { Unit = unit; }
    // The machine leaves the state (another becomes current): nothing but for the walks.
    virtual void Leave() {}
    // "[" + the unit's sequence entry name (its scene name without one) + "]", then each class's
    // own text; "[no unit]" without a unit.
    virtual cv::Str ToString();

    void CopyPauseFrom(UnitActionState* other);
    void RunResumeCallback();
    // The first of the unit's action entries on its cell; null when none.
    static CellAction* EntryAtUnitCell(BattleUnit* unit);
    // The name ToString shows for a unit: its sequence entry's, else its scene name.
    static cv::Str NameOf(BattleUnit* unit);

    CV_CLASS(UnitActionState, System::Object, CV_NONSERIALIZED(Owner, Done, Unit, Paused, ResumeCallback));

protected:
    // The lock forms of Pause and Resume most states share.
    void PauseLocked(ResumeHandler* callback);
    void ResumeLocked();
};

class TurnStartState final : public UnitActionState
{
public:
    // The turn waits this long (seconds) before a kind-7 turn applies its pending action.
    static constexpr float kPendingActionDelay = 0.08f;

    UnitCallback* OnPrepared = nullptr;
    UnitTargetCallback* OnActOn = nullptr;
    int32_t Kind = 0;
    float Elapsed = 0;

    void SetKind(int32_t kind)
    {
        Kind = kind;
        Elapsed = 0;
    }
    void Update() override;
    void Pause(ResumeHandler* callback) override { PauseLocked(callback); }
    void Resume() override { ResumeLocked(); }
    cv::Str ToString() override;

    CV_CLASS(TurnStartState, UnitActionState, CV_NONSERIALIZED(OnPrepared, OnActOn, Kind, Elapsed));

private:
    void PrepareTurn();
};

class DecisionState final : public UnitActionState
{
public:
    // The label of a unit that decides through the support decision.
    static constexpr char16_t kSupportLabel[] = u"support";

    UnitCallback* OnManual = nullptr;
    UnitCallback* OnAutomatic = nullptr;
    UnitCallback* OnSpecial = nullptr;
    bool WaitedOnce = false;
    // The unit's turn-end handler (OnUnitChanged), made once.
    UnitCallback* UnitChanged = nullptr;

    void SetUnit(BattleUnit* unit) override;
    void Update() override;
    void Pause(ResumeHandler* callback) override { PauseLocked(callback); }
    void Resume() override { ResumeLocked(); }
    cv::Str ToString() override;
    // Automatic control for the enemy side, a ready scripted event, a disabling status or an
    // enemy-driven unit; manual control otherwise. Resumes this state when it is paused.
    void Dispatch(BattleUnit* unit);
    // The unit's turn-end chain is over: a unit out of play ends its turn.
    void OnUnitChanged(BattleUnit* unit);

    CV_CLASS(DecisionState, UnitActionState, CV_NONSERIALIZED(OnManual, OnAutomatic, OnSpecial, WaitedOnce, UnitChanged),
             CV_METHODS(OnUnitChanged));
};

class ArrivalState final : public UnitActionState
{
public:
    UnitTargetCallback* OnActOn = nullptr;
    bool Enabled = true;

    void Update() override;
    void Pause(ResumeHandler*) override { Paused = true; }
    void Resume() override { Paused = false; }
    cv::Str ToString() override;

    CV_CLASS(ArrivalState, UnitActionState, CV_NONSERIALIZED(OnActOn, Enabled));
};

class TargetActionState final : public UnitActionState
{
public:
    UnitCallback* OnStrike = nullptr;
    UnitCallback* OnActed = nullptr;

    void Update() override;
    void Pause(ResumeHandler* callback) override;
    void Resume() override;
    cv::Str ToString() override;

    CV_CLASS(TargetActionState, UnitActionState, CV_NONSERIALIZED(OnStrike, OnActed));
};

class SettleState final : public UnitActionState
{
public:
    // Updates waited for every unit to be ready before the turn ends anyway.
    static constexpr int32_t kMaxWaitFrames = 1199;

    bool DoneFlag = false;
    int32_t Frames = 0;
    BattleUnit* BusyUnit = nullptr;
    bool WaitEnabled = true;

    void SetUnit(BattleUnit* unit) override;
    void Update() override;
    void Pause(ResumeHandler* callback) override;
    void Resume() override;
    cv::Str ToString() override;

    CV_CLASS(SettleState, UnitActionState, CV_NONSERIALIZED(DoneFlag, Frames, BusyUnit, WaitEnabled));
};
}  // namespace Game
