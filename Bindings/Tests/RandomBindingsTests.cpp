// VexraEngine.Random over the engine's one generator: a fixed seed reproduces the golden values
// (worked out apart from the engine's generator), each call advances the state by its own number
// of steps, the integer range holds in unsigned arithmetic both ways, the unit float reaches both
// ends, and a rotation never has a negative w.
#include <bit>
#include <cmath>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/Random.h"

namespace
{
using VexraEngine::Random;

class RandomBindings : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Saved = GetGlobalRand();
    }
    void TearDown() override
    {
        GetGlobalRand() = m_Saved;
        BindingsTest::TearDown();
    }
    static void Seed(uint32_t seed) { GetGlobalRand().SetSeed(seed); }
    static void SetState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
    {
        Rand& rand = GetGlobalRand();
        rand.x = x;
        rand.y = y;
        rand.z = z;
        rand.w = w;
    }
    // The state after `steps` steps from the seed.
    static Rand After(uint32_t seed, int steps)
    {
        Rand rand(seed);
        for (int i = 0; i < steps; ++i)
            rand.Get();
        return rand;
    }
    static bool SameState(const Rand& a, const Rand& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

    Rand m_Saved;
};

TEST_F(RandomBindings, AFixedSeedGivesTheGoldenSequence)
{
    Seed(12345);
    EXPECT_EQ(std::bit_cast<uint32_t>(Random::get_value()), 0x3f163bd9u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Random::get_value()), 0x3f66499au);
    EXPECT_EQ(std::bit_cast<uint32_t>(Random::get_value()), 0x3f0852ffu);
    EXPECT_EQ(std::bit_cast<uint32_t>(Random::Range(2.0f, 5.0f)), 0x40103a0cu);
    EXPECT_EQ(Random::RandomRangeInt(0, 10), 9);
    EXPECT_EQ(Random::RandomRangeInt(10, 0), 9);
    EXPECT_EQ(Random::RandomRangeInt(INT32_MIN, INT32_MAX), -524699079);
    EXPECT_EQ(Random::RandomRangeInt(-5, -5), -5);
    EXPECT_EQ(Random::RandomRangeInt(-100, 100), -10);
    // One step per call above but the equal bounds: eight steps.
    const Rand& state = GetGlobalRand();
    EXPECT_EQ(state.x, 0x2320fd6du);
    EXPECT_EQ(state.y, 0x60b66881u);
    EXPECT_EQ(state.z, 0x60b9ba39u);
    EXPECT_EQ(state.w, 0x9bc208b2u);
    EXPECT_TRUE(SameState(state, After(12345, 8)));
}

TEST_F(RandomBindings, SphereBallAndRotationDrawTheirStepsAndGoldenValues)
{
    Seed(777);
    const Vector3f on = Random::get_onUnitSphere();
    EXPECT_TRUE(SameState(GetGlobalRand(), After(777, 2)));
    EXPECT_NEAR(on.x, 0.8218868f, 2e-6f);
    EXPECT_NEAR(on.y, 0.1105869f, 2e-6f);
    EXPECT_NEAR(on.z, -0.5588136f, 2e-6f);
    const Vector3f inside = Random::get_insideUnitSphere();
    EXPECT_TRUE(SameState(GetGlobalRand(), After(777, 5)));
    EXPECT_NEAR(inside.x, 0.3573683f, 2e-6f);
    EXPECT_NEAR(inside.y, 0.8026325f, 2e-6f);
    EXPECT_NEAR(inside.z, -0.1256487f, 2e-6f);
    const Quaternionf rotation = Random::get_rotation();
    EXPECT_TRUE(SameState(GetGlobalRand(), After(777, 9)));
    EXPECT_NEAR(rotation.x, 0.2879845f, 2e-6f);
    EXPECT_NEAR(rotation.y, -0.2755399f, 2e-6f);
    EXPECT_NEAR(rotation.z, 0.3217088f, 2e-6f);
    EXPECT_NEAR(rotation.w, 0.8588633f, 2e-6f);
}

TEST_F(RandomBindings, RangesHoldTheirBoundsAndEqualBoundsLeaveTheState)
{
    Seed(99);
    Rand before = GetGlobalRand();
    EXPECT_EQ(Random::RandomRangeInt(7, 7), 7);
    EXPECT_TRUE(SameState(GetGlobalRand(), before));
    EXPECT_EQ(Random::Range(3.5f, 3.5f), 3.5f);
    before.Get();
    EXPECT_TRUE(SameState(GetGlobalRand(), before)) << "equal float bounds still take a step";

    bool seen[11] = {};
    bool seenUp[10] = {};
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t down = Random::RandomRangeInt(10, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 10);
        seen[down] = true;
        const int32_t up = Random::RandomRangeInt(0, 10);
        ASSERT_GE(up, 0);
        ASSERT_LT(up, 10);
        seenUp[up] = true;
        const int32_t full = Random::RandomRangeInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(full, INT32_MAX);
        const int32_t reversed = Random::RandomRangeInt(INT32_MAX, INT32_MIN);
        ASSERT_GT(reversed, INT32_MIN);
    }
    for (int v = 1; v <= 10; ++v)
        EXPECT_TRUE(seen[v]) << v;
    for (int v = 0; v < 10; ++v)
        EXPECT_TRUE(seenUp[v]) << v;
}

TEST_F(RandomBindings, ValueReachesBothEndsAndRotationsKeepWNonNegative)
{
    // With x = y = z = 0 the step's result is w ^ (w >> 19).
    SetState(0, 0, 0, 0);
    EXPECT_EQ(Random::get_value(), 0.0f);
    SetState(0, 0, 0, 0x7FFFF0u);
    EXPECT_EQ(Random::get_value(), 1.0f);
    // Range's ends: f = 1 gives the first bound, f = 0 the second.
    SetState(0, 0, 0, 0x7FFFF0u);
    EXPECT_EQ(Random::Range(-4.0f, 9.0f), -4.0f);
    SetState(0, 0, 0, 0);
    EXPECT_EQ(Random::Range(-4.0f, 9.0f), 9.0f);

    Seed(2024);
    for (int i = 0; i < 500; ++i)
    {
        const Quaternionf q = Random::get_rotation();
        ASSERT_GE(q.w, 0.0f);
        ASSERT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        const Vector3f on = Random::get_onUnitSphere();
        ASSERT_NEAR(Magnitude(on), 1.0f, 1e-5f);
        ASSERT_LE(Magnitude(Random::get_insideUnitSphere()), 1.0f + 1e-5f);
    }
}
}  // namespace
