#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index 4 * c + r, 64 bytes. Acts on
// column vectors (p' = M * p), so in A * B the matrix B acts first. The translation of an affine
// matrix is column 3 (indices 12, 13, 14) and its bottom row is (0, 0, 0, 1).
//
// Serialized as "Matrix4x4f": sixteen floats "e00" ... "e33", first digit the row, second the
// column, written row by row; "e01" is index 4 and "e10" index 1 (see GetSerializedIndex).
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Elements given row by row, stored column by column.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03,
                         float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23,
                         float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }
    explicit Matrix4x4f(const Matrix3x3f& m) { *this = FromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // Storage index of the serialized field "e<row><column>"; field k of the serialized order
    // (row by row) is GetSerializedIndex(k / 4, k % 4).
    static constexpr int GetSerializedIndex(int row, int column) { return row + column * 4; }

    Vector4f GetColumn(int column) const { return Vector4f(&m_Data[column * 4]); }
    Vector4f GetRow(int row) const { return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]); }
    void SetColumn(int column, const Vector4f& v)
    {
        m_Data[column * 4 + 0] = v.x;
        m_Data[column * 4 + 1] = v.y;
        m_Data[column * 4 + 2] = v.z;
        m_Data[column * 4 + 3] = v.w;
    }
    Vector3f GetAxisX() const { return Vector3f(&m_Data[0]); }
    Vector3f GetAxisY() const { return Vector3f(&m_Data[4]); }
    Vector3f GetAxisZ() const { return Vector3f(&m_Data[8]); }
    Vector3f GetPosition() const { return Vector3f(&m_Data[12]); }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();

    // Upper-left block = m; column 3 and row 3 from the identity.
    static Matrix4x4f FromMatrix3x3(const Matrix3x3f& m);

    // M = M * other; the product is formed in a temporary, so other may be M.
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // General inverse by Gauss-Jordan elimination with partial pivoting. in and out may be the
    // same matrix. Only exactly zero pivots fail: out becomes all zeros and false is returned.
    static bool Invert(const Matrix4x4f& in, Matrix4x4f& out);
    // Inverse of an affine matrix (only the upper three rows are read). Fails when the squared
    // determinant of the upper-left 3x3 is below 1e-25: out becomes all zeros and false is
    // returned. in and out may be the same matrix.
    static bool InvertAffine(const Matrix4x4f& in, Matrix4x4f& out);

    Matrix4x4f& Transpose();
    // Full 4x4 determinant computed in double precision.
    float GetDeterminant() const;

    // Identity with column 3 = (v, 1).
    Matrix4x4f& SetTranslate(const Vector3f& v);
    // M = M * T(v).
    Matrix4x4f& Translate(const Vector3f& v);
    // diag(s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // M = M * diag(s, 1).
    Matrix4x4f& Scale(const Vector3f& s);

    // Columns 0-2 = the axes, no translation.
    Matrix4x4f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rows 0-2 = the axes (the transposed basis), no translation.
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Columns 0-2 = the axes, column 3 = position.
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& inX, const Vector3f& inY,
                                               const Vector3f& inZ);

    // Projections map eye space (camera looking along -z) to clip space with depth -1 (near)
    // to +1 (far).
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // The same matrix as SetFrustum; note top comes before bottom.
    Matrix4x4f& SetFrustumTopBottom(float left, float right, float top, float bottom, float zNear, float zFar);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Rebuilds an orthographic or perspective projection for a new near and far plane.
    Matrix4x4f& AdjustDepthRange(float oldNear, float newNear, float newFar);

    // 0 no scale, 1 uniform scale, 2 non-uniform scale (used as transform type flags).
    int GetScaleType(float tolerance) const;
    // Length of column 0 (rows 0-2).
    float GetUniformScale() const;

    // Rotation and translation (rotations are in Rotations.cpp).
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR(position, rotation) for a unit rotation.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // M * (v, 1), dropping w.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Upper-left 3x3 * v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // M * v.
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                        m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }
    // M * (v, 1) divided by w; false (and the undivided x, y, z) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    static const Matrix4x4f identity;
};

inline constexpr Matrix4x4f Matrix4x4f::identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

static_assert(sizeof(Matrix4x4f) == 64);
static_assert(offsetof(Matrix4x4f, m_Data) == 0);
static_assert(Matrix4x4f::GetSerializedIndex(0, 1) == 4 && Matrix4x4f::GetSerializedIndex(1, 0) == 1);

// out = a * b. out may alias a or b. Uses SSE where available (agrees with the scalar form within
// 1e-6 relative to the magnitude of the products).
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// The plain scalar product, the reference form of MultiplyMatrices4x4.
void MultiplyMatrices4x4Scalar(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out = a * b for affine matrices: only the upper three rows are read, out's bottom row is
// (0, 0, 0, 1). out may alias a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

// True when every one of the sixteen elements satisfies abs(a - b) <= tolerance.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = kEpsilon);

// For each of count 3-vectors (strides in bytes): out = upper-left 3x3 of m * in. Nothing for
// count <= 0. in and out may be the same array with the same stride.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
// As TransformPoints3x3 plus column 3 of m (points).
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
