// The curve-or-constant value read four particles at a time, its ranges, and the gradient value's
// storage.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"

namespace
{
Float4 Eval(const MinMaxCurve& c, Float4 t, Float4 r) { return c.EvaluateFour(t, r); }

TEST(ParticleCurve, ConstantModesIgnoreTimeAndTwoConstantsStartAtTheMinimum)
{
    MinMaxCurve c;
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
    MinMaxCurve ramp;
    EXPECT_TRUE(ramp.SetScalarAndMode(kMinMaxCurve, 2.0f));
    EXPECT_NEAR(ramp.Evaluate(0.5f, 0.0f), 1.0f, 1e-6f);

    // Keys at 0, 0.3 and 1: split 0.3, and t = 0.3 reads the first segment.
    MinMaxCurve bend;
    bend.SetScalarAndMode(kMinMaxCurve, 3.0f);
    const Keyframe keys[3] = {Keyframe(0, 0, 0, 2), Keyframe(0.3f, 1, 0, 0), Keyframe(1, 0.5f, -1, 0)};
    bend.GetMaxCurve().Assign(keys, keys + 3);
    ASSERT_TRUE(bend.BuildOptimizedCurves());
    EXPECT_EQ(bend.GetMaxHolder()->optimized.split, 0.3f);
    const OptimizedCurve& form = bend.GetMaxHolder()->optimized;
    const float firstAtSplit = ((form.segment0[0] * 0.3f + form.segment0[1]) * 0.3f + form.segment0[2]) * 0.3f + form.segment0[3];
    EXPECT_EQ(bend.Evaluate(0.3f, 0.0f), firstAtSplit);
    for (float t : {0.0f, 0.15f, 0.3f, 0.6f, 1.0f})
    {
        AnimationCurve::Cache cache;
        EXPECT_NEAR(bend.Evaluate(t, 0.0f), bend.GetMaxCurve().Evaluate(t, &cache) * 3.0f, 1e-5f) << t;
    }
    // Four keys, or a first key off 0: no polynomial form, the keyed curve times the scalar.
    const Keyframe four[4] = {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.6f, 0.5f), Keyframe(1, 1)};
    MinMaxCurve keyed;
    keyed.SetScalarAndMode(kMinMaxCurve, 2.0f);
    keyed.GetMaxCurve().Assign(four, four + 4);
    EXPECT_FALSE(keyed.BuildOptimizedCurves());
    AnimationCurve::Cache cache;
    EXPECT_NEAR(keyed.Evaluate(0.4f, 0.0f), keyed.GetMaxCurve().Evaluate(0.4f, &cache) * 2.0f, 1e-6f);
}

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
    const Keyframe keys[2] = {Keyframe(0, 0, 4, 4), Keyframe(1, 0, -4, -4)};
    hump.GetMaxCurve().Assign(keys, keys + 2);
    float lo, hi;
    hump.GetRange(lo, hi);
    EXPECT_NEAR(hi, 1.0f, 1e-5f);
    EXPECT_NEAR(lo, 0.0f, 1e-6f);
}

TEST(ParticleCurve, ConsistencyClampsNotANumberAndOutOfRangeModes)
{
    MinMaxCurve v;
    v.minMaxState = 9;
    v.scalar = NAN;
    v.minScalar = -5.0f;
    v.ClampScalars(0.0f, 10.0f, 1.0f);
    EXPECT_EQ(v.GetMode(), kMinMaxConstant);
    EXPECT_EQ(v.scalar, 1.0f);
    EXPECT_EQ(v.minScalar, 0.0f);
}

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
    second.count = -7;
    g.BuildOptimizedGradients(first, second);
    EXPECT_GT(first.count, 0);
    EXPECT_EQ(second.count, -7);  // mode 1 fills only the first
}
}  // namespace
