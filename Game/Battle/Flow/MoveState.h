#pragma once
// The walking states of the unit action machine: MoveStateBase holds what every walk needs (the
// blocked cells, the route array, the tile-event check at each step, the per-frame walk towards
// the step's world point and the facing of the unit's model) and plans its own route to the best
// cell around a target; MoveState, the walk the machine makes, plans a route to its Destination,
// cuts it to the unit's move range and to cells no ally holds, and walks it step by step.
//
//     move->Destination = {4, 2};
//     move->SetUnit(unit);
//     move->Begin(nullptr);          // the route; the first step's world point
//     move->Update();                // each frame; OnArrived (or OnStopped) ends the walk
//
// The route search is RouteSearch::FindPath (RouteSearch.h): it fills Path from the destination
// end (index 0) towards the unit (the last index). The cut, in MoveState::Begin: over the route
// from the destination end, a cell an ally holds blocks (it joins Blocked) when nothing was kept
// yet or the cell before it blocked, unless the destination's action entry is of kind 8 and the
// cell before did not block; every free cell within the move range (2, or the move points when 3
// or more) is kept. Too little kept for a far destination searches again without the diagonal
// steps; nothing kept steps to the free cell around the unit nearest the target (or the
// destination), or stays. A unit without a route does not walk: the walk ends at once through
// OnStopped. The walk advances while the route's next cell is nearer the start than the limit
// (3, or the move points + 1 above 2). The world points are the stage's (the tile's top + 0.2);
// a route cell without a tile is skipped when the walk picks its first step. The walk waits while
// the stage says the unit's animation holds it (IsWalkHeld: the animator states of a skill, a
// hit, a jump and the win), which the stage reads off the unit's animator. Cells blocked during
// one walk stay blocked until SetBlockedCells refills the list. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/UnitActionState.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class MoveStateBase : public UnitActionState
{
public:
    static constexpr int32_t kPathCapacity = 100;
    static constexpr int32_t kSearchLimit = 100;
    // The height above a tile's top a walking unit aims at.
    static constexpr float kStepHeight = 0.2f;

    System::Object* MapObject = nullptr;
    cv::List<GridCell>* Blocked = nullptr;
    UnitCallback* OnStopped = nullptr;
    UnitCallback* OnArrived = nullptr;
    BattleUnit* Target = nullptr;
    BattleUnit* Escort = nullptr;
    GridCell GoalCell;
    cv::Array<GridCell>* Path = nullptr;
    int32_t PathStep = 1;
    bool TileEventPending = false;
    // The cells of an area the walk looks at, refilled for each look.
    cv::List<GridCell>* Area = nullptr;

    MoveStateBase();

    virtual void Begin(BattleUnit* target);
    virtual void OnWaypointReached();
    void Update() override;
    void Pause(ResumeHandler* callback) override { PauseLocked(callback); }
    void Resume() override { ResumeLocked(); }
    cv::Str ToString() override;
    // Leaving the state: the unit's animator goes back to its default state.
    void Exit();
    void Leave() override { Exit(); }
    // Blocked := the cells of the first list's units, of the second list's, then the tile cells.
    void SetBlockedCells(cv::List<BattleUnit*>* first, cv::List<BattleUnit*>* second, cv::List<GridCell>* tiles);
    // The route's first step to the cell, taken at once (the unit's cell becomes it); the zero
    // vector when there is no route or no step.
    Vector3f RouteTo(GridCell cell);
    // The cell's tile event is announced to the stage (true) or there is none (false).
    bool CheckTileEvent(GridCell cell);

    CV_CLASS(MoveStateBase, UnitActionState,
             CV_NONSERIALIZED(MapObject, Blocked, OnStopped, OnArrived, Target, Escort, GoalCell, Path,
                              PathStep, TileEventPending, Area));

protected:
    // One frame of the walk at the speed; false while an animation holds the unit.
    void Walk(float speed);
    bool HasTile(GridCell cell) { return Owner->HasTile(cell); }
    Vector3f StepPoint(GridCell cell, float height);
};

class MoveState final : public MoveStateBase
{
public:
    GridCell Destination;
    int32_t WaypointIndex = 0;
    int32_t PathLength = 0;
    // The route's cells the walk keeps, refilled for each walk.
    cv::List<GridCell>* Kept = nullptr;

    MoveState();

    void Begin(BattleUnit* target) override;
    void OnWaypointReached() override;
    void Update() override { Walk(5.0f); }
    cv::Str ToString() override;

    CV_CLASS(MoveState, MoveStateBase, CV_NONSERIALIZED(Destination, WaypointIndex, PathLength, Kept));

private:
    int32_t Search(bool flags);
    // The route's cells the walk keeps (the filter pass).
    void FilterRoute(cv::List<GridCell>* kept, CellAction* entry, int32_t range);
};
}  // namespace Game
