/*
 * Supplies two-float arithmetic: the compound operators change a vector in place, while the free
 * functions return new values. Magnitude, Normalize and CompareApproximately all rest on Dot
 * through SqrMagnitude, so a change there reaches them. Nothing is clamped or range-checked;
 * divisors, indexes and interpolation factors are used as given.
 */
#pragma once
// Two-component float vector (x, y), 8 bytes.
#include <cmath>
#include <cstddef>

#include "Runtime/Core/Math/MathUtility.h"

struct Vector2f
{
    float x, y;

    // Defaulted, so a plain local is left uninitialised, while value-initialisation with empty
    // braces zeroes both components.
    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    constexpr void Set(float inX, float inY) { x = inX; y = inY; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Steps i floats on from x, so i must be 0 or 1. The layout asserts below guard the offsets
    // this counts on.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    constexpr Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    constexpr Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr Vector2f operator-() const { return Vector2f(-x, -y); }

    // Exact comparison: -0 equals +0, and a vector holding a NaN is unequal even to itself.
    constexpr bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};

// The constants are defined out here because the class is still incomplete inside its own body,
// where a constexpr object of it cannot be created.
inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::one{1.0f, 1.0f};
inline constexpr Vector2f Vector2f::xAxis{1.0f, 0.0f};
inline constexpr Vector2f Vector2f::yAxis{0.0f, 1.0f};

static_assert(sizeof(Vector2f) == 8);
static_assert(offsetof(Vector2f, y) == 4);

inline constexpr Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline constexpr Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline constexpr Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline constexpr Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline constexpr Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline constexpr Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
inline constexpr float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline constexpr float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
// Needs a non-zero vector: (0, 0) would divide 0 by 0 and give NaN components.
inline Vector2f Normalize(const Vector2f& v) { return v / Magnitude(v); }
inline constexpr Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t) { return to * t + from * (1.0f - t); }
inline Vector2f Min(const Vector2f& a, const Vector2f& b) { return Vector2f(std::fmin(a.x, b.x), std::fmin(a.y, b.y)); }
inline Vector2f Max(const Vector2f& a, const Vector2f& b) { return Vector2f(std::fmax(a.x, b.x), std::fmax(a.y, b.y)); }
inline Vector2f Abs(const Vector2f& v) { return Vector2f(std::fabs(v.x), std::fabs(v.y)); }

// True when the distance between the vectors is at most tolerance.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float tolerance = kEpsilon)
{
    // Comparing squares saves the square root. For a difference of (3, 4) and tolerance 5 the test
    // is 25 <= 25, so the limit itself passes.
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}
