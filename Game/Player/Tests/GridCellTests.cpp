// The grid cell: equality, the two distances (in wrapping arithmetic), the constant cells, its text.
#include <gtest/gtest.h>

#include <climits>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Player/Stages/GridCell.h"

namespace
{
using Game::GridCell;

TEST(GridCellTest, DistancesEqualityAndTheConstantCells)
{
    GameTests::EnsureRuntime();
    EXPECT_EQ(GridCell::GridDistance({0, 0}, {3, -2}), 3);
    EXPECT_EQ(GridCell::ManhattanDistance({0, 0}, {3, -2}), 5);
    EXPECT_TRUE(GridCell::Right() != GridCell::Up());
    EXPECT_TRUE((GridCell{4, 5}) == (GridCell{4, 5}));
    EXPECT_TRUE(GridCell::Invalid() == (GridCell{-1, -1}));
    EXPECT_FALSE(GridCell::Invalid() == GridCell::Zero());
    EXPECT_EQ(GridCell::GridDistance(GridCell::Invalid(), GridCell::Invalid()), 0);
    // The differences wrap instead of overflowing.
    EXPECT_EQ(GridCell::ManhattanDistance({INT_MIN, 0}, {0, 0}), INT_MIN);
    EXPECT_EQ(GameTests::Utf8(GridCell{3, -2}.ToString()), "(3, -2)");
}
}  // namespace
