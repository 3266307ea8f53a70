// Clip playback sampling: the streamed segment cache against fresh sampling, clip time from
// normalized time, and the polynomial sine, cosine and Euler conversion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;

namespace
{
constexpr float kForever = std::numeric_limits<float>::infinity();

// Three streamed curves (curve 2 first keyed at 1.0), two dense curves and one constant.
ClipMuscleConstant* MakeMixedClip(ChainedAllocator& allocator)
{
    ClipData data;
    AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 1, 0}, {1, 0, 1, 0, 2}});
    AppendFrame(data.streamed, 0.5f, {{1, 1, 0, -1, 3}});
    AppendFrame(data.streamed, 1.0f, {{0, 0, 0, 0, 7}, {2, 0, 0, 2, 4}});
    AppendFrame(data.streamed, 1.5f, {{2, 0, 0, 0, 9}});
    AppendFrame(data.streamed, kForever, {{0, 0, 0, 0, 0}});
    data.streamedCurves = 3;
    data.denseFrames = 3;
    data.denseCurves = 2;
    data.denseRate = 2.0f;
    data.dense = {0, 10, 1, 20, 2, 30};
    data.constants = {5.5f};
    ClipMuscleConstant* constant = BuildMuscleClip(allocator, data);
    EXPECT_EQ(CheckClipMuscleConstant(*constant), nullptr);
    return constant;
}

std::vector<float> Fresh(const Clip& clip, float t)
{
    std::vector<float> out(GetClipCurveCount(clip), -99.0f);
    SampleClip(clip, t, out.data());
    return out;
}

class ClipEvaluate : public ::testing::Test
{
protected:
    ChainedAllocator allocator{MemLabel::Test};
};

TEST_F(ClipEvaluate, CachedSamplingEqualsFreshSamplingForwardAndBack)
{
    const Clip& clip = *MakeMixedClip(allocator)->m_Clip;
    ClipMemory* memory = CreateClipMemory(clip, static_cast<uint32_t>(GetClipCurveCount(clip)), allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    ASSERT_EQ(output->count, 6u);
    // Forward, a repeat, steps back (to before curve 2's first key), forward again.
    const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.25f, 1.25f, 0.25f, 0.6f, 2.0f, 1.0f, 1.7f, -1.0f, 3.0f};
    for (float t : times)
    {
        EvaluateClip(clip, t, *memory, output->values);
        EXPECT_EQ(std::vector<float>(output->values, output->values + output->count), Fresh(clip, t)) << "t " << t;
    }
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
}

TEST_F(ClipEvaluate, SamplingOneTimeTwiceLeavesTheCacheAlone)
{
    const Clip& clip = *MakeMixedClip(allocator)->m_Clip;
    ClipMemory* memory = CreateClipMemory(clip, static_cast<uint32_t>(GetClipCurveCount(clip)), allocator);
    EXPECT_EQ(memory->cacheTime, -kForever);
    std::vector<float> out(6);
    EvaluateClip(clip, 1.25f, *memory, out.data());
    const uint32_t cursor = memory->cursor;
    EXPECT_EQ(cursor, 2u + 10 + 2 + 5 + 2 + 10) << "the frames at 0, 0.5 and 1 consumed";
    const std::vector<StreamedCurveSegment> before(memory->segments, memory->segments + 3);
    EvaluateClip(clip, 1.25f, *memory, out.data());
    EXPECT_EQ(memory->cursor, cursor);
    EXPECT_EQ(memory->cacheTime, 1.25f);
    EXPECT_EQ(std::memcmp(before.data(), memory->segments, sizeof(StreamedCurveSegment) * 3), 0);
    // Sampling earlier restarts: the cache is what a fresh one reaches.
    ClipMemory* fresh = CreateClipMemory(clip, 6, allocator);
    std::vector<float> freshOut(6);
    EvaluateClip(clip, 0.25f, *memory, out.data());
    EvaluateClip(clip, 0.25f, *fresh, freshOut.data());
    EXPECT_EQ(memory->cursor, fresh->cursor);
    EXPECT_EQ(std::memcmp(fresh->segments, memory->segments, sizeof(StreamedCurveSegment) * 3), 0);
    EXPECT_EQ(out, freshOut);
    EXPECT_EQ(out[2], 0.0f) << "curve 2 is not keyed before 1.0";
}

TEST_F(ClipEvaluate, ConstantsCopiedAreTheSetsShare)
{
    const Clip& clip = *MakeMixedClip(allocator)->m_Clip;
    ClipMemory* memory = CreateClipMemory(clip, 5, allocator);  // the set sees no constant
    EXPECT_EQ(memory->constantCount, 0u);
    std::vector<float> out(6, -1.0f);
    EvaluateClip(clip, 0.0f, *memory, out.data());
    EXPECT_EQ(out[5], -1.0f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[4], 10.0f);
}

TEST(ClipTime, FromNormalizedTime)
{
    struct Case
    {
        bool loop, negative;
        float normalized, start, stop, offset, speed;
        float time, cycleTime, cycleCount;
    };
    const Case cases[] = {
        {true, false, 2.25f, 1.0f, 3.0f, 0.0f, 1.0f, 1.5f, 0.25f, 2.0f},
        {true, false, 0.5f, 0.0f, 2.0f, 0.25f, 1.0f, 1.5f, 0.75f, 0.0f},
        {true, true, -0.25f, 0.0f, 2.0f, 0.0f, 1.0f, 1.5f, 0.75f, -0.0f},  // fraction -0.25, plus one
        {true, false, 0.25f, 0.0f, 2.0f, 0.0f, -1.0f, 1.5f, 0.75f, 0.0f},
        {true, false, 0.25f, 0.0f, 2.0f, 0.0f, -0.0f, 1.5f, 0.75f, 0.0f},  // the sign bit of -0
        {false, false, 1.75f, 0.0f, 2.0f, 0.5f, 1.0f, 2.0f, 1.0f, 0.0f},   // clamped, no offset
        {false, false, -3.0f, 1.0f, 2.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {false, false, 0.25f, 0.0f, 2.0f, 0.0f, -2.0f, 1.5f, 0.75f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const ClipTime t = ComputeClipTime(c.loop, c.negative, c.normalized, c.start, c.stop, c.offset, c.speed);
        EXPECT_FLOAT_EQ(t.time, c.time) << c.normalized << " loop " << c.loop;
        EXPECT_FLOAT_EQ(t.cycleTime, c.cycleTime) << c.normalized;
        EXPECT_EQ(t.cycleCount, c.cycleCount) << c.normalized;
        EXPECT_FLOAT_EQ(t.duration, c.stop - c.start);
    }
}

TEST(ClipTime, PolynomialSineCosineAndEuler)
{
    for (float x = -3.0f; x <= 3.0f; x += 0.0137f)
    {
        EXPECT_NEAR(CosTurns(x), std::cos(2.0 * M_PI * x), 2e-6) << x;
        EXPECT_NEAR(SinTurns(x), std::sin(2.0 * M_PI * x), 2e-6) << x;
    }
    // Order 0 is q = qz·qy·qx.
    auto axis = [](double degrees, int which) {
        const double h = degrees * M_PI / 360.0;
        double q[4] = {0, 0, 0, std::cos(h)};
        q[which] = std::sin(h);
        return std::array<double, 4>{q[0], q[1], q[2], q[3]};
    };
    auto mul = [](std::array<double, 4> a, std::array<double, 4> b) {
        return std::array<double, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                     a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                     a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                     a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    const float angles[][3] = {{30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {-75, 130, 200}};
    for (const auto& e : angles)
    {
        const std::array<double, 4> expected = mul(mul(axis(e[2], 2), axis(e[1], 1)), axis(e[0], 0));
        const math::float4 q = EulerToQuaternion(e[0], e[1], e[2], 0);
        EXPECT_NEAR(q.x, expected[0], 1e-5) << e[0] << " " << e[1] << " " << e[2];
        EXPECT_NEAR(q.y, expected[1], 1e-5);
        EXPECT_NEAR(q.z, expected[2], 1e-5);
        EXPECT_NEAR(q.w, expected[3], 1e-5);
    }
}
}  // namespace
