// Particles against planes and the physics world: the response, lifetime loss, kill speeds, the
// ray windows of the reduced qualities, the cell cache and the collision events and messages.
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleCollisionCache.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleCollision.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
void SetParticle(ParticleStore& store, size_t i, const Vector3f& p, const Vector3f& v, float size = 1.0f)
{
    store.positionX[i] = p.x;
    store.positionY[i] = p.y;
    store.positionZ[i] = p.z;
    store.velocityX[i] = v.x;
    store.velocityY[i] = v.y;
    store.velocityZ[i] = v.z;
    store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
    store.sizeX[i] = size;
    store.agePercent[i] = 30.0f;
    store.invStartLifetime[i] = 0.1f;
}

Vector3f PositionOf(const ParticleStore& s, size_t i) { return Vector3f(s.positionX[i], s.positionY[i], s.positionZ[i]); }
Vector3f VelocityOf(const ParticleStore& s, size_t i) { return Vector3f(s.velocityX[i], s.velocityY[i], s.velocityZ[i]); }

// A ray-cast service that answers every ray with a hit at its start (normal against the move) and
// keeps what each query was asked.
class RecordingRaycast : public IRaycast
{
public:
    GameObject* RaycastClosest(const Ray&, float, uint32_t) override { return nullptr; }
    void BatchParticleCollision(const ParticleCollisionPacket* packets, size_t packetCount, size_t particleCount,
                                std::vector<ParticleCollisionRecord>& out, uint32_t, bool includeDynamic,
                                int32_t maxShapes, int32_t, bool acceptOverlap) override
    {
        ++calls;
        lastIncludeDynamic = includeDynamic;
        lastAcceptOverlap = acceptOverlap;
        lastMaxShapes = maxShapes;
        for (size_t k = 0; k < packetCount; ++k)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleCollisionPacket& p = packets[k];
                if (static_cast<size_t>(p.index[lane]) >= particleCount)
                    continue;
                cast.push_back(p.index[lane]);
                const Vector3f start(p.startX[lane], p.startY[lane], p.startZ[lane]);
                const Vector3f end(p.endX[lane], p.endY[lane], p.endZ[lane]);
                rayLengths.push_back(Magnitude(end - start));
                if (!answer)
                    continue;
                const Vector3f d = NormalizeSafe(end - start, Vector3f(0, -1, 0));
                out.push_back(ParticleCollisionRecord{p.index[lane], start, d, -d, start, 7, 9});
            }
    }
    int calls = 0;
    bool answer = true;
    bool lastIncludeDynamic = false, lastAcceptOverlap = false;
    int32_t lastMaxShapes = 0;
    std::vector<int32_t> cast;
    std::vector<float> rayLengths;
};

class RecordingPhysics2D : public IPhysics2D
{
public:
    void SpriteTilingChanged(GameObject&, const SpriteTilingProperty&) override {}
    GameObject* GetRayIntersection(const Ray&, float, uint32_t) override { return nullptr; }
    void IntersectParticles(const ParticleBlock2D*, size_t blockCount, uint32_t, std::vector<ParticleCollision2D>&,
                            int32_t layerMask, int32_t capacity) override
    {
        ++calls;
        blocks += blockCount;
        lastMask = layerMask;
        lastCapacity = capacity;
    }
    int calls = 0;
    size_t blocks = 0;
    int32_t lastMask = 0, lastCapacity = 0;
};
}  // namespace

class ParticleCollisionTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        SetRaycastInterface(nullptr);
        SetIPhysics2D(nullptr);
        ParticleTest::TearDown();
    }

    // A system with the collision module on and n particles (positions and velocities set by the test).
    ParticleSystem& CollidingSystem(size_t n)
    {
        ParticleSystem& system = *MakeSystem();
        system.GetModules().collision.enabled = true;
        ParticleStore& store = system.GetStore();
        EXPECT_TRUE(store.Reserve((n + 31) & ~size_t(31)));
        store.Resize(n);
        for (size_t i = 0; i < n; ++i)
            SetParticle(store, i, Vector3f(static_cast<float>(i), 5.0f, 0.0f), Vector3f(0, 0, 0));
        return system;
    }

    // A plane through position facing up (its Transform's y axis), turned by rotation.
    Transform& Plane(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        GameObject* go = CreateGameObject("Plane");
        m_Objects.push_back(go);
        Transform& t = *static_cast<Transform*>(go->GetTransform());
        t.SetPositionAndRotation(position, rotation);
        return t;
    }

    // One collision stage of dt after the planes were prepared, as an update runs it.
    void Step(ParticleSystem& system, float dt = 0.1f)
    {
        ParticleUpdateContext context;
        ContextFor(system, context);
        PrepareCollisionPlanes(system, context);
        CollisionPlanesToSimulationSpace(context);
        UpdateParticleCollisions(context, 0, dt);
    }
};

TEST_F(ParticleCollisionTest, APlaneTouchedAtTheRadiusCollidesAndAParallelMovePasses)
{
    struct Case
    {
        float height;
        Vector3f velocity;
        bool collides;
    } cases[] = {
        {0.5f, Vector3f(0, -1, 0), true},     // exactly the radius (size 1, radius scale 1)
        {0.5001f, Vector3f(0, -1, 0), false}, // just beyond it
        {0.2f, Vector3f(1, 0, 0), false},     // parallel: no record however deep
        {-3.0f, Vector3f(0, 1, 0), true},     // behind the plane, whichever way it moves
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = CollidingSystem(1);
        system.GetModules().collision.planes[0] = &Plane(Vector3f(0, 0, 0));
        system.GetModules().collision.collisionMessages = true;
        SetParticle(system.GetStore(), 0, Vector3f(0, c.height, 0), c.velocity);
        Step(system);
        EXPECT_EQ(system.GetStore().collisionEvents.size(), c.collides ? 1u : 0u) << c.height;
    }
}

TEST_F(ParticleCollisionTest, BounceAndDampenShapeTheResponse)
{
    // Particle at height 0.25 above a floor (radius 0.5), moving (2, -4, 0): the contact centre
    // back along its path is h = p - v (0.25 / 4) = (-0.125, 0.5, 0).
    const Vector3f p(0, 0.25f, 0), v(2, -4, 0), h(-0.125f, 0.5f, 0);
    struct Case
    {
        float bounce, dampen;
        Vector3f position, velocity;
    } cases[] = {
        {1.0f, 0.0f, Vector3f(0, 0.75f, 0), Vector3f(2, 4, 0)},            // mirrors exactly
        {0.0f, 0.0f, Vector3f(0, 0.5f, 0), Vector3f(2, 0, 0)},             // normal parts gone
        {1.0f, 1.0f, h, Vector3f(0, 0, 0)},                                // stops at the hit point
        {0.5f, 0.5f, Vector3f(-0.0625f, 0.5625f, 0), Vector3f(1, 1, 0)},   // (1 - d)(x_t - b x_n)
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = CollidingSystem(1);
        CollisionModule& module = system.GetModules().collision;
        module.planes[0] = &Plane(Vector3f(0, 0, 0));
        module.bounce.scalar = c.bounce;
        module.dampen.scalar = c.dampen;
        SetParticle(system.GetStore(), 0, p, v);
        Step(system);
        const ParticleStore& store = system.GetStore();
        EXPECT_TRUE(CompareApproximately(PositionOf(store, 0), c.position, 1e-6f)) << c.bounce << " " << c.dampen;
        EXPECT_TRUE(CompareApproximately(VelocityOf(store, 0), c.velocity, 1e-6f)) << c.bounce << " " << c.dampen;
    }
}

TEST_F(ParticleCollisionTest, LifetimeLossAndKillSpeedsEndParticles)
{
    // Loss 0.5: 30 % becomes 80 %, the second hit ends the particle.
    {
        ParticleSystem& system = CollidingSystem(1);
        CollisionModule& module = system.GetModules().collision;
        module.planes[0] = &Plane(Vector3f(0, 0, 0));
        module.energyLossOnCollision.scalar = 0.5f;
        SetParticle(system.GetStore(), 0, Vector3f(0, 0.25f, 0), Vector3f(0, -1, 0));
        Step(system);
        EXPECT_FLOAT_EQ(system.GetStore().agePercent[0], 80.0f);
        SetParticle(system.GetStore(), 0, Vector3f(0, 0.25f, 0), Vector3f(0, -1, 0));
        system.GetStore().agePercent[0] = 80.0f;
        Step(system);
        EXPECT_GT(system.GetStore().agePercent[0], 100.0f);
    }
    struct Case
    {
        float minKill, maxKill, speed;
        bool killed;
    } cases[] = {
        {0.0f, 0.0f, 0.01f, true},     // max 0 kills every moving collider
        {0.0f, 10000.0f, 0.01f, false},// min 0 kills none for slowness
        {2.0f, 10000.0f, 1.0f, true},  // too slow
        {0.0f, 3.0f, 4.0f, true},      // too fast
        {0.0f, 3.0f, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = CollidingSystem(1);
        CollisionModule& module = system.GetModules().collision;
        module.planes[0] = &Plane(Vector3f(0, 0, 0));
        module.minKillSpeed = c.minKill;
        module.maxKillSpeed = c.maxKill;
        SetParticle(system.GetStore(), 0, Vector3f(0, 0.25f, 0), Vector3f(0, -c.speed, 0));
        Step(system);
        EXPECT_EQ(system.GetStore().agePercent[0] > 100.0f, c.killed) << c.minKill << " " << c.maxKill << " " << c.speed;
    }
}

TEST_F(ParticleCollisionTest, OfTwoTouchedPlanesOnlyTheLowerSlotResponds)
{
    ParticleSystem& system = CollidingSystem(1);
    CollisionModule& module = system.GetModules().collision;
    module.collisionMessages = true;
    // Slot 0 empty (skipped), slot 1 a wall facing +x, slot 2 the floor; the particle touches both.
    Transform& wall = Plane(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), -1.5707963f));
    module.planes[1] = &wall;
    module.planes[2] = &Plane(Vector3f(0, 0, 0));
    SetParticle(system.GetStore(), 0, Vector3f(0.25f, 0.25f, 0), Vector3f(-1, -1, 0));
    Step(system);
    const ParticleStore& store = system.GetStore();
    ASSERT_EQ(store.collisionEvents.size(), 1u);
    EXPECT_EQ(store.collisionEvents[0].colliderInstanceID, wall.GetInstanceID());
    EXPECT_TRUE(CompareApproximately(VelocityOf(store, 0), Vector3f(1, -1, 0), 1e-5f));
}

TEST_F(ParticleCollisionTest, TheFourWidePlanePathGivesTheRecordPathsParticlesBitForBit)
{
    // Six planes, 203 particles (a partial last group) from index 2, some touching two planes,
    // some too slow or too fast: the same particles, ages and generator state on both paths.
    const Vector3f origins[6] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 3, 0),
                                 Vector3f(1, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 0, -2)};
    const float angles[6] = {0.0f, 1.2f, 3.0f, -1.5f, 2.0f, -0.4f};
    std::vector<std::vector<float>> results[2];
    RandX4 generators[2];
    for (int path = 0; path < 2; ++path)
    {
        SetParticleSpecialisedLoops(path == 0);
        ParticleSystem& system = CollidingSystem(203);
        CollisionModule& module = system.GetModules().collision;
        module.bounce.scalar = 0.6f;
        module.dampen.scalar = 0.15f;
        module.energyLossOnCollision.scalar = 0.3f;
        module.minKillSpeed = 0.5f;
        module.maxKillSpeed = 6.0f;
        module.random.SetSeed(5);
        for (int k = 0; k < 6; ++k)
            module.planes[k] = &Plane(origins[k], AxisAngleToQuaternion(Vector3f(0, 0, 1), angles[k]));
        ParticleStore& store = system.GetStore();
        for (size_t i = 0; i < 203; ++i)
        {
            const float f = static_cast<float>((i * 37) % 101) / 101.0f;
            SetParticle(store, i, Vector3f(3.0f * f - 1.5f, 4.0f * f - 0.5f, 1.0f - 2.0f * f),
                        Vector3f(1.0f - 2.0f * f, -3.0f * f, 0.5f - f), 0.2f + f);
            store.animatedVelocityX[i] = 0.25f * f;
            store.agePercent[i] = 90.0f * f;
        }
        ParticleUpdateContext context;
        ContextFor(system, context);
        PrepareCollisionPlanes(system, context);
        UpdateParticleCollisions(context, 2, 0.05f);
        for (ParticleFloats* a : {&store.positionX, &store.positionY, &store.positionZ, &store.velocityX, &store.velocityY,
                                  &store.velocityZ, &store.agePercent})
            results[path].emplace_back(a->begin(), a->begin() + 203);
        generators[path] = module.random;
    }
    SetParticleSpecialisedLoops(true);
    for (size_t a = 0; a < results[0].size(); ++a)
        for (size_t i = 0; i < 203; ++i)
            EXPECT_EQ(results[0][a][i], results[1][a][i]) << "array " << a << " particle " << i;
    EXPECT_EQ(std::memcmp(&generators[0], &generators[1], sizeof(RandX4)), 0);
    size_t moved = 0;
    for (size_t i = 0; i < 203; ++i)
        moved += results[0][4][i] != -3.0f * static_cast<float>((i * 37) % 101) / 101.0f ? 1 : 0;
    EXPECT_GT(moved, 20u);  // collisions happened
}

TEST_F(ParticleCollisionTest, EventsAreInWorldSpaceSortedByBodyWithTheVelocityBeforeTheBounce)
{
    ParticleSystem& system = CollidingSystem(2);
    CollisionModule& module = system.GetModules().collision;
    module.collisionMessages = true;
    // A local system turned a quarter about z and scaled 2: its floor is the world wall x = 0.
    particletest::QuarterTurnAboutZ(2.0f, system.GetPlayback().localToWorld, system.GetPlayback().worldToLocal);
    Transform& first = Plane(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));
    Transform& second = Plane(Vector3f(0, 0, 5), AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707963f));
    module.planes[0] = &first;
    module.planes[1] = &second;
    // Particle 0 reaches the second plane (world z = 5 is local z 2.5), particle 1 the first.
    SetParticle(system.GetStore(), 0, Vector3f(3, 3, 2.4f), Vector3f(0, 0, 1));
    SetParticle(system.GetStore(), 1, Vector3f(3, 0.25f, 0), Vector3f(0, -1, 0));
    Step(system);
    const ParticleStore& store = system.GetStore();
    ASSERT_EQ(store.collisionEvents.size(), 2u);
    EXPECT_LE(store.collisionEvents[0].componentInstanceID, store.collisionEvents[1].componentInstanceID);
    for (const ParticleCollisionEvent& e : store.collisionEvents)
    {
        if (e.colliderInstanceID != first.GetInstanceID())
            continue;
        // Local velocity (0, -1, 0) is world (2, 0, 0); the hit centre (3, 0.5, 0) is world (-1, 6, 0).
        EXPECT_NEAR(e.velocity[0], 2.0f, 1e-5f);
        EXPECT_NEAR(e.velocity[1], 0.0f, 1e-5f);
        EXPECT_NEAR(e.intersection[0], -1.0f, 1e-5f);
        EXPECT_NEAR(e.intersection[1], 6.0f, 1e-5f);
        EXPECT_NEAR(e.normal[0], -2.0f, 1e-5f);  // the 3x3 block, not normalised
    }
    // Switching the messages off empties the list at the next stage.
    module.collisionMessages = false;
    Step(system);
    EXPECT_TRUE(store.collisionEvents.empty());
}

TEST_F(ParticleCollisionTest, APlayingSystemBouncesOffItsPlaneEveryFrame)
{
    ParticleSystem* system = MakeSystem();
    CollisionModule& module = system->GetModules().collision;
    module.enabled = true;
    // The default cone emits along +z at speed 5; a plane at z = 2 faces back towards the emitter.
    module.planes[3] = &Plane(Vector3f(0, 0, 2), AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707963f));
    system->Play();
    RunFor(2.0f);
    const ParticleStore& store = system->GetStore();
    ASSERT_GT(store.GetCount(), 10u);
    size_t returning = 0;
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        EXPECT_LE(store.positionZ[i], 1.5f + 1e-3f) << i;
        returning += store.velocityZ[i] < 0.0f ? 1 : 0;
    }
    EXPECT_GT(returning, 0u);
}

TEST_F(ParticleCollisionTest, HighCastsEveryParticleEveryStepWithoutACache)
{
    RecordingRaycast raycast;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(10);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.collisionMessages = true;
    for (size_t i = 0; i < 10; ++i)
        SetParticle(system.GetStore(), i, Vector3f(static_cast<float>(i), 5.0f, 0.0f), Vector3f(0, -1, 0));
    Step(system);
    Step(system);
    EXPECT_EQ(raycast.calls, 2);
    ASSERT_EQ(raycast.cast.size(), 20u);
    for (size_t k = 0; k < 20; ++k)
        EXPECT_EQ(raycast.cast[k], static_cast<int32_t>(k % 10));
    EXPECT_NEAR(raycast.rayLengths[0], 0.1f, 1e-6f);  // the step's move, from the step's start
    EXPECT_EQ(module.cache.Get(), nullptr);
    EXPECT_TRUE(raycast.lastIncludeDynamic);
    EXPECT_TRUE(raycast.lastAcceptOverlap);
    EXPECT_EQ(raycast.lastMaxShapes, 256);
    // The events of both stages: the list is emptied at the start of an update only.
    EXPECT_EQ(system.GetStore().collisionEvents.size(), 20u);
    EXPECT_EQ(system.GetStore().collisionEvents[0].componentInstanceID, 9);

    // No shapes to consider: no query at all.
    module.maxCollisionShapes = 0;
    Step(system);
    EXPECT_EQ(raycast.calls, 2);
}

TEST_F(ParticleCollisionTest, MediumWalksWindowsOfItsShareAndWraps)
{
    RecordingRaycast raycast;
    raycast.answer = false;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(100);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = 1;
    for (int frame = 0; frame < 10; ++frame)
    {
        raycast.cast.clear();
        system.GetPlayback().collisionBudget = (10 + 3) & ~3;  // a share of 10, as the update rounds it
        Step(system);
        const int32_t first = frame < 9 ? frame * 12 : 0;
        const int32_t last = std::min(first + 12, 100);
        ASSERT_EQ(raycast.cast.size(), static_cast<size_t>(last - first)) << frame;
        for (int32_t k = first; k < last; ++k)
            EXPECT_EQ(raycast.cast[k - first], k);
    }
    EXPECT_FALSE(raycast.lastIncludeDynamic);  // dynamic colliders only at High
    EXPECT_NE(module.cache.Get(), nullptr);
}

TEST_F(ParticleCollisionTest, LowTakesPartInTheBudgetOneFrameInFive)
{
    ParticleSystem& system = CollidingSystem(0);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = 2;
    system.Play();
    particletest::SeedParticles(system, 20);
    std::vector<int32_t> budgets;
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::DistributeRaycastBudget();
        budgets.push_back(system.GetCollisionBudget());
    }
    EXPECT_EQ(budgets, (std::vector<int32_t>{0, 0, 0, 0, 20, 0, 0, 0, 0, 20}));
}

TEST_F(ParticleCollisionTest, TheCacheKeepsOneEntryPerCellAndSignedAxisAndRestingParticlesCastNoLength)
{
    RecordingRaycast raycast;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(4);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = 1;
    ParticleStore& store = system.GetStore();
    // One cell of 0.5 x 2 x 0.5: two rays down share an entry, one up makes a second.
    SetParticle(store, 0, Vector3f(0.1f, 5.0f, 0.1f), Vector3f(0, -1, 0));
    SetParticle(store, 1, Vector3f(0.2f, 5.0f, 0.1f), Vector3f(0, -1, 0));
    SetParticle(store, 2, Vector3f(0.3f, 4.8f, 0.1f), Vector3f(0, 1, 0));
    SetParticle(store, 3, Vector3f(20.0f, 5.0f, 0.1f), Vector3f(0, 0, 0));
    system.GetPlayback().collisionBudget = 4;
    Step(system);
    ASSERT_EQ(raycast.rayLengths.size(), 4u);
    EXPECT_NEAR(raycast.rayLengths[0], 2.0f, 1e-5f);  // four voxels ahead
    EXPECT_EQ(raycast.rayLengths[3], 0.0f);
    ASSERT_NE(module.cache.Get(), nullptr);
    // The resting particle's zero ray counts as -x.
    EXPECT_EQ(module.cache.Get()->GetCount(), 3u);
}

TEST_F(ParticleCollisionTest, AVoxelSizeOfZeroOrLessIsClampedOnLoadAndAtUse)
{
    const float nan = std::nanf("");
    const struct
    {
        float stored, checked;
    } cases[] = {{0.0f, CollisionModule::kMinVoxelSize}, {-1.0f, CollisionModule::kMinVoxelSize},
                 {nan, CollisionModule::kMinVoxelSize}, {0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        CollisionModule module;
        module.voxelSize = c.stored;
        module.CheckConsistency();
        EXPECT_EQ(module.voxelSize, c.checked) << c.stored;
    }
    // A size stored without the check (a script's) still gives cells of the smallest size: two
    // rays 0.2 apart fall into two cells, not both into the outermost one.
    RecordingRaycast raycast;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(2);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = 1;
    module.voxelSize = 0.0f;
    SetParticle(system.GetStore(), 0, Vector3f(0.1f, 5.0f, 0.1f), Vector3f(0, -1, 0));
    SetParticle(system.GetStore(), 1, Vector3f(0.3f, 5.0f, 0.1f), Vector3f(0, -1, 0));
    system.GetPlayback().collisionBudget = 4;
    Step(system);
    EXPECT_EQ(module.cache.Get()->GetCount(), 2u);
}

TEST_F(ParticleCollisionTest, CachedPlanesRespondOnlyWhereThePathCrossesThem)
{
    // At Medium the particles outside the window reuse the cell's plane; the response applies it
    // only to a path that crosses it from the front within the step.
    RecordingRaycast raycast;
    raycast.answer = false;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(3);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = 1;
    ParticleCollisionCache& cache = module.cache.GetOrCreate();
    ParticleStore& store = system.GetStore();
    // A floor at y = 4.95 kept for the cell of rays starting near (0.1, 5.05, 0.1) going down.
    cache.Store(Vector3f(0.1f, 5.05f, 0.1f), Vector3f(0, -1, 0), Vector3f(0.1f, 4.95f, 0.1f), Vector3f(0, 1, 0), 3, 4,
                module.voxelSize);
    SetParticle(store, 0, Vector3f(0.1f, 4.9f, 0.1f), Vector3f(0, -1, 0));   // crossed it in this step
    SetParticle(store, 1, Vector3f(0.2f, 5.5f, 0.1f), Vector3f(0, -1, 0));   // same cell, still above
    SetParticle(store, 2, Vector3f(0.3f, 4.9f, 0.1f), Vector3f(0, -1, 0));
    system.GetPlayback().collisionBudget = 0;
    system.GetPlayback().collisionRaycastCursor = 2;  // particle 2 in the (empty) window
    Step(system);
    EXPECT_TRUE(raycast.cast.empty());
    EXPECT_NEAR(store.positionY[0], 5.0f, 1e-5f);  // mirrored about the crossing at 4.95
    EXPECT_GT(store.velocityY[0], 0.0f);
    EXPECT_EQ(store.positionY[1], 5.5f);
    EXPECT_LT(store.velocityY[1], 0.0f);
}

// Answers a floor for particle 0's ray and a wall ahead for particle 1's, nothing for the others.
class FloorAndWallRaycast : public IRaycast
{
public:
    GameObject* RaycastClosest(const Ray&, float, uint32_t) override { return nullptr; }
    void BatchParticleCollision(const ParticleCollisionPacket* packets, size_t packetCount, size_t particleCount,
                                std::vector<ParticleCollisionRecord>& out, uint32_t, bool, int32_t, int32_t,
                                bool) override
    {
        for (size_t k = 0; k < packetCount; ++k)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleCollisionPacket& p = packets[k];
                const int32_t i = p.index[lane];
                if (static_cast<size_t>(i) >= particleCount)
                    continue;
                ++rays;
                const Vector3f start(p.startX[lane], p.startY[lane], p.startZ[lane]);
                const Vector3f d = NormalizeSafe(Vector3f(p.endX[lane], p.endY[lane], p.endZ[lane]) - start, Vector3f(0, 0, 1));
                if (i == 0)
                    out.push_back(ParticleCollisionRecord{i, start, d, Vector3f(0, 1, 0), Vector3f(0.6f, 0.05f, 2.5f), 7, 9});
                else if (i == 1)
                    out.push_back(ParticleCollisionRecord{i, start, d, Vector3f(0, 0, -1), Vector3f(0.6f, 0.05f, 2.7f), 8, 9});
                else if (below != nullptr && i == 4)
                    out.push_back(ParticleCollisionRecord{i, start, d, Vector3f(0, 1, 0), *below, 7, 9});
            }
    }
    int rays = 0;
    const Vector3f* below = nullptr;
};

// World collision at a cached quality that mirrors exactly (bounce 1, dampen 0).
CollisionModule& MirroringWorldCollision(ParticleSystem& system, int32_t quality)
{
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.quality = quality;
    module.bounce.scalar = 1.0f;
    module.dampen.scalar = 0.0f;
    return module;
}

TEST_F(ParticleCollisionTest, ACellKeepsEachPlaneUnderTheAxisThatMeetsItAndAParticleBehindOneCastsItsOwnRay)
{
    // Two rays along +z in one cell find the floor they slide on and the wall ahead: both stay,
    // under -y and +z, and a particle outside the window that crosses both in one step is turned
    // by both (one entry per ray axis kept only the wall, and the particle sank into the floor).
    FloorAndWallRaycast raycast;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(9);
    CollisionModule& module = MirroringWorldCollision(system, 1);
    ParticleStore& store = system.GetStore();
    SetParticle(store, 0, Vector3f(0.6f, 0.05f, 2.6f), Vector3f(0, 0, 1));
    SetParticle(store, 1, Vector3f(0.7f, 0.05f, 2.6f), Vector3f(0, 0, 1));
    SetParticle(store, 4, Vector3f(0.6f, 0.03f, 2.75f), Vector3f(0, -0.5f, 1), 0.01f);
    system.GetPlayback().collisionBudget = 4;
    Step(system);
    ASSERT_NE(module.cache.Get(), nullptr);
    EXPECT_EQ(module.cache.Get()->GetCount(), 2u);
    EXPECT_EQ(raycast.rays, 4);  // the window only: particle 4 is in front of both planes
    EXPECT_EQ(system.GetPlayback().collisionRaycastCursor, 4);
    EXPECT_GT(store.velocityY[4], 0.0f);
    EXPECT_LT(store.velocityZ[4], 0.0f);

    // A plane kept high above (the top of a low wall in a cell four voxels tall) cannot answer a
    // particle on the floor beneath it: that particle casts its own ray in the step and is turned,
    // and the next window is one ray shorter.
    const Vector3f floorHit(0.6f, 0.05f, 2.6f);
    raycast.below = &floorHit;
    module.cache.Get()->Store(Vector3f(0.6f, 0.5f, 2.6f), Vector3f(0, -1, 0), Vector3f(0.6f, 1.05f, 2.6f),
                              Vector3f(0, 1, 0), 8, 9, module.voxelSize);
    raycast.rays = 0;
    SetParticle(store, 4, Vector3f(0.6f, 0.03f, 2.6f), Vector3f(0, -0.5f, 0), 0.01f);
    system.GetPlayback().collisionBudget = 4;
    system.GetPlayback().collisionRaycastCursor = 5;  // the window: resting particles 5 to 8
    Step(system);
    EXPECT_EQ(raycast.rays, 5);
    EXPECT_GT(store.velocityY[4], 0.0f);
    raycast.rays = 0;
    system.GetPlayback().collisionBudget = 4;
    Step(system);
    EXPECT_EQ(raycast.rays, 3);  // particles 0 to 2, after the wrap
}

TEST_F(ParticleCollisionTest, ACellNobodyCastFromMeetsThePlaneFoundBesideIt)
{
    // Particle 0's ray finds the floor in its cell; a particle one cell aside (no ray has started
    // there) that crosses the floor in a later step without a ray of its own is turned by it,
    // one two cells aside is not (without the lent plane the first sank through the floor).
    FloorAndWallRaycast raycast;
    SetRaycastInterface(&raycast);
    ParticleSystem& system = CollidingSystem(6);
    MirroringWorldCollision(system, 2);
    ParticleStore& store = system.GetStore();
    SetParticle(store, 0, Vector3f(0.6f, 0.05f, 2.6f), Vector3f(0, 0, 1));
    system.GetPlayback().collisionBudget = 4;
    Step(system);
    ASSERT_EQ(raycast.rays, 4);
    raycast.rays = 0;
    // Cells of 0.5: particle 4 in the next cell along x, particle 5 two cells along.
    SetParticle(store, 4, Vector3f(1.2f, 0.0f, 2.6f), Vector3f(0, -1, 0), 0.01f);
    SetParticle(store, 5, Vector3f(1.8f, 0.0f, 2.6f), Vector3f(0, -1, 0), 0.01f);
    system.GetPlayback().collisionBudget = 0;
    Step(system);
    EXPECT_EQ(raycast.rays, 0);
    EXPECT_NEAR(store.positionY[4], 0.1f, 1e-5f);  // mirrored about the floor's contact height 0.05
    EXPECT_GT(store.velocityY[4], 0.0f);
    EXPECT_EQ(store.positionY[5], 0.0f);
    EXPECT_LT(store.velocityY[5], 0.0f);
}

TEST_F(ParticleCollisionTest, TwoDimensionalModeAsksThe2DWorldWithMaskAndShapeCountOnly)
{
    RecordingRaycast raycast;
    RecordingPhysics2D physics2D;
    SetRaycastInterface(&raycast);
    SetIPhysics2D(&physics2D);
    ParticleSystem& system = CollidingSystem(5);
    CollisionModule& module = system.GetModules().collision;
    module.type = 1;
    module.collisionMode = 1;
    module.collidesWith.m_Bits = 0x30u;
    module.maxCollisionShapes = 12;
    Step(system);
    EXPECT_EQ(raycast.calls, 0);
    EXPECT_EQ(physics2D.calls, 1);
    EXPECT_EQ(physics2D.blocks, 2u);
    EXPECT_EQ(physics2D.lastMask, 0x30);
    EXPECT_EQ(physics2D.lastCapacity, 12);
}
