#pragma once
// The per-level arithmetic of the transform hierarchy, in two forms: 4-wide SSE kernels on the
// 16-byte aligned entry records (what the hierarchy uses on x86-64) and plain scalar code of the
// same formulas; and the stored world values built from them (ResolveWorld and its kin below).
// The SSE forms compute reciprocals and reciprocal square roots as hardware estimates refined by
// two Newton-Raphson steps; they agree with the scalar forms within a relative error of 1e-6 per
// operation (the tests hold them to 1e-5 over whole chains).
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"

namespace TransformMath
{
// Agreement of the SSE and scalar kernels (relative to the magnitude of the values).
inline constexpr float kKernelTolerance = 1e-5f;

// Sign of a scale component from its sign bit (-0 counts as negative).
inline bool IsSignNegative(float v)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &v, 4);
    return (bits >> 31) != 0;
}

// Negates q.x when sy * sz is negative, q.y when sx * sz is, q.z when sx * sy is.
inline Quaternionf Mirror(const Quaternionf& q, const float* s)
{
    const bool nx = IsSignNegative(s[0]), ny = IsSignNegative(s[1]), nz = IsSignNegative(s[2]);
    Quaternionf r = q;
    if (ny != nz)
        r.x = -r.x;
    if (nx != nz)
        r.y = -r.y;
    if (nx != ny)
        r.z = -r.z;
    return r;
}

// Mirror with the signs of a world record (TransformWorld::signs): the same rule for the signs of
// the products of a chain of scales.
inline Quaternionf MirrorBySigns(const Quaternionf& q, const uint32_t* signs)
{
    Quaternionf r = q;
    if ((signs[1] ^ signs[2]) != 0)
        r.x = -r.x;
    if ((signs[0] ^ signs[2]) != 0)
        r.y = -r.y;
    if ((signs[0] ^ signs[1]) != 0)
        r.z = -r.z;
    return r;
}

namespace Scalar
{
// Components below 1e-9 in magnitude become 1, then the reciprocal.
Vector3f SafeInverseScale(const float* s);
// Divides by the length when the squared length exceeds 1e-30, else the identity.
Quaternionf NormalizeRotation(const Quaternionf& q);
// t + rotate(q, s * v).
Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v);
// inv(s) * rotate(conj(q), v - t).
Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v);
Vector3f Rotate(const Quaternionf& q, const Vector3f& v);
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b);
// The world values of an entry from its parent's (null for the root) and its local values:
// matrix = parent matrix * local matrix, rotation = parent rotation * mirrored local rotation.
void ComposeWorld(const TransformWorld* parent, const TransformTRS& local, TransformWorld& out);
// Only the world position of ComposeWorld (four floats, the fourth 0).
void ComposePosition(const TransformWorld& parent, const TransformTRS& local, float* position);
// ComposeWorld below a parent in two parts: everything but the rotation, and the rotation.
void ComposeWorldMatrix(const TransformWorld& parent, const TransformTRS& local, TransformWorld& out);
void ComposeWorldRotation(const TransformWorld& parent, const TransformTRS& local, TransformWorld& out);
}  // namespace Scalar

namespace SSE
{
Vector3f SafeInverseScale(const float* s);
Quaternionf NormalizeRotation(const Quaternionf& q);
Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v);
Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v);
Vector3f Rotate(const Quaternionf& q, const Vector3f& v);
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b);
// Rounds exactly as the scalar form (same operations in the same order).
void ComposeWorld(const TransformWorld* parent, const TransformTRS& local, TransformWorld& out);
void ComposePosition(const TransformWorld& parent, const TransformTRS& local, float* position);
void ComposeWorldMatrix(const TransformWorld& parent, const TransformTRS& local, TransformWorld& out);
void ComposeWorldRotation(const TransformWorld& parent, const TransformTRS& local, TransformWorld& out);
}  // namespace SSE

// The forms the hierarchy uses.
#if defined(__SSE2__)
namespace Active = SSE;
#else
namespace Active = Scalar;
#endif

// World values of an entry, composed top-down from the nearest ancestor whose stored values are
// current: none for a current entry, O(1) for an entry whose parent is current (the change
// gathering walks entries parent first), otherwise a walk up to that ancestor. The values are
// stored (and stamped current) on the main thread outside a gathering, and by a gathering job for
// the hierarchies it walks. Anyone else (another thread, or a gathering job asking about a
// hierarchy another job walks) gets them composed from the root into scratch without touching
// the stored ones, reading only local values, so it never races with the job storing that
// hierarchy's world values; the same kernels in the same order give the same bits either way.
//
// The local-to-world matrix in the record is the product of the levels' [R(r) S(s) | t] taken
// parent first, as a loop over Matrix4x4f::SetTRS and MultiplyMatrices3x4 computes it, bit for
// bit.
//
// The stored rotations are composed apart from the rest, only when asked for: ResolveWorld gives
// the whole record, ResolveWorldMatrix one whose matrix, position and signs are current but whose
// rotation may be stale (for the readers of the matrix and the position alone).
const TransformWorld& ResolveWorld(const TransformHierarchy& hierarchy, uint32_t entry, TransformWorld& scratch);
const TransformWorld& ResolveWorldMatrix(const TransformHierarchy& hierarchy, uint32_t entry, TransformWorld& scratch);
// The combined transform type bits of the entry and its ancestors (CombineWorldTypes), stored
// with the world values under the same rules.
int32_t ResolveWorldType(const TransformHierarchy& hierarchy, uint32_t entry);
// The world-to-local matrix X(e) = I(e) X(parent), I(a) = diag(inv(s(a))) R(r(a))^T
// translation(-t(a)) with the safe inverse scale, stored (worldToLocal) under the same rules.
const Matrix4x4f& ResolveWorldToLocal(const TransformHierarchy& hierarchy, uint32_t entry, Matrix4x4f& scratch);
// The record's local-to-world matrix (bottom row 0, 0, 0, 1). Each column is written whole, so
// a caller copying the matrix right after reads it back without a store-forwarding stall.
inline void WorldMatrix(const TransformWorld& world, Matrix4x4f& out)
{
#if defined(__SSE2__)
    const __m128 keep3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    _mm_storeu_ps(out.m_Data + 0, _mm_and_ps(_mm_load_ps(world.c0), keep3));
    _mm_storeu_ps(out.m_Data + 4, _mm_and_ps(_mm_load_ps(world.c1), keep3));
    _mm_storeu_ps(out.m_Data + 8, _mm_and_ps(_mm_load_ps(world.c2), keep3));
    _mm_storeu_ps(out.m_Data + 12, _mm_or_ps(_mm_and_ps(_mm_load_ps(world.t), keep3), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)));
#else
    float* m = out.m_Data;
    for (int k = 0; k < 3; ++k)
    {
        m[0 + k] = world.c0[k];
        m[4 + k] = world.c1[k];
        m[8 + k] = world.c2[k];
        m[12 + k] = world.t[k];
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
#endif
}
// The signs of the products of the scales of the entry's ancestors per axis (bit 31 of x, y, z):
// the world record's signs without the entry's own scale's.
void AncestorSigns(const TransformWorld& world, const TransformTRS& local, uint32_t (&signs)[3]);

// The world position (of ResolveWorldMatrix's record; a leaf under a current parent composes
// only its position and stores nothing), rotation, or both, of an entry.
Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, uint32_t entry);
Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, uint32_t entry);
void CalculateWorldPositionAndRotation(const TransformHierarchy& hierarchy, uint32_t entry, Vector3f& position,
                                       Quaternionf& rotation);

// The token of the gathering job running on the current thread (0 for none); returns the
// previous one. A job stores world values only of hierarchies whose worldWriter is its token (set
// on the main thread before the jobs start).
uint64_t SetWorldWriter(uint64_t token);
// Main thread: whether a gathering is running (the main thread then stores no world values
// unless it runs a gathering job itself).
void SetGatherRunning(bool running);

// The chain walk from the entry up to the root (the reference the composed values are held to):
// p = t(e); for each ancestor a: p = t(a) + rotate(r(a), s(a) * p).
Vector3f ChainWorldPosition(const TransformHierarchy& hierarchy, uint32_t entry);
Vector3f ChainWorldPositionScalar(const TransformHierarchy& hierarchy, uint32_t entry);
// q = r(e); for each ancestor a: q = r(a) * mirror(q, s(a)).
Quaternionf ChainWorldRotation(const TransformHierarchy& hierarchy, uint32_t entry);
Quaternionf ChainWorldRotationScalar(const TransformHierarchy& hierarchy, uint32_t entry);
}  // namespace TransformMath
