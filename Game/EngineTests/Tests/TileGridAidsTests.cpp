// The tile-grid editing aids on scene objects: the grid's layout (its lines by cell size, the
// level lifting everything and the collider's centre), the grid switching its object off at start,
// drawing without a grid shown, and the registered types.
#include <gtest/gtest.h>

#include <string>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Effects/TileGridAids.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace TileGridAidsTests
{
using Game::TileGridGizmo;

class TileGridAidsTest : public FieldSceneTest
{
};

// At (10, 0, 4): the defaults give 39 interior lines each way and the border; a cell size of 0
// only the surface and a degenerate border; level 2 lifts the lines by 2 and the collider to 1.5.
TEST_F(TileGridAidsTest, TheGridsLinesFollowItsCellsAndItsLevel)
{
    struct Case
    {
        const char* name;
        float cellSize;
        int32_t width, depth;
        float level;
        size_t interior;
        float y;       // the lines' height
        float minX, minZ, maxX, maxZ;
    };
    const Case cases[] = {
        {"defaults", 1.0f, 40, 40, 0.0f, 78, -0.51f, -10.5f, -16.5f, 29.5f, 23.5f},
        {"no cell size", 0.0f, 40, 40, 0.0f, 0, -0.01f, 10.0f, 4.0f, 10.0f, 4.0f},
        {"level 2, 2 x 3 cells of 2", 2.0f, 2, 3, 2.0f, 3, 0.99f, 7.0f, 0.0f, 11.0f, 6.0f},
    };
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Grid");
    object->get_transform()->set_position(Vector3f(10.0f, 0.0f, 4.0f));
    auto* collider = object->AddComponent<VexraEngine::BoxCollider>();
    collider->set_center(Vector3f(3.0f, 7.0f, -2.0f));
    auto* grid = object->AddComponent<TileGridGizmo>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        grid->cellSize = c.cellSize;
        grid->gridWidth = c.width;
        grid->gridDepth = c.depth;
        grid->set_level(c.level);
        const Game::TileGridLayout layout = grid->Layout(object->get_transform()->get_position());
        ASSERT_EQ(layout.lines.size(), c.interior + 4);
        for (size_t i = 0; i < layout.lines.size(); ++i)
        {
            EXPECT_EQ(layout.lines[i].border, i >= c.interior) << i;
            EXPECT_NEAR(layout.lines[i].from.y, c.y, 1e-5f) << i;
        }
        EXPECT_NEAR(layout.firstCorner.x, c.minX, 1e-4f);
        EXPECT_NEAR(layout.firstCorner.z, c.minZ, 1e-4f);
        EXPECT_NEAR(layout.secondCorner.x, c.maxX, 1e-4f);
        EXPECT_NEAR(layout.secondCorner.z, c.maxZ, 1e-4f);
        EXPECT_NEAR(layout.surfaceSize.x, c.cellSize * c.width, 1e-4f);
        EXPECT_FLOAT_EQ(layout.surfaceSize.y, 0.01f);
        if (c.interior > 0)
        {
            // The first interior line along x one cell in from the border, the first along z too.
            EXPECT_NEAR(layout.lines[0].from.x, c.minX + c.cellSize, 1e-4f);
            EXPECT_NEAR(layout.lines[static_cast<size_t>(c.width) - 1].from.z, c.minZ + c.cellSize, 1e-4f);
        }
        grid->OnDrawGizmos();
        EXPECT_EQ(collider->get_center(), Vector3f(3.0f, c.level - 0.5f, -2.0f)) << "x and z kept";
    }

    // Without the grid shown nothing is laid out or moved.
    grid->showGrid = false;
    grid->set_level(5.0f);
    grid->OnDrawGizmos();
    EXPECT_EQ(collider->get_center().y, 1.5f);
}

// At run time the grid switches its object off; the icon draws nothing in the player.
TEST_F(TileGridAidsTest, TheGridSwitchesItsObjectOffAtStartAndTheTypesAreRegistered)
{
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Grid");
    auto* grid = object->AddComponent<TileGridGizmo>();
    auto* icon = object->AddComponent<Game::TileGizmoIcon>();
    LogCapture capture;
    icon->OnDrawGizmos();
    NativeOf(grid).CallStart();
    EXPECT_FALSE(object->get_activeSelf());
    EXPECT_EQ(capture.Count(), 0u) << capture.Console();
    for (const char* name : {"TileGridGizmo", "TileGizmoIcon"})
        EXPECT_NE(cv::ClassFromName(cv::OpenAssembly("Game.dll"), "Game", name), nullptr) << name;
}
}  // namespace TileGridAidsTests
