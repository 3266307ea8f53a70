#pragma once
// A cell of the battle and field grid: x then y, read together as one 64-bit value with x in the
// low half (Packed, FromPacked).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
struct GridCell
{
    int32_t x = 0, y = 0;
    friend constexpr bool operator==(GridCell a, GridCell b) { return a.x == b.x && a.y == b.y; }
    constexpr int64_t Packed() const
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x));
    }
    static constexpr GridCell FromPacked(int64_t packed)
    {
        const uint64_t bits = static_cast<uint64_t>(packed);
        return GridCell{static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
    }
    CV_STRUCT(GridCell, CV_SERIALIZED(x, y));
};
// The field's name for a cell (x the first index, y the second).
using GridPoint = GridCell;
}  // namespace Game
