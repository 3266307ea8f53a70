/*
 * Supplies three-float arithmetic plus the cross product, two ways of normalising and a finiteness
 * test. Lengths come from Dot by way of SqrMagnitude, and both normalising functions divide by
 * Magnitude. They differ in how they treat very short input: one leaves that to the caller, the
 * other substitutes a fallback. The asserted layout lets a vector be read as three consecutive
 * floats, which the pointer and index accessors depend on.
 */
#pragma once
// Three-component float vector (x, y, z), 12 bytes, no padding: arrays of it match vertex data.
#include <cmath>
#include <cstddef>

#include "Runtime/Core/Math/MathUtility.h"

struct Vector3f
{
    float x, y, z;

    // Leaves the components unset in a plain declaration, which keeps large arrays cheap to
    // create; set them before reading.
    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Reads three consecutive floats, so v must point to at least that many. It is explicit so
    // that a float pointer never turns into a vector unnoticed.
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    constexpr void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // No bounds check: i must be 0, 1 or 2, counted in floats from x.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // Compares the components exactly; use CompareApproximately for computed values, where
    // rounding would make equal results differ.
    constexpr bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};

// Adding a member or padding would break code that steps through vertex bytes 12 at a time, so the
// build stops here instead.
static_assert(sizeof(Vector3f) == 12);
static_assert(offsetof(Vector3f, y) == 4 && offsetof(Vector3f, z) == 8);

inline constexpr Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline constexpr Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline constexpr Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline constexpr Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline constexpr Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline constexpr float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The result is perpendicular to both inputs, and swapping them flips its sign. xAxis with yAxis
// gives (0, 0, 1 * 1 - 0 * 0), which is zAxis; parallel inputs give zero.
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline constexpr float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }

// Divides by the length; the caller guarantees a non-zero vector.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }

// Divides by the length, or returns fallback when the length is at most 1e-5.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    float mag = Magnitude(v);
    // A NaN length fails this comparison too, so such input also yields the fallback instead of
    // spreading the NaN.
    return mag > 0.00001f ? v / mag : fallback;
}

// The two weights sum to 1 for any t, clamped or not: t = 0 weighs from alone, t = 1 weighs to
// alone, and t = 2 lands as far beyond to as from lies before it.
inline constexpr Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return to * t + from * (1.0f - t); }
// Works per component, so the result may equal neither input. fmin and fmax return the other
// operand when one is NaN.
inline Vector3f Min(const Vector3f& a, const Vector3f& b) { return Vector3f(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)); }
inline Vector3f Max(const Vector3f& a, const Vector3f& b) { return Vector3f(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// True when the distance between the vectors is at most tolerance.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float tolerance = kEpsilon)
{
    // Both sides are squared, so the sign of tolerance has no effect, and a NaN component makes
    // the result false.
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}

// One infinite or NaN component is enough to make this false.
inline bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
