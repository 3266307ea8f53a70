// The closed-form path of predictable systems: the motion formulas on particles of known ages,
// and a whole simulation in closed form against the same system stepped.
#include <cmath>
#include <cstring>

#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleClosedFormTest : public ParticleTest
{
protected:
    // A predictable system: a cone emitting 40 a second and a burst of 12 at the start, random
    // start speeds, lifetimes and rotations, light gravity, and the velocity, force and rotation
    // modules in every kind of value (constants, two constants, curves, two curves).
    ParticleSystem* Predictable(const char* name)
    {
        ParticleSystem* system = MakeSystem(name);
        ParticleSystemSettings& s = system->GetSettings();
        ParticleSystemModules& m = system->GetModules();
        s.autoRandomSeed = false;
        s.randomSeed = 4242u;
        s.looping = false;
        s.lengthInSec = 5.0f;
        m.initial.startLifetime.SetScalarAndMode(kMinMaxTwoConstants, 8.0f);
        m.initial.startLifetime.minScalar = 6.0f;
        m.initial.startSpeed.SetScalarAndMode(kMinMaxTwoConstants, 3.0f);
        m.initial.startSpeed.minScalar = 1.0f;
        m.initial.startRotation.SetScalarAndMode(kMinMaxTwoConstants, 1.0f);
        m.initial.startRotation.minScalar = -1.0f;
        m.initial.randomizeRotationDirection = 0.5f;
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.01f);
        m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 40.0f);
        m.emission.burstCount = 1;
        m.emission.bursts[0] = ParticleSystemEmissionBurst();
        m.emission.bursts[0].minCount = 12;
        m.emission.bursts[0].maxCount = 12;
        m.velocity.enabled = true;
        m.velocity.x.SetScalarAndMode(kMinMaxCurve, 0.5f);
        m.velocity.y.SetScalarAndMode(kMinMaxTwoConstants, 0.2f);
        m.velocity.y.minScalar = -0.2f;
        m.velocity.z.SetScalarAndMode(kMinMaxConstant, 0.1f);
        m.force.enabled = true;
        m.force.x.SetScalarAndMode(kMinMaxTwoConstants, 0.1f);
        m.force.x.minScalar = -0.1f;
        m.force.y.SetScalarAndMode(kMinMaxConstant, 0.05f);
        m.force.z.SetScalarAndMode(kMinMaxTwoCurves, 0.1f);
        m.force.z.GetMinCurve().GetKey(0).value = 1.0f;  // the lower curve falls from 1 to 0
        m.force.z.GetMinCurve().InvalidateCache();
        m.force.z.BuildOptimizedCurves();
        m.rotation.enabled = true;
        m.rotation.curve.SetScalarAndMode(kMinMaxCurve, 1.0f);
        return system;
    }
};

TEST_F(ParticleClosedFormTest, TheClosedFormAndTheSteppedPathAgreeOnEveryParticleAfterFiveSeconds)
{
    particletest::gClock.fixedDeltaTime = 0.001f;
    ParticleSystem* closed = Predictable("Closed");
    ParticleSystem* stepped = Predictable("Stepped");
    ASSERT_TRUE(closed->CanSimulateProcedurally());

    // A restart simulates its span in closed form; a plain Simulate from the restarted system
    // steps the same span.
    const uint32_t fixed = ParticleSystem::kSimulateFixedStep;
    closed->Simulate(fixed | ParticleSystem::kSimulateRestart, 5.0f);
    stepped->Simulate(fixed | ParticleSystem::kSimulateRestart, 0.0f);
    ASSERT_EQ(stepped->GetStore().GetCount(), 0u);
    stepped->Simulate(fixed, 5.0f);

    const ParticleStore& a = closed->GetStore();
    const ParticleStore& b = stepped->GetStore();
    ASSERT_EQ(a.GetCount(), b.GetCount());
    ASSERT_GT(a.GetCount(), 200u);
    ASSERT_TRUE(a.hasAngularVelocity && b.hasAngularVelocity);
    float farthest = 0.0f;
    for (size_t i = 0; i < a.GetCount(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "particle " << i);
        ASSERT_EQ(a.randomSeed[i], b.randomSeed[i]);
        EXPECT_FLOAT_EQ(a.agePercent[i], b.agePercent[i]);
        const float pairs[][2] = {{a.positionX[i], b.positionX[i]},
                                  {a.positionY[i], b.positionY[i]},
                                  {a.positionZ[i], b.positionZ[i]},
                                  {a.velocityX[i], b.velocityX[i]},
                                  {a.velocityY[i], b.velocityY[i]},
                                  {a.velocityZ[i], b.velocityZ[i]},
                                  {a.animatedVelocityX[i], b.animatedVelocityX[i]},
                                  {a.animatedVelocityY[i], b.animatedVelocityY[i]},
                                  {a.animatedVelocityZ[i], b.animatedVelocityZ[i]},
                                  {a.rotationZ[i], b.rotationZ[i]},
                                  {a.angularVelocityZ[i], b.angularVelocityZ[i]}};
        for (const auto& pair : pairs)
            EXPECT_NEAR(pair[0], pair[1], 1e-3f);
        farthest = std::fmax(farthest, std::fabs(a.positionX[i]) + std::fabs(a.positionY[i]) + std::fabs(a.positionZ[i]));
    }
    EXPECT_GT(farthest, 10.0f);  // the oldest particles have travelled
}

// One particle at a time with known age and lifetime, through each module's closed form alone.
TEST_F(ParticleClosedFormTest, EachModuleCarriesAParticleOverItsAgeAsItsIntegralSays)
{
    struct Case
    {
        const char* what;
        float agePercent, lifetime;
        Vector3f position, velocity, animated;
        float rotation, spin;
    };
    // Start velocity (1, 2, 0) at the origin; a quarter of the default rotation direction share
    // is 0, so every particle turns forward.
    const Case cases[] = {
        // x += v a: 2 s of (1, 2, 0).
        {"start velocity", 50.0f, 4.0f, {2, 4, 0}, {1, 2, 0}, {0, 0, 0}, 0, 0},
        // gravity modifier 2: g = -19.62; a = 2: x += g a^2 / 2 = -39.24, v += g a = -39.24.
        {"gravity", 50.0f, 4.0f, {2, 4 - 39.24f, 0}, {1, 2 - 39.24f, 0}, {0, 0, 0}, 0, 0},
        // velocity x constant 2 over 2 s of a 4 s life: 4 units further, animated (2, 0, 0).
        {"velocity", 50.0f, 4.0f, {6, 4, 0}, {1, 2, 0}, {2, 0, 0}, 0, 0},
        // velocity x ramp 0..1 at t = 0.5 of 4 s: integral 0.125 x 4 = 0.5, value 0.5.
        {"velocity curve", 50.0f, 4.0f, {2.5f, 4, 0}, {1, 2, 0}, {0.5f, 0, 0}, 0, 0},
        // force z constant 3 over 2 s: v += 6, x += 3 x 4 / 2 = 6.
        {"force", 50.0f, 4.0f, {2, 4, 6}, {1, 2, 6}, {0, 0, 0}, 0, 0},
        // force z ramp 0..1 over a 4 s life at t = 0.5: v += 4 x 0.125 = 0.5, x += 16 x 1/48.
        {"force curve", 50.0f, 4.0f, {2, 4, 16.0f / 48.0f}, {1, 2, 0.5f}, {0, 0, 0}, 0, 0},
        // rotation constant 0.5 rad/s over 2 s: turned 1 rad, spinning 0.5.
        {"rotation", 50.0f, 4.0f, {2, 4, 0}, {1, 2, 0}, {0, 0, 0}, 1.0f, 0.5f},
        // age 0: nothing moves, the value at 0 is the animated velocity.
        {"newborn", 0.0f, 4.0f, {0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem* system = MakeSystem();
        ParticleSystemModules& m = system->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, std::strcmp(c.what, "gravity") == 0 ? 2.0f : 0.0f);
        m.initial.randomizeRotationDirection = 0.0f;
        m.velocity.enabled = std::strncmp(c.what, "velocity", 8) == 0 || std::strcmp(c.what, "newborn") == 0;
        m.velocity.x.SetScalarAndMode(std::strcmp(c.what, "velocity curve") == 0 ? kMinMaxCurve : kMinMaxConstant,
                                      std::strcmp(c.what, "velocity curve") == 0 ? 1.0f : 2.0f);
        m.velocity.y.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.velocity.z.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.force.enabled = std::strncmp(c.what, "force", 5) == 0;
        m.force.x.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.force.y.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.force.z.SetScalarAndMode(std::strcmp(c.what, "force curve") == 0 ? kMinMaxCurve : kMinMaxConstant,
                                   std::strcmp(c.what, "force curve") == 0 ? 1.0f : 3.0f);
        m.rotation.enabled = std::strcmp(c.what, "rotation") == 0;
        m.rotation.curve.SetScalarAndMode(kMinMaxConstant, 0.5f);
        ParticleStore& store = system->GetStore();
        if (m.rotation.enabled)
            store.EnableAngularVelocity();
        particletest::SeedParticles(*system, 1);
        store.positionX[0] = 0.0f;
        store.velocityX[0] = 1.0f;
        store.velocityY[0] = 2.0f;
        store.agePercent[0] = c.agePercent;
        store.invStartLifetime[0] = 1.0f / c.lifetime;
        store.rotationZ[0] = 0.0f;
        ApplyClosedFormMotion(m, system->GetSettings(), system->GetPlayback(), store, GetParticleGravity(m));
        EXPECT_NEAR(store.positionX[0], c.position.x, 1e-4f);
        EXPECT_NEAR(store.positionY[0], c.position.y, 1e-4f);
        EXPECT_NEAR(store.positionZ[0], c.position.z, 1e-4f);
        EXPECT_NEAR(store.velocityX[0], c.velocity.x, 1e-4f);
        EXPECT_NEAR(store.velocityY[0], c.velocity.y, 1e-4f);
        EXPECT_NEAR(store.velocityZ[0], c.velocity.z, 1e-4f);
        EXPECT_NEAR(store.animatedVelocityX[0], c.animated.x, 1e-4f);
        if (m.rotation.enabled)
        {
            EXPECT_NEAR(store.rotationZ[0], c.rotation, 1e-5f);
            EXPECT_NEAR(store.angularVelocityZ[0], c.spin, 1e-6f);
        }
    }
}

TEST_F(ParticleClosedFormTest, SystemsThatNeedSteppingAreSimulatedStepByStep)
{
    // A speed limit has no closed form: the restart steps it, and the limit holds.
    particletest::gClock.fixedDeltaTime = 0.02f;
    ParticleSystem* system = Predictable("Limited");
    ParticleSystemModules& m = system->GetModules();
    m.clampVelocity.enabled = true;
    m.clampVelocity.magnitude.SetScalarAndMode(kMinMaxConstant, 0.5f);
    m.clampVelocity.dampen = 1.0f;
    EXPECT_FALSE(system->CanSimulateProcedurally());
    system->Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 2.0f);
    const ParticleStore& store = system->GetStore();
    ASSERT_GT(store.GetCount(), 0u);
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        const float x = store.velocityX[i] + store.animatedVelocityX[i], y = store.velocityY[i] + store.animatedVelocityY[i];
        const float z = store.velocityZ[i] + store.animatedVelocityZ[i];
        EXPECT_LE(std::sqrt(x * x + y * y + z * z), 0.5f + 1e-3f) << i;
    }
}
}  // namespace
