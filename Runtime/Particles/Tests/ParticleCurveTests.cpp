// The curve-or-constant value read four particles at a time, its ranges, and the gradient value's
// storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"

namespace
{
// Each lane is a particle of its own: lane i pairs time t[i] with random r[i], so a single call
// checks four cases at once.
Float4 Eval(const MinMaxCurve& c, Float4 t, Float4 r) { return c.EvaluateFour(t, r); }

// With two constants the random runs from minScalar to scalar: 1 + (3 - 1) x r gives 1, 2, 3 and
// 1.5 for randoms 0, 0.5, 1 and 0.25.
TEST(ParticleCurve, ConstantModesIgnoreTimeAndTwoConstantsStartAtTheMinimum)
{
    MinMaxCurve c;
    // A fresh value is the constant 1, so neither the spread of randoms nor a time past the end
    // (2.0) may change a lane.
    const Float4 fresh = Eval(c, Float4(0.1f, 0.5f, 0.9f, 2.0f), Float4(0.0f, 0.3f, 0.7f, 1.0f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fresh[i], 1.0f);
    c.SetScalarAndMode(kMinMaxTwoConstants, 3.0f);
    c.minScalar = 1.0f;
    const Float4 two = Eval(c, Float4(0.5f), Float4(0.0f, 0.5f, 1.0f, 0.25f));
    EXPECT_EQ(two[0], 1.0f);
    EXPECT_EQ(two[1], 2.0f);
    EXPECT_EQ(two[2], 3.0f);
    EXPECT_EQ(two[3], 1.5f);
}

TEST(ParticleCurve, PolynomialFormMatchesTheKeyedCurveAndCarriesTheScalarOnce)
{
    // No keys are assigned here: a curve mode set this way starts with the ramp from 0 to 1, so
    // time 0.5 with scalar 2 gives 1.
    MinMaxCurve ramp;
    EXPECT_TRUE(ramp.SetScalarAndMode(kMinMaxCurve, 2.0f));
    EXPECT_NEAR(ramp.Evaluate(0.5f, 0.0f), 1.0f, 1e-6f);

    // Keys at 0, 0.3 and 1: split 0.3, and t = 0.3 reads the first segment.
    MinMaxCurve bend;
    bend.SetScalarAndMode(kMinMaxCurve, 3.0f);
    const Keyframe keys[3] = {Keyframe(0, 0, 0, 2), Keyframe(0.3f, 1, 0, 0), Keyframe(1, 0.5f, -1, 0)};
    // The polynomial coefficients are derived from the keys and the scalar, so the build has to
    // come after both are set.
    bend.GetMaxCurve().Assign(keys, keys + 3);
    ASSERT_TRUE(bend.BuildOptimizedCurves());
    EXPECT_EQ(bend.GetMaxHolder()->optimized.split, 0.3f);
    const OptimizedCurve& form = bend.GetMaxHolder()->optimized;
    // Coefficients are stored highest power first and evaluated by Horner's scheme. The scalar is
    // already inside them: the key value 1 at 0.3 comes out near 3 with no multiplication here,
    // and applying the scalar again would give 9.
    const float firstAtSplit = ((form.segment0[0] * 0.3f + form.segment0[1]) * 0.3f + form.segment0[2]) * 0.3f + form.segment0[3];
    // Both segments meet near 3 at the split and differ only by rounding, so the exact comparison
    // is what shows that the first segment owns t = 0.3.
    EXPECT_EQ(bend.Evaluate(0.3f, 0.0f), firstAtSplit);
    for (float t : {0.0f, 0.15f, 0.3f, 0.6f, 1.0f})
    {
        // A new cache for each time keeps the reference value independent of the segment looked up
        // before it.
        AnimationCurve::Cache cache;
        EXPECT_NEAR(bend.Evaluate(t, 0.0f), bend.GetMaxCurve().Evaluate(t, &cache) * 3.0f, 1e-5f) << t;
    }
    // Four keys, or a first key off 0: no polynomial form, the keyed curve times the scalar.
    const Keyframe four[4] = {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.6f, 0.5f), Keyframe(1, 1)};
    MinMaxCurve keyed;
    keyed.SetScalarAndMode(kMinMaxCurve, 2.0f);
    keyed.GetMaxCurve().Assign(four, four + 4);
    // The optimized form holds two cubics around one split, and four keys need three. The build
    // reports false and Evaluate falls back to the keys, where the scalar has to be applied
    // separately.
    EXPECT_FALSE(keyed.BuildOptimizedCurves());
    AnimationCurve::Cache cache;
    EXPECT_NEAR(keyed.Evaluate(0.4f, 0.0f), keyed.GetMaxCurve().Evaluate(0.4f, &cache) * 2.0f, 1e-6f);
}

// Random 0 reads the min curve and random 1 the max curve. Only the min curve is replaced, so the
// max is still the default ramp: 0.5 x 4 = 2 against 0.25 x 4 = 1, and random 0.5 lands halfway at
// 1.5.
TEST(ParticleCurve, TwoCurvesBlendByTheParticleRandom)
{
    MinMaxCurve c;
    c.SetScalarAndMode(kMinMaxTwoCurves, 4.0f);
    const Keyframe flat[2] = {Keyframe(0, 0.25f), Keyframe(1, 0.25f)};
    c.GetMinCurve().Assign(flat, flat + 2);
    c.BuildOptimizedCurves();
    const Float4 v = Eval(c, Float4(0.5f), Float4(0.0f, 1.0f, 0.5f, 0.5f));
    EXPECT_NEAR(v[0], 1.0f, 1e-6f);   // min curve 0.25 x 4
    EXPECT_NEAR(v[1], 2.0f, 1e-6f);   // ramp at 0.5 x 4
    EXPECT_NEAR(v[2], 1.5f, 1e-6f);
}

// A single constant's range is widened to take in 0, so -2 gives [-2, 0] and 5 gives [0, 5]. Two
// constants are only put in order: scalar 1 with minScalar 5 gives [1, 5], without 0.
TEST(ParticleCurve, RangesOverTheirModes)
{
    struct Case
    {
        MinMaxCurveState mode;
        float scalar, minScalar, lo, hi;
    };
    const Case cases[] = {
        {kMinMaxConstant, -2.0f, -2.0f, -2.0f, 0.0f},
        {kMinMaxConstant, 5.0f, 5.0f, 0.0f, 5.0f},
        {kMinMaxTwoConstants, 1.0f, 5.0f, 1.0f, 5.0f},
        {kMinMaxCurve, 3.0f, 3.0f, 0.0f, 3.0f},  // the ramp
    };
    for (const Case& c : cases)
    {
        MinMaxCurve v;
        v.SetScalarAndMode(c.mode, c.scalar);
        v.minScalar = c.minScalar;
        float lo, hi;
        v.GetRange(lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-6f) << c.mode;
        EXPECT_NEAR(hi, c.hi, 1e-6f) << c.mode;
    }
    // A hump between two keys at 0: the range reaches the turning point.
    MinMaxCurve hump;
    hump.SetScalarAndMode(kMinMaxCurve, 1.0f);
    // With end slopes 4 and -4 the cubic reduces to 4t(1 - t), which peaks at 1 when t = 0.5.
    // Looking at the key values alone would give the range [0, 0].
    const Keyframe keys[2] = {Keyframe(0, 0, 4, 4), Keyframe(1, 0, -4, -4)};
    hump.GetMaxCurve().Assign(keys, keys + 2);
    float lo, hi;
    hump.GetRange(lo, hi);
    EXPECT_NEAR(hi, 1.0f, 1e-5f);
    EXPECT_NEAR(lo, 0.0f, 1e-6f);
}

// The arguments of ClampScalars are the lower bound, the upper bound and the fallback. The unknown
// mode 9 becomes a constant, and minScalar -5 rises to the lower bound 0.
TEST(ParticleCurve, ConsistencyClampsNotANumberAndOutOfRangeModes)
{
    MinMaxCurve v;
    v.minMaxState = 9;
    // Not-a-number fails every ordered comparison, so it belongs to neither bound and takes the
    // fallback 1.
    v.scalar = NAN;
    v.minScalar = -5.0f;
    v.ClampScalars(0.0f, 10.0f, 1.0f);
    EXPECT_EQ(v.GetMode(), kMinMaxConstant);
    EXPECT_EQ(v.scalar, 1.0f);
    EXPECT_EQ(v.minScalar, 0.0f);
}

// Cumulative integrals of a value by the trapezoid rule: integral[i] and doubleIntegral[i] from 0 to
// i / kSteps.
struct NumericIntegral
{
    static constexpr int kSteps = 4040;  // 4000 steps a unit of time, up to 1.01
    static constexpr double kStep = 1.0 / 4000.0;
    // Entry 0 of both arrays stays at this zero, since the loop in the constructor starts at 1. An
    // instance is 2 x 4041 doubles, about 65 KB, and the tests keep it on the stack.
    double integral[kSteps + 1] = {};
    double doubleIntegral[kSteps + 1] = {};

    // The random is fixed for the whole run, as it is for one particle: 0 integrates the lower
    // curve and 1 the upper one.
    NumericIntegral(const MinMaxCurve& value, float random)
    {
        double previous = value.Evaluate(0.0f, random);
        for (int i = 1; i <= kSteps; ++i)
        {
            const double v = value.Evaluate(static_cast<float>(i * kStep), random);
            // integral[i] has to be written before the next line averages it with integral[i - 1].
            // For a constant 1 the first step gives integral 0.00025 and double integral 0.5 x
            // 0.00025 x 0.00025, which is step squared over two.
            integral[i] = integral[i - 1] + 0.5 * (previous + v) * kStep;
            doubleIntegral[i] = doubleIntegral[i - 1] + 0.5 * (integral[i - 1] + integral[i]) * kStep;
            previous = v;
        }
    }
    // Rounding matters because the times are floats: 1.01f lies just under 1.01 and divides to
    // about 4039.99996, which truncation would turn into 4039. Rounded it is 4040, the last valid
    // index; a larger time would run past the arrays.
    static int Index(float t) { return static_cast<int>(std::lround(t / kStep)); }
};

struct CurveCase
{
    const char* name;
    MinMaxCurveState mode;
    float scalar;
    std::vector<Keyframe> maxKeys, minKeys;
    // Whether the keys fit the two-cubic form. The tests compare it with IsOptimized and use it to
    // choose which forms and which end time to check.
    bool optimized;
};

// Keys go in before the build because the coefficients come from them. Empty minKeys leave the min
// curve as SetScalarAndMode set it up. The build result is dropped here, as a case may expect it
// to fail; callers look at IsOptimized instead.
MinMaxCurve MakeCurve(const CurveCase& c)
{
    MinMaxCurve v;
    v.SetScalarAndMode(c.mode, c.scalar);
    v.GetMaxCurve().Assign(c.maxKeys.data(), c.maxKeys.data() + c.maxKeys.size());
    if (!c.minKeys.empty())
        v.GetMinCurve().Assign(c.minKeys.data(), c.minKeys.data() + c.minKeys.size());
    v.BuildOptimizedCurves();
    return v;
}

// The list is a function-local static, so the references the tests take while looping stay valid.
// The third case has four keys from 0.2 to 0.9, hence three segments plus a lead-in and a tail:
// too many for two cubics, but within the longer polynomial form.
const std::vector<CurveCase>& IntegralCases()
{
    static const std::vector<CurveCase> cases = {
        {"bend", kMinMaxCurve, 3.0f, {Keyframe(0, 0, 0, 2), Keyframe(0.3f, 1, 0, 0), Keyframe(1, 0.5f, -1, 0)}, {}, true},
        {"dip below zero", kMinMaxCurve, -1.5f, {Keyframe(0, 1, 0, -6), Keyframe(1, 0.5f, 3, 0)}, {}, true},
        {"lead-in and tail", kMinMaxCurve, 2.0f,
         {Keyframe(0.2f, 1, 0, 0), Keyframe(0.5f, -1, 0, 0), Keyframe(0.7f, 0.5f, 2, 2), Keyframe(0.9f, 2, 1, 1)}, {}, false},
        {"two curves", kMinMaxTwoCurves, 4.0f, {Keyframe(0, 0, 0, 1), Keyframe(1, 1, 1, 0)},
         {Keyframe(0, 0.25f), Keyframe(0.5f, -0.5f), Keyframe(1, 0.25f)}, true},
    };
    return cases;
}

// The closed-form integrals of both polynomial forms are compared with a trapezoid sum over
// Evaluate, so a wrong coefficient or segment offset shows up as a difference at one of the four
// times.
TEST(ParticleCurve, IntegralsOfBothFormsMatchTheValueIntegratedNumerically)
{
    const float times[4] = {0.1f, 0.3f, 0.55f, 1.0f};
    for (const CurveCase& c : IntegralCases())
    {
        const MinMaxCurve value = MakeCurve(c);
        ASSERT_EQ(value.IsOptimized(), c.optimized) << c.name;
        ASSERT_TRUE(value.SupportsPolynomialForm()) << c.name;
        // In the single-curve cases the random has no effect, so upper and lower agree. The min
        // half of each pair is still checked against lower, so it must carry the same curve as the
        // max half.
        const NumericIntegral upper(value, 1.0f), lower(value, 0.0f);
        PolynomialCurvePair once, twice;
        value.BuildPolynomialCurves(once);
        // The copy is taken before either call because Integrate and DoubleIntegrate rewrite the
        // coefficients in place. Each copy is then read only by the evaluator that matches its
        // integration.
        twice = once;
        once.Integrate();
        twice.DoubleIntegrate();
        const Float4 t = Float4::Load(times);
        // The order is max once, min once, max twice, min twice. The arrays optimized and expected
        // follow the same order, since index f below selects from all three.
        const Float4 forms[4] = {once.max.EvaluateIntegral(t), once.min.EvaluateIntegral(t),
                                 twice.max.EvaluateDoubleIntegral(t), twice.min.EvaluateDoubleIntegral(t)};
        // Filled only for the cases that have the two-cubic form, and read below under the same
        // condition.
        Float4 optimized[4];
        if (c.optimized)
        {
            OptimizedCurvePair o1, o2;
            value.CopyOptimizedCurves(o1);
            o2 = o1;
            o1.Integrate();
            o2.DoubleIntegrate();
            optimized[0] = o1.max.EvaluateIntegral(t);
            optimized[1] = o1.min.EvaluateIntegral(t);
            optimized[2] = o2.max.EvaluateDoubleIntegral(t);
            optimized[3] = o2.min.EvaluateDoubleIntegral(t);
        }
        for (int k = 0; k < 4; ++k)
        {
            const int i = NumericIntegral::Index(times[k]);
            const double expected[4] = {upper.integral[i], lower.integral[i], upper.doubleIntegral[i], lower.doubleIntegral[i]};
            // f picks the form and k the lane, that is, the time. All lanes were evaluated in one
            // call, so times falling in different segments are resolved side by side.
            for (int f = 0; f < 4; ++f)
            {
                EXPECT_NEAR(forms[f][k], expected[f], 2e-4) << c.name << " polynomial form " << f << " at " << times[k];
                if (c.optimized)
                {
                    EXPECT_NEAR(optimized[f][k], expected[f], 2e-4) << c.name << " optimized form " << f << " at " << times[k];
                }
            }
        }
    }
}

TEST(ParticleCurve, IntegralRangesCoverTheNumericIntegralsExactly)
{
    for (const CurveCase& c : IntegralCases())
    {
        const MinMaxCurve value = MakeCurve(c);
        // The optimized form ends at 1, the polynomial one at 1.01 (its last segment's end).
        const int end = NumericIntegral::Index(c.optimized ? 1.0f : 1.01f);
        // Starting from 0 puts the value at time 0 into the range, where every integral begins.
        double lo = 0, hi = 0, dlo = 0, dhi = 0;
        // The two extreme randoms are enough: a random in between blends the two curves linearly,
        // so its integral at any time lies between theirs.
        for (float r : {0.0f, 1.0f})
        {
            const NumericIntegral n(value, r);
            for (int i = 0; i <= end; ++i)
            {
                lo = std::min(lo, n.integral[i]);
                hi = std::max(hi, n.integral[i]);
            }
            for (int s = 1; s <= 20; ++s)  // the double integral is sampled at 0.05 .. 1
            {
                // The expected range looks at the same 20 times as the query. Scanning every
                // numeric step instead could find a turning point between two samples and disagree
                // with it.
                const int i = NumericIntegral::Index(0.05f * s);
                dlo = std::min(dlo, n.doubleIntegral[i]);
                dhi = std::max(dhi, n.doubleIntegral[i]);
            }
        }
        const MinMaxRange once = value.FindIntegralRange(), twice = value.FindDoubleIntegralRange();
        EXPECT_NEAR(once.min, lo, 2e-4) << c.name;
        EXPECT_NEAR(once.max, hi, 2e-4) << c.name;
        EXPECT_NEAR(twice.min, dlo, 2e-4) << c.name;
        EXPECT_NEAR(twice.max, dhi, 2e-4) << c.name;
    }
}

// Over one unit of time a constant c integrates to c and doubly to c / 2, so 4 gives [0, 4] and
// [0, 2]. The single constants include 0, while the two constants report only their ordered pair,
// with 2.5 from 5 / 2 and 0.5 from 1 / 2.
TEST(ParticleCurve, RangeQueriesOfConstantsAndOneKeyCurves)
{
    struct Case
    {
        const char* name;
        MinMaxCurveState mode;
        float scalar, minScalar;
        MinMaxRange value, integral, doubleIntegral;
    };
    const Case cases[] = {
        {"constant -2", kMinMaxConstant, -2.0f, -2.0f, {-2, 0}, {-2, 0}, {-1, 0}},
        {"constant 4", kMinMaxConstant, 4.0f, 4.0f, {0, 4}, {0, 4}, {0, 2}},
        {"constants 5 and 1", kMinMaxTwoConstants, 1.0f, 5.0f, {1, 5}, {1, 5}, {0.5f, 2.5f}},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve v;
        v.SetScalarAndMode(c.mode, c.scalar);
        v.minScalar = c.minScalar;
        // The query order matches the array want below, and the index printed on failure refers to
        // it.
        const MinMaxRange got[3] = {v.FindMinMax(), v.FindIntegralRange(), v.FindDoubleIntegralRange()};
        const MinMaxRange want[3] = {c.value, c.integral, c.doubleIntegral};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(got[i].min, want[i].min) << c.name << " query " << i;
            EXPECT_EQ(got[i].max, want[i].max) << c.name << " query " << i;
        }
    }
    MinMaxCurve oneKey;
    oneKey.SetScalarAndMode(kMinMaxCurve, -2.0f);
    // A curve of one key is flat: 0.5 x -2 = -1 at both ends of the range. Unlike the range of a
    // single constant, it is not widened to 0.
    const Keyframe key(0.0f, 0.5f);
    oneKey.GetMaxCurve().Assign(&key, &key + 1);
    oneKey.BuildOptimizedCurves();
    const MinMaxRange r = oneKey.FindMinMax();
    EXPECT_EQ(r.min, -1.0f);
    EXPECT_EQ(r.max, -1.0f);
    // A negative scalar over a ramp still gives an ordered range.
    MinMaxCurve down;
    // The ramp covers 0 to 1, so scaling by -3 maps its low end to 0 and its high end to -3; the
    // ends have to be swapped to keep min below max.
    down.SetScalarAndMode(kMinMaxCurve, -3.0f);
    EXPECT_EQ(down.FindMinMax().min, -3.0f);
    EXPECT_EQ(down.FindMinMax().max, 0.0f);
}

TEST(ParticleCurve, PolynomialFormSegmentsAndItsKeyLimit)
{
    MinMaxCurve v;
    v.SetScalarAndMode(kMinMaxCurve, 2.0f);
    // Neither key is at an end of the unit interval, so the one cubic between them gains a
    // constant lead-in up to 0.2 and a constant tail from 0.9: three segments from two keys.
    const Keyframe keys[2] = {Keyframe(0.2f, 1, 0, 0), Keyframe(0.9f, 3, 0, 0)};
    v.GetMaxCurve().Assign(keys, keys + 2);
    PolynomialCurvePair pair;
    v.BuildPolynomialCurves(pair);
    const PolynomialCurve& form = pair.max;
    ASSERT_EQ(form.segmentCount, 3);
    EXPECT_EQ(form.endTimes[0], 0.2f);
    EXPECT_EQ(form.endTimes[1], 0.9f);
    EXPECT_EQ(form.endTimes[2], 1.01f);
    // Index 3 is the constant term. The scalar is folded in, so the key values 1 and 3 appear as 2
    // and 6, and the higher terms of the flat segments are zero.
    EXPECT_EQ(form.segments[0][3], 2.0f);  // the lead-in: the first value times the scalar
    EXPECT_EQ(form.segments[2][3], 6.0f);  // the tail
    EXPECT_EQ(form.segments[0][0], 0.0f);
    EXPECT_EQ(form.segments[2][2], 0.0f);

    // Past the last segment (1.01) the double integral continues it, unless all four times are.
    PolynomialCurve twice = form;
    twice.DoubleIntegrate();
    const Float4 inside = twice.EvaluateDoubleIntegral(Float4(0.5f, 1.0f, 1.01f, 1.5f));
    // The tail is the constant 6: from 1.01 to 1.5 the double integral grows by I(1.01) x 0.49 + 6 x 0.49^2 / 2.
    PolynomialCurve once = form;
    once.Integrate();
    // By hand this is 3.86: 0.2 x 2 for the lead-in, 0.7 x 4 for the middle (the flat-ended cubic
    // averages its ends 2 and 6), and 0.11 x 6 for the tail. The growth checked next is then about
    // 1.891 + 0.720 = 2.612.
    const float atEnd = once.EvaluateIntegral(Float4(1.01f))[0];
    EXPECT_NEAR(inside[3] - inside[2], atEnd * 0.49f + 3.0f * 0.49f * 0.49f, 1e-4f);
    // One value fills all four lanes, so every time is past 1.01 and the result is a fixed 1. The
    // lane at 1.5 above was continued because it shared its call with earlier times.
    const Float4 outside = twice.EvaluateDoubleIntegral(Float4(2.0f));
    EXPECT_EQ(outside[0], 1.0f);

    // Keys without a form of their own: none gives the scalar (the optimized form gives 0).
    PolynomialCurve empty;
    EXPECT_TRUE(empty.Build(AnimationCurve(MemLabel::Particles), 5.0f));
    EXPECT_EQ(empty.segments[0][3], 5.0f);

    struct Limit
    {
        int keys;
        float first, last;
        bool fits;
    };
    // Keys spread evenly from first to last: keys - 1 segments, one more for a lead-in or a tail.
    const Limit limits[] = {{9, 0.0f, 1.0f, true}, {9, 0.1f, 1.0f, false}, {8, 0.2f, 1.0f, true},
                            {8, 0.1f, 0.9f, false}, {10, 0.0f, 1.0f, false}};
    for (const Limit& l : limits)
    {
        std::vector<Keyframe> many;
        for (int i = 0; i < l.keys; ++i)
            many.emplace_back(l.first + (l.last - l.first) * static_cast<float>(i) / static_cast<float>(l.keys - 1), static_cast<float>(i & 1));
        MinMaxCurve c;
        c.SetScalarAndMode(kMinMaxCurve, 1.0f);
        c.GetMaxCurve().Assign(many.data(), many.data() + many.size());
        // The static check, the query on the value and the build itself must all give the same
        // answer, because a caller may ask one and then rely on another.
        EXPECT_EQ(PolynomialCurve::CanBuild(c.GetMaxCurve()), l.fits) << l.keys << " keys from " << l.first;
        EXPECT_EQ(c.SupportsPolynomialForm(), l.fits);
        PolynomialCurve built;
        EXPECT_EQ(built.Build(c.GetMaxCurve(), 1.0f), l.fits);  // refused, never written past the eight segments
    }
}

// An end key outside the 1e-4 tolerance, such as 0.01 or 0.99, rejects the two-cubic form, and
// Evaluate has to follow the keys closely. A key within it, such as 0.00005, is accepted at the
// price of a small shift in time.
TEST(ParticleCurve, KeysOffTheEndsBeyondTheToleranceTakeTheKeyedPath)
{
    struct Case
    {
        float first, last;
        bool optimized;
        float tolerance;  // ends within 1e-4 of 0 and 1 are taken as 0 and 1 by the two-cubic form
    };
    // In the third case the ends move by 0.00005. With slopes near 1 and scalar 2 that changes the
    // value by about 1e-4, which is why its tolerance is 1e-3 while the keyed cases keep 1e-6.
    const Case cases[] = {
        {0.01f, 1.0f, false, 1e-6f}, {0.0f, 0.99f, false, 1e-6f}, {0.00005f, 1.00005f, true, 1e-3f}, {0.0f, 1.0f, true, 1e-5f}};
    for (const Case& c : cases)
    {
        const Keyframe keys[3] = {Keyframe(c.first, 0.5f, 0, 1), Keyframe(0.5f, 1, 0, 0), Keyframe(c.last, 0.25f, -1, 0)};
        MinMaxCurve v;
        v.SetScalarAndMode(kMinMaxCurve, 2.0f);
        v.GetMaxCurve().Assign(keys, keys + 3);
        EXPECT_EQ(v.BuildOptimizedCurves(), c.optimized) << c.first << " .. " << c.last;
        // These times stay inside the keys of every case, whose first key is at most 0.01 and last
        // at least 0.99, so behaviour outside the keys does not enter the comparison.
        for (float t : {0.02f, 0.3f, 0.5f, 0.8f, 0.98f})
        {
            AnimationCurve::Cache cache;
            EXPECT_NEAR(v.Evaluate(t, 0.0f), v.GetMaxCurve().Evaluate(t, &cache) * 2.0f, c.tolerance) << c.first << " at " << t;
        }
    }
}

// The coefficients belong to a x^3 + b x^2 + c x + d. Leading zeros drop the degree step by step
// to a quadratic, a line and a constant, and a constant reports no roots, so callers can pass a
// flat segment without checking first.
TEST(ParticleCurve, SolveCubicFindsTheRealRoots)
{
    struct Case
    {
        const char* name;
        float a, b, c, d;
        std::vector<float> roots;
    };
    const Case cases[] = {
        {"three roots", 1, -6, 11, -6, {1, 2, 3}},
        {"one real root", 1, 0, 0, -8, {2}},
        {"scaled", -2, 0, 2, 0, {-1, 0, 1}},
        {"triple root", 1, -3, 3, -1, {1, 1, 1}},
        {"quadratic", 0, 1, 0, -4, {-2, 2}},
        {"no real roots", 0, 1, 0, 4, {}},
        {"linear", 0, 0, 2, -1, {0.5f}},
        {"constant", 0, 0, 0, 3, {}},
    };
    for (const Case& c : cases)
    {
        // Prefilled with not-a-number so that a root counted but never written cannot pass the
        // comparison below.
        float roots[3] = {NAN, NAN, NAN};
        const int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        std::vector<float> got(roots, roots + count);
        // The solver promises no order for its roots, while the expected ones are listed
        // ascending.
        std::sort(got.begin(), got.end());
        // A repeated root may come back once (a negative rounding of the remaining quadratic).
        if (std::string(c.name) == "triple root")
        {
            ASSERT_GE(count, 1);
        }
        else
        {
            ASSERT_EQ(count, static_cast<int>(c.roots.size())) << c.name;
        }
        // Near a triple root the cubic is almost flat, and an error of 1e-9 in its value moves the
        // root by the cube root, about 1e-3. The tolerance of 2e-3 leaves room for that.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(got[i], c.name == std::string("triple root") ? 1.0f : c.roots[i], 2e-3f) << c.name << " root " << i;
    }
}

// The sum of seed and offset is unsigned and wraps: 0xFFFFFFF0 + 0x20 starts the generator at
// 0x10. Effects with different offsets thus draw separate values from one particle seed.
TEST(ParticleCurve, ParticleRandomIsTheFirstDrawOfTheSeedPlusItsStreamOffset)
{
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFF0u})
    {
        for (uint32_t offset : {0u, 7u, 0x20u})
        {
            // One xorshift-128 step by hand from the seed plus the offset, wrapping.
            const uint32_t x = seed + offset;
            // Each state word is derived from the one before it. The first step uses only the
            // oldest word x and the newest word w, so y and z are here just to reach w.
            const uint32_t y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
            (void)y;
            (void)z;
            const uint32_t u = x ^ (x << 11);
            const uint32_t next = w ^ (w >> 19) ^ u ^ (u >> 8);
            // The low 23 bits convert to float exactly, so the single multiplication is the only
            // rounding and the result can be compared for equality.
            const float expected = static_cast<float>(next & 0x7FFFFFu) * 1.19209303e-07f;
            EXPECT_EQ(ParticleRandom(seed, offset), expected) << seed << " + " << offset;
        }
    }
    // The upper end is therefore inclusive, and code that blends by this random has to handle
    // exactly 1.
    EXPECT_EQ(static_cast<float>(0x7FFFFFu) * Rand::kFloatScale, 1.0f);  // the largest draw is exactly 1
}

// The bad keys are written out as they are and repaired on reading. Each case expects the
// two-cubic form afterwards, so the repaired curve must again have ordered keys reaching from 0 to
// 1, and no more than three of them.
TEST(ParticleCurve, StoredCurvesWithNonFiniteKeysAreRepairedBeforeTheFit)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        bool optimized;
    };
    const Case cases[] = {
        {"not-a-number slope", {Keyframe(0, 0, 0, NAN), Keyframe(1, 1, 1, 0)}, true},
        {"infinite slope", {Keyframe(0, 0, 0, 1), Keyframe(0.5f, 2, inf, -inf), Keyframe(1, 1, 0, 0)}, true},
        {"not-a-number value", {Keyframe(0, 0), Keyframe(0.5f, NAN), Keyframe(1, 1)}, true},
        {"infinite time", {Keyframe(0, 0), Keyframe(inf, 3), Keyframe(1, 1)}, true},
        {"keys out of order", {Keyframe(1, 1), Keyframe(0, 0)}, true},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve source;
        source.SetScalarAndMode(kMinMaxCurve, 2.0f);
        source.GetMaxCurve().Assign(c.keys.data(), c.keys.data() + c.keys.size());
        // The bytes are taken before source is clamped at the end of the loop, so they still hold
        // the broken keys and the read has to repair them by itself.
        TransferBytes bytes = WriteValueBytes(source);
        MinMaxCurve read;
        ASSERT_TRUE(ReadValueBytes(read, bytes)) << c.name;
        EXPECT_EQ(read.IsOptimized(), c.optimized) << c.name;
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            EXPECT_TRUE(std::isfinite(read.Evaluate(t, 0.5f))) << c.name << " at " << t;
        // Ranges are checked apart from the sampled values because they come from a search over
        // the curve, where one non-finite coefficient would spread into both bounds.
        const MinMaxRange range = read.FindMinMax();
        EXPECT_TRUE(std::isfinite(range.min) && std::isfinite(range.max)) << c.name;
        const MinMaxRange integral = read.FindIntegralRange();
        EXPECT_TRUE(std::isfinite(integral.min) && std::isfinite(integral.max)) << c.name;
        // The consistency step repairs a value edited in place the same way.
        source.ClampScalars(-100.0f, 100.0f, 1.0f);
        EXPECT_TRUE(std::isfinite(source.Evaluate(0.5f, 0.5f))) << c.name;
    }
}

TEST(ParticleCurve, StoredCurvesPastTheFitOrCutShortStayReadable)
{
    // Twelve keys: too many for either form, so the keyed curve answers.
    std::vector<Keyframe> many;
    // Twelve keys from exactly 0 to exactly 1 make eleven segments, above the limit of eight even
    // without a lead-in or a tail.
    for (int i = 0; i < 12; ++i)
        many.emplace_back(static_cast<float>(i) / 11.0f, static_cast<float>(i % 3));
    MinMaxCurve source;
    source.SetScalarAndMode(kMinMaxCurve, 1.5f);
    source.GetMaxCurve().Assign(many.data(), many.data() + many.size());
    const TransferBytes bytes = WriteValueBytes(source);
    MinMaxCurve read;
    ASSERT_TRUE(ReadValueBytes(read, bytes));
    EXPECT_FALSE(read.IsOptimized());
    EXPECT_FALSE(read.SupportsPolynomialForm());
    AnimationCurve::Cache cache;
    EXPECT_NEAR(read.Evaluate(0.4f, 0.0f), read.GetMaxCurve().Evaluate(0.4f, &cache) * 1.5f, 1e-6f);

    // Every shorter copy fails cleanly; a key count far beyond the bytes left reads nothing.
    for (size_t size = 0; size < bytes.size(); size += 3)
    {
        TransferBytes cut(bytes, MemLabel::Test);
        cut.resize_uninitialized(size);
        MinMaxCurve target;
        EXPECT_FALSE(ReadValueBytes(target, cut)) << size;
        EXPECT_TRUE(std::isfinite(target.Evaluate(0.5f, 0.5f)));
    }
    TransferBytes huge(bytes, MemLabel::Test);
    const uint32_t count = 0x40000000u;
    std::memcpy(huge.data() + 12, &count, 4);  // mode + alignment, two scalars, then the key count
    MinMaxCurve target;
    EXPECT_FALSE(ReadValueBytes(target, huge));
}

// Managed curves as the script bindings keep them: an object holding its native curve (or none).
struct FakeManagedCurve
{
    // Not owned: it points to a curve on the test's stack or to one held by gNativeCurves.
    AnimationCurve* native = nullptr;
};
// Holding the objects through unique_ptr keeps their addresses fixed when the vectors grow, so
// pointers handed out earlier in the test stay valid.
std::vector<std::unique_ptr<FakeManagedCurve>> gManagedCurves;
std::vector<std::unique_ptr<AnimationCurve>> gNativeCurves;
// The first function reads the native curve of a managed object and may return null. The second
// copies a native curve and returns a new managed object around that copy, with both parts kept
// alive by the two lists above.
const ManagedCurveAccess kManagedAccess = {
    [](void* managed) -> const AnimationCurve* { return static_cast<FakeManagedCurve*>(managed)->native; },
    [](const AnimationCurve& copy) -> void* {
        gNativeCurves.push_back(std::make_unique<AnimationCurve>(copy));
        gManagedCurves.push_back(std::make_unique<FakeManagedCurve>(FakeManagedCurve{gNativeCurves.back().get()}));
        return gManagedCurves.back().get();
    }};

TEST(ParticleCurve, TheManagedFormConvertsEachModeBothWays)
{
    AnimationCurve falling(MemLabel::Particles);
    const Keyframe keys[2] = {Keyframe(0.0f, 1.0f, 0.0f, -1.0f), Keyframe(1.0f, 0.0f, -1.0f, 0.0f)};
    falling.Assign(keys, keys + 2);
    FakeManagedCurve withCurve{&falling}, withoutNative{nullptr};

    // From scripts: each mode takes only its own fields.
    MinMaxCurve value;
    value.minScalar = 7.0f;
    // The fields are mode, curve multiplier, min curve, max curve, min constant and max constant.
    // In a curve mode 11 and 12 must be ignored. The max object exists but has no native curve,
    // which reads as a single key of 1.
    value.FromScripting({kMinMaxTwoCurves, 3.0f, &withCurve, &withoutNative, 11.0f, 12.0f}, kManagedAccess);
    EXPECT_EQ(value.GetMode(), kMinMaxTwoCurves);
    EXPECT_EQ(value.scalar, 3.0f);
    EXPECT_EQ(value.minScalar, 7.0f);  // kept
    EXPECT_TRUE(value.IsOptimized());
    EXPECT_NEAR(value.Evaluate(0.25f, 0.0f), 3.0f * 0.75f, 1e-5f);  // the lower curve is the copy
    EXPECT_NEAR(value.Evaluate(0.25f, 1.0f), 3.0f, 1e-5f);          // one key of 1 for the upper
    falling.GetKey(0).value = 5.0f;  // a copy, not the managed curve's own
    falling.InvalidateCache();
    EXPECT_NEAR(value.Evaluate(0.0f, 0.0f), 3.0f, 1e-5f);

    value.FromScripting({kMinMaxCurve, 2.0f, nullptr, nullptr, 0.0f, 0.0f}, kManagedAccess);
    EXPECT_EQ(value.Evaluate(0.6f, 0.5f), 2.0f);  // a null reference: one key of 1
    // Here the constants count and the multiplier 0 does not: -1 + (4 + 1) x 0.5 = 1.5.
    value.FromScripting({kMinMaxTwoConstants, 0.0f, nullptr, nullptr, -1.0f, 4.0f}, kManagedAccess);
    EXPECT_EQ(value.Evaluate(0.0f, 0.5f), 1.5f);
    // A single constant comes from the max field, so the -1 in the min field has no effect.
    value.FromScripting({kMinMaxConstant, 0.0f, nullptr, nullptr, -1.0f, 6.0f}, kManagedAccess);
    EXPECT_EQ(value.Evaluate(0.3f, 0.3f), 6.0f);
    // A mode a script made up reads as a constant instead of a curve mode with no curves.
    for (int32_t mode : {-1, 4, 1000})
    {
        // The result is 2, the max constant, and not the multiplier 9: the unknown mode changes
        // which field is read as well as the mode stored.
        value.FromScripting({mode, 9.0f, nullptr, nullptr, 1.0f, 2.0f}, kManagedAccess);
        EXPECT_EQ(value.GetMode(), kMinMaxConstant) << mode;
        EXPECT_EQ(value.Evaluate(0.5f, 0.5f), 2.0f) << mode;
    }

    // To scripts: each mode writes only its own fields, curves as new managed copies.
    const void* untouched = &withCurve;
    struct Back
    {
        MinMaxCurveState mode;
        float curveMultiplier, constantMin, constantMax;
        bool newMin, newMax;
    };
    // The value -5 marks a number that was not written, like the pointer marker above. The single
    // constant does write its min field, as 0, and does not pass on the source's minScalar of -1.
    const Back backs[] = {
        {kMinMaxConstant, -5.0f, 0.0f, 2.0f, false, false},
        {kMinMaxTwoConstants, -5.0f, -1.0f, 2.0f, false, false},
        {kMinMaxCurve, 2.0f, -5.0f, -5.0f, false, true},
        {kMinMaxTwoCurves, 2.0f, -5.0f, -5.0f, true, true},
    };
    for (const Back& b : backs)
    {
        SCOPED_TRACE(b.mode);
        MinMaxCurve source;
        source.SetScalarAndMode(b.mode, 2.0f);
        source.minScalar = -1.0f;
        ScriptingMinMaxCurve managed{-1, -5.0f, const_cast<void*>(untouched), const_cast<void*>(untouched), -5.0f, -5.0f};
        source.ToScripting(managed, kManagedAccess);
        EXPECT_EQ(managed.mode, b.mode);
        EXPECT_EQ(managed.curveMultiplier, b.curveMultiplier);
        EXPECT_EQ(managed.constantMin, b.constantMin);
        EXPECT_EQ(managed.constantMax, b.constantMax);
        EXPECT_EQ(managed.curveMin != untouched, b.newMin);
        EXPECT_EQ(managed.curveMax != untouched, b.newMax);
        // Back again, the value evaluates as before.
        MinMaxCurve again;
        // Curve modes do not carry minScalar through the managed form, as shown above, so it is
        // copied by hand to start from the same state.
        again.minScalar = source.minScalar;
        again.FromScripting(managed, kManagedAccess);
        for (float t : {0.0f, 0.4f, 1.0f})
            EXPECT_EQ(again.Evaluate(t, 0.3f), source.Evaluate(t, 0.3f)) << t;
    }
    // The lists can be emptied only here, after the last conversion, because the managed values
    // built in the loop point into them.
    gManagedCurves.clear();
    gNativeCurves.clear();
}

// Mode 0 needs no gradients, mode 3 needs both, and going back to mode 1 drops neither, so a
// gradient already edited is not lost by switching modes.
TEST(ParticleGradient, ModesCreateTheGradientsTheyUseAndKeepTheOthers)
{
    MinMaxGradient g;
    g.Initialize(0);
    EXPECT_EQ(g.GetMaxGradient(), nullptr);
    EXPECT_EQ(g.GetMinGradient(), nullptr);
    g.SetMode(3);
    EXPECT_NE(g.GetMaxGradient(), nullptr);
    EXPECT_NE(g.GetMinGradient(), nullptr);
    g.SetMode(1);
    EXPECT_NE(g.GetMinGradient(), nullptr);  // survives the change of mode
    OptimizedGradient first{}, second{};
    // An impossible count that shows whether the second output was written at all.
    second.count = -7;
    g.BuildOptimizedGradients(first, second);
    EXPECT_GT(first.count, 0);
    EXPECT_EQ(second.count, -7);  // mode 1 fills only the first
}
}  // namespace

namespace
{
// Wrapping the array in a struct lets four colours be returned by value.
struct FourColors
{
    ColorRGBA32 c[4];
};

// PickEvaluateFour returns a pointer to the member function for the current mode. The pointer does
// not carry the object or follow later mode changes, so it is picked and called on the same g each
// time.
FourColors EvalFour(const MinMaxGradient& g, const float t[4], const float r[4])
{
    FourColors out;
    (g.*g.PickEvaluateFour())(t, r, out.c);
    return out;
}

// Black to white (colour and alpha) at 0 and 1.
void SetRamp(Gradient& g, int32_t mode)
{
    const Gradient::ColorKey colors[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetColorKeys(colors, 2);
    g.SetAlphaKeys(alphas, 2);
    g.SetMode(mode);
}
}  // namespace

// Channels blend as min + (((max - min) x weight + 128) >> 8), with a weight from 0 to 255. At 255
// the upward step is (65025 + 128) >> 8 = 254, so the max itself is never reached across a full
// span.
TEST(ParticleGradientFour, TwoColourBlendStopsOneStepShortOfTheMaxAtRandomOne)
{
    MinMaxGradient g;
    g.SetMode(2);
    g.minColor = ColorRGBAf(0, 1, 0.5f, 1);
    g.maxColor = ColorRGBAf(1, 0, 0.5f, 1);
    const float t[4] = {0, 0, 0, 0};
    const float r[4] = {0.0f, 1.0f, 0.5f, 2.0f};
    const FourColors out = EvalFour(g, t, r);
    // Random 0: exactly the min colour.
    EXPECT_EQ(out.c[0], ColorRGBA32(0, 255, 128, 255));
    // Random 1: weight 255, so 0 -> 255 gives 254 and 255 -> 0 gives 1.
    EXPECT_EQ(out.c[1], ColorRGBA32(254, 1, 128, 255));
    // Weight 127: 0 + ((255 x 127 + 128) >> 8) = 127; 255 + ((-255 x 127 + 128) >> 8) = 255 - 127
    // (the shift rounds toward minus infinity).
    EXPECT_EQ(out.c[2], ColorRGBA32(127, 128, 128, 255));
    // A random value past 1 (not from the generator) is held at 1.
    EXPECT_EQ(out.c[3], out.c[1]);

    // With equal ends the difference is 0 and (0 + 128) >> 8 is 0, so the rounding term cannot
    // shift the colour at any weight.
    g.minColor = g.maxColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    const FourColors same = EvalFour(g, t, r);
    for (const ColorRGBA32& c : same.c)
        EXPECT_EQ(c, ColorRGBA32(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f)));
}

// On the blended ramp the red byte is the position times 255, rounded: 0.25 gives 63.75 and so 64,
// 0.5 gives 127.5 and so 128. Mode 4 looks up the random 0.5 in every slot, so the four differing
// times must give the same byte.
TEST(ParticleGradientFour, ModesReadTheirGradientsAtTimeOrRandomValue)
{
    const float t[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float r[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    struct Case
    {
        uint16_t mode;
        int32_t gradientMode;
        uint8_t expected[4];  // the red byte of each slot
    };
    const Case cases[] = {
        {1, Gradient::kModeBlend, {0, 64, 128, 255}},     // the max gradient at each time
        {1, Gradient::kModeFixed, {0, 255, 255, 255}},    // stepped: the key at or after the time
        {4, Gradient::kModeBlend, {128, 128, 128, 128}},  // at the random value, times unused
        {4, Gradient::kModeFixed, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        MinMaxGradient g;
        g.SetMode(c.mode);
        SetRamp(g.GetOrCreateMaxGradient(), c.gradientMode);
        const FourColors out = EvalFour(g, t, r);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.c[i].r, c.expected[i]) << "mode " << c.mode << " gradient " << c.gradientMode << " slot " << i;
    }

    // Mode 3 blends the two gradients' 8-bit colours: white-to-black min against black-to-white max.
    MinMaxGradient pair;
    // The two gradients are evaluated to bytes first and blended by the random afterwards, so the
    // result shows the same one-step shortfall as two plain colours: 255 towards 0 ends at 1, and
    // 0 towards 255 ends at 254.
    pair.SetMode(3);
    SetRamp(pair.GetOrCreateMaxGradient(), Gradient::kModeBlend);
    const Gradient::ColorKey down[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    pair.GetOrCreateMinGradient().SetColorKeys(down, 2);
    const float r3[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float t3[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const FourColors mixed = EvalFour(pair, t3, r3);
    EXPECT_EQ(mixed.c[0].r, 255);  // the min gradient at 0
    EXPECT_EQ(mixed.c[1].r, 1);    // 255 -> 0 by weight 255
    EXPECT_EQ(mixed.c[2].r, 0);
    EXPECT_EQ(mixed.c[3].r, 254);
}

TEST(ParticleGradientFour, OutOfRangeChannelsClampAndUnknownModesActAsRandomColour)
{
    MinMaxGradient one;
    // A fresh value shows maxColor at any time. Converted to bytes, 2 is held at 255, while -1 and
    // not-a-number both become 0.
    one.maxColor = ColorRGBAf(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f);
    const float t[4] = {0, 0.3f, 0.6f, 0.9f};
    const float r[4] = {0, 0, 0, 0};
    const FourColors out = EvalFour(one, t, r);
    for (const ColorRGBA32& c : out.c)
        EXPECT_EQ(c, ColorRGBA32(255, 0, 0, 128));

    MinMaxGradient hdr;
    hdr.SetMode(1);
    // Both keys have the same colour, so the time plays no part and only the clamping of the
    // gradient's channels is checked.
    const Gradient::ColorKey bright[2] = {{ColorRGBAf(2, -3, 0.5f, 1), 0.0f}, {ColorRGBAf(2, -3, 0.5f, 1), 1.0f}};
    hdr.GetOrCreateMaxGradient().SetColorKeys(bright, 2);
    EXPECT_EQ(EvalFour(hdr, t, r).c[2], ColorRGBA32(255, 0, 128, 255));

    // A mode past 4 set directly: mode 4 over the max gradient, or white when it has none.
    MinMaxGradient odd;
    // Mode 4 is set first so that the max gradient exists. It survives the switch to 7, which then
    // reads it at the random value: 0.25 gives 64 whatever the time in that slot.
    odd.SetMode(4);
    SetRamp(odd.GetOrCreateMaxGradient(), Gradient::kModeBlend);
    odd.SetMode(7);
    const float rr[4] = {0.0f, 1.0f, 0.5f, 0.25f};
    const FourColors unknown = EvalFour(odd, t, rr);
    EXPECT_EQ(unknown.c[0].r, 0);
    EXPECT_EQ(unknown.c[1].r, 255);
    EXPECT_EQ(unknown.c[3].r, 64);
    MinMaxGradient bare;
    bare.SetMode(9);
    EXPECT_EQ(EvalFour(bare, t, rr).c[1], ColorRGBA32(255, 255, 255, 255));
}
