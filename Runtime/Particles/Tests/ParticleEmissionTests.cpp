// Emission counting: rate over time windows (also across a loop's end), bursts with cycles and
// repeat intervals, rate over distance, and the draws each count takes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Particles/ParticleSystem.h"

namespace
{
struct Window
{
    float from, to;
    uint64_t expected;
};

struct EmissionCase
{
    const char* name;
    float rate;
    std::vector<ParticleSystemEmissionBurst> bursts;
    float duration;
    std::vector<Window> windows;
};

ParticleSystemEmissionBurst Burst(float time, uint32_t minCount, uint32_t maxCount, uint32_t cycles, float interval)
{
    ParticleSystemEmissionBurst b;
    b.time = time;
    b.minCount = minCount;
    b.maxCount = maxCount;
    b.cycleCount = cycles;
    b.repeatInterval = interval;
    return b;
}

TEST(ParticleEmission, WindowsCountTheRateAndTheBurstsThatFireInThem)
{
    const EmissionCase cases[] = {
        {"rate 2, quarter seconds", 2.0f, {}, 5.0f, {{0.0f, 0.25f, 0}, {0.25f, 0.5f, 1}, {0.5f, 0.75f, 0}}},
        {"rate 4 across the loop's end", 4.0f, {}, 5.0f, {{4.75f, 0.25f, 2}}},
        {"three cycles a second apart",
         0.0f,
         {Burst(0.0f, 3, 3, 3, 1.0f)},
         5.0f,
         {{0.0f, 0.5f, 3}, {0.5f, 1.0f, 3}, {1.0f, 1.5f, 0}, {1.5f, 2.0f, 3}, {2.0f, 2.5f, 0}, {2.5f, 3.0f, 0}, {3.0f, 5.0f, 0}}},
        {"repeats faster than the step fire once a step",
         0.0f,
         {Burst(0.0f, 2, 2, 0, 0.1f)},
         5.0f,
         {{0.0f, 0.5f, 2}, {0.5f, 1.0f, 2}, {1.0f, 1.5f, 2}}},
        {"a burst at the duration, not looping", 0.0f, {Burst(5.0f, 7, 7, 1, 0.01f)}, 5.0f, {{4.5f, 5.0f, 0}, {5.0f, 5.0f, 0}}},
        {"a burst at the duration, in the wrapping step", 0.0f, {Burst(5.0f, 7, 7, 1, 0.01f)}, 5.0f, {{4.9f, 0.1f, 7}}},
        {"repeats before a wrap are not counted",
         0.0f,
         {Burst(4.0f, 1, 1, 0, 0.3f)},
         5.0f,
         {{4.0f, 4.5f, 1}, {4.5f, 0.2f, 0}}},
        {"two slots", 0.0f, {Burst(0.5f, 5, 5, 1, 0.01f), Burst(0.6f, 2, 2, 1, 0.01f)}, 5.0f, {{0.4f, 0.7f, 7}}},
    };
    for (const EmissionCase& c : cases)
    {
        EmissionModule module;
        module.rateOverTime.SetScalarAndMode(kMinMaxConstant, c.rate);
        module.burstCount = static_cast<int32_t>(c.bursts.size());
        for (size_t i = 0; i < c.bursts.size(); ++i)
            module.bursts[i] = c.bursts[i];
        EmissionState state;
        state.Reset(1234);
        for (const Window& w : c.windows)
        {
            uint64_t rate = 0;
            EXPECT_EQ(ParticleSystem::EmitOverTime(state, module, w.from, w.to, c.duration, rate), w.expected)
                << c.name << " [" << w.from << ", " << w.to << ")";
        }
    }
}

TEST(ParticleEmission, EachCountTakesItsDrawsEvenWhenTheResultIsFixed)
{
    // Equal minimum and maximum counts give that count and still take the burst's draw.
    EmissionModule module;
    module.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    module.burstCount = 1;
    module.bursts[0] = Burst(0.0f, 5, 5, 1, 0.01f);
    EmissionState state;
    state.Reset(99);
    Rand expected(99);
    uint64_t rate = 0;
    EXPECT_EQ(ParticleSystem::EmitOverTime(state, module, 0.0f, 0.1f, 5.0f, rate), 5u);
    EXPECT_EQ(rate, 0u);
    expected.Get();  // the rate's random, taken even for a rate of 0
    expected.Get();  // the burst's count
    EXPECT_EQ(state.random.Get(), expected.Get());

    // A distance rate of exactly 0 takes no draw; any other rate one, even without movement.
    for (float distanceRate : {0.0f, 0.5f})
    {
        module.rateOverDistance.SetScalarAndMode(kMinMaxConstant, distanceRate);
        state.Reset(7);
        Rand reference(7);
        EXPECT_EQ(ParticleSystem::EmitOverDistance(state, module, Vector3f(0, 0, 0), 1.0f, 0.1f, 5.0f), 0u);
        if (distanceRate != 0.0f)
            reference.Get();
        EXPECT_EQ(state.random.Get(), reference.Get()) << distanceRate;
    }
    module.rateOverDistance.SetScalarAndMode(kMinMaxConstant, 2.0f);
    state.Reset(7);
    // 2 per unit over 3 units a second for 0.5 s: 3 particles.
    EXPECT_EQ(ParticleSystem::EmitOverDistance(state, module, Vector3f(0, 3, 0), 1.0f, 0.5f, 5.0f), 3u);
}

TEST(ParticleEmission, BurstCountsBeyondTheSlotsCountOnlyTheEightSlots)
{
    EmissionModule module;
    module.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    for (int32_t count : {9, 1000, -5})
    {
        module.burstCount = count;
        EmissionState state;
        state.Reset(3);
        uint64_t rate = 0;
        // Every slot holds the default burst of 30 at time 0.
        EXPECT_EQ(ParticleSystem::EmitOverTime(state, module, 0.0f, 0.1f, 5.0f, rate), count > 0 ? 8u * 30u : 0u) << count;
    }
}
}  // namespace
