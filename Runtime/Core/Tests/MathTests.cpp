/*
 * Pins down the value types and matrix routines of the math library by comparing them with
 * hand-worked numbers, with slower reference routines, or with identities such as m * inverse =
 * identity. The tests share no state: each builds its own inputs, and the random ones start from a
 * fixed seed. Helpers in the unnamed namespace build random, rotation and translate-rotate-scale
 * matrices from the library's own functions. Exact comparison is used where a value must be
 * carried over or written as is, and a tolerance where rounding enters. Many cases also pass one
 * object as both input and output, because callers may do so.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

// Records are copied as raw bytes by serialization and native code.
template <typename T>
constexpr bool kPlainRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;
// A byte copy of a trivially copyable type is a valid copy, and standard layout gives the members
// a predictable order in memory. Adding a virtual function or a hand-written copy constructor to
// one of these types stops the build here.
static_assert(kPlainRecord<Vector2f> && kPlainRecord<Vector3f> && kPlainRecord<Vector4f>);
static_assert(kPlainRecord<Quaternionf> && kPlainRecord<ColorRGBAf> && kPlainRecord<ColorRGBA32>);
static_assert(kPlainRecord<Matrix3x3f> && kPlainRecord<Matrix4x4f>);
static_assert(kPlainRecord<AABB> && kPlainRecord<MinMaxAABB> && kPlainRecord<Plane> && kPlainRecord<Ray> &&
              kPlainRecord<Sphere>);

namespace
{
// Fills the elements in storage order with values from -range up to, but not including, range. The
// engine comes by reference, so two calls in a row give different matrices. The distribution's
// algorithm is left to the standard library, so the same seed may give other numbers on another
// platform.
Matrix4x4f RandomMatrix(std::mt19937& rng, float range = 2.0f)
{
    std::uniform_real_distribution<float> dist(-range, range);
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = dist(rng);
    return m;
}

// The axis is normalized first, so callers may pass any non-zero direction such as (1, 2, 3). The
// angle is in radians.
Matrix4x4f RotationMatrix(const Vector3f& axis, float angle)
{
    Matrix3x3f r;
    r.SetAxisAngle(Normalize(axis), angle);
    return Matrix4x4f::FromMatrix3x3(r);
}

// The result scales first, then rotates, then translates. With t (10, 20, 30), a quarter turn
// about z and scale 2, the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 22, 30).
Matrix4x4f TRS(const Vector3f& t, const Vector3f& axis, float angle, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, AxisAngleToQuaternion(Normalize(axis), angle), s);
    return m;
}

// Compares exactly, so a tiny leftover counts as non-zero. Negative zero passes, and a NaN fails
// because NaN differs from 0.
bool IsAllZero(const Matrix4x4f& m)
{
    for (float e : m.m_Data)
        if (e != 0.0f)
            return false;
    return true;
}
} // namespace

// Each element holds row * 10 + column, which makes all sixteen values distinct: an element read
// from a wrong place shows at once where it came from.
TEST(MathRecords, MatrixElementsAreColumnMajorAndSerializedRowByRow)
{
    const Matrix4x4f m(0, 1, 2, 3,
                       10, 11, 12, 13,
                       20, 21, 22, 23,
                       30, 31, 32, 33);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Row 1, column 2 holds 12 and must lie at index 4 * 2 + 1 = 9.
            EXPECT_EQ(m.m_Data[4 * c + r], r * 10 + c);
            EXPECT_EQ(m.m_Data[Matrix4x4f::GetSerializedIndex(r, c)], m.Get(r, c));
        }
    EXPECT_EQ(m.GetPosition(), Vector3f(3, 13, 23));
    EXPECT_EQ(m.GetRow(1), Vector4f(10, 11, 12, 13));

    const Matrix3x3f n(0, 1, 2, 10, 11, 12, 20, 21, 22);
    // The 3x3 form is stored by columns too, at index 3 * column + row: index 3 is the top of
    // column 1, index 1 is row 1 of column 0.
    EXPECT_EQ(n.m_Data[3], 1.0f); // (row 0, column 1)
    EXPECT_EQ(n.m_Data[1], 10.0f);
    Matrix3x3f fromBig = Matrix3x3f::FromMatrix4x4(m);
    // Compares bytes, which is stricter than comparing floats: it would tell -0 from 0.
    EXPECT_EQ(std::memcmp(&fromBig, &n, sizeof(n)), 0);

    // Widening fills the new row and column from the identity, so the result neither translates
    // nor projects.
    Matrix4x4f back = Matrix4x4f::FromMatrix3x3(n);
    EXPECT_EQ(back.GetRow(3), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(back.GetColumn(3), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(back.Get(2, 1), 21.0f);
}

TEST(MathRecords, ConstantsAndColorConversion)
{
    EXPECT_EQ(Quaternionf::identity, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(AABB::zero.m_Center, Vector3f::zero);
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(Matrix3x3f::zero.m_Data[i], 0.0f);
        // The diagonal of a 3x3 matrix lies at indices 0, 4 and 8; that of a 4x4 matrix, below, at
        // 0, 5, 10 and 15.
        EXPECT_EQ(Matrix3x3f::identity.m_Data[i], (i % 4 == 0) ? 1.0f : 0.0f);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix4x4f::identity.m_Data[i], (i % 5 == 0) ? 1.0f : 0.0f);

    struct Case
    {
        float in;
        uint8_t out;
    };
    // A channel is clamped to 0..1, multiplied by 255 and rounded to nearest: 0.2 gives 51, and
    // 0.5 gives 127.5, which becomes 128. NaN needs its own case because it fails every ordered
    // comparison and can slip through a clamp, and converting it to an integer is undefined in
    // C++.
    const Case cases[] = {{-1.0f, 0},  {0.0f, 0},     {0.2f, 51},   {0.5f, 128},
                          {1.0f, 255}, {7.0f, 255},   {1.0f / 255.0f, 1},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
    {
        ColorRGBA32 color(ColorRGBAf(c.in, c.in, c.in, c.in));
        EXPECT_EQ(color, ColorRGBA32(c.out, c.out, c.out, c.out)) << c.in;
    }
    const ColorRGBA32 word(0x11, 0x22, 0x33, 0x44);
    // The first channel sits in the lowest byte of the word, so 0x11 ends up as the last two hex
    // digits.
    EXPECT_EQ(word.AsUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), word);
    EXPECT_EQ(ColorRGBA32(255, 0, 51, 255).ToColorRGBAf(), ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f));
}

TEST(MathRecords, BoxesPlanesRays)
{
    // A new box is empty, not a point at the origin. Otherwise the first Encapsulate below would
    // give the minimum (0, -2, 0) instead of (1, -2, 3).
    MinMaxAABB box;
    EXPECT_FALSE(box.IsValid());
    box.Encapsulate(Vector3f(1, -2, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.GetMin(), Vector3f(1, -2, 3));
    EXPECT_EQ(box.GetMax(), Vector3f(1, -2, 3));
    box.Encapsulate(Vector3f(-1, 4, 5));
    // The box now runs from (-1, -2, 3) to (1, 4, 5). The centre form stores the midpoint (0, 1,
    // 4) and half the size, (1, 3, 1); centre minus extent gives the minimum back.
    AABB aabb(box);
    EXPECT_EQ(aabb.GetCenter(), Vector3f(0, 1, 4));
    EXPECT_EQ(aabb.GetExtent(), Vector3f(1, 3, 1));
    EXPECT_EQ(MinMaxAABB(aabb).GetMin(), Vector3f(-1, -2, 3));
    aabb.Encapsulate(Vector3f(0, 0, 10));
    EXPECT_EQ(aabb.GetMax(), Vector3f(1, 4, 10));

    // Inside is normal . p + distance >= 0; the plane itself counts as inside.
    Plane plane;
    plane.SetNormalAndPosition(Vector3f::yAxis, Vector3f(0, 2, 0));
    // The distance is minus the dot product of normal and point: -(1 * 2) = -2. A point at height
    // 2 then gives 2 - 2 = 0 and sits exactly on the plane.
    EXPECT_EQ(plane.distance, -2.0f);
    EXPECT_TRUE(plane.GetSide(Vector3f(5, 2, 5)));
    EXPECT_TRUE(plane.GetSide(Vector3f(0, 3, 0)));
    EXPECT_FALSE(plane.GetSide(Vector3f(0, 1, 0)));
    // The order of the points decides which way the normal faces: the edges from the first point
    // run along x and y, and x cross y is +z.
    plane.Set3Points(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    EXPECT_EQ(plane.normal, Vector3f::zAxis);
    // Points on one line span no plane. The cross product is zero, and the normal must stay zero
    // instead of becoming NaN through a division by its length.
    plane.Set3Points(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0));
    EXPECT_EQ(plane.normal, Vector3f::zero);
    // The distance has to be divided by the normal's length as well. 2z + 4 = 0 is the plane z =
    // -2, and so is z + 2 = 0; leaving the distance at 4 would move it to z = -4.
    Plane scaled(Vector3f(0, 0, 2), 4);
    scaled.Normalize();
    EXPECT_EQ(scaled.normal, Vector3f::zAxis);
    EXPECT_EQ(scaled.distance, 2.0f);

    // The direction is used with its own length: 1 + 1.5 * -2 = -2. A unit direction would give
    // -0.5.
    EXPECT_EQ(Ray(Vector3f(1, 1, 1), Vector3f(0, 0, -2)).GetPoint(1.5f), Vector3f(1, 1, -2));

    // A vector of length 1e-6 counts as too short to have a direction, so the fallback is
    // returned.
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 0.000001f), Vector3f::yAxis), Vector3f::yAxis);
    EXPECT_EQ(Normalize(Vector3f(0, 3, 4)), Vector3f(0, 0.6f, 0.8f));
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
}

// The right-hand factor acts on the point first. Scaling (1, 1, 1) and then moving it gives (3, 4,
// 5); moving first gives (2, 3, 4), which doubles to (4, 6, 8).
TEST(Matrix4x4, ProductActsRightToLeftAndMayAlias)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    const Vector3f p(1, 1, 1);
    EXPECT_EQ((translate * scale).MultiplyPoint3(p), Vector3f(3, 4, 5));
    EXPECT_EQ((scale * translate).MultiplyPoint3(p), Vector3f(4, 6, 8));

    std::mt19937 rng(7);
    const Matrix4x4f a = RandomMatrix(rng);
    const Matrix4x4f b = RandomMatrix(rng);
    Matrix4x4f expected;
    MultiplyMatrices4x4Scalar(a, a, expected);
    Matrix4x4f self = a;
    // Both factors and the result share one storage here. A product that stored elements while
    // still reading its inputs would go on with overwritten values. The reference was computed
    // into a separate matrix for this reason.
    self *= self;
    EXPECT_TRUE(CompareApproximately(self, expected, 1e-5f));

    Matrix4x4f intoB = b;
    // The same check with the output laid over the right-hand factor alone.
    MultiplyMatrices4x4(a, intoB, intoB);
    MultiplyMatrices4x4Scalar(a, b, expected);
    EXPECT_TRUE(CompareApproximately(intoB, expected, 1e-5f));
}

// The vector product agrees with the scalar form within 1e-6 relative to the size of the terms.
TEST(Matrix4x4, VectorProductMatchesScalar)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i)
    {
        // The first hundred pairs stay within 2, the rest within 1000, so the error bound is
        // checked at two magnitudes.
        const float range = i < 100 ? 2.0f : 1000.0f;
        const Matrix4x4f a = RandomMatrix(rng, range);
        const Matrix4x4f b = RandomMatrix(rng, range);
        Matrix4x4f fast, reference;
        MultiplyMatrices4x4(a, b, fast);
        MultiplyMatrices4x4Scalar(a, b, reference);
        // An element is the sum of four products, each at most range * range in size. That allows
        // 1.6e-5 for range 2 and 4 for range 1000.
        const float tolerance = 1e-6f * 4.0f * range * range;
        ASSERT_TRUE(CompareApproximately(fast, reference, tolerance)) << i;
    }
}

TEST(Matrix4x4, AffineProductReadsUpperRowsOnly)
{
    const Matrix4x4f a = TRS(Vector3f(1, 2, 3), Vector3f(1, 1, 0), 0.7f, Vector3f(1, 2, 3));
    const Matrix4x4f b = TRS(Vector3f(-4, 0, 2), Vector3f(0, 1, 1), -1.2f, Vector3f(0.5f, 0.5f, 2));
    // The copies get bottom rows that no affine matrix has. If the product read them, its result
    // would differ from a * b, which is computed from the untouched matrices.
    Matrix4x4f garbageA = a, garbageB = b;
    for (int c = 0; c < 4; ++c)
    {
        garbageA.Get(3, c) = 9.0f;
        garbageB.Get(3, c) = -7.0f;
    }
    Matrix4x4f out;
    MultiplyMatrices3x4(garbageA, garbageB, out);
    EXPECT_TRUE(CompareApproximately(out, a * b, 1e-5f));
    EXPECT_EQ(out.GetRow(3), Vector4f(0, 0, 0, 1));

    // Writes over the left factor. Tolerance 0 demands the same values as the separate output, and
    // since all sixteen elements are compared, the 9s in the bottom row must be gone as well.
    MultiplyMatrices3x4(garbageA, garbageB, garbageA);
    EXPECT_TRUE(CompareApproximately(garbageA, out, 0.0f));
}

TEST(Matrix4x4, InvertCases)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool invertible;
    };
    // The singular cases contain a zero row, a zero column or a repeated row. The other cases
    // include matrices with zeros on the diagonal, which elimination can solve only by swapping
    // rows, and a determinant of 1e-15 that must still count as invertible.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, true},
        {"zero row", Matrix4x4f(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3), false},
        {"zero column", Matrix4x4f(1, 0, 3, 4, 2, 0, 7, 8, 5, 0, 2, 8, 9, 0, 2, 3), false},
        {"two equal rows", Matrix4x4f(1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3), false},
        // Largest column-0 element in row 3: the pivoting must move it up through two swaps.
        {"pivot in row 3", Matrix4x4f(0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0), true},
        {"needs every swap", Matrix4x4f(0, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 0), true},
        {"scale 1e-5", Matrix4x4f().SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f)), true},
        {"trs", TRS(Vector3f(3, -1, 2), Vector3f(1, 2, 3), 2.1f, Vector3f(0.5f, 3, 1)), true},
        {"perspective", Matrix4x4f().SetPerspective(60, 1.5f, 0.3f, 1000), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f inverse;
        // Starts from a non-zero matrix, so that the all-zero result expected on failure has to be
        // written by Invert itself.
        inverse.SetIdentity();
        ASSERT_EQ(Matrix4x4f::Invert(c.m, inverse), c.invertible);
        if (!c.invertible)
        {
            EXPECT_TRUE(IsAllZero(inverse));
            continue;
        }
        // Both orders are multiplied out, each with its own rounding error, and both must come
        // close to the identity.
        EXPECT_TRUE(CompareApproximately(c.m * inverse, Matrix4x4f::identity, 1e-5f));
        EXPECT_TRUE(CompareApproximately(inverse * c.m, Matrix4x4f::identity, 1e-5f));

        Matrix4x4f inPlace = c.m;
        // Inverting in place must give exactly what the separate output gave.
        ASSERT_TRUE(Matrix4x4f::Invert(inPlace, inPlace));
        EXPECT_TRUE(CompareApproximately(inPlace, inverse, 0.0f));
    }
    Matrix4x4f identityInverse;
    Matrix4x4f::Invert(Matrix4x4f::identity, identityInverse);
    // The loop allowed the identity an error of 1e-5; its inverse has to be exact.
    EXPECT_TRUE(CompareApproximately(identityInverse, Matrix4x4f::identity, 0.0f));
}

TEST(Matrix4x4, RandomInversesRoundTrip)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = RandomMatrix(rng);
        // Close to a singular matrix, rounding errors in the inverse grow far beyond the tolerance
        // below, so those samples are skipped and fewer than 100 may be checked.
        if (std::fabs(m.GetDeterminant()) < 0.05f)
            continue;
        Matrix4x4f inverse;
        ASSERT_TRUE(Matrix4x4f::Invert(m, inverse));
        EXPECT_TRUE(CompareApproximately(m * inverse, Matrix4x4f::identity, 1e-4f)) << i;
        // Determinants multiply, so those of a matrix and its inverse have the product 1.
        EXPECT_NEAR(m.GetDeterminant() * inverse.GetDeterminant(), 1.0f, 1e-3f);
    }
}

// InvertAffine assumes the bottom row (0, 0, 0, 1) and has a stricter limit for singular matrices
// than the general Invert. Where both succeed they must agree.
TEST(Matrix4x4, InvertAffine)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool invertible;
    };
    const Case cases[] = {
        {"trs", TRS(Vector3f(3, -1, 2), Vector3f(1, 2, 3), 2.1f, Vector3f(0.5f, 3, 1)), true},
        {"negative scale", TRS(Vector3f(0, 5, 0), Vector3f(0, 0, 1), 0.4f, Vector3f(-1, 2, 1)), true},
        {"translation only", Matrix4x4f().SetTranslate(Vector3f(4, 5, 6)), true},
        // Determinant 1e-15: its square is below 1e-25, although the general inverse exists.
        {"scale 1e-5", Matrix4x4f().SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f)), false},
        {"flat", Matrix4x4f().SetScale(Vector3f(1, 0, 1)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bottom row is never read.
        Matrix4x4f input = c.m;
        // Spoils two bottom-row elements of the copy; the general inverse further down works on
        // the clean matrix and serves as the reference.
        input.Get(3, 0) = 5.0f;
        input.Get(3, 3) = 3.0f;
        Matrix4x4f affine;
        affine.SetIdentity();
        ASSERT_EQ(Matrix4x4f::InvertAffine(input, affine), c.invertible);
        if (!c.invertible)
        {
            EXPECT_TRUE(IsAllZero(affine));
            continue;
        }
        Matrix4x4f general;
        ASSERT_TRUE(Matrix4x4f::Invert(c.m, general));
        EXPECT_TRUE(CompareApproximately(affine, general, 1e-5f));
        EXPECT_EQ(affine.GetRow(3), Vector4f(0, 0, 0, 1));

        // The spoiled input is overwritten by its own inverse, including the bottom row, since the
        // comparison covers all elements.
        ASSERT_TRUE(Matrix4x4f::InvertAffine(input, input));
        EXPECT_TRUE(CompareApproximately(input, affine, 0.0f));
    }
    Matrix4x4f general;
    // The scale refused above as affine is accepted here, so callers with very small scales get
    // different answers from the two functions.
    EXPECT_TRUE(Matrix4x4f::Invert(Matrix4x4f().SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f)), general));
}

TEST(Matrix4x4, Determinant)
{
    struct Case
    {
        Matrix4x4f m;
        float det;
    };
    // Exchanging two rows of the identity flips the sign to -1. The rows of 1 to 16 grow by equal
    // steps and so depend on each other, giving 0. The fifth matrix splits into two 2x2 blocks: (2
    // * 1 - 1 * 1) * (3 * 2 - 1 * 1) = 5. In the last, rotation and translation change nothing,
    // and 1 * 2 * 0.5 = 1.
    const Case cases[] = {
        {Matrix4x4f::identity, 1.0f},
        {Matrix4x4f().SetScale(Vector3f(2, 3, 4)), 24.0f},
        {Matrix4x4f(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), -1.0f},
        {Matrix4x4f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), 0.0f},
        {Matrix4x4f(2, 0, 0, 1, 0, 3, 1, 0, 0, 1, 2, 0, 1, 0, 0, 1), 5.0f},
        {TRS(Vector3f(7, 8, 9), Vector3f(1, 1, 1), 1.0f, Vector3f(1, 2, 0.5f)), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.m.GetDeterminant(), c.det, 1e-5f);
}

TEST(Matrix4x4, TranslateScaleTransposeAndBases)
{
    const Matrix4x4f m = TRS(Vector3f(1, 2, 3), Vector3f(0, 1, 0), 0.5f, Vector3f(2, 1, 1));
    const Vector3f v(4, -5, 6);

    Matrix4x4f translated = m;
    // Translate and Scale multiply on the right, so v is measured along the matrix's own rotated
    // and scaled axes, not along those of the parent space.
    translated.Translate(v);
    EXPECT_TRUE(CompareApproximately(translated, m * Matrix4x4f().SetTranslate(v), 1e-5f));
    Matrix4x4f scaled = m;
    scaled.Scale(v);
    EXPECT_TRUE(CompareApproximately(scaled, m * Matrix4x4f().SetScale(v), 1e-5f));

    Matrix4x4f transposed = m;
    transposed.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), m.Get(c, r));

    // The x axis carries the scale 2. Dividing it out leaves three perpendicular unit vectors,
    // which the basis functions need because their inverse is just the transpose.
    const Vector3f x = m.GetAxisX() / 2.0f, y = m.GetAxisY(), z = m.GetAxisZ();
    Matrix4x4f basis, inverseBasis, positioned;
    basis.SetOrthoNormalBasis(x, y, z);
    inverseBasis.SetOrthoNormalBasisInverse(x, y, z);
    positioned.SetPositionAndOrthoNormalBasis(Vector3f(1, 2, 3), x, y, z);
    // The basis holds the axes as columns and its inverse holds them as rows.
    EXPECT_EQ(basis.GetColumn(1), Vector4f(y, 0));
    EXPECT_EQ(basis.GetColumn(3), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(inverseBasis.GetRow(2), Vector4f(z, 0));
    EXPECT_EQ(inverseBasis.GetRow(3), Vector4f(0, 0, 0, 1));
    EXPECT_TRUE(CompareApproximately(basis * inverseBasis, Matrix4x4f::identity, 1e-6f));
    EXPECT_EQ(positioned.GetColumn(3), Vector4f(1, 2, 3, 1));
    EXPECT_EQ(positioned.GetColumn(2), Vector4f(z, 0));
    // Only x is stretched in m, and the answer is 2, not an average over the three axes.
    EXPECT_NEAR(m.GetUniformScale(), 2.0f, 1e-6f);
}

TEST(Matrix4x4, Projections)
{
    // Orthographic: the box corners map to the clip cube, near to -1 and far to +1.
    Matrix4x4f ortho;
    // The arguments are left, right, bottom, top, near and far. The view looks along -z, so near 1
    // is the plane z = -1. In x the box is 8 wide: 0.25 * -2 - 0.5 = -1 and 0.25 * 6 - 0.5 = 1.
    ortho.SetOrtho(-2, 6, -1, 3, 1, 11);
    EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(-2, -1, -1)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(6, 3, -11)), Vector3f(1, 1, 1), 1e-6f));
    EXPECT_EQ(ortho.GetRow(3), Vector4f(0, 0, 0, 1));

    Matrix4x4f frustum, topBottom;
    frustum.SetFrustum(-1, 3, -2, 1, 0.5f, 100);
    topBottom.SetFrustumTopBottom(-1, 3, 1, -2, 0.5f, 100);
    // The two functions differ only in the order of bottom and top and must produce identical
    // bytes.
    EXPECT_EQ(std::memcmp(&frustum, &topBottom, sizeof(frustum)), 0);
    // The bottom row (0, 0, -1, 0) makes w equal to -z, the distance in front of the viewer by
    // which the perspective divide shrinks x and y.
    EXPECT_EQ(frustum.Get(3, 2), -1.0f);
    EXPECT_EQ(frustum.Get(3, 3), 0.0f);
    Vector3f clip;
    ASSERT_TRUE(frustum.PerspectiveMultiplyPoint3(Vector3f(-1, -2, -0.5f), clip));
    EXPECT_TRUE(CompareApproximately(clip, Vector3f(-1, -1, -1), 1e-5f));
    // The far plane at 100 is 200 times as far away as the near plane at 0.5, so the upper right
    // corner (3, 1) spreads to (600, 200).
    ASSERT_TRUE(frustum.PerspectiveMultiplyPoint3(Vector3f(3 * 200, 1 * 200, -100), clip));
    EXPECT_TRUE(CompareApproximately(clip, Vector3f(1, 1, 1), 1e-4f));
    // At z = 0 the divisor w is 0, and the call must report that no projected point exists.
    EXPECT_FALSE(frustum.PerspectiveMultiplyPoint3(Vector3f(1, 1, 0), clip));

    // 90 degrees vertically: the cotangent of 45 degrees is 1.
    Matrix4x4f perspective;
    perspective.SetPerspective(90, 2, 1, 9);
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);
    // These are -(far + near) / (far - near) and -2 * far * near / (far - near). For z = -1 they
    // give 10/8 - 18/8 = -1 with w = 1; for z = -9 they give 9 with w = 9, which is +1.
    EXPECT_FLOAT_EQ(perspective.Get(2, 2), -10.0f / 8.0f);
    EXPECT_FLOAT_EQ(perspective.Get(2, 3), -18.0f / 8.0f);
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
    Matrix4x4f frustumEquivalent;
    // At distance 1 a 45 degree half angle reaches 1 up and down, and the aspect ratio 2 widens
    // that to 2 left and right.
    frustumEquivalent.SetFrustum(-2, 2, -1, 1, 1, 9);
    EXPECT_TRUE(CompareApproximately(perspective, frustumEquivalent, 1e-6f));

    Matrix4x4f cotan;
    // Takes the cotangent directly and uses it for x and y alike, as for a square view.
    cotan.SetPerspectiveCotan(3, 1, 9);
    EXPECT_EQ(cotan.Get(0, 0), 3.0f);
    EXPECT_EQ(cotan.Get(1, 1), 3.0f);
    EXPECT_EQ(cotan.Get(2, 2), perspective.Get(2, 2));
    EXPECT_EQ(cotan.Get(2, 3), perspective.Get(2, 3));
}

TEST(Matrix4x4, AdjustDepthRange)
{
    // Orthographic: only e22 and e23 change.
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 1, 11);
    ortho.Get(0, 1) = 0.25f; // a skew that must survive
    Matrix4x4f adjusted = ortho;
    adjusted.AdjustDepthRange(1, 2, 4);
    Matrix4x4f expectedOrtho;
    expectedOrtho.SetOrtho(-2, 6, -1, 3, 2, 4);
    for (int i = 0; i < 16; ++i)
    {
        // Indices 10 and 14 are row 2, columns 2 and 3, the two terms that map depth.
        if (i == 10 || i == 14)
            EXPECT_EQ(adjusted.m_Data[i], expectedOrtho.m_Data[i]) << i;
        else
            EXPECT_EQ(adjusted.m_Data[i], ortho.m_Data[i]) << i;
    }

    // Perspective: the same frustum scaled to the new near plane.
    // An old near plane of 0 (the frustum built at distance 1) cannot be divided by; the result
    // does not depend on it.
    struct Case
    {
        float buildNear;
        float oldNear;
    };
    // buildNear shapes the matrix, while oldNear is what the call is told. In the last case they
    // differ, and the result must still match.
    const Case cases[] = {{0.5f, 0.5f}, {2.0f, 2.0f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldNear);
        const float n = c.buildNear;
        Matrix4x4f frustum;
        // The window grows with the near distance, so the three cases describe the same viewing
        // angles. At the new near plane 0.25 the left edge is -1 * 0.25 and the right edge 3 *
        // 0.25.
        frustum.SetFrustum(-1 * n, 3 * n, -2 * n, 1 * n, n, 100);
        frustum.AdjustDepthRange(c.oldNear, 0.25f, 50);
        Matrix4x4f expected;
        expected.SetFrustum(-0.25f, 0.75f, -0.5f, 0.25f, 0.25f, 50);
        EXPECT_TRUE(CompareApproximately(frustum, expected, 1e-5f));
    }

    // A projection without x scale keeps its x and y rows and only gets new depth rows.
    Matrix4x4f degenerate;
    degenerate.SetPerspectiveCotan(0, 1, 10);
    degenerate.AdjustDepthRange(1, 2, 20);
    Matrix4x4f expectedDepth;
    // The depth terms depend on near and far alone, so any symmetric window serves as the
    // reference: -22/18 and -80/18.
    expectedDepth.SetFrustum(-1, 1, -1, 1, 2, 20);
    EXPECT_EQ(degenerate.Get(0, 0), 0.0f);
    EXPECT_EQ(degenerate.Get(2, 2), expectedDepth.Get(2, 2));
    EXPECT_EQ(degenerate.Get(2, 3), expectedDepth.Get(2, 3));
    // Deriving a scale factor by dividing by the zero x scale would leave infinities or NaNs
    // behind.
    for (float e : degenerate.m_Data)
        EXPECT_TRUE(std::isfinite(e));
}

TEST(Matrix4x4, ScaleType)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        int type;
    };
    // Type 0 means unit-length axes, 1 one common scale, 2 anything else. Only lengths count, so a
    // mirror is type 0. An all-zero matrix has equal axes but is type 2, not a uniform scale.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, 0},
        {"rotation", RotationMatrix(Vector3f(1, 2, 3), 1.1f), 0},
        {"rotation and translation", TRS(Vector3f(5, 5, 5), Vector3f(0, 1, 0), 2.0f, Vector3f(1, 1, 1)), 0},
        {"uniform 2", TRS(Vector3f::zero, Vector3f(1, 2, 3), 1.1f, Vector3f(2, 2, 2)), 1},
        {"uniform 0.5", Matrix4x4f().SetScale(Vector3f(0.5f, 0.5f, 0.5f)), 1},
        {"mirror", Matrix4x4f().SetScale(Vector3f(-1, 1, 1)), 0},
        {"non-uniform", TRS(Vector3f::zero, Vector3f(1, 0, 0), 0.3f, Vector3f(1, 2, 1)), 2},
        {"zero column", Matrix4x4f().SetScale(Vector3f(1, 0, 1)), 2},
        {"all zero", Matrix4x4f().SetScale(Vector3f(0, 0, 0)), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m.GetScaleType(0.00001f), c.type) << c.name;
}

TEST(Matrix4x4, TransformPointsWithStrides)
{
    const Matrix4x4f m = TRS(Vector3f(10, 20, 30), Vector3f(0, 0, 1), kPI / 2, Vector3f(2, 2, 2));
    // Interleaved source: position then one extra float per vertex (16-byte stride).
    struct Vertex
    {
        Vector3f position;
        float extra;
    };
    Vertex source[3] = {{{1, 0, 0}, 7}, {{0, 1, 0}, 8}, {{1, 2, 3}, 9}};
    // One slot more than the three points written. A routine that stored four floats per point
    // would spill into it.
    Vector3f points[4];
    const Vector3f sentinel(-99, -99, -99);
    for (Vector3f& p : points)
        p = sentinel;

    TransformPoints3x4(m, &source[0].position, sizeof(Vertex), points, sizeof(Vector3f), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CompareApproximately(points[i], m.MultiplyPoint3(source[i].position), 1e-5f)) << i;
    EXPECT_EQ(points[3], sentinel);
    EXPECT_TRUE(CompareApproximately(points[0], Vector3f(10, 22, 30), 1e-5f));

    TransformPoints3x3(m, &source[0].position, sizeof(Vertex), points, sizeof(Vector3f), 3);
    // The 3x3 form leaves out the translation: (0, 1, 0) doubles to (0, 2, 0) and turns to (-2, 0,
    // 0).
    EXPECT_TRUE(CompareApproximately(points[1], Vector3f(-2, 0, 0), 1e-5f));
    EXPECT_TRUE(CompareApproximately(points[2], m.MultiplyVector3(source[2].position), 1e-5f));

    // In place, same stride; the extra floats are not touched.
    TransformPoints3x4(m, &source[0].position, sizeof(Vertex), &source[0].position, sizeof(Vertex), 3);
    EXPECT_TRUE(CompareApproximately(source[0].position, Vector3f(10, 22, 30), 1e-5f));
    EXPECT_EQ(source[2].extra, 9.0f);

    // A count of zero or less must do nothing. Read as unsigned, -1 would be a huge count, and
    // decrementing or negating the smallest int overflows.
    for (int count : {0, -1, std::numeric_limits<int>::min()})
    {
        Vector3f untouched[1] = {sentinel};
        TransformPoints3x4(m, untouched, sizeof(Vector3f), untouched, sizeof(Vector3f), count);
        TransformPoints3x3(m, untouched, sizeof(Vector3f), untouched, sizeof(Vector3f), count);
        EXPECT_EQ(untouched[0], sentinel);
    }
}

TEST(Matrix4x4, CompareApproximatelyIsPerElement)
{
    Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = a;
    b.m_Data[7] = 0.5f;
    // The limit is inclusive: a difference of exactly 0.5 passes at tolerance 0.5. NaN must fail
    // at any tolerance, which a check of the form "difference > tolerance" would miss, as that is
    // false for NaN.
    EXPECT_TRUE(CompareApproximately(a, b, 0.5f));
    EXPECT_FALSE(CompareApproximately(a, b, 0.49f));
    b.m_Data[7] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareApproximately(a, b, 1000.0f));
}

TEST(Matrix3x3, InvertScaleAndProduct)
{
    const Matrix3x3f rotation = Matrix3x3f::FromMatrix4x4(RotationMatrix(Vector3f(1, -2, 0.5f), 0.9f));
    // For a pure rotation the inverse is the transpose, so the inverse transpose is the rotation
    // itself.
    Matrix3x3f normal = rotation;
    EXPECT_TRUE(normal.InvertTranspose());
    EXPECT_TRUE(CompareApproximately(normal, rotation, 1e-6f));

    Matrix3x3f scaled = rotation;
    scaled.Scale(Vector3f(2, 3, 4));
    // Scale multiplies the columns by 2, 3 and 4, the same as a diagonal matrix on the right.
    Matrix3x3f expectedScaled = rotation * Matrix3x3f(2, 0, 0, 0, 3, 0, 0, 0, 4);
    EXPECT_TRUE(CompareApproximately(scaled, expectedScaled, 1e-6f));
    Matrix3x3f inverse = scaled;
    EXPECT_TRUE(inverse.Invert());
    EXPECT_TRUE(CompareApproximately(inverse * scaled, Matrix3x3f::identity, 1e-5f));

    Matrix3x3f product = scaled;
    product *= product;
    EXPECT_TRUE(CompareApproximately(product, scaled * scaled, 1e-6f));
    EXPECT_EQ(scaled.MultiplyVector3(Vector3f(1, 0, 0)), scaled.GetColumn(0));
    // Multiplying by the transpose undoes a rotation, so the vector comes back.
    EXPECT_TRUE(CompareApproximately(rotation.MultiplyVector3Transpose(rotation.MultiplyVector3(Vector3f(1, 2, 3))),
                                     Vector3f(1, 2, 3), 1e-5f));

    // Singular: all zeros and false, also through the transposing form.
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    // Row 1 is twice row 0, so the determinant is 0. The object itself is cleared on failure; a
    // caller that still needs the matrix must keep a copy.
    EXPECT_FALSE(singular.Invert());
    EXPECT_TRUE(CompareApproximately(singular, Matrix3x3f::zero, 0.0f));
    Matrix3x3f singularNormal(1, 2, 3, 0, 0, 0, 0, 1, 1);
    EXPECT_FALSE(singularNormal.InvertTranspose());
    EXPECT_TRUE(CompareApproximately(singularNormal, Matrix3x3f::zero, 0.0f));
}
