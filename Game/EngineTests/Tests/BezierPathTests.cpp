// The Bezier path base: its control cubes made only where missing (the handles under their end
// points), the curve with t clamped, the unclamped remap, hiding the controls only in play mode
// and its editor gizmos.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/BezierPathBehaviour.h"
#include "Runtime/Objects/ObjectDestruction.h"

namespace
{
using Game::BezierPathBehaviour;
using Game::GizmoRecorder;

// Exercises the path component on real scene objects: each test gets a fresh path from Path(), has
// its control cubes made through EnsureControlPoints or Initialise, then checks world positions,
// parents, active flags or recorded gizmo calls. Play mode and the gizmo recorder are shared
// beyond a single test, so TearDown puts both back.
class BezierPathTest : public FieldSceneTest
{
protected:
    void TearDown() override
    {
        // The play-mode test ends with the flag set to true, so without this later tests would run
        // in play mode.
        SetIsWorldPlaying(m_WasPlaying);
        GizmoRecorder::Clear();
        FieldSceneTest::TearDown();
    }
    // Placed away from the origin, so an offset mistaken for a world position shows up in the
    // expected values.
    BezierPathBehaviour* Path()
    {
        auto* path = AddScript<BezierPathBehaviour>(MakeGameObject("Path"));
        path->get_transform()->set_position(Vector3f(1, 2, 3));
        return path;
    }
    static Vector3f WorldOf(VexraEngine::GameObject* control) { return control->get_transform()->get_position(); }
    // Counts direct children only; handles sit one level lower and don't add to it.
    static int32_t ChildCount(BezierPathBehaviour* path) { return path->get_transform()->get_childCount(); }
    // Read when the fixture is constructed, before a test body can change the flag.
    bool m_WasPlaying = IsWorldPlaying();
};

TEST_F(BezierPathTest, MissingControlsAreMadeAsCubesAndOnlyTheMissingOnesAgain)
{
    BezierPathBehaviour* path = Path();
    path->EnsureControlPoints();
    ASSERT_TRUE(path->HasControlPoints());
    // With the path at (1, 2, 3), the end points lie 10 either way along x, and each handle lies
    // 10 further along z from its own end point: 3 + 10 = 13 and 3 - 10 = -7.
    const struct
    {
        VexraEngine::GameObject* control;
        const char* name;
        Vector3f world;
        VexraEngine::GameObject* parent;  // null: the path's own object
    } cases[] = {
        {path->StartPoint, "BezierStartPoint", Vector3f(11, 2, 3), nullptr},
        {path->EndPoint, "BezierEndPoint", Vector3f(-9, 2, 3), nullptr},
        {path->StartHandle, "BezierStartHandle", Vector3f(11, 2, 13), path->StartPoint},
        {path->EndHandle, "BezierEndHandle", Vector3f(-9, 2, -7), path->EndPoint},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8Of(c.control->get_name()), c.name);
        EXPECT_TRUE(Near(WorldOf(c.control), c.world));
        // World scale, so a handle must make up for its parent: a local 0.25 under a 0.25 end
        // point would give 0.0625.
        EXPECT_TRUE(Near(c.control->get_transform()->get_lossyScale(), Vector3f(0.25f, 0.25f, 0.25f)));
        EXPECT_NE(c.control->GetComponent<VexraEngine::MeshFilter>(), nullptr) << "a cube primitive";
        VexraEngine::Transform* parent = c.control->get_transform()->get_parent();
        EXPECT_EQ(parent, c.parent != nullptr ? c.parent->get_transform() : path->get_transform());
    }
    // A handle moves with its end point.
    path->StartPoint->get_transform()->set_position(Vector3f(11, 7, 3));
    EXPECT_TRUE(Near(WorldOf(path->StartHandle), Vector3f(11, 7, 13)));

    path->EnsureControlPoints();
    EXPECT_EQ(ChildCount(path), 2) << "nothing new: the two end points (the handles are under them)";
    // Noted before the handle is destroyed, to prove by identity that the surviving controls are
    // kept rather than rebuilt.
    VexraEngine::GameObject* endHandle = path->EndHandle;
    VexraEngine::GameObject* start = path->StartPoint;
    VexraEngine::Object::DestroyImmediate(path->StartHandle.Get());
    path->EnsureControlPoints();
    EXPECT_EQ(path->EndHandle.Get(), endHandle);
    EXPECT_EQ(path->StartPoint.Get(), start);
    ASSERT_TRUE(path->StartHandle);
    EXPECT_EQ(path->StartHandle->get_transform()->get_parent(), start->get_transform()) << "only the lost handle again";
    // A handle remade directly under the path would make this 3.
    EXPECT_EQ(ChildCount(path), 2);
}

TEST_F(BezierPathTest, TheCurveClampsItsParameterAndRemapIsUnclamped)
{
    BezierPathBehaviour* path = Path();
    path->EnsureControlPoints();
    const Vector3f p0 = WorldOf(path->StartPoint), p1 = WorldOf(path->StartHandle);
    const Vector3f p2 = WorldOf(path->EndHandle), p3 = WorldOf(path->EndPoint);
    EXPECT_TRUE(Near(path->GetPoint(-1.0f), p0));
    EXPECT_TRUE(Near(path->GetPoint(0.0f), p0));
    EXPECT_TRUE(Near(path->GetPoint(2.0f), p3));
    // Cubic Bernstein weights at one half are 1, 3, 3, 1 over 8. For x that is (11 + 33 - 27 - 9)
    // / 8 = 1.
    EXPECT_TRUE(Near(path->GetPoint(0.5f), (p0 + p1 * 3.0f + p2 * 3.0f + p3) * 0.125f));

    EXPECT_FLOAT_EQ(BezierPathBehaviour::Remap(5, 0, 10, 100, 200), 150.0f);
    // 20 is twice the source range, so the result is 100 + 2 * 100.
    EXPECT_FLOAT_EQ(BezierPathBehaviour::Remap(20, 0, 10, 100, 200), 300.0f) << "unclamped";
    EXPECT_FALSE(std::isfinite(BezierPathBehaviour::Remap(5, 3, 3, 0, 1))) << "an empty range divides by zero";
}

TEST_F(BezierPathTest, ControlsHideOnlyInPlayModeAndWhenAsked)
{
    struct Case
    {
        bool playing, hide;
        bool hidden;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " hide " << c.hide);
        SetIsWorldPlaying(c.playing);
        // A new path for each case, so controls hidden by one case can't affect the next.
        BezierPathBehaviour* path = Path();
        path->HideControlPointsInPlay = c.hide;
        // Initialise must make the controls itself, as nothing here calls EnsureControlPoints
        // before they are dereferenced.
        path->Initialise();
        for (VexraEngine::GameObject* control : {path->StartPoint.Get(), path->EndPoint.Get(), path->StartHandle.Get(),
                                                 path->EndHandle.Get()})
            EXPECT_EQ(control->get_activeSelf(), !c.hidden);
    }
}

TEST_F(BezierPathTest, GizmosDrawTheHandleLinesInRedThenTheCurveByLength)
{
    BezierPathBehaviour* path = Path();
    path->Segments = 3;
    path->OnDrawGizmos();
    EXPECT_EQ(GizmoRecorder::CallCount(), 0) << "no control objects yet";
    path->EnsureControlPoints();
    path->DrawGizmo = false;
    path->OnDrawGizmos();
    EXPECT_EQ(GizmoRecorder::CallCount(), 0) << "drawing switched off";

    path->DrawGizmo = true;
    path->OnDrawGizmos();
    // Two handle lines plus one piece per segment; asserted because the indexed reads below rely
    // on that many calls.
    ASSERT_EQ(GizmoRecorder::CallCount(), 2 + 3);
    for (int32_t i = 0; i < 2; ++i)
    {
        const GizmoRecorder::Call line = GizmoRecorder::CallAt(i);
        EXPECT_EQ(line.kind, GizmoRecorder::kLine);
        EXPECT_EQ(line.color, ColorRGBAf(1, 0, 0, 1));
    }
    EXPECT_TRUE(Near(GizmoRecorder::CallAt(1).vector, WorldOf(path->EndHandle)));
    Vector3f previous = WorldOf(path->StartPoint);
    for (int32_t i = 1; i <= 3; ++i)
    {
        // Calls 0 and 1 are the handle lines, so piece 1 is call 2.
        const GizmoRecorder::Call piece = GizmoRecorder::CallAt(1 + i);
        const Vector3f point = path->GetPoint(static_cast<float>(i) / 3.0f);
        EXPECT_TRUE(Near(piece.from, previous)) << i;
        EXPECT_TRUE(Near(piece.vector, point)) << i;
        // The blue channel carries the piece's length in world units.
        EXPECT_NEAR(piece.color.b, VexraEngine::Vector3::Magnitude(point - previous), 1e-4f) << i;
        EXPECT_EQ(piece.color.r, 0.0f);
        // Each piece must begin where the last one ended, which keeps the drawn curve unbroken.
        previous = point;
    }
}
}  // namespace
