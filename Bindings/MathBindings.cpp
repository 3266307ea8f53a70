// The native side of the value types whose operations run natively: VexraEngine.Vector3,
// Quaternion and Matrix4x4. Each body reads its values from the caller's memory and writes the
// result there; the math is the engine's (Runtime/Core/Math), and only the clamps and fallbacks
// the scripts' interface promises are added here: a parameter clamped to 0..1 where the member is
// not the unclamped one, the identity for an axis not longer than 1e-6, the look rotation's
// fallbacks, Lerp's shortest-arc flip, the conjugate as the inverse, and the zero matrix for a
// singular one.
#include "Bindings/BindingsCalls.h"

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

void Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Slerp(*a, *b, Clamp01(t));
}

void Quaternion_INTERNAL_CALL_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Slerp(*a, *b, t);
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
