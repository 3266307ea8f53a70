// The world's contact filter over colliders: the layer matrix, the pairs the manager ignores, a
// collider with itself, and full kinematic contacts.
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
using ContactFilter2DTest = Physics2DSceneTest;

TEST_F(ContactFilter2DTest, LayersIgnoredPairsAndSelfDecideWhetherCollidersTouch)
{
    // Each case runs on a fresh ground and box: arrange acts once both exist but before the step,
    // and touches says whether that step leaves a contact.
    struct Case
    {
        const char* what;
        void (*arrange)(Physics2DSettings&, BoxCollider2D& a, BoxCollider2D& b);
        bool touches;
    };
    const Case cases[] = {
        {"defaults", [](Physics2DSettings&, BoxCollider2D&, BoxCollider2D&) {}, true},
        {"layers ignore each other",
         [](Physics2DSettings& s, BoxCollider2D& a, BoxCollider2D& b) {
             a.GetGameObject().SetLayer(3);
             b.GetGameObject().SetLayer(5);
             // The matrix is kept symmetric (a layer test reads only the first layer's entry).
             s.GetLayerCollisionMatrix()[3] &= ~(1u << 5);
             // Row 3 loses bit 5 (mask 32) and row 5 loses bit 3 (mask 8), so the pair is off
             // whichever collider is asked first.
             s.GetLayerCollisionMatrix()[5] &= ~(1u << 3);
         },
         false},
        {"pair ignored",
         [](Physics2DSettings&, BoxCollider2D& a, BoxCollider2D& b) { GetPhysics2DManager()->IgnoreCollision(a, b, true); },
         false},
        {"pair ignored, then not",
         [](Physics2DSettings&, BoxCollider2D& a, BoxCollider2D& b) {
             GetPhysics2DManager()->IgnoreCollision(a, b, true);
             // Undone with the arguments swapped: if the pair were kept by order, the first call
             // would still hold and the boxes would not touch.
             GetPhysics2DManager()->IgnoreCollision(b, a, false);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // The layer case writes into the shared settings, so every case starts again from the
        // defaults.
        settings->Reset();
        GameObject& ground = Make("Ground", {"BoxCollider2D"}, Vector3f(0, 0, 0));
        // With unit boxes the ground's top is at 0.5 and this bottom at 0.4, so they overlap from
        // the first step.
        GameObject& box = Make("Box", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0.9f, 0));
        c.arrange(*settings, BoxOf(ground), BoxOf(box));
        BoxOf(box).OnLayersChanged();
        Steps(1);
        EXPECT_EQ(Physics2DWorld::GetListener()->FindPair(BoxOf(ground), BoxOf(box)) != nullptr, c.touches) << c.what;
        EXPECT_FALSE(Manager().GetIgnoreCollision(&BoxOf(box), &BoxOf(box))) << c.what;
        DestroyGameObjectHierarchy(ground);
        DestroyGameObjectHierarchy(box);
        m_Objects.clear();
    }
}

TEST_F(ContactFilter2DTest, ADisabledColliderTouchesNothing)
{
    GameObject& ground = Make("Ground", {"BoxCollider2D"}, Vector3f(0, 0, 0));
    GameObject& box = Make("Box", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0.9f, 0));
    Steps(1);
    // Without a contact to begin with, the null check after disabling would prove nothing.
    ASSERT_NE(Physics2DWorld::GetListener()->FindPair(BoxOf(ground), BoxOf(box)), nullptr);
    BoxOf(ground).SetEnabled(false);
    Steps(1);
    EXPECT_EQ(Physics2DWorld::GetListener()->FindPair(BoxOf(ground), BoxOf(box)), nullptr);
    // The box falls through where the ground was.
    Steps(30);
    EXPECT_LT(TransformOf(box).GetPosition().y, 0.0f);
}
}  // namespace
