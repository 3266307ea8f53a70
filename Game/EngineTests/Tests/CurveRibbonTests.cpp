// The ribbon along a Bezier path: its counts with the default widths, the winding and its
// reverse, the side direction turning over at x = 1 in axis mode 0, hiding and showing again,
// and too few samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/CurveRibbonMesh.h"

namespace CurveRibbonTests
{
using Game::CurveRibbonMesh;

// Builds ribbons on real scene objects and checks the raw vertex, triangle and UV lists. Ribbon
// places the four controls but builds no mesh, so a test sets its options first and then calls
// Refresh, which makes the lists anew. Vertices come in pairs, 2i and 2i + 1 for the two edges at
// sample i, and triangles are index triples into them. The helpers read the lists as they are at
// that moment, so a value compared across two refreshes has to be copied out before the second.
class CurveRibbonTest : public FieldSceneTest
{
protected:
    // A ribbon whose controls stand on the straight line from `from` to `to` (handles at thirds).
    CurveRibbonMesh* Ribbon(const Vector3f& from, const Vector3f& to)
    {
        auto* ribbon = AddScript<CurveRibbonMesh>(MakeGameObject("Ribbon"));
        // The controls have to exist before they are placed: the lines below use all four without
        // a check.
        ribbon->EnsureControlPoints();
        // Handles at one and two thirds make the cubic run at even speed: its point at t is from +
        // t * (to - from), so even parameters give evenly spaced samples.
        const Vector3f step = (to - from) * (1.0f / 3.0f);
        ribbon->StartPoint->get_transform()->set_position(from);
        ribbon->EndPoint->get_transform()->set_position(to);
        ribbon->StartHandle->get_transform()->set_position(from + step);
        ribbon->EndHandle->get_transform()->set_position(to - step);
        ribbon->showRibbon = true;
        return ribbon;
    }
    static Vector3f Vertex(CurveRibbonMesh* ribbon, int32_t i) { return (*ribbon->vertices)[i]; }
    // The (unnormalised) normal of triangle k, by its winding.
    static Vector3f Normal(CurveRibbonMesh* ribbon, int32_t k)
    {
        const Vector3f a = Vertex(ribbon, (*ribbon->triangles)[3 * k]), b = Vertex(ribbon, (*ribbon->triangles)[3 * k + 1]),
                       c = Vertex(ribbon, (*ribbon->triangles)[3 * k + 2]);
        // Swapping two corners negates this product, so its direction tells the winding; its
        // length is twice the triangle's area.
        return VexraEngine::Vector3::Cross(b - a, c - a);
    }
    // How triangle k faces along `reference`: its sign.
    static float Facing(CurveRibbonMesh* ribbon, int32_t k, const Vector3f& reference)
    {
        return VexraEngine::Vector3::Dot(Normal(ribbon, k), reference);
    }
};

TEST_F(CurveRibbonTest, TwentyFourSamplesGiveFortyEightVerticesAndWidthOneOnEitherSide)
{
    // Along z at x = -5: the reference (6, 0, 0) makes the side direction y, the strip stands up.
    CurveRibbonMesh* ribbon = Ribbon(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(-5.0f, 0.0f, 23.0f));
    // One side only: 24 samples leave 23 gaps of two triangles each, the 46 expected below. With
    // both sides it is 92.
    ribbon->doubleSided = false;
    ribbon->Refresh();
    ASSERT_NE(ribbon->ribbonObject, nullptr);
    EXPECT_EQ(Utf8Of(ribbon->ribbonObject->get_name()), "CurveRibbon");
    EXPECT_EQ(ribbon->ribbonObject->get_transform()->get_parent(), ribbon->get_transform());
    EXPECT_EQ(ribbon->vertices->get_Count(), 48);
    EXPECT_EQ(ribbon->triangles->get_Count(), 46 * 3);
    EXPECT_EQ(ribbon->meshFilter->get_sharedMesh()->get_vertexCount(), 48);
    for (int32_t i = 0; i < 24; ++i)
    {
        const Vector3f left = Vertex(ribbon, 2 * i), right = Vertex(ribbon, 2 * i + 1);
        EXPECT_NEAR(VexraEngine::Vector3::Distance(left, right), 2.0f, 1e-4f) << "sample " << i;
        // The path is 23 long, so sample i belongs at z = i; the mean of the two edges cancels the
        // width.
        EXPECT_NEAR((left.z + right.z) * 0.5f, 23.0f * i / 23.0f, 1e-3f) << "centred on the path";
    }
    // Entry 3 is the second edge of sample 1, whose parameter is 1 / 23.
    EXPECT_EQ((*ribbon->uvs)[3], Vector2f(1.0f / 23.0f, 1.0f)) << "the parameter along U";

    ribbon->doubleSided = true;
    ribbon->widthScaleA = 2.0f;
    ribbon->widthCurveB = VexraEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    ribbon->uvAlongV = true;
    ribbon->Refresh();
    EXPECT_EQ(ribbon->vertices->get_Count(), 48) << "rebuilt, not appended";
    EXPECT_EQ(ribbon->triangles->get_Count(), 92 * 3);
    EXPECT_NEAR(VexraEngine::Vector3::Distance(Vertex(ribbon, 0), Vertex(ribbon, 1)), 2.0f, 1e-4f) << "2 + 0 at the start";
    EXPECT_NEAR(VexraEngine::Vector3::Distance(Vertex(ribbon, 46), Vertex(ribbon, 47)), 3.0f, 1e-4f) << "2 + 1 at the end";
    EXPECT_EQ((*ribbon->uvs)[3], Vector2f(1.0f, 1.0f / 23.0f)) << "the parameter along V";
}

TEST_F(CurveRibbonTest, FlippingTheWindingReversesEveryFaceAndDoubleSidedKeepsBoth)
{
    CurveRibbonMesh* ribbon = Ribbon(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(-5.0f, 0.0f, 10.0f));
    ribbon->doubleSided = false;
    ribbon->Refresh();
    const int32_t faces = ribbon->triangles->get_Count() / 3;
    // Taken once, before the flip, as the fixed reference. Recomputed afterwards it would turn
    // with the faces and hide the change.
    const Vector3f front = Normal(ribbon, 0);
    std::vector<float> plain;
    for (int32_t k = 0; k < faces; ++k)
    {
        plain.push_back(Facing(ribbon, k, front));
        EXPECT_GT(plain.back(), 0.0f) << "every face one way";
    }
    ribbon->flipWinding = true;
    ribbon->Refresh();
    // plain[k] is positive by now, so a negative product means that face k has turned round.
    for (int32_t k = 0; k < faces; ++k)
        EXPECT_LT(plain[k] * Facing(ribbon, k, front), 0.0f) << "face " << k << " reversed";
    // With both sides built the flip no longer changes the totals: 46 faces look each way in both
    // rounds.
    for (bool flip : {false, true})
    {
        ribbon->flipWinding = flip;
        ribbon->doubleSided = true;
        ribbon->Refresh();
        int up = 0, down = 0;
        for (int32_t k = 0; k < 2 * faces; ++k)
            (Facing(ribbon, k, front) > 0.0f ? up : down) += 1;
        EXPECT_EQ(up, faces) << "flip " << flip;
        EXPECT_EQ(down, faces);
    }
}

TEST_F(CurveRibbonTest, AxisModeZeroTurnsTheSideOverAcrossXEqualsOne)
{
    // A straight path across x = 1, sloping in z: the side direction is along y, its sign that of 1 - x.
    CurveRibbonMesh* ribbon = Ribbon(Vector3f(10.0f, 0.0f, 5.0f), Vector3f(-10.0f, 0.0f, -5.0f));
    // Without the slope in z the path would be parallel to the reference (1 - x, 0, 0) and the
    // cross product would vanish. At the two ends 1 - x is -9 and 11, hence the opposite signs.
    ribbon->Refresh();
    const auto sideY = [&](int32_t i) { return Vertex(ribbon, 2 * i + 1).y - Vertex(ribbon, 2 * i).y; };
    EXPECT_LT(sideY(0) * sideY(23), 0.0f) << "x = 10 and x = -10 face opposite ways";
    EXPECT_NEAR(std::fabs(sideY(0)), 2.0f, 1e-4f);

    ribbon->axisMode = 1;  // the reference (0, 1 - y, 0) with y = 0: the side lies in the ground
    ribbon->Refresh();
    EXPECT_NEAR(Vertex(ribbon, 0).y, 0.0f, 1e-4f);
    EXPECT_NEAR(VexraEngine::Vector3::Distance(Vertex(ribbon, 0), Vertex(ribbon, 1)), 2.0f, 1e-4f);
}

TEST_F(CurveRibbonTest, HidingRemovesTheRibbonAtTheNextRefreshAndShowingMakesANewOne)
{
    CurveRibbonMesh* ribbon = Ribbon(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(-5.0f, 0.0f, 10.0f));
    // The ribbon object is a child of this transform, so it has to offset the move; otherwise it
    // would carry its world-space vertices along by (3, 4, 5).
    ribbon->get_transform()->set_position(Vector3f(3.0f, 4.0f, 5.0f));
    ribbon->Refresh();
    VexraEngine::GameObject* first = ribbon->ribbonObject;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Near(first->get_transform()->get_position(), Vector3f(0.0f, 0.0f, 0.0f))) << "world vertices drawn where computed";
    ribbon->showRibbon = false;
    ribbon->Refresh();
    EXPECT_FALSE(Game::IsLiveObject(first)) << "destroyed at once";
    EXPECT_EQ(ribbon->ribbonObject, nullptr);
    EXPECT_EQ(ribbon->vertices->get_Count(), 0);
    ribbon->showRibbon = true;
    ribbon->Refresh();
    ASSERT_TRUE(Game::IsLiveObject(ribbon->ribbonObject));
    EXPECT_EQ(ribbon->vertices->get_Count(), 48);

    // One sample spans no strip, so this refresh must give up before it touches the mesh of the
    // last good build.
    ribbon->Segments = 1;
    ribbon->Refresh();  // logged, nothing thrown
    EXPECT_EQ(ribbon->meshFilter->get_sharedMesh()->get_vertexCount(), 48) << "the mesh left as it was";

    // Both pointers are read out first, since the behaviour's fields are not to be used once it is
    // destroyed.
    VexraEngine::GameObject* shown = ribbon->ribbonObject;
    VexraEngine::GameObject* start = ribbon->StartPoint;
    // Destroys the component alone. Its game object lives on, so the child ribbon disappears only
    // if the behaviour removes it itself.
    VexraEngine::Object::DestroyImmediate(ribbon);
    EXPECT_FALSE(Game::IsLiveObject(shown)) << "the ribbon goes with the behaviour";
    EXPECT_FALSE(Game::IsLiveObject(start)) << "and so do the control points";

    CurveRibbonMesh* whole = Ribbon(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(-5.0f, 0.0f, 10.0f));
    whole->Refresh();
    VexraEngine::GameObject* strip = whole->ribbonObject;
    VexraEngine::Object::DestroyImmediate(whole->get_gameObject());
    EXPECT_FALSE(Game::IsLiveObject(strip)) << "destroying the whole object takes its children with it";
}
}  // namespace CurveRibbonTests
