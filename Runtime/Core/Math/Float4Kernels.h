#pragma once
// Reciprocals and reciprocal square roots of Float4 lanes for kernels that must give the same
// bytes on every processor: an estimate refined by two Newton–Raphson steps, y' = y·(2 − x·y)
// and y' = y·(1.5 − 0.5·x·y·y). The estimate is computed from the float's bits (an exponent
// trick sharpened by a fixed number of Newton steps, about 12 bits good), not by the processor's
// own estimate instructions, whose results differ between vendors. The SSE path runs the same
// operations in the same order, so both paths give identical bytes (no fused multiply-add).
//
// A zero lane gives +infinity (−infinity for −0), as a hardware estimate would; the reciprocal
// square root of a negative lane is not a number.
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/Core/Math/Float4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace float4kernels
{
inline float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline uint32_t ToBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float ReciprocalLane(float x)
{
    if (x == 0.0f)
        return (ToBits(x) >> 31) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    float y = FromBits(0x7EF311C7u - ToBits(x));
    // Estimate: two sharpening steps bring the exponent trick to about 12 bits.
    for (int i = 0; i < 4; ++i)
        y = y * (2.0f - x * y);
    return y;
}

inline float RSqrtLane(float x)
{
    if (x == 0.0f)
        return (ToBits(x) >> 31) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (x < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    float y = FromBits(0x5F375A86u - (ToBits(x) >> 1));
    const float half = 0.5f * x;
    // One sharpening step for the estimate, then the two refinements.
    for (int i = 0; i < 3; ++i)
        y = y * (1.5f - half * y * y);
    return y;
}
}  // namespace float4kernels

inline Float4 ReciprocalPortable(const Float4& x)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = float4kernels::ReciprocalLane(x.v[i]);
    return r;
}

inline Float4 RSqrtPortable(const Float4& x)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = float4kernels::RSqrtLane(x.v[i]);
    return r;
}

#if defined(__SSE2__)
inline Float4 ReciprocalSSE(const Float4& value)
{
    const __m128 x = _mm_load_ps(value.v);
    __m128 y = _mm_castsi128_ps(_mm_sub_epi32(_mm_set1_epi32(0x7EF311C7), _mm_castps_si128(x)));
    const __m128 two = _mm_set1_ps(2.0f);
    for (int i = 0; i < 4; ++i)
        y = _mm_mul_ps(y, _mm_sub_ps(two, _mm_mul_ps(x, y)));
    const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    const __m128 signedInf = _mm_or_ps(_mm_and_ps(x, _mm_set1_ps(-0.0f)), _mm_set1_ps(std::numeric_limits<float>::infinity()));
    Float4 r;
    _mm_store_ps(r.v, _mm_or_ps(_mm_and_ps(zero, signedInf), _mm_andnot_ps(zero, y)));
    return r;
}

inline Float4 RSqrtSSE(const Float4& value)
{
    const __m128 x = _mm_load_ps(value.v);
    __m128 y = _mm_castsi128_ps(_mm_sub_epi32(_mm_set1_epi32(0x5F375A86), _mm_srli_epi32(_mm_castps_si128(x), 1)));
    const __m128 half = _mm_mul_ps(_mm_set1_ps(0.5f), x);
    const __m128 threeHalves = _mm_set1_ps(1.5f);
    for (int i = 0; i < 3; ++i)
        y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, y), y)));
    const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    const __m128 negative = _mm_cmplt_ps(x, _mm_setzero_ps());
    const __m128 signedInf = _mm_or_ps(_mm_and_ps(x, _mm_set1_ps(-0.0f)), _mm_set1_ps(std::numeric_limits<float>::infinity()));
    __m128 out = _mm_or_ps(_mm_and_ps(zero, signedInf), _mm_andnot_ps(zero, y));
    out = _mm_or_ps(_mm_and_ps(negative, _mm_set1_ps(std::numeric_limits<float>::quiet_NaN())), _mm_andnot_ps(negative, out));
    Float4 r;
    _mm_store_ps(r.v, out);
    return r;
}
#endif

inline Float4 Reciprocal(const Float4& x)
{
#if defined(__SSE2__)
    return ReciprocalSSE(x);
#else
    return ReciprocalPortable(x);
#endif
}

inline Float4 RSqrt(const Float4& x)
{
#if defined(__SSE2__)
    return RSqrtSSE(x);
#else
    return RSqrtPortable(x);
#endif
}
