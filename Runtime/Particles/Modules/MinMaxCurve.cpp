#include "Runtime/Particles/Modules/MinMaxCurve.h"

#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Random.h"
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
    Widen(lo, hi, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        SegmentCubic(curve, i, i + 1, c);
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        const float a3 = 3.0f * c[0], b2 = 2.0f * c[1];
        float roots[2];
        int count = 0;
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[count++] = -c[2] / b2;
        }
        else
        {
            const float disc = b2 * b2 - 4.0f * a3 * c[2];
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

bool PolynomialFits(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++segments;
    if (curve.GetKey(n - 1).time != 1.0f)
        ++segments;
    return segments <= 8;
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
    if (n <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool OptimizedCurve::Build(const AnimationCurve& curve, float scalar)
{
    if (!CanBuild(curve))
        return false;
    *this = OptimizedCurve();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segment0[3] = segment1[3] = curve.GetKey(0).value * scalar;
        return true;
    }
    SegmentCubic(curve, 0, 1, segment0);
    if (n == 3)
    {
        SegmentCubic(curve, 1, 2, segment1);
        split = curve.GetKey(1).time;
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            segment1[i] = segment0[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        segment0[i] *= scalar;
        segment1[i] *= scalar;
    }
    return true;
}

Float4 OptimizedCurve::Evaluate(const Float4& t) const
{
    const Float4 first = Horner3(t, segment0[0], segment0[1], segment0[2], segment0[3]);
    const Float4 second = Horner3(t - Float4(split), segment1[0], segment1[1], segment1[2], segment1[3]);
    return Float4::Select(t > Float4(split), second, first);
}

MinMaxCurve::~MinMaxCurve() { ReleaseHolders(); }

MinMaxCurve::MinMaxCurve(const MinMaxCurve& other) { *this = other; }

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this == &other)
        return *this;
    minMaxState = other.minMaxState;
    flags = other.flags;
    minScalar = other.minScalar;
    scalar = other.scalar;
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
    flags &= static_cast<uint8_t>(~kOptimizedFlag);
    minScalar = scalar = value;
    if (m_MinCurve != nullptr)
        FlattenCurve(*m_MinCurve, minScalar);
    if (m_MaxCurve != nullptr)
        FlattenCurve(*m_MaxCurve, scalar);
    if (IsCurveMode())
    {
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
        CurveHolder& max = MaxHolder();
        built = max.optimized.Build(max.curve, scalar);
        if (minMaxState == kMinMaxTwoCurves)
        {
            CurveHolder& min = MinHolder();
            built = built && min.optimized.Build(min.curve, scalar);
        }
    }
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
        return lower + r * (upper - lower);
    }
    // The keyed curves with caches of our own: the curves' caches belong to no thread.
    Float4 upper, lower;
    for (int i = 0; i < 4; ++i)
    {
        AnimationCurve::Cache cache;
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
    return EvaluateFour(Float4(time), Float4(random))[0];
}

void MinMaxCurve::GetRange(float& lowest, float& highest) const
{
    switch (minMaxState)
    {
    case kMinMaxTwoConstants:
        lowest = std::fmin(minScalar, scalar);
        highest = std::fmax(minScalar, scalar);
        return;
    case kMinMaxConstant:
        lowest = scalar > 0.0f ? 0.0f : scalar;
        highest = scalar > 0.0f ? scalar : 0.0f;
        return;
    default:
        break;
    }
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    if (m_MaxCurve != nullptr)
        WidenByCurve(m_MaxCurve->curve, lo, hi);
    if (minMaxState == kMinMaxTwoCurves && m_MinCurve != nullptr)
        WidenByCurve(m_MinCurve->curve, lo, hi);
    if (lo > hi)
        lo = hi = 0.0f;
    lowest = lo * scalar;
    highest = hi * scalar;
    if (lowest > highest)
        std::swap(lowest, highest);
}

bool MinMaxCurve::IsIntegrable() const
{
    if (!IsCurveMode())
        return true;
    if (m_MaxCurve == nullptr || !PolynomialFits(m_MaxCurve->curve))
        return false;
    return minMaxState != kMinMaxTwoCurves || (m_MinCurve != nullptr && PolynomialFits(m_MinCurve->curve));
}

void MinMaxCurve::ClampScalars(float lo, float hi, float fallback)
{
    if (minMaxState > kMinMaxTwoConstants)
        minMaxState = kMinMaxConstant;
    auto clamp = [&](float v) { return std::isnan(v) ? fallback : std::fmin(std::fmax(v, lo), hi); };
    scalar = clamp(scalar);
    minScalar = clamp(minScalar);
    BuildOptimizedCurves();
}

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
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
    const bool usesMax = IsCurveMode();
    const bool usesMin = minMaxState == kMinMaxTwoCurves;
    if (usesMax)
        transfer.Transfer(MaxHolder().curve, "maxCurve");
    else
    {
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
        if (usesMax)
            MaxHolder().curve.RemoveInvalidKeys();
        if (usesMin)
            MinHolder().curve.RemoveInvalidKeys();
        BuildOptimizedCurves();
    }
}

template void MinMaxCurve::Transfer(StreamedBinaryWrite&);
template void MinMaxCurve::Transfer(StreamedBinaryRead&);
template void MinMaxCurve::Transfer(RemapPPtrTransfer&);
template void MinMaxCurve::Transfer(TypeTreeBuilder&);
template void MinMaxCurve::Transfer(CheckedBinaryReader&);

float RandomFromSeed(uint32_t seed, uint32_t salt)
{
    Rand r(seed + salt);
    return r.GetFloat();
}

Float4 RandomFromSeeds(const uint32_t seeds[4], uint32_t salt)
{
    Float4 out;
    for (int i = 0; i < 4; ++i)
        out[i] = RandomFromSeed(seeds[i], salt);
    return out;
}
