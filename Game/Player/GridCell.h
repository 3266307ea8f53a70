#pragma once
// A cell of the battle and field grid.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
struct GridCell
{
    int32_t x = 0, y = 0;
    friend constexpr bool operator==(GridCell a, GridCell b) { return a.x == b.x && a.y == b.y; }
    CV_STRUCT(GridCell, CV_SERIALIZED(x, y));
};
// The field's name for a cell (x the first index, y the second).
using GridPoint = GridCell;
}  // namespace Game
