// Sub-emitter spawning: what a child emits for a parent particle's death (its first burst, nothing
// without one), where (the particle's world position), with which inherited values, and the birth
// children that emit over a parent particle's life on the parent's clock.
#include <cmath>
#include <set>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleCollision.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using particletest::SeedParticles;

// Holds one parent and child pair at a time. Tests that loop over cases call MakePair in each
// pass, so every case starts with an empty child store and default modules, and the two pointers
// move on to the newest pair.
class ParticleSubEmitterTest : public ParticleTest
{
protected:
    // A parent whose particles will die and a child that emits only what it is given: no shape
    // (it emits at the emitter's origin), at rest, living 100 s.
    void MakePair(int32_t type, int32_t properties)
    {
        parent = MakeSystem("Parent");
        child = MakeSystem("Child");
        parent->GetModules().sub.enabled = true;
        parent->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), type, properties});
        ParticleSystemModules& m = child->GetModules();
        m.shape.enabled = false;
        m.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 100.0f);
        m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    }

    // Kills n seeded parent particles through the parent's update context.
    void KillParentParticles(size_t n)
    {
        // Seeding happens inside this helper, so a test that needs its own colour, size or
        // rotation on the dying particles can't use it and has to run the same steps by hand.
        SeedParticles(*parent, n);
        // Ages are in percent of the lifetime, so 100.5 is just past the end and every seeded
        // particle counts as dead.
        for (size_t i = 0; i < n; ++i)
            parent->GetStore().agePercent[i] = 100.5f;
        ParticleUpdateContext context;
        ContextFor(*parent, context);
        // Has to run before the kill: it fills the context's sub-emitter lists, which decide which
        // children a death spawns from.
        parent->BeginModulesUpdate(context);
        ParticleSystem::KillDeadParticles(context, 0, nullptr);
        // Also catches a parent that spawned into itself, since new particles would leave its
        // store non-empty.
        EXPECT_EQ(parent->GetStore().GetCount(), 0u);
    }

    // Both refer to the pair made by the last MakePair call and are null before the first.
    ParticleSystem* parent = nullptr;
    ParticleSystem* child = nullptr;
};

TEST_F(ParticleSubEmitterTest, ADeathChildEmitsItsFirstBurstPerDeathAndNothingWithoutABurst)
{
    struct Case
    {
        int32_t burstCount;
        uint32_t minCount, maxCount;
        // Bounds for one death; the checks multiply them by the three particles killed.
        size_t lowPerDeath, highPerDeath;
    };
    // With counts 2 to 6, three deaths must give 6 to 18 particles. In the last case burstCount is
    // 2, yet the total must be exactly 3; counting the second burst too would give 3 * (1 + 40) =
    // 123.
    const Case cases[] = {{1, 30, 30, 30, 30}, {1, 2, 6, 2, 6}, {0, 30, 30, 0, 0}, {2, 1, 1, 1, 1}};
    for (const Case& c : cases)
    {
        MakePair(kSubEmitterDeath, 0);
        EmissionModule& e = child->GetModules().emission;
        e.rateOverTime.SetScalarAndMode(kMinMaxConstant, 50.0f);  // rates never count for deaths
        e.burstCount = c.burstCount;
        e.bursts[0].minCount = c.minCount;
        e.bursts[0].maxCount = c.maxCount;
        // Filled in even when burstCount is 0 or 1, so reading a burst beyond the count would show
        // up as a wrong total.
        e.bursts[1].minCount = e.bursts[1].maxCount = 40;  // only the first burst counts
        KillParentParticles(3);
        const size_t n = child->GetStore().GetCount();
        EXPECT_GE(n, 3 * c.lowPerDeath) << c.burstCount << " " << c.minCount;
        EXPECT_LE(n, 3 * c.highPerDeath) << c.burstCount << " " << c.minCount;
    }
}

// One particle per death, with no shape and no speed, makes each child's position exactly the
// point where a parent particle died.
TEST_F(ParticleSubEmitterTest, ChildParticlesStartAtTheDyingParticlesWorldPosition)
{
    MakePair(kSubEmitterDeath, 0);
    child->GetModules().emission.burstCount = 1;
    child->GetModules().emission.bursts[0].minCount = child->GetModules().emission.bursts[0].maxCount = 1;
    // The parent simulates in local space and has moved to (10, 0, 0).
    parent->GetPlayback().localToWorld.SetTranslate(Vector3f(10, 0, 0));
    KillParentParticles(3);
    const ParticleStore& store = child->GetStore();
    ASSERT_EQ(store.GetCount(), 3u);
    // A set leaves the spawn order open, while three distinct values still prove that each death
    // spawned at its own place.
    std::set<float> xs;
    for (size_t i = 0; i < 3; ++i)
    {
        xs.insert(store.positionX[i]);
        EXPECT_EQ(store.positionY[i], 0.0f);
        EXPECT_EQ(store.positionZ[i], 0.0f);
    }
    // The seeded particles sit at local x 100, 101 and 102, and the parent's move adds 10. These
    // whole numbers are exact in a float, so plain equality works.
    EXPECT_EQ(xs, (std::set<float>{110.0f, 111.0f, 112.0f}));
}

TEST_F(ParticleSubEmitterTest, TheEntrysFlagsChooseWhatTheChildInherits)
{
    struct Case
    {
        int32_t properties;
        bool child3DRotation;
        uint32_t color;
        // rotationX is the expected value for the y axis as well.
        float size, rotationX, rotationZ;
    };
    // The child's own start values are white, size 1 and rotation 0, so each row differs from them
    // only in what its flags pass on. The four bytes of the test colour all differ, so swapped
    // channels would fail too.
    const Case cases[] = {
        {0, false, 0xFFFFFFFFu, 1.0f, 0.0f, 0.0f},
        {kInheritColor | kInheritSize, false, 0x80402010u, 2.0f, 0.0f, 0.0f},
        {kInheritRotation, false, 0xFFFFFFFFu, 1.0f, 0.0f, 0.5f},
        {kInheritRotation, true, 0xFFFFFFFFu, 1.0f, 0.5f, 0.5f},  // z of a 2D parent in all three
    };
    for (const Case& c : cases)
    {
        MakePair(kSubEmitterDeath, c.properties);
        ParticleSystemModules& m = child->GetModules();
        m.emission.burstCount = 1;
        m.emission.bursts[0].minCount = m.emission.bursts[0].maxCount = 2;
        m.initial.rotation3D = c.child3DRotation;
        // Comes after the rotation3D change and before any spawn, so that the child's store has
        // the x and y rotation streams when particles arrive.
        child->ConfigureStreams();
        SeedParticles(*parent, 1);
        ParticleStore& ps = parent->GetStore();
        ps.color[0] = 0x80402010u;
        ps.sizeX[0] = 2.0f;
        ps.rotationZ[0] = 0.5f;
        ps.agePercent[0] = 100.5f;
        ParticleUpdateContext context;
        ContextFor(*parent, context);
        parent->BeginModulesUpdate(context);
        ParticleSystem::KillDeadParticles(context, 0, nullptr);
        const ParticleStore& cs = child->GetStore();
        // Stops the test here on a wrong count, because the loop below indexes two particles.
        ASSERT_EQ(cs.GetCount(), 2u) << c.properties;
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(cs.color[i], c.color) << c.properties;
            EXPECT_EQ(cs.sizeX[i], c.size) << c.properties;
            EXPECT_FLOAT_EQ(cs.rotationZ[i], c.rotationZ) << c.properties;
            if (c.child3DRotation)
            {
                // The x and y rotations are read only once the store is known to have them.
                ASSERT_TRUE(cs.has3DRotation);
                EXPECT_FLOAT_EQ(cs.rotationX[i], c.rotationX);
                EXPECT_FLOAT_EQ(cs.rotationY[i], c.rotationX);
            }
        }
        // The inherited values apply to that spawn only.
        const InitialModule::StartOverrides& o = m.initial.startOverrides;
        // White, scale one and zero offset change nothing. Anything left over from this death
        // would tint, scale or turn the child's later particles.
        EXPECT_EQ(o.color, 0xFFFFFFFFu);
        EXPECT_EQ(o.sizeScale, Vector3f(1, 1, 1));
        EXPECT_EQ(o.rotationOffset, Vector3f(0, 0, 0));
    }
}

TEST_F(ParticleSubEmitterTest, ASystemListingItselfOrAnInactiveChildSpawnsNothing)
{
    MakePair(kSubEmitterDeath, 0);
    // Both systems get a burst, so a missing burst can't be the reason that nothing spawns.
    child->GetModules().emission.burstCount = 1;
    parent->GetModules().emission.burstCount = 1;
    parent->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(parent), kSubEmitterDeath, 0});
    child->GetGameObjectPtr()->SetActive(false);
    ParticleUpdateContext context;
    ContextFor(*parent, context);
    parent->BeginModulesUpdate(context);
    EXPECT_EQ(context.deathCount, 0u);  // neither the system itself nor the inactive child
    EXPECT_TRUE(context.subEmitters.empty());
    // Builds a fresh context and really kills particles, so the rule is checked on the spawn path
    // as well as in the lists.
    KillParentParticles(2);
    EXPECT_EQ(child->GetStore().GetCount(), 0u);
}

// The expected sets fit a count of max - min + 1. A positive count runs up from min with both ends
// included, zero gives min alone, and a negative one runs down from min: 9 and 2 give -6, so the
// six values 9 to 4.
TEST_F(ParticleSubEmitterTest, RandomIntegersBetweenTheBurstCountsFollowTheCountingRule)
{
    struct Case
    {
        int32_t min, max;
        std::set<int32_t> values;  // every value drawn over many tries
    };
    const Case cases[] = {
        {2, 5, {2, 3, 4, 5}}, {7, 7, {7}}, {3, 2, {3}}, {5, 2, {4, 5}}, {9, 2, {9, 8, 7, 6, 5, 4}},
    };
    for (const Case& c : cases)
    {
        // The fixed seed makes the draws repeatable, and 400 of them are plenty to hit each of at
        // most six values.
        Rand random(1234);
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i)
            seen.insert(ParticleSystem::RandomBetween(random, c.min, c.max));
        EXPECT_EQ(seen, c.values) << c.min << " " << c.max;
    }
    Rand random(1);
    // The count here is 2^32, which doesn't fit in 32 bits. Any int32_t is a valid answer, so the
    // result is dropped and only the call itself is exercised.
    const int32_t v = ParticleSystem::RandomBetween(random, INT32_MIN, INT32_MAX);  // the whole range
    (void)v;
}

// Frames through the driver: one parent particle living 2 s, at rest; the birth child emits at
// 10 a second of the parent particle's age.
TEST_F(ParticleSubEmitterTest, ABirthChildEmitsOverTheParentParticlesLifeOnItsClock)
{
    struct Case
    {
        bool listedTwice;
        bool childLoops;
        size_t low, high;
    };
    // Ten a second over 1 s gives about 10, with one either way for frame timing. Listing the
    // child twice must not double that to 20, and a child that doesn't loop stops after its 0.5 s
    // length, at about 5.
    const Case cases[] = {{false, true, 9, 11}, {true, true, 9, 11}, {false, false, 4, 6}};
    for (const Case& c : cases)
    {
        MakePair(kSubEmitterBirth, 0);
        if (c.listedTwice)
            parent->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), kSubEmitterBirth, 0});
        ParticleSystemModules& pm = parent->GetModules();
        pm.shape.enabled = false;
        pm.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
        pm.initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 2.0f);
        // With no rate, the single burst is the parent's only source, so exactly one particle
        // drives the child.
        pm.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
        pm.emission.burstCount = 1;
        pm.emission.bursts[0].minCount = pm.emission.bursts[0].maxCount = 1;
        // Much longer than the 1 s run, so the parent doesn't loop and fire its burst again.
        parent->GetSettings().lengthInSec = 10.0f;
        child->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 10.0f);
        child->GetSettings().looping = c.childLoops;
        child->GetSettings().lengthInSec = 0.5f;
        // Only the parent is played; the child's playState is checked below without a Play call of
        // its own.
        parent->Play();
        RunFor(1.0f);
        ASSERT_EQ(parent->GetStore().GetCount(), 1u);
        // Child particles live 100 s, so none has died yet and the count is everything emitted so
        // far.
        const size_t n = child->GetStore().GetCount();
        EXPECT_GE(n, c.low) << c.listedTwice << c.childLoops;
        EXPECT_LE(n, c.high) << c.listedTwice << c.childLoops;
        EXPECT_EQ(child->GetPlayback().playState, 1);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(child->GetStore().positionX[i], parent->GetStore().positionX[0], 1e-5f);
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        // Drops the pointers to the objects just destroyed. parent and child are stale as well
        // until the next MakePair.
        m_Objects.clear();
    }
}
}  // namespace

namespace
{
TEST_F(ParticleSubEmitterTest, ACollisionChildEmitsItsFirstBurstPerCollisionAndNothingWithoutABurst)
{
    const int32_t bursts[] = {1, 0};
    for (int32_t burstCount : bursts)
    {
        MakePair(kSubEmitterCollision, 0);
        EmissionModule& e = child->GetModules().emission;
        e.burstCount = burstCount;
        e.bursts[0].minCount = e.bursts[0].maxCount = 30;
        SeedParticles(*parent, 2);
        ParticleUpdateContext context;
        ContextFor(*parent, context);
        parent->BeginModulesUpdate(context);
        ASSERT_EQ(context.collisionCount, 1u);
        ParticleSystem::EmitSubEmitterCollisions(context, 0);
        ParticleSystem::EmitSubEmitterCollisions(context, 1);
        // The same particle may collide more than once, and each collision emits again: three
        // calls with a burst of 30 make 90.
        ParticleSystem::EmitSubEmitterCollisions(context, 1);
        EXPECT_EQ(child->GetStore().GetCount(), burstCount == 0 ? 0u : 90u) << burstCount;
        EXPECT_EQ(parent->GetStore().GetCount(), 2u);  // a collision kills nothing
    }
}
}  // namespace

namespace
{
// Adds nothing to the base; it only groups the tests below under a suite name of their own.
class ParticleSubEmitterWorldTest : public ParticleSubEmitterTest
{
};

TEST_F(ParticleSubEmitterWorldTest, AChildListedForBirthAndDeathRunsForBoth)
{
    MakePair(kSubEmitterBirth, 0);
    SubModule& sub = parent->GetModules().sub;
    sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), kSubEmitterDeath, 0});
    // Repeats the first entry. Duplicates are dropped per type, so birthCount stays 1 while the
    // same child still counts under death.
    sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), kSubEmitterBirth, 0});
    ParticleUpdateContext context;
    ContextFor(*parent, context);
    parent->BeginModulesUpdate(context);
    EXPECT_EQ(context.birthCount, 1u);
    EXPECT_EQ(context.collisionCount, 0u);
    EXPECT_EQ(context.deathCount, 1u);
}

TEST_F(ParticleSubEmitterWorldTest, APlaneCollisionSpawnsTheCollisionChildWithTheParticlesColourAndSize)
{
    MakePair(kSubEmitterCollision, kInheritColor | kInheritSize);
    EmissionModule& e = child->GetModules().emission;
    e.burstCount = 1;
    e.bursts[0].minCount = e.bursts[0].maxCount = 4;
    GameObject* floor = CreateGameObject("Floor");
    m_Objects.push_back(floor);
    CollisionModule& collision = parent->GetModules().collision;
    collision.enabled = true;
    collision.planes[0] = static_cast<Transform*>(floor->GetTransform());
    SeedParticles(*parent, 2);
    ParticleStore& store = parent->GetStore();
    store.positionY[0] = 0.2f;  // touches the floor (radius 0.5) moving down
    store.velocityY[0] = -1.0f;
    store.positionY[1] = 3.0f;  // far above it
    store.velocityY[1] = -1.0f;
    for (size_t i = 0; i < 2; ++i)
    {
        store.sizeX[i] = 1.0f;
        store.color[i] = 0xFF2040C0u;
    }
    // Sets the colliding particle apart from the other one, whose size stays 1, so the size check
    // shows which particle the values came from.
    store.sizeX[0] = 1.5f;
    ParticleUpdateContext context;
    ContextFor(*parent, context);
    parent->BeginModulesUpdate(context);
    // The planes have to be prepared from the floor's transform before the collision step tests
    // particles against them.
    PrepareCollisionPlanes(*parent, context);
    // In a 0.02 s step at speed 1 the second particle falls only 0.02, from 3.0 to about 2.98, and
    // stays clear of the floor.
    UpdateParticleCollisions(context, 0, 0.02f);
    const ParticleStore& spawned = child->GetStore();
    // One collision times a burst of 4; a total of 8 would mean that the far particle had collided
    // too.
    ASSERT_EQ(spawned.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(spawned.color[i], 0xFF2040C0u) << i;
        EXPECT_EQ(spawned.sizeX[i], 1.5f) << i;
    }
}
}  // namespace
