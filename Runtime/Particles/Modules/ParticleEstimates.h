#pragma once
// The estimate forms of the particle modules' square roots and reciprocals: the processor's
// estimate refined by two Newton-Raphson steps. They give the same bits on every thread of one
// machine (the emitters and the wind pull take them instead of library calls).
#include <immintrin.h>

// 1 / sqrt(x).
inline float ParticleRsqrt(float x)
{
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return r;
}

// The same four lanes at a time (the same estimate and steps per lane, so the same bits).
inline __m128 ParticleRsqrt4(__m128 x)
{
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    __m128 r = _mm_rsqrt_ps(x);
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, x), r), r)));
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, x), r), r)));
    return r;
}

// sqrt(x) as x / sqrt(x); 0 for 0 (and for anything not above 0).
inline float ParticleSqrt(float x) { return x > 0.0f ? x * ParticleRsqrt(x) : 0.0f; }

// 1 / x; of 0 the raw estimate (infinity).
inline float ParticleReciprocal(float x)
{
    const float e = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    if (x == 0.0f)
        return e;
    float r = e;
    r = r * (2.0f - x * r);
    r = r * (2.0f - x * r);
    return r;
}
