// The line path's corner points in the engine: a refresh redraws the parent path's line through
// every corner in sibling order, a point under an object without a path does nothing, and the
// gizmo is drawn only while it is switched on.
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Field/LinePathPoint.h"
#include "Game/Scene/Effects/LinePath.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Kits/Corvic/Scanned.h"

namespace LinePathPointTests
{
using Game::LinePathPoint;

bool CornerNear(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b) < 1e-4f; }

class LinePathPointTest : public FieldSceneTest
{
protected:
    // A corner point at the position under the parent.
    LinePathPoint* Corner(GameObject* parent, const Vector3f& position)
    {
        GameObject* object = MakeGameObject("Corner");
        TransformOf(object).SetParent(&TransformOf(parent));
        TransformOf(object).SetPosition(position);
        return AddScript<LinePathPoint>(object);
    }
};

TEST_F(LinePathPointTest, ARefreshRedrawsTheParentsPathThroughEveryCorner)
{
    GameObject* pathObject = MakeGameObject("Path");
    auto* line = static_cast<LineRenderer*>(AddComponent(*pathObject, LineRenderer::GetClassTypeStatic()));
    Game::LinePath* path = AddScript<Game::LinePath>(pathObject);
    const Vector3f corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {-1, 1, 3}};
    cv::ScannedVector<LinePathPoint*> points;
    for (const Vector3f& corner : corners)
        points.push_back(Corner(pathObject, corner));
    points[2]->RefreshPath();
    ASSERT_EQ(line->GetPositionsCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(CornerNear(line->GetPosition(i), corners[i])) << i;
    EXPECT_EQ(path->rebuilds, 1);

    // A moved corner is drawn where it now stands after its own refresh.
    points[1]->get_transform()->set_position(Vector3f(5, 0, 0));
    points[1]->OnValidate();
    EXPECT_TRUE(CornerNear(line->GetPosition(1), Vector3f(5, 0, 0)));
    EXPECT_EQ(path->rebuilds, 2);
}

TEST_F(LinePathPointTest, APointWithoutAPathDoesNothingAndAPathWithoutALineLogsOnce)
{
    GameObject* plain = MakeGameObject("NoPath");
    LinePathPoint* orphan = Corner(plain, Vector3f(1, 0, 0));
    {
        LogCapture log;
        orphan->RefreshPath();
        AddScript<LinePathPoint>(MakeGameObject("Root"))->RefreshPath();
        EXPECT_EQ(log.Count(), 0u);
    }
    GameObject* bare = MakeGameObject("BarePath");
    Game::LinePath* path = AddScript<Game::LinePath>(bare);
    LinePathPoint* point = Corner(bare, Vector3f(0, 0, 1));
    LogCapture log;
    point->RefreshPath();
    point->RefreshPath();
    EXPECT_EQ(log.CountOf("LinePath BarePath: no line renderer to draw on"), 1u);
    EXPECT_EQ(path->rebuilds, 0);
}

TEST_F(LinePathPointTest, TheGizmoIsDrawnOnlyWhileSwitchedOn)
{
    LinePathPoint* point = AddScript<LinePathPoint>(MakeGameObject("Corner"));
    EXPECT_TRUE(point->drawGizmo);
    EXPECT_FLOAT_EQ(point->gizmoRadius, 0.1f);
    EXPECT_TRUE(point->gizmoColor == ColorRGBAf(1, 0, 0, 0.5f));
    point->OnDrawGizmos();
    EXPECT_EQ(point->gizmoDraws, 1);
    point->drawGizmo = false;
    point->OnDrawGizmos();
    EXPECT_EQ(point->gizmoDraws, 1);
}
}  // namespace LinePathPointTests
