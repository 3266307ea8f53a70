// The value types' native operations through their internal calls (VexraEngine.Vector3,
// Quaternion, Matrix4x4, Mathf): the edge cases of the scripts' interface, each with the tolerance
// it is compared with, the values' layout in the caller's memory, and the rest against the math
// library's own routines.
#include <cmath>
#include <functional>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/Rotations.h"

namespace
{
using VexraEngine::Mathf;
using VexraEngine::Matrix4x4;
using VexraEngine::Quaternion;
using VexraEngine::Vector3;

// The overloads flatten each type into a list of floats, so one loop can compare vectors,
// quaternions and matrices. The order is x, y, z, then w, and for a matrix the order of its 16
// stored elements.
std::vector<float> Floats(const Vector3f& v) { return {v.x, v.y, v.z}; }
std::vector<float> Floats(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
std::vector<float> Floats(const Matrix4x4f& m) { return std::vector<float>(m.m_Data, m.m_Data + 16); }

// Uniform scales serve as input and as expected value: 2 inverts to 0.5, while 0 has no inverse
// and covers the singular case.
Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}

// One edge case: what the call gives, what it must give, and how far each component may be off.
struct MathCase
{
    const char* name;
    // A callable, so the binding runs inside the loop and not while the table is being built. The
    // expected values, by contrast, are computed as the table is built.
    std::function<std::vector<float>()> actual;
    std::vector<float> expected;
    // The largest absolute difference allowed for each component; 0 asks for equal values.
    float tolerance;
};

using MathBindings = BindingsTest;

TEST_F(MathBindings, EdgeCasesOfTheScriptsInterface)
{
    // The sine and cosine of 45 degrees, about 0.7071: the nonzero components of a quarter turn's
    // quaternion, and of the unit vector at 135 degrees.
    const float h = std::sqrt(0.5f);
    // w completes the unit length: 0.01 + 0.04 + 0.09 = 0.14, which leaves 0.86 for its square.
    const Quaternionf q(0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f));
    const Vector3f x(1, 0, 0), y(0, 1, 0), up(0, 1, 0);
    // Some expected values worked out: turning z onto y is -90 degrees about x, so (-h, 0, 0, h).
    // q and -q are the same rotation, so their Lerp must not cancel to zero halfway. A true
    // inverse of (0, 0, 0, 2) would have w = 0.5, but the conjugate keeps 2. The arc from x to y
    // is 90 degrees, so t = 1.5 reaches 135 degrees, (-h, h, 0).
    const MathCase cases[] = {
        {"AngleAxis of a zero axis is the identity", [] { return Floats(Quaternion::AngleAxis(90.0f, Vector3f(0, 0, 0))); },
         {0, 0, 0, 1}, 0.0f},
        {"AngleAxis of an axis shorter than 1e-6 is the identity",
         [] { return Floats(Quaternion::AngleAxis(90.0f, Vector3f(5e-7f, 0, 0))); }, {0, 0, 0, 1}, 0.0f},
        {"AngleAxis of 180 degrees about (0, 2, 0)", [] { return Floats(Quaternion::AngleAxis(180.0f, Vector3f(0, 2, 0))); },
         {0, 1, 0, 0}, 1e-6f},
        {"LookRotation along up falls back to the turn of z onto forward",
         [&] { return Floats(Quaternion::LookRotation(Vector3f(0, 3, 0), up)); }, {-h, 0, 0, h}, 1e-6f},
        {"LookRotation along x with y up", [&] { return Floats(Quaternion::LookRotation(x, up)); }, {0, h, 0, h}, 1e-6f},
        {"Lerp of q and -q at 0.5 is q", [&] { return Floats(Quaternion::Lerp(q, -q, 0.5f)); }, Floats(q), 1e-6f},
        {"Lerp clamps t", [&] { return Floats(Quaternion::Lerp(Quaternionf::identity, q, 7.0f)); }, Floats(q), 1e-6f},
        {"Inverse is the conjugate, not divided by the length",
         [] { return Floats(Quaternion::Inverse(Quaternionf(0, 0, 0, 2))); }, {0, 0, 0, 2}, 0.0f},
        {"Inverse of (1, 2, 3, 4)", [] { return Floats(Quaternion::Inverse(Quaternionf(1, 2, 3, 4))); }, {-1, -2, -3, 4}, 0.0f},
        {"Quaternion.Slerp at 1.5 is Slerp at 1", [&] { return Floats(Quaternion::Slerp(Quaternionf::identity, q, 1.5f)); },
         Floats(Quaternion::Slerp(Quaternionf::identity, q, 1.0f)), 0.0f},
        {"Quaternion.Slerp at 1 is the second rotation", [&] { return Floats(Quaternion::Slerp(Quaternionf::identity, q, 1.0f)); },
         Floats(q), 1e-6f},
        {"Quaternion.SlerpUnclamped at 1.5 extrapolates",
         [&] { return Floats(Quaternion::SlerpUnclamped(Quaternionf::identity, q, 1.5f)); },
         Floats(Slerp(Quaternionf::identity, q, 1.5f)), 1e-6f},
        {"Matrix4x4.Inverse of the zero matrix is the zero matrix",
         [] { return Floats(Matrix4x4::Inverse(Scale(0.0f))); }, std::vector<float>(16, 0.0f), 0.0f},
        {"Matrix4x4.Inverse of a scale by 2 is a scale by 0.5", [] { return Floats(Matrix4x4::Inverse(Scale(2.0f))); },
         Floats(Scale(0.5f)), 0.0f},
        {"Vector3.Slerp at 1.5 is Slerp at 1", [&] { return Floats(Vector3::Slerp(x, y, 1.5f)); }, {0, 1, 0}, 1e-6f},
        {"Vector3.Slerp below 0 is Slerp at 0", [&] { return Floats(Vector3::Slerp(x, y, -2.0f)); }, {1, 0, 0}, 1e-6f},
        {"Vector3.SlerpUnclamped at 1.5 turns on to 135 degrees",
         [&] { return Floats(Vector3::SlerpUnclamped(x, y, 1.5f)); }, {-h, h, 0}, 1e-6f},
        {"GammaToLinearSpace at 0.04045", [] { return std::vector<float>{Mathf::GammaToLinearSpace(0.04045f)}; },
         {0.04045f / 12.92f}, 0.0f},
        {"GammaToLinearSpace at 0.5", [] { return std::vector<float>{Mathf::GammaToLinearSpace(0.5f)}; },
         {std::pow((0.5f + 0.055f) / 1.055f, 2.4f)}, 1e-6f},
        {"GammaToLinearSpace at 1", [] { return std::vector<float>{Mathf::GammaToLinearSpace(1.0f)}; }, {1.0f}, 0.0f},
        {"GammaToLinearSpace at 2", [] { return std::vector<float>{Mathf::GammaToLinearSpace(2.0f)}; },
         {std::pow(2.0f, 2.2f)}, 1e-5f},
    };
    for (const MathCase& c : cases)
    {
        const std::vector<float> actual = c.actual();
        // The sizes must agree before the loop indexes both lists; ASSERT leaves the test at a
        // mismatch instead of reading past the end.
        ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], c.expected[i], c.tolerance) << c.name << ", component " << i;
    }
}

TEST_F(MathBindings, AZeroLookDirectionIsLoggedAndGivesTheIdentity)
{
    // The capture has to be open before the call. The identity alone could also be an ordinary
    // result; the single message shows that the zero direction was noticed.
    LogCapture capture;
    const Quaternionf rotation = Quaternion::LookRotation(Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    EXPECT_EQ(Floats(rotation), Floats(Quaternionf::identity));
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Look rotation viewing vector is zero");
    EXPECT_EQ(messages[0].mode, 4u);
}

// The caller's memory: vectors as x, y, z, quaternions as x, y, z, w, matrices column by column,
// written through the out-parameter of the raw entry.
TEST_F(MathBindings, ValuesCrossInTheCallersMemoryInComponentOrder)
{
    // The axis has length 4 on purpose. It must be normalized, so z becomes sin 45 degrees, about
    // 0.7071, and not four times that.
    const float axis[3] = {0.0f, 0.0f, 4.0f};
    // Filled with 9 so that a component the call fails to write is noticed, since x and y are
    // expected to be 0.
    float rotation[4] = {9, 9, 9, 9};
    ICall_Quaternion_INTERNAL_CALL_AngleAxis(90.0f, reinterpret_cast<const Vector3f*>(axis),
                                             reinterpret_cast<Quaternionf*>(rotation));
    EXPECT_EQ(rotation[0], 0.0f);
    EXPECT_EQ(rotation[1], 0.0f);
    EXPECT_NEAR(rotation[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(rotation[3], std::sqrt(0.5f), 1e-6f);

    const float translation[3] = {1, 2, 3};
    const float scale[3] = {2, 2, 2};
    float matrix[16];
    // The rotation written by the first call is the input here, so the matrix checks also depend
    // on its component order.
    ICall_Matrix4x4_INTERNAL_CALL_TRS(reinterpret_cast<const Vector3f*>(translation),
                                      reinterpret_cast<const Quaternionf*>(rotation),
                                      reinterpret_cast<const Vector3f*>(scale), reinterpret_cast<Matrix4x4f*>(matrix));
    // Column 0 is the x axis turned 90 degrees about z and scaled: (0, 2, 0); column 3 the translation.
    EXPECT_NEAR(matrix[0], 0.0f, 1e-6f);
    EXPECT_NEAR(matrix[1], 2.0f, 1e-6f);
    EXPECT_EQ(matrix[3], 0.0f);
    // Column by column, element 12 opens the fourth column, so the translation sits in 12 to 14;
    // stored row by row it would be in 3, 7 and 11.
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[13], 2.0f);
    EXPECT_EQ(matrix[14], 3.0f);
    EXPECT_EQ(matrix[15], 1.0f);
}

// The rest is the math library's: the bindings give exactly what its routines give.
TEST_F(MathBindings, TheOtherOperationsAreTheMathLibrarys)
{
    const Vector3f a(0.3f, -1.2f, 2.0f), b(-0.5f, 0.25f, 1.0f), euler(0.4f, -1.1f, 2.5f);
    // The squared length of these components is 0.85, so they are normalized before serving as a
    // rotation.
    const Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.8f));
    // Comparing the lists with EXPECT_EQ leaves no tolerance, so the binding has to match the
    // library routine in each component.
    EXPECT_EQ(Floats(Quaternion::FromToRotation(a, b)), Floats(FromToQuaternion(a, b)));
    // A zero vector has no direction to turn to, and the result is the identity.
    EXPECT_EQ(Floats(Quaternion::FromToRotation(a, Vector3f(0, 0, 0))), Floats(Quaternionf::identity));
    EXPECT_EQ(Floats(Quaternion::Internal_FromEulerRad(euler)), Floats(EulerToQuaternion(euler, kOrderZXY)));
    // q * 3 has length 3, and the binding is expected to divide by the length before taking the
    // angles. The expected side does the same division, so that rounding agrees too.
    EXPECT_EQ(Floats(Quaternion::Internal_ToEulerRad(q * 3.0f)), Floats(QuaternionToEuler(q * 3.0f / Magnitude(q * 3.0f), kOrderZXY)));
    // A quaternion shorter than 1e-5 stands for the identity.
    EXPECT_EQ(Floats(Quaternion::Internal_ToEulerRad(Quaternionf(0, 0, 1e-6f, 0))), Floats(Vector3f(0, 0, 0)));
    Matrix4x4f trs;
    // b serves as the scale here. Its components are unequal and one is negative, but none is 0,
    // so the matrix can be inverted below.
    trs.SetTRS(a, q, b);
    EXPECT_EQ(Floats(Matrix4x4::TRS(a, q, b)), Floats(trs));
    Matrix4x4f inverse;
    Matrix4x4f::Invert(trs, inverse);
    EXPECT_EQ(Floats(Matrix4x4::Inverse(trs)), Floats(inverse));
    EXPECT_EQ(Floats(Vector3::SlerpUnclamped(a, b, 0.3f)), Floats(SlerpVector3(a, b, 0.3f)));
    // Euler in degrees goes through the radian entry.
    EXPECT_EQ(Floats(Quaternion::Euler(Vector3f(0, 90, 0))),
              Floats(EulerToQuaternion(Vector3f(0, 90, 0) * (3.14159265f / 180.0f), kOrderZXY)));
}
}  // namespace
