// The per-step modules (velocity, force, limit velocity, inherit velocity, rotation) and the
// render-time ones (size, colour) each on their own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// A playing system that emits nothing, with n particles at rest (x = 100 + i, 100 s to live).
class ParticleOverLifetimeTest : public ParticleTest
{
protected:
    // The emission rate is set to zero before Play, since the default rate of 10 would add
    // particles of its own. One frame then runs on the empty system, and the particles are put in
    // last, so the tests start from a system already under way whose particles have not been
    // stepped yet.
    ParticleSystem* Resting(size_t n = 4)
    {
        ParticleSystem* system = MakeSystem("Resting");
        system->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
        system->Play();
        particletest::Frame(0.02f);
        particletest::SeedParticles(*system, n);
        return system;
    }
};

TEST_F(ParticleOverLifetimeTest, VelocityDriftsWhileEnabledAndStopsTheStepAfter)
{
    ParticleSystem* system = Resting();
    VelocityModule& velocity = system->GetModules().velocity;
    velocity.enabled = true;
    velocity.x.SetScalarAndMode(kMinMaxConstant, 1.0f);
    velocity.y.SetScalarAndMode(kMinMaxConstant, 0.0f);
    velocity.z.SetScalarAndMode(kMinMaxConstant, 0.0f);
    const ParticleStore& store = system->GetStore();
    RunFor(1.0f);
    // Particle 0 starts at x = 100 and particle 3 at 103, so one second at one unit a second puts
    // them at 101 and 104.
    EXPECT_NEAR(store.positionX[0], 101.0f, 1e-3f);  // one unit a second
    EXPECT_NEAR(store.positionX[3], 104.0f, 1e-3f);
    EXPECT_EQ(store.velocityX[0], 0.0f);  // only the animated velocity carries it
    velocity.enabled = false;
    const float stopped = store.positionX[0];
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(store.positionX[0], stopped);
    // The animated velocity is rebuilt by each step and not kept. Once the module is off it falls
    // back to zero, which is why the drift ends at once, unlike the effect of the force module.
    EXPECT_EQ(store.animatedVelocityX[0], 0.0f);
}

TEST_F(ParticleOverLifetimeTest, ForceAddsItsAccelerationEachStepAndTheVelocityPersists)
{
    ParticleSystem* system = Resting();
    ForceModule& force = system->GetModules().force;
    force.enabled = true;
    force.y.SetScalarAndMode(kMinMaxConstant, -9.81f);
    const ParticleStore& store = system->GetStore();
    particletest::Frame(0.02f);
    // 9.81 x 0.02 s = 0.1962 for one step. The second step adds the same again to give 0.3924,
    // because a force writes into the stored velocity.
    EXPECT_NEAR(store.velocityY[0], -0.1962f, 1e-6f);
    particletest::Frame(0.02f);
    EXPECT_NEAR(store.velocityY[0], -0.3924f, 1e-6f);
    force.enabled = false;
    particletest::Frame(0.02f);
    EXPECT_NEAR(store.velocityY[0], -0.3924f, 1e-6f);  // kept after the module is off
    EXPECT_EQ(store.velocityX[1], 0.0f);
}

// Each case sets a velocity, runs the group update directly with a chosen step and compares the
// stored velocity. The share of the excess that survives is (1 - dampen) to the power of 30 x
// step, so the outcome depends on the elapsed time and not on the number of steps.
TEST_F(ParticleOverLifetimeTest, LimitVelocityDampsTheExcessIndependentlyOfTheStepRate)
{
    struct Case
    {
        const char* name;
        bool separate;
        float dampen;
        // The limit looks at the sum of the two, but only the stored velocity is changed to meet
        // it.
        Vector3f velocity, animated;
        float step;
        int steps;
        Vector3f expected;
    };
    const float third = 1.0f / 30.0f, sixtieth = 1.0f / 60.0f;
    // With speed 10, limit 5 and dampen 0.5, one step of 1/30 s keeps half of the excess: 5 + 2.5
    // = 7.5. A step of 1/60 s keeps 0.7071 of it: 5 + 3.5355 = 8.5355, and a second such step
    // reaches 7.5 again. In the animated case the total of 8 + 2 must drop to 5, so the stored
    // part becomes 5 - 2 = 3.
    const Case cases[] = {
        {"half at 30 per second", false, 0.5f, {10, 0, 0}, {0, 0, 0}, third, 1, {7.5f, 0, 0}},
        {"half at 60 per second, one step", false, 0.5f, {0, 10, 0}, {0, 0, 0}, sixtieth, 1, {0, 8.535534f, 0}},
        {"half at 60 per second, two steps", false, 0.5f, {0, 0, -10}, {0, 0, 0}, sixtieth, 2, {0, 0, -7.5f}},
        {"all of it, direction kept", false, 1.0f, {6, 8, 0}, {0, 0, 0}, 0.01f, 1, {3, 4, 0}},
        {"none of it", false, 0.0f, {10, 0, 0}, {0, 0, 0}, third, 1, {10, 0, 0}},
        {"at the limit", false, 1.0f, {3, 4, 0}, {0, 0, 0}, third, 1, {3, 4, 0}},
        {"nearly at rest becomes rest", false, 0.0f, {0.001f, 0.002f, 0}, {0, 0, 0}, third, 1, {0, 0, 0}},
        {"the animated velocity counts", false, 1.0f, {8, 0, 0}, {2, 0, 0}, third, 1, {3, 0, 0}},
        {"per axis", true, 1.0f, {3, -0.5f, -2}, {0, 0, 0}, third, 1, {1, -0.5f, -1}},
        {"a dampen past 1 acts as 1", false, 1.5f, {10, 0, 0}, {0, 0, 0}, third, 1, {5, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 4);
        ParticleSystemModules& m = system->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        ClampVelocityModule& limit = m.clampVelocity;
        limit.enabled = true;
        limit.separateAxis = c.separate;
        limit.dampen = c.dampen;
        // The whole-speed limit of 5 and the axis limits of 1 are set in every case, and
        // separateAxis picks between them. As they differ, using the wrong one changes the result.
        limit.magnitude.SetScalarAndMode(kMinMaxConstant, 5.0f);
        for (MinMaxCurve* axis : {&limit.x, &limit.y, &limit.z})
            axis->SetScalarAndMode(kMinMaxConstant, 1.0f);
        // Turned on only when the case has an animated part. The module then writes that velocity
        // during the update itself, before the limit takes the total.
        m.velocity.enabled = c.animated != Vector3f(0, 0, 0);
        m.velocity.x.SetScalarAndMode(kMinMaxConstant, c.animated.x);
        m.velocity.y.SetScalarAndMode(kMinMaxConstant, c.animated.y);
        m.velocity.z.SetScalarAndMode(kMinMaxConstant, c.animated.z);
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 4; ++i)
        {
            store.velocityX[i] = c.velocity.x;
            store.velocityY[i] = c.velocity.y;
            store.velocityZ[i] = c.velocity.z;
        }
        // Calls the update for the one group of four directly, so the step length is exactly the
        // one of the case and gravity is zero.
        for (int s = 0; s < c.steps; ++s)
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(c.step), Vector3f(0, 0, 0));
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(store.velocityX[i], c.expected.x, 1e-4f) << c.name;
            EXPECT_NEAR(store.velocityY[i], c.expected.y, 1e-4f) << c.name;
            EXPECT_NEAR(store.velocityZ[i], c.expected.z, 1e-4f) << c.name;
        }
    }
}

// Runs the same moving emitter with the module on and off. In local space the velocities must be
// identical in both modes; a last run in world space shows that the setup would have revealed an
// effect.
TEST_F(ParticleOverLifetimeTest, InheritVelocityDoesNothingInLocalSpace)
{
    struct Result
    {
        float vx[4];
    };
    // Builds a fresh system for each call and returns stored plus animated velocity of the first
    // four particles, so it does not matter which of the two the module writes for a given mode.
    auto run = [&](int space, bool inherit, int mode) {
        ParticleSystem* system = MakeSystem("Moving");
        ParticleSystemModules& m = system->GetModules();
        system->GetSettings().moveWithTransform = space;
        // At 50 a second one particle is due each frame of 0.02 s, so the ten frames yield more
        // than the four that are compared.
        m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 50.0f);
        // With no start speed and no gravity, a velocity along x can only come from the emitter's
        // motion.
        m.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.inheritVelocity.enabled = inherit;
        m.inheritVelocity.mode = mode;
        m.inheritVelocity.curve.SetScalarAndMode(kMinMaxConstant, 1.0f);
        Transform& transform = *static_cast<Transform*>(system->GetGameObjectPtr()->GetTransform());
        system->Play();
        for (int frame = 1; frame <= 10; ++frame)
        {
            // The emitter is moved before the frame runs, so each step sees a move of 0.2 units in
            // 0.02 s.
            transform.SetPosition(Vector3f(static_cast<float>(frame) * 0.2f, 0, 0));  // 10 units a second
            particletest::Frame(0.02f);
        }
        const ParticleStore& store = system->GetStore();
        Result r{};
        EXPECT_GE(store.GetCount(), 4u);
        // The expectation above does not stop the lambda, so the loop also checks the count and
        // leaves missing entries at zero.
        for (size_t i = 0; i < 4 && i < store.GetCount(); ++i)
            r.vx[i] = store.velocityX[i] + store.animatedVelocityX[i];
        return r;
    };
    for (int mode : {0, 1})
    {
        const Result plain = run(0, false, mode), inherited = run(0, true, mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(inherited.vx[i], plain.vx[i]) << "mode " << mode;
    }
    // In world space the same system picks the emitter's motion up.
    const Result world = run(1, true, 0);
    // The curve is 1, so the whole speed of the emitter is expected: 0.2 / 0.02 = 10.
    EXPECT_NEAR(world.vx[3], 10.0f, 0.5f);
}

// Looks at the angular velocity that the lifetime and the by-speed rotation modules write, alone
// and together, with and without reversed direction. The default rate is 0.7853982 radians, or 45
// degrees, a second.
TEST_F(ParticleOverLifetimeTest, RotationByDefaultSpinsAQuarterTurnPerSecondForward)
{
    struct Case
    {
        const char* name;
        bool overLifetime, bySpeed;
        float randomizeDirection, speed;
        float expected;
    };
    const float quarter = 0.7853982f;
    // With both modules on the rates are summed first, 0.7853982 + 2 = 2.7853982, and a reversed
    // particle then gets the negative of the whole sum.
    const Case cases[] = {
        {"default", true, false, 0.0f, 0.0f, quarter},
        {"every particle reversed", true, false, 1.0f, 0.0f, -quarter},
        {"by speed alone, at the range's end", false, true, 0.0f, 5.0f, 2.0f},
        {"both add up", true, true, 0.0f, 5.0f, quarter + 2.0f},
        {"both reversed", true, true, 1.0f, 5.0f, -(quarter + 2.0f)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        ParticleSystemModules& m = system->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        // The fraction of particles that turn the other way. The cases use only 0 and 1, so the
        // outcome does not depend on the seeds.
        m.initial.randomizeRotationDirection = c.randomizeDirection;
        m.rotation.enabled = c.overLifetime;
        m.rotationBySpeed.enabled = c.bySpeed;
        m.rotationBySpeed.curve.SetScalarAndMode(kMinMaxCurve, 2.0f);  // the ramp: 2 at the range's end
        ParticleStore& store = system->GetStore();
        ASSERT_TRUE(store.Reserve(32));
        store.Resize(4);
        // The angular velocity has to be switched on before the loop below writes
        // angularVelocityZ.
        store.EnableAngularVelocity();
        particletest::SeedParticles(*system, 4);
        for (size_t i = 0; i < 4; ++i)
        {
            store.velocityX[i] = c.speed;
            store.angularVelocityZ[i] = 9.0f;  // last step's spin is replaced, not added to
        }
        // Two steps, so that a spin which piled up from step to step would come out twice as
        // large.
        for (int step = 0; step < 2; ++step)
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(0.02f), Vector3f(0, 0, 0));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(store.angularVelocityZ[i], c.expected, 1e-6f) << c.name;
    }
}

TEST_F(ParticleOverLifetimeTest, SizeCurvesBelowZeroDrawNothingAndScaleOtherwise)
{
    struct Case
    {
        float scalar;
        float expected[4];  // ages 0, 25, 50, 100 percent over the ramp 0 .. 1
    };
    // The ramp times the scalar: 2 x 0.25 = 0.5 at a quarter of the life. With -2 the same age
    // gives -0.5, which must be drawn as size 0 and not as a mirrored particle.
    const Case cases[] = {
        {2.0f, {0.0f, 0.5f, 1.0f, 2.0f}},
        {-2.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 4);
        ParticleStore& store = system->GetStore();
        const float ages[4] = {0.0f, 25.0f, 50.0f, 100.0f};
        for (size_t i = 0; i < 4; ++i)
        {
            store.agePercent[i] = ages[i];
            store.sizeX[i] = 1.0f;
        }
        ParticleSystemModules& m = system->GetModules();
        m.size.enabled = true;
        m.size.curve.SetScalarAndMode(kMinMaxCurve, c.scalar);
        ParticleRenderAttributes out;
        ComputeRenderAttributes(m, store, out);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(out.sizeX[i], c.expected[i], 1e-6f) << c.scalar << " at " << ages[i];
    }
}

TEST_F(ParticleOverLifetimeTest, TheSpecialisedColourAndSizeLoopsGiveTheGeneralPathsBits)
{
    // Blended gradients of two, five and eight keys (one segment of zero length), fixed ones, a
    // single curve and a random pair of curves, over 4 x 37 + 3 particles of ages from before
    // birth to past death.
    struct Case
    {
        const char* what;
        int colorKeys;
        bool fixed;
        MinMaxCurveState sizeMode;
    };
    const Case cases[] = {
        {"two keys", 2, false, kMinMaxCurve},
        {"five keys", 5, false, kMinMaxTwoCurves},
        {"eight keys", 8, false, kMinMaxCurve},
        {"fixed", 5, true, kMinMaxTwoConstants},
    };
    // This is 151, not a multiple of four, so the last group has only three live particles and the
    // loops must handle an incomplete end.
    constexpr size_t kCount = 4 * 37 + 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem* system = MakeSystem();
        ParticleStore& store = system->GetStore();
        ASSERT_TRUE(store.Reserve(kCount + 32));
        store.Resize(kCount);
        for (size_t i = 0; i < kCount; ++i)
        {
            // As 37 and 151 have no common factor, (i x 37) % 151 takes each value from 0 to 150
            // once, in mixed order. Neighbours in a group thus have ages far apart, from -3 to
            // about 102.3 percent, and may fall into different gradient segments.
            store.agePercent[i] = -3.0f + 106.0f * static_cast<float>((i * 37) % kCount) / kCount;
            // The multiplication binds before the shift, and the upper byte is forced to 255: the
            // colours vary in three channels and are always opaque.
            store.color[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
            store.sizeX[i] = 0.5f + 0.01f * static_cast<float>(i);
            store.randomSeed[i] = static_cast<uint32_t>(i) * 747796405u;
        }
        ParticleSystemModules& m = system->GetModules();
        m.color.enabled = true;
        m.color.gradient.Initialize(1);
        Gradient& g = m.color.gradient.GetOrCreateMaxGradient();
        Gradient::ColorKey keys[8];
        for (int k = 0; k < c.colorKeys; ++k)
        {
            const float f = static_cast<float>(k) / static_cast<float>(c.colorKeys - 1);
            // Keys are spread evenly over 0 to 1, but the fourth takes the time of the third. That
            // makes the segment of zero length in the sets of five and eight, where dividing by
            // the length would go wrong; the set of two never gets there.
            keys[k] = {ColorRGBAf(1.0f - f, std::fabs(0.5f - f), f * f, 1.0f - 0.5f * f), k == 3 ? keys[2].time : f};
        }
        g.SetColorKeys(keys, c.colorKeys);
        if (c.fixed)
            g.SetMode(Gradient::kModeFixed);
        m.size.enabled = true;
        m.size.curve.SetScalarAndMode(c.sizeMode, 1.5f);
        if (c.sizeMode == kMinMaxTwoCurves)
        {
            // Lets the lower curve drop to negative values, so the clamp to zero is compared on
            // both paths as well. The key is changed in place, so the cached data is dropped and
            // the optimized curves are built again before anything is evaluated.
            m.size.curve.GetMinCurve().GetKey(1).value = -0.5f;
            m.size.curve.GetMinCurve().InvalidateCache();
            m.size.curve.BuildOptimizedCurves();
        }
        // Both results are computed from the same unchanged store, so any difference comes from
        // the loops alone.
        ParticleRenderAttributes specialised, general;
        ComputeRenderAttributes(m, store, specialised);
        // This switch is not tied to the system. It is turned back on right after the general run,
        // before the first assertion that could leave the test early, so later tests do not
        // inherit the general path.
        SetParticleSpecialisedLoops(false);
        ComputeRenderAttributes(m, store, general);
        SetParticleSpecialisedLoops(true);
        for (size_t i = 0; i < kCount; ++i)
        {
            ASSERT_EQ(specialised.color[i], general.color[i]) << i << " at " << store.agePercent[i];
            // Compares the four bytes of the float, so results that differ only in the sign of
            // zero or in the last bit fail.
            ASSERT_EQ(std::memcmp(&specialised.sizeX[i], &general.sizeX[i], 4), 0) << i;
        }
    }
}

TEST_F(ParticleOverLifetimeTest, ParticlesOfOneSizeAreScaledAlongEveryAxisTheQuadsRead)
{
    // Without 3D sizes a particle has one size: the quads and the size streams read all three
    // axes of the render data, so each must carry the scaled size, not the start size.
    for (bool specialised : {true, false})
    {
        // Runs the whole check once with the specialised loops and once with the general ones, as
        // each fills the y and z sizes.
        SetParticleSpecialisedLoops(specialised);
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 3);
        ParticleStore& store = system->GetStore();
        // The test only means something for a store with a single size; with 3D sizes y and z
        // would have values of their own.
        ASSERT_FALSE(store.has3DSize);
        const float ages[3] = {0.0f, 50.0f, 100.0f};
        for (size_t i = 0; i < 3; ++i)
        {
            store.agePercent[i] = ages[i];
            // A start size other than 1 makes an axis that was left unscaled stand out at every
            // age.
            store.sizeX[i] = 2.0f;
        }
        ParticleSystemModules& m = system->GetModules();
        m.size.enabled = true;
        m.size.curve.SetScalarAndMode(kMinMaxCurve, 1.0f);  // 0 .. 1 over the life
        m.sizeBySpeed.enabled = true;
        m.sizeBySpeed.curve.SetScalarAndMode(kMinMaxConstant, 0.5f);
        ParticleRenderAttributes out;
        ComputeRenderAttributes(m, store, out);
        for (size_t i = 0; i < 3; ++i)
        {
            // Start size x lifetime ramp x the by-speed factor: at age 50 this is 2 x 0.5 x 0.5 =
            // 0.5, and at age 0 it is 0.
            const float expected = 2.0f * (ages[i] / 100.0f) * 0.5f;
            EXPECT_NEAR(out.sizeX[i], expected, 1e-6f) << specialised << " at " << ages[i];
            EXPECT_EQ(out.sizeY[i], out.sizeX[i]) << specialised << " at " << ages[i];
            EXPECT_EQ(out.sizeZ[i], out.sizeX[i]) << specialised << " at " << ages[i];
        }
    }
    // Puts the specialised loops back for the tests that follow, since the last pass switched them
    // off.
    SetParticleSpecialisedLoops(true);
}

// Channel by channel c x g / 255 rounded to nearest.
uint32_t Tinted(uint32_t c, const uint8_t g[4])
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
    {
        // Takes channel k from the packed colour, lowest byte first, which is red in the colours
        // used here. The result is at most 255, so the product with the tint cannot overflow.
        const uint32_t channel = (c >> (8 * k)) & 0xFFu;
        // Divides in double and then rounds: 50 tinted by 127 is 6350 / 255 = 24.9 and gives 25. A
        // tie cannot occur, because 255 is odd and so no whole number divided by it ends in
        // exactly one half.
        out |= static_cast<uint32_t>(std::lround(channel * g[k] / 255.0)) << (8 * k);
    }
    return out;
}

TEST_F(ParticleOverLifetimeTest, ColourModulesTintTheStartColoursRoundedToNearest)
{
    const uint32_t start = 0xFF9B6432u;  // r 50, g 100, b 155, a 255
    struct Case
    {
        const char* name;
        // A plain function pointer, so only lambdas without captures can be put in the table.
        void (*configure)(ParticleSystemModules&);
        float agePercent, speed;
        uint8_t tint[4];
    };
    auto blackToWhite = [](Gradient& g) {
        const Gradient::ColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
        g.SetColorKeys(keys, 2);
    };
    // A local static can be used inside the lambdas below without being captured. Capturing
    // blackToWhite itself would stop them from converting to the function pointer of the case
    // table.
    static decltype(blackToWhite) sBlackToWhite = blackToWhite;
    auto bySpeedBlackToWhite = [](ParticleSystemModules& m) {
        m.colorBySpeed.enabled = true;
        m.colorBySpeed.range = Vector2f(0, 10);
        m.colorBySpeed.gradient.Initialize(1);
        sBlackToWhite(m.colorBySpeed.gradient.GetOrCreateMaxGradient());
    };
    // Half way from black to white is 127.5, and the tint expected is 127 and not 128. A speed of
    // 20 lies past the range of 0 to 10 and takes the last colour, white, while speed 0 takes the
    // first, black. Alpha stays 255 in all cases.
    const Case cases[] = {
        {"modules off", [](ParticleSystemModules&) {}, 50.0f, 0.0f, {255, 255, 255, 255}},
        {"default colour over lifetime", [](ParticleSystemModules& m) { m.color.enabled = true; }, 50.0f, 0.0f,
         {255, 255, 255, 255}},
        {"black to white at half age",
         [](ParticleSystemModules& m) {
             m.color.enabled = true;
             m.color.gradient.Initialize(1);
             sBlackToWhite(m.color.gradient.GetOrCreateMaxGradient());
         },
         50.0f, 0.0f, {127, 127, 127, 255}},
        {"one grey colour",
         [](ParticleSystemModules& m) {
             m.color.enabled = true;
             m.color.gradient.Initialize(0);
             m.color.gradient.maxColor = ColorRGBAf(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
         },
         10.0f, 0.0f, {50, 50, 50, 255}},
        {"by speed past the range",
         bySpeedBlackToWhite,
         10.0f, 20.0f, {255, 255, 255, 255}},
        {"by speed at rest",
         bySpeedBlackToWhite,
         10.0f, 0.0f, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 4);
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 4; ++i)
        {
            store.color[i] = start;
            store.agePercent[i] = c.agePercent;
            // The particles are otherwise at rest, so their speed is exactly this value along z.
            store.velocityZ[i] = c.speed;
        }
        c.configure(system->GetModules());
        ParticleRenderAttributes out;
        ComputeRenderAttributes(system->GetModules(), store, out);
        for (size_t i = 0; i < 4; ++i)
        {
            // The expected colour is worked out separately by Tinted, so the compared value has
            // been rounded once for the tint and once for the product.
            EXPECT_EQ(out.color[i], Tinted(start, c.tint)) << c.name;
            EXPECT_EQ(store.color[i], start) << c.name;  // the stored colour stays the start colour
        }
    }
}

// Repeats the draws with a generator of its own: seeded with the particle's seed plus a number
// fixed for each module, it must give the x, y and z values in that order.
TEST_F(ParticleOverLifetimeTest, RandomComponentsDrawTheParticlesOwnThreeNumbersPerModule)
{
    struct Case
    {
        const char* name;
        // Added to the particle's seed. As it differs between the two modules, one particle draws
        // different numbers for its velocity and its force.
        uint32_t offset;
        bool force;
    };
    for (const Case& c : {Case{"velocity", 0xE0FBD834u, false}, Case{"force", 0x12460F3Bu, true}})
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 4);
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 4; ++i)
            store.randomSeed[i] = 1000u * static_cast<uint32_t>(i) + 17u;
        ParticleSystemModules& m = system->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        MinMaxCurve* axes[3] = {&m.velocity.x, &m.velocity.y, &m.velocity.z};
        if (c.force)
        {
            axes[0] = &m.force.x;
            axes[1] = &m.force.y;
            axes[2] = &m.force.z;
        }
        (c.force ? m.force.enabled : m.velocity.enabled) = true;
        for (MinMaxCurve* axis : axes)
        {
            // With the constants 0 and 1 the random mix between them equals the drawn number, so
            // the draw can be read directly from the result.
            axis->SetScalarAndMode(kMinMaxTwoConstants, 1.0f);
            axis->minScalar = 0.0f;  // the value is the draw itself
        }
        // A step of one second makes the velocity gained from a force equal to the acceleration,
        // so both modules can be compared with the bare draw.
        UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(1.0f), Vector3f(0, 0, 0));
        const ParticleFloats* out[3] = {&store.animatedVelocityX, &store.animatedVelocityY, &store.animatedVelocityZ};
        if (c.force)
        {
            out[0] = &store.velocityX;
            out[1] = &store.velocityY;
            out[2] = &store.velocityZ;
        }
        for (size_t i = 0; i < 4; ++i)
        {
            // The unsigned sum may wrap, which is harmless for a seed. One generator serves all
            // three axes, so the order of the draws matters: x first, then y, then z.
            Rand r(store.randomSeed[i] + c.offset);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ((*out[axis])[i], r.GetFloat()) << c.name << " particle " << i << " axis " << axis;
        }
    }
}

// With randomizePerFrame on, the force module draws from its own four-lane generator and not from
// the particle seeds. A twin generator with the same seed follows along and must predict every
// number.
TEST_F(ParticleOverLifetimeTest, ForceRandomizedPerFrameTakesNewNumbersFromTheModulesGenerators)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 8);
    ParticleStore& store = system->GetStore();
    ParticleSystemModules& m = system->GetModules();
    m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
    m.force.enabled = true;
    m.force.randomizePerFrame = true;
    for (MinMaxCurve* axis : {&m.force.x, &m.force.y, &m.force.z})
    {
        axis->SetScalarAndMode(kMinMaxTwoConstants, 1.0f);
        axis->minScalar = 0.0f;  // the acceleration is the number itself
    }
    // Both generators start from the same seed, so they stay in step only as long as the module
    // draws exactly as often as the loop below does.
    m.force.random.SetSeed(42);
    RandX4 expected;
    expected.SetSeed(42);
    for (int step = 0; step < 2; ++step)
    {
        // The order of use is part of what is checked: group after group, and within a group one
        // draw of four numbers for x, then y, then z. The second step carries on in the sequence
        // and does not restart it.
        for (size_t group = 0; group < 8; group += 4)
        {
            // A force adds to the stored velocity, so the values from before the update are kept
            // and only the gain is compared with the draw.
            float before[3][4];
            ParticleFloats* v[3] = {&store.velocityX, &store.velocityY, &store.velocityZ};
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < 4; ++j)
                    before[c][j] = (*v[c])[group + static_cast<size_t>(j)];
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, group, Float4(1.0f), Vector3f(0, 0, 0));
            for (int c = 0; c < 3; ++c)
            {
                float draws[4];
                expected.GetFloat(draws);
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR((*v[c])[group + static_cast<size_t>(j)] - before[c][j], draws[j], 1e-6f)
                        << "step " << step << " group " << group << " axis " << c;
            }
        }
    }
    // Off again, the particle's own numbers come back: the same every step.
    m.force.randomizePerFrame = false;
    // Taken after the two random steps, since the velocity already holds their sum and only the
    // next gain counts.
    const float x0 = store.velocityX[0];
    UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(1.0f), Vector3f(0, 0, 0));
    // The first number drawn from the particle's seed plus the force module's offset is the x
    // component, as in the test of the particle's own numbers.
    Rand own(store.randomSeed[0] + 0x12460F3Bu);
    EXPECT_NEAR(store.velocityX[0] - x0, own.GetFloat(), 1e-6f);
}

TEST_F(ParticleOverLifetimeTest, VelocityAndForceInTheOtherSpaceAreCarriedIntoTheSimulationSpace)
{
    // The emitter turned a quarter about z: its x axis points along world y.
    Matrix4x4f toWorld, toLocal;
    // Fills both directions of the transform; the argument 1 leaves lengths unchanged, so only the
    // turn shows in the results.
    particletest::QuarterTurnAboutZ(1.0f, toWorld, toLocal);
    struct Case
    {
        int space;  // moveWithTransform
        bool moduleInWorld;
        Vector3f expected;  // of a module vector (1, 0, 0)
    };
    // Where module and simulation share a space the vector stays (1, 0, 0). The quarter turn takes
    // local x to world y, so a local module in a world simulation gives (0, 1, 0). The opposite
    // direction undoes the turn and gives (0, -1, 0).
    const Case cases[] = {
        {0, false, {1, 0, 0}},
        {1, true, {1, 0, 0}},
        {1, false, {0, 1, 0}},   // local module, world simulation
        {0, true, {0, -1, 0}},   // world module, local simulation
    };
    for (const Case& c : cases)
    {
        for (bool force : {false, true})
        {
            ParticleSystem* system = MakeSystem();
            particletest::SeedParticles(*system, 4);
            ParticleSystemModules& m = system->GetModules();
            m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
            system->GetSettings().moveWithTransform = c.space;
            // The matrices are put straight into the playback state, and the group update is then
            // called without a frame, so the scene's transform plays no part.
            system->GetPlayback().localToWorld = toWorld;
            system->GetPlayback().worldToLocal = toLocal;
            MinMaxCurve* axes[3] = {&m.velocity.x, &m.velocity.y, &m.velocity.z};
            if (force)
            {
                m.force.enabled = true;
                m.force.inWorldSpace = c.moduleInWorld;
                axes[0] = &m.force.x;
                axes[1] = &m.force.y;
                axes[2] = &m.force.z;
            }
            else
            {
                m.velocity.enabled = true;
                m.velocity.inWorldSpace = c.moduleInWorld;
            }
            axes[0]->SetScalarAndMode(kMinMaxConstant, 1.0f);
            axes[1]->SetScalarAndMode(kMinMaxConstant, 0.0f);
            axes[2]->SetScalarAndMode(kMinMaxConstant, 0.0f);
            ParticleStore& store = system->GetStore();
            // Over one second a force adds exactly its acceleration, so the same expected vector
            // serves both modules.
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(1.0f), Vector3f(0, 0, 0));
            // Velocity shows up in the animated arrays and force in the stored ones. Any of the
            // four particles would do, as the curves are constant.
            const Vector3f got = force ? Vector3f(store.velocityX[2], store.velocityY[2], store.velocityZ[2])
                                       : Vector3f(store.animatedVelocityX[2], store.animatedVelocityY[2], store.animatedVelocityZ[2]);
            EXPECT_NEAR(got.x, c.expected.x, 1e-6f) << c.space << c.moduleInWorld << force;
            EXPECT_NEAR(got.y, c.expected.y, 1e-6f) << c.space << c.moduleInWorld << force;
            EXPECT_NEAR(got.z, c.expected.z, 1e-6f) << c.space << c.moduleInWorld << force;
        }
    }
}

TEST_F(ParticleOverLifetimeTest, TheSpeedLimitStopsNearlyStillParticlesOnBothPaths)
{
    // Totals too slow to have a direction (a squared speed of at most 1e-5, down to denormal ones
    // whose reciprocal-square-root estimate is an infinity) end at rest, never not a number; a
    // fast one keeps its direction at the limit.
    const float totals[4] = {1e-20f, 0.002f, 0.0f, 30.0f};
    for (bool specialised : {true, false})
    {
        SCOPED_TRACE(specialised);
        // The special treatment of slow particles has to hold in both sets of loops, so the same
        // values go through each.
        SetParticleSpecialisedLoops(specialised);
        ParticleSystem* system = Resting();
        ParticleSystemModules& m = system->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.SetScalarAndMode(kMinMaxConstant, 5.0f);
        m.clampVelocity.dampen = 1.0f;
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 4; ++i)
        {
            store.velocityX[i] = totals[i];
            store.velocityY[i] = totals[i];
        }
        // Uses the update for a whole range and not the one for a group, so that the switch above
        // has a choice to make.
        UpdateModules(m, system->GetSettings(), system->GetPlayback(), store, 0, 4, 1.0f / 30.0f, Vector3f(0, 0, 0));
        for (size_t i = 0; i < 3; ++i)
        {
            // The comparison also fails for a result that is not a number, because such a value
            // equals nothing.
            EXPECT_EQ(store.velocityX[i], 0.0f) << i;
            EXPECT_EQ(store.velocityY[i], 0.0f) << i;
        }
        // The direction is the diagonal, so a speed of 5 splits into 5 / sqrt(2) = 3.5355 on each
        // axis.
        EXPECT_NEAR(store.velocityX[3], 5.0f / std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR(store.velocityY[3], 5.0f / std::sqrt(2.0f), 1e-5f);
    }
    SetParticleSpecialisedLoops(true);
}

TEST_F(ParticleOverLifetimeTest, PerAxisLimitsApplyAlongTheModulesOwnAxes)
{
    // The emitter turned a quarter about z and scaled by 2: local x is world y. A total velocity of
    // (3, 3, 0) in the simulation frame (one unit of x animated) against limits (10, 1, 10) along
    // the module's axes, the excess removed completely (dampen 1): in the module's frame the total
    // ends clamped component by component, whichever frame that is.
    Matrix4x4f toWorld, toLocal;
    // The scale of 2 makes lengths differ between the two frames, so a limit applied in the wrong
    // frame gives a wrong number even where the direction happens to be right.
    particletest::QuarterTurnAboutZ(2.0f, toWorld, toLocal);
    for (int space : {0, 1})
    {
        for (bool moduleInWorld : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "space " << space << " module in world " << moduleInWorld);
            ParticleSystem* system = MakeSystem();
            particletest::SeedParticles(*system, 4);
            ParticleSystemModules& m = system->GetModules();
            m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
            system->GetSettings().moveWithTransform = space;
            system->GetPlayback().localToWorld = toWorld;
            system->GetPlayback().worldToLocal = toLocal;
            ClampVelocityModule& limit = m.clampVelocity;
            limit.enabled = true;
            limit.separateAxis = true;
            limit.inWorldSpace = moduleInWorld;
            limit.dampen = 1.0f;
            // Only y is tight. Limits that differ between the axes reveal whether they were
            // applied along the module's axes or along those of the simulation.
            limit.x.SetScalarAndMode(kMinMaxConstant, 10.0f);
            limit.y.SetScalarAndMode(kMinMaxConstant, 1.0f);
            limit.z.SetScalarAndMode(kMinMaxConstant, 10.0f);
            m.velocity.enabled = true;  // part of the total is animated, (1, 0, 0) in the simulation frame
            // The velocity module always works in the simulation's own space, so its (1, 0, 0)
            // arrives unturned whichever space the limit uses.
            m.velocity.inWorldSpace = space == 1;
            m.velocity.x.SetScalarAndMode(kMinMaxConstant, 1.0f);
            m.velocity.y.SetScalarAndMode(kMinMaxConstant, 0.0f);
            m.velocity.z.SetScalarAndMode(kMinMaxConstant, 0.0f);
            ParticleStore& store = system->GetStore();
            for (size_t i = 0; i < 4; ++i)
            {
                store.velocityX[i] = 2.0f;
                store.velocityY[i] = 3.0f;  // the module's y in the shared frame
            }
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(0.02f), Vector3f(0, 0, 0));
            // No matrix is needed when both share a frame. Otherwise the one leading from the
            // simulation to the module is picked: world to local for a world simulation, local to
            // world for a local one.
            const Matrix4x4f* toModule = (space == 1) == moduleInWorld ? nullptr : (space == 1 ? &toLocal : &toWorld);
            // Stored and animated velocity are added again after the update, because the limit
            // applies to their sum.
            Vector3f total(store.velocityX[1] + store.animatedVelocityX[1], store.velocityY[1] + store.animatedVelocityY[1],
                           store.velocityZ[1] + store.animatedVelocityZ[1]);
            // In the module's frame the total started as the frame's image of (3, 3, 0).
            Vector3f start(3, 3, 0);
            if (toModule != nullptr)
            {
                total = toModule->MultiplyVector3(total);
                start = toModule->MultiplyVector3(start);
            }
            // In a shared frame (3, 3, 0) ends as (3, 1, 0). For a local simulation with a world
            // module the start becomes (-6, 6, 0) in the module's frame and ends as (-6, 1, 0).
            // For a world simulation with a local module it becomes (1.5, -1.5, 0) and ends as
            // (1.5, -1, 0).
            EXPECT_NEAR(total.x, std::clamp(start.x, -10.0f, 10.0f), 1e-5f);
            EXPECT_NEAR(total.y, std::clamp(start.y, -1.0f, 1.0f), 1e-5f);
            EXPECT_NEAR(total.z, 0.0f, 1e-6f);
        }
    }
}
}  // namespace

namespace
{
// Bit patterns of the velocity arrays of the first n particles.
std::vector<uint32_t> VelocityBits(const ParticleStore& store, size_t n)
{
    // Holds 6 x n words, one array after the other, so two results can be compared in one go. As
    // integers, zeros of different sign are unequal, which a comparison of floats would miss.
    std::vector<uint32_t> bits;
    for (const ParticleFloats* a : {&store.velocityX, &store.velocityY, &store.velocityZ, &store.animatedVelocityX,
                                    &store.animatedVelocityY, &store.animatedVelocityZ})
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t b;
            std::memcpy(&b, a->data() + i, sizeof b);
            bits.push_back(b);
        }
    return bits;
}
}  // namespace

// Runs the same input once group by group through UpdateModulesGroup and once through
// UpdateModules over the whole range, and asks for identical bits. Whatever is changed in one
// path, down to the order of the float operations, has to keep the other in agreement.
TEST_F(ParticleOverLifetimeTest, TheWholeRangeVelocityLoopsGiveTheGroupPathsBits)
{
    struct Case
    {
        const char* name;
        float gravity;
        bool velocity, force, limit;
        MinMaxCurveState velocityMode;
        bool velocityInWorld;
    };
    const Case cases[] = {
        {"all four", 1.0f, true, true, true, kMinMaxConstant, false},
        {"nothing (negative zeros kept)", 0.0f, false, false, false, kMinMaxConstant, false},
        {"gravity alone", 0.5f, false, false, false, kMinMaxConstant, false},
        {"velocity alone, world module in a local system", 0.0f, true, false, false, kMinMaxConstant, true},
        {"force alone", 0.0f, false, true, false, kMinMaxConstant, false},
        {"limit alone", 0.0f, false, false, true, kMinMaxConstant, false},
        {"gravity and limit", 2.0f, false, false, true, kMinMaxConstant, false},
        {"random velocity takes the group path", 1.0f, true, true, true, kMinMaxTwoConstants, false},
    };
    constexpr size_t kCount = 16;
    ParticleSystem* system = Resting(kCount);
    ParticleStore& store = system->GetStore();
    ParticleSystemModules& m = system->GetModules();
    const Vector3f gravity(0.0f, -9.81f, 0.0f);
    // Restores the input before each path, since an update changes it. The animated velocities
    // start at 7 so that a path which fails to overwrite them is found, and particle 3 gets
    // negative zeros to see whether their sign survives.
    auto reset = [&] {
        for (size_t i = 0; i < kCount; ++i)
        {
            const float f = static_cast<float>(i);
            store.velocityX[i] = i == 3 ? -0.0f : 1.5f * f - 6.0f;
            store.velocityY[i] = i == 3 ? -0.0f : 0.75f * f;
            store.velocityZ[i] = i == 3 ? -0.0f : 3.0f - 0.3f * f;
            store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 7.0f;
            store.randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
        }
    };
    for (const Case& c : cases)
    {
        // One system serves all cases, so every setting is written again each time, including
        // those of modules that are off.
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, c.gravity);
        m.velocity.enabled = c.velocity;
        m.velocity.inWorldSpace = c.velocityInWorld;
        m.velocity.x.SetScalarAndMode(c.velocityMode, 0.5f);
        // Only the case with two constants uses this lower bound; x is then random between -0.5
        // and 0.5.
        m.velocity.x.minScalar = -0.5f;
        m.velocity.y.SetScalarAndMode(kMinMaxConstant, 0.25f);
        m.velocity.z.SetScalarAndMode(kMinMaxConstant, -1.0f / 3.0f);
        m.force.enabled = c.force;
        m.force.x.SetScalarAndMode(kMinMaxConstant, 0.1f);
        m.force.y.SetScalarAndMode(kMinMaxConstant, 1.0f);
        m.force.z.SetScalarAndMode(kMinMaxConstant, -0.7f);
        m.clampVelocity.enabled = c.limit;
        m.clampVelocity.magnitude.SetScalarAndMode(kMinMaxConstant, 5.0f);
        m.clampVelocity.dampen = 0.3f;
        const float step = 1.0f / 60.0f;
        reset();
        // The group path advances by four particles, and the sixteen make four full groups.
        for (size_t i = 0; i < kCount; i += 4)
            UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, i, Float4(step), gravity);
        // The bits are copied out before the second reset overwrites the store.
        const std::vector<uint32_t> groups = VelocityBits(store, kCount);
        reset();
        UpdateModules(m, system->GetSettings(), system->GetPlayback(), store, 0, kCount, step, gravity);
        EXPECT_EQ(VelocityBits(store, kCount), groups) << c.name;
        // With no gravity, force or limit the stored velocity must not be touched at all. Adding a
        // zero would not go unnoticed: -0 + 0 gives +0, and the sign bit would be lost. In the
        // other cases the sign may change, so the check passes.
        EXPECT_TRUE(std::signbit(store.velocityX[3]) || c.gravity != 0.0f || c.force || c.limit) << c.name;
    }
}

TEST_F(ParticleOverLifetimeTest, SizesOverLifetimeMatchOneEvaluationPerParticleAndLeaveTheTailAlone)
{
    // Six particles: the second group has two live lanes and two tail copies. A lower key below
    // zero late in life: clamped to 0.
    struct Case
    {
        const char* name;
        MinMaxCurveState mode;
        bool threeD;
    };
    const Case cases[] = {{"one curve", kMinMaxCurve, false},
                          {"one curve, 3D sizes", kMinMaxCurve, true},
                          {"two curves", kMinMaxTwoCurves, false},
                          {"two constants, 3D sizes", kMinMaxTwoConstants, true}};
    constexpr size_t kCount = 6;
    ParticleSystem* system = Resting(kCount);
    ParticleStore& store = system->GetStore();
    ParticleSystemModules& m = system->GetModules();
    for (const Case& c : cases)
    {
        m.size.enabled = true;
        // A single curve scales all axes, so with 3D sizes y and z get the same factor as x.
        m.size.separateAxes = false;
        m.size.curve.SetScalarAndMode(c.mode, 3.0f);
        // The lower constant. In the case of two constants the random mix lies between -0.5 and 3,
        // so some seeds may give a negative size to clamp.
        m.size.curve.minScalar = -0.5f;
        if (c.mode == kMinMaxTwoCurves)
            m.size.curve.GetMinCurve().GetKey(1).value = -0.5f;
        // Here the first key goes below zero, so the young particles reach the clamp: at age 0 the
        // factor is negative and the size becomes 0.
        if (c.mode == kMinMaxCurve)
            m.size.curve.GetMaxCurve().GetKey(0).value = -0.25f;
        // The keys were changed in place, so the optimized curves have to be built again before
        // the sizes are computed.
        m.size.curve.BuildOptimizedCurves();
        // The store is shared by the cases, so the 3D sizes are switched explicitly each way. They
        // must be on before sizeY and sizeZ are written below.
        if (c.threeD)
            store.Enable3DSize();
        else
            store.Disable3DSize();
        for (size_t i = 0; i < kCount; ++i)
        {
            // The six ages are 0, 20, 40, 60, 80 and 100 percent, so both ends of the curve are
            // included.
            store.agePercent[i] = 20.0f * static_cast<float>(i);
            store.sizeX[i] = 1.0f + 0.1f * static_cast<float>(i);
            if (c.threeD)
            {
                store.sizeY[i] = 2.0f;
                store.sizeZ[i] = 0.5f;
            }
            store.randomSeed[i] = 977u * static_cast<uint32_t>(i);
        }
        ParticleRenderAttributes out;
        ComputeRenderAttributes(m, store, out);
        for (size_t i = 0; i < kCount; ++i)
        {
            // Works out each factor on its own: the age is brought to 0 .. 1, the random number
            // comes from the particle's seed and the offset of this module, and a negative result
            // becomes 0. The grouped code must match this exactly, without a tolerance.
            const float scale = std::fmax(
                m.size.curve.Evaluate(store.agePercent[i] * 0.01f, RandomFromSeed(store.randomSeed[i], 0x8D2C8431u)), 0.0f);
            EXPECT_EQ(out.sizeX[i], store.sizeX[i] * scale) << c.name << " " << i;
            if (c.threeD)
            {
                EXPECT_EQ(out.sizeY[i], 2.0f * scale) << c.name << " " << i;
                EXPECT_EQ(out.sizeZ[i], 0.5f * scale) << c.name << " " << i;
            }
        }
        // The output can be longer than the six live particles. The entries after them must still
        // hold the start size of the last one, 1.5 and unscaled, so the size loop may not write
        // its factor into unused lanes.
        for (size_t i = kCount; i < out.sizeX.size(); ++i)
            EXPECT_EQ(out.sizeX[i], store.sizeX[kCount - 1]) << c.name << " tail " << i;
    }
    store.Disable3DSize();
}
