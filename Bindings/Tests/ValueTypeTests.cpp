// The scripts' value types (ScriptingAPI/MathClasses.h): the edge rules of vectors, rotations,
// scalar maths, matrices, colours, rectangles, bounds, rays and planes, the native rotations and
// matrices against glm within 1e-6, the managed layouts, and the text forms under a locale whose
// decimal mark is a comma.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Tests/CommaLocale.h"

// A namespace of its own: the test program's units are compiled in batches, and the engine
// interface's names must not reach the other files of a batch.
namespace ValueTypeTesting
{
using namespace VexraEngine;
// The engine's own Mathf (its noise function) is a global namespace that another unit of a batch
// may bring in: the interface's class is meant wherever this file says Mathf.
using Mathf = VexraEngine::Mathf;
namespace
{

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The Floats overloads flatten each type into one component order, so that a native value and its
// glm counterpart can be compared index by index. Both quaternion overloads give x, y, z, w; a
// different order in one of them would make the rotation tables compare unrelated components.
std::vector<float> Floats(const Vector2f& v) { return {v.x, v.y}; }
std::vector<float> Floats(const Vector3f& v) { return {v.x, v.y, v.z}; }
std::vector<float> Floats(const Vector4f& v) { return {v.x, v.y, v.z, v.w}; }
std::vector<float> Floats(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
std::vector<float> Floats(const ColorRGBAf& c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Floats(const Rectf& r) { return {r.x, r.y, r.width, r.height}; }
// The 16 floats in storage order, column after column: element (row, column) is at row + column *
// 4. glm stores its matrices the same way, so the glm overload can copy straight from its first
// element.
std::vector<float> Floats(const Matrix4x4f& m) { return std::vector<float>(m.m_Data, m.m_Data + 16); }
std::vector<float> Floats(const glm::vec3& v) { return {v.x, v.y, v.z}; }
std::vector<float> Floats(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
std::vector<float> Floats(const glm::mat4& m) { return std::vector<float>(&m[0][0], &m[0][0] + 16); }
std::vector<float> One(float f) { return {f}; }

glm::vec3 G(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
// glm's constructor takes w first, while the native type and both Floats overloads put it last.
glm::quat G(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }
// Copies without transposing, since both sides store columns one after another.
glm::mat4 G(const Matrix4x4f& m)
{
    glm::mat4 g;
    std::copy(m.m_Data, m.m_Data + 16, &g[0][0]);
    return g;
}

// One case: what the member gives, what it must give, and how far each component may be off
// (0: bit for bit, NaN equal to NaN; relative to components larger than 1).
struct ValueCase
{
    // Only the pointer is kept, so the name must outlive the case; the tables here use string
    // literals.
    const char* name;
    // A callback and not a value, so that the member runs when ExpectCases reaches the case. A
    // case can hold several statements this way, such as a call that changes its argument followed
    // by a read of that argument.
    std::function<std::vector<float>()> actual;
    std::function<std::vector<float>()> expected;
    float tolerance;
};

// Runs the cases in order and reports each wrong component with the case's name and index. The
// size check is an ASSERT because the loop below indexes expected by actual's size. It leaves this
// function only: the remaining cases are skipped, but the test that called it goes on.
void ExpectCases(const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases)
    {
        const std::vector<float> actual = c.actual(), expected = c.expected();
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            // NaN is handled first because it compares unequal even to itself, so EXPECT_EQ could
            // never pass for it. A NaN where a number is expected still fails in both branches
            // below. With tolerance 0 the comparison is ==, which lets infinity match infinity and
            // takes 0 and -0 as equal. With a tolerance of 1e-6, an expected 300 may be off by
            // 3e-4, and an expected 0.5 by 1e-6.
            if (std::isnan(expected[i]))
                EXPECT_TRUE(std::isnan(actual[i])) << c.name << " [" << i << "] " << actual[i];
            else if (c.tolerance == 0.0f)
                EXPECT_EQ(actual[i], expected[i]) << c.name << " [" << i << "]";
            else  // relative above 1: a float's rounding grows with the value
                EXPECT_NEAR(actual[i], expected[i], c.tolerance * std::fmax(1.0f, std::fabs(expected[i])))
                    << c.name << " [" << i << "]";
        }
    }
}
// Wraps a ready value as a case callback. The value is captured by copy, because the oracle tables
// are run after the loop variables they were built from are gone. The Floats overload is chosen by
// T.
template <class T>
std::function<std::vector<float>()> Is(T value)
{
    return [value] { return Floats(value); };
}
// A plain float has no Floats overload. This non-template version is preferred for a float
// argument and goes through One instead.
std::function<std::vector<float>()> Is(float value)
{
    return [value] { return One(value); };
}

using ValueTypeVectors = BindingsTest;

TEST_F(ValueTypeVectors, NormalisationStepsAndAnglesFollowTheInterfaceRules)
{
    // The two points differ by 2 in z alone, which keeps the MoveTowards cases readable: a step of
    // 2 arrives exactly at b, 0.5 ends at z 3.5, and -1 goes back to z 2. The length of a is about
    // 3.74, so clamping it to 10 leaves it alone.
    const Vector3f a(1, 2, 3), b(1, 2, 5);
    // The callbacks that capture a and b by reference run before this call returns, so the
    // references stay valid. Nearly all the cases use tolerance 0; the two angles are the
    // exceptions and have a small one.
    ExpectCases({
        {"(1e-06, 0, 0) normalises to zero", [] { return Floats(Vector3::Normalize(Vector3f(1e-06f, 0, 0))); }, Is(Vector3f(0, 0, 0)), 0},
        {"(1e-05, 0, 0) normalises to zero (not above the limit)", [] { return Floats(Vector3::Normalize(Vector3f(1e-05f, 0, 0))); },
         Is(Vector3f(0, 0, 0)), 0},
        {"(2e-05, 0, 0) normalises to (1, 0, 0)", [] { return Floats(Vector3::Normalize(Vector3f(2e-05f, 0, 0))); }, Is(Vector3f(1, 0, 0)), 0},
        {"a NaN vector normalises to zero", [] { return Floats(Vector3::Normalize(Vector3f(kNaN, 0, 0))); }, Is(Vector3f(0, 0, 0)), 0},
        {"Vector2 normalized leaves the source", [] {
             // The length is 5, so the result is (3/5, 4/5). The source is returned with it to
             // show that get_normalized did not write to it, unlike Normalize in the next case,
             // which takes a pointer and changes its argument.
             Vector2f v(3, 4);
             const Vector2f n = Vector2::get_normalized(v);
             return std::vector<float>{v.x, v.y, n.x, n.y};
         }, [] { return std::vector<float>{3, 4, 0.6f, 0.8f}; }, 0},
        {"Vector2 Normalize in place", [] {
             Vector2f v(0, 1e-06f);
             Vector2::Normalize(&v);
             return Floats(v);
         }, Is(Vector2f(0, 0)), 0},
        {"division by zero is not mended", [] { return Floats(Vector3::op_Division(Vector3f(1, -1, 0), 0.0f)); },
         Is(Vector3f(kInf, -kInf, kNaN)), 0},
        {"MoveTowards reaches the target at exactly the distance", [&] { return Floats(Vector3::MoveTowards(a, b, 2.0f)); }, Is(b), 0},
        {"MoveTowards onto itself is the target", [&] { return Floats(Vector3::MoveTowards(a, a, 0.0f)); }, Is(a), 0},
        {"MoveTowards steps divide first", [&] { return Floats(Vector3::MoveTowards(a, b, 0.5f)); },
         Is(Vector3f(1, 2, 3.0f + 2.0f / 2.0f * 0.5f)), 0},
        {"a negative step moves away", [&] { return Floats(Vector3::MoveTowards(a, b, -1.0f)); }, Is(Vector3f(1, 2, 2)), 0},
        {"MoveTowards with a NaN distance gives NaN", [&] { return Floats(Vector3::MoveTowards(a, Vector3f(kNaN, 2, 3), 1.0f)); },
         Is(Vector3f(kNaN, kNaN, kNaN)), 0},
        {"Vector2 and Vector4 MoveTowards step and arrive as Vector3's",
         [] { return Floats(Vector4::MoveTowards(Vector4f(0, 0, 0, 0), Vector4f(0, 3, 0, 4), 2.5f)); }, Is(Vector4f(0, 1.5f, 0, 2)), 0},
        {"Vector2 MoveTowards arrives", [] { return Floats(Vector2::MoveTowards(Vector2f(1, 1), Vector2f(4, 5), 5.0f)); }, Is(Vector2f(4, 5)), 0},
        {"Angle with a zero vector is 90", [] { return One(Vector3::Angle(Vector3f(0, 0, 0), Vector3f(1, 2, 3))); }, Is(90.0f), 1e-5f},
        {"Angle of opposite vectors is 180", [] { return One(Vector3::Angle(Vector3f(0, 2, 0), Vector3f(0, -3, 0))); }, Is(180.0f), 1e-4f},
        {"Project onto a zero normal is zero", [&] { return Floats(Vector3::Project(a, Vector3f(0, 0, 0))); }, Is(Vector3f(0, 0, 0)), 0},
        {"Project onto (0, 2, 0)", [&] { return Floats(Vector3::Project(a, Vector3f(0, 2, 0))); }, Is(Vector3f(0, 2, 0)), 0},
        {"ClampMagnitude shortens", [] { return Floats(Vector3::ClampMagnitude(Vector3f(0, 3, 4), 1.0f)); }, Is(Vector3f(0, 0.6f, 0.8f)), 0},
        {"ClampMagnitude keeps a short vector", [&] { return Floats(Vector3::ClampMagnitude(a, 10.0f)); }, Is(a), 0},
        {"Lerp clamps t", [&] { return Floats(Vector3::Lerp(a, b, 2.0f)); }, Is(b), 0},
        {"LerpUnclamped extrapolates", [&] { return Floats(Vector3::LerpUnclamped(a, b, 2.0f)); }, Is(Vector3f(1, 2, 7)), 0},
        {"Min and Max take b when a component is NaN",
         [] { return Floats(Vector3::Min(Vector3f(kNaN, 1, 5), Vector3f(2, 3, 4))); }, Is(Vector3f(2, 1, 4)), 0},
        {"Vector2 to Vector4", [] { return Floats(Vector2::ToVector4(Vector2f(3, 4))); }, Is(Vector4f(3, 4, 0, 0)), 0},
        {"Vector3 to Vector2 drops z", [&] { return Floats(Vector3::ToVector2(a)); }, Is(Vector2f(1, 2)), 0},
        {"SmoothDamp with smoothTime 0 is with 0.0001", [] {
             // The scalar velocity starts at 3 and the vector one has a component across the path,
             // so a start from rest cannot hide a difference. The expected side repeats the same
             // calls with 0.0001 and the tolerance is 0, so both smooth times must lead to the
             // very same arithmetic.
             float velocity = 3.0f;
             Vector3f vector(1, 0, 0);
             const float step = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.0f, kInf, 0.02f);
             const Vector3f moved = Vector3::SmoothDamp(Vector3f(0, 0, 0), Vector3f(0, 0, 10), vector, 0.0f, kInf, 0.02f);
             return std::vector<float>{step, velocity, moved.z, vector.z};
         }, [] {
             float velocity = 3.0f;
             Vector3f vector(1, 0, 0);
             const float step = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.0001f, kInf, 0.02f);
             const Vector3f moved = Vector3::SmoothDamp(Vector3f(0, 0, 0), Vector3f(0, 0, 10), vector, 0.0001f, kInf, 0.02f);
             return std::vector<float>{step, velocity, moved.z, vector.z};
         }, 0},
        {"the scalar SmoothDamp with deltaTime 0 at the goal overshoots into a NaN velocity", [] {
             // The returned position is dropped; the case is about the velocity, which is passed
             // by reference and written back. It goes in as 1 and comes out as NaN, although
             // position and goal are both 0.
             float s = 1.0f;
             Mathf::SmoothDamp(0.0f, 0.0f, s, 1.0f, kInf, 0.0f);
             return std::vector<float>{s};
         }, [] { return std::vector<float>{kNaN}; }, 0},
        {"SmoothDamp's first step from rest (omega 4, x 0.4)", [] {
             // A smoothTime of 0.5 goes with omega 4, and x is omega times deltaTime, 4 * 0.1 =
             // 0.4.
             float v = 0.0f;
             const float output = Mathf::SmoothDamp(0.0f, 1.0f, v, 0.5f, kInf, 0.1f);
             return std::vector<float>{output, v};
         }, [] {
             // The factor is about 1 / 1.49184 = 0.6703. The offset from the goal is -1 and the
             // velocity term is (0 + 4 * -1) * 0.1 = -0.4, so the output is 1 - 1.4 * 0.6703,
             // about 0.0616, and the velocity 1.6 * 0.6703, about 1.0725. The brackets give the
             // order of the float operations; with tolerance 0, a regrouping that rounds
             // differently would fail.
             const float k = 1.0f / (((1.0f + 0.4f) + 0.4f * (0.4f * 0.48f)) + 0.4f * (0.4f * (0.4f * 0.235f)));
             return std::vector<float>{1.0f + (-1.0f + -0.4f) * k, (0.0f - 4.0f * -0.4f) * k};
         }, 0},
    });
}

TEST_F(ValueTypeVectors, EqualityIsApproximateAndEqualsIsExact)
{
    // The float spacing just above 1 is about 1.2e-7, so near really differs from a by several
    // steps and is not rounded back to it. The limit of == lies somewhere between the two offsets,
    // 1e-6 and 2e-5.
    const Vector3f a(1, 2, 3), near(1 + 1e-6f, 2, 3), far(1 + 2e-5f, 2, 3);
    EXPECT_TRUE(Vector3::op_Equality(a, near));
    EXPECT_FALSE(Vector3::op_Inequality(a, near));
    EXPECT_FALSE(Vector3::Equals(a, near));
    // The boxed overload has to check the class of the box as well as the components; the cases
    // with a Vector4 box and with null below cover the class part.
    EXPECT_FALSE(Vector3::Equals(a, cv::BoxValue(near)));
    EXPECT_TRUE(Vector3::Equals(a, cv::BoxValue(a)));
    EXPECT_FALSE(Vector3::op_Equality(a, far));
    EXPECT_TRUE(Vector2::op_Equality(Vector2f(5, 5), Vector2f(5 + 1e-6f, 5 - 1e-6f)));
    EXPECT_FALSE(Vector2::Equals(Vector2f(5, 5), Vector2f(5 + 1e-6f, 5)));
    EXPECT_TRUE(Vector4::op_Equality(Vector4f(1, 1, 1, 1), Vector4f(1, 1, 1, 1 + 1e-6f)));
    EXPECT_FALSE(Vector4::Equals(Vector4f(1, 1, 1, 1), cv::BoxValue(Vector4f(1, 1, 1, 1 + 1e-6f))));
    // Not a boxed Vector3: a Vector4 with the same first components, null, another class.
    EXPECT_FALSE(Vector3::Equals(a, cv::BoxValue(Vector4f(1, 2, 3, 0))));
    EXPECT_FALSE(Vector3::Equals(a, nullptr));
    // NaN: never ==, always !=, but Equals to itself; 0 Equals -0.
    const Vector3f nan(kNaN, 0, 0);
    // No comparison with NaN holds, so == fails even against itself and != is its exact opposite.
    // Equals follows the rule of managed floats, where NaN equals NaN, so that a value can be
    // found again in a hashed collection.
    EXPECT_FALSE(Vector3::op_Equality(nan, nan));
    EXPECT_TRUE(Vector3::op_Inequality(nan, nan));
    EXPECT_TRUE(Vector3::Equals(nan, cv::BoxValue(nan)));
    EXPECT_TRUE(Vector3::Equals(Vector3f(0, 0, 0), Vector3f(-0.0f, 0, 0)));
    // Quaternions: a dot product above 0.999999; a rotation and its negation differ.
    EXPECT_FALSE(Quaternion::op_Equality(Quaternion::get_identity(), Quaternionf(0, 0, 0, -1)));
    // The dot product is 1 * 1 + 0.0001 * 0 = 1, above the limit, although the rotations differ in
    // x. The exact Equals below tells them apart.
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::get_identity(), Quaternionf(0.0001f, 0, 0, 1)));
    // The dot product is 0.5 * 0.5 = 0.25, so a quaternion that is not of unit length is not even
    // == to itself.
    EXPECT_FALSE(Quaternion::op_Equality(Quaternionf(0, 0, 0, 0.5f), Quaternionf(0, 0, 0, 0.5f)));
    EXPECT_FALSE(Quaternion::Equals(Quaternion::get_identity(), Quaternionf(0.0001f, 0, 0, 1)));
    // The hashes combine the components' bits as the interface does (the left shifts wrap).
    auto bits = [](float f) { return __builtin_bit_cast(int32_t, f); };
    // The shift is done on the unsigned bits because shifting a negative signed value left is
    // undefined before C++20. For -2.0f the bits are 0xC0000000, and both set bits fall off the
    // top, leaving 0.
    auto shl2 = [](float f) { return static_cast<int32_t>(__builtin_bit_cast(uint32_t, f) << 2); };
    EXPECT_EQ(Vector2::GetHashCode(Vector2f(1.5f, -2)), bits(1.5f) ^ shl2(-2.0f));
    // The right shifts stay signed and copy the sign bit downwards. The bits of -3 are 0xC0400000
    // and become 0xF0100000; an unsigned shift would give 0x30100000. The whole hash is 0x3F800000
    // ^ 0 ^ 0xF0100000 = 0xCF900000. The negative inputs are there to make this difference show.
    EXPECT_EQ(Vector3::GetHashCode(Vector3f(1, -2, -3)), bits(1) ^ shl2(-2) ^ (bits(-3) >> 2));
    EXPECT_EQ(Quaternion::GetHashCode(Quaternionf(1, 2, -3, -4)), bits(1) ^ shl2(2) ^ (bits(-3) >> 2) ^ (bits(-4) >> 1));
}

TEST_F(ValueTypeVectors, IndexersRaiseOutsideTheirComponents)
{
    Vector3f v(1, 2, 3);
    Vector3::set_Item(&v, 2, 9);
    EXPECT_EQ(Vector3::get_Item(v, 2), 9.0f);
    // The index is refused before anything is written: the check two lines down still finds (1, 2,
    // 9).
    EXPECT_MANAGED_THROW(Vector3::set_Item(&v, 3, 5), System::IndexOutOfRangeException, "Vector3 has only the indexes 0 to 2.");
    EXPECT_MANAGED_THROW(Vector3::get_Item(v, -1), System::IndexOutOfRangeException, "Vector3 has only the indexes 0 to 2.");
    EXPECT_TRUE(Vector3::Equals(v, Vector3f(1, 2, 9)));
    Vector2f w(1, 2);
    EXPECT_MANAGED_THROW(Vector2::set_Item(&w, 2, 0), System::IndexOutOfRangeException, "Vector2 has only the indexes 0 and 1.");
    Vector4f u(1, 2, 3, 4);
    EXPECT_EQ(Vector4::get_Item(u, 3), 4.0f);
    EXPECT_MANAGED_THROW(Vector4::get_Item(u, 4), System::IndexOutOfRangeException, "Vector4 has only the indexes 0 to 3.");
}

TEST_F(ValueTypeVectors, EulerAnglesWrapOnceIntoTheTurn)
{
    // A negative angle this large gets one full turn added: -90 comes back as 270.
    const Vector3f down = Quaternion::get_eulerAngles(Quaternion::Euler(-90, 0, 0));
    EXPECT_NEAR(down.x, 270.0f, 1e-3f);
    // A very small negative angle is left as it is and does not become 359.999, so a rotation that
    // is nearly zero does not jump to the far end of the turn.
    const Vector3f small = Quaternion::get_eulerAngles(Quaternion::Euler(0, -0.001f, 0));
    EXPECT_NEAR(small.y, -0.001f, 1e-4f);
    // The quaternion does not keep the number of degrees that went in. 359.999 and -0.001 are the
    // same rotation, so the value comes back on the negative side, by the same rule as the case
    // before.
    const Vector3f almost = Quaternion::get_eulerAngles(Quaternion::Euler(0, 359.999f, 0));
    EXPECT_NEAR(almost.y, -0.001f, 1e-3f);
    Quaternionf q = Quaternion::get_identity();
    Quaternion::set_eulerAngles(&q, Vector3f(10, 20, 30));
    // Degrees go through radians and a quaternion and back, which costs some rounding; the float
    // spacing at 30 alone is about 1.9e-6. The test therefore accepts == or, failing that, a
    // distance below 1e-4.
    EXPECT_TRUE(Vector3::op_Equality(Quaternion::get_eulerAngles(q), Vector3f(10, 20, 30)) ||
                Vector3::Distance(Quaternion::get_eulerAngles(q), Vector3f(10, 20, 30)) < 1e-4f);
}

using ValueTypeMathf = BindingsTest;

TEST_F(ValueTypeMathf, ScalarEdgeCases)
{
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Results of the integer
    // functions are compared as floats, where 2147483647 is rounded to 2147483648 on both sides,
    // so the saturation cases check the size of the result and not its last digits. LerpAngle from
    // 350 to 10 goes 20 degrees forward, and its halfway point is 360, not wrapped to 0. Log has
    // the only tolerance above 0 in the table.
    ExpectCases({
        {"Round 2.5, 3.5, -2.5, 0.5, 1.5, -0.5, -1.5, 2.4",
         [] { return std::vector<float>{Mathf::Round(2.5f), Mathf::Round(3.5f), Mathf::Round(-2.5f), Mathf::Round(0.5f),
                                        Mathf::Round(1.5f), Mathf::Round(-0.5f), Mathf::Round(-1.5f), Mathf::Round(2.4f)}; },
         [] { return std::vector<float>{2, 4, -2, 0, 2, -0.0f, -2, 2}; }, 0},
        {"RoundToInt 0.5, 1.5, -2.5, NaN, 3e9, -3e9",
         [] { return std::vector<float>{float(Mathf::RoundToInt(0.5f)), float(Mathf::RoundToInt(1.5f)), float(Mathf::RoundToInt(-2.5f)),
                                        float(Mathf::RoundToInt(kNaN)), float(Mathf::RoundToInt(3e9f)), float(Mathf::RoundToInt(-3e9f))}; },
         [] { return std::vector<float>{0, 2, -2, 0, 2147483647.0f, -2147483648.0f}; }, 0},
        {"CeilToInt and FloorToInt saturate, NaN 0",
         [] { return std::vector<float>{float(Mathf::CeilToInt(1.2f)), float(Mathf::FloorToInt(-1.2f)), float(Mathf::CeilToInt(kInf)),
                                        float(Mathf::FloorToInt(-kInf)), float(Mathf::FloorToInt(kNaN))}; },
         [] { return std::vector<float>{2, -2, 2147483647.0f, -2147483648.0f, 0}; }, 0},
        {"Sign of 0, -0, NaN, -3", [] { return std::vector<float>{Mathf::Sign(0.0f), Mathf::Sign(-0.0f), Mathf::Sign(kNaN), Mathf::Sign(-3.0f)}; },
         [] { return std::vector<float>{1, 1, -1, -1}; }, 0},
        {"Abs of the most negative int is unchanged",
         [] { return std::vector<float>{float(Mathf::Abs(std::numeric_limits<int32_t>::min()) == std::numeric_limits<int32_t>::min()),
                                        float(Mathf::Abs(int32_t(-7)))}; },
         [] { return std::vector<float>{1, 7}; }, 0},
        {"Clamp (5, 10, 0) is 10: the minimum wins", [] { return One(Mathf::Clamp(5.0f, 10.0f, 0.0f)); }, Is(10.0f), 0},
        {"Clamp01 of NaN is 1 (the smaller of NaN and 1)", [] { return One(Mathf::Clamp01(kNaN)); }, Is(1.0f), 0},
        {"Min and Max of NaN take b", [] { return std::vector<float>{Mathf::Min(kNaN, 2.0f), Mathf::Max(kNaN, 2.0f), Mathf::Min(2.0f, kNaN)}; },
         [] { return std::vector<float>{2, 2, kNaN}; }, 0},
        {"Min and Max of arrays, empty ones 0", [] {
             // The minimum occurs twice and is not the first element; the maximum is neither first
             // nor last. Empty arrays give 0, unlike a null array, which raises an exception in
             // the check after the table.
             auto* values = cv::Array<float>::New(4);
             (*values)[0] = 3; (*values)[1] = -1; (*values)[2] = 7; (*values)[3] = -1;
             auto* ints = cv::Array<int32_t>::New(2);
             (*ints)[0] = 4; (*ints)[1] = -9;
             return std::vector<float>{Mathf::Min(values), Mathf::Max(values), float(Mathf::Min(ints)), Mathf::Min(cv::Array<float>::New(0)),
                                       Mathf::Max(cv::Array<float>::New(0))};
         }, [] { return std::vector<float>{-1, 7, -9, 0, 0}; }, 0},
        {"Approximately (1, 1.0000001), (0, 1e-38), (0, 1e-36), (NaN, NaN)",
         [] { return std::vector<float>{float(Mathf::Approximately(1.0f, 1.0000001f)), float(Mathf::Approximately(0.0f, 1e-38f)),
                                        float(Mathf::Approximately(0.0f, 1e-36f)), float(Mathf::Approximately(kNaN, kNaN))}; },
         [] { return std::vector<float>{1, 1, 0, 0}; }, 0},
        {"Epsilon is the smallest normal float", [] { return One(Mathf::Epsilon); }, Is(1.17549435e-38f), 0},
        {"SmoothDampAngle goes the shorter way: SmoothDamp towards 370 from 350", [] {
             float v = 0.0f, w = 0.0f;
             // Reading v right after the call in the same list is well defined, because a braced
             // list is evaluated from left to right: SmoothDampAngle has written v before it is
             // copied. As arguments of an ordinary function call the order would not be fixed.
             return std::vector<float>{Mathf::SmoothDampAngle(350, 10, v, 0.1f, kInf, 1.0f), v, Mathf::SmoothDamp(350, 370, w, 0.1f, kInf, 1.0f), w};
         }, [] {
             // From 350 to 10 the shorter way is +20 degrees, so the goal becomes 370. One plain
             // SmoothDamp run gives the values expected for both halves of the actual list.
             float w = 0.0f;
             const float step = Mathf::SmoothDamp(350, 370, w, 0.1f, kInf, 1.0f);
             return std::vector<float>{step, w, step, w};
         }, 0},
        {"DeltaAngle (10, 350) and LerpAngle (350, 10, 0.5)",
         [] { return std::vector<float>{Mathf::DeltaAngle(10, 350), Mathf::LerpAngle(350, 10, 0.5f)}; },
         [] { return std::vector<float>{-20, 360}; }, 0},
        {"InverseLerp (3, 3, v) is 0, else clamped",
         [] { return std::vector<float>{Mathf::InverseLerp(3, 3, 9), Mathf::InverseLerp(2, 4, 3), Mathf::InverseLerp(2, 4, 9)}; },
         [] { return std::vector<float>{0, 0.5f, 1}; }, 0},
        {"Repeat and Repeat by zero", [] { return std::vector<float>{Mathf::Repeat(-1, 360), Mathf::Repeat(5, 0)}; },
         [] { return std::vector<float>{359, kNaN}; }, 0},
        {"MoveTowards steps by the sign", [] { return std::vector<float>{Mathf::MoveTowards(0, 10, 3), Mathf::MoveTowards(0, -10, 3), Mathf::MoveTowards(0, 2, 3)}; },
         [] { return std::vector<float>{3, -3, 2}; }, 0},
        {"Lerp clamps, LerpUnclamped does not", [] { return std::vector<float>{Mathf::Lerp(2, 4, 3), Mathf::LerpUnclamped(2, 4, 3)}; },
         [] { return std::vector<float>{4, 8}; }, 0},
        {"Log in base 1 and base 0", [] { return std::vector<float>{Mathf::Log(8, 2), Mathf::Log(8, 1), Mathf::Log(8, 0), Mathf::Log(1, 0)}; },
         [] { return std::vector<float>{3, kNaN, kNaN, float(std::log(1.0) / std::log(0.0))}; }, 1e-6f},
        {"the trigonometry in double precision",
         [] { return std::vector<float>{Mathf::Sin(1.0f), Mathf::Atan2(1.0f, -1.0f), Mathf::Pow(2.0f, 0.5f)}; },
         [] { return std::vector<float>{float(std::sin(1.0)), float(std::atan2(1.0, -1.0)), float(std::pow(2.0, 0.5))}; }, 0},
    });
    // The cast selects the float array overload; a bare nullptr would fit the int array overload
    // equally well. The managed exception is thrown as a pointer, so the expected type is a
    // pointer too.
    EXPECT_THROW(Mathf::Min(static_cast<cv::Array<float>*>(nullptr)), System::NullReferenceException*);
}

using ValueTypeMatrix = BindingsTest;

TEST_F(ValueTypeMatrix, ElementOrderIndexersAndTransforms)
{
    Matrix4x4f m = Matrix4x4::get_identity();
    Matrix4x4::set_Item(&m, 1, 2, 7.0f);
    EXPECT_EQ(m.m_Data[9], 7.0f);                       // (row 1, column 2) is m12, index 9
    EXPECT_EQ(Matrix4x4::get_Item(m, 4, 0), m.m_Data[4]);  // (4, 0) is index 4, m01
    // The range check applies to the combined index. (4, 0) is accepted above because 4 + 0 * 4 =
    // 4, while (0, 4) below gives 0 + 4 * 4 = 16 and is refused, just like the plain index 16
    // here.
    EXPECT_MANAGED_THROW(Matrix4x4::get_Item(m, 16), System::IndexOutOfRangeException, "Matrix4x4 has only the indexes 0 to 15.");
    EXPECT_MANAGED_THROW(Matrix4x4::get_Item(m, 0, 4), System::IndexOutOfRangeException, "Matrix4x4 has only the indexes 0 to 15.");
    // Column 2 is made of elements 8 to 11: 0, the 7 written above, 1 from the identity's
    // diagonal, and 0.
    const Vector4f column = Matrix4x4::GetColumn(m, 2);
    EXPECT_TRUE(Vector4::Equals(column, Vector4f(0, 7, 1, 0)));
    // SetRow writes x, y, z, w; row 4 writes m01 (index 4) ... and fails at index 16 after three writes.
    Matrix4x4f r = Matrix4x4::get_zero();
    EXPECT_MANAGED_THROW(Matrix4x4::SetRow(&r, 4, Vector4f(1, 2, 3, 4)), System::IndexOutOfRangeException,
                         "Matrix4x4 has only the indexes 0 to 15.");
    // The writes go to indexes 4, 8, 12 and then 16. The first three stay in the matrix when the
    // fourth raises, so a caller that catches the exception holds a partly changed matrix.
    EXPECT_EQ(Floats(r), (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    // The bottom row is not read.
    Matrix4x4f p = Matrix4x4::get_identity();
    // Element 12 is the x translation; elements 3 and 15 belong to the bottom row. A full
    // projective product would give w = 9 * 1 + 4 = 13 and divide by it. Here the point is only
    // moved, from x 1 to x 6, and the vector ignores even the translation.
    p.m_Data[12] = 5;
    p.m_Data[3] = 9;
    p.m_Data[15] = 4;
    EXPECT_EQ(Floats(Matrix4x4::MultiplyPoint3x4(p, Vector3f(1, 2, 3))), Floats(Vector3f(6, 2, 3)));
    EXPECT_EQ(Floats(Matrix4x4::MultiplyVector(p, Vector3f(1, 2, 3))), Floats(Vector3f(1, 2, 3)));
    // Equals compares the columns exactly; the hash combines the columns' hashes.
    EXPECT_TRUE(Matrix4x4::Equals(p, cv::BoxValue(p)));
    Matrix4x4f q = p;
    // The float spacing at 4 is about 4.8e-7, so adding 1e-6 does produce a different float, and
    // the exact comparison must notice it.
    q.m_Data[15] = 4 + 1e-6f;
    EXPECT_FALSE(Matrix4x4::Equals(p, cv::BoxValue(q)));
    // This Vector4 has the same numbers as the first column of p, so a comparison that read the
    // box without checking its class could go wrong here.
    EXPECT_FALSE(Matrix4x4::Equals(p, cv::BoxValue(Vector4f(1, 0, 0, 9))));
    EXPECT_EQ(Matrix4x4::GetHashCode(p), Vector4::GetHashCode(Matrix4x4::GetColumn(p, 0)) ^ (Vector4::GetHashCode(Matrix4x4::GetColumn(p, 1)) << 2) ^
                                             (Vector4::GetHashCode(Matrix4x4::GetColumn(p, 2)) >> 2) ^ (Vector4::GetHashCode(Matrix4x4::GetColumn(p, 3)) >> 1));
}

// Inputs of the oracle tables: rotations of many sizes about skewed axes.
struct Rotation
{
    float degrees;
    // Not of unit length in most rows; AngleAxis gets it as it stands.
    Vector3f axis;
};
// The rows include no turn at all, one just short of a half turn, a negative angle and one above
// 180 degrees.
const Rotation kRotations[] = {{0.0f, {0, 1, 0}}, {10.0f, {1, 2, 3}}, {37.5f, {-1, 0.5f, 0.25f}}, {90.0f, {0, 0, 1}},
                               {135.0f, {3, -1, 2}}, {179.0f, {0.2f, 1, -0.4f}}, {-60.0f, {1, 1, 1}}, {300.0f, {0.5f, -2, 1}}};

using ValueTypeOracle = BindingsTest;

TEST_F(ValueTypeOracle, RotationsAgainstGlm)
{
    std::vector<ValueCase> cases;
    // Neither of unit length nor on a coordinate axis, so a swapped component or a wrong sign
    // shows in the result.
    const Vector3f point(0.3f, -1.2f, 2.5f);
    for (const Rotation& r : kRotations)
    {
        const Quaternionf q = Quaternion::AngleAxis(r.degrees, r.axis);
        // glm wants radians and a unit axis, so both are prepared by hand, while the native call
        // takes degrees and the raw axis. The results are compared component by component, which
        // also fixes the sign of the quaternion.
        const glm::quat g = glm::angleAxis(glm::radians(r.degrees), glm::normalize(G(r.axis)));
        cases.push_back({"AngleAxis", Is(q), Is(g), 1e-6f});
        // The conjugate equals the inverse only for unit quaternions, which holds here because the
        // glm axis was normalised.
        cases.push_back({"Inverse", Is(Quaternion::Inverse(q)), Is(glm::conjugate(g)), 1e-6f});
        cases.push_back({"rotation times point", Is(Quaternion::op_Multiply(q, point)), Is(g * G(point)), 1e-6f});
        // A second rotation that depends on the row but turns about another axis, so that the
        // order of the product matters. For 10 degrees about (1, 2, 3) it is 25 degrees about (3,
        // 1, 1).
        const Quaternionf other = Quaternion::AngleAxis(r.degrees * 0.5f + 20.0f, Vector3f(r.axis.z, 1, r.axis.x));
        // glm gets the native other converted, not one of its own, so this case tests the product
        // and nothing else.
        cases.push_back({"rotation product", Is(Quaternion::op_Multiply(q, other)), Is(g * G(other)), 1e-6f});
        // Euler angles (radians natively): y, then x, then z applied to z first.
        const Vector3f e(r.degrees * 0.3f, r.degrees * -0.7f + 15.0f, r.degrees * 0.45f);
        const glm::quat ge = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
        const Quaternionf qe = Quaternion::Euler(e);
        // A quaternion and its negation are the same rotation, and the two ways of building it
        // need not agree on the sign. The native result is flipped to glm's side before the
        // components are compared.
        cases.push_back({"Euler", [qe, ge] { return Floats(Dot(qe, Quaternionf(ge.x, ge.y, ge.z, ge.w)) < 0 ? -qe : qe); }, Is(ge), 1e-6f});
        float yaw = 0, pitch = 0, roll = 0;
        // glm writes the angles in the order y, x, z of its name. The native result is a vector
        // with pitch in x, yaw in y and roll in z, so the expected value is put together in that
        // order; both are in radians.
        glm::extractEulerAngleYXZ(glm::mat4_cast(G(q)), yaw, pitch, roll);
        cases.push_back({"Internal_ToEulerRad", Is(Quaternion::Internal_ToEulerRad(q)), Is(glm::vec3(pitch, yaw, roll)), 2e-6f});
        // The two ends are included because there the result has to be one of the inputs, within
        // the tolerance and up to sign.
        for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
        {
            // glm negates the target when the dot product is negative, so that it takes the
            // shorter arc. No sign is adjusted in this case, so the native Slerp has to make the
            // same choice.
            const glm::quat gs = glm::slerp(g, G(other), t);
            cases.push_back({"Slerp", Is(Quaternion::Slerp(q, other, t)), Is(gs), 1e-6f});
        }
        // The offsets keep the direction away from the up vector. The first row's axis is (0, 1,
        // 0) itself, which would leave the turn about it undefined; with the offsets it becomes
        // (0, 0.7, 0.5).
        const Vector3f forward(r.axis.x, r.axis.y - 0.3f, r.axis.z + 0.5f);
        const Quaternionf look = Quaternion::LookRotation(forward, Vector3f(0, 1, 0));
        // The left-handed variant is needed because the native look rotation turns +z onto the
        // direction. glm expects a unit direction here, while the native call gets the raw one.
        const glm::quat gl = glm::quatLookAtLH(glm::normalize(G(forward)), glm::vec3(0, 1, 0));
        cases.push_back({"LookRotation", [look, gl] { return Floats(Dot(look, Quaternionf(gl.x, gl.y, gl.z, gl.w)) < 0 ? -look : look); },
                         Is(gl), 1e-6f});
        const Quaternionf fromTo = Quaternion::FromToRotation(point, forward);
        // The two vectors have different lengths and a rotation keeps length, so the turned vector
        // is normalised before it is compared with the target direction. This alone would also
        // accept an extra twist about the target; the next case compares the quaternion itself and
        // rules that out.
        cases.push_back({"FromToRotation turns from onto to",
                         Is(Vector3::Normalize(Quaternion::op_Multiply(fromTo, point))), Is(glm::normalize(G(forward))), 1e-6f});
        cases.push_back({"FromToRotation", Is(fromTo), Is(glm::rotation(glm::normalize(G(point)), glm::normalize(G(forward)))), 1e-6f});
    }
    ExpectCases(cases);
}

TEST_F(ValueTypeOracle, MatricesAndVectorsAgainstGlm)
{
    std::vector<ValueCase> cases;
    for (const Rotation& r : kRotations)
    {
        const Quaternionf q = Quaternion::AngleAxis(r.degrees, r.axis);
        // No scale component can become 0, which would leave the matrix without an inverse. The
        // smallest y scale comes from the last row: 0.5 + -2 * 0.1 = 0.3.
        const Vector3f position(r.axis.x * 3, -r.degrees / 100, 2), scale(1.5f, 0.5f + r.axis.y * 0.1f, 2);
        const Matrix4x4f m = Matrix4x4::TRS(position, q, scale);
        // Read from right to left: a point is scaled first, then rotated, then moved. The three
        // scale factors differ from each other in general, so another order would give different
        // numbers.
        const glm::mat4 g = glm::translate(glm::mat4(1), G(position)) * glm::mat4_cast(G(q)) * glm::scale(glm::mat4(1), G(scale));
        cases.push_back({"TRS", Is(m), Is(g), 1e-6f});
        // glm inverts the native matrix and not its own g, so rounding in TRS does not count
        // against the inverse. The product and transform cases below do the same.
        cases.push_back({"Inverse", Is(Matrix4x4::Inverse(m)), Is(glm::inverse(G(m))), 1e-6f});
        // A second matrix with the opposite rotation, no scaling, and the scale vector reused as
        // its translation.
        const Matrix4x4f n = Matrix4x4::TRS(scale, Quaternion::Inverse(q), Vector3f(1, 1, 1));
        cases.push_back({"product", Is(Matrix4x4::op_Multiply(m, n)), Is(G(m) * G(n)), 1e-6f});
        // The fixed z of 0.25 keeps this vector away from zero for every row, since it is
        // normalised further down.
        const Vector3f p(r.degrees / 90, 1 - r.axis.z, 0.25f);
        // The fourth component decides whether the translation takes part: 1 for a point here, 0
        // for a direction in the next case.
        cases.push_back({"MultiplyPoint3x4", Is(Matrix4x4::MultiplyPoint3x4(m, p)), Is(glm::vec3(G(m) * glm::vec4(G(p), 1))), 1e-6f});
        cases.push_back({"MultiplyVector", Is(Matrix4x4::MultiplyVector(m, p)), Is(glm::vec3(G(m) * glm::vec4(G(p), 0))), 1e-6f});
        cases.push_back({"Normalize", Is(Vector3::Normalize(r.axis)), Is(glm::normalize(G(r.axis))), 1e-6f});
        cases.push_back({"Cross", Is(Vector3::Cross(r.axis, p)), Is(glm::cross(G(r.axis), G(p))), 1e-6f});
        cases.push_back({"Lerp", Is(Vector3::Lerp(r.axis, p, 0.3f)), Is(glm::mix(G(r.axis), G(p), 0.3f)), 1e-6f});
        // Directions of unit length: the arc between them.
        const Vector3f from = Vector3::Normalize(r.axis), to = Vector3::Normalize(p);
        for (float t : {0.2f, 0.5f, 0.9f})
            cases.push_back({"Vector3.Slerp of unit directions", Is(Vector3::Slerp(from, to, t)), Is(glm::slerp(G(from), G(to), t)), 1e-6f});
    }
    ExpectCases(cases);
}

using ValueTypeColours = BindingsTest;

TEST_F(ValueTypeColours, ConversionsEqualityAndNamedColours)
{
    // Components are clamped to 0..1, multiplied by 255 and cut off, not rounded: 0.5 * 255 =
    // 127.5 gives 127, 1.5 becomes 255 and -1 becomes 0.
    const ColorRGBA32 c = Color32::FromColor(ColorRGBAf(0.5f, 1.0f, 1.5f, -1.0f));
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{127, 255, 255, 0}));
    // 0.999 * 255 is about 254.7 and still gives 254, so only a full 1 or more reaches 255. NaN
    // gives 255, in keeping with Clamp01, which returns 1 for it.
    const ColorRGBA32 d = Color32::FromColor(ColorRGBAf(0.999f, kNaN, 0.0f, 1.0f));
    EXPECT_EQ((std::vector<int>{d.r, d.g, d.b, d.a}), (std::vector<int>{254, 255, 0, 255}));
    // The way back divides by 255: 128 / 255 is about 0.50196, so a component of 0.5 does not
    // survive the round trip.
    EXPECT_EQ(Floats(Color32::ToColor(ColorRGBA32(255, 0, 128, 1))), (std::vector<float>{1, 0, 0.501960814f, 0.00392156886f}));
    const ColorRGBAf a(0.2f, 0.4f, 0.6f, 0.8f), b(0.2f + 1e-6f, 0.4f + 1e-6f, 0.6f + 1e-6f, 0.8f + 1e-6f);
    EXPECT_TRUE(Color::op_Equality(a, b));
    EXPECT_FALSE(Color::Equals(a, cv::BoxValue(b)));
    EXPECT_TRUE(Color::Equals(a, cv::BoxValue(a)));
    EXPECT_FALSE(Color::Equals(a, cv::BoxValue(Vector4f(0.2f, 0.4f, 0.6f, 0.8f))));
    EXPECT_TRUE(Color::Equals(Color::get_gray(), Color::get_grey()));
    // The interface's yellow is not pure (1, 1, 0); code that compares against a pure yellow will
    // not match it.
    EXPECT_EQ(Floats(Color::get_yellow()), (std::vector<float>{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
    // Alpha is left out, otherwise the result would be 5.
    EXPECT_EQ(Color::get_maxColorComponent(ColorRGBAf(0.1f, 0.7f, 0.3f, 5.0f)), 0.7f);
    EXPECT_EQ(Floats(Color::Lerp(a, Color::get_white(), 3.0f)), Floats(Color::get_white()));
    // Only red is compared, because the other components are 0 / 0 and give NaN, which vector
    // equality would reject.
    EXPECT_EQ(Floats(Color::op_Division(ColorRGBAf(1, 0, 0, 0), 0.0f))[0], kInf);
    EXPECT_EQ(Floats(Color::op_Multiply(a, Color::get_clear())), Floats(Color::get_clear()));
    EXPECT_EQ(Color::GetHashCode(a), Vector4::GetHashCode(Vector4f(0.2f, 0.4f, 0.6f, 0.8f)));
}

using ValueTypeRects = BindingsTest;

TEST_F(ValueTypeRects, EdgesContainmentAndOverlap)
{
    const Rectf r(0, 0, 10, 10);
    const struct
    {
        // The left and top edges belong to the rectangle, the right and bottom edges do not, so of
        // two rectangles side by side only one contains a point on the shared edge.
        Vector2f point;
        bool inside;
    } points[] = {{{0, 0}, true}, {{0, 5}, true}, {{5, 0}, true}, {{9.999f, 9.999f}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.001f, 5}, false}};
    for (const auto& p : points)
    {
        EXPECT_EQ(Rect::HasPoint(r, p.point), p.inside) << p.point.x << ", " << p.point.y;
        // The Vector3 overload must ignore z; 99 lies far outside any side of the rectangle.
        EXPECT_EQ(Rect::HasPoint(r, Vector3f(p.point.x, p.point.y, 99)), p.inside);
    }
    Rectf left = r, right = r, top = r, bottom = r;
    // Moving one edge keeps the opposite one where it is, so position and size may both change.
    // Left to 5 gives x 5 and width 5; right to 5 leaves x at 0 and changes the width alone.
    Rect::SetLeftEdge(&left, 5);
    Rect::SetRightEdge(&right, 5);
    // The top edge is the one with the smaller y: moving it to 4 leaves a height of 6, while
    // moving the bottom edge to 4 leaves y at 0 and a height of 4.
    Rect::SetTopEdge(&top, 4);
    Rect::SetBottomEdge(&bottom, 4);
    EXPECT_EQ(Floats(left), Floats(Rectf(5, 0, 5, 10)));
    EXPECT_EQ(Floats(right), Floats(Rectf(0, 0, 5, 10)));
    EXPECT_EQ(Floats(top), Floats(Rectf(0, 4, 10, 6)));
    EXPECT_EQ(Floats(bottom), Floats(Rectf(0, 0, 10, 4)));
    EXPECT_FALSE(Rect::Intersects(r, Rectf(10, 0, 5, 5)));  // touching along an edge
    EXPECT_TRUE(Rect::Intersects(r, Rectf(9, 9, 5, 5)));
    const Rectf inverted(12, 0, -4, 5);  // spans 8..12
    // The spans 8..12 and 0..10 do overlap, but a negative width counts as no overlap on either
    // side of the call unless the third argument allows inverted rectangles.
    EXPECT_FALSE(Rect::Intersects(r, inverted));
    EXPECT_FALSE(Rect::Intersects(inverted, r));
    EXPECT_TRUE(Rect::Intersects(r, inverted, true));
    // The corner moves to the smaller x, 12 - 4 = 8, and the width turns positive; the area
    // covered stays the same.
    EXPECT_EQ(Floats(Rect::Normalized(inverted)), Floats(Rectf(8, 0, 4, 5)));
    const Rectf nan(kNaN, 0, 1, 1);
    EXPECT_FALSE(Rect::op_Equality(nan, nan));
    EXPECT_TRUE(Rect::Equals(nan, cv::BoxValue(nan)));
    EXPECT_FALSE(Rect::Equals(r, cv::BoxValue(Vector4f(0, 0, 10, 10))));
    const Rectf s(1, 2, 3, 4);
    EXPECT_EQ(Floats(Rect::get_center(s)), Floats(Vector2f(2.5f, 4)));
    EXPECT_EQ(Rect::get_xMax(s), 4.0f);
    EXPECT_EQ(Rect::get_yMax(s), 6.0f);
    auto bits = [](float f) { return __builtin_bit_cast(int32_t, f); };
    auto shl2 = [](float f) { return static_cast<int32_t>(__builtin_bit_cast(uint32_t, f) << 2); };
    // The order is x, width, y, height, not the order of the fields: width gets the left shift and
    // y the right shift by 2.
    EXPECT_EQ(Rect::GetHashCode(s), bits(1) ^ shl2(3) ^ (bits(2) >> 2) ^ (bits(4) >> 1));
}

TEST_F(ValueTypeRects, BoundsRaysPlanesAndRanges)
{
    // Make takes the full size, and the box stores half of it as m_Extent, so a size of 2 reaches
    // from -1 to 1.
    AABB box = Bounds::Make(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_EQ(Floats(Bounds::get_min(box)), Floats(Vector3f(-1, -1, -1)));
    EXPECT_EQ(Floats(Bounds::get_max(box)), Floats(Vector3f(1, 1, 1)));
    // The box now reaches from -1 to 3 in x, so the centre moves to 1 and the extent grows to 2; y
    // and z stay as they were.
    Bounds::Encapsulate(&box, Vector3f(3, 0, 0));
    EXPECT_EQ(Floats(box.m_Center), Floats(Vector3f(1, 0, 0)));
    EXPECT_EQ(Floats(box.m_Extent), Floats(Vector3f(2, 1, 1)));
    AABB inverted = box;
    // The maximum stays at 3, so the centre becomes 4 and the extent (3 - 5) / 2 = -1. The ends
    // are not swapped: get_min still returns the 5 that was set, although it is larger than the
    // maximum.
    Bounds::set_min(&inverted, Vector3f(5, 0, 0));  // beyond max (3, 1, 1)
    EXPECT_EQ(inverted.m_Extent.x, -1.0f);
    EXPECT_EQ(Bounds::get_min(inverted).x, 5.0f);
    // A box of size 0 still counts as the point at its centre. Joined with a box from 3 to 5 in x,
    // the result starts at 0 and not at 3.
    AABB grown = Bounds::Make(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Bounds::Encapsulate(&grown, Bounds::Make(Vector3f(4, 0, 0), Vector3f(2, 2, 2)));
    EXPECT_EQ(Floats(Bounds::get_min(grown)), Floats(Vector3f(0, -1, -1)));
    EXPECT_EQ(Floats(Bounds::get_max(grown)), Floats(Vector3f(5, 1, 1)));
    // This constructor takes the extent itself, where Make takes the full size; (2, 1, 1) is the
    // extent box has after the Encapsulate above.
    const AABB nearBox(Vector3f(1 + 1e-6f, 0, 0), Vector3f(2, 1, 1));
    EXPECT_TRUE(Bounds::op_Equality(box, nearBox));
    EXPECT_FALSE(Bounds::Equals(box, cv::BoxValue(nearBox)));
    EXPECT_EQ(Bounds::GetHashCode(box), Vector3::GetHashCode(box.m_Center) ^ (Vector3::GetHashCode(box.m_Extent) << 2));

    // Make normalises the direction, so the argument of GetPoint is a real distance: 2 along (0,
    // 0, 5) moves z from 1 to 3, not to 11.
    const ::Ray ray = RayValue::Make(Vector3f(1, 1, 1), Vector3f(0, 0, 5));
    EXPECT_EQ(Floats(ray.m_Direction), Floats(Vector3f(0, 0, 1)));
    EXPECT_EQ(Floats(RayValue::GetPoint(ray, 2)), Floats(Vector3f(1, 1, 3)));
    ::Ray flat = ray;
    // Too short to be normalised, so the direction becomes zero and every point along the ray is
    // its origin.
    RayValue::set_direction(&flat, Vector3f(1e-6f, 0, 0));
    EXPECT_EQ(Floats(RayValue::GetPoint(flat, 100)), Floats(Vector3f(1, 1, 1)));

    // The normal is normalised and the distance is minus its dot product with the point: -((0, 0,
    // -1) . (0, 0, 5)) = 5.
    const ::Plane plane = PlaneValue::Make(Vector3f(0, 0, -3), Vector3f(0, 0, 5));
    EXPECT_EQ(Floats(plane.normal), Floats(Vector3f(0, 0, -1)));
    EXPECT_EQ(plane.distance, 5.0f);
    const struct
    {
        Vector3f direction;
        bool hit;
        // The value Raycast writes to enter, also for a miss. For the direction (0, 0, 1) it is -5
        // / -1 = 5. A parallel ray gives 0, and a plane behind the origin gives -5 / 1 = -5 and no
        // hit.
        float enter;
    } rays[] = {{{0, 0, 1}, true, 5}, {{1, 0, 0}, false, 0}, {{0, 0, -1}, false, -5}};
    for (const auto& c : rays)
    {
        // Starts at a value that none of the rays produce, so a call that left enter untouched
        // would be noticed.
        float enter = 99;
        EXPECT_EQ(PlaneValue::Raycast(plane, RayValue::Make(Vector3f(0, 0, 0), c.direction), enter), c.hit);
        EXPECT_EQ(enter, c.enter);
    }
    // The normal follows from the order of the points: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). Swapping
    // the last two points would turn the plane round and change the sign of the distance.
    const ::Plane through = PlaneValue::Make(Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(0, 1, 2));
    EXPECT_EQ(Floats(through.normal), Floats(Vector3f(0, 0, 1)));
    EXPECT_EQ(through.distance, -2.0f);

    EXPECT_EQ((RangeInt{10, 5}.get_end()), 15);
    // The sum wraps around to the smallest int. It is written as a subtraction because 2147483648
    // does not fit an int, so its negation would not have type int.
    EXPECT_EQ((RangeInt{2147483647, 1}.get_end()), -2147483647 - 1);
}

// The layouts the runtime describes: field offsets as the native records have them.
TEST_F(ValueTypeRects, ManagedLayoutsMatchTheRecords)
{
    cv::Image* engine = cv::OpenAssembly("VexraEngine.dll");
    ASSERT_NE(engine, nullptr);
    const struct
    {
        const char* nameSpace;
        const char* type;
        const char* field;
        // Examples: m_Direction follows three floats of the origin, 3 * 4 = 12, and m01 is element
        // 4 of the column order, 4 * 4 = 16. For the two attribute classes, 0 means the first
        // field after the object header.
        int32_t offset;  // from the value's start
    } fields[] = {{"VexraEngine", "Ray", "m_Direction", 12},  {"VexraEngine", "Plane", "m_Distance", 12},
                  {"VexraEngine", "RangeInt", "length", 4},   {"VexraEngine", "Matrix4x4", "m01", 16},
                  {"VexraEngine", "Quaternion", "w", 12},     {"VexraEngine", "Color32", "a", 3},
                  {"VexraEngine", "UIVertex", "tangent", 60}, {"VexraEngine.Serialization", "FormerlySerializedAsAttribute", "m_oldName", 0},
                  {"VexraEngine", "FieldGapAttribute", "height", 0}};
    for (const auto& f : fields)
    {
        cv::Class* klass = cv::ClassFromName(engine, f.nameSpace, f.type);
        ASSERT_NE(klass, nullptr) << f.type;
        const cv::Field* field = cv::FindField(klass, f.field);
        // An ASSERT, because the next check reads through the pointer.
        ASSERT_NE(field, nullptr) << f.type << "." << f.field;
        // Fields count from the object's (or the box's) start, after its 16-byte header.
        EXPECT_EQ(field->offset, f.offset + 16) << f.type << "." << f.field;
    }
    EXPECT_EQ(UIVertex::get_defaultVertex().normal.z, -1.0f);
    EXPECT_EQ(UIVertex::get_defaultColor().a, 255);
    EXPECT_EQ(UIVertex::get_defaultTangent().w, -1.0f);
    EXPECT_EQ(Utf8Of(Serialization::FormerlySerializedAsAttribute::Create(CV_LIT(u"m_Old"))->get_oldName()), "m_Old");
    // A new attribute has a height of 8 without any argument being given.
    EXPECT_EQ(cv::New<FieldGapAttribute>()->height, 8.0f);
    const RangeAttribute* range = RangeAttribute::Create(-1, 3);
    EXPECT_EQ(range->min, -1.0f);
    EXPECT_EQ(range->max, 3.0f);
}

// The text forms under a locale whose decimal mark is a comma (Kits/Corvic/Tests/CommaLocale.h):
// the interface still writes '.'.
using ValueTypeText = BindingsTest;

TEST_F(ValueTypeText, TextFormsIgnoreTheProcessLocale)
{
    // Has to stay alive until the table below is built, because the text is produced there.
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    const struct
    {
        // Holds the finished text, made while the comma locale is active; the loop at the end only
        // compares. For the matrix, the first 39 characters are kept: five numbers of 7 characters
        // and four separators, enough to show the tab within a row and the line break after it.
        std::string text;
        const char* expected;
    } forms[] = {
        {Utf8Of(Vector3::ToString(Vector3f(1.5f, -2.25f, 3))), "(1.50, -2.25, 3.00)"},
        {Utf8Of(Vector2::ToString(Vector2f(0.5f, 1))), "(0.50, 1.00)"},
        {Utf8Of(Quaternion::ToString(Quaternionf(0, 0.5f, 0, 1))), "(0.00, 0.50, 0.00, 1.00)"},
        {Utf8Of(Color::ToString(ColorRGBAf(0.25f, 0.5f, 1, 1))), "RGBA(0.250, 0.500, 1.000, 1.000)"},
        {Utf8Of(Color32::ToString(ColorRGBA32(1, 2, 3, 255))), "RGBA(1, 2, 3, 255)"},
        {Utf8Of(Rect::ToString(Rectf(1.5f, 2, 3, 4.25f))), "(x 1.50, y 2.00, width 3.00, height 4.25)"},
        {Utf8Of(Bounds::ToString(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)))),
         "Center: (1.00, 2.00, 3.00), Extents: (0.50, 0.50, 0.50)"},
        {Utf8Of(RayValue::ToString(::Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)))),
         "Origin: (0.00, 0.00, 0.00), Direction: (0.00, 0.00, 1.00)"},
        {Utf8Of(Matrix4x4::ToString(Matrix4x4::get_identity())).substr(0, 39), "1.00000\t0.00000\t0.00000\t0.00000\n0.00000"},
    };
    for (const auto& form : forms)
        EXPECT_EQ(form.text, form.expected);
}
}  // namespace
}  // namespace ValueTypeTesting
