// The play controller as the passive skills' stage: the turn-order requests go to the action
// sequencer, a sweep over opponents and the place-exchange walks run as the controller's routines.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Server/Stores/HashedNames.h"

namespace Game
{
namespace
{
// The source faces and strikes each listed unit in turn while the sequencer starts nothing; the
// list is emptied as the sweep goes.
cv::Coroutine OpponentSweepSteps(PlayController* owner, BattleUnit* source, cv::List<BattleUnit*>* units)
{
    // The sequencer stays locked from here until ReleaseSweepHold. sweepHolds records that this
    // controller owes an unlock, so OnDestroy can still give the lock back if the sweep is cut
    // short.
    ActionSequencer::get_Instance()->Lock(nullptr);
    ++owner->sweepHolds;
    const int32_t strike = HashedNames::Get(HashedNames::kHit);
    while (units->get_Count() > 0)
    {
        BattleUnit* target = (*units)[0];
        // The entry leaves the list before it is used, so a null entry is dropped as well and the
        // loop still comes to its end.
        units->RemoveAt(0);
        if (target == nullptr)
            continue;
        source->set_Partner(target);
        source->PlayStateHash(strike, false);
        // The steps of the turn towards the target are passed on one by one, so the next target is
        // taken up only when this one's steps have run out.
        for (auto* steps = owner->attacks.TurnToPartner(source, target, strike).AsEnumerator(); steps->MoveNext();)
            co_yield steps->get_Current();
    }
    owner->attacks.ReleaseSweepHold();
}
}  // namespace

// Gives back one sweep's lock. Without a counted hold it does nothing, so a surplus call cannot
// undo a lock that belongs to somebody else.
void PlayAttacks::ReleaseSweepHold()
{
    if (play.sweepHolds <= 0)
        return;
    --play.sweepHolds;
    ActionSequencer::get_Instance()->Unlock();
}

// A sweep that is stopped midway does not reach its own release, so the locks still counted are
// given back here. Each pass lowers sweepHolds by one, which ends the loop.
void PlayController::OnDestroy()
{
    while (sweepHolds > 0)
        attacks.ReleaseSweepHold();
}

bool PlayAttacks::TryQueueSecondTarget(BattleUnit* source, BattleUnit* target)
{
    if (source == nullptr || target == nullptr)
        cv::ThrowNullReference();
    // The target must stand in the area laid around the source's own cell. A refused request
    // changes nothing on the source and queues nothing.
    cv::List<GridCell>* area = BattleCalc::get_Instance()->GetArea(source->AreaCode, source->get_Cell());
    if (area == nullptr || !area->Contains(target->get_Cell()))
        return false;
    source->SecondTarget = target;
    ActionSequencer::get_Instance()->Enqueue(source->get_SequenceEntry(), 1);
    return true;
}

void PlayController::QueuePendingAction(BattleUnit* source, Passive::SkillAction* action)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    source->PendingAction = action;
    ActionSequencer::get_Instance()->Enqueue(source->get_SequenceEntry(), 7);
}

void PlayController::QueueFollowUp(BattleUnit* source, BattleUnit* target, int32_t count)
{
    // This test comes before the null check: with no acting unit to queue behind, the request is
    // dropped quietly, even for a null source.
    if (actingUnit == nullptr)
        return;
    if (source == nullptr)
        cv::ThrowNullReference();
    source->set_Partner(target);
    source->PendingCount = count;
    ActionSequencer::get_Instance()->EnqueueRelative(actingUnit->get_SequenceEntry(), source->get_SequenceEntry(), 4);
}

void PlayController::StartOpponentSweep(BattleUnit* source, cv::List<BattleUnit*>* units)
{
    if (source == nullptr || units == nullptr)
        cv::ThrowNullReference();
    ++passiveSweeps;
    StartCoroutine(PlayRoutine::Make(OpponentSweepSteps(this, source, units)));
}

void PlayAttacks::StartPassiveWalk(BattleUnit* unit, SequenceEntry* entry)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ++play.passiveWalks;
    // The destination is copied to moveTarget before the walk is created. An entry is finished
    // through the walk's callback; without an entry the walk gets no callback.
    unit->moveTarget = unit->WalkDestination;
    play.StartCoroutine(play.attacks.CreateWalkToTarget(unit, 0.0f, entry != nullptr ? cv::Bind<&SequenceEntry::Finish>(entry) : nullptr));
}

void PlayController::UpdateUnitPanel(BattleUnit* unit)
{
    // Controller is tested before GetTeam is asked, and a unit whose GetTeam is true gets no
    // panel.
    if (unit == nullptr || !unit->KeepSequenceEntry || unit->Controller == nullptr || unit->GetTeam())
        return;
    if (unit->CurrentSlot < 0 || unit->GetSkillCountdown() > 0)
        return;
    ++unitPanelRefreshes;
    if (fieldMessages != nullptr)
        fieldMessages->ShowUnitInfo(unit);
}

// The field messages are brought up to date for both units before they walk.
void PlayController::StartSwapWalks(BattleUnit* owner, BattleUnit* ally, int32_t, SequenceEntry* entry)
{
    UpdateUnitPanel(owner);
    UpdateUnitPanel(ally);
    // Two walks start but one entry waits for them. It goes with the ally's walk alone, so that it
    // is finished once and not twice.
    attacks.StartPassiveWalk(owner, nullptr);
    attacks.StartPassiveWalk(ally, entry);
}

void PlayController::PlaySkill(BattleUnit*, cv::List<BattleUnit*>*, int32_t, int32_t, cv::Delegate<void()>* done)
{
    // No routine is started here: the play is counted and the caller's continuation runs at once,
    // before this method returns.
    ++passivePlays;
    if (done != nullptr)
        done->Invoke();
}

void PlayController::StartDisplaceWalk(BattleUnit*, BattleUnit* ally, SequenceEntry* entry) { attacks.StartPassiveWalk(ally, entry); }
}  // namespace Game
