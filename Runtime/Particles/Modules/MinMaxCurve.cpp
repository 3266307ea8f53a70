/*
 * Evaluates a value that is a constant, a curve, or a random blend of two of either, and finds the
 * ranges of the value and its first and second integrals. Keyed curves are turned into cubic
 * segments with the scalar multiplied in: a two-segment form kept in each holder for evaluation,
 * and a form of up to eight segments built on demand for integrals. The integrating methods
 * rewrite coefficients in place, so the range queries work on copies. Setting, importing, clamping
 * and reading a value end in BuildOptimizedCurves, which sets the flag that EvaluateFour and the
 * range queries branch on.
 */
#include "Runtime/Particles/Modules/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// The cubic of the Hermite segment (lhs, rhs) in the segment's local time.
void SegmentCubic(const AnimationCurve& curve, int lhs, int rhs, float out[4])
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, rhs, 0.0f);
    out[0] = cache.a;
    out[1] = cache.b;
    out[2] = cache.c;
    out[3] = cache.d;
}

float CubicAt(const float c[4], float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

void Widen(float& lo, float& hi, float v)
{
    // Two separate tests, not an else-if: from the empty range (infinity, -infinity) the first
    // value has to become both bounds.
    if (v < lo)
        lo = v;
    if (v > hi)
        hi = v;
}

// Exact range of a Hermite curve: the key values and the cubic's turning points per segment.
void WidenByCurve(const AnimationCurve& curve, float& lo, float& hi)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // The first key seeds the range, so a one-key curve, which has no segments, still yields its
    // value. The loop then only has to add each segment's inside and its end.
    Widen(lo, hi, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        SegmentCubic(curve, i, i + 1, c);
        // The cubic runs in unnormalized local time, so a segment between keys at 0.2 and 0.5 is
        // searched over 0 .. 0.3, not 0 .. 1.
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        // Coefficients of the derivative 3a x^2 + 2b x + c, whose roots are the turning points.
        const float a3 = 3.0f * c[0], b2 = 2.0f * c[1];
        float roots[2];
        int count = 0;
        if (std::fabs(a3) < 1e-5f)
        {
            // Without a cubic term the derivative is a line. For -x^2 + x, b2 is -2 and c is 1, so
            // the root is 0.5 and the curve peaks there at 0.25. If b2 vanishes too, the segment
            // is straight and its ends are enough.
            if (std::fabs(b2) > 1e-5f)
                roots[count++] = -c[2] / b2;
        }
        else
        {
            const float disc = b2 * b2 - 4.0f * a3 * c[2];
            // A negative discriminant means the segment is monotonic, and its end values already
            // bound it.
            if (disc >= 0.0f)
            {
                const float s = std::sqrt(disc);
                roots[count++] = (s - b2) / (2.0f * a3);
                roots[count++] = (-s - b2) / (2.0f * a3);
            }
        }
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && roots[r] < length)
                Widen(lo, hi, CubicAt(c, roots[r]));
        Widen(lo, hi, CubicAt(c, length));
    }
}

// u * (d + u * (c + u * (b + u * a))): a segment's integral since its start after integration.
float IntegralAt(const float c[4], float u) { return u * (c[3] + u * (c[2] + u * (c[1] + u * c[0]))); }
Float4 IntegralAt(const float c[4], const Float4& u)
{
    return u * (Float4(c[3]) + u * (Float4(c[2]) + u * (Float4(c[1]) + u * Float4(c[0]))));
}
Float4 DoubleIntegralAt(const float c[4], const Float4& u) { return u * IntegralAt(c, u); }

void ScaleSegment(float c[4], float a, float b, float cc, float d)
{
    c[0] *= a;
    c[1] *= b;
    c[2] *= cc;
    c[3] *= d;
}

MinMaxRange Combine(const MinMaxRange& x, const MinMaxRange& y)
{
    // The smallest range that holds both inputs.
    return {std::fmin(x.min, y.min), std::fmax(x.max, y.max)};
}

MinMaxRange OrderedPair(float a, float b) { return {std::fmin(a, b), std::fmax(a, b)}; }

// The twenty sample times 0.05 .. 1 in groups of four, each group 0.2 after the one before.
template <class Form>
MinMaxRange SampleDoubleIntegral(const Form& form)
{
    // Starts at zero because the double integral at t = 0 is 0, a time the samples leave out.
    MinMaxRange range{0.0f, 0.0f};
    Float4 t(0.05f, 0.1f, 0.15f, 0.2f);
    for (int group = 0; group < 5; ++group)
    {
        const Float4 v = form.EvaluateDoubleIntegral(t);
        for (int i = 0; i < 4; ++i)
        {
            Widen(range.min, range.max, v[i]);
        }
        // The groups start at 0.05, 0.25, 0.45, 0.65 and 0.85, so the last lane of the last group
        // lands on 1, up to rounding.
        t = t + Float4(0.2f);
    }
    return range;
}

AnimationCurve DefaultCurve()
{
    AnimationCurve curve(MemLabel::Particles);
    curve.SetPreInfinity(kWrapClamp);
    curve.SetPostInfinity(kWrapClamp);
    return curve;
}
}  // namespace

bool OptimizedCurve::CanBuild(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // No key or one key gives a constant, so the key's time does not matter. From here on there
    // are two or three keys, and the first and last must span the normalized range.
    if (n <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool OptimizedCurve::Build(const AnimationCurve& curve, float scalar)
{
    // Checked before the reset below; swapping the two would wipe the existing coefficients on
    // failure.
    if (!CanBuild(curve))
        return false;
    *this = OptimizedCurve();
    // The reset has also undone any earlier integration and put split back to 1, which the one-key
    // and two-key cases below rely on.
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        // Only the constant terms are set, so both segments return the same value at any time.
        segment0[3] = segment1[3] = curve.GetKey(0).value * scalar;
        return true;
    }
    SegmentCubic(curve, 0, 1, segment0);
    if (n == 3)
    {
        SegmentCubic(curve, 1, 2, segment1);
        // The middle key's time is the boundary. Segment 1 is evaluated at t - split because its
        // cubic starts at local time 0 on that key.
        split = curve.GetKey(1).time;
    }
    else
    {
        // With two keys split stays 1, so times in [0, 1] are served by segment 0 alone; the copy
        // just keeps segment 1 filled.
        for (int i = 0; i < 4; ++i)
            segment1[i] = segment0[i];
    }
    // A cubic is linear in its coefficients, so scaling all four scales the value. Evaluate
    // therefore applies no multiplier, and a changed scalar takes effect only after a new Build.
    for (int i = 0; i < 4; ++i)
    {
        segment0[i] *= scalar;
        segment1[i] *= scalar;
    }
    return true;
}

Float4 OptimizedCurve::Evaluate(const Float4& t) const
{
    // Both segments are computed for all four lanes and the right one is picked per lane, so
    // particles on either side of the split can share a call without branching.
    const Float4 first = Horner3(t, segment0[0], segment0[1], segment0[2], segment0[3]);
    const Float4 second = Horner3(t - Float4(split), segment1[0], segment1[1], segment1[2], segment1[3]);
    return Float4::Select(t > Float4(split), second, first);
}

void OptimizedCurve::Integrate()
{
    // Integrating a x^3 + b x^2 + c x + d divides the terms by 4, 3, 2 and 1. The extra factor of
    // x is supplied by IntegralAt, so the four slots still suffice. The change is in place:
    // Evaluate no longer gives the curve's value afterwards, and a second call would scale again.
    ScaleSegment(segment0, 0.25f, 1.0f / 3.0f, 0.5f, 1.0f);
    ScaleSegment(segment1, 0.25f, 1.0f / 3.0f, 0.5f, 1.0f);
}

void OptimizedCurve::DoubleIntegrate()
{
    const float d = split;
    // The area under segment 0 must be taken from the original coefficients, before the scaling
    // below replaces them.
    splitIntegral = d * (segment0[3] + d * (segment0[2] * 0.5f + d * (segment0[1] / 3.0f + d * segment0[0] * 0.25f)));
    // Integrating twice divides the terms by 4*5, 3*4, 2*3 and 1*2; DoubleIntegralAt supplies the
    // missing x^2. This starts from the plain curve, not from the result of Integrate.
    ScaleSegment(segment0, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.5f);
    ScaleSegment(segment1, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.5f);
}

Float4 OptimizedCurve::EvaluateIntegral(const Float4& t) const
{
    // Clamping takes the place of a selection. Before the split the second term is evaluated at 0
    // and adds nothing; after it the first term stays at segment 0's full area. For a constant 2
    // with split 0.5, t = 0.75 gives 2 * 0.5 + 2 * 0.25 = 1.5.
    const Float4 s(split);
    return IntegralAt(segment0, Min(t, s)) + IntegralAt(segment1, Max(t - s, Float4(0.0f)));
}

Float4 OptimizedCurve::EvaluateDoubleIntegral(const Float4& t) const
{
    const Float4 s(split);
    const Float4 after = Max(t - s, Float4(0.0f));
    // Past the split, the area already gathered keeps adding at a constant rate, which is the
    // middle term. For a constant 2 with split 0.5, splitIntegral is 1, and t = 1 gives 0.25 + 0.5
    // * 1 + 0.25 = 1, matching 2 * t^2 / 2.
    return DoubleIntegralAt(segment0, Min(t, s)) + after * Float4(splitIntegral) + DoubleIntegralAt(segment1, after);
}

MinMaxRange OptimizedCurve::FindIntegralRange() const
{
    // The integral from 0 to 0 is 0, so zero is part of the range from the start.
    MinMaxRange range{0.0f, 0.0f};
    const float* forms[2] = {segment0, segment1};
    const float starts[2] = {0.0f, split};
    const float ends[2] = {split, 1.0f};
    for (int s = 0; s < 2; ++s)
    {
        const float* c = forms[s];
        float roots[3];
        // The integral can only turn where its derivative, the curve itself, is zero. The factors
        // 4, 3 and 2 undo the divisions made by Integrate and recover the curve's own cubic.
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        for (int r = 0; r < count; ++r)
        {
            // Roots are in the segment's local time, while EvaluateIntegral takes time from 0.
            // Roots outside the segment belong to the cubic's extension and are dropped.
            const float t = starts[s] + roots[r];
            if (starts[s] <= t && t < ends[s])
                Widen(range.min, range.max, EvaluateIntegral(Float4(t))[0]);
        }
        // The segment's end is always tested, since an integral that never turns has its extreme
        // there.
        Widen(range.min, range.max, EvaluateIntegral(Float4(ends[s]))[0]);
    }
    return range;
}

bool PolynomialCurve::CanBuild(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // Eight keys from 0 to 1 need 7 segments and fit. Eight keys from 0.1 to 0.9 need a lead-in
    // and a tail as well, 9 in all, and do not.
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++segments;
    if (curve.GetKey(n - 1).time != 1.0f)
        ++segments;
    return segments <= kMaxSegments;
}

bool PolynomialCurve::Build(const AnimationCurve& curve, float scalar)
{
    *this = PolynomialCurve();
    // Ending slightly beyond 1 keeps a time of 1 that rounding has pushed up a little inside the
    // last segment.
    endTimes[0] = 1.01f;
    const int n = curve.GetKeyCount();
    if (n == 0 || !CanBuild(curve))
    {
        segments[0][3] = scalar;
        return n == 0;
    }
    if (n == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scalar;
        return true;
    }
    int count = 0;
    // These exact comparisons must stay the same as those in CanBuild; otherwise more segments
    // could be written here than were counted there, past the end of the arrays.
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[0][3] = curve.GetKey(0).value;
        endTimes[0] = curve.GetKey(0).time;
        count = 1;
    }
    // Keys at 0.2, 0.6 and 1 give a lead-in ending at 0.2 and two Hermite segments ending at 0.6
    // and 1, so count reaches 3 with no tail.
    for (int i = 0; i + 1 < n; ++i, ++count)
    {
        SegmentCubic(curve, i, i + 1, segments[count]);
        endTimes[count] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        segments[count][3] = curve.GetKey(n - 1).value;
        ++count;
    }
    segmentCount = count;
    // The last segment, whether a tail or a Hermite one, has its end moved out to 1.01.
    endTimes[count - 1] = 1.01f;
    for (int i = 0; i < count; ++i)
        for (float& c : segments[i])
            c *= scalar;
    return true;
}

void PolynomialCurve::CalculateIntegralOffsets()
{
    // Each offset is the area under all earlier segments, so evaluation needs only one segment. It
    // divides by 4, 3 and 2 itself and so must run while the coefficients are still those of the
    // plain curve.
    integralOffsets[0] = 0.0f;
    float start = 0.0f;
    for (int i = 0; i + 1 < segmentCount; ++i)
    {
        const float* c = segments[i];
        const float d = endTimes[i] - start;
        integralOffsets[i + 1] = integralOffsets[i] + d * (c[3] + d * (c[2] * 0.5f + d * (c[1] / 3.0f + d * c[0] * 0.25f)));
        start = endTimes[i];
    }
}

void PolynomialCurve::CalculateDoubleIntegralOffsets()
{
    // Unlike the first offsets, these expect coefficients already scaled by DoubleIntegrate, and
    // they read integralOffsets, so they have to be computed last.
    doubleIntegralOffsets[0] = 0.0f;
    float start = 0.0f;
    for (int i = 0; i + 1 < segmentCount; ++i)
    {
        const float* c = segments[i];
        const float d = std::fmax(endTimes[i] - start, 0.0f);
        // Over a segment of length d the double integral grows by the area gathered before it
        // times d, plus the segment's own double integral.
        doubleIntegralOffsets[i + 1] =
            doubleIntegralOffsets[i] + integralOffsets[i] * d + d * d * (c[3] + d * (c[2] + d * (c[1] + d * c[0])));
        start = endTimes[i];
    }
}

void PolynomialCurve::Integrate()
{
    // Offsets come before scaling, since CalculateIntegralOffsets reads the unscaled coefficients.
    CalculateIntegralOffsets();
    for (int i = 0; i < segmentCount; ++i)
        ScaleSegment(segments[i], 0.25f, 1.0f / 3.0f, 0.5f, 1.0f);
}

void PolynomialCurve::DoubleIntegrate()
{
    // The order matters: first offsets from the plain coefficients, then the scaling, then second
    // offsets from the scaled ones.
    CalculateIntegralOffsets();
    for (int i = 0; i < segmentCount; ++i)
        ScaleSegment(segments[i], 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.5f);
    CalculateDoubleIntegralOffsets();
}

// The segment a time falls in (the first whose end is not below it) and the time since its
// start; false past every segment.
static bool FindSegment(const PolynomialCurve& form, float t, int& index, float& local)
{
    float start = 0.0f;
    for (int i = 0; i < form.segmentCount; ++i)
    {
        // An end time belongs to the segment it closes. FindIntegralRange relies on this when it
        // evaluates exactly at endTimes[i]. On failure index and local are left untouched.
        if (form.endTimes[i] >= t)
        {
            index = i;
            local = t - start;
            return true;
        }
        start = form.endTimes[i];
    }
    return false;
}

Float4 PolynomialCurve::EvaluateIntegral(const Float4& t) const
{
    Float4 out;
    for (int k = 0; k < 4; ++k)
    {
        int i;
        float u;
        out[k] = FindSegment(*this, t[k], i, u) ? integralOffsets[i] + IntegralAt(segments[i], u) : 1.0f;
    }
    return out;
}

Float4 PolynomialCurve::EvaluateDoubleIntegral(const Float4& t) const
{
    // Past every segment: 1 when all four times are; otherwise such a time continues the last
    // segment.
    bool anyInside = false;
    for (int k = 0; k < 4; ++k)
        anyInside = anyInside || t[k] <= endTimes[segmentCount - 1];
    Float4 out(1.0f);
    if (!anyInside)
        return out;
    for (int k = 0; k < 4; ++k)
    {
        // Preset to the last segment and the time since its start. FindSegment overwrites both
        // only when it finds a segment, so a time past the end extrapolates from here.
        int i = segmentCount - 1;
        float u = t[k] - (i > 0 ? endTimes[i - 1] : 0.0f);
        FindSegment(*this, t[k], i, u);
        out[k] = doubleIntegralOffsets[i] + integralOffsets[i] * u + u * IntegralAt(segments[i], u);
    }
    return out;
}

MinMaxRange PolynomialCurve::FindIntegralRange() const
{
    MinMaxRange range{0.0f, 0.0f};
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        const float* c = segments[i];
        float roots[3];
        // As in OptimizedCurve::FindIntegralRange, the factors recover the curve's own cubic,
        // whose zeros are the integral's turning points.
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        for (int r = 0; r < count; ++r)
        {
            const float t = start + roots[r];
            if (start <= t && t < endTimes[i])
                Widen(range.min, range.max, EvaluateIntegral(Float4(t))[0]);
        }
        Widen(range.min, range.max, EvaluateIntegral(Float4(endTimes[i]))[0]);
        start = endTimes[i];
    }
    return range;
}

// Both forms are integrated even when they started equal, because min is a separate copy and not a
// reference to max.
void OptimizedCurvePair::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void OptimizedCurvePair::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

void PolynomialCurvePair::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void PolynomialCurvePair::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    // Too small a cubic term would make the divisions by it below unstable, so the equation is
    // solved as a quadratic, and as a line if b is tiny too.
    if (std::fabs(static_cast<double>(a)) < static_cast<double>(1e-4f))
    {
        if (std::fabs(b) < 1e-5f)
        {
            // With no usable linear term only a constant is left, and no root is reported, even
            // when that constant is 0.
            if (std::fabs(c) > 1e-5f)
            {
                roots[0] = -d / c;
                return 1;
            }
            return 0;
        }
        const float disc = c * c - 4.0f * b * d;
        if (disc < 0.0f)
            return 0;
        const float s = std::sqrt(disc);
        roots[0] = (s - c) / (2.0f * b);
        roots[1] = (-s - c) / (2.0f * b);
        return 2;
    }
    const double ca = c / static_cast<double>(a);
    // Dividing by a and substituting x = y - p removes the square term, leaving y^3 + 3 q3 y + 2 r
    // = 0. The sign of disc then tells one real root (positive) from three.
    const double p = b / static_cast<double>(a) / 3.0;
    const double q3 = ca / 3.0 - p * p;
    const double r = d / static_cast<double>(a) * 0.5 + (p * p * p - ca * p * 0.5);
    const double disc = q3 * q3 * q3 + r * r;
    double root;
    if (disc > 0.0)
    {
        const double sq = std::sqrt(disc);
        double s = sq - r;
        if (s == 0.0)
            s = -sq - r;  // the other cube root of the pair: the first is 0 only when q3 is
        const double m = std::copysign(std::pow(std::fabs(s), 1.0 / 3.0), s);
        // Cardano's formula: with m^3 = sqrt(disc) - r, the root of the reduced cubic is m - q3 /
        // m, and subtracting p returns to x.
        root = m - p - q3 / m;
    }
    else
    {
        // Three real roots, found by the cosine form. For x^3 - 6x^2 + 11x - 6, p is -2, q3 is
        // -1/3 and r is 0, so theta is a quarter turn, scale is about 1.155, and the largest
        // candidate, 1, minus p gives the root 3.
        const double h = std::sqrt(-q3 * q3 * q3);
        if (h == 0.0)
            root = -p;  // a triple root, where the trigonometric form would divide by zero
        else
        {
            // Rounding may carry -r / h a little past [-1, 1], where acos has no value.
            const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, -r / h)));
            const double m = std::pow(h, 1.0 / 3.0);
            const double scale = m - q3 / m;
            const double twoPi = 6.2831854820251465, fourPi = 12.566370964050293;
            const double c0 = scale * std::cos(theta / 3.0);
            const double c1 = scale * std::cos((theta + twoPi) / 3.0);
            const double c2 = scale * std::cos((theta + fourPi) / 3.0);
            root = std::fmax(c0, std::fmax(c1, c2)) - p;
        }
    }
    const float x = static_cast<float>(root);
    roots[0] = x;
    // Dividing the cubic by (x - root) leaves a x^2 + qb x + qc. In the example above qb is -3 and
    // qc is 2, which gives the other roots 2 and 1. A repeated root is reported more than once.
    const float qb = x * a + b;
    const float qc = x * b + c + x * x * a;
    const float qd = qb * qb - 4.0f * a * qc;
    if (qd < 0.0f)
        return 1;
    const float s = std::sqrt(qd);
    roots[1] = (s - qb) / (2.0f * a);
    roots[2] = (-s - qb) / (2.0f * a);
    return 3;
}

MinMaxCurve::~MinMaxCurve() { ReleaseHolders(); }

// The holder pointers get their null member initializers before the body runs, so the assignment
// starts from a value without curves.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other) { *this = other; }

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this == &other)
        return *this;
    minMaxState = other.minMaxState;
    flags = other.flags;
    minScalar = other.minScalar;
    scalar = other.scalar;
    // A deep copy: each value owns its holders. The polynomial form is copied with the keys, so
    // the copied optimized flag is valid without a rebuild.
    if (other.m_MaxCurve != nullptr)
        MaxHolder() = *other.m_MaxCurve;
    if (other.m_MinCurve != nullptr)
        MinHolder() = *other.m_MinCurve;
    return *this;
}

void MinMaxCurve::ReleaseHolders()
{
    if (m_MinCurve != nullptr)
        VEXRA_DELETE(m_MinCurve, MemLabel::Particles);
    if (m_MaxCurve != nullptr)
        VEXRA_DELETE(m_MaxCurve, MemLabel::Particles);
    m_MinCurve = m_MaxCurve = nullptr;
}

void MinMaxCurve::FlattenCurve(CurveHolder& holder, float value)
{
    // The keys hold only 0 or 1 because evaluation multiplies by scalar. A scalar of 5 gives a
    // flat curve of 1 that evaluates to 5; storing 5 in the keys would give 25.
    const float v = std::fabs(value) > 1e-6f ? 1.0f : 0.0f;
    const Keyframe keys[2] = {Keyframe(0.0f, v), Keyframe(1.0f, v)};
    holder.curve.Assign(keys, keys + 2);
}

CurveHolder& MinMaxCurve::MaxHolder()
{
    if (m_MaxCurve == nullptr)
    {
        m_MaxCurve = VEXRA_NEW(CurveHolder, MemLabel::Particles)();
        FlattenCurve(*m_MaxCurve, scalar);
    }
    return *m_MaxCurve;
}

CurveHolder& MinMaxCurve::MinHolder()
{
    if (m_MinCurve == nullptr)
    {
        m_MinCurve = VEXRA_NEW(CurveHolder, MemLabel::Particles)();
        FlattenCurve(*m_MinCurve, minScalar);
    }
    return *m_MinCurve;
}

bool MinMaxCurve::SetScalarAndMode(MinMaxCurveState mode, float value)
{
    minMaxState = mode;
    // The flag is dropped first, since the changes below make the polynomial forms stale; the
    // rebuild at the end decides it anew.
    flags &= static_cast<uint8_t>(~kOptimizedFlag);
    minScalar = scalar = value;
    if (m_MinCurve != nullptr)
        FlattenCurve(*m_MinCurve, minScalar);
    if (m_MaxCurve != nullptr)
        FlattenCurve(*m_MaxCurve, scalar);
    if (IsCurveMode())
    {
        // The slopes of 1 on the inner sides make the segment a straight line from 0 to 1, which
        // the scalar stretches to 0 .. value.
        const Keyframe ramp[2] = {Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 0.0f)};
        MaxHolder().curve.Assign(ramp, ramp + 2);
        if (mode == kMinMaxTwoCurves)
            MinHolder().curve.Assign(ramp, ramp + 2);
    }
    return BuildOptimizedCurves();
}

bool MinMaxCurve::BuildOptimizedCurves()
{
    bool built = false;
    if (IsCurveMode())
    {
        // MaxHolder creates a missing curve, so after this call a curve mode has the holders that
        // EvaluateFour dereferences.
        CurveHolder& max = MaxHolder();
        built = max.optimized.Build(max.curve, scalar);
        if (minMaxState == kMinMaxTwoCurves)
        {
            CurveHolder& min = MinHolder();
            // One flag covers both curves. If the max curve does not fit, the min form is not
            // rebuilt and may be stale, but with the flag cleared EvaluateFour does not read it.
            built = built && min.optimized.Build(min.curve, scalar);
        }
    }
    // Constant modes also end up with the flag cleared and return false, which is not an error
    // there.
    flags = static_cast<uint8_t>(built ? (flags | kOptimizedFlag) : (flags & ~kOptimizedFlag));
    return built;
}

Float4 MinMaxCurve::EvaluateFour(const Float4& t, const Float4& r) const
{
    switch (minMaxState)
    {
    case kMinMaxConstant:
        return Float4(scalar);
    case kMinMaxTwoConstants:
        // With minScalar 2 and scalar 6, a random of 0.25 gives 2 + 0.25 * 4 = 3. Time plays no
        // part.
        return Float4(minScalar) + r * Float4(scalar - minScalar);
    default:
        break;
    }
    if (IsOptimized())
    {
        const Float4 upper = m_MaxCurve->optimized.Evaluate(t);
        if (minMaxState == kMinMaxCurve)
            return upper;
        const Float4 lower = m_MinCurve->optimized.Evaluate(t);
        // One random places the particle between the two curves, so a caller passing the same
        // random at each time keeps it at the same relative height.
        return lower + r * (upper - lower);
    }
    // The keyed curves with caches of our own: the curves' caches belong to no thread.
    Float4 upper, lower;
    for (int i = 0; i < 4; ++i)
    {
        AnimationCurve::Cache cache;
        // The keys are unscaled, so the multiplier is applied here, unlike in the optimized
        // branch. The min curve uses the same scalar; minScalar belongs to the two-constant mode.
        upper[i] = m_MaxCurve->curve.Evaluate(t[i], &cache) * scalar;
    }
    if (minMaxState == kMinMaxCurve)
        return upper;
    for (int i = 0; i < 4; ++i)
    {
        AnimationCurve::Cache cache;
        lower[i] = m_MinCurve->curve.Evaluate(t[i], &cache) * scalar;
    }
    return lower + r * (upper - lower);
}

void MinMaxCurve::EvaluateFour(const float times[4], const float randoms[4], float out[4]) const
{
    EvaluateFour(Float4::Load(times), Float4::Load(randoms)).Store(out);
}

float MinMaxCurve::Evaluate(float time, float random) const
{
    // Goes through the four-lane path and reads one lane, so a single evaluation follows the same
    // rules as a group.
    return EvaluateFour(Float4(time), Float4(random))[0];
}

MinMaxRange MinMaxCurve::FindMinMax() const
{
    switch (minMaxState)
    {
    case kMinMaxTwoConstants:
        return OrderedPair(minScalar, scalar);
    case kMinMaxConstant:
        return scalar > 0.0f ? MinMaxRange{0.0f, scalar} : MinMaxRange{scalar, 0.0f};
    default:
        break;
    }
    // An inverted range marks "nothing seen yet". If no curve has a key it stays inverted and is
    // turned into 0 .. 0 below.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    if (m_MaxCurve != nullptr)
        WidenByCurve(m_MaxCurve->curve, lo, hi);
    if (minMaxState == kMinMaxTwoCurves && m_MinCurve != nullptr)
        WidenByCurve(m_MinCurve->curve, lo, hi);
    if (lo > hi)
        lo = hi = 0.0f;
    // A negative scalar turns the pair over; the range stays ordered.
    return OrderedPair(lo * scalar, hi * scalar);
}

MinMaxRange MinMaxCurve::FindIntegralRange() const
{
    if (!IsCurveMode())
        return FindMinMax();
    if (IsOptimized())
    {
        OptimizedCurvePair pair;
        // Integrate overwrites coefficients, so it works on a local pair; the holder's form must
        // remain the plain curve for evaluation.
        CopyOptimizedCurves(pair);
        pair.Integrate();
        return Combine(pair.max.FindIntegralRange(), pair.min.FindIntegralRange());
    }
    PolynomialCurvePair pair;
    BuildPolynomialCurves(pair);
    pair.Integrate();
    return Combine(pair.max.FindIntegralRange(), pair.min.FindIntegralRange());
}

MinMaxRange MinMaxCurve::FindDoubleIntegralRange() const
{
    switch (minMaxState)
    {
    case kMinMaxTwoConstants:
        return OrderedPair(0.5f * minScalar, 0.5f * scalar);
    case kMinMaxConstant:
        // Integrating a constant c twice gives c * t^2 / 2, which runs from 0 to half of c as t
        // goes from 0 to 1.
        return scalar > 0.0f ? MinMaxRange{0.0f, 0.5f * scalar} : MinMaxRange{0.5f * scalar, 0.0f};
    default:
        break;
    }
    if (IsOptimized())
    {
        OptimizedCurvePair pair;
        CopyOptimizedCurves(pair);
        pair.DoubleIntegrate();
        return Combine(SampleDoubleIntegral(pair.max), SampleDoubleIntegral(pair.min));
    }
    PolynomialCurvePair pair;
    BuildPolynomialCurves(pair);
    pair.DoubleIntegrate();
    return Combine(SampleDoubleIntegral(pair.max), SampleDoubleIntegral(pair.min));
}

bool MinMaxCurve::SupportsPolynomialForm() const
{
    if (!IsCurveMode())
        return true;
    if (m_MaxCurve == nullptr || !PolynomialCurve::CanBuild(m_MaxCurve->curve))
        return false;
    return minMaxState != kMinMaxTwoCurves || (m_MinCurve != nullptr && PolynomialCurve::CanBuild(m_MinCurve->curve));
}

void MinMaxCurve::CopyOptimizedCurves(OptimizedCurvePair& out) const
{
    VEXRA_ASSERT(IsOptimized() && m_MaxCurve != nullptr);
    out.max = m_MaxCurve->optimized;
    // Filling min with the max form lets callers handle both halves alike in either curve mode;
    // the combined range is then just that of max.
    out.min = minMaxState == kMinMaxTwoCurves && m_MinCurve != nullptr ? m_MinCurve->optimized : out.max;
}

void MinMaxCurve::BuildPolynomialCurves(PolynomialCurvePair& out) const
{
    VEXRA_ASSERT(IsCurveMode() && m_MaxCurve != nullptr);
    out.max.Build(m_MaxCurve->curve, scalar);
    if (minMaxState == kMinMaxTwoCurves && m_MinCurve != nullptr)
        out.min.Build(m_MinCurve->curve, scalar);
    else
        out.min = out.max;
}

void MinMaxCurve::RepairCurves()
{
    for (CurveHolder* holder : {m_MaxCurve, m_MinCurve})
    {
        if (holder == nullptr)
            continue;
        AnimationCurve& curve = holder->curve;
        curve.RemoveInvalidKeys();
        // The keys are edited directly, so the curve cannot notice the changes itself; hence the
        // InvalidateCache call after the edits.
        auto& keys = curve.GetKeys();
        bool ordered = true;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (!std::isfinite(keys[i].inSlope))
                keys[i].inSlope = 0.0f;
            if (!std::isfinite(keys[i].outSlope))
                keys[i].outSlope = 0.0f;
            if (i > 0 && keys[i].time < keys[i - 1].time)
                ordered = false;
        }
        // The sort is stable so that keys sharing a time keep their relative order, and with it
        // the direction of the step between them.
        if (!ordered)
            std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
        curve.InvalidateCache();
    }
}

void MinMaxCurve::FromScripting(const ScriptingMinMaxCurve& managed, const ManagedCurveAccess& access)
{
    auto copyInto = [&](CurveHolder& holder, void* reference) {
        const AnimationCurve* native = reference != nullptr ? access.nativeOf(reference) : nullptr;
        if (native != nullptr)
            holder.curve = *native;
        else
        {
            const Keyframe single(0.0f, 1.0f);
            holder.curve.Assign(&single, &single + 1);
        }
    };
    // The range is tested on the wide integer before narrowing: 65537 cast to 16 bits would become
    // 1 and pass for a curve.
    const bool known = managed.mode >= kMinMaxConstant && managed.mode <= kMinMaxTwoConstants;
    minMaxState = known ? static_cast<uint16_t>(managed.mode) : static_cast<uint16_t>(kMinMaxConstant);
    switch (minMaxState)
    {
    case kMinMaxTwoCurves:
        copyInto(MinHolder(), managed.curveMin);
        copyInto(MaxHolder(), managed.curveMax);
        scalar = managed.curveMultiplier;
        break;
    case kMinMaxCurve:
        copyInto(MaxHolder(), managed.curveMax);
        scalar = managed.curveMultiplier;
        break;
    case kMinMaxTwoConstants:
        minScalar = managed.constantMin;
        scalar = managed.constantMax;
        break;
    default:
        scalar = managed.constantMax;
        break;
    }
    // Repair has to come before the rebuild, because the polynomial forms are computed from the
    // keys and slopes as they stand at that moment.
    RepairCurves();
    BuildOptimizedCurves();
}

void MinMaxCurve::ToScripting(ScriptingMinMaxCurve& managed, const ManagedCurveAccess& access) const
{
    managed.mode = minMaxState;
    switch (minMaxState)
    {
    case kMinMaxTwoConstants:
        managed.constantMin = minScalar;
        managed.constantMax = scalar;
        break;
    case kMinMaxConstant:
        managed.constantMin = 0.0f;
        managed.constantMax = scalar;
        break;
    default:
    {
        // A mode set without its curves (the field is public) hands out the one-key curve the
        // managed side would have given.
        const Keyframe single(0.0f, 1.0f);
        AnimationCurve fallback(MemLabel::Particles);
        fallback.Assign(&single, &single + 1);
        managed.curveMultiplier = scalar;
        managed.curveMax = access.create(m_MaxCurve != nullptr ? m_MaxCurve->curve : fallback);
        if (minMaxState == kMinMaxTwoCurves)
            managed.curveMin = access.create(m_MinCurve != nullptr ? m_MinCurve->curve : fallback);
        break;
    }
    }
}

void MinMaxCurve::ClampScalars(float lo, float hi, float fallback)
{
    if (minMaxState > kMinMaxTwoConstants)
        minMaxState = kMinMaxConstant;
    // NaN is tested first because fmax ignores a NaN operand and would return lo instead of the
    // fallback.
    auto clamp = [&](float v) { return std::isnan(v) ? fallback : std::fmin(std::fmax(v, lo), hi); };
    scalar = clamp(scalar);
    minScalar = clamp(minScalar);
    RepairCurves();
    BuildOptimizedCurves();
}

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    // The mode takes two bytes, so the stream is padded before the floats that follow.
    transfer.Align();
    if (transfer.IsReading() && minMaxState > kMinMaxTwoConstants)
        minMaxState = kMinMaxConstant;
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(minScalar, "minScalar");
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1) && minMaxState == kMinMaxTwoConstants)
    {
        // Older data kept the two constants in the first keys of its curves.
        const float stored = scalar;
        AnimationCurve legacy = DefaultCurve();
        transfer.Transfer(legacy, "minCurve");
        minScalar = legacy.GetKeyCount() > 0 ? legacy.GetKey(0).value * stored : 0.0f;
        legacy = DefaultCurve();
        transfer.Transfer(legacy, "maxCurve");
        scalar = legacy.GetKeyCount() > 0 ? legacy.GetKey(0).value * stored : 0.0f;
        BuildOptimizedCurves();
        return;
    }
    // Decided after the mode has been read and checked, so when reading, holders are created for
    // the loaded mode and not the previous one.
    const bool usesMax = IsCurveMode();
    const bool usesMin = minMaxState == kMinMaxTwoCurves;
    if (usesMax)
        transfer.Transfer(MaxHolder().curve, "maxCurve");
    else
    {
        // The field is transferred even when the mode has no use for it, so the stored layout is
        // the same in each mode. When reading, the data goes into this temporary and is dropped.
        AnimationCurve unused = DefaultCurve();
        transfer.Transfer(unused, "maxCurve");
    }
    if (usesMin)
        transfer.Transfer(MinHolder().curve, "minCurve");
    else
    {
        AnimationCurve unused = DefaultCurve();
        transfer.Transfer(unused, "minCurve");
    }
    if (transfer.IsReading())
    {
        // Only reading brings in new keys; a write leaves the forms and the flag as they are.
        RepairCurves();
        BuildOptimizedCurves();
    }
}

// The template's body is in this source file, so each transfer kind used elsewhere needs an
// instantiation here to link.
template void MinMaxCurve::Transfer(StreamedBinaryWrite&);
template void MinMaxCurve::Transfer(StreamedBinaryRead&);
template void MinMaxCurve::Transfer(RemapPPtrTransfer&);
template void MinMaxCurve::Transfer(TypeTreeBuilder&);
template void MinMaxCurve::Transfer(CheckedBinaryReader&);

float RandomFromSeed(uint32_t seed, uint32_t salt)
{
    // A new generator per call keeps no state between calls, so the result depends only on the two
    // arguments and not on call order or thread.
    Rand r(seed + salt);
    return r.GetFloat();
}

Float4 RandomFromSeeds(const uint32_t seeds[4], uint32_t salt)
{
    Float4 out;
    // Each lane matches what RandomFromSeed gives for that seed alone, so grouping particles in
    // fours does not change their values.
    for (int i = 0; i < 4; ++i)
        out[i] = RandomFromSeed(seeds[i], salt);
    return out;
}
