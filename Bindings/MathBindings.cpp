// The native side of the value types whose operations run natively: VexraEngine.Vector3,
// Quaternion and Matrix4x4. Each body reads its values from the caller's memory and writes the
// result there; the math is the engine's (Runtime/Core/Math), and only the clamps and fallbacks
// the scripts' interface promises are added here: a parameter clamped to 0..1 where the member is
// not the unclamped one, the identity for an axis not longer than 1e-6, the quaternion slerp's
// arc in double precision (the math library's
// blends linearly above a 0.95 dot product), the look rotation's
// fallbacks, Lerp's shortest-arc flip, the conjugate as the inverse, and the zero matrix for a
// singular one.
#include "Bindings/BindingsCalls.h"

#include <cmath>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"

void Vector3_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    *result = SlerpVector3(*a, *b, Clamp01(t));
}

void Vector3_INTERNAL_CALL_SlerpUnclamped(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    *result = SlerpVector3(*a, *b, t);
}

void Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* result)
{
    const float length = Magnitude(*axis);
    if (length <= 1e-6f)
    {
        *result = Quaternionf::identity;
        return;
    }
    // Degrees to radians as the scripts' interface computes them.
    *result = AxisAngleToQuaternion(*axis / length, angle / 360.0f * 2.0f * 3.1415927f);
}

void Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to, Quaternionf* result)
{
    *result = FromToQuaternion(*from, *to);
}

void Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up, Quaternionf* result)
{
    Quaternionf rotation = Quaternionf::identity;
    if (!LookRotationToQuaternion(*forward, *up, rotation))
    {
        const float length = Magnitude(*forward);
        if (length > 1e-5f)
            rotation = FromToQuaternionUnit(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        else
            ReportMessage("Look rotation viewing vector is zero", 0, __FILE__, __LINE__, kLogModeLog, 0);
    }
    *result = rotation;
}

namespace
{
// Along the shorter arc (b's opposite when the two point apart), in double precision: the weights
// sin((1 - t) angle) / sin(angle) and sin(t angle) / sin(angle) for every arc, so that a result is
// within a float's rounding of the true arc however small the angle. Only rotations whose arc's
// sine is below 1e-9 (equal in single precision) blend linearly.
Quaternionf SlerpShorter(const Quaternionf& a, const Quaternionf& b, float t)
{
    double d = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z +
               static_cast<double>(a.w) * b.w;
    double sign = 1.0;
    if (d < 0.0)
    {
        d = -d;
        sign = -1.0;
    }
    const double s = std::sqrt(std::fmax(0.0, 1.0 - d * d));
    double wa = 1.0 - t, wb = t;
    if (s >= 1e-9)
    {
        const double angle = std::atan2(s, d);
        wa = std::sin((1.0 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    wb *= sign;
    return Quaternionf(static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                       static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w));
}
}  // namespace

void Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = SlerpShorter(*a, *b, Clamp01(t));
}

void Quaternion_INTERNAL_CALL_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = SlerpShorter(*a, *b, t);
}

void Quaternion_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    // The shorter way round: b's opposite when the two point apart. No guard for a zero blend.
    const Quaternionf to = Dot(*a, *b) < 0.0f ? -*b : *b;
    *result = Normalize(*a + (to - *a) * Clamp01(t));
}

void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* result)
{
    *result = Conjugate(*rotation);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* result)
{
    *result = QuaternionToEuler(NormalizeSafe(*rotation), kOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

void Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* matrix, Matrix4x4f* result)
{
    // A singular matrix leaves the copy all zeros; the success flag is not needed.
    Matrix4x4f copy = *matrix;
    Matrix4x4f::Invert(copy, copy);
    *result = copy;
}

void Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* translation, const Quaternionf* rotation, const Vector3f* scale,
                                 Matrix4x4f* result)
{
    result->SetTRS(*translation, *rotation, *scale);
}
