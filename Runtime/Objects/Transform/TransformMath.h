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
}  // namespace Scalar

namespace SSE
{
Vector3f SafeInverseScale(const float* s);
Quaternionf NormalizeRotation(const Quaternionf& q);
Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v);
Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v);
Vector3f Rotate(const Quaternionf& q, const Vector3f& v);
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b);
}  // namespace SSE

// The forms the hierarchy uses.
#if defined(__SSE2__)
namespace Active = SSE;
#else
namespace Active = Scalar;
#endif

// World position of entry e: p = t(e); for each ancestor a: p = t(a) + rotate(r(a), s(a) * p).
Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, uint32_t entry);
Vector3f CalculateWorldPositionScalar(const TransformHierarchy& hierarchy, uint32_t entry);
// World rotation: q = r(e); for each ancestor a: q = r(a) * mirror(q, s(a)).
Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, uint32_t entry);
Quaternionf CalculateWorldRotationScalar(const TransformHierarchy& hierarchy, uint32_t entry);
}  // namespace TransformMath
