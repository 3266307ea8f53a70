// The step and emission: new particle blocks, the particle cap, spreading over the step, step
// lengths under the maximum particle time step, catch-up steps, start delay and what a default
// system emits.
#include <cmath>

#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleStepTest = ParticleTest;

void Seed(ParticleSystem& system, size_t n) { particletest::SeedParticles(system, n); }

TEST_F(ParticleStepTest, ANewBlockStartsAtTheNextMultipleOfFourAndClosesDownOverTheGap)
{
    ParticleSystem* system = MakeSystem();
    Seed(*system, 5);
    size_t count = 3, oldCount = 0;
    EXPECT_EQ(ParticleSystem::AddParticles(*system, count, oldCount), 8u);
    EXPECT_EQ(system->GetStore().GetCount(), 12u);
    EXPECT_EQ(oldCount, 5u);

    system->GetStore().Resize(5);
    ParticleUpdateContext context;
    ContextFor(*system, context);
    EXPECT_EQ(ParticleSystem::Emit(context, 3, 3, 0.0f, 0.02f, 0.0f), 3u);
    const ParticleStore& store = system->GetStore();
    ASSERT_EQ(store.GetCount(), 8u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(store.positionX[i], 100.0f + static_cast<float>(i));
    for (size_t i = 5; i < 8; ++i)
        EXPECT_LT(std::fabs(store.positionX[i]), 2.0f) << i;  // placed on the cone's base
}

TEST_F(ParticleStepTest, TheParticleCapCutsARequestToTheRoomLeft)
{
    ParticleSystem* system = MakeSystem();
    system->GetModules().initial.maxNumParticles = 10;
    Seed(*system, 9);
    size_t count = 5, oldCount = 0;
    ParticleSystem::AddParticles(*system, count, oldCount);
    EXPECT_EQ(count, 1u);
    system->GetStore().Resize(10);
    count = 5;
    ParticleSystem::AddParticles(*system, count, oldCount);
    EXPECT_EQ(count, 0u);
}

TEST_F(ParticleStepTest, RateParticlesAreSpreadOverTheStepAndBurstParticlesStartAtAgeZero)
{
    ParticleSystem* system = MakeSystem();
    system->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 100.0f);
    system->GetModules().initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
    EmissionState& emission = system->GetPlayback().emission;
    emission.emitInterval = 0.25f;
    emission.emitRemainder = 0.5f;
    ParticleUpdateContext context;
    ContextFor(*system, context);
    ASSERT_EQ(ParticleSystem::Emit(context, 3, 5, 0.0f, 1.0f, 0.0f), 5u);
    const float expected[5] = {0.125f, 0.375f, 0.625f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)  // agePercent = age x 100 / lifetime 100
        EXPECT_NEAR(system->GetStore().agePercent[i], expected[i], 1e-6f) << i;
}

TEST_F(ParticleStepTest, StepsStayUnderTheMaximumParticleTimestepAndCatchUpInLongerSteps)
{
    struct Case
    {
        float dt, maximum, debt, step;
        int64_t steps;
        float cycleTime;
    };
    // 0.1 s under a 0.03 maximum: four steps of 0.025. A debt of 12 s at lengthInSec 0.5: 0.5 s
    // steps until 10 s remain, 0.5 s (above 0.2) down to 5 s, then the 0.25 s step: 4 + 10 + 20.
    const Case cases[] = {
        {0.1f, 0.03f, 0.0f, 0.0f, 4, 0.1f},
        {0.0f, 0.03f, 12.0f, 0.25f, 34, 0.5f},  // a cycle wraps only once it passes the length
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        system->GetModules().emission.enabled = false;
        system->GetSettings().lengthInSec = 0.5f;
        particletest::gClock.maximumParticleTimestep = c.maximum;
        system->Play();
        ParticleUpdateContext context;
        ContextFor(*system, context);
        if (c.debt > 0.0f)
        {
            system->GetPlayback().timeDebt = c.debt;
            ParticleSystem::UpdateSteps(context, c.step, 0);
        }
        else
            ParticleSystem::Update(context, 0, 0, c.dt);
        EXPECT_EQ(system->GetStepCount(), c.steps) << c.dt << " " << c.debt;
        EXPECT_NEAR(system->GetPlayback().cycleTime, c.cycleTime, 1e-5f);
        EXPECT_NEAR(system->GetPlayback().timeDebt, 0.0f, 1e-5f);
    }
}

TEST_F(ParticleStepTest, SimulationSpeedZeroAddsNoDebtAndRunsNoStep)
{
    ParticleSystem* system = MakeSystem();
    system->GetSettings().simulationSpeed = 0.0f;
    system->Play();
    ParticleUpdateContext context;
    ContextFor(*system, context);
    ParticleSystem::Update(context, 0, 0, 0.1f);
    ParticleSystem::Update(context, ParticleSystem::kUpdateFixedStep, 0, 0.1f);
    EXPECT_EQ(system->GetStepCount(), 0);
    EXPECT_EQ(system->GetPlayback().timeDebt, 0.0f);
}

TEST_F(ParticleStepTest, AStartDelayHoldsTheCycleAndEmissionUntilItIsUsedUp)
{
    ParticleSystem* system = MakeSystem();
    system->GetSettings().startDelay.SetScalarAndMode(kMinMaxConstant, 1.0f);
    system->GetSettings().autoRandomSeed = false;
    system->Play();
    EXPECT_EQ(system->GetPlayback().startDelayLeft, 1.0f);
    ParticleUpdateContext context;
    ContextFor(*system, context);
    for (int i = 0; i < 4; ++i)
    {
        system->GetPlayback().timeDebt = 0.25f;
        ParticleSystem::UpdateSteps(context, 0.25f, 0);
        EXPECT_EQ(system->GetPlayback().cycleTime, 0.0f) << i;
        EXPECT_EQ(system->GetStore().GetCount(), 0u) << i;
    }
    system->GetPlayback().timeDebt = 0.25f;
    ParticleSystem::UpdateSteps(context, 0.25f, 0);
    EXPECT_EQ(system->GetPlayback().cycleTime, 0.25f);
    EXPECT_GT(system->GetStore().GetCount(), 0u);
}

TEST_F(ParticleStepTest, AParticleAtExactlyItsLifeSurvivesAndOneBeyondIsRemoved)
{
    ParticleSystem* system = MakeSystem();
    Seed(*system, 3);
    ParticleStore& store = system->GetStore();
    store.agePercent[0] = 99.0f;
    store.agePercent[1] = 98.0f;
    store.agePercent[2] = 50.0f;
    store.invStartLifetime[0] = 1.0f;  // +1 % in 0.01 s: exactly 100
    store.invStartLifetime[1] = 3.0f;  // +3 %: beyond
    ParticleUpdateContext context;
    ContextFor(*system, context);
    ParticleSystem::Integrate(context, 0, 0.01f, nullptr);
    ASSERT_EQ(store.GetCount(), 2u);
    EXPECT_EQ(store.agePercent[0], 100.0f);
    EXPECT_EQ(store.positionX[1], 102.0f);  // the last particle took the dead one's slot
}

TEST_F(ParticleStepTest, ANewDefaultSystemEmitsTenASecondForFiveSecondsAtSpeedFive)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    RunFor(1.0f);
    const ParticleStore& store = system->GetStore();
    EXPECT_NEAR(static_cast<double>(store.GetCount()), 10.0, 1.0);
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        const float speed = std::sqrt(store.velocityX[i] * store.velocityX[i] + store.velocityY[i] * store.velocityY[i] +
                                      store.velocityZ[i] * store.velocityZ[i]);
        EXPECT_NEAR(speed, 5.0f, 1e-4f);
        EXPECT_NEAR(1.0f / store.invStartLifetime[i], 5.0f, 1e-5f);
        EXPECT_EQ(store.color[i], 0xFFFFFFFFu);
        EXPECT_EQ(store.sizeX[i], 1.0f);
    }
    RunFor(6.0f);  // lifetime 5: the count levels off at 50
    EXPECT_NEAR(static_cast<double>(store.GetCount()), 50.0, 2.0);

    system->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 100000.0f);
    RunFor(0.5f);
    EXPECT_EQ(store.GetCount(), 1000u);
}

TEST_F(ParticleStepTest, RaisingTheBurstCountExposesAThirtyParticleBurstAtTimeZero)
{
    ParticleSystem* system = MakeSystem();
    EmissionModule& emission = system->GetModules().emission;
    emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    emission.burstCount = 1;
    system->Play();
    particletest::Frame(0.02f);
    EXPECT_EQ(system->GetStore().GetCount(), 30u);
    RunFor(1.0f);
    EXPECT_EQ(system->GetStore().GetCount(), 30u);  // one cycle, once
}
}  // namespace

namespace
{
TEST_F(ParticleStepTest, StreamsFollowTheModulesAtTheStartOfAnUpdate)
{
    struct Case
    {
        const char* name;
        void (*configure)(ParticleSystemModules&);
        bool rotation3D, size3D, angular, birthVelocity, trails, lights;
    };
    const Case cases[] = {
        {"defaults", [](ParticleSystemModules&) {}, false, false, false, false, false, false},
        {"3D start values", [](ParticleSystemModules& m) { m.initial.rotation3D = m.initial.size3D = true; }, true, true,
         false, false, false, false},
        {"rotation over lifetime", [](ParticleSystemModules& m) { m.rotation.enabled = true; }, false, false, true, false,
         false, false},
        {"separate rotation axes",
         [](ParticleSystemModules& m) {
             m.rotation.enabled = true;
             m.rotation.separateAxes = true;
         },
         true, false, true, false, false, false},
        {"inherit velocity curve",
         [](ParticleSystemModules& m) {
             m.inheritVelocity.enabled = true;
             m.inheritVelocity.curve.SetScalarAndMode(kMinMaxCurve, 1.0f);
         },
         false, false, false, true, false, false},
        {"trails and lights",
         [](ParticleSystemModules& m) { m.trail.enabled = m.lights.enabled = true; }, false, false, false, false, true,
         true},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem(c.name);
        c.configure(system->GetModules());
        system->ConfigureStreams();
        const ParticleStore& store = system->GetStore();
        EXPECT_EQ(store.has3DRotation, c.rotation3D) << c.name;
        EXPECT_EQ(store.has3DSize, c.size3D) << c.name;
        EXPECT_EQ(store.hasAngularVelocity, c.angular) << c.name;
        EXPECT_EQ(store.hasBirthEmitterVelocity, c.birthVelocity) << c.name;
        EXPECT_EQ(store.hasTrails, c.trails) << c.name;
        EXPECT_EQ(store.hasLightFlags, c.lights) << c.name;
    }
    // Switching 3D sizes off again keeps the arrays; scripts that set 3D sizes keep them on.
    ParticleSystem* system = MakeSystem("keep");
    system->GetModules().initial.size3D = true;
    system->ConfigureStreams();
    system->GetModules().initial.size3D = false;
    system->GetPlayback().keep3DSize = true;
    system->ConfigureStreams();
    EXPECT_TRUE(system->GetStore().has3DSize);
    system->GetPlayback().keep3DSize = false;
    system->ConfigureStreams();
    EXPECT_FALSE(system->GetStore().has3DSize);
}
}  // namespace

namespace
{
TEST_F(ParticleStepTest, RenderAttributesScaleTheStoredColoursAndSizesByTheModules)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    m.color.enabled = true;
    Gradient::ColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    m.color.gradient.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
    m.size.enabled = true;  // the ramp 0 to 1 over the life
    ParticleStore& store = system->GetStore();
    ASSERT_TRUE(store.Reserve(32));
    store.Resize(3);
    const float ages[3] = {0.0f, 50.0f, 100.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        store.agePercent[i] = ages[i];
        store.color[i] = 0xFFFFFFFFu;
        store.sizeX[i] = 2.0f;
        store.randomSeed[i] = static_cast<uint32_t>(i);
    }
    ParticleRenderAttributes out;
    ComputeRenderAttributes(m, store, out);
    ASSERT_GE(out.color.size(), 4u);
    EXPECT_EQ(out.color[0] & 0xFFu, 0u);     // black at birth, (255 x (0 + 1)) >> 8
    EXPECT_NEAR(static_cast<int>(out.color[1] & 0xFFu), 127, 1);
    EXPECT_EQ(out.color[2] & 0xFFu, 255u);
    EXPECT_EQ(out.color[2] >> 24, 255u);     // alpha stays opaque
    EXPECT_NEAR(out.sizeX[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out.sizeX[1], 1.0f, 1e-5f);
    EXPECT_NEAR(out.sizeX[2], 2.0f, 1e-5f);
    EXPECT_EQ(out.sizeX[3], out.sizeX[2]);   // the tail repeats the last particle
}
}  // namespace
