#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotations.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct OrderInfo
{
    RotationOrder order;
    const char* sequence; // axes in the order they act
    int asinAxis;         // the middle rotation, whose +-90 degrees is the gimbal lock
    int zeroedAxis;       // the angle set to 0 in the gimbal case
};

const OrderInfo kOrders[] = {
    {kOrderXYZ, "xyz", 1, 0}, {kOrderXZY, "xzy", 2, 0}, {kOrderYZX, "yzx", 2, 1},
    {kOrderYXZ, "yxz", 0, 1}, {kOrderZXY, "zxy", 0, 2}, {kOrderZYX, "zyx", 1, 2},
};

// The rotation of an order composed from single-axis matrices: the first axis acts first.
Matrix3x3f ReferenceEulerMatrix(const Vector3f& angles, const char* sequence)
{
    Matrix3x3f result = Matrix3x3f::identity;
    for (const char* c = sequence; *c; ++c)
    {
        const int axis = *c - 'x';
        Vector3f unit = Vector3f::zero;
        unit[axis] = 1.0f;
        Matrix3x3f step;
        step.SetAxisAngle(unit, angles[axis]);
        result = step * result;
    }
    return result;
}

Vector3f Degrees(float x, float y, float z)
{
    return Vector3f(Deg2Rad(x), Deg2Rad(y), Deg2Rad(z));
}

Quaternionf RandomUnitQuaternion(std::mt19937& rng)
{
    std::normal_distribution<float> dist;
    return Normalize(Quaternionf(dist(rng), dist(rng), dist(rng), dist(rng)));
}

::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    if (CompareRotationApproximately(a, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Angle triples covering each axis alone, mixed rotations, the gimbal lock of every order and
// angles beyond the principal ranges.
const Vector3f kAngleTable[] = {
    Degrees(0, 0, 0),      Degrees(30, 0, 0),     Degrees(0, 45, 0),     Degrees(0, 0, -60),
    Degrees(10, 20, 30),   Degrees(-75, 120, 5),  Degrees(170, -170, 95), Degrees(89, 1, -179),
    Degrees(90, 30, 40),   Degrees(-90, 30, 40),  Degrees(30, 90, 40),   Degrees(30, -90, 40),
    Degrees(30, 40, 90),   Degrees(30, 40, -90),  Degrees(90, 0, 0),     Degrees(0, -90, 0),
    Degrees(0, 0, 90),     Degrees(400, -300, 720), Degrees(180, 180, 180), Degrees(89.99f, 89.99f, 89.99f),
};
} // namespace

TEST(Rotations, EulerToQuaternionComposesAxesInOrder)
{
    for (const OrderInfo& info : kOrders)
    {
        for (const Vector3f& angles : kAngleTable)
        {
            const Matrix3x3f actual = QuaternionToMatrix3x3(EulerToQuaternion(angles, info.order));
            EXPECT_TRUE(CompareApproximately(actual, ReferenceEulerMatrix(angles, info.sequence), 1e-5f))
                << info.sequence << " " << angles.x << " " << angles.y << " " << angles.z;
        }
    }

    // Order 4 (what scripts see): z first, then x, then y.
    const Vector3f angles = Degrees(20, 50, -70);
    const Vector3f v(0.3f, -1, 2);
    Vector3f expected = RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::zAxis, angles.z), v);
    expected = RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::xAxis, angles.x), expected);
    expected = RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::yAxis, angles.y), expected);
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(EulerToQuaternion(angles), v), expected, 1e-5f));
    EXPECT_EQ(kOrderDefault, 4);
}

TEST(Rotations, EulerRoundTripsInEveryOrder)
{
    for (const OrderInfo& info : kOrders)
    {
        for (const Vector3f& angles : kAngleTable)
        {
            SCOPED_TRACE(std::string(info.sequence) + " " + std::to_string(Rad2Deg(angles.x)) + " " +
                         std::to_string(Rad2Deg(angles.y)) + " " + std::to_string(Rad2Deg(angles.z)));
            const Quaternionf q = EulerToQuaternion(angles, info.order);
            const Vector3f euler = QuaternionToEuler(q, info.order);
            EXPECT_TRUE(IsFinite(euler));
            // Near the lock the middle angle comes from asin of a value within a few float steps
            // of 1, which costs up to about 3.5e-4 radians: the round trip holds to 1e-3 there.
            const float middle = std::fabs(Rad2Deg(angles[info.asinAxis]));
            const float tolerance = middle >= 89.0f ? 1e-3f : 1e-5f;
            EXPECT_TRUE(SameRotation(EulerToQuaternion(euler, info.order), q, tolerance));

            if (middle == 90.0f)
            {
                // Exactly at the gimbal lock: the middle angle comes back as +-90 degrees and one of
                // the outer angles is 0.
                EXPECT_EQ(euler[info.zeroedAxis], 0.0f);
                EXPECT_NEAR(std::fabs(euler[info.asinAxis]), kPI / 2, 1e-3f);
            }
            else if (middle < 89.0f && std::fabs(angles[(info.asinAxis + 1) % 3]) < kPI &&
                     std::fabs(angles[(info.asinAxis + 2) % 3]) < kPI)
            {
                // Inside the principal ranges the angles themselves come back.
                EXPECT_TRUE(CompareApproximately(euler, angles, 1e-4f));
            }
        }
    }
}

// Order 4 at the lock: with x at +-90 degrees a z rotation is a y rotation, so z comes back 0 and
// y carries both.
TEST(Rotations, ScriptOrderGimbalLock)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
    };
    const Case cases[] = {
        {Degrees(90, 30, 40), Degrees(90, -10, 0)},
        {Degrees(-90, 30, 40), Degrees(-90, 70, 0)},
        {Degrees(90, 0, 0), Degrees(90, 0, 0)},
        {Degrees(-90, 0, -45), Degrees(-90, -45, 0)},
    };
    for (const Case& c : cases)
    {
        const Vector3f euler = QuaternionToEuler(EulerToQuaternion(c.in, kOrderZXY), kOrderZXY);
        EXPECT_TRUE(CompareApproximately(euler, c.out, 1e-3f))
            << Rad2Deg(euler.x) << " " << Rad2Deg(euler.y) << " " << Rad2Deg(euler.z);
        EXPECT_EQ(euler.z, 0.0f);
    }
}

TEST(Rotations, QuaternionRoundTripsThroughEuler)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 500; ++i)
    {
        const Quaternionf q = RandomUnitQuaternion(rng);
        for (const OrderInfo& info : kOrders)
        {
            const Quaternionf back = EulerToQuaternion(QuaternionToEuler(q, info.order), info.order);
            ASSERT_TRUE(SameRotation(back, q, 1e-4f)) << info.sequence << " " << i;
        }
    }
}

TEST(Rotations, DegenerateEulerInputs)
{
    for (const OrderInfo& info : kOrders)
    {
        // The zero quaternion has no rotation to report.
        EXPECT_EQ(QuaternionToEuler(Quaternionf(0, 0, 0, 0), info.order), Vector3f::zero) << info.sequence;
        // A quaternion scaled by 3 (not normalised here) still gives finite angles.
        EXPECT_TRUE(IsFinite(QuaternionToEuler(Quaternionf(0.3f, 0.6f, -0.9f, 2.7f), info.order)));
    }
    const RotationOrder invalid = static_cast<RotationOrder>(6);
    EXPECT_EQ(EulerToQuaternion(Degrees(10, 20, 30), invalid), Quaternionf::identity);
    EXPECT_EQ(QuaternionToEuler(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), invalid), Vector3f::zero);
    EXPECT_EQ(QuaternionToEuler(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), static_cast<RotationOrder>(-1)), Vector3f::zero);
    EXPECT_FALSE(IsValidRotationOrder(6));
    EXPECT_TRUE(IsValidRotationOrder(0));

    // What the scripting interface does first: normalise, or the identity below 1e-5.
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 0, 0)), Quaternionf::identity);
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 0.000001f, 0)), Quaternionf::identity);
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 2, 0)), Quaternionf(0, 0, 1, 0));
}

TEST(Rotations, MatrixQuaternionConversions)
{
    struct Case
    {
        const char* name;
        Quaternionf q; // expected, up to sign
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"identity", Quaternionf::identity},
        {"half turn x (diagonal branch, x largest)", Quaternionf(1, 0, 0, 0)},
        {"half turn y (y largest)", Quaternionf(0, 1, 0, 0)},
        {"half turn z (z largest)", Quaternionf(0, 0, 1, 0)},
        {"half turn about (1, 1, 0)", Quaternionf(h, h, 0, 0)},
        {"quarter turn z", Quaternionf(0, 0, h, h)},
        {"mixed", Normalize(Quaternionf(0.1f, -0.7f, 0.3f, -0.2f))},
        {"mixed trace > 0", Normalize(Quaternionf(0.2f, 0.1f, -0.3f, 0.9f))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Matrix3x3f m = QuaternionToMatrix3x3(c.q);
        const Quaternionf back = MatrixToQuaternion(m);
        EXPECT_TRUE(SameRotation(back, c.q, 1e-6f));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        const Vector3f v(1, -2, 0.5f);
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(v), RotateVectorByQuat(c.q, v), 1e-5f));

        const Matrix4x4f m4 = QuaternionToMatrix4x4(c.q);
        EXPECT_TRUE(CompareApproximately(Matrix3x3f::FromMatrix4x4(m4), m, 0.0f));
        EXPECT_EQ(m4.GetColumn(3), Vector4f(0, 0, 0, 1));
        EXPECT_EQ(m4.GetRow(3), Vector4f(0, 0, 0, 1));
        EXPECT_TRUE(SameRotation(Matrix4x4ToQuaternion(m4), c.q, 1e-6f));
    }

    // The half turn about x has trace -1 and is recovered exactly.
    const Quaternionf halfX = MatrixToQuaternion(Matrix3x3f(1, 0, 0, 0, -1, 0, 0, 0, -1));
    EXPECT_EQ(std::fabs(halfX.x), 1.0f);
    EXPECT_EQ(halfX.y, 0.0f);
    EXPECT_EQ(halfX.z, 0.0f);
    EXPECT_EQ(halfX.w, 0.0f);

    // A scaled rotation still gives a unit quaternion; the zero matrix gives a finite one.
    Matrix3x3f scaled = QuaternionToMatrix3x3(cases[6].q);
    scaled *= 3.0f;
    EXPECT_NEAR(Magnitude(MatrixToQuaternion(scaled)), 1.0f, 1e-6f);
    const Quaternionf fromZero = MatrixToQuaternion(Matrix3x3f::zero);
    EXPECT_TRUE(std::isfinite(fromZero.x) && std::isfinite(fromZero.w));
}

TEST(Rotations, TranslationRotationMatrices)
{
    const Vector3f position(3, -4, 5);
    const Quaternionf rotation = EulerToQuaternion(Degrees(10, 70, -40));
    const Vector3f scale(2, 0.5f, -1);

    Matrix4x4f tr, trs, inverse;
    tr.SetTR(position, rotation);
    trs.SetTRS(position, rotation, scale);
    inverse.SetTRInverse(position, rotation);

    const Vector3f p(1, 2, 3);
    EXPECT_TRUE(CompareApproximately(tr.MultiplyPoint3(p), RotateVectorByQuat(rotation, p) + position, 1e-5f));
    EXPECT_TRUE(CompareApproximately(trs.MultiplyPoint3(p), RotateVectorByQuat(rotation, Scale(p, scale)) + position, 1e-5f));
    EXPECT_TRUE(CompareApproximately(inverse * tr, Matrix4x4f::identity, 1e-5f));
    EXPECT_TRUE(CompareApproximately(tr * inverse, Matrix4x4f::identity, 1e-5f));
    EXPECT_EQ(trs.GetRow(3), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(inverse.GetRow(3), Vector4f(0, 0, 0, 1));
}

TEST(Rotations, Slerp)
{
    const Quaternionf a = Quaternionf::identity;
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, kPI / 2);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0), a, 1e-6f));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1), b, 1e-6f));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, kPI / 4), 1e-6f));
    // t is not clamped.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2), AxisAngleToQuaternion(Vector3f::yAxis, kPI), 1e-5f));

    // The shortest arc: -b is the same rotation as b.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, kPI / 4), 1e-6f));

    // Between q and -q nothing moves.
    const Quaternionf q = EulerToQuaternion(Degrees(20, 30, 40));
    for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 4.0f})
        EXPECT_TRUE(CompareApproximately(Slerp(q, -q, t), q, 1e-6f)) << t;

    // Close rotations take the normalised linear path and stay unit length.
    const Quaternionf near = AxisAngleToQuaternion(Vector3f::xAxis, 0.1f);
    const Quaternionf mid = Slerp(a, near, 0.5f);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(mid, AxisAngleToQuaternion(Vector3f::xAxis, 0.05f), 1e-5f));

    // A linear blend that cancels out (t far outside [0, 1]) gives the identity, not NaN.
    EXPECT_EQ(Slerp(Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 2), -1.0f), Quaternionf::identity);
}

TEST(Rotations, AxisAngle)
{
    struct Case
    {
        Vector3f axis;
        float angle;
    };
    const Case cases[] = {{{1, 0, 0}, 0.5f}, {{0, 1, 0}, -2.0f}, {{0, 0, 1}, kPI}, {{1, 2, 3}, 1.3f}, {{0, 0, 1}, 0}};
    for (const Case& c : cases)
    {
        const Vector3f axis = Normalize(c.axis);
        Matrix3x3f m;
        m.SetAxisAngle(axis, c.angle);
        EXPECT_TRUE(CompareApproximately(m, QuaternionToMatrix3x3(AxisAngleToQuaternion(axis, c.angle)), 1e-6f));
    }
    Matrix3x3f quarter;
    quarter.SetAxisAngle(Vector3f::zAxis, kPI / 2);
    EXPECT_TRUE(CompareApproximately(quarter.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis, 1e-6f));
}

TEST(Rotations, FromToRotation)
{
    // Opposite vectors: a half turn about x, or about y when from lies along x.
    EXPECT_TRUE(CompareApproximately(FromToRotation(Vector3f::zAxis, -Vector3f::zAxis), Matrix3x3f(1, 0, 0, 0, -1, 0, 0, 0, -1), 1e-6f));
    EXPECT_TRUE(CompareApproximately(FromToRotation(Vector3f::xAxis, -Vector3f::xAxis), Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), 1e-6f));
    EXPECT_TRUE(CompareApproximately(FromToRotation(Vector3f::yAxis, Vector3f::yAxis), Matrix3x3f::identity, 0.0f));

    const Vector3f pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {0.6f, 0, 0.8f}},
        {{1, 2, 3}, {-3, 1, 0.5f}},
        {{1, 1, 1}, {-1, -1, -0.99f}},
        {{0, 1, 0}, {0, 0.9999f, 0.01f}},
    };
    for (const auto& pair : pairs)
    {
        const Vector3f from = Normalize(pair[0]);
        const Vector3f to = Normalize(pair[1]);
        const Matrix3x3f m = FromToRotation(from, to);
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(from), to, 1e-4f));
        Matrix3x3f product = m;
        product.Transpose();
        EXPECT_TRUE(CompareApproximately(product * m, Matrix3x3f::identity, 1e-4f));

        const Quaternionf q = FromToQuaternion(pair[0] * 3.0f, pair[1] * 0.5f);
        EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, from), to, 1e-4f));
        EXPECT_TRUE(SameRotation(FromToQuaternionUnit(from, to), q, 1e-6f));
    }

    // Vectors too short for a direction give the identity.
    EXPECT_EQ(FromToQuaternion(Vector3f(0, 0.000001f, 0), Vector3f::xAxis), Quaternionf::identity);
    EXPECT_EQ(FromToQuaternion(Vector3f::xAxis, Vector3f::zero), Quaternionf::identity);
    EXPECT_EQ(FromToQuaternion(Vector3f(kNaN, 0, 0), Vector3f::xAxis), Quaternionf::identity);
    // A zero vector passed where a unit one is expected gives the identity rather than NaN.
    EXPECT_TRUE(CompareApproximately(FromToRotation(Vector3f::zero, Vector3f::xAxis), Matrix3x3f::identity, 0.0f));
}

TEST(Rotations, LookRotation)
{
    Matrix3x3f m;
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f::yAxis, m));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 1e-6f));

    EXPECT_TRUE(LookRotationToMatrix(Vector3f(2, 0, 0), Vector3f(0, 3, 0), m));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(2), Vector3f::xAxis, 1e-6f));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(1), Vector3f::yAxis, 1e-6f));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(0), -Vector3f::zAxis, 1e-6f));

    // An up not perpendicular to view is corrected.
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 1), m));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 1e-6f));

    struct Failure
    {
        const char* name;
        Vector3f view;
        Vector3f up;
    };
    const Failure failures[] = {
        {"up parallel to view", {0, 2, 0}, {0, 1, 0}},
        {"up opposite to view", {0, 0, 1}, {0, 0, -3}},
        {"zero view", {0, 0, 0}, {0, 1, 0}},
        {"tiny view", {0, 0, 0.000001f}, {0, 1, 0}},
        {"zero up", {1, 0, 0}, {0, 0, 0}},
        {"NaN view", {kNaN, 0, 1}, {0, 1, 0}},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.name);
        Matrix3x3f out = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(f.view, f.up, out));
        EXPECT_TRUE(CompareApproximately(out, Matrix3x3f::identity, 0.0f));
        Quaternionf q(9, 9, 9, 9);
        EXPECT_FALSE(LookRotationToQuaternion(f.view, f.up, q));
        EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
    }

    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 1), Vector3f::yAxis, q));
    EXPECT_TRUE(SameRotation(q, AxisAngleToQuaternion(Vector3f::yAxis, kPI / 4), 1e-6f));
}

// The direct form against the general one: the same quaternion, sign included, component by
// component (a flipped sign or a swapped half angle shows at once), for the axes, the turns
// across the look basis' trace changing sign, headings just off backwards and off vertical, and
// seeded random headings of many lengths. The headings it leaves to the general form are left
// untouched.
TEST(Rotations, HeadingToQuaternion)
{
    const Vector3f headings[] = {
        {0, 0, 1},     {0, 0, -1},         {1, 0, 0},          {-1, 0, 0},    {5, 8, -2},
        {-5, 8, -2},   {3, 0.7f, 12},      {0.001f, 0, -1},    {-0.001f, 0.2f, -1},
        {0, 1, -0.01f}, {0.01f, -5, 0.01f}, {0.0002f, 0, 0},   {1e8f, 3e8f, -2e8f},
        {1, -1, -1},   {-1, 1, 1},         {0.3f, -0.1f, -0.2f},
    };
    std::vector<Vector3f> all(std::begin(headings), std::end(headings));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::uniform_real_distribution<float> exponent(-3.0f, 4.0f);
    for (int i = 0; i < 400; ++i)
    {
        const Vector3f v(component(rng), component(rng), component(rng));
        all.push_back(v * std::pow(10.0f, exponent(rng)));
    }
    for (const Vector3f& view : all)
    {
        SCOPED_TRACE(::testing::Message() << "(" << view.x << ", " << view.y << ", " << view.z << ")");
        Quaternionf general;
        ASSERT_TRUE(LookRotationToQuaternion(view, Vector3f::yAxis, general));
        Quaternionf direct;
        ASSERT_TRUE(HeadingToQuaternion(view, direct));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(direct[c], general[c], 2e-6f) << "component " << c;
        EXPECT_NEAR(Magnitude(direct), 1.0f, 1e-6f);
    }

    const Vector3f generalOnly[] = {
        {0, 0, 0}, {0, 2, 0}, {0.000001f, 3, 0}, {0, 0, 0.00001f}, {kNaN, 0, 1}, {0, kNaN, 1},
        {std::numeric_limits<float>::infinity(), 0, 1}, {1e20f, 0, 0},
    };
    for (const Vector3f& view : generalOnly)
    {
        SCOPED_TRACE(::testing::Message() << "(" << view.x << ", " << view.y << ", " << view.z << ")");
        Quaternionf q(9, 9, 9, 9);
        EXPECT_FALSE(HeadingToQuaternion(view, q));
        EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
    }
}

TEST(Rotations, OrthoNormalize)
{
    struct Case
    {
        Vector3f normal, tangent;
        Vector3f expectedNormal, expectedTangent;
    };
    const Case cases[] = {
        {{0, 0, 3}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0}},
        {{0, 2, 0}, {3, 4, 0}, {0, 1, 0}, {1, 0, 0}},
        // A zero normal becomes the x axis.
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        // A tangent along the normal is replaced by OrthoNormalVector of the normal.
        {{0, 0, 1}, {0, 0, 5}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {-2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3f n = c.normal, t = c.tangent;
        OrthoNormalize(n, t);
        EXPECT_TRUE(CompareApproximately(n, c.expectedNormal, 1e-6f));
        EXPECT_TRUE(CompareApproximately(t, c.expectedTangent, 1e-6f));
    }

    for (const Vector3f& n : {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0), Normalize(Vector3f(1, 2, 3)),
                              Normalize(Vector3f(-3, 0.5f, 0.1f)), Normalize(Vector3f(0.1f, 0.1f, -1))})
    {
        const Vector3f p = OrthoNormalVector(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    }
    EXPECT_EQ(OrthoNormalVector(Vector3f::zAxis), Vector3f(0, -1, 0));
    EXPECT_EQ(OrthoNormalVector(Vector3f::xAxis), Vector3f(0, 1, 0));
    // A zero vector (not unit as required) gives a unit vector instead of NaN.
    EXPECT_EQ(OrthoNormalVector(Vector3f::zero), Vector3f::xAxis);
}

TEST(Rotations, SlerpVector3)
{
    const Vector3f half = SlerpVector3(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    EXPECT_NEAR(Magnitude(half), 1.5f, 1e-5f);
    EXPECT_TRUE(CompareApproximately(Normalize(half), Normalize(Vector3f(1, 1, 0)), 1e-5f));

    // Opposite directions turn about a perpendicular axis.
    const Vector3f opposite = SlerpVector3(Vector3f(0, 0, 1), Vector3f(0, 0, -3), 0.5f);
    EXPECT_NEAR(Magnitude(opposite), 2.0f, 1e-5f);
    EXPECT_NEAR(opposite.z, 0.0f, 1e-5f);

    // A zero or parallel vector blends linearly.
    EXPECT_EQ(SlerpVector3(Vector3f::zero, Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0));
    EXPECT_TRUE(CompareApproximately(SlerpVector3(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0), 1e-6f));

    EXPECT_TRUE(CompareApproximately(SlerpVector3(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.0f), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(CompareApproximately(SlerpVector3(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 1.0f), Vector3f(0, 2, 0), 1e-5f));
}

TEST(Rotations, NormalizeRobust)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float invLength;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{0.000001f, -0.00001f, 0.000005f}, {0, 1, 0}, 0.0f},
        {{0.000001f, 3, 4}, {0, 0.6f, 0.8f}, 0.2f},
        {{-5, 0, 0}, {-1, 0, 0}, 0.2f},
        {{3, -3, 0}, {std::sqrt(0.5f), -std::sqrt(0.5f), 0}, 1.0f / std::sqrt(18.0f)},
        {{0, 0, -1e-4f}, {0, 0, -1}, 1e4f},
        {{1e30f, 1e30f, 0}, {std::sqrt(0.5f), std::sqrt(0.5f), 0}, 1.0f / (std::sqrt(2.0f) * 1e30f)},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        const Vector3f out = NormalizeRobust(c.in, invLength);
        EXPECT_TRUE(CompareApproximately(out, c.out, 1e-6f)) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_NEAR(invLength, c.invLength, std::fabs(c.invLength) * 1e-6f);
    }
}
