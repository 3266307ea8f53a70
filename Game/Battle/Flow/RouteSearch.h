#pragma once
// The route search of the battle grid, as the movement states call it: the scene manager's path
// search (Game/Flow's GameSceneManager::FindPath) behind a hook the flow installs at start-up, and
// a plain breadth-first finder over a rectangle of cells for fields without a scene (the headless
// battles and their benchmark).
//
//     Game::GridRouteFinder grid(7, 7);                    // cells (0, 0) to (6, 6)
//     grid.Block({3, 3});
//     Game::RouteSearch::SetPathFinder(&grid);
//     int32_t n = Game::RouteSearch::FindPath(path, from, to, true, true, blocked, 100, true);
//
// The contract of a finder: the route is written backwards into path, path[0] the goal and the
// last written entry the start; the answer is the number of cells written, 0 when start is goal or
// no route was found (path untouched then). The excluded cells are never entered, the goal
// included; with diagonal, the four diagonal steps follow the four straight ones. The route is cut
// to the array (at most its length - 1 cells); a missing array is made. Unset: no route (0).
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <vector>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class IRouteFinder
{
public:
    virtual int32_t FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool smooth,
                             cv::List<GridCell>* excluded, int32_t maxSteps, bool allowReserved) = 0;

protected:
    ~IRouteFinder() = default;
};

class RouteSearch final
{
public:
    // The finder stays the caller's; null removes it.
    static void SetPathFinder(IRouteFinder* finder);
    static IRouteFinder* GetPathFinder();
    static int32_t FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool smooth,
                            cv::List<GridCell>* excluded, int32_t maxSteps, bool allowReserved);
};

// Breadth-first over the cells of a width x height rectangle (x and y from 0) less the blocked
// ones; of routes of equal length the one whose steps come first in the neighbour order wins, so
// a search answers the same route every time. maxSteps bounds the route's length in steps; smooth
// and allowReserved are not read (the rectangle has no reserved cells).
class GridRouteFinder final : public IRouteFinder
{
public:
    GridRouteFinder(int32_t width, int32_t height);
    void Block(GridCell cell);
    bool Contains(GridCell cell) const;
    bool IsBlocked(GridCell cell) const;
    int32_t FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool smooth,
                     cv::List<GridCell>* excluded, int32_t maxSteps, bool allowReserved) override;

private:
    int32_t Index(GridCell cell) const { return cell.y * m_Width + cell.x; }
    int32_t m_Width, m_Height;
    std::vector<bool> m_Blocked;
    std::vector<int32_t> m_Parent, m_Depth, m_Queue;
};
}  // namespace Game
