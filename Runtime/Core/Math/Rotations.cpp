#include "Runtime/Core/Math/Rotations.h"

#include <cmath>

#include "Runtime/Core/Math/MathUtility.h"

namespace
{
// |s| at or above this (or s not a number) means the middle rotation is at +-90 degrees.
constexpr float kGimbalThreshold = 0.499999f;

// asin of v clamped to [-1, 1], evaluated in double precision.
float SafeAsin(float v)
{
    const double d = Clamp(static_cast<double>(v), -1.0, 1.0);
    return static_cast<float>(std::asin(d));
}

Quaternionf AxisQuaternion(int axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    const float c = std::cos(angle * 0.5f);
    Quaternionf q(0.0f, 0.0f, 0.0f, c);
    q[axis] = s;
    return q;
}
} // namespace

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    const Quaternionf qx = AxisQuaternion(0, angles.x);
    const Quaternionf qy = AxisQuaternion(1, angles.y);
    const Quaternionf qz = AxisQuaternion(2, angles.z);
    switch (order)
    {
        case kOrderXYZ: return (qz * qy) * qx;
        case kOrderXZY: return (qy * qz) * qx;
        case kOrderYZX: return (qx * qz) * qy;
        case kOrderYXZ: return (qz * qx) * qy;
        case kOrderZXY: return (qy * qx) * qz;
        case kOrderZYX: return (qx * qy) * qz;
        default: return Quaternionf::identity;
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    auto gimbal = [](float s) { return std::fabs(s) >= kGimbalThreshold || std::isnan(s); };

    Vector3f r(0.0f, 0.0f, 0.0f);
    switch (order)
    {
        case kOrderXYZ:
        {
            const float s = xz - yw;
            r.y = -SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.x = 0.0f;
                r.z = std::atan2(s * (xw - yz) + (yz + xw) * (xz + yw), (yz + xw) * (xw - yz) - s * (xz + yw));
            }
            else
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
            }
            break;
        }
        case kOrderXZY:
        {
            const float s = xy + zw;
            r.z = SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.x = 0.0f;
                r.y = std::atan2(s * (yz + xw) + (xw - yz) * (xy - zw), (xw - yz) * (yz + xw) - s * (xy - zw));
            }
            else
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
            }
            break;
        }
        case kOrderYZX:
        {
            const float s = xy - zw;
            r.z = -SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.y = 0.0f;
                r.x = std::atan2(s * (yw - xz) + (xz + yw) * (xy + zw), (xz + yw) * (yw - xz) - s * (xy + zw));
            }
            else
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (xz + yw), ww + xx - yy - zz);
            }
            break;
        }
        case kOrderYXZ:
        {
            const float s = yz + xw;
            r.x = SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.y = 0.0f;
                r.z = std::atan2(s * (xz + yw) + (yw - xz) * (yz - xw), (yw - xz) * (xz + yw) - s * (yz - xw));
            }
            else
            {
                r.y = std::atan2(2.0f * (yw - xz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
            }
            break;
        }
        case kOrderZXY:
        {
            const float s = yz - xw;
            r.x = -SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.z = 0.0f;
                r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw),
                                 (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
            }
            else
            {
                r.y = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww - xx + yy - zz);
            }
            break;
        }
        case kOrderZYX:
        {
            const float s = xz + yw;
            r.y = SafeAsin(2.0f * s);
            if (gimbal(s))
            {
                r.z = 0.0f;
                r.x = std::atan2(s * (xy + zw) + (zw - xy) * (xz - yw), (zw - xy) * (xy + zw) - s * (xz - yw));
            }
            else
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww + xx - yy - zz);
            }
            break;
        }
        default:
            break;
    }
    return r;
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Matrix3x3f(1.0f - (yy + zz), xy - wz, xz + wy,
                      xy + wz, 1.0f - (xx + zz), yz - wx,
                      xz - wy, yz + wx, 1.0f - (xx + yy));
}

Matrix4x4f QuaternionToMatrix4x4(const Quaternionf& q)
{
    return Matrix4x4f::FromMatrix3x3(QuaternionToMatrix3x3(q));
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        const float k = 0.5f / r;
        q.x = k * (m.Get(2, 1) - m.Get(1, 2));
        q.y = k * (m.Get(0, 2) - m.Get(2, 0));
        q.z = k * (m.Get(1, 0) - m.Get(0, 1));
    }
    else
    {
        // Largest diagonal element; ties keep the lower index. With trace <= 0 the radicand is
        // at least 1, so r never vanishes.
        static constexpr int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * r;
        const float f = 0.5f / r;
        q.w = f * (m.Get(k, j) - m.Get(j, k));
        q[j] = f * (m.Get(j, i) + m.Get(i, j));
        q[k] = f * (m.Get(k, i) + m.Get(i, k));
    }
    return Normalize(q);
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternion(Matrix3x3f::FromMatrix4x4(m));
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    *this = QuaternionToMatrix4x4(rotation);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    *this = QuaternionToMatrix4x4(Conjugate(rotation));
    Translate(-position);
    return *this;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float d = Dot(q1, q2);
    Quaternionf target = q2;
    if (d < 0.0f)
    {
        // The shortest arc.
        d = -d;
        target = -q2;
    }

    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (q1 * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / std::sin(angle);
    }

    // Nearly the same rotation: normalised linear interpolation. A blend that cancels out
    // (possible only for t far outside [0, 1]) gives the identity rather than 0 / 0.
    const Quaternionf blend = q1 + (target - q1) * t;
    const float mag = Magnitude(blend);
    return mag > 0.0f ? blend / mag : Quaternionf::identity;
}

Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to)
{
    constexpr double kLimit = 0.9999990000000025;
    const float e = Dot(from, to);
    if (static_cast<double>(e) > kLimit)
        return Matrix3x3f::identity;

    if (static_cast<double>(e) < -kLimit)
    {
        // Half turn about an axis perpendicular to from.
        Vector3f reference = (from.y * from.y + from.z * from.z < 0.000001f) ? Vector3f::yAxis : Vector3f::xAxis;
        const Vector3f a = Normalize(reference - from * Dot(from, reference));
        Matrix3x3f m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = 2.0f * a[r] * a[c] - (r == c ? 1.0f : 0.0f);
        return m;
    }

    const Vector3f v = Cross(from, to);
    const float vv = Dot(v, v);
    if (!(vv > 0.0f))
    {
        // Only reachable with a zero (not unit) input: no axis to turn about.
        return Matrix3x3f::identity;
    }
    const float h = (1.0f - e) / vv;
    const float hvx = h * v.x;
    const float hvz = h * v.z;
    const float hvxy = hvx * v.y;
    const float hvxz = hvx * v.z;
    const float hvyz = hvz * v.y;
    return Matrix3x3f(e + hvx * v.x, hvxy - v.z, hvxz + v.y,
                      hvxy + v.z, e + h * v.y * v.y, hvyz - v.x,
                      hvxz - v.y, hvyz + v.x, e + hvz * v.z);
}

Quaternionf FromToQuaternionUnit(const Vector3f& from, const Vector3f& to)
{
    return MatrixToQuaternion(FromToRotation(from, to));
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromMag = Magnitude(from);
    const float toMag = Magnitude(to);
    // Written so that NaN lengths also take the identity.
    if (!(fromMag >= 0.00001f) || !(toMag >= 0.00001f))
        return Quaternionf::identity;
    return FromToQuaternionUnit(from / fromMag, to / toMag);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    // The comparisons are written so that NaN input fails too.
    const float viewMag = Magnitude(view);
    if (!(viewMag >= 0.00001f))
    {
        out = Matrix3x3f::identity;
        return false;
    }
    const Vector3f z = view / viewMag;

    const Vector3f c = Cross(up, z);
    const float cMag = Magnitude(c);
    if (!(cMag >= 0.00001f))
    {
        out = Matrix3x3f::identity;
        return false;
    }
    const Vector3f x = c / cMag;

    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 0.000001f))
        return false;

    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

bool HeadingToQuaternion(const Vector3f& view, Quaternionf& out)
{
    // Away from the edges where the general form gives up (a zero heading, one along the up
    // axis) and from where the product of squares below would overflow; the comparisons are
    // written so that NaN fails too.
    const float horizontal2 = view.x * view.x + view.z * view.z;
    const float length2 = horizontal2 + view.y * view.y;
    if (!(length2 >= 1e-9f && length2 <= 1e18f) || !(horizontal2 >= 1e-9f * length2))
        return false;
    const float h = std::sqrt(horizontal2);
    const float l = std::sqrt(length2);
    // The look rotation is a turn by yaw about y after a turn by pitch about x, with
    // cos yaw = view.z / h, sin yaw = view.x / h, cos pitch = h / l, sin pitch = -view.y / l.
    // (a, b) is parallel to (cos, sin) of half the yaw, (c, d) to those of half the pitch; the
    // yaw's pair is taken from the form without cancellation (the second one is parallel up to
    // the sign, which is settled below).
    const float a = view.z >= 0.0f ? h + view.z : view.x;
    const float b = view.z >= 0.0f ? view.x : h - view.z;
    const float c = l + h;
    const float d = -view.y;
    const float x = a * d;
    const float y = b * c;
    const float z = -b * d;
    const float w = a * c;
    // The sign of the rotation matrix's conversion: w positive where the basis' trace is, else
    // the component of the largest diagonal element (ties keeping the lower index). With the
    // diagonal (view.z / h, h / l, view.z / l) the tests are made on it times h l, and on the
    // components before their scale, so that they wait for no division.
    float chosen = w;
    if (!(view.z * l + horizontal2 + view.z * h > 0.0f))
    {
        const bool second = horizontal2 > view.z * l;
        const bool third = second ? view.z > h : view.z * h > view.z * l;
        chosen = third ? z : (second ? y : x);
    }
    const float magnitude = 1.0f / std::sqrt((a * a + b * b) * (c * c + d * d));
    const float scale = chosen < 0.0f ? -magnitude : magnitude;
    out = Quaternionf(x * scale, y * scale, z * scale, w * scale);
    return true;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    constexpr float kHalfSqrt2 = 0.70710677f;
    if (std::fabs(n.z) > kHalfSqrt2)
    {
        const float a = n.y * n.y + n.z * n.z;
        const float k = 1.0f / std::sqrt(a);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float a = n.x * n.x + n.y * n.y;
    if (!(a > 0.0f))
    {
        // Only a zero (not unit) n gets here: every unit vector is perpendicular to it.
        return Vector3f::xAxis;
    }
    const float k = 1.0f / std::sqrt(a);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent)
{
    const float normalMag = Magnitude(normal);
    if (normalMag > 0.00001f)
        normal /= normalMag;
    else
        normal = Vector3f::xAxis;

    tangent -= normal * Dot(normal, tangent);
    const float tangentMag = Magnitude(tangent);
    if (tangentMag < 0.00001f)
        tangent = OrthoNormalVector(normal);
    else
        tangent /= tangentMag;
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    const float la = Magnitude(a);
    const float lb = Magnitude(b);
    if (la < 0.00001f || lb < 0.00001f)
        return a * (1.0f - t) + b * t;

    const float c = Dot(a, b) / (la * lb);
    if (c > 0.99999f)
        return a * (1.0f - t) + b * t;

    const Vector3f direction = a / la;
    Matrix3x3f m;
    if (c < -0.99999f)
        m.SetAxisAngle(OrthoNormalVector(direction), t * kPI);
    else
        m.SetAxisAngle(Normalize(Cross(a, b)), std::acos(c) * t);
    return m.MultiplyVector3(direction) * ((1.0f - t) * la + t * lb);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= 0.00001f ? 0.0f : v[i];

    int m = 0;
    float maxAbs = std::fabs(c[0]);
    if (std::fabs(c[1]) > maxAbs)
    {
        m = 1;
        maxAbs = std::fabs(c[1]);
    }
    if (std::fabs(c[2]) > maxAbs)
    {
        m = 2;
        maxAbs = std::fabs(c[2]);
    }

    if (maxAbs == 0.0f)
    {
        invOriginalLength = 0.0f;
        return Vector3f::yAxis;
    }

    const int j = (m + 1) % 3;
    const int k = (m + 2) % 3;
    const float r1 = c[j] / maxAbs;
    const float r2 = c[k] / maxAbs;
    const float scale = static_cast<float>(
        1.0 / std::sqrt(1.0 + static_cast<double>(r1) * r1 + static_cast<double>(r2) * r2));

    Vector3f result;
    result[m] = std::copysign(scale, c[m]);
    result[j] = r1 * scale;
    result[k] = r2 * scale;
    invOriginalLength = scale / maxAbs;
    return result;
}
