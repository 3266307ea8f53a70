#pragma once
// A scripted route walk: the picker follows a list of cells (the next one when it is a candidate,
// else the first candidate), and a walk of 18 nodes whose cell 15 is boxed in at distances 1 and
// 2, so the walk goes on at distance 3.
#include <cstddef>
#include <vector>

#include "Game/UI/Screens/Misc/RouteLayout.h"

struct RouteWalkScript
{
    std::vector<Game::RouteGridPoint> cells;
    size_t next = 1;
    static int32_t Pick(const Game::RouteGridPoint* candidates, int32_t count, void* context)
    {
        auto* self = static_cast<RouteWalkScript*>(context);
        int32_t index = 0;
        if (self->next < self->cells.size())
            for (int32_t i = 0; i < count; ++i)
                if (candidates[i].x == self->cells[self->next].x && candidates[i].y == self->cells[self->next].y)
                    index = i;
        ++self->next;
        return index;
    }
    // At (2, 0) every cell at distance 1 and 2 is taken; 18 nodes in all.
    static constexpr int32_t kBoxedNodeCount = 18;
    static RouteWalkScript BoxedIn()
    {
        RouteWalkScript script;
        script.cells = {{0, 0}, {1, 0}, {1, -1}, {1, -2}, {2, -2}, {2, -1}, {3, -1}, {3, 0},
                        {4, 0}, {4, 1}, {3, 1},  {3, 2},  {2, 2},  {2, 1},  {2, 0}};
        return script;
    }
};
