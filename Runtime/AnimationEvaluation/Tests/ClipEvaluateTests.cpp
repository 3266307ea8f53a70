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
// Checks clip playback in stages: sampling curves at a time, turning normalized time into clip
// time, and moving sampled curves into typed values. The sampling tests compare EvaluateClip,
// which keeps segments and a cursor in a ClipMemory between calls, with SampleClip or a new
// memory, neither of which carries any history. The other tests compare with tables of expected
// numbers, the standard sine and cosine, or quaternions multiplied in double precision. Sampled
// output holds the streamed curves first, then the dense, then the constant ones.
constexpr float kForever = std::numeric_limits<float>::infinity();

// Three streamed curves (curve 2 first keyed at 1.0), two dense curves and one constant.
ClipMuscleConstant* MakeMixedClip(ChainedAllocator& allocator)
{
    // In the output the streamed curves take 0 to 2, the dense ones 3 and 4, and the constant 5.
    // The dense samples are three frames of two curves, at times 0, 0.5 and 1.0 for a rate of 2.
    ClipData data;
    AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 1, 0}, {1, 0, 1, 0, 2}});
    AppendFrame(data.streamed, 0.5f, {{1, 1, 0, -1, 3}});
    AppendFrame(data.streamed, 1.0f, {{0, 0, 0, 0, 7}, {2, 0, 0, 2, 4}});
    AppendFrame(data.streamed, 1.5f, {{2, 0, 0, 0, 9}});
    // The frame at infinity closes the stream, so any finite time still has a later frame ahead of
    // it.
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

// Samples without a cache and so serves as the reference. The -99 fill makes a curve that was left
// unwritten stand out.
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

// The cache must not change a single value, so the comparison is exact. One memory serves the
// whole loop, so an error left by a backward step also shows at later times.
TEST_F(ClipEvaluate, CachedSamplingEqualsFreshSamplingForwardAndBack)
{
    const Clip& clip = *MakeMixedClip(allocator)->m_Clip;
    ClipMemory* memory = CreateClipMemory(clip, static_cast<uint32_t>(GetClipCurveCount(clip)), allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    ASSERT_EQ(output->count, 6u);
    // Forward, a repeat, steps back (to before curve 2's first key), forward again.
    const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.25f, 1.25f, 0.25f, 0.6f, 2.0f, 1.0f, 1.7f, -1.0f, 3.0f};
    // Steps such as 1.25 to 0.25 leave the cached segments ahead of the time. -1.0 lies before the
    // first frame and 3.0 after the last finite one, 1.5.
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
    // Minus infinity lies before any finite time, so the first evaluation is a step forward.
    EXPECT_EQ(memory->cacheTime, -kForever);
    std::vector<float> out(6);
    EvaluateClip(clip, 1.25f, *memory, out.data());
    const uint32_t cursor = memory->cursor;
    // The cursor counts words: 12 + 7 + 12 = 31. The frame at 1.5 is later than 1.25 and stays
    // unread.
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
    // At 0.25 just the first frame's 12 words are due, so a cursor at 31 has to go back, and
    // nothing of the state for 1.25 may remain.
    EXPECT_EQ(memory->cursor, fresh->cursor);
    EXPECT_EQ(std::memcmp(fresh->segments, memory->segments, sizeof(StreamedCurveSegment) * 3), 0);
    EXPECT_EQ(out, freshOut);
    EXPECT_EQ(out[2], 0.0f) << "curve 2 is not keyed before 1.0";
}

TEST_F(ClipEvaluate, ConstantsCopiedAreTheSetsShare)
{
    const Clip& clip = *MakeMixedClip(allocator)->m_Clip;
    ClipMemory* memory = CreateClipMemory(clip, 5, allocator);  // the set sees no constant
    // Three streamed and two dense curves use up the 5, which leaves no share for the constant.
    // Its output must keep the -1 fill instead of becoming 5.5.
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
    // Time is start + cycleTime * (stop - start). In the first case 2.25 gives 2 cycles and a
    // fraction of 0.25, so 1 + 0.25 * 2 = 1.5. The offset is added when looping: 0.5 + 0.25 =
    // 0.75. A negative speed mirrors the cycle whatever its size: 1 - 0.25 = 0.75. Without
    // looping, 1.75 is clamped to 1 and -3 to 0.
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
    // The argument counts turns, so 1.0 is a full circle, and the range covers negative and
    // repeated turns.
    for (float x = -3.0f; x <= 3.0f; x += 0.0137f)
    {
        EXPECT_NEAR(CosTurns(x), std::cos(2.0 * M_PI * x), 2e-6) << x;
        EXPECT_NEAR(SinTurns(x), std::sin(2.0 * M_PI * x), 2e-6) << x;
    }
    // Order 0 is q = qz·qy·qx.
    auto axis = [](double degrees, int which) {
        // A quaternion holds half the angle: 90 * pi / 360 is pi / 4, or 45 degrees.
        const double h = degrees * M_PI / 360.0;
        double q[4] = {0, 0, 0, std::cos(h)};
        q[which] = std::sin(h);
        return std::array<double, 4>{q[0], q[1], q[2], q[3]};
    };
    auto mul = [](std::array<double, 4> a, std::array<double, 4> b) {
        // This is the quaternion product with w at index 3. Order matters: a * b applies b first,
        // so the z * y * x below turns about x first.
        return std::array<double, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                     a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                     a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                     a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    // Half of 200 degrees is 100, whose cosine is negative. The components are compared with their
    // signs, although q and -q describe the same rotation.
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

// A value array over local storage: two positions, three rotations, one scale, one float, two ints.
struct LocalValues
{
    math::float3 positions[2], scales[1];
    math::float4 rotations[3];
    float floats[1];
    int32_t ints[2];
    // One flag for each value, 2 + 3 + 1 + 1 + 2 = 9; the mask pointers start at 0, 2, 5, 6 and 7.
    uint8_t flags[9];
    ValueArray values;
    ValueArrayMask mask;

    // Sets just the counts and pointers. The flags and numbers are left to the test or the tested
    // call, which must write them before they are read.
    LocalValues()
    {
        values.m_PositionCount = mask.m_PositionCount = 2;
        values.m_QuaternionCount = mask.m_QuaternionCount = 3;
        values.m_ScaleCount = mask.m_ScaleCount = 1;
        values.m_FloatCount = mask.m_FloatCount = 1;
        values.m_IntCount = mask.m_IntCount = 2;
        values.m_PositionValues.Set(positions);
        values.m_QuaternionValues.Set(rotations);
        values.m_ScaleValues.Set(scales);
        values.m_FloatValues.Set(floats);
        values.m_IntValues.Set(ints);
        mask.m_PositionValues.Set(flags);
        mask.m_QuaternionValues.Set(flags + 2);
        mask.m_ScaleValues.Set(flags + 5);
        mask.m_FloatValues.Set(flags + 6);
        mask.m_IntValues.Set(flags + 7);
    }
    // The offset pointers in values and mask lead to this object's own arrays, so copying is ruled
    // out.
    LocalValues(const LocalValues&) = delete;
};

TEST(ClipValueBindings, CurvesIntoValuesWithDefaultsAndMask)
{
    LocalValues defaults;
    defaults.positions[0] = defaults.positions[1] = math::float3{-1, -2, -3, 0};
    defaults.scales[0] = math::float3{1, 1, 1, 0};
    for (math::float4& q : defaults.rotations)
        q = math::float4{0, 0, 0, 1};
    defaults.floats[0] = 42.0f;
    defaults.ints[0] = defaults.ints[1] = 77;
    // Curves: position 0..2, a zero quaternion 3..6, a non-unit one 7..10, Euler 11..13, a float
    // 14, int selectors 15 (in the table) and 16 (past it).
    const float curves[] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 2, 90, 0, 0, 0.5f, 1, 5};
    const int16_t positions[] = {0, -1};
    // Rotation 2 has -1 here and 11 among the Euler indexes, so its curves are angles: 90 degrees
    // about x gives x = w = 0.7071.
    const int16_t quaternions[] = {3, 7, -1};
    const int16_t eulers[] = {-1, -1, 11};
    const int16_t orders[] = {0, 0, 0};
    const int16_t scales[] = {-1};
    const int16_t floats[] = {14};
    const int16_t ints[] = {15, 16};
    const int32_t table[] = {100, 200, 300};
    ClipValueBinding binding;
    binding.totalCurveCount = 17;
    binding.positionIndexes = positions;
    binding.quaternionIndexes = quaternions;
    binding.eulerIndexes = eulers;
    binding.rotationOrders = orders;
    binding.scaleIndexes = scales;
    binding.floatIndexes = floats;
    binding.intIndexes = ints;
    binding.referenceTable = table;
    binding.referenceCount = 3;
    for (bool markDefaults : {false, true})
    {
        LocalValues out;
        ClipValuesToValueArray(defaults.values, curves, binding, sizeof(int32_t), out.values, out.mask, markDefaults);
        // The values that fall back to their defaults are position 1, the scale and int 1, and
        // their flags follow markDefaults.
        const uint8_t d = markDefaults ? 1 : 0;
        const std::vector<uint8_t> expectedFlags = {1, d, 1, 1, 1, d, 1, 1, d};
        EXPECT_EQ(std::vector<uint8_t>(out.flags, out.flags + 9), expectedFlags);
        EXPECT_EQ(out.positions[0].x, 1.0f);
        EXPECT_EQ(out.positions[0].z, 3.0f);
        EXPECT_EQ(out.positions[1].y, -2.0f);
        EXPECT_EQ(out.scales[0].x, 1.0f);
        EXPECT_EQ(out.rotations[0].w, 1.0f) << "a zero quaternion is the identity";
        EXPECT_EQ(out.rotations[1].w, 1.0f) << "normalized";
        EXPECT_NEAR(out.rotations[2].x, std::sqrt(0.5), 1e-5);
        EXPECT_NEAR(out.rotations[2].w, std::sqrt(0.5), 1e-5);
        EXPECT_EQ(out.floats[0], 0.5f);
        // Curve 15 holds 1 and table[1] is 200. Curve 16 holds 5, beyond the 3 entries, so int 1
        // takes its default.
        EXPECT_EQ(out.ints[0], 200);
        EXPECT_EQ(out.ints[1], 77) << "a selector past the table";
    }
}
}  // namespace
