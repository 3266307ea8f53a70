// 2D box colliders: the body their fixtures go on and the collider-to-body matrix, densities,
// the size and edge-radius rules, degenerate boxes, enabling, and repaired stored values.
#include <cmath>

#include <box2d/b2_polygon_shape.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
using BoxCollider2DTest = Physics2DSceneTest;

// The fixture's polygon vertices in world space, sorted for comparison.
std::vector<b2Vec2> WorldCorners(const b2Fixture& fixture)
{
    const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    std::vector<b2Vec2> out;
    for (int32 i = 0; i < polygon.m_count; ++i)
        out.push_back(b2Mul(fixture.GetBody()->GetTransform(), polygon.m_vertices[i]));
    std::sort(out.begin(), out.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x - 1e-4f || (std::fabs(a.x - b.x) <= 1e-4f && a.y < b.y); });
    return out;
}

void ExpectCorners(const b2Fixture& fixture, std::vector<b2Vec2> expected)
{
    std::vector<b2Vec2> corners = WorldCorners(fixture);
    ASSERT_EQ(corners.size(), expected.size());
    for (size_t i = 0; i < corners.size(); ++i)
    {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-4f) << i;
    }
}

TEST_F(BoxCollider2DTest, WithoutABodyTheFixtureSitsOnTheGroundWithTheFullMatrix)
{
    GameObject& go = Make("Box", {"BoxCollider2D"}, Vector3f(3, 2, 0), 90.0f);
    TransformOf(go).SetLocalScale(Vector3f(2, 1, 1));
    BoxCollider2D& box = BoxOf(go);
    box.Recreate(nullptr);
    box.SetOffset(Vector2f(0.5f, 0));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), Physics2DWorld::GetGroundBody());
    EXPECT_EQ(reinterpret_cast<Collider2D*>(box.GetFixtures()[0]->GetUserData().pointer), &box);
    // Local box (0 ... 1) x (-0.5 ... 0.5), scaled by 2 in x, turned a quarter, moved to (3, 2).
    ExpectCorners(*box.GetFixtures()[0], {{2.5f, 2.0f}, {2.5f, 4.0f}, {3.5f, 2.0f}, {3.5f, 4.0f}});
    EXPECT_NEAR(box.GetFixtures()[0]->GetShape()->m_radius, 0.01f, 1e-6f);
}

TEST_F(BoxCollider2DTest, ABodysOwnRotationIsTakenOutOfTheMatrix)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(1, 1, 0), 45.0f);
    GameObject& child = Make("Child", {"BoxCollider2D"}, Vector3f(1, 3, 0), 45.0f, &TransformOf(go));
    BoxOf(go).Recreate(nullptr);
    BoxOf(child).Recreate(nullptr);
    b2Body* body = BodyOf(go).GetBody();
    ASSERT_EQ(BoxOf(go).GetFixtures()[0]->GetBody(), body);
    ASSERT_EQ(BoxOf(child).GetFixtures()[0]->GetBody(), body);
    // In body space the own box is axis aligned around the origin; the child's sits at its offset.
    const auto& own = *static_cast<const b2PolygonShape*>(BoxOf(go).GetFixtures()[0]->GetShape());
    for (int32 i = 0; i < own.m_count; ++i)
    {
        EXPECT_NEAR(std::fabs(own.m_vertices[i].x), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(own.m_vertices[i].y), 0.5f, 1e-5f);
    }
    const b2Vec2 centre = static_cast<const b2PolygonShape*>(BoxOf(child).GetFixtures()[0]->GetShape())->m_centroid;
    const b2Vec2 world = b2Mul(body->GetTransform(), centre);
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 3.0f, 1e-4f);
}

TEST_F(BoxCollider2DTest, OnlyDynamicAutoMassBodiesTakeTheCollidersDensity)
{
    struct Case
    {
        int32_t bodyType;
        bool autoMass;
        float expected;
    };
    for (const Case& c : {Case{0, true, 2.5f}, Case{0, false, 1.0f}, Case{1, true, 1.0f}, Case{2, true, 1.0f}})
    {
        GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
        BodyOf(go).SetBodyType(c.bodyType);
        BodyOf(go).SetUseAutoMass(c.autoMass);
        BoxOf(go).SetDensity(2.5f);
        EXPECT_FLOAT_EQ(BoxOf(go).GetFixtures()[0]->GetDensity(), c.expected) << c.bodyType << c.autoMass;
    }
}

TEST_F(BoxCollider2DTest, SizeEdgeRadiusAndTheWeldDistance)
{
    GameObject& go = Make("Box", {"BoxCollider2D"}, Vector3f(0, 0, 0));
    BoxCollider2D& box = BoxOf(go);
    box.SetSize(Vector2f(0, -3));
    EXPECT_EQ(box.GetSize(), Vector2f(1e-4f, 1e-4f));
    // A box below the weld distance makes no fixture.
    EXPECT_FALSE(box.HasFixtures());

    box.SetSize(Vector2f(1, 1));
    box.SetEdgeRadius(0.5f);
    ASSERT_TRUE(box.HasFixtures());
    EXPECT_NEAR(box.GetFixtures()[0]->GetShape()->m_radius, 0.51f, 1e-6f);

    TransformOf(go).SetLocalScale(Vector3f(0.002f, 1, 1));
    box.Recreate(nullptr);
    EXPECT_FALSE(box.HasFixtures());
}

TEST_F(BoxCollider2DTest, DisablingRemovesTheFixturesAndEnablingBuildsThem)
{
    GameObject& go = Make("Box", {"BoxCollider2D"}, Vector3f(0, 0, 0));
    BoxCollider2D& box = BoxOf(go);
    ASSERT_TRUE(box.HasFixtures());
    box.SetEnabled(false);
    EXPECT_FALSE(box.HasFixtures());
    EXPECT_EQ(Physics2DWorld::GetGroundBody()->GetFixtureList(), nullptr);
    box.SetEnabled(true);
    EXPECT_TRUE(box.HasFixtures());
    // A body added later takes the collider off the ground.
    AddComponentByName(go, "Rigidbody2D", nullptr);
    ASSERT_TRUE(box.HasFixtures());
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), BodyOf(go).GetBody());
    EXPECT_EQ(Physics2DWorld::GetGroundBody()->GetFixtureList(), nullptr);
}

TEST_F(BoxCollider2DTest, CheckConsistencyRepairsNonFiniteStoredValues)
{
    GameObject& go = Make("Box", {"BoxCollider2D"}, Vector3f(0, 0, 0));
    BoxCollider2D& box = BoxOf(go);
    struct Case
    {
        Vector2f size;
        float radius;
        Vector2f expectedSize;
        float expectedRadius;
    };
    const Case cases[] = {
        {Vector2f(NAN, 2), NAN, Vector2f(1, 1), 0.0f},
        {Vector2f(INFINITY, 2), -1.0f, Vector2f(1, 1), 0.0f},
        {Vector2f(-5, 2), 1e9f, Vector2f(1e-4f, 2), 1e6f},
        {Vector2f(3, 2), INFINITY, Vector2f(3, 2), 0.0f},
    };
    for (const Case& c : cases)
    {
        // The stored form ends with the size and the edge radius; a reader keeps what it reads
        // and CheckConsistency repairs it before anything uses it.
        TransferBytes bytes = WriteObjectBytes(box);
        ASSERT_GE(bytes.size(), 12u);
        const float stored[3] = {c.size.x, c.size.y, c.radius};
        std::memcpy(bytes.data() + bytes.size() - 12, stored, 12);
        ASSERT_TRUE(ReadObjectBytes(box, bytes));
        EXPECT_TRUE(std::isnan(c.size.x) ? std::isnan(box.GetSize().x) : box.GetSize().x == c.size.x);
        box.CheckConsistency();
        EXPECT_EQ(box.GetSize(), c.expectedSize);
        EXPECT_FLOAT_EQ(box.GetEdgeRadius(), c.expectedRadius);
    }
}

TEST_F(BoxCollider2DTest, ATiledOutlineAboveTheBoundIsRefusedNamingTheCollider)
{
    GameObject& go = Make("Tiled", {"BoxCollider2D"}, Vector3f(0, 0, 0));
    BoxCollider2D& box = BoxOf(go);
    // A box inside the centre cell of a tiled renderer with 400 x 400 centre tiles.
    box.SetSize(Vector2f(0.5f, 0.5f));
    box.SetAutoTiling(true);
    SpriteTilingProperty tiling;
    tiling.border = Vector4f(1, 1, 1, 1);
    tiling.pivot = Vector2f(0.5f, 0.5f);
    tiling.spriteSize = Vector2f(3, 3);
    tiling.size = Vector2f(402, 402);
    tiling.drawMode = 2;   // tiled: one quad per tile
    LogCapture log;
    box.OnSpriteTilingPropertyChange(&tiling);
    EXPECT_FALSE(box.HasFixtures());
    EXPECT_TRUE(log.Contains("BoxCollider2D \"Tiled\": the sprite's tiling gives 160000 quads, more than the 16384 a box "
                             "collider takes; the collider has no shape."));
    // Three centre tiles give one fixture each.
    tiling.size = Vector2f(5, 3);
    box.OnSpriteTilingPropertyChange(&tiling);
    EXPECT_EQ(box.GetFixtures().size(), 3u);
    // Tiling off: the plain box.
    box.SetAutoTiling(false);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}
}  // namespace
