// The scripts' value-type arithmetic (included by EngineClasses.h once, after its includes; no
// #pragma once, so the header check leaves it out): Mathf, the vectors, Quaternion, Matrix4x4,
// Color, Color32, Rect, Bounds, Ray, Plane and RangeInt, and the small attributes scripts and the
// UI framework put on their fields.
//
// The values are the math library's own records (Vector3f, Quaternionf, Matrix4x4f, ColorRGBAf,
// Rectf, AABB, ::Ray, ::Plane; their managed names come from VectorClasses.h). The classes here
// are not managed classes: each holds the members of the value type of its name as static
// functions. A managed instance member takes the value first: by const reference when it reads it
// (`Vector3::get_magnitude(v)`), by pointer when it changes it (`Vector3::Normalize(&v)`, the
// in-place form, beside the static `Vector3::Normalize(v)`). Operators are op_Equality,
// op_Addition, op_Multiply, ..., conversions ToVector3, ToVector4, ToColor, FromColor.
//
// All arithmetic is single precision in the order the scripts' interface evaluates it (the sums of
// products from the first component on). Where the interface's rule differs from the math
// library's operator, the function here carries the interface's rule and the library's operator
// stays as the engine uses it: vector and colour `==` is approximate here (a squared distance below
// 9.99999944e-11; quaternions: a dot product above 0.999998987) and exact in the library; the list
// of such cases is in ScriptingAPI/README.md. Equals is exact, with NaN equal to NaN.
//
//     Vector3f v = Vector3::Normalize(Vector3f(2e-05f, 0, 0));            // (1, 0, 0)
//     bool same = Vector3::op_Equality(a, b), exact = Vector3::Equals(a, b);
//     Quaternionf q = Quaternion::Euler(0, 90, 0); Vector3f r = Quaternion::op_Multiply(q, v);

namespace VexraEngine
{
// The float limits the math class reads when it starts: the smallest normal and the smallest
// denormal float, and whether flush-to-zero is in effect (always reported so here), which chooses
// Mathf.Epsilon between the two.
class MathfInternal final
{
public:
    static constexpr float FloatMinNormal = 1.17549435e-38f;   // bits 0x00800000
    static constexpr float FloatMinDenormal = 1.4e-45f;        // bits 0x00000001
    static constexpr bool IsFlushToZeroEnabled = true;
    MathfInternal() = delete;
};
static_assert(__builtin_bit_cast(uint32_t, MathfInternal::FloatMinNormal) == 0x00800000u);
static_assert(__builtin_bit_cast(uint32_t, MathfInternal::FloatMinDenormal) == 0x00000001u);

// The base library's float helpers the value types share: Equals (NaN equals NaN, 0 equals -0) and
// the hash of one component (its bits as a signed integer).
namespace ValueMath
{
inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }
inline int32_t FloatHash(float f) { return __builtin_bit_cast(int32_t, f); }
// A double converted to a 32-bit integer, saturating at the range; NaN gives 0.
inline int32_t SaturatingInt32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}
// Half to even, in double precision: the integer part i and the fraction r of v; a fraction of
// exactly one half goes to the even neighbour.
inline double RoundHalfToEven(double v)
{
    double i = 0.0;
    const double r = std::modf(v, &i);
    if (v >= 0.0)
    {
        if (r != 0.5)
            return std::floor(v + 0.5);
        return std::fmod(i, 2.0) == 0.0 ? i : i + 1.0;
    }
    if (r != -0.5)
        return std::ceil(v - 0.5);
    return std::fmod(i, 2.0) == 0.0 ? i : i - 1.0;
}
[[noreturn]] void ThrowIndexOutOfRange(const char* message);
}  // namespace ValueMath

// Scalar maths. Managed throughout except the gamma conversion and the noise (internal calls).
// The trigonometric, power and logarithm functions widen to double, call the C library and narrow.
class Mathf final : public System::Object
{
public:
#include "ScriptingAPI/Members/MathfMembers.h"
    // The smallest normal float: flush-to-zero is reported in effect (MathfInternal).
    static constexpr float Epsilon =
        MathfInternal::IsFlushToZeroEnabled ? MathfInternal::FloatMinNormal : MathfInternal::FloatMinDenormal;
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.2957802f;

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    static float Exp(float power) { return static_cast<float>(std::exp(static_cast<double>(power))); }
    static float Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    // The base library's logarithm in base p: NaN for base 1, and for base 0 or +infinity unless f is 1.
    static float Log(float f, float p);
    static float Abs(float f) { return std::fabs(f); }
    // The most negative integer has no positive counterpart: it is returned unchanged.
    static int32_t Abs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // 0 for an empty array; a null array raises NullReferenceException.
    static float Min(cv::Array<float>* values);
    static int32_t Min(cv::Array<int32_t>* values);
    static float Max(cv::Array<float>* values);
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static int32_t CeilToInt(float f) { return ValueMath::SaturatingInt32(std::ceil(static_cast<double>(f))); }
    static int32_t FloorToInt(float f) { return ValueMath::SaturatingInt32(std::floor(static_cast<double>(f))); }
    static float Round(float f) { return static_cast<float>(ValueMath::RoundHalfToEven(f)); }
    static int32_t RoundToInt(float f) { return ValueMath::SaturatingInt32(ValueMath::RoundHalfToEven(f)); }
    // -1 for a negative value and for NaN, 1 otherwise (0 and -0 included).
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : Min(value, 1.0f); }
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static float LerpUnclamped(float a, float b, float t) { return (b - a) * t + a; }
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
    // Degrees the shorter way round.
    static float LerpAngle(float a, float b, float t)
    {
        float d = Repeat(b - a, 360.0f);
        if (d > 180.0f)
            d = d + -360.0f;
        return Clamp01(t) * d + a;
    }
    static float DeltaAngle(float current, float target)
    {
        const float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    static float MoveTowards(float current, float target, float maxDelta)
    {
        if (Abs(target - current) <= maxDelta)
            return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.0f; }
    // Equal within a millionth of the larger magnitude, or within 8 x Epsilon near zero; NaN never.
    static bool Approximately(float a, float b)
    {
        return Abs(b - a) < Max(1e-06f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
    // The critically damped spring towards target (smoothTime at least 0.0001, the change at most
    // maxSpeed x smoothTime); the velocity is written back.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // maxSpeed +infinity, deltaTime the frame's (Time.deltaTime).
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                 float deltaTime)
    {
        return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);
    CV_CLASS(Mathf, System::Object, CV_METHODS(Approximately));
};

class Vector4;

// VexraEngine.Vector2 (Vector2f).
class Vector2 final
{
public:
    static Vector2f get_zero() { return Vector2f(0.0f, 0.0f); }
    static Vector2f get_one() { return Vector2f(1.0f, 1.0f); }
    static Vector2f get_up() { return Vector2f(0.0f, 1.0f); }
    static Vector2f get_down() { return Vector2f(0.0f, -1.0f); }
    static Vector2f get_right() { return Vector2f(1.0f, 0.0f); }
    // 0 is x, 1 is y; any other index raises IndexOutOfRangeException and changes nothing.
    static float get_Item(const Vector2f& v, int32_t index);
    static void set_Item(Vector2f* v, int32_t index, float value);
    static float get_sqrMagnitude(const Vector2f& v) { return v.x * v.x + v.y * v.y; }
    static float get_magnitude(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
    // Divided by the length when it is above 1e-05, else (NaN included) the zero vector.
    static void Normalize(Vector2f* v)
    {
        const float m = get_magnitude(*v);
        *v = m > 1e-05f ? Vector2f(v->x / m, v->y / m) : Vector2f(0.0f, 0.0f);
    }
    static Vector2f get_normalized(const Vector2f& v)
    {
        Vector2f copy = v;
        Normalize(&copy);
        return copy;
    }
    static float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
    static Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
    static Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
    {
        t = Mathf::Clamp01(t);
        return Vector2f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2f MoveTowards(const Vector2f& current, const Vector2f& target, float maxDistanceDelta)
    {
        const Vector2f d(target.x - current.x, target.y - current.y);
        const float m = get_magnitude(d);
        if (m <= maxDistanceDelta || m == 0.0f)
            return target;
        return Vector2f(current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta);
    }
    static Vector2f Min(const Vector2f& a, const Vector2f& b) { return Vector2f(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)); }
    static Vector2f Max(const Vector2f& a, const Vector2f& b) { return Vector2f(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)); }
    static Vector2f op_Addition(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
    static Vector2f op_Subtraction(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
    static Vector2f op_UnaryNegation(const Vector2f& a) { return Vector2f(-a.x, -a.y); }
    static Vector2f op_Multiply(const Vector2f& a, float d) { return Vector2f(a.x * d, a.y * d); }
    static Vector2f op_Multiply(float d, const Vector2f& a) { return Vector2f(a.x * d, a.y * d); }
    static Vector2f op_Division(const Vector2f& a, float d) { return Vector2f(a.x / d, a.y / d); }
    // Approximate: the squared distance below 9.99999944e-11 (1e-05 squared).
    static bool op_Equality(const Vector2f& a, const Vector2f& b) { return get_sqrMagnitude(op_Subtraction(a, b)) < 9.99999944e-11f; }
    static bool op_Inequality(const Vector2f& a, const Vector2f& b) { return !op_Equality(a, b); }
    static Vector3f ToVector3(const Vector2f& v) { return Vector3f(v.x, v.y, 0.0f); }
    static Vector4f ToVector4(const Vector2f& v) { return Vector4f(v.x, v.y, 0.0f, 0.0f); }
    // Exact: every component under the base library's float equality.
    static bool Equals(const Vector2f& a, const Vector2f& b) { return ValueMath::FloatEquals(a.x, b.x) && ValueMath::FloatEquals(a.y, b.y); }
    // False for null and for any object that is not a boxed Vector2.
    static bool Equals(const Vector2f& v, System::Object* other);
    static int32_t GetHashCode(const Vector2f& v) { return ValueMath::FloatHash(v.x) ^ (ValueMath::FloatHash(v.y) << 2); }
    static cv::Str ToString(const Vector2f& v);
    Vector2() = delete;
};

// VexraEngine.Vector3 (Vector3f). Slerp clamps t to 0..1 and SlerpUnclamped does not: the arc
// between the two directions, their lengths blended (internal calls).
class Vector3 final
{
public:
#include "ScriptingAPI/Members/Vector3Members.h"
    static Vector3f get_zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static Vector3f get_one() { return Vector3f(1.0f, 1.0f, 1.0f); }
    static Vector3f get_up() { return Vector3f(0.0f, 1.0f, 0.0f); }
    static Vector3f get_down() { return Vector3f(0.0f, -1.0f, 0.0f); }
    static Vector3f get_right() { return Vector3f(1.0f, 0.0f, 0.0f); }
    static Vector3f get_left() { return Vector3f(-1.0f, 0.0f, 0.0f); }
    static Vector3f get_forward() { return Vector3f(0.0f, 0.0f, 1.0f); }
    static Vector3f get_back() { return Vector3f(0.0f, 0.0f, -1.0f); }
    // 0 x, 1 y, 2 z; any other index raises IndexOutOfRangeException and changes nothing.
    static float get_Item(const Vector3f& v, int32_t index);
    static void set_Item(Vector3f* v, int32_t index, float value);
    static float SqrMagnitude(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    static float Magnitude(const Vector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    static float get_sqrMagnitude(const Vector3f& v) { return SqrMagnitude(v); }
    static float get_magnitude(const Vector3f& v) { return Magnitude(v); }
    // Divided by the length when it is above 1e-05, else (NaN included) the zero vector.
    static Vector3f Normalize(const Vector3f& v)
    {
        const float m = Magnitude(v);
        return m > 1e-05f ? Vector3f(v.x / m, v.y / m, v.z / m) : Vector3f(0.0f, 0.0f, 0.0f);
    }
    static void Normalize(Vector3f* v) { *v = Normalize(*v); }
    static Vector3f get_normalized(const Vector3f& v) { return Normalize(v); }
    static float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3f Cross(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
    static void Scale(Vector3f* v, const Vector3f& s)
    {
        v->x *= s.x;
        v->y *= s.y;
        v->z *= s.z;
    }
    static float Distance(const Vector3f& a, const Vector3f& b)
    {
        return Magnitude(Vector3f(a.x - b.x, a.y - b.y, a.z - b.z));
    }
    // Degrees in [0, 180] between the normalised vectors (90 when one of them is zero).
    static float Angle(const Vector3f& from, const Vector3f& to)
    {
        return std::acos(Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f)) * 57.2957802f;
    }
    // The zero vector when onNormal's squared length is below Mathf.Epsilon.
    static Vector3f Project(const Vector3f& vector, const Vector3f& onNormal)
    {
        const float s = Dot(onNormal, onNormal);
        if (s < Mathf::Epsilon)
            return Vector3f(0.0f, 0.0f, 0.0f);
        const float d = Dot(vector, onNormal);
        return Vector3f(onNormal.x * d / s, onNormal.y * d / s, onNormal.z * d / s);
    }
    static Vector3f ClampMagnitude(const Vector3f& vector, float maxLength)
    {
        if (SqrMagnitude(vector) > maxLength * maxLength)
            return op_Multiply(Normalize(vector), maxLength);
        return vector;
    }
    static Vector3f LerpUnclamped(const Vector3f& a, const Vector3f& b, float t)
    {
        return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    static Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // target when the distance is at most maxDistanceDelta (or zero), else a step of that length.
    static Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta)
    {
        const Vector3f d(target.x - current.x, target.y - current.y, target.z - current.z);
        const float m = Magnitude(d);
        if (m <= maxDistanceDelta || m == 0.0f)
            return target;
        return Vector3f(current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta,
                        current.z + d.z / m * maxDistanceDelta);
    }
    static Vector3f SmoothDamp(const Vector3f& current, Vector3f target, Vector3f& currentVelocity, float smoothTime,
                               float maxSpeed, float deltaTime);
    // maxSpeed +infinity, deltaTime the frame's (Time.deltaTime).
    static Vector3f SmoothDamp(const Vector3f& current, const Vector3f& target, Vector3f& currentVelocity, float smoothTime);
    static Vector3f Min(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3f Max(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }
    static Vector3f op_Addition(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
    static Vector3f op_Subtraction(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
    static Vector3f op_UnaryNegation(const Vector3f& a) { return Vector3f(-a.x, -a.y, -a.z); }
    static Vector3f op_Multiply(const Vector3f& a, float d) { return Vector3f(a.x * d, a.y * d, a.z * d); }
    static Vector3f op_Multiply(float d, const Vector3f& a) { return Vector3f(a.x * d, a.y * d, a.z * d); }
    static Vector3f op_Division(const Vector3f& a, float d) { return Vector3f(a.x / d, a.y / d, a.z / d); }
    // Approximate: the squared distance below 9.99999944e-11 (1e-05 squared).
    static bool op_Equality(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(op_Subtraction(a, b)) < 9.99999944e-11f; }
    static bool op_Inequality(const Vector3f& a, const Vector3f& b) { return !op_Equality(a, b); }
    static Vector2f ToVector2(const Vector3f& v) { return Vector2f(v.x, v.y); }
    static Vector4f ToVector4(const Vector3f& v) { return Vector4f(v.x, v.y, v.z, 0.0f); }
    static bool Equals(const Vector3f& a, const Vector3f& b)
    {
        return ValueMath::FloatEquals(a.x, b.x) && ValueMath::FloatEquals(a.y, b.y) && ValueMath::FloatEquals(a.z, b.z);
    }
    static bool Equals(const Vector3f& v, System::Object* other);
    static int32_t GetHashCode(const Vector3f& v)
    {
        return ValueMath::FloatHash(v.x) ^ (ValueMath::FloatHash(v.y) << 2) ^ (ValueMath::FloatHash(v.z) >> 2);
    }
    static cv::Str ToString(const Vector3f& v);
    Vector3() = delete;
};

// VexraEngine.Vector4 (Vector4f).
class Vector4 final
{
public:
    static Vector4f get_zero() { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); }
    static Vector4f get_one() { return Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }
    // 0 x, 1 y, 2 z, 3 w; any other index raises IndexOutOfRangeException and changes nothing.
    static float get_Item(const Vector4f& v, int32_t index);
    static void set_Item(Vector4f* v, int32_t index, float value);
    static float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(const Vector4f& v) { return Dot(v, v); }
    static float get_sqrMagnitude(const Vector4f& v) { return Dot(v, v); }
    static float get_magnitude(const Vector4f& v) { return std::sqrt(Dot(v, v)); }
    static Vector4f MoveTowards(const Vector4f& current, const Vector4f& target, float maxDistanceDelta)
    {
        const Vector4f d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
        const float m = get_magnitude(d);
        if (m <= maxDistanceDelta || m == 0.0f)
            return target;
        return Vector4f(current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta,
                        current.z + d.z / m * maxDistanceDelta, current.w + d.w / m * maxDistanceDelta);
    }
    static Vector4f op_Addition(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    static Vector4f op_Subtraction(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    static Vector4f op_Multiply(const Vector4f& a, float d) { return Vector4f(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4f op_Multiply(float d, const Vector4f& a) { return Vector4f(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4f op_Division(const Vector4f& a, float d) { return Vector4f(a.x / d, a.y / d, a.z / d, a.w / d); }
    // Approximate: the squared distance below 9.99999944e-11 (1e-05 squared).
    static bool op_Equality(const Vector4f& a, const Vector4f& b) { return SqrMagnitude(op_Subtraction(a, b)) < 9.99999944e-11f; }
    static bool op_Inequality(const Vector4f& a, const Vector4f& b) { return !op_Equality(a, b); }
    static bool Equals(const Vector4f& a, const Vector4f& b)
    {
        return ValueMath::FloatEquals(a.x, b.x) && ValueMath::FloatEquals(a.y, b.y) && ValueMath::FloatEquals(a.z, b.z) &&
               ValueMath::FloatEquals(a.w, b.w);
    }
    static bool Equals(const Vector4f& v, System::Object* other);
    static int32_t GetHashCode(const Vector4f& v)
    {
        return ValueMath::FloatHash(v.x) ^ (ValueMath::FloatHash(v.y) << 2) ^ (ValueMath::FloatHash(v.z) >> 2) ^
               (ValueMath::FloatHash(v.w) >> 1);
    }
    static cv::Str ToString(const Vector4f& v);
    Vector4() = delete;
};

// VexraEngine.Quaternion (Quaternionf), natively: AngleAxis: degrees about an axis, the identity
// for an axis not longer than 1e-6. FromToRotation: the shortest rotation turning the first
// direction onto the second. LookRotation: z along forward and y towards up; with up parallel to
// forward the rotation turning z onto forward; a zero forward logs "Look rotation viewing vector is
// zero" and gives the identity. Slerp clamps t to 0..1, SlerpUnclamped does not. Lerp clamps t,
// takes b's opposite when the two point apart (a negative dot product) and normalizes the blend.
// Inverse is the conjugate (not divided by the squared length). Internal_ToEulerRad and
// Internal_FromEulerRad: radians, in the scripts' rotation order (z, then x, then y), the
// quaternion normalized first (the identity when it is shorter than 1e-5).
// Managed: the products, Dot, the Euler angles in degrees, equality and the text form.
class Quaternion final
{
public:
#include "ScriptingAPI/Members/QuaternionMembers.h"
    static Quaternionf get_identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
    // Degrees, applied z first, then x, then y.
    static Quaternionf Euler(const Vector3f& degrees) { return Internal_FromEulerRad(Vector3::op_Multiply(degrees, 0.0174532924f)); }
    static Quaternionf Euler(float x, float y, float z) { return Euler(Vector3f(x, y, z)); }
    static Quaternionf LookRotation(const Vector3f& forward) { return LookRotation(forward, Vector3f(0.0f, 1.0f, 0.0f)); }
    // Degrees, each component brought once into about [0, 360): below -0.00572957797 it gains 360,
    // above 359.994263 it loses 360.
    static Vector3f get_eulerAngles(const Quaternionf& q)
    {
        const Vector3f e = Vector3::op_Multiply(Internal_ToEulerRad(q), 57.2957802f);
        return Vector3f(WrapDegrees(e.x), WrapDegrees(e.y), WrapDegrees(e.z));
    }
    static void set_eulerAngles(Quaternionf* q, const Vector3f& degrees) { *q = Euler(degrees); }
    static float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternionf op_Multiply(const Quaternionf& l, const Quaternionf& r)
    {
        return Quaternionf(l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                           l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
    }
    // The point rotated by q, which is not normalised first.
    static Vector3f op_Multiply(const Quaternionf& q, const Vector3f& p)
    {
        const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return Vector3f((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                        (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                        (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z);
    }
    // A dot product above 0.999998987: a rotation and its negation are unequal.
    static bool op_Equality(const Quaternionf& a, const Quaternionf& b) { return Dot(a, b) > 0.999998987f; }
    static bool op_Inequality(const Quaternionf& a, const Quaternionf& b) { return !op_Equality(a, b); }
    static bool Equals(const Quaternionf& a, const Quaternionf& b)
    {
        return ValueMath::FloatEquals(a.x, b.x) && ValueMath::FloatEquals(a.y, b.y) && ValueMath::FloatEquals(a.z, b.z) &&
               ValueMath::FloatEquals(a.w, b.w);
    }
    static bool Equals(const Quaternionf& q, System::Object* other);
    static int32_t GetHashCode(const Quaternionf& q) { return Vector4::GetHashCode(Vector4f(q.x, q.y, q.z, q.w)); }
    static cv::Str ToString(const Quaternionf& q);
    Quaternion() = delete;

private:
    static float WrapDegrees(float v)
    {
        if (v < -0.00572957797f)
            return v + 360.0f;
        if (v > 359.994263f)
            return v - 360.0f;
        return v;
    }
};

// VexraEngine.Matrix4x4 (Matrix4x4f, column by column; element (row, column) at row + 4 column).
// Natively: Inverse, the general inverse, the zero matrix for a singular one; TRS: translation,
// rotation and scale, the scale acting first.
class Matrix4x4 final
{
public:
#include "ScriptingAPI/Members/Matrix4x4Members.h"
    static Matrix4x4f get_zero() { return Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    static Matrix4x4f get_identity() { return Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
    // Storage order 0..15; any other index raises IndexOutOfRangeException.
    static float get_Item(const Matrix4x4f& m, int32_t index);
    static void set_Item(Matrix4x4f* m, int32_t index, float value);
    // Only row + 4 column is checked: (4, 0) is element 4, m01.
    static float get_Item(const Matrix4x4f& m, int32_t row, int32_t column) { return get_Item(m, row + column * 4); }
    static void set_Item(Matrix4x4f* m, int32_t row, int32_t column, float value) { set_Item(m, row + column * 4, value); }
    static Vector4f GetColumn(const Matrix4x4f& m, int32_t i)
    {
        return Vector4f(get_Item(m, i * 4), get_Item(m, i * 4 + 1), get_Item(m, i * 4 + 2), get_Item(m, i * 4 + 3));
    }
    // Written in order x, y, z, w; an index that leaves 0..15 raises after the earlier writes.
    static void SetRow(Matrix4x4f* m, int32_t i, const Vector4f& v)
    {
        set_Item(m, i, v.x);
        set_Item(m, i + 4, v.y);
        set_Item(m, i + 8, v.z);
        set_Item(m, i + 12, v.w);
    }
    // The bottom row is not read: no perspective divide.
    static Vector3f MultiplyPoint3x4(const Matrix4x4f& m, const Vector3f& p)
    {
        const float* e = m.m_Data;
        return Vector3f(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                        e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]);
    }
    static Vector3f MultiplyVector(const Matrix4x4f& m, const Vector3f& v)
    {
        const float* e = m.m_Data;
        return Vector3f(e[0] * v.x + e[4] * v.y + e[8] * v.z, e[1] * v.x + e[5] * v.y + e[9] * v.z,
                        e[2] * v.x + e[6] * v.y + e[10] * v.z);
    }
    static Matrix4x4f op_Multiply(const Matrix4x4f& l, const Matrix4x4f& r);
    static Matrix4x4f get_inverse(const Matrix4x4f& m) { return Inverse(m); }
    static void SetTRS(Matrix4x4f* m, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        *m = TRS(position, rotation, scale);
    }
    // The four columns compared in order with the exact Vector4 equality.
    static bool Equals(const Matrix4x4f& m, System::Object* other);
    static int32_t GetHashCode(const Matrix4x4f& m);
    // The sixteen elements in row order.
    static cv::Str ToString(const Matrix4x4f& m);
    Matrix4x4() = delete;
};

// VexraEngine.Color (ColorRGBAf): channels are never clamped.
class Color final
{
public:
    static ColorRGBAf get_red() { return ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f); }
    static ColorRGBAf get_green() { return ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f); }
    static ColorRGBAf get_blue() { return ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f); }
    static ColorRGBAf get_white() { return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); }
    static ColorRGBAf get_black() { return ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f); }
    static ColorRGBAf get_yellow() { return ColorRGBAf(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static ColorRGBAf get_cyan() { return ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f); }
    static ColorRGBAf get_magenta() { return ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f); }
    static ColorRGBAf get_gray() { return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); }
    static ColorRGBAf get_grey() { return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); }
    static ColorRGBAf get_clear() { return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f); }
    // The largest of r, g and b; alpha is not read.
    static float get_maxColorComponent(const ColorRGBAf& c) { return Mathf::Max(Mathf::Max(c.r, c.g), c.b); }
    static ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
    {
        t = Mathf::Clamp01(t);
        return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }
    static ColorRGBAf op_Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
    static ColorRGBAf op_Multiply(const ColorRGBAf& a, float b) { return ColorRGBAf(a.r * b, a.g * b, a.b * b, a.a * b); }
    static ColorRGBAf op_Multiply(float b, const ColorRGBAf& a) { return ColorRGBAf(a.r * b, a.g * b, a.b * b, a.a * b); }
    static ColorRGBAf op_Division(const ColorRGBAf& a, float b) { return ColorRGBAf(a.r / b, a.g / b, a.b / b, a.a / b); }
    static Vector4f ToVector4(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }
    // Approximate, as the Vector4 equality of the channels.
    static bool op_Equality(const ColorRGBAf& a, const ColorRGBAf& b) { return Vector4::op_Equality(ToVector4(a), ToVector4(b)); }
    static bool op_Inequality(const ColorRGBAf& a, const ColorRGBAf& b) { return !op_Equality(a, b); }
    static bool Equals(const ColorRGBAf& a, const ColorRGBAf& b) { return Vector4::Equals(ToVector4(a), ToVector4(b)); }
    static bool Equals(const ColorRGBAf& c, System::Object* other);
    static int32_t GetHashCode(const ColorRGBAf& c) { return Vector4::GetHashCode(ToVector4(c)); }
    static cv::Str ToString(const ColorRGBAf& c);
    Color() = delete;
};

// VexraEngine.Color32 (ColorRGBA32).
class Color32 final
{
public:
    // Each channel Clamp01'd, times 255, truncated towards zero: 0.5 gives 127, 0.999 gives 254.
    static ColorRGBA32 FromColor(const ColorRGBAf& c)
    {
        return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }
    static ColorRGBAf ToColor(const ColorRGBA32& c)
    {
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    static cv::Str ToString(const ColorRGBA32& c);
    Color32() = delete;

private:
    // Clamp01 sends NaN to 1 (the smaller of NaN and 1 is 1), so the product is always in 0..255.
    static uint8_t ToByte(float channel) { return static_cast<uint8_t>(Mathf::Clamp01(channel) * 255.0f); }
};

// VexraEngine.Rect (Rectf): (x, y) is the minimum corner; width and height may be negative.
class Rect final
{
public:
    static Vector2f get_position(const Rectf& r) { return Vector2f(r.x, r.y); }
    static Vector2f get_min(const Rectf& r) { return Vector2f(r.x, r.y); }
    static Vector2f get_center(const Rectf& r) { return Vector2f(r.x + r.width * 0.5f, r.y + r.height * 0.5f); }
    static Vector2f get_size(const Rectf& r) { return Vector2f(r.width, r.height); }
    static float get_xMin(const Rectf& r) { return r.x; }
    static float get_yMin(const Rectf& r) { return r.y; }
    static float get_xMax(const Rectf& r) { return r.width + r.x; }
    static float get_yMax(const Rectf& r) { return r.height + r.y; }
    static Vector2f get_max(const Rectf& r) { return Vector2f(r.width + r.x, r.height + r.y); }
    static float LeftEdge(const Rectf& r) { return r.x; }
    static float TopEdge(const Rectf& r) { return r.y; }
    static float RightEdge(const Rectf& r) { return r.x + r.width; }
    static float BottomEdge(const Rectf& r) { return r.y + r.height; }
    // Keeps the right edge.
    static void SetLeftEdge(Rectf* r, float value)
    {
        r->width = (r->x + r->width) - value;
        r->x = value;
    }
    // Keeps the bottom edge.
    static void SetTopEdge(Rectf* r, float value)
    {
        r->height = (r->y + r->height) - value;
        r->y = value;
    }
    static void SetRightEdge(Rectf* r, float value) { r->width = value - r->x; }
    static void SetBottomEdge(Rectf* r, float value) { r->height = value - r->y; }
    // The left and top edges are inside, the right and bottom ones outside.
    static bool HasPoint(const Rectf& r, const Vector2f& p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }
    static bool HasPoint(const Rectf& r, const Vector3f& p) { return HasPoint(r, Vector2f(p.x, p.y)); }
    // A negative width or height turned into a positive one over the same span.
    static Rectf Normalized(const Rectf& r)
    {
        Rectf n = r;
        if (n.x > n.x + n.width)
        {
            n.x = n.x + n.width;
            n.width = -n.width;
        }
        if (n.y > n.y + n.height)
        {
            n.y = n.y + n.height;
            n.height = -n.height;
        }
        return n;
    }
    // Strict on every side: rectangles that only touch do not intersect.
    static bool Intersects(const Rectf& r, const Rectf& other)
    {
        return other.x + other.width > r.x && other.x < r.x + r.width && other.y + other.height > r.y &&
               other.y < r.y + r.height;
    }
    static bool Intersects(const Rectf& r, const Rectf& other, bool allowInverted)
    {
        return allowInverted ? Intersects(Normalized(r), Normalized(other)) : Intersects(r, other);
    }
    // Ordinary float comparison: a rectangle with a NaN never equals itself.
    static bool op_Equality(const Rectf& a, const Rectf& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
    static bool op_Inequality(const Rectf& a, const Rectf& b) { return !op_Equality(a, b); }
    static bool Equals(const Rectf& a, const Rectf& b)
    {
        return ValueMath::FloatEquals(a.x, b.x) && ValueMath::FloatEquals(a.y, b.y) &&
               ValueMath::FloatEquals(a.width, b.width) && ValueMath::FloatEquals(a.height, b.height);
    }
    static bool Equals(const Rectf& r, System::Object* other);
    static int32_t GetHashCode(const Rectf& r)
    {
        return ValueMath::FloatHash(r.x) ^ (ValueMath::FloatHash(r.width) << 2) ^ (ValueMath::FloatHash(r.y) >> 2) ^
               (ValueMath::FloatHash(r.height) >> 1);
    }
    static cv::Str ToString(const Rectf& r);
    Rect() = delete;
};

// VexraEngine.Bounds (AABB: center and extents, half the size). Extents may be negative.
class Bounds final
{
public:
    static AABB Make(const Vector3f& center, const Vector3f& size) { return AABB(center, Vector3::op_Multiply(size, 0.5f)); }
    static Vector3f get_size(const AABB& b) { return Vector3::op_Multiply(b.m_Extent, 2.0f); }
    static void set_size(AABB* b, const Vector3f& value) { b->m_Extent = Vector3::op_Multiply(value, 0.5f); }
    static Vector3f get_min(const AABB& b) { return Vector3::op_Subtraction(b.m_Center, b.m_Extent); }
    static Vector3f get_max(const AABB& b) { return Vector3::op_Addition(b.m_Center, b.m_Extent); }
    static void set_min(AABB* b, const Vector3f& value) { SetMinMax(b, value, get_max(*b)); }
    static void set_max(AABB* b, const Vector3f& value) { SetMinMax(b, get_min(*b), value); }
    // The extents first, then the centre from the minimum corner.
    static void SetMinMax(AABB* b, const Vector3f& min, const Vector3f& max)
    {
        b->m_Extent = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
        b->m_Center = Vector3::op_Addition(min, b->m_Extent);
    }
    static void Encapsulate(AABB* b, const Vector3f& point) { SetMinMax(b, Vector3::Min(get_min(*b), point), Vector3::Max(get_max(*b), point)); }
    static void Encapsulate(AABB* b, const AABB& other)
    {
        Encapsulate(b, Vector3::op_Subtraction(other.m_Center, other.m_Extent));
        Encapsulate(b, Vector3::op_Addition(other.m_Center, other.m_Extent));
    }
    // Approximate, as the Vector3 equality of centres and of extents.
    static bool op_Equality(const AABB& a, const AABB& b)
    {
        return Vector3::op_Equality(a.m_Center, b.m_Center) && Vector3::op_Equality(a.m_Extent, b.m_Extent);
    }
    static bool op_Inequality(const AABB& a, const AABB& b) { return !op_Equality(a, b); }
    static bool Equals(const AABB& a, const AABB& b) { return Vector3::Equals(a.m_Center, b.m_Center) && Vector3::Equals(a.m_Extent, b.m_Extent); }
    static bool Equals(const AABB& b, System::Object* other);
    static int32_t GetHashCode(const AABB& b) { return Vector3::GetHashCode(b.m_Center) ^ (Vector3::GetHashCode(b.m_Extent) << 2); }
    static cv::Str ToString(const AABB& b);
    Bounds() = delete;
};

// VexraEngine.Ray (the math library's Ray; the class is RayValue because Ray, inside this
// namespace, would hide the record). The direction is normalised whenever it is set: a direction
// not longer than 1e-05 becomes zero, and then every point is the origin.
class RayValue final
{
public:
    static ::Ray Make(const Vector3f& origin, const Vector3f& direction) { return ::Ray(origin, Vector3::Normalize(direction)); }
    static void set_direction(::Ray* ray, const Vector3f& value) { ray->m_Direction = Vector3::Normalize(value); }
    static Vector3f GetPoint(const ::Ray& ray, float distance)
    {
        return Vector3::op_Addition(ray.m_Origin, Vector3::op_Multiply(ray.m_Direction, distance));
    }
    static cv::Str ToString(const ::Ray& ray);
    RayValue() = delete;
};

// VexraEngine.Plane (the math library's Plane, named PlaneValue here as RayValue is): the points p
// with Dot(normal, p) + distance = 0, the normal normalised by every constructor.
class PlaneValue final
{
public:
    static ::Plane Make(const Vector3f& inNormal, const Vector3f& inPoint)
    {
        const Vector3f normal = Vector3::Normalize(inNormal);
        return ::Plane(normal, -Vector3::Dot(normal, inPoint));
    }
    static ::Plane Make(const Vector3f& inNormal, float d) { return ::Plane(Vector3::Normalize(inNormal), d); }
    static ::Plane Make(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f normal = Vector3::Normalize(Vector3::Cross(Vector3::op_Subtraction(b, a), Vector3::op_Subtraction(c, a)));
        return ::Plane(normal, -Vector3::Dot(normal, a));
    }
    // enter is written in every case: 0 for a ray parallel to the plane (false), else the distance
    // along the ray, true only when it is positive.
    static bool Raycast(const ::Plane& plane, const ::Ray& ray, float& enter)
    {
        const float a = Vector3::Dot(ray.m_Direction, plane.normal);
        const float n = -Vector3::Dot(ray.m_Origin, plane.normal) - plane.distance;
        if (Mathf::Approximately(a, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        enter = n / a;
        return enter > 0.0f;
    }
    PlaneValue() = delete;
};

// VexraEngine.RangeAttribute: a float field's limits in the inspector, kept for the scripts that
// carry it.
class RangeAttribute final : public System::Attribute
{
public:
    float min = 0.0f;
    float max = 0.0f;
    static RangeAttribute* Create(float min, float max);
    CV_CLASS(RangeAttribute, System::Attribute, CV_NONSERIALIZED(min, max));
};

// VexraEngine.PropertyAttribute: the base of the field decorations (the least form until the
// editor-side decorations are built: no members).
class PropertyAttribute : public System::Attribute
{
public:
    CV_CLASS(PropertyAttribute, System::Attribute);
};

// A field decoration with one number, 8 from its constructor, which the UI framework puts on a few
// of its serialized fields.
class FieldGapAttribute final : public PropertyAttribute
{
public:
    float height = 8.0f;
    CV_CLASS(FieldGapAttribute, PropertyAttribute, CV_NONSERIALIZED(height));
};

// Marks without fields: on members of the engine interface, and on two UI component classes.
class EngineMemberMarkAttribute final : public System::Attribute
{
public:
    CV_CLASS(EngineMemberMarkAttribute, System::Attribute);
};
class ComponentClassMarkAttribute final : public System::Attribute
{
public:
    CV_CLASS(ComponentClassMarkAttribute, System::Attribute);
};

// Registers the attributes above and the serialization attribute (from RegisterEngineScriptingClasses).
void RegisterMathAttributeClasses(cv::Image* image);
}  // namespace VexraEngine

namespace VexraEngine::Serialization
{
CV_NAMESPACE("VexraEngine.Serialization");

// The former name of a serialized field: the serializer reads data stored under it into the field.
class FormerlySerializedAsAttribute final : public System::Attribute
{
public:
    cv::Str m_oldName;
    static FormerlySerializedAsAttribute* Create(cv::Str oldName);
    cv::Str get_oldName() { return m_oldName; }
    CV_CLASS(FormerlySerializedAsAttribute, System::Attribute, CV_NONSERIALIZED(m_oldName));
};
}  // namespace VexraEngine::Serialization
