/*
 * Implements the states of a unit's turn: its start, the decision, arrival, the action on a target
 * and settling, over a base that handles pausing and the describing text. An Update either
 * returns, to be asked again in a later frame, or invokes a callback that moves the turn on. Owner
 * tells the states whether the battle lets them proceed, and the unit carries what they share,
 * such as Ready, StepCount and its action entries. Ready links the units' turns, since settling
 * waits until the listed units have it set.
 */
#include "Game/Battle/Flow/UnitActionState.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/CellAction.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// --- the base ------------------------------------------------------------------------------------

void UnitActionState::Pause(ResumeHandler* callback)
{
    // Pausing stops nothing by itself: it works because the states' Update methods test this flag
    // and return.
    Paused = true;
    ResumeCallback = callback;
}
// Leaves ResumeCallback stored without running it; TargetActionState::Resume is the one that runs
// it.
void UnitActionState::Resume() { Paused = false; }

// Needs ResumeLocked as its counterpart: the base Resume would clear Paused but leave the
// sequencer locked.
void UnitActionState::PauseLocked(ResumeHandler* callback)
{
    Paused = true;
    ActionSequencer::get_Instance()->Lock(nullptr);
    ResumeCallback = callback;
}
void UnitActionState::ResumeLocked()
{
    Paused = false;
    ActionSequencer::get_Instance()->Unlock();
}

cv::Str UnitActionState::NameOf(BattleUnit* unit)
{
    if (unit == nullptr)
        return cv::EmptyString();
    if (SequenceEntry* entry = unit->get_SequenceEntry(); entry != nullptr)
        return entry->DisplayName;
    return unit->GetDisplayName();
}

cv::Str UnitActionState::ToString()
{
    if (Unit == nullptr)
        return CV_LIT(u"[no unit]");
    return cv::Concat({CV_LIT(u"["), NameOf(Unit), CV_LIT(u"]")});
}

void UnitActionState::CopyPauseFrom(UnitActionState* other)
{
    if (other == nullptr)
        return;
    Paused = other->Paused;
    ResumeCallback = other->ResumeCallback;
}

void UnitActionState::RunResumeCallback()
{
    ResumeHandler* callback = ResumeCallback;
    if (callback == nullptr)
        return;
    // Cleared before the call, so the callback runs once, and a new one stored by a pause inside
    // it is not wiped out.
    ResumeCallback = nullptr;
    callback->Invoke();
}

// The first matching entry wins. The result is null when the unit has no entries or none on its
// cell, so callers have to test it.
CellAction* UnitActionState::EntryAtUnitCell(BattleUnit* unit)
{
    if (unit->Actions == nullptr)
        return nullptr;
    for (CellAction* entry : *unit->Actions)
        if (entry != nullptr && entry->cell == unit->get_Cell())
            return entry;
    return nullptr;
}

// --- turn start -----------------------------------------------------------------------------------

cv::Str TurnStartState::ToString()
{
    return cv::Concat({UnitActionState::ToString(), CV_LIT(u" turn start "), cv::Format(CV_LIT(u"{0}"), Kind)});
}

void TurnStartState::Update()
{
    if (Paused || !Owner->IsBattleRunning() || Owner->IsSpecialActionActive())
        return;
    Unit->WalkPending = false;
    if (Kind == 0)
    {
        // Every effect is ticked, from the last to the first (an expiring one leaves the list).
        bool skipped = false;
        for (int32_t i = Unit->effects->get_Count() - 1; i >= 0; --i)
        {
            // One tick may remove several effects, which leaves the index past the end. If the
            // tick at index 4 of five effects removes three, indices 3 and 2 are passed over and
            // the loop goes on at 1.
            if (i >= Unit->effects->get_Count())
                continue;
            // A result of 1 costs the unit its turn, but the loop goes on so that the remaining
            // effects are ticked too.
            if ((*Unit->effects)[i]->Tick(0) == 1)
                skipped = true;
        }
        if (skipped)
        {
            if (Owner->ShowsSkippedTurn() && Unit->GetTeamCode() == BattleUnit::TeamPlayer)
                Owner->ShowSkippedTurnMessage(Unit);
            // Settling waits for units that are not Ready; a skipped unit without the flag would
            // hold up the others until their frame limit.
            Unit->Ready = true;
            Done->Invoke(Unit);
            return;
        }
    }
    // Applies to every kind. A unit of kind 0 has had its effects ticked by the time its turn ends
    // here.
    if (!Unit->KeepSequenceEntry)
    {
        Done->Invoke(Unit);
        return;
    }
    // Kind 0 has no case of its own: after its effects it reaches the default and gets a full
    // turn, as does any other kind not listed.
    switch (Kind)
    {
    case 1:
        if (Unit->SecondTarget == nullptr)
            Done->Invoke(Unit);
        else
            OnActOn->Invoke(Unit, Unit->SecondTarget);
        return;
    case 2:
    case 4:
        OnActOn->Invoke(Unit, Unit->Partner);
        return;
    case 5:
    case 8:
        Done->Invoke(Unit);
        return;
    case 7:
        // Paused frames return at the top of Update and so do not count towards the delay.
        Elapsed += Owner->GetFrameTime();
        if (Elapsed <= kPendingActionDelay)
            return;
        // The pending passive action lands on the targets it was given.
        if (Unit->PendingAction != nullptr)
            Unit->PendingAction->ApplyToTargets();
        Done->Invoke(Unit);
        return;
    default:
        PrepareTurn();
        return;
    }
}

void TurnStartState::PrepareTurn()
{
    // Blocked cells and move points are refreshed before the entries are built, and the entries
    // are drawn only once they exist.
    Owner->ApplyCellHazard(Unit);
    Owner->RefreshBlockedCells(Unit);
    Unit->ClearTargetCandidates();
    Unit->MovePoints = Unit->ComputeMovePoints();
    Owner->BuildActionEntries(Unit, true);
    Unit->RaiseKind3(true);
    // DecisionState works off the pending turn-end handlers before it decides anything.
    Unit->QueueTurnEndHandlers();
    Owner->UpdateUnitPanel(Unit);
    Owner->DrawActionEntries(Unit);
    OnPrepared->Invoke(Unit);
    // The machine copied the pause into the next state: this one is free again.
    if (Paused)
        Resume();
}

// --- decision -------------------------------------------------------------------------------------

cv::Str DecisionState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" decision")}); }

void DecisionState::SetUnit(BattleUnit* unit)
{
    Unit = unit;
    WaitedOnce = false;
    if (unit == nullptr)
        return;
    // One handler serves every unit the state decides for.
    if (UnitChanged == nullptr)
        UnitChanged = cv::Bind<&DecisionState::OnUnitChanged>(this);
    unit->TurnEndDone = UnitChanged;
}

// A unit that is no longer kept in the sequence ends its turn here; for any other unit nothing
// happens and Update carries on with the decision.
void DecisionState::OnUnitChanged(BattleUnit* unit)
{
    if (!unit->KeepSequenceEntry)
        Done->Invoke(unit);
}

void DecisionState::Update()
{
    if (Paused)
        return;
    // Continues the handlers once per frame; no decision is made while any is pending.
    if (Unit->GetPendingTurnEndHandlerCount() >= 1)
    {
        Unit->ContinueTurnEnd();
        return;
    }
    SequenceEntry* entry = Unit->get_SequenceEntry();
    if (OnSpecial != nullptr && entry != nullptr && entry->Label == cv::Str(CV_LIT(kSupportLabel)))
    {
        OnSpecial->Invoke(Unit);
        return;
    }
    if (Unit->GetHp() <= 0)
    {
        Done->Invoke(Unit);
        return;
    }
    // Such a unit skips the special activation below and is dispatched as soon as no special
    // action is active.
    if (Unit->HasStatusCode6())
    {
        if (!Owner->IsSpecialActionActive())
            Dispatch(Unit);
        return;
    }
    if (Unit->GetTeam())
    {
        if (Owner->IsSpecialActionActive())
            return;
        // StepCount 0 means that no activation has been tried, and 2 that the unit may be
        // dispatched. A failed try sets 2, and the dispatch follows in a later frame. After a
        // successful one the unit stays at 1, and this method does not move it on from there.
        if (Unit->StepCount == 0)
        {
            if (Owner->TryStartSpecialActivation(Unit))
            {
                Unit->StepCount = 1;
                Owner->ContinueSpecialActivation(Unit);
            }
            else
                Unit->StepCount = 2;
            return;
        }
        if (Unit->StepCount == 2)
            Dispatch(Unit);
        return;
    }
    if (Owner->TakesUnit(Unit))
    {
        if (Owner->IsSpecialActionActive())
            return;
        if (Unit->StepCount == 2)
            Dispatch(Unit);
        else if (Unit->StepCount == 0)
        {
            // The activation is not tried while this animation state lasts; the count stays at 0,
            // so the test is repeated in the next frame.
            if (Owner->GetAnimationState(Unit) == HashedNames::Get(HashedNames::kHitAgain))
                return;
            if (Owner->TryStartSpecialActivation(Unit))
                return;
            Unit->StepCount = 2;
        }
        return;
    }
    if (Owner->IsSpecialActionActive())
        return;
    // A unit that fails all these tests is left waiting without a callback; its command arrives
    // through UnitActionMachine::CommandUnit, which calls Dispatch.
    if (Unit->GetTeamCode() == BattleUnit::TeamExtraAlly || Unit->IsEnemy || Owner->IsEventReady() ||
        Unit->HasDisablingStatus())
        Dispatch(Unit);
    else
        WaitedOnce = true;
}

void DecisionState::Dispatch(BattleUnit* unit)
{
    const bool automatic = unit->GetTeam() || Owner->IsEventReady() || unit->HasDisablingStatus() || unit->IsEnemy;
    (automatic ? OnAutomatic : OnManual)->Invoke(unit);
    // The callback has to come first, because transitions such as ToCombatDecision copy the pause
    // from this state. Afterwards the flag is cleared here so that it does not hold up the next
    // unit.
    if (Paused)
        Resume();
}

// --- arrival --------------------------------------------------------------------------------------

cv::Str ArrivalState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" arrival")}); }

void ArrivalState::Update()
{
    if (Paused)
        return;
    if (CellAction* entry = EntryAtUnitCell(Unit))
    {
        if (entry->kind >= 11 && entry->kind <= 30)
            Unit->RaiseKind26(entry);
        entry->Consume();
        // The entry is read again after Consume, so Consume has to leave the entry and its units
        // usable.
        if (entry->units != nullptr && entry->units->get_Count() > 0)
        {
            OnActOn->Invoke(Unit, entry->FirstUnit());
            return;
        }
    }
    // Set before Done, which leads to settling, where a unit that is not Ready is waited for.
    Unit->Ready = true;
    Done->Invoke(Unit);
}

// --- target action --------------------------------------------------------------------------------

cv::Str TargetActionState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" target action")}); }

void TargetActionState::Pause(ResumeHandler* callback)
{
    Paused = true;
    ResumeCallback = callback;
    ActionSequencer::get_Instance()->Lock(nullptr);
}
void TargetActionState::Resume()
{
    Paused = false;
    // Runs while the sequencer is still locked but Paused is already false, so the callback sees
    // the state as running.
    RunResumeCallback();
    ActionSequencer::get_Instance()->Unlock();
}

void TargetActionState::Update()
{
    if (Paused || Owner->IsSpecialActionActive())
        return;
    if (CellAction* entry = EntryAtUnitCell(Unit))
    {
        // For these kinds consuming the entry takes the place of the strike.
        if (entry->kind == 8 || entry->kind == 9)
        {
            entry->Consume();
            OnActed->Invoke(Unit);
            return;
        }
        if (entry->kind >= 10 && entry->kind <= 30)
        {
            // The turn goes on through the handlers of the entry's event.
            Unit->RaiseKind26(entry);
            // No callback is invoked, so this state stays current and is updated again next frame
            // unless a handler has moved the turn on.
            entry->Consume();
            return;
        }
    }
    // Reached without an entry under the unit, or with a kind below 8 or above 30. Both callbacks
    // run in the same frame; waiting for the animation is left to the settle state.
    OnStrike->Invoke(Unit);
    OnActed->Invoke(Unit);
}

// --- settle ---------------------------------------------------------------------------------------

cv::Str SettleState::ToString()
{
    return cv::Concat({UnitActionState::ToString(), CV_LIT(u" settle, frames "), cv::Format(CV_LIT(u"{0}"), Frames),
                       CV_LIT(u", waiting for "), NameOf(BusyUnit)});
}

void SettleState::SetUnit(BattleUnit* unit)
{
    Unit = unit;
    Frames = 0;
    BusyUnit = nullptr;
}

void SettleState::Pause(ResumeHandler* callback)
{
    Paused = true;
    WaitEnabled = false;
    ResumeCallback = callback;
    ActionSequencer::get_Instance()->Lock(nullptr);
}
void SettleState::Resume()
{
    Paused = false;
    WaitEnabled = true;
    ActionSequencer::get_Instance()->Unlock();
}

void SettleState::Update()
{
    if (Paused || !WaitEnabled)
        return;
    const int32_t frames = Frames;
    Frames = frames + 1;
    // Limits the wait: the first kMaxWaitFrames updates may wait, and the one after them ends the
    // turn even if some unit is still not Ready. A unit no longer kept in the sequence does not
    // wait at all.
    if (frames < kMaxWaitFrames && Unit->KeepSequenceEntry)
    {
        bool allIdle = true;
        BattleUnitList* list = BattleUnitList::get_Instance();
        for (cv::List<BattleUnit*>* side : {list->PlayerUnits, list->EngagedEnemies})
            for (BattleUnit* unit : *side)
                if (!unit->Ready)
                {
                    // The loops do not stop at the first busy unit, so the last one found is kept,
                    // for ToString to name.
                    BusyUnit = unit;
                    allIdle = false;
                }
        // The animation is asked about only when every listed unit is Ready.
        if (!allIdle || !Owner->IsAnimationSettled(Unit))
            return;
    }
    Done->Invoke(Unit);
}
}  // namespace Game
