#pragma once
// The quaternion and vector arithmetic of the skeleton kernels (Skeleton.h), in single precision
// on the four-float value records, and the fast polynomial functions they use in place of library
// calls. Quaternions are (x, y, z, w), w the scalar part; rotate uses the matrix columns of the
// quaternion as given (not normalized). Normalizing and reciprocals use Float4Kernels.h, so
// every processor gives the same bytes.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/Core/Math/Float4Kernels.h"

namespace orvane::bone
{
using math::float3;
using math::float4;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;

inline float3 Add(const float3& a, const float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float3 Sub(const float3& a, const float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float3 Mul(const float3& a, const float3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float3 Scale(const float3& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float3 Cross(const float3& a, const float3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// Square root of a length; 0 stays 0.
inline float Length(const float3& a) { return std::sqrt(Dot(a, a)); }

[[gnu::always_inline]] inline float4 QMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline float4 QConj(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }
inline float QDot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float4 QAdd(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 QSub(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 QScale(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 QNeg(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }

// One lane of the Float4 kernels (the same bytes as their four-wide forms, without filling a
// vector for a single value).
inline float RSqrt(float x) { return float4kernels::RSqrtLane(x); }
inline float Reciprocal(float x) { return float4kernels::ReciprocalLane(x); }

// q / |q| over all four components (a zero quaternion gives no number).
[[gnu::always_inline]] inline float4 Normalize(const float4& q) { return QScale(q, RSqrt(QDot(q, q))); }
// As Normalize, but a quaternion of (nearly) zero length gives the identity: for shortest arcs
// between degenerate directions, where no turn is the only meaningful answer.
inline float4 NormalizeOrIdentity(const float4& q)
{
    const float d = QDot(q, q);
    if (!(d > 1e-30f))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    return QScale(q, RSqrt(d));
}
inline float3 Normalize(const float3& v) { return Scale(v, RSqrt(Dot(v, v))); }

// R(q)·v from the matrix columns of q.
inline float3 Rotate(const float4& q, const float3& v)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float3 c0{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f};
    const float3 c1{2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f};
    const float3 c2{2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f};
    return {c0.x * v.x + c1.x * v.y + c2.x * v.z, c0.y * v.x + c1.y * v.y + c2.y * v.z, c0.z * v.x + c1.z * v.y + c2.z * v.z, 0.0f};
}

// The shortest-arc rotation turning u onto v, not normalized.
inline float4 FromTo(const float3& u, const float3& v)
{
    const float3 c = Cross(u, v);
    return {c.x, c.y, c.z, Dot(u, v) + std::sqrt(Dot(u, u) * Dot(v, v))};
}

inline bool SignBit(float x) { return std::signbit(x); }
inline float CopySign(float magnitude, float sign) { return std::copysign(magnitude, sign); }

// Polynomial arc tangent of |t| ≤ 1, mirrored for larger magnitudes.
inline float FastAtan(float t)
{
    float a = std::fabs(t);
    const bool large = a > 1.0f;
    if (large)
        a = 1.0f / a;
    const float a2 = a * a;
    float p = 0.007862508f;
    p = p * a2 - 0.037013143f;
    p = p * a2 + 0.08387136f;
    p = p * a2 - 0.13487266f;
    p = p * a2 + 0.19881524f;
    p = p * a2 - 0.3332646f;
    p = p * a2 + 0.99999946f;
    p *= a;
    if (large)
        p = kHalfPi - p;
    return CopySign(p, t);
}

inline float FastAtan2(float n, float d)
{
    if (n == 0.0f && d == 0.0f)
        return SignBit(d) ? CopySign(kPi, n) : CopySign(0.0f, n);
    float a = FastAtan(std::fabs(n / d));
    if (SignBit(d))
        a = kPi - a;
    return CopySign(a, n);
}

inline float FastAsin(float s)
{
    const float r = 1.0f - s * s;
    const float root = r > 0.0f ? std::sqrt(r) : 0.0f;
    return CopySign(FastAtan(std::fabs(s) / root), s);
}

// acos of x in [−1, 1] through the arc tangent: a zero x gives π/2.
inline float FastAcos(float x)
{
    const float r = 1.0f - x * x;
    const float root = r > 0.0f ? std::sqrt(r) : 0.0f;
    float a = FastAtan(std::fabs(root / x));
    if (SignBit(x))
        a = kPi - a;
    return a;
}

// Nearest integer, ties to even, by adding and removing 2^23 with the argument's sign.
inline float NearestInteger(float x)
{
    const float big = CopySign(8388608.0f, x);
    volatile float sum = x + big;
    return sum - big;
}

inline float SinPolynomial(float u)
{
    const float u2 = u * u;
    const float u4 = u2 * u2;
    return u * (6.283185f - 41.34166f * u2 + u4 * (81.60182f - 76.56862f * u2) + 39.657032f * (u4 * u4));
}

inline float FastCos(float x)
{
    const float h = x * 0.15915494f;
    return SinPolynomial(0.25f - std::fabs(h - NearestInteger(h)));
}

inline float FastSin(float x)
{
    const float h = x * 0.15915494f - 0.25f;
    return SinPolynomial(0.25f - std::fabs(h - NearestInteger(h)));
}

// (1 − w)^4 through fast log2 and exp2, for w in [0, 1].
inline float FastPow4OneMinus(float w)
{
    const float x = 1.0f - w;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const int e = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, 4);
    m -= 1.0f;
    float p = 4.0f * (static_cast<float>(e) + m * (1.4379071f + m * (-0.6322882f + 0.19438113f * m)));
    if (p < -127.0f)
        p = -127.0f;
    const float whole = std::floor(p);
    const float f = p - whole;
    const int exponent = static_cast<int>(whole) + 127;
    if (exponent <= 0)
        return 0.0f;
    const uint32_t powerBits = static_cast<uint32_t>(exponent) << 23;
    float power;
    std::memcpy(&power, &powerBits, 4);
    return power * (1.0f + f * (0.6822701f + 0.31772992f * f));
}
}  // namespace orvane::bone
