#pragma once
// A cell of the battle and field grid (also named `MathUtil`): two signed coordinates, x then y,
// read together as one 64-bit value with x in the low half (Packed, FromPacked); equality, the two
// distances skills and ranges measure with (in wrapping 32-bit arithmetic: the differences first,
// then their absolute values) and the constant cells.
//
//     Game::GridCell::GridDistance({0, 0}, {3, -2}) == 3;  ManhattanDistance(...) == 5
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/String.h"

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

    friend constexpr bool operator!=(GridCell a, GridCell b) { return !(a == b); }

    static constexpr GridCell Right() { return GridCell{1, 0}; }
    static constexpr GridCell Up() { return GridCell{0, 1}; }
    static constexpr GridCell Zero() { return GridCell{0, 0}; }
    // The marker for no cell.
    static constexpr GridCell Invalid() { return GridCell{-1, -1}; }

    // Steps of a walker along rows and columns.
    static constexpr int32_t ManhattanDistance(GridCell a, GridCell b) { return Abs(Difference(a.x, b.x)) + Abs(Difference(a.y, b.y)); }
    // Steps of a walker that may also move diagonally.
    static constexpr int32_t GridDistance(GridCell a, GridCell b)
    {
        const int32_t dx = Abs(Difference(a.x, b.x)), dy = Abs(Difference(a.y, b.y));
        return dx > dy ? dx : dy;
    }
    // "(x, y)".
    cv::Str ToString() const { return cv::Format(CV_LIT(u"({0}, {1})"), x, y); }
    CV_STRUCT(GridCell, CV_SERIALIZED(x, y));

private:
    static constexpr int32_t Difference(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static constexpr int32_t Abs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }
};
// The field's name for a cell (x the first index, y the second).
using GridPoint = GridCell;
// The grid cell under its other name.
using MathUtil = GridCell;
}  // namespace Game
