#pragma once
// The composition of a parent's global xform with a child's local one (t = pt + pq·(ps ⊙ lt),
// q = pq ⊗ lq, s = ps ⊙ ls), the inner step of the hierarchy kernels, in a portable and an SSE
// form that run the same operations in the same order (no fused multiply-add), so both give the
// same bytes. The rotation of a vector is v + w·u + qv × u with u = 2·(qv × v); the quaternion
// product sums the four scaled, sign-flipped shuffles of the right-hand side in lane order. The
// translation's fourth lane is 0 and the scale's is the product of the two.
#include <cstring>

#include "Runtime/AnimationEvaluation/AnimationMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::xformkernels
{
using math::float3;
using math::float4;
using math::xform;

inline xform ComposeXformPortable(const xform& p, const xform& l)
{
    const float qx = p.q.x, qy = p.q.y, qz = p.q.z, qw = p.q.w;
    const float vx = p.s.x * l.t.x, vy = p.s.y * l.t.y, vz = p.s.z * l.t.z;
    float ux = qy * vz - qz * vy, uy = qz * vx - qx * vz, uz = qx * vy - qy * vx;
    ux = ux + ux, uy = uy + uy, uz = uz + uz;
    const float cx = qy * uz - qz * uy, cy = qz * ux - qx * uz, cz = qx * uy - qy * ux;
    xform g;
    g.t = {p.t.x + ((vx + qw * ux) + cx), p.t.y + ((vy + qw * uy) + cy), p.t.z + ((vz + qw * uz) + cz), 0.0f};
    const float4& b = l.q;
    g.q.x = ((qw * b.x + qx * b.w) + qy * b.z) + qz * -b.y;
    g.q.y = ((qw * b.y + qx * -b.z) + qy * b.w) + qz * b.x;
    g.q.z = ((qw * b.z + qx * b.y) + qy * -b.x) + qz * b.w;
    g.q.w = ((qw * b.w + qx * -b.x) + qy * -b.y) + qz * -b.z;
    g.s = {p.s.x * l.s.x, p.s.y * l.s.y, p.s.z * l.s.z, p.s.w * l.s.w};
    return g;
}

#if defined(__SSE2__)
namespace detail
{
inline __m128 Load(const float3& v) { return _mm_load_ps(&v.x); }
inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
// (a.y, a.z, a.x, a.w)
inline __m128 YZX(__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)); }
// a × b in x, y, z; 0 in w when both w lanes are equal products.
inline __m128 Cross(__m128 a, __m128 b)
{
    const __m128 ay = YZX(a), by = YZX(b);
    const __m128 az = YZX(ay), bz = YZX(by);
    return _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
}
}  // namespace detail

inline xform ComposeXformSSE(const xform& p, const xform& l)
{
    using namespace detail;
    const __m128 pq = Load(p.q), ps = Load(p.s), lq = Load(l.q);
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 v = _mm_and_ps(_mm_mul_ps(ps, Load(l.t)), xyz);
    const __m128 qv = _mm_and_ps(pq, xyz);
    __m128 u = Cross(qv, v);
    u = _mm_add_ps(u, u);
    const __m128 w = _mm_shuffle_ps(pq, pq, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 t = _mm_add_ps(Load(p.t), _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(w, u)), Cross(qv, u)));

    const __m128 x = _mm_shuffle_ps(pq, pq, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(pq, pq, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(pq, pq, _MM_SHUFFLE(2, 2, 2, 2));
    // Lane order x, y, z, w: (bw, −bz, by, −bx), (bz, bw, −bx, −by), (−by, bx, bw, −bz).
    const __m128 b1 = _mm_xor_ps(_mm_shuffle_ps(lq, lq, _MM_SHUFFLE(0, 1, 2, 3)), _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f));
    const __m128 b2 = _mm_xor_ps(_mm_shuffle_ps(lq, lq, _MM_SHUFFLE(1, 0, 3, 2)), _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f));
    const __m128 b3 = _mm_xor_ps(_mm_shuffle_ps(lq, lq, _MM_SHUFFLE(2, 3, 0, 1)), _mm_set_ps(-0.0f, 0.0f, 0.0f, -0.0f));
    const __m128 q = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w, lq), _mm_mul_ps(x, b1)), _mm_mul_ps(y, b2)), _mm_mul_ps(z, b3));

    xform g;
    _mm_store_ps(&g.t.x, _mm_and_ps(t, xyz));
    _mm_store_ps(&g.q.x, q);
    _mm_store_ps(&g.s.x, _mm_mul_ps(ps, Load(l.s)));
    return g;
}
#endif

inline xform ComposeXform(const xform& p, const xform& l)
{
#if defined(__SSE2__)
    return ComposeXformSSE(p, l);
#else
    return ComposeXformPortable(p, l);
#endif
}
}  // namespace orvane::xformkernels
