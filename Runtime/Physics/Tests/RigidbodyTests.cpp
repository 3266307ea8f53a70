// Rigid bodies: the checked setters, force modes, explosions, and the fixed step's write-back
// (order, depth limit, frozen axes, poses that are not finite).
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
class RigidbodyTest : public PhysicsTest
{
protected:
    Rigidbody& Body(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return *Make(name, {"Rigidbody", "BoxCollider"}, position, parent).QueryComponent<Rigidbody>();
    }
};

TEST_F(RigidbodyTest, MassesAreClampedAndBadInertiaOrRotationIsRefused)
{
    Rigidbody& body = Body("Crate", Vector3f(0, 0, 0));
    ASSERT_NE(body.GetActor(), nullptr);
    struct Case
    {
        float set, stored;
    };
    for (const Case c : {Case{0, 1e-7f}, Case{-3, 1e-7f}, Case{2e9f, 1e9f}, Case{NAN, 1e-7f}, Case{5, 5}})
    {
        body.SetMass(c.set);
        EXPECT_EQ(body.GetMass(), c.stored) << c.set;
        EXPECT_EQ(body.GetActor()->GetMass(), c.stored) << c.set;
    }

    body.SetInertiaTensor(Vector3f(2, 3, 4));
    LogCapture log;
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Inertia tensor must be larger then zero in all coordinates.");
    EXPECT_EQ(log.Messages()[0].instanceID, body.GetInstanceID());
    EXPECT_NEAR(body.GetInertiaTensor().y, 3.0f, 1e-5f);

    const Quaternionf before = body.GetRotation();
    body.SetRotation(Quaternionf(0, 0, 0, 2));
    body.SetRotation(Quaternionf(NAN, 0, 0, 1));
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Messages()[1].message, "Rotation quaternions must be unit length.");
    EXPECT_EQ(body.GetRotation(), before);
}

TEST_F(RigidbodyTest, ForceModesScaleByTheStoredMass)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        int32_t mode;
        float velocityAfterStep;  // mass 2, vector (1, 0, 0), one step of 0.02 s
    };
    for (const Case c : {Case{kForceModeImpulse, 0.5f}, Case{kForceModeVelocityChange, 1.0f},
                         Case{kForceModeAcceleration, 0.02f}, Case{kForceModeForce, 0.01f}, Case{3, 0.01f}})
    {
        Rigidbody& body = Body("Puck", Vector3f(0, 0, 0));
        body.SetMass(2);
        body.SetAngularDrag(0);
        body.AddForce(Vector3f(1, 0, 0), c.mode);
        manager->FixedUpdate(0.02f);
        EXPECT_NEAR(body.GetVelocity().x, c.velocityAfterStep, 1e-5f) << c.mode;
        DestroyGameObjectHierarchy(body.GetGameObject());
        m_Objects.pop_back();
    }
}

TEST_F(RigidbodyTest, ExplosionsFallOffWithDistanceAndRefuseNaN)
{
    EXPECT_EQ(Rigidbody::ExplosionFalloff(3, 0), 1.0f);
    EXPECT_EQ(Rigidbody::ExplosionFalloff(2, 4), 0.5f);
    EXPECT_EQ(Rigidbody::ExplosionFalloff(4, 4), 0.0f);
    EXPECT_EQ(Rigidbody::ExplosionFalloff(9, 4), 0.0f);

    manager->SetGravity(Vector3f(0, 0, 0));
    // A unit box at x = 2.5: its bounds are 2 units from the origin.
    Rigidbody& body = Body("Target", Vector3f(2.5f, 0, 0));
    body.AddExplosionForce(10, Vector3f(0, 0, 0), 4, 0, kForceModeVelocityChange);
    EXPECT_NEAR(body.GetVelocity().x, 5.0f, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 1e-4f);

    body.SetVelocity(Vector3f(0, 0, 0));
    body.AddExplosionForce(10, Vector3f(0, 0, 0), 0, 0, kForceModeVelocityChange);
    EXPECT_NEAR(body.GetVelocity().x, 10.0f, 1e-4f);

    body.SetVelocity(Vector3f(0, 0, 0));
    LogCapture log;
    body.AddExplosionForce(10, Vector3f(0, 0, 0), NAN, 0, kForceModeVelocityChange);
    body.AddExplosionForce(NAN, Vector3f(0, 0, 0), 4, 0, kForceModeVelocityChange);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));
    manager->FixedUpdate(0.02f);
    EXPECT_TRUE(IsFinite(body.GetPosition()));
}

TEST_F(RigidbodyTest, ParentsAreWrittenBackBeforeTheirChildren)
{
    Rigidbody& parent = Body("Parent", Vector3f(0, 10, 0));
    Rigidbody& child = Body("Child", Vector3f(3, 10, 0), &TransformOf(parent.GetGameObject()));
    for (int i = 0; i < 5; ++i)
        manager->FixedUpdate(0.02f);
    // Written after its parent, the child's transform holds its own simulated pose.
    EXPECT_NEAR(TransformOf(child.GetGameObject()).GetPosition().y, child.GetPosition().y, 1e-5f);
    EXPECT_NEAR(TransformOf(parent.GetGameObject()).GetPosition().y, parent.GetPosition().y, 1e-5f);
    EXPECT_LT(parent.GetPosition().y, 10.0f);
}

TEST_F(RigidbodyTest, AHierarchyDeeperThan62IsOrderedAtDepth63WithOneError)
{
    Transform* parent = &TransformOf(Make("Root", {}, Vector3f(0, 0, 0)));
    for (int depth = 1; depth < 70; ++depth)
        parent = &TransformOf(Make("Link", {}, Vector3f(0, 0, 0), parent));
    Rigidbody& deep = Body("Deep", Vector3f(0, 50, 0), parent);
    LogCapture log;
    manager->FixedUpdate(0.02f);
    manager->FixedUpdate(0.02f);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    EXPECT_LT(TransformOf(deep.GetGameObject()).GetPosition().y, 50.0f);
}

TEST_F(RigidbodyTest, FrozenAxesKeepTheirPositionAndVelocity)
{
    Rigidbody& body = Body("Slider", Vector3f(0, 5, 0));
    body.SetConstraints(kFreezePositionY);
    body.SetVelocity(Vector3f(1, 0, 0));
    for (int i = 0; i < 10; ++i)
    {
        manager->FixedUpdate(0.02f);
        ASSERT_EQ(body.GetPosition().y, 5.0f) << i;
        ASSERT_EQ(body.GetVelocity().y, 0.0f) << i;
    }
    EXPECT_NEAR(body.GetPosition().x, 0.2f, 1e-3f);
    EXPECT_EQ(TransformOf(body.GetGameObject()).GetPosition().y, 5.0f);
}

TEST_F(RigidbodyTest, EachBodyKeepsTheSleepThresholdOfTheManagerWhenItsActorWasMade)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    // Drifting at 1.2 m/s: above the default threshold's speed, below that of an energy of 1
    // (sqrt(2 * 1) = 1.41 m/s).
    Rigidbody& before = Body("Before", Vector3f(0, 0, 0));
    manager->SetSleepThreshold(1.0f);
    Rigidbody& after = Body("After", Vector3f(0, 10, 0));
    manager->SetSleepThreshold(0.005f);
    for (Rigidbody* body : {&before, &after})
    {
        body->SetDrag(0);
        body->SetVelocity(Vector3f(1.2f, 0, 0));
    }
    for (int i = 0; i < 150; ++i)  // three seconds: Bullet's two seconds below the speed and more
        manager->FixedUpdate(0.02f);
    EXPECT_FALSE(before.IsSleeping());
    EXPECT_NEAR(before.GetPosition().x, 3.6f, 0.05f);
    EXPECT_TRUE(after.IsSleeping());
    EXPECT_LT(after.GetPosition().x, 3.0f);
}

// A body's actor takes the manager's solver iteration counts when it is made and keeps them
// through a deactivation, and the solver runs at them: a box pushed into a row of seven at rest
// moves the far end of the row within one step at 50 position iterations, not at one.
TEST_F(RigidbodyTest, ABodysSolverIterationCountsReachTheSolver)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    float farEnd[2] = {};
    const int32_t counts[2] = {1, 50};
    std::vector<Rigidbody*> first;
    for (int r = 0; r < 2; ++r)
    {
        manager->SetDefaultSolverIterations(counts[r]);
        std::vector<Rigidbody*> row;
        for (int i = 0; i < 8; ++i)
        {
            row.push_back(&Body("Box", Vector3f(float(i), 0, 10.0f * float(r))));
            EXPECT_EQ(row.back()->GetActor()->GetSolverPositionIterations(), counts[r]);
            EXPECT_EQ(row.back()->GetActor()->GetSolverVelocityIterations(), 1);
        }
        row.front()->SetVelocity(Vector3f(4, 0, 0));
        manager->FixedUpdate(0.02f);
        farEnd[r] = row.back()->GetVelocity().x;
        // Each row is stepped alone.
        for (Rigidbody* body : row)
            body->GetGameObject().SetActive(false);
        if (r == 0)
            first = row;
    }
    EXPECT_LT(farEnd[0], 0.25f);   // the push has not reached it
    EXPECT_NEAR(farEnd[1], 0.5f, 0.01f);   // the eight move as one: 4 / 8

    // Activated again under other defaults, a body keeps its counts; a new body takes the defaults,
    // clamped to 1..255.
    manager->SetDefaultSolverIterations(300);
    manager->SetDefaultSolverVelocityIterations(0);
    first.front()->GetGameObject().SetActive(true);
    ASSERT_NE(first.front()->GetActor(), nullptr);
    EXPECT_EQ(first.front()->GetActor()->GetSolverPositionIterations(), 1);
    EXPECT_EQ(first.front()->GetActor()->GetSolverVelocityIterations(), 1);
    Rigidbody& fresh = Body("Fresh", Vector3f(0, 30, 0));
    EXPECT_EQ(fresh.GetActor()->GetSolverPositionIterations(), 255);
    EXPECT_EQ(fresh.GetActor()->GetSolverVelocityIterations(), 1);
}

TEST_F(RigidbodyTest, APoseThatIsNotFiniteIsPutBackWithAnErrorNamingTheBody)
{
    Rigidbody& body = Body("Broken", Vector3f(0, 5, 0));
    manager->FixedUpdate(0.02f);
    const Vector3f valid = body.GetPosition();
    // What a script or a hostile value could leave in the solver.
    body.GetActor()->SetLinearVelocity(Vector3f(NAN, 0, 0));
    LogCapture log;
    manager->FixedUpdate(0.02f);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].message.find("\"Broken\""), std::string::npos) << log.Messages()[0].message;
    EXPECT_EQ(log.Messages()[0].instanceID, body.GetInstanceID());
    EXPECT_EQ(body.GetPosition(), valid);
    EXPECT_EQ(TransformOf(body.GetGameObject()).GetPosition(), valid);
    manager->FixedUpdate(0.02f);
    EXPECT_TRUE(IsFinite(body.GetPosition()));
    EXPECT_LT(body.GetPosition().y, valid.y);
}

TEST_F(RigidbodyTest, CollidersMoveOntoTheBodyAndBackToTheirOwnActor)
{
    GameObject& go = Make("Crate", {"BoxCollider"}, Vector3f(0, 2, 0));
    BoxCollider& box = *go.QueryComponent<BoxCollider>();
    physx::PxScene& scene = *GetPhysicsScene();
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(scene.GetDynamicActorCount(), 0u);
    // A scene of statics only is not simulated.
    manager->FixedUpdate(0.02f);
    AddComponentByName(go, "Rigidbody", nullptr);
    Rigidbody& body = *go.QueryComponent<Rigidbody>();
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    EXPECT_EQ(&box.GetShape()->GetActor(), body.GetActor());
    EXPECT_EQ(scene.GetActorCount(), 1u);
    body.Deactivate(0);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_FALSE(box.GetShape()->GetActor().IsDynamic());
    EXPECT_EQ(scene.GetActorCount(), 1u);
}
}  // namespace

namespace
{
TEST_F(RigidbodyTest, EachShapeOfABodyMeetsOthersByItsOwnLayer)
{
    // A cart of two boxes: the first (layer 0) hangs beside the floor, the second (layer 8) is
    // over it; the floor is on layer 9. Only the second box can land on it, and only while layers
    // 8 and 9 collide.
    for (const bool ignored : {false, true})
    {
        manager->IgnoreCollision(8, 9, ignored);
        GameObject& floor = Make("Floor", {"BoxCollider"}, Vector3f(3, -0.5f, 0));
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 1, 2));
        floor.SetLayer(9);
        GameObject& cart = Make("Cart", {"Rigidbody"}, Vector3f(0, 1, 0));
        Make("Side", {"BoxCollider"}, Vector3f(-3, 1, 0), &TransformOf(cart));
        GameObject& over = Make("Over", {"BoxCollider"}, Vector3f(3, 1, 0), &TransformOf(cart));
        over.SetLayer(8);
        Rigidbody& body = *cart.QueryComponent<Rigidbody>();
        body.SetConstraints(kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ);
        for (int i = 0; i < 50; ++i)
            manager->FixedUpdate(0.02f);
        if (ignored)
            EXPECT_LT(body.GetPosition().y, -1.0f);
        else
            EXPECT_NEAR(body.GetPosition().y, 0.5f, 0.05f);
        for (GameObject* go : {&floor, &cart})
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
    }
}

TEST_F(RigidbodyTest, TheModuleInterfaceReadsAndWritesBodies)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    manager->SetGravity(Vector3f(0, -3, 0));
    EXPECT_EQ(physics->GetGravity(), Vector3f(0, -3, 0));
    Rigidbody& body = Body("Net", Vector3f(0, 0, 0));
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    state.velocity = Vector3f(4, 0, 0);
    state.angularVelocity = Vector3f(0, 1, 0);
    physics->SetRigidbodyState(body, state);
    RigidbodyState read;
    physics->GetRigidbodyState(body, read);
    EXPECT_EQ(read.position, state.position);
    EXPECT_NEAR(read.rotation.y, state.rotation.y, 1e-6f);
    EXPECT_EQ(physics->GetRigidbodyVelocity(body), Vector3f(4, 0, 0));
    EXPECT_FALSE(physics->GetRigidbodyIsKinematic(body));
    // A rotation that is not unit length is refused; the rest is applied.
    LogCapture log;
    state.rotation = Quaternionf(0, 0, 0, 3);
    state.velocity = Vector3f(0, 5, 0);
    physics->SetRigidbodyState(body, state);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(physics->GetRigidbodyVelocity(body), Vector3f(0, 5, 0));
    // The module stops after its objects are gone.
    DestroyGameObjectHierarchy(body.GetGameObject());
    m_Objects.pop_back();
    PhysicsManager::CleanupClass();
    EXPECT_EQ(GetIPhysics(), nullptr);
    PhysicsManager::InitializeClass();
}
}  // namespace
