// Colliders and bodies following their transforms and layers through "OnTransformChanged" and
// "OnLayersChanged", and the step's write-back, which they must not follow.
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
constexpr float kFollowStep = 0.02f;

using TransformFollowingTest = PhysicsTest;

TEST_F(TransformFollowingTest, CollidersFollowTheirTransformsLayersAndParentsUntold)
{
    GameObject& wall = Make("Wall", {"BoxCollider"}, Vector3f(0, 0, 0));
    BoxCollider& box = *wall.QueryComponent<BoxCollider>();
    Transform& transform = TransformOf(wall);
    transform.SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(box.GetShape()->GetGlobalPose().p, Vector3f(3, 0, 0));
    transform.SetLocalScale(Vector3f(2, 4, 2));
    EXPECT_EQ(box.GetShape()->GetHalfExtents(), Vector3f(1, 2, 1));

    // A new layer changes the filter words of the same shape.
    const physx::PxShape* shape = box.GetShape();
    wall.SetLayer(9);
    EXPECT_EQ(box.GetShape(), shape);
    EXPECT_EQ(box.GetShape()->GetFilterData().word0 & 0xFF, 9u);

    // Under a body the shape moves onto its actor, at its pose relative to the body; back at the
    // root it has an actor of its own again.
    GameObject& cart = Make("Cart", {"Rigidbody"}, Vector3f(0, 5, 0));
    Rigidbody& body = *cart.QueryComponent<Rigidbody>();
    transform.SetParent(&TransformOf(cart));
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    EXPECT_EQ(&box.GetShape()->GetActor(), body.GetActor());
    EXPECT_NEAR(Magnitude(box.GetShape()->GetGlobalPose().p - Vector3f(3, 0, 0)), 0.0f, 1e-5f);
    transform.SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_NEAR(Magnitude(box.GetShape()->GetLocalPose().p - Vector3f(0, 1, 0)), 0.0f, 1e-5f);
    transform.SetParent(nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_NE(&box.GetShape()->GetActor(), body.GetActor());
    EXPECT_NEAR(Magnitude(box.GetShape()->GetGlobalPose().p - Vector3f(0, 6, 0)), 0.0f, 1e-5f);
}

TEST_F(TransformFollowingTest, BodiesFollowMovedTransformsAndKinematicOnesTakeThemAsTargets)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    GameObject& crate = Make("Crate", {"Rigidbody", "BoxCollider"}, Vector3f(0, 0, 0));
    Rigidbody& dynamic = *crate.QueryComponent<Rigidbody>();
    TransformOf(crate).SetPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(dynamic.GetPosition(), Vector3f(2, 0, 0));
    TransformOf(crate).SetRotation(Quaternionf(0, 1, 0, 0));
    EXPECT_NEAR(std::fabs(Dot(dynamic.GetRotation(), Quaternionf(0, 1, 0, 0))), 1.0f, 1e-6f);
    EXPECT_EQ(dynamic.GetPosition(), Vector3f(2, 0, 0));

    GameObject& door = Make("Door", {"Rigidbody", "BoxCollider"}, Vector3f(0, 0, 5));
    Rigidbody& kinematic = *door.QueryComponent<Rigidbody>();
    kinematic.SetIsKinematic(true);
    TransformOf(door).SetPosition(Vector3f(1, 0, 5));
    EXPECT_EQ(kinematic.GetPosition(), Vector3f(1, 0, 5));
    physx::PxTransform target;
    ASSERT_TRUE(kinematic.GetActor()->GetKinematicTarget(target));
    EXPECT_EQ(target.p, Vector3f(1, 0, 5));
    manager->FixedUpdate(kFollowStep);
    EXPECT_EQ(kinematic.GetPosition(), Vector3f(1, 0, 5));
    // A move of its own hands the transform back to the step.
    kinematic.MovePosition(Vector3f(1, 2, 5));
    manager->FixedUpdate(kFollowStep);
    EXPECT_NEAR(TransformOf(door).GetPosition().y, 2.0f, 1e-5f);
}

TEST_F(TransformFollowingTest, TheWriteBackOfAParentIsNotFollowedByItsChildBody)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    GameObject& parent = Make("Parent", {"Rigidbody", "BoxCollider"}, Vector3f(0, 0, 0));
    GameObject& child = Make("Child", {"Rigidbody", "SphereCollider"}, Vector3f(0, 3, 0), &TransformOf(parent));
    parent.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(10, 0, 0));
    manager->FixedUpdate(kFollowStep);
    // The parent moved 0.2 and took the child's transform along; the child's actor did not move,
    // so its own write-back puts its transform back where it is.
    EXPECT_NEAR(TransformOf(parent).GetPosition().x, 0.2f, 1e-5f);
    EXPECT_NEAR(child.QueryComponent<Rigidbody>()->GetPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(TransformOf(child).GetPosition().x, 0.0f, 1e-5f);
}
}  // namespace
