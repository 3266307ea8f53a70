#pragma once
// The per-level arithmetic of the transform hierarchy, in two forms: 4-wide SSE kernels on the
// 16-byte aligned entry records (what the hierarchy uses on x86-64) and plain scalar code of the
// same formulas. The SSE forms compute reciprocals and reciprocal square roots as hardware
// estimates refined by two Newton-Raphson steps; they agree with the scalar forms within a
// relative error of 1e-6 per operation (the tests hold them to 1e-5 over whole chains).
#include <cstdint>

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
}  // namespace SSE

// The forms the hierarchy uses.
#if defined(__SSE2__)
namespace Active = SSE;
#else
namespace Active = Scalar;
#endif

// World values of an entry, composed top-down from the nearest ancestor whose stored values are
// current: O(1) for an entry whose parent is current (the change gathering walks entries parent
// first), otherwise a walk up to that ancestor. The values are stored (and stamped current) on
// the main thread outside a gathering, and by a gathering job for the hierarchies it walks.
// Anyone else (a gathering job asking about a hierarchy another job walks) gets the chain walk
// below, which reads only local values and so never races with the job storing that hierarchy's
// world values; its results agree with the composed ones to rounding.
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
