#pragma once
// The automatic decisions of the unit action machine: what a unit does on its turn without a
// player's command. CombatDecisionState acts on its combat target when it is in reach, approaches
// it, or approaches the nearest opponent; SupportDecisionState acts on the ally with the lowest
// hit points; MarkerDecisionState moves to the cell of one of the unit's action entries. A
// decision never moves or acts itself: it invokes a callback the machine turns into the next
// state (OnAct, OnApproach, OnMoveToCell, OnWait or Done).
//
//     combat->SetUnit(unit);
//     combat->Prepare();              // Units := the unit's opponents
//     combat->Update();               // one callback
//
// Searches scan in list order with a strict comparison from their starting bound, so the earlier
// unit wins a tie: the combat target and the nearest unit (Manhattan distance, bound 10000), the
// nearest ally (1000), the lowest hit points (9999999). The marker decision keeps the later entry
// of equal distance (bound 999). A decision with nothing to act on waits: a unit whose action
// entries are missing or empty, or that has no opponent left, gets OnWait (combat) or Done
// (marker), never a look past the end of a list. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/UnitActionState.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class CombatDecisionState : public UnitActionState
{
public:
    // The character whose units follow the pair rules of the decisions.
    static constexpr int32_t kPairCharacterId = 101025;

    cv::List<BattleUnit*>* Units = nullptr;
    ApproachCallback* OnApproach = nullptr;
    CellCallback* OnMoveToCell = nullptr;
    UnitCallback* OnAct = nullptr;
    UnitCallback* OnWait = nullptr;

    CombatDecisionState() { Units = cv::New<cv::List<BattleUnit*>>(); }

    void Update() override;
    void Pause(ResumeHandler* callback) override { PauseLocked(callback); }
    void Resume() override { ResumeLocked(); }
    cv::Str ToString() override;
    virtual void Prepare();

    BattleUnit* NearestUnitTo(GridCell cell);
    // The unit's target: its status's source under status 6; else the nearest unmarked opponent
    // (with inReachOnly, among those in its area only), the Partner when none (not with
    // inReachOnly).
    static BattleUnit* FindCombatTarget(BattleUnit* unit, bool inReachOnly);
    static BattleUnit* NearestAlly(BattleUnit* unit);
    // The record id of the unit's character view; 0 without one.
    static int32_t RecordIdOf(BattleUnit* unit);

    CV_CLASS(CombatDecisionState, UnitActionState, CV_NONSERIALIZED(Units, OnApproach, OnMoveToCell, OnAct, OnWait));

protected:
    void Wait();
    // A paused decision or one during a special action holds (true); a unit out of play ends its
    // turn (Done, true).
    bool HoldsOrLeaves();
};

class SupportDecisionState final : public CombatDecisionState
{
public:
    void Update() override;
    cv::Str ToString() override;
    // Units := the unit's allies that are no extra units.
    void Prepare() override;
    BattleUnit* LowestHpUnit();

    CV_CLASS(SupportDecisionState, CombatDecisionState);
};

class MarkerDecisionState final : public CombatDecisionState
{
public:
    void Update() override;
    cv::Str ToString() override;

    CV_CLASS(MarkerDecisionState, CombatDecisionState);
};
}  // namespace Game
