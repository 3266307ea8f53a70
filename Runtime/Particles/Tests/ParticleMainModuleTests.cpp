// The system clock and the main module's start values and gravity.
#include <string>

#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleMainModuleTest = ParticleTest;

// Searched for as a substring of the captured messages, so it has to match the logged text to the
// letter, including the two spaces after "value".
const char* const kStrippedPhysicsWarning =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
    "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";

TEST_F(ParticleMainModuleTest, GravityWithoutPhysicsWarnsOnceAndIsTakenPerStep)
{
    size_t warnings = 0;
    {
        // The capture lives only in this block, so the rest of the test logs as usual.
        LogCapture log;
        for (int i = 0; i < 3; ++i)
        {
            // A new system on each pass: a warning issued per system would be counted three times.
            ParticleSystem* system = MakeSystem();
            system->GetModules().initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 1.0f);
            const Vector3f g = GetParticleGravity(system->GetModules());
            // The default gravity is applied even on the passes that log nothing.
            EXPECT_EQ(g, Vector3f(0.0f, -9.81f, 0.0f));
        }
        for (const CapturedMessage& m : log.Messages())
            warnings += m.message.find(kStrippedPhysicsWarning) != std::string::npos;
    }
    // Once per run: this suite's own process sees it here, a run of every suite may have seen it
    // earlier.
    EXPECT_LE(warnings, 1u);

    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    particletest::SeedParticles(*system, 4);
    ParticleStore& store = system->GetStore();
    // A particle that is already moving shows that gravity is added to the velocity and does not
    // replace it.
    store.velocityY[1] = 2.0f;
    for (float modifier : {1.0f, 0.0f})
    {
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, modifier);
        // Read again on each pass because the velocities build up in the same store; only the
        // change is compared.
        const float before[2] = {store.velocityY[0], store.velocityY[1]};
        const Vector3f g = GetParticleGravity(m);
        // One group of four particles, starting at index 0, advances by half a second: -9.81 x 0.5
        // = -4.905 at modifier 1 and no change at modifier 0.
        UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(0.5f), g);
        EXPECT_NEAR(store.velocityY[0] - before[0], -4.905f * modifier, 1e-6f) << modifier;
        EXPECT_NEAR(store.velocityY[1] - before[1], -4.905f * modifier, 1e-6f) << modifier;
        EXPECT_EQ(store.velocityX[0], 0.0f);
    }
}

TEST_F(ParticleMainModuleTest, GravityOfALocalSpaceSystemFollowsItsTurnedFrame)
{
    // The emitter turned a quarter about z (its x axis along world y) and scaled by 2.
    Matrix4x4f toWorld, toLocal;
    particletest::QuarterTurnAboutZ(2.0f, toWorld, toLocal);
    struct Case
    {
        int space;
        Vector3f expected;
    };
    // In local space (0), world down lies along the emitter's negative x axis, so the pull of
    // 4.905 moves from y to x. Its size stays 4.905 despite the scale of 2, so only the rotation
    // is applied. In world space (1) the emitter's matrices have no effect.
    for (const Case& c : {Case{0, {-4.905f, 0, 0}}, Case{1, {0, -4.905f, 0}}})
    {
        ParticleSystem* system = MakeSystem();
        ParticleSystemModules& m = system->GetModules();
        particletest::SeedParticles(*system, 4);
        system->GetSettings().moveWithTransform = c.space;
        // The matrices are written straight into the playback state, so no transform has to be
        // moved. Both directions are set because they must stay inverses of each other.
        system->GetPlayback().localToWorld = toWorld;
        system->GetPlayback().worldToLocal = toLocal;
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 1.0f);
        ParticleStore& store = system->GetStore();
        UpdateModulesGroup(m, system->GetSettings(), system->GetPlayback(), store, 0, Float4(0.5f), GetParticleGravity(m));
        EXPECT_NEAR(store.velocityX[1], c.expected.x, 1e-5f) << c.space;
        EXPECT_NEAR(store.velocityY[1], c.expected.y, 1e-5f) << c.space;
        EXPECT_NEAR(store.velocityZ[1], c.expected.z, 1e-5f) << c.space;
    }
}

TEST_F(ParticleMainModuleTest, AdvancingTheClockWrapsLoopsOnceAndStopsOneShots)
{
    struct Case
    {
        bool looping;
        float from, step, expectTime;
        int32_t expectLoops;
    };
    // The duration is 2 in every case. A looping clock takes off one duration when it passes the
    // end: 1.5 + 1 = 2.5 becomes 0.5. A one-shot is held at 2. Only one duration is taken off per
    // call, so 0.5 + 5 = 5.5 becomes 3.5 and counts as one loop.
    const Case cases[] = {
        {true, 1.5f, 1.0f, 0.5f, 1},
        {false, 1.5f, 1.0f, 2.0f, 0},
        {true, 1.0f, 1.0f, 2.0f, 0},  // exactly the duration: no wrap yet
        {true, 0.5f, 5.0f, 3.5f, 1},  // longer than a cycle: above the duration until the next call
    };
    for (const Case& c : cases)
    {
        ParticleSystemSettings settings;
        settings.looping = c.looping;
        settings.lengthInSec = 2.0f;
        // A new playback for each case starts the loop count at 0.
        ParticleSystemPlayback playback;
        playback.cycleTime = c.from;
        playback.AdvanceTime(settings, c.step);
        EXPECT_FLOAT_EQ(playback.cycleTime, c.expectTime) << c.looping << " " << c.from << " + " << c.step;
        EXPECT_EQ(playback.loopCount, c.expectLoops);
    }
}

TEST_F(ParticleMainModuleTest, StartLifetimeOfZeroIsStoredAsTheSmallestLifetime)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    ParticleStore& store = system->GetStore();
    // The arrays are written by index below, so the capacity and the count of 4 have to be in
    // place before the start values are filled.
    ASSERT_TRUE(store.Reserve(32));
    store.Resize(4);
    for (float lifetime : {0.0f, -3.0f, 2.0f})
    {
        m.initial.startLifetime.SetScalarAndMode(kMinMaxConstant, lifetime);
        InitialModuleStart(m, system->GetSettings(), store, 0, 4, 0.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            // The store keeps the reciprocal of the lifetime, which would be infinite for 0 and
            // negative for -3. Both are raised to 0.00001, whose reciprocal is 100000; a lifetime
            // of 2 is stored as 0.5.
            EXPECT_FLOAT_EQ(store.invStartLifetime[i], lifetime > 0.0f ? 1.0f / lifetime : 100000.0f) << lifetime;
            EXPECT_EQ(store.agePercent[i], 0.0f);
        }
    }
}
}  // namespace
