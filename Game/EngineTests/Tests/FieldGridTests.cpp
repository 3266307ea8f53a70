// The scene manager's play field: the scan of a small scene of tiles (kinds, lists, tags, the
// registry), the chunks shown around a point, the cell lookups and top positions, the cell lists
// and random picks, and the path search over the grid.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/StageField.h"

namespace
{
using Game::GameSceneManager;
using Game::GridPoint;

// Joins the first count entries as "x,y" pairs, so that a whole route compares as one string. The
// count is needed because a path array is usually longer than its route; it must not exceed the
// array's length.
std::string Points(cv::Array<GridPoint>* path, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string((*path)[i].x) + "," + std::to_string((*path)[i].y);
    return text;
}
// Takes the whole list in its stored order, so the expectations built on it check the order of the
// cells as well as their presence.
std::string Points(cv::List<GridPoint>* list)
{
    std::string text;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        text += (i ? " " : "") + std::to_string((*list)[i].x) + "," + std::to_string((*list)[i].y);
    return text;
}

class FieldGridTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Manager = GameSceneManager::GetInstance();
    }
    // Gives the script-side wrapper that the manager's calls take; the tests go the other way with
    // Native when they compare a result with the engine's own transform.
    VexraEngine::Transform* Script(GameObject* object) { return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object))); }
    // Every cell of the field holds the one object (walkable), but the holes.
    void FillField(const std::vector<GridPoint>& holes = {})
    {
        VexraEngine::Transform* tile = Script(MakeGameObject("Tile"));
        for (int32_t x = 0; x < GameSceneManager::kFieldSize; ++x)
            for (int32_t y = 0; y < GameSceneManager::kFieldSize; ++y)
                m_Manager->PlaceObject({x, y}, tile);
        // The holes come last, since the fill above would put the tile back into them. All cells
        // share one transform, so this field suits path searches but not checks of which object a
        // cell holds.
        for (GridPoint hole : holes)
            m_Manager->RemoveObject(hole);
    }
    GameSceneManager* m_Manager = nullptr;
};

TEST_F(FieldGridTest, TheScanReadsKindsListsTagsAndTheRegistryFromTheTiles)
{
    // This covers six cells. The hole at (1, 0) and the chest at (2, 1) each take one away, which
    // leaves the four free cells expected below.
    MakeGroundAndScan(0, 0, 2, 1);  // ground under (0..2, 0..1) for the second pass
    GameObject* goal = MakeTile(4, 0, GameSceneManager::kBaseLayer, "Goal");
    MakeTile(5, 0, GameSceneManager::kFeatureLayer, "Rock");
    GameObject* hole = MakeTile(1, 0, GameSceneManager::kHoleLayer, "Hole");
    // A cell index is its world coordinate plus 30, so cell (1, 0) is centred on x = -29, z = -30.
    TransformOf(hole).SetPosition(Vector3f(1 - 30.0f, 2.0f, -30.0f));  // above the ground tile
    GameObject* chest = MakeTile(2, 1, GameSceneManager::kEntryLayer, "Chest");
    TransformOf(chest).SetPosition(Vector3f(2 - 30.0f, 2.0f, 1 - 30.0f));
    MakeTile(7, 7, 0, "Other");

    auto* registry = cv::New<Game::SceneObjectRegistry>();
    m_Manager->ScanField(registry);
    cv::Array<int32_t>* kinds = m_Manager->GetCellKinds();
    // The kinds are compared with plain numbers: 1 for ground, 9 for the base layer, 2 for the
    // feature layer, and 0 both for a tile on layer 0 and for a cell with no tile.
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(0, 0)], 1);
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(1, 0)], 1) << "the hole's pass leaves the kind";
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(4, 0)], 9);
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(5, 0)], 2);
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(7, 7)], 0);
    EXPECT_EQ((*kinds)[GameSceneManager::CellIndex(59, 59)], 0);
    // The scan runs through y within each x, so 0,1 comes before 1,1.
    EXPECT_EQ(Points(m_Manager->freeCells), "0,0 0,1 1,1 2,0") << "scan order, the hole and the chest's cell out";
    EXPECT_EQ(Points(m_Manager->reservedCells), "2,1");
    EXPECT_EQ(m_Manager->GetObjectAt(1, 0), nullptr);
    EXPECT_EQ(m_Manager->GetObjectAt(5, 0), nullptr) << "a feature holds no cell object";
    EXPECT_EQ(Native(m_Manager->GetObjectAt(4, 0)), &TransformOf(goal));
    EXPECT_EQ(Native(m_Manager->GetFieldBase()), &TransformOf(goal));
    EXPECT_EQ(hole->GetName(), std::string("_"));
    // The goal goes into the registry's base list, while the chest goes into the object list with
    // its cell beside it in cells. The asserts on the counts protect the index used next.
    ASSERT_EQ(registry->baseObjects->get_Count(), 1);
    ASSERT_EQ(registry->objects->get_Count(), 1);
    EXPECT_EQ(Native(static_cast<VexraEngine::Transform*>((*registry->objects)[0])), &TransformOf(chest));
    EXPECT_EQ(Points(registry->cells), "2,1");

    // The tiles carry their cells; a second scan adds no second tag.
    VexraEngine::Transform* tile = m_Manager->GetObjectAt(2, 0);
    EXPECT_EQ(GameSceneManager::GetCellTag(tile).x, 2);
    // The point lies 0.2 off the tile's centre at (-28, -30) on both axes and still has to give
    // that tile's cell, (2, 0).
    const GridPoint under = GameSceneManager::RaycastDownCell(1 << GameSceneManager::kGroundLayer, Vector3f(-28.2f, 0, -29.8f));
    EXPECT_TRUE(under == (GridPoint{2, 0}));
    // The registry and the tiles are the ones already scanned, so this shows that the free list is
    // rebuilt and not appended to.
    m_Manager->ScanField(registry);
    EXPECT_EQ(tile->get_gameObject()->GetComponents(VexraEngine::GameObject::TypeObjectOf<Game::SceneBehaviour08>())->Length(), 1);
    EXPECT_EQ(Points(m_Manager->freeCells), "0,0 0,1 1,1 2,0");
    // World (10, 10) is cell (40, 40), where no ground tile was made, so the ray finds nothing.
    EXPECT_TRUE(GameSceneManager::RaycastDown(1 << GameSceneManager::kGroundLayer, Vector3f(10, 0, 10)) == nullptr);
}

TEST_F(FieldGridTest, ChunksAroundAPointAreTheOnlyOnesShown)
{
    GameObject* chunks[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            chunks[r][c] = MakeGameObject("Chunk");
            m_Manager->SetChunkObject(r, c, static_cast<VexraEngine::GameObject*>(Wrap(chunks[r][c])));
        }
    // Setting a chunk renames its object to row_column.
    EXPECT_EQ(chunks[2][3]->GetName(), std::string("2_3"));
    // A chunk spans 15 cells a side (60 / 4), and the point's chunk is shown with its neighbours,
    // diagonals included. Point (45, 3) is in chunk 3, 0, so rows 2 to 3 and columns 0 to 1 are
    // active; the field's edge cuts off the rest.
    const struct
    {
        GridPoint point;
        std::string active;
    } cases[] = {
        {{45, 3}, "20 21 30 31"},
        {{20, 20}, "00 01 02 10 11 12 20 21 22"},
        {{0, 59}, "02 03 12 13"},
    };
    for (const auto& c : cases)
    {
        // The cases share one manager, so each call must also hide what the one before it showed:
        // 30 and 31 go off between the first and the second.
        m_Manager->ShowChunksAround(c.point);
        std::string active;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                if (chunks[r][col]->IsActive())
                    active += (active.empty() ? "" : " ") + std::to_string(r) + std::to_string(col);
        EXPECT_EQ(active, c.active) << c.point.x << "," << c.point.y;
    }
    // Chunk 3, 3 was hidden by the last case, so finding it active proves that this call turned it
    // on.
    m_Manager->ShowAllChunks();
    EXPECT_TRUE(chunks[3][3]->IsActive());
    // 60 / 15 would be chunk row 4, one past the last.
    EXPECT_THROW(m_Manager->ShowChunksAround({60, 0}), System::IndexOutOfRangeException*);
    EXPECT_THROW(m_Manager->SetChunkObject(4, 0, nullptr), System::IndexOutOfRangeException*);
}

TEST_F(FieldGridTest, LookupsPositionsAndTheWorldMapping)
{
    GameObject* tile = MakeTile(3, 4);
    m_Manager->PlaceObject({3, 4}, Script(tile));
    // This lookup answers null for an index off the field, whereas PlaceObject and MarkCellBlocked
    // below throw for one.
    for (GridPoint off : {GridPoint{60, 0}, GridPoint{0, 60}, GridPoint{-1, 5}})
        EXPECT_EQ(m_Manager->GetObjectByIndex(off), nullptr) << off.x << "," << off.y;
    const Vector3f empty = m_Manager->GetCellTopPosition({7, 9});
    EXPECT_TRUE(empty == Vector3f(7, 0, 9)) << "the cell's indexes, not its world point";
    const Vector3f top = m_Manager->GetCellTopPosition({3, 4});
    // x and z are the cell less 30, and 0.5 is the height of the tile's top.
    EXPECT_TRUE(Near(top, Vector3f(-27, 0.5f, -26)));
    m_Manager->PlaceObject({5, 5}, Script(MakeGameObject("NoCollider")));
    // An occupied cell needs an object with a collider for its top to be found; only an empty cell
    // has the fallback above.
    EXPECT_THROW(m_Manager->GetCellTopPosition({5, 5}), System::NullReferenceException*);
    EXPECT_THROW(m_Manager->PlaceObject({60, 1}, nullptr), System::IndexOutOfRangeException*);
    EXPECT_THROW(m_Manager->MarkCellBlocked({-1, 1}), System::IndexOutOfRangeException*);
    m_Manager->MarkCellBlocked({3, 4});
    EXPECT_EQ((*m_Manager->GetCellKinds())[GameSceneManager::CellIndex(3, 4)], 5);
    // World to cell: x + 30.5 truncated.
    EXPECT_EQ(GameSceneManager::CellOfWorld(Vector3f(2.4f, 0, -30.0f)).x, 32);
    // 2.4 + 30.5 = 32.9 gives 32 and 2.6 + 30.5 = 33.1 gives 33, so the border between two cells
    // lies halfway between their centres. The cell's y comes from the world's z.
    EXPECT_EQ(GameSceneManager::CellOfWorld(Vector3f(2.6f, 0, -30.0f)).x, 33);
    EXPECT_EQ(GameSceneManager::CellOfWorld(Vector3f(0, 0, -30.0f)).y, 0);
    // The blocked mark changed only the kind: the cell still held its tile, which the removal
    // hands back.
    EXPECT_EQ(Native(m_Manager->RemoveObject({3, 4})), &TransformOf(tile));
    EXPECT_EQ(m_Manager->GetObjectAt(3, 4), nullptr);
}

TEST_F(FieldGridTest, CellListsAndRandomPicks)
{
    // A 3 x 3 block of free cells: only its centre has four free diagonal neighbours.
    VexraEngine::Transform* tile = Script(MakeGameObject("Tile"));
    // Placing an object also enters the cell in the free list, which the candidate search and the
    // index check further down rely on.
    for (int x = 10; x <= 12; ++x)
        for (int y = 20; y <= 22; ++y)
            m_Manager->PlaceObject({x, y}, tile);
    m_Manager->CollectCandidateCells();
    EXPECT_EQ(Points(m_Manager->candidateCells), "11,21");
    m_Manager->CopyCandidatesToSpare();
    EXPECT_EQ(m_Manager->GetSpareCellCount(), 1);
    // With a single entry the random pick is certain. Taking it also removes it, so the next take
    // finds an empty list and throws.
    EXPECT_TRUE(m_Manager->TakeRandomSpareCell() == (GridPoint{11, 21}));
    EXPECT_THROW(m_Manager->TakeRandomSpareCell(), System::ArgumentOutOfRangeException*);

    // Reserving and releasing moves a cell to the end of the free list.
    m_Manager->ReserveCell({10, 20});
    EXPECT_TRUE(m_Manager->IsCellReserved({10, 20}));
    EXPECT_FALSE(m_Manager->IsCellFree({10, 20}));
    m_Manager->ReleaseCell({10, 20});
    EXPECT_FALSE(m_Manager->IsCellReserved({10, 20}));
    // Nine cells were free; reserving one left indexes 0 to 7, so the released cell returns at
    // index 8 and not at its old place.
    EXPECT_TRUE((*m_Manager->freeCells)[8] == (GridPoint{10, 20}));

    // The spare neighbours of a cell leave the spare list.
    m_Manager->spareCells->Clear();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            m_Manager->spareCells->Add({x, y});
    // Of the twelve spare cells, the eight around (1, 1) go. The cell itself stays, and so does
    // column 3, two steps away.
    m_Manager->RemoveSpareNeighbours({1, 1});
    EXPECT_EQ(Points(m_Manager->spareCells), "1,1 3,0 3,1 3,2");

    // The centre qualifies again only because (10, 20), one of its four diagonal neighbours, was
    // released above.
    m_Manager->CollectCandidateCells();
    const GridPoint taken = m_Manager->TakeRandomCandidateCell();
    EXPECT_TRUE(taken == (GridPoint{11, 21}));
    EXPECT_FALSE(m_Manager->IsCellFree(taken));
    const int32_t before = m_Manager->freeCells->get_Count();
    m_Manager->TakeRandomFreeCell();
    EXPECT_EQ(m_Manager->freeCells->get_Count(), before - 1);
    // The count of 0 covers the candidate taken before as well: both picks leave the free list
    // without entering the reserved one.
    EXPECT_EQ(m_Manager->reservedCells->get_Count(), 0) << "a random free cell is not reserved";

    // A rectangle with an empty column has an empty line.
    m_Manager->PlaceObject({0, 0}, tile);
    // Columns 0 and 2 are filled and column 1 is left empty, while each row already has two
    // occupied cells. The single cell (1, 1) is then enough, as a line counts as empty only when
    // it has no occupied cell at all.
    m_Manager->PlaceObject({0, 1}, tile);
    m_Manager->PlaceObject({0, 2}, tile);
    m_Manager->PlaceObject({2, 0}, tile);
    m_Manager->PlaceObject({2, 1}, tile);
    m_Manager->PlaceObject({2, 2}, tile);
    EXPECT_FALSE(m_Manager->AreaHasNoEmptyLine({0, 0}, {2, 2}));
    m_Manager->PlaceObject({1, 1}, tile);
    EXPECT_TRUE(m_Manager->AreaHasNoEmptyLine({0, 0}, {2, 2}));
    EXPECT_FALSE(m_Manager->AreaHasNoEmptyLine({0, 0}, {5, 5})) << "an empty corner";
}

TEST_F(FieldGridTest, ThePathSearchFindsRoutesAndLeavesThePathOnFailure)
{
    // The goal (30, 30) ringed by holes; the cell (40, 40) a hole with walkable neighbours.
    std::vector<GridPoint> holes;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                holes.push_back({30 + dx, 30 + dy});
    holes.push_back({40, 40});
    FillField(holes);
    // A route is written from the goal back to the start and the result counts its points, so
    // three steps east give 4. A stop distance of 1 ends the route on a neighbour of the goal,
    // which allows a goal that cannot be entered. A failed search gives 0 at stop distance 0, but
    // -1 when even the neighbours are out of reach. The start being the goal also gives 0, so 0
    // alone does not mean that no route exists.
    const struct
    {
        const char* what;
        GridPoint start, goal;
        int32_t stop, arrayLength, iterations;
        int32_t result;
        std::string route;
    } cases[] = {
        {"four cells east", {10, 10}, {13, 10}, 0, 300, 100, 4, "13,10 12,10 11,10 10,10"},
        {"stopping next to it", {10, 10}, {13, 10}, 1, 300, 100, 3, "12,10 11,10 10,10"},
        {"already next to it", {10, 10}, {11, 10}, 1, 300, 100, 1, "10,10"},
        {"the start is the goal", {10, 10}, {10, 10}, 0, 300, 100, 0, ""},
        {"a walled-in goal", {20, 30}, {30, 30}, 0, 300, 100, 0, ""},
        {"nothing next to a walled-in goal", {20, 30}, {30, 30}, 1, 300, 100, -1, ""},
        {"a hole goal: its neighbour", {36, 40}, {40, 40}, 1, 300, 100, 4, "39,40 38,40 37,40 36,40"},
        {"a hole goal itself", {36, 40}, {40, 40}, 0, 300, 100, 0, ""},
        {"cut to a 3-entry array", {10, 10}, {14, 10}, 0, 3, 100, 2, "14,10 13,10"},
        {"a west edge start", {0, 5}, {3, 5}, 0, 300, 100, 4, "3,5 2,5 1,5 0,5"},
        {"no expansions", {10, 10}, {13, 10}, 0, 300, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        auto* path = cv::Array<GridPoint>::New(c.arrayLength);
        // No cell has negative indexes, so a slot that still holds this value was not written.
        for (GridPoint& p : *path)
            p = {-7, -7};
        // The fourth argument allows diagonal steps and the eighth allows reserved cells. With the
        // fifth set, the caller's array is kept and the route is cut to its length less one: five
        // points into 3 slots leave 2, the goal's end, and the start is lost.
        EXPECT_EQ(m_Manager->FindPath(path, c.start, c.goal, false, true, nullptr, c.iterations, true, c.stop), c.result)
            << c.what;
        // The count is clamped because a result of -1 is not a length.
        EXPECT_EQ(Points(path, c.result > 0 ? c.result : 0), c.route) << c.what;
        if (c.result <= 0)
        {
            EXPECT_TRUE((*path)[0] == (GridPoint{-7, -7})) << c.what << ": the array is left as it was";
        }
        EXPECT_TRUE((*path)[path->Length() - 1] == (GridPoint{-7, -7})) << c.what << ": the last slot is never written";
    }
}

TEST_F(FieldGridTest, ExcludedAndReservedCellsAreNotEnteredAndAShortArrayGrows)
{
    FillField();
    // The array is reused without being cleared, so only the entries up to each result belong to
    // the latest route.
    auto* path = cv::Array<GridPoint>::New(300);
    // A reserved cell on the straight line is walked round unless reserved cells are allowed.
    m_Manager->ReserveCell({11, 10});
    EXPECT_EQ(m_Manager->FindPath(path, {10, 10}, {12, 10}, false, false, nullptr, 100, true, 0), 3);
    EXPECT_EQ(Points(path, 3), "12,10 11,10 10,10");
    const int32_t around = m_Manager->FindPath(path, {10, 10}, {12, 10}, false, false, nullptr, 100, false, 0);
    // Without diagonals the way round takes four steps through a neighbouring row, which makes
    // five points with the start.
    EXPECT_EQ(around, 5);
    for (int32_t i = 0; i < around; ++i)
        EXPECT_FALSE((*path)[i] == (GridPoint{11, 10})) << i;
    m_Manager->ReleaseCell({11, 10});

    // An excluded goal is still reached at stop distance 1.
    auto* excluded = cv::New<cv::List<GridPoint>>();
    excluded->Add({12, 10});
    // The search ends beside the excluded cell and never has to step onto it.
    EXPECT_EQ(m_Manager->FindPath(path, {10, 10}, {12, 10}, false, false, excluded, 100, true, 1), 2);
    EXPECT_EQ(Points(path, 2), "11,10 10,10");

    // Diagonal steps cost 1.414 and go straight to the goal.
    EXPECT_EQ(m_Manager->FindPath(path, {10, 10}, {13, 13}, true, false, nullptr, 100, true, 0), 4);
    EXPECT_EQ(Points(path, 4), "13,13 12,12 11,11 10,10");

    // A 1-entry array (or none) is replaced by one that holds the whole route.
    cv::Array<GridPoint>* one = cv::Array<GridPoint>::New(1);
    // The array is passed by reference and the fifth argument is false here, so the caller's
    // variable ends up on the larger array. Code that kept the old pointer would not see the
    // route.
    EXPECT_EQ(m_Manager->FindPath(one, {10, 10}, {13, 10}, false, false, nullptr, 100, true, 0), 4);
    EXPECT_EQ(Points(one, 4), "13,10 12,10 11,10 10,10");
    cv::Array<GridPoint>* none = nullptr;
    EXPECT_EQ(m_Manager->FindPath(none, {10, 10}, {11, 10}, false, false, nullptr, 100, true, 0), 2);
    ASSERT_NE(none, nullptr);
    cv::Array<GridPoint>* single = cv::Array<GridPoint>::New(1);
    // In this mode the last slot may be used, so a route of just the start fits into one entry and
    // needs no larger array.
    EXPECT_EQ(m_Manager->FindPath(single, {10, 10}, {11, 10}, false, false, nullptr, 100, true, 1), 1);
    EXPECT_EQ(single->Length(), 1) << "a one-point route fits";
}
}  // namespace
