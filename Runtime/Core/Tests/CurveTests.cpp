#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keys (0, 0) and (1, 1) with flat slopes: the segment is the smoothstep 3s^2 - 2s^3.
AnimationCurve SmoothStep(int32_t pre, int32_t post)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
}

TEST(AnimationCurve, NewCurveDefaultsAndEmptyOrSingleKey)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.GetPreInfinity(), kWrapClamp);
    EXPECT_EQ(curve.GetPostInfinity(), kWrapClamp);
    EXPECT_EQ(curve.GetRotationOrder(), 4);
    EXPECT_EQ(curve.GetEvaluationCache().index, 0);
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), 0.0f);
    float first, last;
    curve.GetRange(first, last);
    EXPECT_EQ(first, kInf);
    EXPECT_EQ(last, -kInf);

    curve.AddKey(Keyframe(2.0f, 7.0f));
    for (int32_t mode : {kWrapPingPong, kWrapRepeat, kWrapClamp})
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        for (float t : {-100.0f, 2.0f, 3.5f})
        {
            EXPECT_EQ(curve.Evaluate(t), 7.0f);
            EXPECT_EQ(curve.EvaluateWithoutCache(t), 7.0f);
        }
    }
}

TEST(AnimationCurve, EveryWrapModeAgainstHandComputedValues)
{
    struct Case
    {
        int32_t pre, post;
        float t, expected;
    };
    // Inside: v(0.25) = 0.15625, v(0.5) = 0.5, v(0.75) = 0.84375.
    const Case cases[] = {
        {kWrapClamp, kWrapClamp, 0.25f, 0.15625f},
        {kWrapClamp, kWrapClamp, 0.75f, 0.84375f},
        {kWrapClamp, kWrapClamp, 5.0f, 1.0f},
        {kWrapClamp, kWrapClamp, -5.0f, 0.0f},
        {kWrapRepeat, kWrapRepeat, 1.0f, 0.0f},        // exactly the last key: the first value
        {kWrapRepeat, kWrapRepeat, 1.5f, 0.5f},
        {kWrapRepeat, kWrapRepeat, 3.25f, 0.15625f},
        {kWrapRepeat, kWrapRepeat, -0.75f, 0.15625f},
        {kWrapPingPong, kWrapPingPong, 1.25f, 0.84375f},  // the value at 0.75
        {kWrapPingPong, kWrapPingPong, 2.25f, 0.15625f},  // the value at 0.25
        {kWrapPingPong, kWrapPingPong, -0.25f, 0.15625f},
        {kWrapPingPong, kWrapPingPong, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = SmoothStep(c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.pre << " " << c.t;
        // Without the cache, time exactly at the last key is inside the keys: the last value.
        const float uncached = (c.post == kWrapRepeat && c.t == 1.0f) ? 1.0f : c.expected;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.t), uncached, 1e-5f) << c.pre << " " << c.t;
        // A second evaluation (cache hit or not) gives the same value.
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.pre << " " << c.t;
    }
}

TEST(AnimationCurve, WrapTimeAndClampCaches)
{
    AnimationCurve curve = SmoothStep(kWrapPingPong, kWrapRepeat);
    EXPECT_FLOAT_EQ(curve.WrapTime(1.25f), 0.25f);
    EXPECT_FLOAT_EQ(curve.WrapTime(-0.25f), 0.25f);
    EXPECT_FLOAT_EQ(curve.WrapTime(0.5f), 0.5f);

    AnimationCurve clamped = SmoothStep(kWrapClamp, kWrapClamp);
    EXPECT_EQ(clamped.Evaluate(-5.0f), 0.0f);
    EXPECT_EQ(clamped.GetEvaluationCache().time, -1005.0f);
    EXPECT_EQ(clamped.GetEvaluationCache().timeEnd, 0.0f);
    EXPECT_EQ(clamped.Evaluate(7.0f), 1.0f);
    EXPECT_EQ(clamped.GetEvaluationCache().time, 1.0f);
    EXPECT_EQ(clamped.GetEvaluationCache().timeEnd, kInf);

    // EvaluateClamp ignores the wrap modes and uses its own cache.
    AnimationCurve repeat = SmoothStep(kWrapRepeat, kWrapRepeat);
    EXPECT_EQ(repeat.EvaluateClamp(1.5f), 1.0f);
    EXPECT_EQ(repeat.EvaluateClamp(-3.0f), 0.0f);
    EXPECT_EQ(repeat.GetClampCache().time, -1003.0f);
    EXPECT_NEAR(repeat.Evaluate(1.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, KeysHitExactlyAndSegmentsSearchedFromTheCache)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Keyframe(static_cast<float>(i), static_cast<float>(i * i), 1.0f, -2.0f));
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(curve.Evaluate(static_cast<float>(i)), static_cast<float>(i * i));
        EXPECT_EQ(curve.EvaluateWithoutCache(static_cast<float>(i)), static_cast<float>(i * i));
    }
    // Backwards, far jumps and an external cache agree with the uncached value.
    CurveCache<float> own;
    for (float t : {8.5f, 7.25f, 1.5f, 0.1f, 4.9f, 5.0f, 8.99f})
    {
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
        EXPECT_NEAR(curve.Evaluate(t, &own), curve.EvaluateWithoutCache(t), 1e-4f) << t;
    }
    int lhs, rhs;
    CurveCache<float> hint;
    hint.index = 3;
    curve.FindIndexForSampling(hint, 4.5f, lhs, rhs);
    EXPECT_EQ(lhs, 4);
    EXPECT_EQ(rhs, 5);
    hint.index = -1;
    curve.FindIndexForSampling(hint, 9.0f, lhs, rhs);
    EXPECT_EQ(lhs, 9);
    EXPECT_EQ(rhs, 9);
}

TEST(AnimationCurve, StepsOnPositiveInfinityOnly)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 2.0f, 0.0f, kInf));
    curve.AddKey(Keyframe(1.0f, 5.0f));
    EXPECT_EQ(curve.Evaluate(0.99f), 2.0f);
    EXPECT_EQ(curve.EvaluateWithoutCache(0.5f), 2.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);

    AnimationCurve negative;
    negative.AddKey(Keyframe(0.0f, 2.0f, 0.0f, -kInf));
    negative.AddKey(Keyframe(1.0f, 5.0f));
    EXPECT_NE(negative.Evaluate(0.5f), 2.0f);

    // Vectors step per component, quaternions as a whole.
    AnimationCurveVec3 vec;
    vec.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    vec.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 1, 1)));
    const Vector3f v = vec.Evaluate(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_NEAR(v.y, 0.5f, 1e-6f);

    AnimationCurveQuat quat;
    quat.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0),
                                         Quaternionf(0, kInf, 0, 0)));
    quat.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1, 1, 1, 0)));
    EXPECT_EQ(quat.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(quat.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, CloseKeysUseTheMinimumSegmentLength)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(0.00005f, 1.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    CurveCache<float> cache;
    curve.CalculateCacheData(cache, 0, 1, 0.0f);
    // dx = 0.0001: a = -2 dy / dx^3, b = 3 dy / dx^2.
    EXPECT_NEAR(cache.a, -2.0f / 1e-12f, 1e6f);
    EXPECT_NEAR(cache.b, 3.0f / 1e-8f, 1e2f);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.00002f)));
}

TEST(AnimationCurve, EditingKeys)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 1.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 4.0f)), 2);
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 9.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);

    curve.SetAllLinearTangents();
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 1.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 3.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, 3.0f);

    curve.SmoothTangents(1, 0.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 2.0f);
    curve.SmoothTangents(1, 1.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 1.0f);
    curve.SmoothTangents(2, 0.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, 3.0f);

    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(2).time, 4.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, 1.5f);
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf);

    curve.GetKey(1).value = std::nanf("");
    curve.GetKey(0).inSlope = kInf;
    curve.RemoveInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).inSlope, kInf);
    curve.AddKey(Keyframe(kInf, 1.0f));
    curve.RemoveInvalidKeys();
    EXPECT_EQ(curve.GetKeyCount(), 2);

    curve.RemoveKeys(0, 1);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).time, 4.0f);
}

TEST(AnimationCurve, NonFiniteEndTimesEvaluateToZero)
{
    AnimationCurve curve;
    curve.GetKeys().push_back(Keyframe(0.0f, 3.0f));
    curve.GetKeys().push_back(Keyframe(kInf, 3.0f));
    curve.InvalidateCache();
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, SetKeysSortsAndDropsNonFiniteKeys)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Keyframe keys[] = {Keyframe(2.0f, 20.0f), Keyframe(0.0f, 0.0f), Keyframe(kInf, 1.0f),
                             Keyframe(1.0f, 10.0f), Keyframe(1.5f, nan),  Keyframe(3.0f, -kInf)};
    AnimationCurve curve;
    curve.Evaluate(0.5f);
    curve.SetKeys(keys, std::size(keys));
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    EXPECT_EQ(curve.GetKey(2).value, 20.0f);
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf);
    EXPECT_EQ(curve.GetClampCache().time, kInf);
    curve.SetKeys(nullptr, 0);
    EXPECT_EQ(curve.GetKeyCount(), 0);
}

namespace
{
// The reference evaluation: the time wrapped by the curve's mode (2 clamp, 1 repeat, 0 ping-pong),
// a binary search for the segment and the Hermite polynomial, all in double precision.
double ReferenceEvaluate(const AnimationCurve& curve, double t)
{
    const int n = curve.GetKeyCount();
    const double first = curve.GetKey(0).time;
    const double last = curve.GetKey(n - 1).time;
    const double length = last - first;
    if (t < first || t > last)
    {
        const int32_t mode = t < first ? curve.GetPreInfinity() : curve.GetPostInfinity();
        if (mode == kWrapClamp)
            t = t < first ? first : last;
        else if (mode == kWrapRepeat)
            t = first + (t - first) - length * std::floor((t - first) / length);
        else
        {
            const double u = (t - first) - 2.0 * length * std::floor((t - first) / (2.0 * length)) - length;
            t = first + length - std::fabs(u);
        }
    }
    int lo = 0, hi = n - 1;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        (t < curve.GetKey(mid).time ? hi : lo) = mid;
    }
    const Keyframe& l = curve.GetKey(lo);
    const Keyframe& r = curve.GetKey(hi);
    const double dx = static_cast<double>(r.time) - l.time;
    const double s = (t - l.time) / dx;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = 3 * s * s - 2 * s * s * s, h11 = s * s * s - s * s;
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}
}  // namespace

TEST(AnimationCurve, CachedEvaluationMatchesTheReferenceInEveryModeForwardAndBackward)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t mode : {kWrapClamp, kWrapRepeat, kWrapPingPong})
    {
        for (int order = 0; order < 6; ++order)
        {
            AnimationCurve curve;
            Keyframe keys[12];
            float time = 0.25f * static_cast<float>(order);
            for (Keyframe& key : keys)
            {
                key = Keyframe(time, value(random), value(random), value(random));
                time += 0.125f + 0.25f * std::fabs(value(random));
            }
            curve.SetKeys(keys, std::size(keys));
            curve.SetPreInfinity(mode);
            curve.SetPostInfinity(mode);
            curve.SetRotationOrder(order);
            std::vector<float> times;
            std::uniform_real_distribution<float> when(-4.0f, 8.0f);
            for (int i = 0; i < 400; ++i)
                times.push_back(when(random));
            std::sort(times.begin(), times.end());
            for (int pass = 0; pass < 2; ++pass)
            {
                for (float t : times)
                {
                    const double expected = ReferenceEvaluate(curve, t);
                    EXPECT_NEAR(curve.Evaluate(t), expected, 1e-6) << "mode " << mode << " t " << t;
                    AnimationCurve::Cache own;
                    EXPECT_NEAR(curve.Evaluate(t, &own), expected, 1e-6) << "mode " << mode << " t " << t;
                }
                std::reverse(times.begin(), times.end());
            }
        }
    }
}

namespace
{
// The bits of every float a set of curves gives, folded into one 64-bit FNV-1a hash.
class BitsHash
{
public:
    void Add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        for (int i = 0; i < 4; ++i)
            m_Hash = (m_Hash ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    }
    template <class T>
    void AddValue(const T& v)
    {
        const float* p = reinterpret_cast<const float*>(&v);
        for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
            Add(p[i]);
    }
    uint64_t Get() const { return m_Hash; }

private:
    uint64_t m_Hash = 1469598103934665603ull;
};

// A fixed sequence in [0, 1).
struct Lcg
{
    uint32_t x;
    float Next()
    {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
    }
};

// Samples a curve through each of its evaluations at random times, sweeps forwards and backwards,
// and at its keys.
template <class T>
void HashCurve(AnimationCurveTpl<T>& curve, BitsHash& hash, Lcg& random, typename AnimationCurveTpl<T>::Cache& shared)
{
    float first = 0.0f, last = 0.0f;
    curve.GetRange(first, last);
    const float length = std::max(last - first, 0.5f);
    std::vector<float> times;
    for (int i = 0; i < 300; ++i)
        times.push_back(first - 3.0f * length + 7.0f * length * random.Next());
    for (float t = first - 0.5f; t < last + 0.5f; t += 0.013f)
        times.push_back(t);
    for (float t = last + 0.5f; t > first - 0.5f; t -= 0.017f)
        times.push_back(t);
    for (int k = 0; k < curve.GetKeyCount(); ++k)
        times.push_back(curve.GetKey(k).time);
    typename AnimationCurveTpl<T>::Cache own;
    for (float t : times)
    {
        typename AnimationCurveTpl<T>::Cache fresh;
        hash.AddValue(curve.Evaluate(t));
        hash.AddValue(curve.Evaluate(t, &own));
        hash.AddValue(curve.Evaluate(t, &fresh));
        hash.AddValue(curve.Evaluate(t, &shared));
        hash.AddValue(curve.EvaluateClamp(t));
        hash.AddValue(curve.EvaluateWithoutCache(t));
        hash.Add(curve.WrapTime(t));
    }
    // Every key as the hint of a cache, outside the keys too, at every key's time and between keys.
    for (int h = -2; h < curve.GetKeyCount() + 2; ++h)
        for (int k = 0; k < curve.GetKeyCount(); ++k)
            for (float offset : {0.0f, 0.004f, -0.004f})
            {
                typename AnimationCurveTpl<T>::Cache hinted;
                hinted.index = h;
                hash.AddValue(curve.Evaluate(curve.GetKey(k).time + offset, &hinted));
                hinted.index = h;
                hinted.time = kInf;
                hash.AddValue(curve.EvaluateClamp(curve.GetKey(k).time + offset, &hinted));
                hash.Add(static_cast<float>(hinted.index));
            }
}
}  // namespace

// Every evaluation path of curves of each wrap mode, with steps, keys of equal and of very close
// times, one and two keys, vectors and quaternions, compared bit for bit with what the curve code
// gave when the hash was recorded: a change of the arithmetic, of the segment search or of the use
// of the caches shows here even where it stays within the tolerances of the tests above. (One
// cache is shared by all the curves, so its index is a foreign hint as often as not.)
TEST(AnimationCurve, EveryEvaluationKeepsItsBits)
{
    Lcg random{7};
    BitsHash hash;
    AnimationCurve::Cache shared;
    const int32_t modes[][2] = {{kWrapClamp, kWrapClamp}, {kWrapRepeat, kWrapRepeat}, {kWrapPingPong, kWrapPingPong},
                                {kWrapPingPong, kWrapRepeat}, {kWrapRepeat, kWrapClamp}};
    for (const auto& mode : modes)
    {
        std::vector<Keyframe> keys;
        float time = -0.3f;
        for (int k = 0; k < 20; ++k)
        {
            // The draws in sequence, last argument first (the order the hash was taken with).
            const float outSlope = 6.0f * random.Next() - 3.0f, inSlope = 6.0f * random.Next() - 3.0f;
            keys.push_back(Keyframe(time, 4.0f * random.Next() - 2.0f, inSlope, outSlope));
            time += 0.05f + 0.3f * random.Next();
        }
        AnimationCurve curve;
        curve.SetKeys(keys.data(), keys.size());
        curve.SetPreInfinity(mode[0]);
        curve.SetPostInfinity(mode[1]);
        HashCurve(curve, hash, random, shared);
    }
    {
        // Steps both ways, a negative infinite slope, keys of equal time and keys 1e-5 apart.
        const Keyframe keys[] = {Keyframe(0.0f, 1.0f, 0.0f, kInf),  Keyframe(0.5f, 2.0f, 1.0f, -1.0f),
                                 Keyframe(0.5f, 3.0f, -kInf, 2.0f), Keyframe(0.7f, -1.0f, kInf, 0.5f),
                                 Keyframe(0.70001f, 4.0f, 0.0f, 0.0f), Keyframe(1.0f, 0.0f, 3.0f, -kInf),
                                 Keyframe(1.0f, 5.0f, 0.0f, 0.0f),    Keyframe(2.0f, 1.0f, 0.0f, 0.0f)};
        AnimationCurve curve;
        curve.SetKeys(keys, std::size(keys));
        curve.SetPreInfinity(kWrapRepeat);
        curve.SetPostInfinity(kWrapPingPong);
        HashCurve(curve, hash, random, shared);
    }
    for (int count : {1, 2})
    {
        AnimationCurve curve;
        for (int k = 0; k < count; ++k)
            curve.AddKey(Keyframe(0.25f + static_cast<float>(k), 1.5f - static_cast<float>(k), 0.75f, -0.5f));
        curve.SetPostInfinity(kWrapRepeat);
        HashCurve(curve, hash, random, shared);
    }
    AnimationCurveVec3::Cache sharedVec;
    AnimationCurveVec3 vec;
    for (int k = 0; k < 12; ++k)
    {
        // Last argument first, as above.
        const Vector3f outSlope(k % 4 == 1 ? kInf : -0.25f, random.Next(), 1.0f);
        const Vector3f inSlope(random.Next(), k % 3 == 0 ? kInf : 0.5f, -1.0f);
        const float z = 2.0f * random.Next(), y = -random.Next(), x = random.Next();
        vec.AddKey(KeyframeTpl<Vector3f>(0.2f * static_cast<float>(k), Vector3f(x, y, z), inSlope, outSlope));
    }
    vec.SetPreInfinity(kWrapPingPong);
    vec.SetPostInfinity(kWrapRepeat);
    HashCurve(vec, hash, random, sharedVec);
    AnimationCurveQuat::Cache sharedQuat;
    AnimationCurveQuat quat;
    for (int k = 0; k < 9; ++k)
    {
        const float a = 0.3f * static_cast<float>(k);
        quat.AddKey(KeyframeTpl<Quaternionf>(0.15f * static_cast<float>(k), Quaternionf(std::sin(a), 0.0f, 0.2f, std::cos(a)),
                                             Quaternionf(0.1f, k == 4 ? kInf : 0.0f, 0.0f, -0.1f),
                                             Quaternionf(0.1f, 0.0f, 0.05f, -0.1f)));
    }
    quat.SetPostInfinity(kWrapRepeat);
    HashCurve(quat, hash, random, sharedQuat);
    EXPECT_EQ(hash.Get(), 0x0c07542899551040ull) << std::hex << hash.Get();
}

namespace
{
// Keys 0-4 whose segment (1, 2) changes under every edit below; other keys for whole replacements.
const Keyframe kEditedKeys[] = {Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 2.0f, -1.0f, 0.5f),
                                Keyframe(2.0f, -1.0f, 2.0f, -2.0f), Keyframe(3.0f, 1.0f, 0.0f, 0.25f),
                                Keyframe(4.0f, 3.0f, 1.0f, 1.0f)};
const Keyframe kOtherKeys[] = {Keyframe(-1.0f, 4.0f, 0.0f, 3.0f), Keyframe(1.75f, -2.0f, 1.0f, 1.0f),
                               Keyframe(5.0f, 0.5f, -1.0f, 0.0f)};
constexpr float kLastSampled = 1.5f;

// Samples the curve at times spread over its keys, ending inside the segment (1, 2).
void SampleAround(const AnimationCurve& curve)
{
    for (float t = -1.5f; t < 6.0f; t += 0.11f)
    {
        curve.Evaluate(t);
        curve.EvaluateClamp(t);
    }
    for (float t : {3.3f, 0.2f, 2.7f, kLastSampled})
    {
        curve.Evaluate(t);
        curve.EvaluateClamp(t);
    }
}

// The curve's samples (through its own caches) against those of a new curve holding the same keys:
// a cache or a segment table left from before an edit gives other values. The first sample is at
// the time sampled last before the edit.
void ExpectTheSamplesOfItsKeys(const AnimationCurve& curve, const char* path)
{
    AnimationCurve fresh;
    fresh.Assign(curve.GetKeys().begin(), curve.GetKeys().end());
    fresh.SetPreInfinity(curve.GetPreInfinity());
    fresh.SetPostInfinity(curve.GetPostInfinity());
    std::vector<float> times{kLastSampled};
    for (float t = -1.5f; t < 6.0f; t += 0.07f)
        times.push_back(t);
    Lcg random{11};
    for (int i = 0; i < 200; ++i)
        times.push_back(-1.5f + 7.5f * random.Next());
    for (float t : times)
    {
        ASSERT_EQ(curve.Evaluate(t), fresh.Evaluate(t)) << path << " at " << t;
        ASSERT_EQ(curve.EvaluateClamp(t), fresh.EvaluateClamp(t)) << path << " at " << t;
    }
}
}  // namespace

// Every way of changing a sampled curve's keys, then its samples: none may come from the cubics of
// the keys before the change.
TEST(AnimationCurve, SamplesAfterEveryKindOfKeyEditComeFromTheNewKeys)
{
    struct Case
    {
        const char* path;
        void (*edit)(AnimationCurve& curve);
    };
    const Case cases[] = {
        {"AddKey", [](AnimationCurve& c) { c.AddKey(Keyframe(1.25f, 5.0f)); }},
        {"RemoveKeys", [](AnimationCurve& c) { c.RemoveKeys(1, 2); }},
        {"SetKeys", [](AnimationCurve& c) { c.SetKeys(kOtherKeys, std::size(kOtherKeys)); }},
        {"Assign", [](AnimationCurve& c) { c.Assign(std::begin(kOtherKeys), std::end(kOtherKeys)); }},
        {"ScaleTime", [](AnimationCurve& c) { c.ScaleTime(0.8f); }},
        {"SmoothTangents", [](AnimationCurve& c) { c.SmoothTangents(2, 0.25f); }},
        {"SetLinearTangent", [](AnimationCurve& c) { c.SetLinearTangent(1); }},
        {"SetAllLinearTangents", [](AnimationCurve& c) { c.SetAllLinearTangents(); }},
        {"RemoveInvalidKeys",
         [](AnimationCurve& c) {
             c.GetKey(2).value = std::nanf("");
             c.RemoveInvalidKeys();
         }},
        {"GetKey and InvalidateCache",
         [](AnimationCurve& c) {
             c.GetKey(2).value = 7.0f;
             c.InvalidateCache();
         }},
        {"GetKeys and InvalidateCache",
         [](AnimationCurve& c) {
             c.GetKeys().erase(c.GetKeys().begin() + 1);
             c.InvalidateCache();
         }},
        {"a key reference edited after a sample",
         [](AnimationCurve& c) {
             Keyframe& key = c.GetKey(1);
             SampleAround(c);
             key.outSlope = -4.0f;
             c.InvalidateCache();
         }},
        {"copy assignment",
         [](AnimationCurve& c) {
             AnimationCurve other;
             other.SetKeys(kOtherKeys, std::size(kOtherKeys));
             SampleAround(other);
             c = other;
             other.AddKey(Keyframe(0.5f, 9.0f));
             SampleAround(other);
         }},
        {"move assignment",
         [](AnimationCurve& c) {
             AnimationCurve other;
             other.SetKeys(kOtherKeys, std::size(kOtherKeys));
             SampleAround(other);
             c = std::move(other);
         }},
        {"an edited copy assigned back",
         [](AnimationCurve& c) {
             AnimationCurve copy(c);
             SampleAround(copy);
             copy.RemoveKeys(0, 2);
             SampleAround(copy);
             c = copy;
         }},
        {"a copy edited, the source kept",
         [](AnimationCurve& c) {
             AnimationCurve copy(c);
             copy.SetAllLinearTangents();
             SampleAround(copy);
         }},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetKeys(kEditedKeys, std::size(kEditedKeys));
        curve.SetPreInfinity(kWrapRepeat);
        curve.SetPostInfinity(kWrapPingPong);
        SampleAround(curve);
        c.edit(curve);
        ExpectTheSamplesOfItsKeys(curve, c.path);
    }
}

// Curves of many keys search their key times by halving, short ones by counting, and keys of about
// even spacing try the segment the time's place between the ends gives first: either way a sample
// is the cubic of its own segment, bit for bit what a curve of that segment's two keys gives.
TEST(AnimationCurve, EverySampleOfShortAndLongCurvesIsItsSegmentsCubic)
{
    struct Case
    {
        int count;
        float spread;  // of the spacing: 0 even, 1 random
        int moved;     // a key moved by `by` (-1: none)
        float by;
    };
    const Case cases[] = {{3, 1.0f, -1, 0.0f},    {64, 1.0f, -1, 0.0f},  {65, 1.0f, -1, 0.0f},
                          {200, 1.0f, -1, 0.0f},  {2, 0.0f, -1, 0.0f},   {20, 0.0f, -1, 0.0f},
                          {40, 0.0f, 17, 0.09f},  {40, 0.0f, 17, -0.09f}, {100, 0.02f, 50, -0.09f}};
    for (const Case& c : cases)
    {
        const int count = c.count;
        Lcg random{static_cast<uint32_t>(count)};
        std::vector<Keyframe> keys;
        float time = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const float outSlope = -random.Next(), inSlope = random.Next();  // last argument first
            keys.push_back(Keyframe(time, 2.0f * random.Next() - 1.0f, inSlope, outSlope));
            time += 0.1f + c.spread * random.Next();
        }
        if (c.moved >= 0)
            keys[c.moved].time += c.by;
        AnimationCurve curve;
        curve.SetKeys(keys.data(), keys.size());
        for (int i = 0; i < 500; ++i)
        {
            const float t = keys.back().time * random.Next();
            const size_t segment = static_cast<size_t>(
                std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; }) -
                keys.begin() - 1);
            AnimationCurve two;
            two.SetKeys(&keys[segment], 2);
            ASSERT_EQ(curve.Evaluate(t), two.Evaluate(t)) << count << " keys at " << t;
        }
    }
}

// Threads sampling one curve with caches of their own, each time right after its keys changed:
// every thread may build the segment table at once, one is kept, and every sample is still the
// single-threaded one.
TEST(AnimationCurve, ThreadsSamplingAFreshlyEditedCurveAgree)
{
    AnimationCurve curve;
    curve.SetKeys(kEditedKeys, std::size(kEditedKeys));
    std::vector<float> times;
    Lcg random{5};
    for (int i = 0; i < 64; ++i)
        times.push_back(-0.5f + 5.0f * random.Next());
    for (int round = 0; round < 20; ++round)
    {
        curve.ScaleTime(round % 2 == 0 ? 1.25f : 0.8f);
        AnimationCurve single(curve);
        std::vector<float> expected;
        for (float t : times)
            expected.push_back(single.Evaluate(t));
        curve.InvalidateCache();
        std::vector<float> got[4];
        std::vector<std::thread> threads;
        for (std::vector<float>& out : got)
            threads.emplace_back([&curve, &times, &out] {
                AnimationCurve::Cache own;
                for (float t : times)
                    out.push_back(curve.Evaluate(t, &own));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::vector<float>& out : got)
            ASSERT_EQ(out, expected) << "round " << round;
    }
}
