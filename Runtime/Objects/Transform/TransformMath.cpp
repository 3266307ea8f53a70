#include "Runtime/Objects/Transform/TransformMath.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace TransformMath
{
namespace Scalar
{
Vector3f SafeInverseScale(const float* s)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = 1.0f / (std::fabs(s[i]) < 1e-9f ? 1.0f : s[i]);
    return r;
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    const float sq = SqrMagnitude(q);
    if (!(sq > 1e-30f))
        return Quaternionf::identity;
    return q / std::sqrt(sq);
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return RotateVectorByQuat(q, v);
}

Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return a * b;
}

Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const Vector3f scaled(level.s[0] * v.x, level.s[1] * v.y, level.s[2] * v.z);
    return level.GetPosition() + Rotate(level.q, scaled);
}

Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const Vector3f local = Rotate(Conjugate(level.q), v - level.GetPosition());
    const Vector3f inv = SafeInverseScale(level.s);
    return Vector3f(inv.x * local.x, inv.y * local.y, inv.z * local.z);
}
}  // namespace Scalar

#if defined(__SSE2__)
namespace
{
inline __m128 Load3(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline Vector3f Store3(__m128 v)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return Vector3f(f[0], f[1], f[2]);
}
inline __m128 LoadQ(const Quaternionf& q)
{
    return _mm_loadu_ps(&q.x);
}
inline Quaternionf StoreQ(__m128 v)
{
    Quaternionf q;
    _mm_storeu_ps(&q.x, v);
    return q;
}
#define VEXRA_SHUFFLE(v, a, b, c, d) _mm_shuffle_ps((v), (v), _MM_SHUFFLE(d, c, b, a))

// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x, 0) for w = 0 inputs.
inline __m128 Cross3(__m128 a, __m128 b)
{
    const __m128 a1 = VEXRA_SHUFFLE(a, 1, 2, 0, 3);
    const __m128 b1 = VEXRA_SHUFFLE(b, 1, 2, 0, 3);
    const __m128 r = _mm_sub_ps(_mm_mul_ps(a, b1), _mm_mul_ps(a1, b));
    return VEXRA_SHUFFLE(r, 1, 2, 0, 3);
}

// v + w t + u x t with t = 2 (u x v), u the vector part of q.
inline __m128 RotateSSE(__m128 q, __m128 v)
{
    const __m128 u = _mm_and_ps(q, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    const __m128 w = VEXRA_SHUFFLE(q, 3, 3, 3, 3);
    const __m128 t = _mm_add_ps(Cross3(u, v), Cross3(u, v));
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(w, t)), Cross3(u, t));
}

// Reciprocal estimate refined by two Newton-Raphson steps.
inline __m128 Reciprocal(__m128 x)
{
    __m128 r = _mm_rcp_ps(x);
    const __m128 two = _mm_set1_ps(2.0f);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    return r;
}

inline __m128 SafeInverseScaleSSE(const float* s)
{
    const __m128 v = _mm_setr_ps(s[0], s[1], s[2], 1.0f);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(1e-9f));
    const __m128 safe = _mm_or_ps(_mm_and_ps(small, _mm_set1_ps(1.0f)), _mm_andnot_ps(small, v));
    return Reciprocal(safe);
}
}  // namespace

namespace SSE
{
Vector3f SafeInverseScale(const float* s)
{
    return Store3(SafeInverseScaleSSE(s));
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    const __m128 v = LoadQ(q);
    __m128 sq = _mm_mul_ps(v, v);
    sq = _mm_add_ps(sq, VEXRA_SHUFFLE(sq, 1, 0, 3, 2));
    sq = _mm_add_ps(sq, VEXRA_SHUFFLE(sq, 2, 3, 0, 1));
    if (!(_mm_cvtss_f32(sq) > 1e-30f))
        return Quaternionf::identity;
    // Reciprocal square root estimate and two Newton-Raphson steps: r = r (3 - x r^2) / 2.
    __m128 r = _mm_rsqrt_ps(sq);
    const __m128 half = _mm_set1_ps(0.5f), three = _mm_set1_ps(3.0f);
    r = _mm_mul_ps(_mm_mul_ps(half, r), _mm_sub_ps(three, _mm_mul_ps(sq, _mm_mul_ps(r, r))));
    r = _mm_mul_ps(_mm_mul_ps(half, r), _mm_sub_ps(three, _mm_mul_ps(sq, _mm_mul_ps(r, r))));
    return StoreQ(_mm_mul_ps(v, r));
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return Store3(RotateSSE(LoadQ(q), Load3(v)));
}

Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    // (aw b.xyz + bw a.xyz + a.xyz x b.xyz, aw bw - a.xyz . b.xyz)
    const __m128 va = LoadQ(a), vb = LoadQ(b);
    const __m128 aw = VEXRA_SHUFFLE(va, 3, 3, 3, 3), bw = VEXRA_SHUFFLE(vb, 3, 3, 3, 3);
    const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 ua = _mm_and_ps(va, mask), ub = _mm_and_ps(vb, mask);
    __m128 xyz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(aw, ub), _mm_mul_ps(bw, ua)), Cross3(ua, ub));
    __m128 dot = _mm_mul_ps(ua, ub);
    dot = _mm_add_ps(dot, VEXRA_SHUFFLE(dot, 1, 0, 3, 2));
    dot = _mm_add_ps(dot, VEXRA_SHUFFLE(dot, 2, 3, 0, 1));
    const float w = a.w * b.w - _mm_cvtss_f32(dot);
    Quaternionf r = StoreQ(xyz);
    r.w = w;
    return r;
}

Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const __m128 scaled = _mm_mul_ps(_mm_load_ps(level.s), Load3(v));
    return Store3(_mm_add_ps(_mm_load_ps(level.t), RotateSSE(LoadQ(level.q), scaled)));
}

Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const __m128 conj = _mm_xor_ps(LoadQ(level.q), _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
    const __m128 local = RotateSSE(conj, _mm_sub_ps(Load3(v), _mm_load_ps(level.t)));
    return Store3(_mm_mul_ps(SafeInverseScaleSSE(level.s), local));
}
}  // namespace SSE
#undef VEXRA_SHUFFLE
#endif

Vector3f CalculateWorldPosition(const TransformHierarchy& h, uint32_t entry)
{
#if defined(__SSE2__)
    // The point stays in a register for the whole walk.
    __m128 p = _mm_load_ps(h.localTransforms[entry].t);
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& level = h.localTransforms[a];
        const __m128 scaled = _mm_mul_ps(_mm_load_ps(level.s), p);
        p = _mm_add_ps(_mm_load_ps(level.t), RotateSSE(_mm_load_ps(&level.q.x), scaled));
    }
    return Store3(p);
#else
    return CalculateWorldPositionScalar(h, entry);
#endif
}

Vector3f CalculateWorldPositionScalar(const TransformHierarchy& h, uint32_t entry)
{
    Vector3f p = h.localTransforms[entry].GetPosition();
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        p = Scalar::TransformPointByLevel(h.localTransforms[a], p);
    return p;
}

Quaternionf CalculateWorldRotation(const TransformHierarchy& h, uint32_t entry)
{
    Quaternionf q = h.localTransforms[entry].q;
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        q = Active::Multiply(h.localTransforms[a].q, Mirror(q, h.localTransforms[a].s));
    return q;
}

Quaternionf CalculateWorldRotationScalar(const TransformHierarchy& h, uint32_t entry)
{
    Quaternionf q = h.localTransforms[entry].q;
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        q = Scalar::Multiply(h.localTransforms[a].q, Mirror(q, h.localTransforms[a].s));
    return q;
}
}  // namespace TransformMath
