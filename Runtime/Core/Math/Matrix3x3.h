#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index 3 * c + r. Acts on column
// vectors, so in A * B the matrix B acts first.
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    // Elements given row by row, stored column by column.
    constexpr Matrix3x3f(float m00, float m01, float m02,
                         float m10, float m11, float m12,
                         float m20, float m21, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    explicit Matrix3x3f(const Matrix4x4f& m) { *this = FromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const { return Vector3f(&m_Data[column * 3]); }
    void SetColumn(int column, const Vector3f& v)
    {
        m_Data[column * 3 + 0] = v.x;
        m_Data[column * 3 + 1] = v.y;
        m_Data[column * 3 + 2] = v.z;
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();

    // Upper-left block of a 4x4 matrix.
    static Matrix3x3f FromMatrix4x4(const Matrix4x4f& m);

    // M = M * diag(s): columns 0, 1, 2 multiplied by s.x, s.y, s.z.
    Matrix3x3f& Scale(const Vector3f& s);
    Matrix3x3f& Transpose();

    // M = M * other (other may be M).
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(float s);

    // Inverts in place through the 4x4 general inverse. A singular matrix becomes all zeros and
    // false is returned.
    bool Invert();
    // Invert, then Transpose (also when the inversion failed): the normal matrix of a transform.
    bool InvertTranspose();

    // Rotation of angle radians about axis (not normalised here).
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);

    // M * v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    // transpose(M) * v: for a rotation, the inverse rotation of v.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::zero{0, 0, 0, 0, 0, 0, 0, 0, 0};

static_assert(sizeof(Matrix3x3f) == 36);
static_assert(offsetof(Matrix3x3f, m_Data) == 0);

// A * B.
Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// True when every element satisfies abs(a - b) <= tolerance.
bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance = kEpsilon);
