// The noise module: its settings and clamps, the scroll, the split into jobs, the field offsets,
// the noise dimensions, the range it writes, the quality it refuses, and the same bits on any
// number of workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace noise_tests
{
// n particles on a line through space, animated velocities zero, seeds 0 .. n - 1, ages spread.
struct NoiseParticles
{
    ParticleStore store;
    // Reserves 32 elements beyond n because the fill below writes past the live count, up to the
    // end of the last group of four.
    explicit NoiseParticles(size_t n)
    {
        EXPECT_TRUE(store.Reserve(n + 32));
        store.Resize(n);
        // Rounds n up to a multiple of four, so the unused lanes of the last group hold finite
        // values too: n = 5 fills 8 entries, n = 8 fills exactly 8.
        for (size_t i = 0; i < ((n + 3) & ~size_t(3)); ++i)
        {
            const float f = static_cast<float>(i);
            store.positionX[i] = 0.37f * f - 3.0f;
            store.positionY[i] = 0.11f * f + 1.5f;
            store.positionZ[i] = -0.23f * f;
            store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
            // The product is cut to 32 bits. The factor is odd, so two different indices below
            // 2^32 never get the same seed.
            store.randomSeed[i] = static_cast<uint32_t>(i * 2654435761u);
            // Ages run through 0 to 99 percent and start over every hundred particles.
            store.agePercent[i] = static_cast<float>(i % 100);
        }
    }
    Vector3f Animated(size_t i) const
    {
        return Vector3f(store.animatedVelocityX[i], store.animatedVelocityY[i], store.animatedVelocityZ[i]);
    }
};

// Everything but the enabled flag keeps its default, so a test that uses this relies on strength
// 1, frequency 0.5, one octave, damping on and quality 2 unless it sets them itself.
NoiseModule EnabledNoise()
{
    NoiseModule noise;
    noise.enabled = true;
    return noise;
}

TEST(ParticleNoiseModule, DefaultsAndStoredValuesLoadIntoTheirRanges)
{
    const NoiseModule fresh;
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.strength.scalar, 1.0f);
    EXPECT_EQ(fresh.frequency, 0.5f);
    EXPECT_TRUE(fresh.damping);
    EXPECT_EQ(fresh.octaves, 1);
    EXPECT_EQ(fresh.quality, 2);

    struct Case
    {
        float frequency;
        int32_t octaves;
        float multiplier, scale;
        int32_t quality;
        float expectFrequency;
        int32_t expectOctaves;
        float expectMultiplier, expectScale;
        int32_t expectQuality;
    };
    // Between them the two rows push each setting past both of its ends. Octaves go 7 to 4 and 0
    // to 1, the scale 0.5 to 1 and 8 to 4, the quality -1 to 0 and 5 to 2.
    const Case cases[] = {
        {0.0f, 7, -1.0f, 0.5f, -1, 0.0001f, 4, 0.0f, 1.0f, 0},
        {1e6f, 0, 2.0f, 8.0f, 5, 100000.0f, 1, 1.0f, 4.0f, 2},
    };
    for (const Case& c : cases)
    {
        NoiseModule stored;
        stored.frequency = c.frequency;
        stored.octaves = c.octaves;
        stored.octaveMultiplier = c.multiplier;
        stored.octaveScale = c.scale;
        stored.quality = c.quality;
        // Five times the upper bound, so the check below must bring the curve's scalar down to
        // 100000 in both rows.
        stored.strength.SetScalarAndMode(kMinMaxTwoConstants, 500000.0f);
        // Assigning the fields clamps nothing; this call is what brings them into range, so it has
        // to come after every assignment.
        stored.CheckConsistency();
        EXPECT_EQ(stored.frequency, c.expectFrequency);
        EXPECT_EQ(stored.octaves, c.expectOctaves);
        EXPECT_EQ(stored.octaveMultiplier, c.expectMultiplier);
        EXPECT_EQ(stored.octaveScale, c.expectScale);
        EXPECT_EQ(stored.quality, c.expectQuality);
        EXPECT_EQ(stored.strength.scalar, 100000.0f);
    }
}

TEST(ParticleNoiseModule, RangesSplitIntoJobsOfAtMostFiveHundredOnGroupsOfFour)
{
    struct Case
    {
        size_t n, jobs, chunk, last;
    };
    // The job count is n / 500 rounded up, and the chunk is the even share rounded up to a
    // multiple of four. For 501: 2 jobs, a share of 251, chunk 252, leaving 249. For 1001: 3 jobs,
    // a share of 334, chunk 336, leaving 1001 - 672 = 329.
    const Case cases[] = {{0, 0, 0, 0}, {4, 1, 4, 4}, {500, 1, 500, 500}, {501, 2, 252, 249}, {1001, 3, 336, 329}};
    for (const Case& c : cases)
    {
        // Starts from values no row expects, so an output left unwritten shows up, above all for n
        // = 0 where both must become 0.
        size_t jobs = 99, chunk = 99;
        NoiseModule::SplitJobs(c.n, jobs, chunk);
        EXPECT_EQ(jobs, c.jobs) << c.n;
        EXPECT_EQ(chunk, c.chunk) << c.n;
        // With no jobs, jobs - 1 would wrap around in size_t, and there is no last job to measure.
        if (jobs > 0)
        {
            EXPECT_EQ(c.n - (jobs - 1) * chunk, c.last) << c.n;
        }
    }
}

TEST(ParticleNoiseModule, TheFieldOffsetsFollowTheSystemSeed)
{
    const Vector3f zero = NoiseModule::FieldOffsets(0u);
    EXPECT_NEAR(zero.x, 58.413963f, 1e-4f);
    EXPECT_NEAR(zero.y, 58.408241f, 1e-4f);
    EXPECT_NEAR(zero.z, 67.360695f, 1e-4f);
    // Two calls with one seed must agree, so the offsets depend on the argument and not on how
    // often they were asked for.
    EXPECT_EQ(NoiseModule::FieldOffsets(7u), NoiseModule::FieldOffsets(7u));
    EXPECT_NE(NoiseModule::FieldOffsets(7u), zero);
}

TEST(ParticleNoiseModule, OnlyTheLiveStepScrollsTheField)
{
    ParticleSystemSettings settings;
    NoiseModule noise = EnabledNoise();
    // The scroll takes the upper constant and not a random value between the two: 3 x 0.1 s gives
    // 0.3, while the lower one would give 0.1.
    noise.scrollSpeed.SetScalarAndMode(kMinMaxTwoConstants, 3.0f);
    noise.scrollSpeed.minScalar = 1.0f;
    NoiseParticles p(4);
    // The sixth argument marks the live step. When it is false the particles are processed but the
    // scroll offset must stay at 0.
    noise.Update(settings, p.store, 0, 4, 0.1f, false, 0.0f);
    EXPECT_EQ(noise.scrollOffset, 0.0f);
    noise.Update(settings, p.store, 0, 4, 0.1f, true, 0.0f);
    EXPECT_NEAR(noise.scrollOffset, 0.3f, 1e-6f);
}

TEST(ParticleNoiseModule, LowQualityComponentsEachDependOnOneCoordinate)
{
    ParticleSystemSettings settings;
    NoiseModule noise = EnabledNoise();
    noise.quality = 0;
    NoiseParticles p(8);
    // All eight start identical, age and seed included, so any difference from particle 0 can only
    // come from the one coordinate changed below. That is also why the unchanged components can be
    // compared exactly.
    for (size_t i = 0; i < 8; ++i)
    {
        // Pairs share y (x component), z (y component) and x (z component) in turn.
        p.store.positionX[i] = 1.25f;
        p.store.positionY[i] = 0.5f;
        p.store.positionZ[i] = -2.0f;
        p.store.agePercent[i] = 0.0f;
        p.store.randomSeed[i] = 9u;
    }
    p.store.positionX[1] = 7.3f;  // x varies: only vz may change
    p.store.positionZ[2] = 4.3f;  // z varies: only vy may change
    p.store.positionY[3] = 3.3f;  // y varies: only vx may change
    noise.Update(settings, p.store, 0, 8, 0.02f, true, 0.0f);
    const Vector3f base = p.Animated(0);
    EXPECT_EQ(p.Animated(1).x, base.x);
    EXPECT_EQ(p.Animated(1).y, base.y);
    EXPECT_NE(p.Animated(1).z, base.z);
    EXPECT_EQ(p.Animated(2).x, base.x);
    EXPECT_NE(p.Animated(2).y, base.y);
    EXPECT_EQ(p.Animated(2).z, base.z);
    EXPECT_NE(p.Animated(3).x, base.x);
    EXPECT_EQ(p.Animated(3).y, base.y);
    EXPECT_EQ(p.Animated(3).z, base.z);
}

TEST(ParticleNoiseModule, EveryQualityMovesParticlesAndTheRangeBoundsHold)
{
    ParticleSystemSettings settings;
    for (int32_t quality = 0; quality < 3; ++quality)
    {
        for (const bool separate : {false, true})
        {
            NoiseModule noise = EnabledNoise();
            noise.quality = quality;
            noise.separateAxes = separate;
            noise.octaves = 3;
            NoiseParticles p(20);
            // Works on the half-open range 8 to 12, one group of four in the middle of twenty, so
            // a write on either side of it would be noticed.
            noise.Update(settings, p.store, 8, 12, 0.02f, true, 0.0f);
            for (size_t i = 0; i < 20; ++i)
            {
                const bool inside = i >= 8 && i < 12;
                // Compares two truth values, so it fails both when a particle inside the range
                // stays still and when one outside it moves.
                EXPECT_EQ(SqrMagnitude(p.Animated(i)) > 0.0f, inside) << quality << " " << separate << " " << i;
                EXPECT_TRUE(std::isfinite(p.Animated(i).x));
            }
        }
    }
}

TEST(ParticleNoiseModule, ExtraOctavesOfNoWeightChangeNothing)
{
    ParticleSystemSettings settings;
    NoiseParticles one(16), four(16);
    NoiseModule a = EnabledNoise(), b = EnabledNoise();
    b.octaves = 4;
    // Octaves two to four get weight 0. The results must be exactly equal, so the extra octaves
    // may not alter the scaling of the first one either.
    b.octaveMultiplier = 0.0f;
    a.Update(settings, one.store, 0, 16, 0.02f, true, 0.0f);
    b.Update(settings, four.store, 0, 16, 0.02f, true, 0.0f);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(one.Animated(i), four.Animated(i)) << i;
}

TEST(ParticleNoiseModule, DefaultRemapKeepsComponentsWithinTwiceTheFrequency)
{
    ParticleSystemSettings settings;
    NoiseParticles plain(64), remapped(64);
    NoiseModule a = EnabledNoise(), b = EnabledNoise();
    a.damping = b.damping = false;  // the strength stays 1: components as the noise gives them
    b.remapEnabled = true;
    a.Update(settings, plain.store, 0, 64, 0.02f, true, 0.0f);
    b.Update(settings, remapped.store, 0, 64, 0.02f, true, 0.0f);
    // With the default frequency 0.5 the limit is 1: a plain component of 1.3 is expected back as
    // 1, and one of -0.4 is expected unchanged.
    const float limit = 2.0f * a.frequency;
    for (size_t i = 0; i < 64; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const float v = plain.Animated(i)[c];
            const float expected = std::fmin(limit, std::fmax(-limit, v));
            EXPECT_NEAR(remapped.Animated(i)[c], expected, 1e-4f) << i << " " << c;
        }
}

TEST(ParticleNoiseModule, AQualityPastTheCheckIsReportedAndChangesNothing)
{
    ParticleSystemSettings settings;
    NoiseModule noise = EnabledNoise();
    // Set directly and never passed through CheckConsistency, which would have lowered it to 2.
    // This is how a value outside 0 to 2 reaches Update.
    noise.quality = 3;
    NoiseParticles p(8);
    // Has to exist before Update runs, so that the message is caught.
    LogCapture log;
    noise.Update(settings, p.store, 0, 8, 0.02f, true, 0.0f);
    EXPECT_TRUE(log.Contains("Unexpected number of dimensions passed to particle noise"));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(p.Animated(i), Vector3f(0, 0, 0));
}

TEST(ParticleNoiseModule, OneAndEightWorkersGiveTheSameBits)
{
    // At no more than 500 particles a job this makes at least 200 jobs, so eight workers really
    // share the range.
    constexpr size_t kCount = 100000;
    ParticleSystemSettings settings;
    settings.randomSeed = 1234u;
    std::vector<float> runs[2];
    const int workers[2] = {1, 8};
    for (int r = 0; r < 2; ++r)
    {
        // The old queue is taken down first, so each run has exactly the worker count asked for.
        DestroyJobQueue();
        CreateJobQueue(workers[r]);
        // Module and particles are built anew for each run, because Update advances the scroll
        // offset and writes the animated velocities. Leftovers from the first run would make the
        // second differ for reasons other than threading.
        NoiseModule noise = EnabledNoise();
        noise.octaves = 2;
        noise.separateAxes = true;
        noise.strengthY.SetScalarAndMode(kMinMaxTwoConstants, 2.0f);
        NoiseParticles p(kCount);
        noise.Update(settings, p.store, 0, kCount, 0.02f, true, 0.0f);
        for (const ParticleFloats* a : {&p.store.animatedVelocityX, &p.store.animatedVelocityY, &p.store.animatedVelocityZ})
            runs[r].insert(runs[r].end(), a->begin(), a->begin() + kCount);
    }
    DestroyJobQueue();
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Compares bytes and not values, so even a zero of the other sign counts as a difference.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

class ParticleNoiseSystemTest : public ParticleTest
{
};

TEST_F(ParticleNoiseSystemTest, TheFrameDriverAddsNoiseToLiveAndNewParticlesAndScrollsOncePerStep)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    m.noise.enabled = true;
    m.noise.scrollSpeed.SetScalarAndMode(kMinMaxConstant, 2.0f);
    // At 100 a second a frame of 0.02 s is due two particles, so the first frame already has new
    // ones to look at.
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 100.0f);
    system->Play();
    particletest::Frame(0.02f);
    const size_t first = system->GetStore().GetCount();
    // Stops here if nothing was emitted; the loop below would otherwise pass without checking a
    // particle.
    ASSERT_GT(first, 0u);
    for (size_t i = 0; i < first; ++i)
        EXPECT_GT(SqrMagnitude(Vector3f(system->GetStore().animatedVelocityX[i], system->GetStore().animatedVelocityY[i],
                                        system->GetStore().animatedVelocityZ[i])),
                  0.0f)
            << "new particle " << i;
    particletest::Frame(0.02f);
    // One live step a frame at 2 units a second.
    EXPECT_NEAR(m.noise.scrollOffset, 2.0f * 0.02f * static_cast<float>(system->GetStepCount()), 1e-6f);
    EXPECT_GT(system->GetStore().GetCount(), first);
}
}  // namespace noise_tests
