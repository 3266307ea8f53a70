/*
 * Moves a unit across the battle grid towards a target or a destination cell. Begin plans: it
 * searches a route into Path and sets the unit's WalkDestination. Update then runs Walk, which
 * slides the unit there over several frames and hands over to OnWaypointReached. The base walk
 * heads for a single route cell, while MoveState keeps a trimmed route and counts WaypointIndex
 * down to 0. Planning reads Blocked, so SetBlockedCells belongs before Begin. Results leave
 * through the Done, OnStopped and OnArrived callbacks.
 */
#include "Game/Battle/Flow/MoveState.h"

#include <algorithm>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/CellAction.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// The pattern of the eight cells around a cell.
constexpr int32_t kMoveNeighbourPattern = 3;
// The height a unit stands above its cell's tile while it walks.
constexpr float kMoveWalkOffset = 0.01f;

int32_t MoveManhattan(GridCell a, GridCell b) { return GridCell::ManhattanDistance(a, b); }
}  // namespace

MoveStateBase::MoveStateBase()
{
    Blocked = cv::New<cv::List<GridCell>>();
    Path = cv::Array<GridCell>::New(kPathCapacity);
    Area = cv::New<cv::List<GridCell>>();
}

MoveState::MoveState() { Kept = cv::New<cv::List<GridCell>>(); }

cv::Str MoveStateBase::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" walk")}); }
cv::Str MoveState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" move")}); }

void MoveStateBase::Exit()
{
    if (Unit != nullptr)
        Owner->PlayDefaultState(Unit);
}

void MoveStateBase::SetBlockedCells(cv::List<BattleUnit*>* first, cv::List<BattleUnit*>* second,
                                    cv::List<GridCell>* tiles)
{
    Blocked->Clear();
    for (cv::List<BattleUnit*>* list : {first, second})
        if (list != nullptr)
            for (BattleUnit* unit : *list)
                if (unit != nullptr)
                    Blocked->Add(unit->get_Cell());
    if (tiles != nullptr)
        for (GridCell cell : *tiles)
            Blocked->Add(cell);
}

Vector3f MoveStateBase::StepPoint(GridCell cell, float height)
{
    Vector3f point = Owner->GetTileTop(cell);
    point.y += height;
    return point;
}

bool MoveStateBase::CheckTileEvent(GridCell cell)
{
    int32_t number = 0;
    System::Object* eventObject = Owner->GetTileEvent(cell, number);
    if (eventObject == nullptr)
        return false;
    Owner->SetPendingTileEvent(1, number, cell, eventObject);
    return true;
}

void MoveStateBase::Update()
{
    if (Target == nullptr)
    {
        Unit->MovePoints -= 1;
        Done->Invoke(Unit);
        return;
    }
    Walk(3.0f);
}

void MoveStateBase::Walk(float speed)
{
    if (Owner->IsWalkHeld(Unit))
        return;
    // A step onto an event cell left this pending. The moving state is set here, on the first
    // frame the stage no longer holds the unit.
    if (TileEventPending)
    {
        TileEventPending = false;
        Owner->SetMoving(Unit, true, true);
    }
    const Vector3f step = VexraEngine::Vector3::MoveTowards(Owner->GetUnitPosition(Unit), Unit->WalkDestination,
                                                            Owner->GetFrameTime() * speed);
    // The unit is not moved by Walk on this frame: the handler either aims it at a next waypoint
    // or ends the walk.
    if (VexraEngine::Vector3::op_Equality(step, Unit->WalkDestination))
    {
        OnWaypointReached();
        return;
    }
    Owner->SetUnitPosition(Unit, step, kMoveWalkOffset);
    Owner->FaceTowards(Unit, Unit->WalkDestination);
}

// --- the base's own route: the best cell around the target ----------------------------------------

void MoveStateBase::Begin(BattleUnit* target)
{
    VEXRA_ASSERT_MSG(Unit != nullptr, "the state's unit is set before its walk begins");
    Target = target;
    BattleUnitList* list = BattleUnitList::get_Instance();
    if (!Unit->GetTeam() && Target != nullptr)
    {
        // The smallest sum favours a unit lying between the two: distances 2 and 3 give 5, which
        // beats 4 and 4. Counting down with a strict test, the higher index wins a tie.
        int32_t best = 999, chosen = 0;
        for (int32_t i = list->PlayerUnits->get_Count() - 1; i >= 0; --i)
        {
            BattleUnit* other = (*list->PlayerUnits)[i];
            if (other == Unit || other == nullptr)
                continue;
            const int32_t sum = MoveManhattan(other->get_Cell(), Unit->get_Cell()) +
                                MoveManhattan(other->get_Cell(), Target->get_Cell());
            if (sum < best)
                best = sum, chosen = i;
        }
        cv::List<BattleUnit*>* allies = list->GetAllies(Unit);
        Escort = chosen < allies->get_Count() ? (*allies)[chosen] : nullptr;
    }
    GoalCell = Target != nullptr ? Target->get_Cell() : Unit->get_Cell();
    // GoalCell stays the target's own cell if no cell of the area is usable. The test is <=, so of
    // equally near cells the last in the area wins.
    int32_t best = 100;
    BattleCalc::FillArea(Area, Unit->AreaCode, GoalCell);
    for (GridCell cell : *Area)
    {
        if (!HasTile(cell) || Blocked->Contains(cell))
            continue;
        const int32_t distance = GridCell::GridDistance(cell, Unit->get_Cell());
        if (distance <= best)
            best = distance, GoalCell = cell;
    }
    // RouteTo commits its step by changing the unit's cell, so the second plan, around the escort,
    // runs only when this answers the zero vector.
    Vector3f point = RouteTo(GoalCell);
    if (VexraEngine::Vector3::op_Equality(point, Vector3f::zero) && Escort != nullptr)
    {
        int32_t nearest = 100;
        BattleCalc::FillArea(Area, kMoveNeighbourPattern, Escort->get_Cell());
        for (GridCell cell : *Area)
        {
            if (!HasTile(cell) || Blocked->Contains(cell))
                continue;
            // Each probe overwrites Path, which is why RouteTo has to search again for the chosen
            // cell.
            if (RouteSearch::FindPath(Path, Unit->get_Cell(), cell, true, false, Blocked, kSearchLimit, true) <= 0)
                continue;
            const int32_t distance = MoveManhattan(cell, Unit->get_Cell());
            if (distance < nearest)
                nearest = distance, GoalCell = cell;
        }
        point = RouteTo(GoalCell);
    }
    if (VexraEngine::Vector3::op_Equality(point, Vector3f::zero))
    {
        Unit->MovePoints -= 1;
        OnArrived->Invoke(Unit);
    }
    else
        Unit->WalkDestination = point;
}

Vector3f MoveStateBase::RouteTo(GridCell cell)
{
    const int32_t count = RouteSearch::FindPath(Path, Unit->get_Cell(), cell, true, false, Blocked, kSearchLimit, true);
    if (count <= 1)
        return Vector3f::zero;
    // The search writes the goal first. Reversed, the route goal, b, a, start becomes start, a, b,
    // goal, and PathStep 1 picks a. A PathStep beyond the route is cut to its last cell.
    std::reverse(Path->begin(), Path->begin() + count);
    const GridCell step = (*Path)[std::min(PathStep, count - 1)];
    TileEventPending = CheckTileEvent(step);
    if (TileEventPending)
        Owner->StartTileEvent(Unit);
    else if (step == GridCell::Zero() || !HasTile(step))
    {
        Done->Invoke(Unit);
        return Vector3f::zero;
    }
    else
    {
        Owner->SetMoving(Unit, true, true);
        Unit->WalkPending = true;
    }
    // The unit's cell changes here, before the unit has walked to the returned point.
    Unit->SetCell(step);
    return Owner->GetTileTop(step);
}

void MoveStateBase::OnWaypointReached()
{
    Owner->SetMoving(Unit, false, false);
    Unit->MovePoints -= 1;
    Owner->ApplyCellHazard(Unit);
    OnStopped->Invoke(Unit);
}

// --- the machine's walk: a route to the destination, cut to the range and the free cells ----------

int32_t MoveState::Search(bool flags)
{
    // One flag drives both diagonal and smooth. Blocked is passed as it stands, so cells
    // FilterRoute has added shape the next search.
    return RouteSearch::FindPath(Path, Unit->get_Cell(), Destination, flags, flags, Blocked, kSearchLimit, true);
}

void MoveState::FilterRoute(cv::List<GridCell>* kept, CellAction* entry, int32_t range)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    const bool destinationTaken = entry != nullptr && entry->kind == 8;
    bool previousBlocked = false;
    for (int32_t i = 0; i < PathLength; ++i)
    {
        const GridCell cell = (*Path)[i];
        // The walking unit is no obstacle to itself.
        BattleUnit* ally = list->FindAllyAt(Unit, cell);
        if (ally == Unit)
            ally = nullptr;
        // Allies block only from the destination end until a first cell is kept; later ones are
        // walked through. With range 3, the unit at (0, 0) and a straight route from (5, 0), an
        // ally at (3, 0) is blocked, (5, 0) and (4, 0) are too far, and (2, 0), (1, 0) and (0, 0)
        // are kept.
        const bool candidate = ally != nullptr && (kept->get_Count() == 0 || previousBlocked);
        // previousBlocked starts false, so with an entry of kind 8 this pass blocks no cell at
        // all.
        const bool blocked = candidate && !(destinationTaken && !previousBlocked);
        if (blocked)
            Blocked->Add(cell);
        else if (MoveManhattan(Unit->get_Cell(), cell) <= range)
            kept->Add(cell);
        (*Path)[i] = GridCell::Zero();
        previousBlocked = blocked;
    }
}

void MoveState::Begin(BattleUnit* target)
{
    PathLength = Search(true);
    Target = target;
    if (PathLength <= 0)
    {
        // No route: the next frame arrives where the unit stands, and the walk stops.
        Unit->WalkDestination = Owner->GetUnitPosition(Unit);
        return;
    }
    const int32_t movePoints = Unit->ComputeMovePoints();
    const int32_t range = movePoints >= 3 ? movePoints : 2;
    cv::List<GridCell>* kept = Kept;
    kept->Clear();
    CellAction* entry = Unit->FindTargetEntry(Destination);
    FilterRoute(kept, entry, range);
    // The unit's own cell normally counts among those kept, so two cells mean a single step. The
    // second search also avoids the ally cells the first pass put in Blocked.
    if (kept->get_Count() <= 2 && MoveManhattan(Unit->get_Cell(), Destination) > range)
    {
        PathLength = Search(false);
        kept->Clear();
        if (PathLength > 0)
            FilterRoute(kept, entry, range);
    }
    if (kept->get_Count() == 0)
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        const GridCell reference = Target != nullptr ? Target->get_Cell() : Destination;
        GridCell best = Unit->get_Cell();
        int32_t bestDistance = 100;
        BattleCalc::FillArea(Area, kMoveNeighbourPattern, Unit->get_Cell());
        for (GridCell cell : *Area)
        {
            if (Blocked->Contains(cell) || !HasTile(cell) || list->FindPlayerAt(cell) != nullptr)
                continue;
            const int32_t distance = MoveManhattan(cell, reference);
            if (distance <= bestDistance)
                bestDistance = distance, best = cell;
        }
        // The goal goes first and the unit's cell last, as in a searched route. With no free
        // neighbour both entries are the unit's own cell, so it stays.
        kept->Add(best);
        kept->Add(Unit->get_Cell());
    }
    const int32_t count = std::min(kept->get_Count(), Path->Length());
    for (int32_t i = 0; i < count; ++i)
        (*Path)[i] = (*kept)[i];
    // The walk runs from the last index, the unit's end, down to 0: four kept cells start it at
    // index 3. Index 0 is taken without a tile test, which also ends the loop.
    WaypointIndex = count - 1;
    PathLength = count;
    while (WaypointIndex > 0 && !HasTile((*Path)[WaypointIndex]))
        --WaypointIndex;
    Unit->WalkDestination = StepPoint((*Path)[WaypointIndex], kStepHeight);
    Owner->SetMoving(Unit, true, true);
}

void MoveState::OnWaypointReached()
{
    if (PathLength <= 0)
    {
        Owner->SetMoving(Unit, false, false);
        OnStopped->Invoke(Unit);
        return;
    }
    // The move points are read only when a next cell is left: the last waypoint needs no limit.
    const auto limit = [this] {
        // This limit is Begin's range plus one, and the strict comparison below admits distances
        // up to that range: 4 move points give 5, so distance 4 passes; 1 gives 3, so distance 2
        // passes. Change the two together.
        const int32_t movePoints = Unit->ComputeMovePoints();
        return movePoints > 2 ? movePoints + 1 : 3;
    };
    // The walk does not update the unit's cell between waypoints, so the distance is measured from
    // where it began.
    if (WaypointIndex != 0 && MoveManhattan(Unit->get_Cell(), (*Path)[std::max(WaypointIndex - 1, 0)]) < limit())
    {
        WaypointIndex -= 1;
        const GridCell next = (*Path)[WaypointIndex];
        Unit->WalkDestination = StepPoint(next, kStepHeight);
        TileEventPending = CheckTileEvent(next);
        if (TileEventPending)
            Owner->StartTileEvent(Unit);
        return;
    }
    if (PathLength > 1)
        Unit->WalkPending = true;
    const GridCell end = (*Path)[std::max(WaypointIndex, 0)];
    // The cell, position and moving state are settled before OnArrived, so its handler finds the
    // walk finished.
    Unit->SetCell(end);
    Owner->SetUnitPosition(Unit, Owner->GetCellPosition(end), 0.0f);
    Owner->SetMoving(Unit, false, true);
    OnArrived->Invoke(Unit);
}
}  // namespace Game
