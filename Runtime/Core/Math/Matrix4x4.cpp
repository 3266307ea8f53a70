/*
 * Implements 4x4 matrix products, inverses, transform and projection setup, and bulk point
 * transforms. Storage is column-major and matrices act on column vectors, so in a product the
 * right factor acts first and translation sits in column 3. Several operations have a general form
 * and a cheaper affine one that takes the bottom row as (0, 0, 0, 1); projections need the general
 * form. Products and inverses finish in local storage before writing, so the output may be an
 * input. Projection builders look down negative z and map depth to -1 at the near plane and 1 at
 * the far plane.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Core/Math/Matrix3x3.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    return *this;
}

// The fourth row and column come from the identity, so the result has no translation and is
// invertible exactly when the 3x3 matrix is.
Matrix4x4f Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    return Matrix4x4f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), 0.0f,
                      m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), 0.0f,
                      m.Get(2, 0), m.Get(2, 1), m.Get(2, 2), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

// Plain version of the product, used where SSE is not available. The local result lets out be a or
// b.
void MultiplyMatrices4x4Scalar(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            result[c * 4 + r] = a.m_Data[r] * b.m_Data[c * 4] + a.m_Data[4 + r] * b.m_Data[c * 4 + 1] +
                                a.m_Data[8 + r] * b.m_Data[c * 4 + 2] + a.m_Data[12 + r] * b.m_Data[c * 4 + 3];
        }
    }
    std::memcpy(out.m_Data, result, sizeof(result));
}

// Adds the four products in the same order as the scalar version.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
#if defined(__SSE__)
    // Column c of the result = sum over k of column k of a times b(k, c). All loads happen before
    // the first store, so out may alias a or b. The records are only 4-byte aligned: unaligned
    // loads and stores.
    const __m128 a0 = _mm_loadu_ps(a.m_Data + 0);
    const __m128 a1 = _mm_loadu_ps(a.m_Data + 4);
    const __m128 a2 = _mm_loadu_ps(a.m_Data + 8);
    const __m128 a3 = _mm_loadu_ps(a.m_Data + 12);
    __m128 columns[4];
    for (int c = 0; c < 4; ++c)
    {
        const float* bc = b.m_Data + c * 4;
        // One element of b is spread over all lanes to weight a whole column of a, so four result
        // rows come from each step.
        __m128 sum = _mm_mul_ps(a0, _mm_set1_ps(bc[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_set1_ps(bc[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_set1_ps(bc[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_set1_ps(bc[3])));
        columns[c] = sum;
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out.m_Data + c * 4, columns[c]);
#else
    MultiplyMatrices4x4Scalar(a, b, out);
#endif
}

// Product for affine matrices. It never reads the bottom rows, so a projection passed here would
// lose its perspective part. Leaving them out takes 36 multiplications instead of 64.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* A = a.m_Data;
    const float* B = b.m_Data;
    float r[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int row = 0; row < 3; ++row)
            r[c * 4 + row] = A[row] * B[c * 4] + A[4 + row] * B[c * 4 + 1] + A[8 + row] * B[c * 4 + 2];
        r[c * 4 + 3] = 0.0f;
    }
    // b's implicit bottom row (0, 0, 0, 1) adds a's translation to the result's.
    r[12] += A[12];
    r[13] += A[13];
    r[14] += A[14];
    r[15] = 1.0f;
    std::memcpy(out.m_Data, r, sizeof(r));
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    MultiplyMatrices4x4(*this, other, *this);
    return *this;
}

// Gauss-Jordan elimination with row pivoting on the matrix beside an identity: the steps that
// reduce the left half turn the right half into the inverse. Swaps exchange row pointers, not
// contents. The input is copied first, so out may be in.
bool Matrix4x4f::Invert(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Four working rows: the input row followed by the identity row.
    float wtmp[4][8];
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];
    float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            rows[i][j] = in.Get(i, j);
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }

    // Shared exit for a zero pivot: the caller gets a zero matrix along with false, not a
    // half-finished result.
    auto fail = [&out]() {
        out.SetZero();
        return false;
    };

    // Column 0: bring the largest magnitude up; only a strictly greater magnitude swaps.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    // Swapping from the bottom up carries the largest entry to the top. Magnitudes 1, 2, 3, 4
    // become 1, 2, 4, 3, then 1, 4, 2, 3, then 4, 1, 2, 3.
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return fail();

    {
        const float m1 = r1[0] / r0[0];
        const float m2 = r2[0] / r0[0];
        const float m3 = r3[0] / r0[0];
        // Starts at column 1: the entries below the pivot would become 0 and are never read again,
        // so they keep their old values.
        for (int c = 1; c < 8; ++c)
        {
            r1[c] -= m1 * r0[c];
            r2[c] -= m2 * r0[c];
            r3[c] -= m3 * r0[c];
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();

    {
        const float m2 = r2[1] / r1[1];
        const float m3 = r3[1] / r1[1];
        for (int c = 2; c < 8; ++c)
        {
            r2[c] -= m2 * r1[c];
            r3[c] -= m3 * r1[c];
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();

    {
        const float m3 = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c)
            r3[c] -= m3 * r2[c];
    }

    // The last pivot has no rows left to swap with. Pivots are compared with exactly 0, so a
    // nearly singular matrix is still inverted, unlike in InvertAffine, which applies a threshold.
    if (r3[3] == 0.0f)
        return fail();

    // Back substitution, right half only.
    {
        const float s = 1.0f / r3[3];
        for (int c = 4; c < 8; ++c)
            r3[c] *= s;
    }
    {
        // The factors come from the left half, which the loops below leave alone. Rows are solved
        // from the bottom up, because each one needs the finished rows beneath it.
        const float m2 = r2[3];
        const float s = 1.0f / r2[2];
        const float m1 = r1[3];
        const float m0 = r0[3];
        for (int c = 4; c < 8; ++c)
        {
            r2[c] = s * (r2[c] - r3[c] * m2);
            r1[c] -= r3[c] * m1;
            r0[c] -= r3[c] * m0;
        }
    }
    {
        const float m1 = r1[2];
        const float s = 1.0f / r1[1];
        const float m0 = r0[2];
        for (int c = 4; c < 8; ++c)
        {
            r1[c] = s * (r1[c] - r2[c] * m1);
            r0[c] -= r2[c] * m0;
        }
    }
    {
        const float m0 = r0[1];
        const float s = 1.0f / r0[0];
        for (int c = 4; c < 8; ++c)
            r0[c] = s * (r0[c] - r1[c] * m0);
    }

    // After the swaps r0 to r3 name the rows in solved order, whichever part of wtmp they point
    // to; copying wtmp directly would scramble the result.
    const float* result[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = result[i][4 + j];
    return true;
}

// Inverts the 3x3 part by cofactors over the determinant, then derives the translation. The
// input's bottom row is never read and is taken as (0, 0, 0, 1).
bool Matrix4x4f::InvertAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float e00 = in.Get(0, 0), e01 = in.Get(0, 1), e02 = in.Get(0, 2);
    const float e10 = in.Get(1, 0), e11 = in.Get(1, 1), e12 = in.Get(1, 2);
    const float e20 = in.Get(2, 0), e21 = in.Get(2, 1), e22 = in.Get(2, 2);
    const Vector3f translation(in.Get(0, 3), in.Get(1, 3), in.Get(2, 3));

    // Positive and negative products are summed apart to limit cancellation.
    float positive = 0.0f;
    float negative = 0.0f;
    auto accumulate = [&](float t) {
        if (t >= 0.0f)
            positive += t;
        else
            negative += t;
    };
    accumulate(e00 * e11 * e22);
    accumulate(e10 * e21 * e02);
    accumulate(e20 * e01 * e12);
    accumulate(-e02 * e11 * e20);
    accumulate(-e22 * e10 * e01);
    accumulate(-e00 * e21 * e12);
    const float det = positive + negative;

    const float detSquared = det * det;
    // The limit is on the squared determinant, so the sign does not matter and it corresponds to a
    // magnitude of about 3.2e-13. A uniform scale of 1e-4 has determinant 1e-12, squared 1e-24,
    // and passes; a scale of 1e-5 gives 1e-30 and is rejected.
    if (static_cast<double>(detSquared) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    Matrix4x4f r;
    r.Get(0, 0) = (e11 * e22 - e21 * e12) * invDet;
    r.Get(0, 1) = -(e01 * e22 - e21 * e02) * invDet;
    r.Get(0, 2) = (e01 * e12 - e11 * e02) * invDet;
    r.Get(1, 0) = -(e10 * e22 - e20 * e12) * invDet;
    r.Get(1, 1) = (e00 * e22 - e20 * e02) * invDet;
    r.Get(1, 2) = -(e00 * e12 - e10 * e02) * invDet;
    r.Get(2, 0) = (e10 * e21 - e20 * e11) * invDet;
    r.Get(2, 1) = -(e00 * e21 - e20 * e01) * invDet;
    r.Get(2, 2) = (e00 * e11 - e10 * e01) * invDet;

    // The inverse of x -> A x + t is x -> A^-1 x - A^-1 t, so the offset goes through the inverted
    // 3x3 part and is negated. Column 3 of r is not filled yet, so this must be the product
    // without translation.
    const Vector3f t = r.MultiplyVector3(translation);
    r.Get(0, 3) = -t.x;
    r.Get(1, 3) = -t.y;
    r.Get(2, 3) = -t.z;
    r.Get(3, 0) = 0.0f;
    r.Get(3, 1) = 0.0f;
    r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
    return true;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Visits only the elements above the diagonal; going over the full matrix would swap each pair
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Works in double to limit rounding where the products nearly cancel.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);

    // Expansion by the 2x2 minors of the first two and the last two rows.
    const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    // Each minor s of the top rows pairs with the minor c of the other two columns: s0 uses
    // columns 0 and 1, c5 uses 2 and 3. The signs follow from the column order and must stay with
    // their pairs.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    return static_cast<float>(det);
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    SetPosition(v);
    return *this;
}

// M = M * translation(v): the offset is measured along the matrix's own axes, so after a scale of
// 2, moving by (1, 0, 0) shifts the position by 2. Row 3 is included so that projections are
// handled too.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    Get(3, 3) = 1.0f;
    return *this;
}

// M = M * diag(s): scales the first three columns and leaves the translation in column 3 as it
// was.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, inX, inY, inZ);
}

// Writes the vectors as rows, the transpose of what SetOrthoNormalBasis builds. That is its
// inverse only if the vectors have unit length and are perpendicular.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = Matrix4x4f(inX.x, inX.y, inX.z, 0.0f,
                       inY.x, inY.y, inY.z, 0.0f,
                       inZ.x, inZ.y, inZ.z, 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& inX,
                                                       const Vector3f& inY, const Vector3f& inZ)
{
    SetColumn(0, Vector4f(inX, 0.0f));
    SetColumn(1, Vector4f(inY, 0.0f));
    SetColumn(2, Vector4f(inZ, 0.0f));
    SetColumn(3, Vector4f(position, 1.0f));
    return *this;
}

// Maps the box linearly to -1..1 on each axis. With near 1 and far 3 the depth row is -1 and -2,
// so z = -1 gives -1 and z = -3 gives 1. Opposite planes must differ, since their differences are
// divisors.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    const float deltaX = right - left;
    const float deltaY = top - bottom;
    const float deltaZ = zFar - zNear;
    Get(0, 0) = 2.0f / deltaX;
    Get(0, 3) = -(left + right) / deltaX;
    Get(1, 1) = 2.0f / deltaY;
    Get(1, 3) = -(bottom + top) / deltaY;
    Get(2, 2) = -2.0f / deltaZ;
    Get(2, 3) = -(zNear + zFar) / deltaZ;
    Get(3, 3) = 1.0f;
    return *this;
}

// The side limits are measured on the near plane. With near 1 and far 3 the depth row is -2 and
// -3: z = -1 gives -1 with w = 1, and z = -3 gives 3 with w = 3, which is 1 after the division.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    const float deltaX = right - left;
    const float deltaY = top - bottom;
    const float deltaZ = zFar - zNear;
    Get(0, 0) = 2.0f * zNear / deltaX;
    Get(0, 2) = (right + left) / deltaX;
    Get(1, 1) = 2.0f * zNear / deltaY;
    Get(1, 2) = (top + bottom) / deltaY;
    Get(2, 2) = -(zFar + zNear) / deltaZ;
    Get(2, 3) = -2.0f * zFar * zNear / deltaZ;
    // Puts -z into w, so the later division by w shrinks things with distance.
    Get(3, 2) = -1.0f;
    Get(3, 3) = 0.0f;
    return *this;
}

// Same frustum with top given before bottom; the two are exchanged on the way through, so take
// care when switching between the calls.
Matrix4x4f& Matrix4x4f::SetFrustumTopBottom(float left, float right, float top, float bottom, float zNear, float zFar)
{
    return SetFrustum(left, right, bottom, top, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    // Half the angle in radians. 90 degrees gives pi / 4 and a cotangent of 1.
    const float halfAngle = fovDegrees * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Only x is divided by the aspect ratio, so the field of view is the vertical one. This must
    // follow SetPerspectiveCotan, which writes the undivided value.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // Near minus far, the reverse of SetFrustum; the signs in the depth row are reversed to match,
    // so both give the same depth mapping.
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    Get(3, 3) = 0.0f;
    return *this;
}

// Replaces the near and far planes of an existing projection while keeping its view directions.
// Orthographic matrices need just the depth row rewritten; perspective ones are taken apart into
// frustum edges and rebuilt.
Matrix4x4f& Matrix4x4f::AdjustDepthRange(float oldNear, float newNear, float newFar)
{
    // An orthographic projection is recognised by its affine bottom row; a perspective one has -1
    // in element (3, 2).
    const bool orthographic = Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f;
    if (orthographic)
    {
        const float deltaZ = newFar - newNear;
        Get(2, 2) = -2.0f / deltaZ;
        Get(2, 3) = -(newNear + newFar) / deltaZ;
        return *this;
    }

    if (Get(0, 0) == 0.0f || Get(1, 1) == 0.0f)
    {
        // No frustum can be derived from a matrix without x or y scale: rewrite the perspective
        // depth rows only instead of filling the matrix with infinities.
        const float deltaZ = newFar - newNear;
        Get(2, 2) = -(newFar + newNear) / deltaZ;
        Get(2, 3) = -2.0f * newFar * newNear / deltaZ;
        return *this;
    }

    // The frustum is scaled from the old near plane to the new one; the result does not depend on
    // the old near distance itself, so a zero old near plane uses a distance of 1 instead of
    // dividing by zero.
    if (oldNear == 0.0f)
        oldNear = 1.0f;
    // Undoes SetFrustum: element (0, 0) is 2 * near / width, and (element (0, 2) + 1) / 2 is right
    // / width. For left -1 and right 3, element (0, 2) is 0.5, so gx = 0.75 and, with width 4,
    // right is 3 and left is -1.
    const float width = 2.0f * oldNear / Get(0, 0);
    const float gx = (Get(0, 2) + 1.0f) * 0.5f;
    float right = width * gx;
    float left = width * (gx - 1.0f);
    const float height = 2.0f * oldNear / Get(1, 1);
    const float gy = (Get(1, 2) + 1.0f) * 0.5f;
    float top = height * gy;
    float bottom = height * (gy - 1.0f);
    // Edges on the near plane grow in proportion to its distance, so this ratio keeps the side
    // planes where they were.
    const float ratio = newNear / oldNear;
    left *= ratio;
    right *= ratio;
    top *= ratio;
    bottom *= ratio;
    return SetFrustumTopBottom(left, right, top, bottom, newNear, newFar);
}

// Classifies by axis lengths alone: 0 for no scale, 1 for uniform and 2 for non-uniform scale.
// With a tolerance of 0.01, lengths 2, 2, 2 give 1 and lengths 1, 1, 2 give 2. Angles between the
// axes and mirroring do not influence the answer.
int Matrix4x4f::GetScaleType(float tolerance) const
{
    const float s0 = SqrMagnitude(GetAxisX());
    const float s1 = SqrMagnitude(GetAxisY());
    const float s2 = SqrMagnitude(GetAxisZ());
    const float smin = std::min(s0, std::min(s1, s2));
    const float smax = std::max(s0, std::max(s1, s2));
    // Compares squared lengths, which spares the square roots in the unscaled case; the ratio
    // below uses true lengths.
    if (smin >= 1.0f - tolerance && smax <= 1.0f + tolerance)
        return 0;
    // Testing for 0 first avoids dividing by the length of a collapsed axis; such a matrix counts
    // as non-uniform.
    if (smin != 0.0f && 1.0f + tolerance > std::sqrt(smax) / std::sqrt(smin))
        return 1;
    return 2;
}

// Measures a single axis, so the value describes the whole matrix only when GetScaleType gives 0
// or 1.
float Matrix4x4f::GetUniformScale() const
{
    return Magnitude(GetAxisX());
}

// Applies the full matrix and divides by w. When w is 0 there is no finite point, so out gets the
// undivided coordinates and the result is false. A negative w is divided as usual and still
// returns true.
bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    const Vector4f r = MultiplyVector4(Vector4f(v, 1.0f));
    if (r.w == 0.0f)
    {
        out = r.xyz();
        return false;
    }
    out = r.xyz() / r.w;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        // The negated form makes not-a-number elements count as different.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    }
    return true;
}

namespace
{
// Shared loop of the two public functions; the flag is a template parameter, so the choice is
// fixed at compile time. Strides are in bytes, which lets positions sit inside larger vertex
// records whose other bytes stay untouched. Transforming in place with equal strides works,
// because a vector is read completely before it is written. A count of 0 or less does nothing.
template <bool kTranslate>
void TransformPoints(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                     int count)
{
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i)
    {
        // memcpy keeps arbitrary strides free of alignment assumptions.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        const Vector3f r = kTranslate ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
        src += inStride;
        dst += outStride;
    }
}
} // namespace

// For directions: the translation is left out, and lengths change with the matrix's scale because
// nothing is normalised.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPoints<false>(m, in, inStride, out, outStride, count);
}

// For positions: includes the translation but does no division by w, so projections need
// PerspectiveMultiplyPoint3.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPoints<true>(m, in, inStride, out, outStride, count);
}
