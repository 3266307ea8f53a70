// The smoothed path line and its points in the engine: a point's refresh redraws the parent path
// through every point in child order, only when a point moved; the smoothing inserts points about
// the spacing apart; a point under an object without a path does nothing, a path without a line
// renderer logs once; the points take the path's marker settings and draw only while visible.
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/Effects/PathPointMarker.h"
#include "Game/Scene/Effects/ScenePathLine.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Kits/Corvic/Scanned.h"

namespace ScenePathLineTests
{
using Game::PathPointMarker;
using Game::ScenePathLine;

bool CornerNear(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b) < 1e-4f; }

class ScenePathLineTest : public FieldSceneTest
{
protected:
    // A point at the position under the parent.
    PathPointMarker* Corner(GameObject* parent, const Vector3f& position)
    {
        GameObject* object = MakeGameObject("Corner");
        TransformOf(object).SetParent(&TransformOf(parent));
        TransformOf(object).SetPosition(position);
        return AddScript<PathPointMarker>(object);
    }
    // A path object (m_PathObject) with a line renderer.
    ScenePathLine* Path(LineRenderer*& line)
    {
        m_PathObject = MakeGameObject("Path");
        line = static_cast<LineRenderer*>(AddComponent(*m_PathObject, LineRenderer::GetClassTypeStatic()));
        return AddScript<ScenePathLine>(m_PathObject);
    }
    GameObject* m_PathObject = nullptr;
};

TEST_F(ScenePathLineTest, ARefreshRedrawsTheParentsPathThroughEveryCornerOnlyWhenOneMoved)
{
    LineRenderer* line = nullptr;
    ScenePathLine* path = Path(line);
    path->spacing = 100.0f;  // no points between the corners
    const Vector3f corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {-1, 1, 3}};
    cv::ScannedVector<PathPointMarker*> points;
    for (const Vector3f& corner : corners)
        points.push_back(Corner(m_PathObject, corner));
    points[2]->RefreshPath();
    ASSERT_EQ(line->GetPositionsCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(CornerNear(line->GetPosition(i), corners[i])) << i;
    EXPECT_EQ(path->rebuilds, 1);
    EXPECT_FLOAT_EQ(line->GetStartWidth(), 0.1f);
    points[3]->RefreshPath();
    EXPECT_EQ(path->rebuilds, 1) << "nothing moved: the line stays";

    // A moved corner is drawn where it now stands after its own refresh.
    points[1]->get_transform()->set_position(Vector3f(5, 0, 0));
    points[1]->OnValidate();
    EXPECT_TRUE(CornerNear(line->GetPosition(1), Vector3f(5, 0, 0)));
    EXPECT_EQ(path->rebuilds, 2);
}

TEST_F(ScenePathLineTest, TheSmoothingInsertsPointsAboutTheSpacingApart)
{
    const struct
    {
        const char* name;
        std::vector<Vector3f> corners;
        int32_t drawn;  // the line's points (0: not drawn, the renderer keeps what it held)
    } cases[] = {
        {"1.0 apart at 0.15: five between", {{0, 0, 0}, {1, 0, 0}}, 7},
        {"closer than the spacing: none between", {{0, 0, 0}, {0.1f, 0, 0}}, 2},
        {"all at the origin: not drawn", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LineRenderer* line = nullptr;
        ScenePathLine* path = Path(line);
        for (const Vector3f& corner : c.corners)
            Corner(m_PathObject, corner);
        const int32_t held = line->GetPositionsCount();
        path->Rebuild();
        EXPECT_EQ(line->GetPositionsCount(), c.drawn > 0 ? c.drawn : held);
        EXPECT_EQ(path->rebuilds, c.drawn > 0 ? 1 : 0);
        if (c.drawn > 0)
        {
            EXPECT_TRUE(CornerNear(line->GetPosition(0), c.corners.front()));
            EXPECT_TRUE(CornerNear(line->GetPosition(c.drawn - 1), c.corners.back()));
        }
    }
    EXPECT_TRUE(CornerNear(ScenePathLine::Bezier(0.5f, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}), {0.5f, 0.75f, 0}));
    EXPECT_TRUE(CornerNear(ScenePathLine::Bezier(1.0f, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}), {1, 0, 0}));
}

TEST_F(ScenePathLineTest, APointWithoutAPathDoesNothingAndAPathWithoutALineLogsOnce)
{
    GameObject* plain = MakeGameObject("NoPath");
    PathPointMarker* orphan = Corner(plain, Vector3f(1, 0, 0));
    {
        LogCapture log;
        orphan->RefreshPath();
        AddScript<PathPointMarker>(MakeGameObject("Root"))->RefreshPath();
        EXPECT_EQ(log.Count(), 0u);
    }
    GameObject* bare = MakeGameObject("BarePath");
    ScenePathLine* path = AddScript<ScenePathLine>(bare);
    PathPointMarker* point = Corner(bare, Vector3f(0, 0, 1));
    LogCapture log;
    point->RefreshPath();
    point->RefreshPath();
    EXPECT_EQ(log.CountOf("ScenePathLine BarePath: no line renderer to draw on"), 1u);
    EXPECT_EQ(path->rebuilds, 0);
}

TEST_F(ScenePathLineTest, ThePointsTakeThePathsSettingsAndDrawOnlyWhileVisible)
{
    LineRenderer* line = nullptr;
    ScenePathLine* path = Path(line);
    PathPointMarker* point = Corner(m_PathObject, Vector3f(1, 0, 0));
    EXPECT_TRUE(point->visible);
    EXPECT_FLOAT_EQ(point->size, 0.1f);
    EXPECT_TRUE(point->colour == ColorRGBAf(1, 0, 0, 0.5f));
    point->OnDrawGizmos();
    EXPECT_EQ(point->markerDraws, 1);
    path->showPoints = false;
    path->pointSize = 0.3f;
    path->pointColour = ColorRGBAf(0, 1, 0, 1);
    path->PushPointSettings();
    EXPECT_FALSE(point->visible);
    EXPECT_FLOAT_EQ(point->size, 0.3f);
    EXPECT_TRUE(point->colour == ColorRGBAf(0, 1, 0, 1));
    point->OnDrawGizmos();
    EXPECT_EQ(point->markerDraws, 1);
}
}  // namespace ScenePathLineTests
