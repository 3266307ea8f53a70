// 2D capsule colliders: the segment and radius their size, direction, offset and transform give,
// the mass a capsule gives its body, stored values, and capsule bodies coming to rest on boxes
// and on other capsules.
#include <cmath>

#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
using CapsuleCollider2DTest = Physics2DSceneTest;

const b2CapsuleShape& CapsuleShapeOf(const Collider2D& collider)
{
    return *static_cast<const b2CapsuleShape*>(collider.GetFixtures()[0]->GetShape());
}

TEST_F(CapsuleCollider2DTest, SizeDirectionOffsetAndTransformGiveTheSegmentAndRadius)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        float degrees;
        Vector3f scale;
        Vector2f size, offset;
        int32_t direction;
        b2Vec2 p1, p2;   // in world space (the fixtures sit on the ground body at the origin)
        float radius;
    };
    const Case cases[] = {
        {"vertical", {0, 0, 0}, 0, {1, 1, 1}, {0.5f, 2}, {0, 0}, 0, {0, -0.75f}, {0, 0.75f}, 0.25f},
        {"horizontal", {1, 2, 0}, 0, {1, 1, 1}, {2, 0.5f}, {0, 0}, 1, {0.25f, 2}, {1.75f, 2}, 0.25f},
        {"round", {0, 0, 0}, 0, {1, 1, 1}, {1, 1}, {0, 0}, 0, {0, 0}, {0, 0}, 0.5f},
        {"shorter than wide", {0, 0, 0}, 0, {1, 1, 1}, {1, 0.5f}, {0, 0}, 0, {0, 0}, {0, 0}, 0.5f},
        {"scaled across", {0, 0, 0}, 0, {2, 1, 1}, {0.5f, 2}, {0, 0}, 0, {0, -0.5f}, {0, 0.5f}, 0.5f},
        {"scaled along", {0, 0, 0}, 0, {1, 3, 1}, {0.5f, 2}, {0, 0}, 0, {0, -2.75f}, {0, 2.75f}, 0.25f},
        // Local y turns to world -x; the offset (0, 0.5) moves the centre to (2.5, 0).
        {"turned with offset", {3, 0, 0}, 90, {1, 1, 1}, {0.5f, 2}, {0, 0.5f}, 0, {3.25f, 0}, {1.75f, 0}, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = Make("Capsule", {"CapsuleCollider2D"}, c.position, c.degrees);
        TransformOf(go).SetLocalScale(c.scale);
        CapsuleCollider2D& capsule = CapsuleOf(go);
        capsule.SetDirection(c.direction);
        capsule.SetOffset(c.offset);
        capsule.SetSize(c.size);
        capsule.Recreate(nullptr);
        ASSERT_EQ(capsule.GetFixtures().size(), 1u);
        EXPECT_EQ(capsule.GetFixtures()[0]->GetBody(), Physics2DWorld::GetGroundBody());
        const b2CapsuleShape& shape = CapsuleShapeOf(capsule);
        EXPECT_EQ(GetShapeKind(shape), ShapeKind2D::Capsule);
        EXPECT_NEAR(shape.GetPoint1().x, c.p1.x, 1e-5f);
        EXPECT_NEAR(shape.GetPoint1().y, c.p1.y, 1e-5f);
        EXPECT_NEAR(shape.GetPoint2().x, c.p2.x, 1e-5f);
        EXPECT_NEAR(shape.GetPoint2().y, c.p2.y, 1e-5f);
        EXPECT_NEAR(shape.m_radius, c.radius, 1e-6f);
        DestroyGameObjectHierarchy(go);
    }
}

TEST_F(CapsuleCollider2DTest, ACapsuleOnABodyGivesItTheCapsulesMassAndFollowsItsSetters)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "CapsuleCollider2D"}, Vector3f(0, 0, 0));
    Rigidbody2D& body = BodyOf(go);
    CapsuleCollider2D& capsule = CapsuleOf(go);
    body.SetUseAutoMass(true);
    capsule.SetDensity(2.0f);
    capsule.SetSize(Vector2f(0.5f, 2.0f));
    ASSERT_TRUE(capsule.HasFixtures());
    EXPECT_EQ(capsule.GetFixtures()[0]->GetBody(), body.GetBody());
    // A 1.5 by 0.5 box and a disc of radius 0.25, at density 2.
    const float area = 2.0f * 1.5f * 0.25f + 3.1415927f * 0.25f * 0.25f;
    EXPECT_NEAR(body.GetMass(), 2.0f * area, 1e-5f);

    capsule.SetDirection(CapsuleCollider2D::kHorizontal);   // the height, 2, is now the diameter
    EXPECT_NEAR(CapsuleShapeOf(capsule).m_radius, 1.0f, 1e-6f);
    EXPECT_NEAR(body.GetMass(), 2.0f * 3.1415927f, 1e-4f);   // a disc: the width is below the diameter
    capsule.SetDirection(7);
    EXPECT_EQ(capsule.GetDirection(), CapsuleCollider2D::kVertical);

    const Vector2f before = capsule.GetSize();
    capsule.SetSize(Vector2f(NAN, 1));
    EXPECT_EQ(capsule.GetSize(), before);
    capsule.SetSize(Vector2f(0, -3));
    EXPECT_EQ(capsule.GetSize(), Vector2f(1e-4f, 1e-4f));
    EXPECT_TRUE(capsule.HasFixtures());
}

// The capsule's own stored fields after the collider's.
struct StoredCapsule
{
    Vector2f size = Vector2f(0.5f, 1);
    int32_t direction = 0;
    static const char* GetTypeString() { return "CapsuleCollider2D"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(size, "m_Size");
        t.Transfer(direction, "m_Direction");
    }
};

TEST_F(CapsuleCollider2DTest, StoredSizesAndDirectionsRoundTripAndBadOnesAreRepaired)
{
    struct Case
    {
        Vector2f size;
        int32_t direction;
        Vector2f expectedSize;
        int32_t expectedDirection;
    };
    const Case cases[] = {
        {{1, 3}, 1, {1, 3}, 1},
        {{NAN, 1}, 5, {0.5f, 1}, 0},
        {{-2, INFINITY}, 1, {0.5f, 1}, 1},
        {{-2, 0}, -1, {1e-4f, 1e-4f}, 0},
        {{2e6f, 4}, 0, {1e6f, 4}, 0},
    };
    for (const Case& c : cases)
    {
        auto* capsule = Object::Produce<CapsuleCollider2D>();
        capsule->Reset();
        StoredCapsule stored;
        stored.size = c.size;
        stored.direction = c.direction;
        ASSERT_TRUE(ReadOlderLayout(stored, *capsule));
        capsule->CheckConsistency();
        EXPECT_EQ(capsule->GetSize(), c.expectedSize) << c.size.x << ", " << c.size.y;
        EXPECT_EQ(capsule->GetDirection(), c.expectedDirection) << c.direction;

        auto* copy = Object::Produce<CapsuleCollider2D>();
        copy->Reset();
        ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*capsule)));
        EXPECT_EQ(copy->GetSize(), capsule->GetSize());
        EXPECT_EQ(copy->GetDirection(), capsule->GetDirection());
        Object::Delete(copy);
        Object::Delete(capsule);
    }
}

TEST_F(CapsuleCollider2DTest, CapsuleBodiesComeToRestOnBoxesAndOnCapsules)
{
    GameObject& ground = Make("Ground", {"BoxCollider2D"}, Vector3f(0, -0.5f, 0));
    BoxOf(ground).SetSize(Vector2f(40, 1));   // top at y = 0
    // A capsule lying on the ground, a round one beside it, and one dropped across a static
    // capsule (a horizontal bar whose top is at y = 2.25).
    GameObject& lying = Make("Lying", {"Rigidbody2D", "CapsuleCollider2D"}, Vector3f(-5, 1, 0));
    CapsuleOf(lying).SetDirection(CapsuleCollider2D::kHorizontal);
    CapsuleOf(lying).SetSize(Vector2f(2, 0.5f));
    GameObject& round = Make("Round", {"Rigidbody2D", "CapsuleCollider2D"}, Vector3f(0, 2, 0));
    CapsuleOf(round).SetSize(Vector2f(1, 1));
    GameObject& bar = Make("Bar", {"CapsuleCollider2D"}, Vector3f(6, 2, 0));
    CapsuleOf(bar).SetDirection(CapsuleCollider2D::kHorizontal);
    CapsuleOf(bar).SetSize(Vector2f(4, 0.5f));
    GameObject& dropped = Make("Dropped", {"Rigidbody2D", "CapsuleCollider2D"}, Vector3f(6, 4, 0));
    CapsuleOf(dropped).SetDirection(CapsuleCollider2D::kHorizontal);
    CapsuleOf(dropped).SetSize(Vector2f(2, 0.5f));
    Steps(200);
    struct Rest
    {
        GameObject* go;
        float x, y;
    };
    // Box2D keeps shapes within its slop of touching; the box carries the polygon skin radius.
    for (const Rest& r : {Rest{&lying, -5, 0.26f}, Rest{&round, 0, 0.51f}, Rest{&dropped, 6, 2.5f}})
    {
        SCOPED_TRACE(r.go->GetName());
        const Vector3f position = TransformOf(*r.go).GetPosition();
        EXPECT_NEAR(position.x, r.x, 0.02f);
        EXPECT_NEAR(position.y, r.y, 0.02f);
        EXPECT_LT(std::fabs(BodyOf(*r.go).GetVelocity().y), 0.01f);
    }
}
}  // namespace
