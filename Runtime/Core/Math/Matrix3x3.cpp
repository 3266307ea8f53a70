/*
 * Implements the 3x3 matrix operations that are too large for the header. Mutating methods work in
 * place and, apart from the two inversions, return the matrix for chaining. Inversion has no code
 * of its own here: it widens to 4x4, uses the general inverse there and copies the block back.
 */
#include "Runtime/Core/Math/Matrix3x3.h"

#include <cmath>
#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    return Matrix3x3f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2),
                      m.Get(1, 0), m.Get(1, 1), m.Get(1, 2),
                      m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
}

// Scales columns, so the scale acts on a vector before the existing matrix does.
Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    return r;
}

// The product is complete in a temporary before the assignment, which is why other may be this
// matrix.
Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float s)
{
    for (float& e : m_Data)
        e *= s;
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m = Matrix4x4f::FromMatrix3x3(*this);
    // Input and output may be the same object because the 4x4 inverse copies its input first. The
    // added row and column come from the identity, so they do not affect the 3x3 result.
    const bool success = Matrix4x4f::Invert(m, m);
    *this = FromMatrix4x4(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

// Rodrigues' formula, which yields a pure rotation only for a unit axis. Axis (0, 0, 1) and a
// quarter turn give c = 0, s = 1, t = 1, so element (1, 0) is 1 and (0, 1) is -1: x turns into y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float ax = axis.x, ay = axis.y, az = axis.z;
    Get(0, 0) = c + t * ax * ax;
    Get(1, 1) = c + t * ay * ay;
    Get(2, 2) = c + t * az * az;
    Get(1, 0) = t * ax * ay + s * az;
    Get(0, 1) = t * ax * ay - s * az;
    Get(2, 0) = t * ax * az - s * ay;
    Get(0, 2) = t * ax * az + s * ay;
    Get(2, 1) = t * ay * az + s * ax;
    Get(1, 2) = t * ay * az - s * ax;
    return *this;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
    {
        // Written as a negated <= so that not-a-number elements compare as different.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    }
    return true;
}
