// The placement board's rules on small layouts: the layout text's entries (bad ones skipped and
// logged, long lists bounded), the cells of the two layers with their bounds and truncation, a
// doubled point, the tiles' codes and names, the units stood on the board, the default
// arrangement, the level bounds and the change test of a close.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/UI/Field/PlacementBoard.h"

namespace
{
namespace PB = Game::PlacementBoard;

std::string Entry(const std::string& name, const std::string& x, const std::string& z, const std::string& flag = "1")
{
    return R"({"columns":[")" + name + R"(",")" + x + R"(","0",")" + z + R"(","",")" + flag + R"("]})";
}
std::string List(const std::vector<std::string>& entries)
{
    std::string text = "[";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + entries[i];
    return text + "]";
}

class PlacementBoardTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        BindingsTest::TearDown();
    }
};

TEST_F(PlacementBoardTest, LayoutEntriesAreReadAndBadOnesSkippedWithALogLine)
{
    std::vector<PB::LayoutObject> objects;
    std::string text = List({Entry("a_place", "1.5", "-2"), Entry("b", "1e400", "0"), Entry("c", "nan", "0"),
                             Entry("d", "3000000000", "0"), Entry("e", "2x", "0"), Entry("f", "1", "1", ""),
                             R"({"columns":["g","1","0","1","x"]})", R"({"other":1})", "7",
                             Entry("h", "-7.9", "4")});
    ASSERT_TRUE(PB::ParseLayout(text, objects));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, "a_place");
    EXPECT_DOUBLE_EQ(objects[0].x, 1.5);
    EXPECT_DOUBLE_EQ(objects[0].z, -2);
    EXPECT_EQ(objects[1].name, "h");
    // The four unusable numbers are logged; short entries and empty flags are skipped silently.
    EXPECT_EQ(CapturedLog::Count("Placement board: layout entry "), 4u);

    for (const char* bad : {"", "{}", "[1,", "\"text\""})
    {
        EXPECT_FALSE(PB::ParseLayout(bad, objects)) << bad;
        EXPECT_TRUE(objects.empty());
    }
}

TEST_F(PlacementBoardTest, AHugeEntryListIsBoundedToTheGrid)
{
    std::vector<std::string> entries(100000, Entry("x_place", "0", "0"));
    std::vector<PB::LayoutObject> objects;
    ASSERT_TRUE(PB::ParseLayout(List(entries), objects));
    EXPECT_EQ(objects.size(), static_cast<size_t>(PB::kGridSize * PB::kGridSize));
    EXPECT_EQ(CapturedLog::Count("Placement board: the layout lists 100000 entries"), 1u);
}

TEST_F(PlacementBoardTest, CellsKeepInclusiveBoundsTruncateAndFollowTheLayers)
{
    struct Case
    {
        double x, z;
        int32_t layer;
        const char* name;
        bool counts;
        PB::GridPoint point;
        bool placeable;
    };
    const Case cases[] = {
        {4, 0, 13, "t_place", true, {4, 0}, true},       {4.5, 0, 13, "t_place", false, {}, false},
        {0, -2, 13, "t_place", true, {0, -2}, true},     {0, -2.1, 13, "t_place", false, {}, false},
        {-8, 4, 13, "t_place", true, {-8, 4}, true},     {-7.9, 1.9, 13, "t_place", true, {-7, 1}, true},
        {-8.1, 0, 13, "t_place", false, {}, false},      {1, 1, 13, "plain", true, {1, 1}, false},
        {1, 1, 14, "t_place", true, {1, 1}, false},      {1, 1, 0, "t_place", false, {}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<PB::BoardCell> cells = PB::CellsOf({{c.name, c.x, 0, c.z}}, {c.layer});
        ASSERT_EQ(cells.size(), c.counts ? 1u : 0u) << c.x << "," << c.z;
        if (!c.counts)
            continue;
        EXPECT_EQ(cells[0].position, c.point) << c.x << "," << c.z;
        EXPECT_EQ(cells[0].placeable, c.placeable) << c.x << "," << c.z;
    }
}

// A fixture board: row 32 usable from column 28 to 31 but a doubled point at 30, row 33 column 33
// blocked by layer 14, row 26 (a red row) usable at column 28.
PB::Grid FixtureGrid()
{
    std::vector<PB::LayoutObject> objects = {
        {"a_place", 2, 0, 1}, {"b_place", 2, 0, 0}, {"c_place", 2, 0, 0}, {"d_place", 2, 0, -1},
        {"e_place", 2, 0, -2}, {"wall", 3, 0, 3}, {"f_place", -4, 0, -2},
    };
    std::vector<int32_t> layers = {13, 13, 13, 13, 13, 14, 13};
    PB::Grid grid;
    grid.Fill(PB::CellsOf(objects, layers));
    return grid;
}

TEST_F(PlacementBoardTest, TilesTakeCodesFromTheGridAndNamesFromTheirPositions)
{
    PB::Grid grid = FixtureGrid();
    EXPECT_EQ(PB::TileCode(grid, 32, 31), 32310);
    EXPECT_EQ(PB::TileCode(grid, 32, 30), 0);  // two objects at one point
    EXPECT_TRUE(grid.Has(32, 30));
    EXPECT_EQ(PB::TileCode(grid, 33, 33), 0);  // blocked layer
    EXPECT_EQ(PB::TileCode(grid, 26, 28), 26280);
    EXPECT_EQ(PB::TileCode(grid, 31, 31), 0);  // no object
    EXPECT_EQ(PB::TileCode(grid, -1, 70), 0);

    std::vector<PB::Tile> tiles = PB::BuildTiles(grid);
    ASSERT_EQ(tiles.size(), 66u);
    int32_t row = 0, column = 0;
    PB::TileAt(0, row, column);
    EXPECT_EQ(row * 100 + column, 3328);
    PB::TileAt(65, row, column);
    EXPECT_EQ(row * 100 + column, 2333);
    EXPECT_EQ(tiles[6 + 3].code, 32310);
    EXPECT_EQ(PB::PositionOfCode(32310), (PB::GridPoint{2, 1}));
    EXPECT_EQ(PB::PositionOfCode(26280), (PB::GridPoint{-4, -2}));
    EXPECT_EQ(PB::TileName({2, -1}), "2_-1");
}

TEST_F(PlacementBoardTest, UnitsStandOnTheirTilesOrMoveToTheFirstFreeUsableOne)
{
    PB::Grid grid = FixtureGrid();
    std::vector<PB::Tile> tiles = PB::BuildTiles(grid);
    // The default arrangement: (2,0) is the doubled point, so its unit takes the first free usable
    // tile in child order, (2,-2); the fourth unit finds its own tile taken and moves on to the red
    // row's tile.
    std::vector<PB::GridPoint> positions = PB::DefaultPositions();
    ASSERT_EQ(positions, (std::vector<PB::GridPoint>{{2, 1}, {2, 0}, {2, -1}, {2, -2}}));
    std::vector<int32_t> standing;
    EXPECT_TRUE(PB::StandUnits(tiles, positions, {11, 12, 13, 14}, standing));
    EXPECT_EQ(standing, (std::vector<int32_t>{9, 6, 7, 42}));
    EXPECT_EQ(positions, (std::vector<PB::GridPoint>{{2, 1}, {2, -2}, {2, -1}, {-4, -2}}));
    EXPECT_EQ(tiles[6].occupant, 12);
    EXPECT_EQ(tiles[42].occupant, 14);

    // Fewer units than positions: only those stand, and nothing moved.
    tiles = PB::BuildTiles(grid);
    positions = PB::DefaultPositions();
    EXPECT_FALSE(PB::StandUnits(tiles, positions, {21}, standing));
    EXPECT_EQ(standing, (std::vector<int32_t>{9}));
    // No usable tile: the unit stays off the board and its position is kept.
    std::vector<PB::Tile> none = PB::BuildTiles(PB::Grid());
    positions = {{2, 1}};
    EXPECT_FALSE(PB::StandUnits(none, positions, {31}, standing));
    EXPECT_EQ(standing, (std::vector<int32_t>{-1}));
    EXPECT_EQ(positions[0], (PB::GridPoint{2, 1}));
}

TEST_F(PlacementBoardTest, LevelsStayWithinBoundsAndACloseSendsOnlyAfterAChange)
{
    EXPECT_EQ(PB::NextLevel(4), 5);
    EXPECT_EQ(PB::NextLevel(5), 5);
    EXPECT_EQ(PB::PreviousLevel(2), 1);
    EXPECT_EQ(PB::PreviousLevel(1), 1);
    EXPECT_EQ(PB::LayoutName(3), "placement_3");
    EXPECT_FALSE(PB::HasChanges(false, 1, 1, 1, 1));
    EXPECT_TRUE(PB::HasChanges(false, 2, 1, 1, 1));
    EXPECT_TRUE(PB::HasChanges(false, 1, 2, 1, 1));
    EXPECT_TRUE(PB::HasChanges(true, 1, 1, 1, 1));
}

// A row of drag tiles 100 apart at y 0: a free white tile, one held by unit 7, a red one, a grey
// one, and two free white ones.
std::vector<PB::DragTile> DragRow()
{
    return {{0, 0, 32280, 0}, {100, 0, 32290, 7}, {200, 0, 27300, 0}, {300, 0, 0, 0}, {400, 0, 33320, 0}, {500, 0, 33330, 0}};
}

TEST_F(PlacementBoardTest, ADragFrameTargetsTheNearestFreeWhiteTileWithinReach)
{
    struct Case
    {
        float x, y;
        int64_t owner;
        int32_t previous;
        int32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {50, 0, 9, -1, 0, "a tie between tile 0 and the held tile 1 goes to the free one"},
        {450, 0, 9, -1, 4, "a tie between two free tiles goes to the earlier"},
        {50, 0, 7, -1, 0, "a tie with the dragged unit's own tile goes to the earlier"},
        {100, 0, 7, -1, 1, "the dragged unit's own tile takes it back"},
        {100, 0, 9, -1, 0, "a tile held by another unit is no target"},
        {190, 0, 9, -1, 0, "a red tile is no target"},
        {300, 50, 9, -1, 4, "a grey tile is no target"},
        {-200, 0, 9, -1, -1, "exactly the reach away is out of reach"},
        {-199.9f, 0, 9, -1, 0, "just within the reach"},
        {0, 150, 9, -1, 0, "Manhattan: 0 + 150"},
        {100, 150, 9, -1, -1, "Manhattan: 100 + 150 is out of reach"},
        {2000, 2000, 9, 4, 4, "off the board after passing tile 4 keeps it"},
    };
    std::vector<PB::DragTile> tiles = DragRow();
    for (const Case& c : cases)
        EXPECT_EQ(PB::NearestDropTile(tiles, c.x, c.y, c.owner, c.previous), c.expected) << c.what;
}

TEST_F(PlacementBoardTest, ADropStoresTheTargetsCellOrTellsWhyNot)
{
    PB::Grid grid = FixtureGrid();
    const std::vector<int64_t> owners = {11, 12, 13, 14};
    auto fresh = [&](std::vector<PB::Tile>& tiles, std::vector<PB::GridPoint>& positions) {
        tiles = PB::BuildTiles(grid);
        positions = PB::DefaultPositions();
        std::vector<int32_t> standing;
        PB::StandUnits(tiles, positions, owners, standing);
    };
    std::vector<PB::Tile> tiles;
    std::vector<PB::GridPoint> positions;

    // Unit 12 from (2,-2) (tile 6) back onto its own tile: the position stays.
    fresh(tiles, positions);
    EXPECT_EQ(PB::Drop(tiles, grid, 6, 6, 12, owners, positions), PB::DropResult::Moved);
    EXPECT_EQ(positions[1], (PB::GridPoint{2, -2}));
    EXPECT_EQ(tiles[6].occupant, 12);

    // Unit 13 from tile 7 onto the red tile 42 held by unit 14: it stands there, nothing stored;
    // onto the red tile when free: refused (M2). Either way its stored position stays.
    fresh(tiles, positions);
    EXPECT_EQ(PB::Drop(tiles, grid, 7, 42, 13, owners, positions), PB::DropResult::Occupied);
    EXPECT_EQ(positions[2], (PB::GridPoint{2, -1}));
    fresh(tiles, positions);
    tiles[42].occupant = 0;
    EXPECT_EQ(PB::Drop(tiles, grid, 7, 42, 13, owners, positions), PB::DropResult::Refused);
    EXPECT_EQ(positions[2], (PB::GridPoint{2, -1}));
    EXPECT_EQ(tiles[7].occupant, 0);

    // A drop while the new layout loads (an empty grid) finds no cell: M1, position kept.
    fresh(tiles, positions);
    EXPECT_EQ(PB::Drop(tiles, PB::Grid(), 9, 9, 11, owners, positions), PB::DropResult::NoCell);
    EXPECT_EQ(positions[0], (PB::GridPoint{2, 1}));

    // No target: nothing changes.
    fresh(tiles, positions);
    EXPECT_EQ(PB::Drop(tiles, grid, 9, -1, 11, owners, positions), PB::DropResult::NoTarget);
    EXPECT_EQ(tiles[9].occupant, 11);
}
}  // namespace
