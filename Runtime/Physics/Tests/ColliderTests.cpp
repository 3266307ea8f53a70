// Box and sphere colliders: their world geometry rules, the shape following enabling, the trigger
// flag, the layer and the transform, and the deferred negative-size warning.
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
// Adds nothing to the base fixture; the separate type gives these tests a suite name of their own.
class ColliderTest : public PhysicsTest
{
};

// Each half extent is half of |size * scale| on its axis, with a floor of 1.1920929e-7. The forced
// flag tells a wrong sign or NaN from a plain zero: size -2 gives 1 and sets it, size 1 with scale
// -1 gives 0.5 and sets it, while size 0 takes the floor and leaves it false.
TEST_F(ColliderTest, BoxHalfExtentsArePositiveAndNeverZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f size, scale, half;
        bool forced;
    };
    const Case cases[] = {
        {{-2, 1, 1}, {1, 1, 1}, {1, 0.5f, 0.5f}, true},
        {{2, 1, 1}, {1, -1, 1}, {1, 0.5f, 0.5f}, true},
        {{0, 0, 0}, {1, 1, 1}, {1.1920929e-7f, 1.1920929e-7f, 1.1920929e-7f}, false},
        {{nan, 1, 1}, {1, 1, 1}, {1.1920929e-7f, 0.5f, 0.5f}, true},
        {{1, 2, 3}, {2, 2, 2}, {1, 2, 3}, false},
    };
    for (const Case& c : cases)
    {
        // Starts at false for each case, so a true left by the case before cannot pass for this
        // one's result.
        bool forced = false;
        EXPECT_EQ(BoxCollider::ComputeWorldHalfExtents(c.size, c.scale, forced), c.half) << c.size.x << " " << c.scale.y;
        EXPECT_EQ(forced, c.forced) << c.size.x << " " << c.scale.y;
    }
}

TEST_F(ColliderTest, SphereRadiusTakesTheLargestScaleAndNeverZero)
{
    // The radius is |radius| times the largest absolute scale: 0.5 * 3 = 1.5, and 0.5 * |-4| = 2.
    // A zero radius takes a floor of 1e-5.
    EXPECT_EQ(SphereCollider::ComputeWorldRadius(0.5f, Vector3f(1, 3, 2)), 1.5f);
    EXPECT_EQ(SphereCollider::ComputeWorldRadius(-0.5f, Vector3f(1, -4, 2)), 2.0f);
    EXPECT_EQ(SphereCollider::ComputeWorldRadius(0.0f, Vector3f(1, 1, 1)), 1e-5f);

    SphereCollider& sphere = Add<SphereCollider>("Ball", Vector3f(0, 2, 0), Vector3f(1, 3, 2));
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_FLOAT_EQ(sphere.GetShape()->GetRadius(), 1.5f);
    EXPECT_EQ(sphere.GetShape()->GetGlobalPose().p, Vector3f(0, 2, 0));
    // A shape leads back to its collider in two ways, by the user pointer and by the filter data,
    // and both must name the same one.
    EXPECT_EQ(sphere.GetShape()->userData, &sphere);
    EXPECT_EQ(Collider::ColliderFromFilterData(sphere.GetShape()->GetFilterData()), &sphere);
}

// The shape uses the absolute size at once while GetSize keeps the -2 as it was set; only the
// warning waits. Two bad sizes and two reports must still give one message.
TEST_F(ColliderTest, ANegativeBoxSizeWarnsOnceAtTheNextStep)
{
    BoxCollider& box = Add<BoxCollider>("Crate", Vector3f(0, 0, 0));
    box.SetSize(Vector3f(-2, 1, 1));
    box.SetSize(Vector3f(-2, 1, 1));
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->GetHalfExtents(), Vector3f(1, 0.5f, 0.5f));
    EXPECT_EQ(box.GetSize(), Vector3f(-2, 1, 1));
    LogCapture log;
    manager->ReportDeferredDiagnostics();
    manager->ReportDeferredDiagnostics();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(std::string(log.Messages()[0].message.c_str()), kBoxNegativeSizeWarning);
}

TEST_F(ColliderTest, TheShapeFollowsEnablingTheTriggerFlagAndTheTransform)
{
    BoxCollider& box = Add<BoxCollider>("Crate", Vector3f(1, 2, 3));
    physx::PxScene& scene = *GetPhysicsScene();
    // A collider without a rigid body brings one actor into the scene, so the actor count shows
    // whether it is there.
    ASSERT_EQ(scene.GetActorCount(), 1u);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(scene.GetActorCount(), 0u);
    box.SetEnabled(true);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_FALSE(box.GetShape()->IsTrigger());

    box.SetIsTrigger(true);
    // The shape is fetched again, not held in a variable, so the test stands even if the flag
    // change makes a new shape.
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_TRUE(box.GetShape()->IsTrigger());
    EXPECT_EQ(scene.GetActorCount(), 1u);

    auto* transform = static_cast<Transform*>(box.GetGameObject().GetTransform());
    transform->SetPosition(Vector3f(-4, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    // Position and scale are both set before this one call: size 1 * scale 2 / 2 gives half
    // extents of 1.
    box.TransformChanged();
    EXPECT_EQ(box.GetShape()->GetGlobalPose().p, Vector3f(-4, 0, 0));
    EXPECT_EQ(box.GetShape()->GetHalfExtents(), Vector3f(1, 1, 1));
    // The centre is in local space, so the scale applies to it: y = 0 + 1 * 2 = 2.
    box.SetCenter(Vector3f(0, 1, 0));
    EXPECT_EQ(box.GetShape()->GetGlobalPose().p, Vector3f(-4, 2, 0));

    box.GetGameObject().SetLayer(9);
    box.LayerChanged();
    // The layer sits in the low eight bits of word0; the mask keeps the other bits out of the
    // check.
    EXPECT_EQ(box.GetShape()->GetFilterData().word0 & 0xFF, 9u);
}

TEST_F(ColliderTest, WithoutTheSceneTheActorCannotBeMade)
{
    PhysicsManager::CleanupClass();
    LogCapture log;
    GameObject* go = CreateGameObjectWithComponents("Lonely", {"Transform", "BoxCollider"});
    m_Objects.push_back(go);
    EXPECT_EQ(go->QueryComponent<BoxCollider>()->GetShape(), nullptr);
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(std::string(log.Messages()[0].message.c_str()),
              "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
    EXPECT_EQ(log.Messages()[0].mode, 1u);
    EXPECT_EQ(log.Messages()[0].instanceID, go->QueryComponent<BoxCollider>()->GetInstanceID());
    // The object is destroyed and taken off the list before the manager is set up again, so the
    // list holds no pointer to a deleted object.
    DestroyGameObjectHierarchy(*go);
    m_Objects.clear();
    PhysicsManager::InitializeClass();
}
}  // namespace
