// The trail module's point recording: distance and expiry rules, ring growth and its cap, the
// space change, and dead particles kept for their trails.
#include <vector>

#include "Runtime/Particles/ParticleTrails.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleTrailModuleTest : public ParticleTest
{
protected:
    // One resting particle at the origin with trails on (start lifetime 100 s).
    ParticleSystem& TrailSystem(size_t n = 1)
    {
        ParticleSystem& system = *MakeSystem();
        system.GetModules().trail.enabled = true;
        particletest::SeedParticles(system, n);
        system.GetStore().EnableTrails();
        for (size_t i = 0; i < n; ++i)
            MoveTo(system, i, 0.0f);
        return system;
    }
    static void MoveTo(ParticleSystem& system, size_t i, float x)
    {
        ParticleStore& store = system.GetStore();
        store.positionX[i] = x;
        store.positionY[i] = static_cast<float>(i);
        store.positionZ[i] = 0.0f;
        store.sizeX[i] = 1.0f;
    }
    static void Step(ParticleSystem& system, float dt = 0.1f)
    {
        ParticleUpdateContext context;
        ContextFor(system, context);
        UpdateParticleTrails(context, 0, dt);
    }
    // The particle's points, oldest first (x only).
    static std::vector<float> Points(const ParticleSystem& system, size_t i)
    {
        const ParticleTrailRing& ring = system.GetStore().trailPoints;
        std::vector<float> xs;
        for (uint64_t j = 0; j < ring.count[i]; ++j)
            xs.push_back(ring.points[i * ring.pointsPerParticle + (ring.start[i] + j) % ring.pointsPerParticle].v[0]);
        return xs;
    }
};

TEST_F(ParticleTrailModuleTest, APointIsAddedOnlyBeyondTheMinimumDistance)
{
    struct Case
    {
        float minDistance;
        std::vector<float> moves;
        std::vector<float> points;
    } cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}, {0.0f}},              // at rest: one point
        {0.0f, {0.0f, 0.1f, 0.2f}, {0.0f, 0.1f, 0.2f}},  // any move adds
        {1.0f, {0.0f, 1.0f, 1.5f, 2.25f}, {0.0f, 1.5f}}, // exactly the distance adds nothing
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = TrailSystem();
        system.GetModules().trail.minVertexDistance = c.minDistance;
        for (float x : c.moves)
        {
            MoveTo(system, 0, x);
            Step(system);
        }
        EXPECT_EQ(Points(system, 0), c.points) << c.minDistance;
    }
}

TEST_F(ParticleTrailModuleTest, AFullRingDoublesEveryRingUpToTheCapAndThenDropsTheOldest)
{
    ParticleSystem& system = TrailSystem(2);
    TrailModule& trail = system.GetModules().trail;
    EXPECT_EQ(trail.maxPointsPerTrail, 256u);
    trail.minVertexDistance = 0.0f;
    const ParticleTrailRing& ring = system.GetStore().trailPoints;
    EXPECT_EQ(ring.pointsPerParticle, 4u);
    for (int k = 0; k < 5; ++k)
    {
        MoveTo(system, 0, static_cast<float>(k));
        Step(system);
    }
    EXPECT_EQ(ring.pointsPerParticle, 8u);
    EXPECT_EQ(Points(system, 0), (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Points(system, 1), (std::vector<float>{0}));  // the resting particle's ring grew too
    EXPECT_EQ(CountTrailVertices(system.GetStore()), (2u * 5 + 4) + (2u * 1 + 4));

    // With lifetimes that never end, the cap bounds the ring: the newest eight stay.
    trail.maxPointsPerTrail = 8;
    for (int k = 5; k < 20; ++k)
    {
        MoveTo(system, 0, static_cast<float>(k));
        Step(system);
    }
    EXPECT_EQ(ring.pointsPerParticle, 8u);
    EXPECT_EQ(Points(system, 0), (std::vector<float>{12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(ParticleTrailModuleTest, PointsExpireAfterTheirShareOfTheStartLifetime)
{
    ParticleSystem& system = TrailSystem();
    TrailModule& trail = system.GetModules().trail;
    trail.lifetime.scalar = 0.5f;
    system.GetStore().invStartLifetime[0] = 0.25f;  // start lifetime 4 s: points live 2 s
    trail.minVertexDistance = 0.0f;
    Step(system, 1.0f);  // point at clock 1
    MoveTo(system, 0, 1.0f);
    Step(system, 1.0f);  // clock 2
    MoveTo(system, 0, 1.0f);
    Step(system, 1.0f);  // clock 3: 3 > 1 + 2 is false
    EXPECT_EQ(Points(system, 0), (std::vector<float>{0, 1}));
    Step(system, 0.5f);  // 3.5 > 3: the first point goes
    EXPECT_EQ(Points(system, 0), (std::vector<float>{1}));

    // Ratio 0: no new points, but the stored ones still expire.
    trail.ratio = 0.0f;
    MoveTo(system, 0, 5.0f);
    Step(system, 0.1f);
    EXPECT_EQ(Points(system, 0), (std::vector<float>{1}));
    Step(system, 1.0f);
    EXPECT_TRUE(Points(system, 0).empty());
}

TEST_F(ParticleTrailModuleTest, ChangingTheSpaceEmptiesEveryTrail)
{
    ParticleSystem& system = TrailSystem(2);
    Step(system);
    ASSERT_EQ(Points(system, 1).size(), 1u);
    system.GetModules().trail.worldSpace = true;
    system.GetModules().trail.ratio = 0.0f;  // so that nothing is added back
    Step(system);
    EXPECT_TRUE(Points(system, 0).empty());
    EXPECT_TRUE(Points(system, 1).empty());
}

TEST_F(ParticleTrailModuleTest, ADeadParticleStaysStillUntilItsTrailHasExpiredWhenItDoesNotDieWithIt)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    m.trail.enabled = true;
    m.trail.dieWithParticles = false;
    m.trail.minVertexDistance = 0.0f;
    m.initial.startLifetime.scalar = 0.5f;  // points live 0.5 s as well
    system->Play();
    RunFor(0.3f);
    system->Stop(ParticleSystem::kStopEmitting);
    RunFor(0.56f);
    // Every particle is past its lifetime; those with points wait, still.
    const ParticleStore& store = system->GetStore();
    ASSERT_GT(store.GetCount(), 0u);
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        EXPECT_GT(store.agePercent[i], 100.0f);
        EXPECT_EQ(store.velocityX[i] * store.velocityX[i] + store.velocityY[i] * store.velocityY[i] +
                      store.velocityZ[i] * store.velocityZ[i],
                  0.0f);
        EXPECT_GT(store.trailPoints.count[i], 0u);
    }
    RunFor(0.6f);
    EXPECT_EQ(store.GetCount(), 0u);
}
}  // namespace
