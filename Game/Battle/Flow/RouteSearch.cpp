/*
 * Answers route queries on the battle grid. RouteSearch forwards each query to the one installed
 * finder, or answers 0 when none is set. GridRouteFinder spreads outward from the start, noting
 * the depth and parent of the cells it reaches, then follows the parents back from the goal to
 * fill the path.
 */
#include "Game/Battle/Flow/RouteSearch.h"

#include <algorithm>

namespace Game
{
namespace
{
IRouteFinder* g_RouteFinder = nullptr;

// The order matters twice: the first four are the straight steps, the only ones tried without
// diagonal, and earlier steps win between equally short routes.
constexpr GridCell kRouteSteps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
}  // namespace

void RouteSearch::SetPathFinder(IRouteFinder* finder) { g_RouteFinder = finder; }
IRouteFinder* RouteSearch::GetPathFinder() { return g_RouteFinder; }

int32_t RouteSearch::FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool smooth,
                              cv::List<GridCell>* excluded, int32_t maxSteps, bool allowReserved)
{
    if (g_RouteFinder == nullptr)
        return 0;
    return g_RouteFinder->FindPath(path, start, goal, diagonal, smooth, excluded, maxSteps, allowReserved);
}

GridRouteFinder::GridRouteFinder(int32_t width, int32_t height)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)), m_Blocked(size_t(m_Width) * size_t(m_Height), false),
      m_Parent(m_Blocked.size()), m_Depth(m_Blocked.size()), m_Queue()
{
    m_Queue.reserve(m_Blocked.size());
}

bool GridRouteFinder::Contains(GridCell cell) const
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < m_Width && cell.y < m_Height;
}
void GridRouteFinder::Block(GridCell cell)
{
    if (Contains(cell))
        m_Blocked[size_t(Index(cell))] = true;
}
// Cells outside the rectangle count as blocked, and testing that first keeps Index within the
// array.
bool GridRouteFinder::IsBlocked(GridCell cell) const { return !Contains(cell) || m_Blocked[size_t(Index(cell))]; }

int32_t GridRouteFinder::FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool,
                                  cv::List<GridCell>* excluded, int32_t maxSteps, bool)
{
    // The start is not tested for being blocked, so a route may lead out of a blocked cell.
    if (start == goal || !Contains(start) || IsBlocked(goal))
        return 0;
    const auto isExcluded = [excluded](GridCell cell) { return excluded != nullptr && excluded->Contains(cell); };
    if (isExcluded(goal))
        return 0;
    // Depth -1 marks a cell not yet reached. Parents need no reset, because only those of reached
    // cells are followed.
    std::fill(m_Depth.begin(), m_Depth.end(), -1);
    m_Queue.clear();
    m_Depth[size_t(Index(start))] = 0;
    m_Parent[size_t(Index(start))] = -1;
    m_Queue.push_back(Index(start));
    const int32_t stepCount = diagonal ? 8 : 4;
    bool found = false;
    for (size_t head = 0; head < m_Queue.size() && !found; ++head)
    {
        const int32_t at = m_Queue[head];
        const GridCell cell{at % m_Width, at / m_Width};
        // With maxSteps 2, cells at depth 2 are reached but not expanded, so a route has at most 3
        // cells.
        if (m_Depth[size_t(at)] >= maxSteps)
            continue;
        for (int32_t s = 0; s < stepCount; ++s)
        {
            const GridCell next{cell.x + kRouteSteps[s].x, cell.y + kRouteSteps[s].y};
            if (IsBlocked(next) || m_Depth[size_t(Index(next))] >= 0 || isExcluded(next))
                continue;
            m_Depth[size_t(Index(next))] = m_Depth[size_t(at)] + 1;
            m_Parent[size_t(Index(next))] = at;
            m_Queue.push_back(Index(next));
            if (next == goal)
            {
                found = true;
                break;
            }
        }
    }
    if (!found)
        return 0;
    // A goal at depth 3 makes 4 cells. A given array keeps its last entry unwritten, so 100
    // entries take at most 99 cells, and a longer route loses cells at the start's end.
    const int32_t cells = m_Depth[size_t(Index(goal))] + 1;
    int32_t written = cells;
    if (path == nullptr || path->Length() < 2)
        path = cv::Array<GridCell>::New(cells);
    else
        written = std::min(cells, path->Length() - 1);
    int32_t at = Index(goal);
    for (int32_t i = 0; i < written; ++i, at = m_Parent[size_t(at)])
        (*path)[i] = GridCell{at % m_Width, at / m_Width};
    return written;
}
}  // namespace Game
