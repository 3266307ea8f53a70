// The play controller's closures (PlayClosures.h) and the unit snapshot the turn change takes.
#include "Game/Flow/Play/PlayClosures.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/CellAction.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/UserOptions.h"

namespace Game
{
namespace
{
// Cells compare as one 64-bit value: both halves equal.
bool SameCell(GridCell a, GridCell b) { return a.x == b.x && a.y == b.y; }
// The area pattern whose cells around a leading enemy's cell all count as its cells.
constexpr int32_t kLeadingEnemyPattern = 2;
}  // namespace

TappedEntryMatch* TappedEntryMatch::Make(GridCell at)
{
    // A new match object is made per query, so the cell stored here belongs to that query alone
    // and later taps cannot change it.
    auto* match = cv::New<TappedEntryMatch>();
    match->cell = at;
    return match;
}
bool TappedEntryMatch::Matches(CellAction* entry) { return SameCell(entry->cell, cell); }

DestinationMatch* DestinationMatch::Make(GridCell at)
{
    auto* match = cv::New<DestinationMatch>();
    match->cell = at;
    return match;
}
bool DestinationMatch::IsAt(CellAction* entry) { return SameCell(entry->cell, cell); }
bool DestinationMatch::IsOpenAt(CellAction* entry)
{
    // Kind 6 is accepted by itself, next to the kinds that OpenCode admits; an entry on another
    // cell fails before its kind is looked at.
    return SameCell(entry->cell, cell) && (entry->kind == 6 || OpenCode(entry->kind));
}

PathBlockCheck* PathBlockCheck::Make(GridCell at)
{
    auto* check = cv::New<PathBlockCheck>();
    check->cell = at;
    return check;
}
// The flag is raised but not lowered here, so one check object can be passed over a whole run of
// units and ends up true if at least one stood on the cell. A second query needs a fresh object
// from Make.
void PathBlockCheck::Visit(BattleUnit* unit)
{
    if (SameCell(unit->get_Cell(), cell))
        found = true;
}

bool MountRecordMatch::Matches(LevelCurveRecordA* record) { return record->level == value; }
bool ValueMatch::Matches(SkillRecord* record) { return record->id == value; }
bool IdMatch::Matches(CharacterRecord* record) { return record->id == value; }
bool NameMatch::Matches(CharacterRecord* record) { return cv::Str::Equals(record->nameKey, name); }

// The index pairs a unit with its slot in readyCells. With three cells, the unit at index 3 is not
// compared and cannot fail the check. allInPlace can only be lowered here, so a single unit off
// its cell or still moving decides the result for the whole pass.
void ReservedCellsCheck::Check(BattleUnit* unit, int32_t index)
{
    cv::List<GridCell>* cells = static_cast<PlayController*>(owner)->readyCells;
    if (cells != nullptr && index < cells->get_Count())
        if (!SameCell((*cells)[index], unit->get_Cell()) || !unit->MotionEnded)
            allInPlace = false;
    // Cleared for units without a reserved cell too. The flag is consumed by the check, so a later
    // pass counts a unit as arrived only if its motion has ended again since.
    unit->MotionEnded = false;
}
void ReservedCellsCheck::ResetWait() { static_cast<PlayController*>(owner)->stallCount = 0; }

void UnitSnapshot::Add(BattleUnit* unit)
{
    auto* record = cv::New<UnitRecord>();
    record->controller = unit->Controller != nullptr ? unit->Controller->CvObject() : nullptr;
    record->controllerState = unit->controllerState;
    // The team code is asked for only when a controller exists; a unit without one is recorded by
    // its plain side value instead.
    record->secondState = unit->Controller != nullptr ? unit->GetTeamCode() : unit->side;
    record->entryCount = unit->GetEntryCount();
    records->Add(record);
}

void FaceAll::Visit(BattleUnit* unit) { unit->field.MoveTowards(point, 10.0f); }

ReachScope* ReachScope::Make(BattleUnit* unit, int32_t reach)
{
    auto* scope = cv::New<ReachScope>();
    scope->unit = unit;
    // range is an exclusive bound, since MarkAround drops distances equal to it. A reach of 2 or
    // less gives 3, so cells up to 2 steps away count; a reach of 4 gives 5 and lets in 4 steps.
    scope->range = reach > 2 ? reach + 1 : 3;
    return scope;
}

// Looks for cells from which the scope's unit could act on the other unit, and adds that unit to
// the action entry of each. found is only ever set to true, so a caller may carry it over several
// centres.
void ReachScope::MarkAround(BattleUnit* other, GridCell centre, bool& found)
{
    GameSceneManager* field = GameSceneManager::GetInstance();
    BattleUnitList* units = BattleUnitList::get_Instance();
    const GridCell home = unit->get_Cell();
    for (GridCell r : *BattleCalc::get_Instance()->GetArea(unit->AreaCode, centre))
    {
        // Distance is counted in grid steps without diagonals. From home (2,3) to (4,4) it is 2 +
        // 1 = 3, which is skipped with range 3 but kept with range 4.
        if (std::abs(r.x - home.x) + std::abs(r.y - home.y) >= range)
            continue;
        BattleUnit* standing = units->FindAt(r);
        // The unit's own cell stays usable, because it may act without moving. A cell held by
        // someone else, or one with no field object, cannot be stood on.
        if ((standing != nullptr && standing != unit) || field->GetObjectByIndex(r) == nullptr)
            continue;
        if (CellAction* entry = unit->FindTargetEntry(r))
        {
            entry->AddTarget(other);
            found = true;
        }
    }
}

void ReachScope::MarkTargets(BattleUnit* other)
{
    if (other->excluded)
        return;
    bool found = false;
    if (other->HasKind1Record())
    {
        // A leading enemy is treated as filling the whole pattern, so the search runs once per
        // covered cell. The areas can overlap, and the same entry may then be handed this target
        // more than once.
        for (GridCell c : *BattleCalc::get_Instance()->GetArea(kLeadingEnemyPattern, other->get_Cell()))
            MarkAround(other, c, found);
        return;
    }
    MarkAround(other, other->get_Cell(), found);
    // The unit becomes a candidate only if some entry can reach it, and the Contains test keeps it
    // from entering the cycle twice.
    if (found && unit->TargetCycle != nullptr && !unit->TargetCycle->Contains(other))
        unit->AddTargetCandidate(other);
}

void DeferredResolve::Run()
{
    // The target is tested when the action runs, not when it was created, because its state may
    // have changed in between. A missing target or a negative controllerState drops the action
    // silently.
    if (target != nullptr && target->controllerState >= 0)
        static_cast<PlayController*>(owner)->ResolveAction(actor, target, kind, slot, fixedPower);
}

bool SameUseMatch::Matches(SkillAction* action)
{
    // Null entries are tolerated and do not match. Both the unit and the argument must agree, so
    // the same unit with a different argument counts as another use.
    return action != nullptr && action->unit == scope->unit && action->actionArg == scope->actionArg;
}

// Only stores the arguments; nothing is resolved until Run is called on the returned object.
DeferredResolve* PlayAttacks::CreateDeferredResolve(BattleUnit* actor, BattleUnit* target, int32_t kind, int32_t slot,
                                                       float fixedPower)
{
    auto* resolve = cv::New<DeferredResolve>();
    resolve->target = target;
    resolve->actor = actor;
    resolve->kind = kind;
    resolve->slot = slot;
    resolve->fixedPower = fixedPower;
    resolve->owner = &play;
    return resolve;
}

CaptureScope* PlayAttacks::CreateCaptureScope(BattleUnit* unit, int32_t actionArg)
{
    auto* scope = cv::New<CaptureScope>();
    scope->unit = unit;
    scope->actionArg = actionArg;
    scope->owner = &play;
    return scope;
}

SkillRecord* PlayAttacks::FindByValue(int32_t value)
{
    auto* match = cv::New<ValueMatch>();
    match->value = value;
    // The lambda holds just the pointer to the match object, and the comparison with the row's id
    // is left to ValueMatch.
    return MasterDataRegistry::get_Instance()->get_SkillTable()->Find(
        [match](SkillRecord* row) { return match->Matches(row); });
}

void PlayAttacks::TakeUnitSnapshot()
{
    auto* snapshot = cv::New<UnitSnapshot>();
    snapshot->records = cv::New<cv::List<UnitRecord*>>();
    snapshot->owner = &play;
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&UnitSnapshot::Add>(snapshot));
    // The list is published after every player unit has been added, and it replaces the previous
    // snapshot instead of extending it.
    play.unitSnapshot = snapshot->records;
    OnSnapshotDone();
}

void PlayAttacks::OnSnapshotDone()
{
    // Without a first unit the camera stays where it is, but input is still unlocked below.
    if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        play.turns.FocusCameraOn(first->root, 5.0f);
    play.stage.SetInputLocked(false);
    // Input is unlocked before auto play starts. In manual play the old destination is dropped, so
    // the turn begins with no tile chosen.
    if (UserOptions::get_Instance()->IsAutoActive())
        play.stage.StartAutoPlay();
    else
        play.destinationTile = nullptr;
}

// The closure and record classes made with cv::New above each have a line here; a new one needs
// its own line too.
void RegisterPlayClosures(cv::Image* image)
{
    cv::RegisterClass<TappedEntryMatch>(image);
    cv::RegisterClass<DestinationMatch>(image);
    cv::RegisterClass<PathBlockCheck>(image);
    cv::RegisterClass<MountRecordMatch>(image);
    cv::RegisterClass<ValueMatch>(image);
    cv::RegisterClass<IdMatch>(image);
    cv::RegisterClass<NameMatch>(image);
    cv::RegisterClass<ReservedCellsCheck>(image);
    cv::RegisterClass<UnitRecord>(image);
    cv::RegisterClass<UnitSnapshot>(image);
    cv::RegisterClass<FaceAll>(image);
    cv::RegisterClass<ReachScope>(image);
    cv::RegisterClass<DeferredResolve>(image);
    cv::RegisterClass<CaptureScope>(image);
    cv::RegisterClass<SameUseMatch>(image);
    cv::RegisterClass<ChargeReach>(image);
}
}  // namespace Game
