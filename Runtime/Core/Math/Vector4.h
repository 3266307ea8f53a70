/*
 * Supplies four-float arithmetic in which w is treated like the other components: it takes part in
 * sums, scaling, dot products, lengths and comparisons. A Vector3f can be widened by giving a w
 * and recovered through xyz. Code using w as a homogeneous coordinate must therefore handle it
 * separately before measuring lengths or distances.
 */
#pragma once
// Four-component float vector (x, y, z, w), 16 bytes.
#include <cmath>
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // For a matrix product, w = 1 makes v a point that picks up the translation column, and w = 0
    // makes it a direction that does not.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // Reads four floats; a pointer to three-float data would run past its end.
    explicit Vector4f(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

    constexpr void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must lie in 0 to 3; 3 reaches w.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Drops w without dividing by it, so a projected vector needs its perspective divide done
    // separately.
    constexpr Vector3f xyz() const { return Vector3f(x, y, z); }

    constexpr Vector4f& operator+=(const Vector4f& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    constexpr Vector4f& operator-=(const Vector4f& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    constexpr Vector4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }

    constexpr bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vector4f& v) const { return !(*this == v); }

    static const Vector4f zero;
    static const Vector4f one;
};

inline constexpr Vector4f Vector4f::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4f Vector4f::one{1.0f, 1.0f, 1.0f, 1.0f};

// Sixteen bytes is the width of one SSE register, but the type keeps float alignment, so vector
// loads from it must be unaligned ones.
static_assert(sizeof(Vector4f) == 16);
static_assert(offsetof(Vector4f, y) == 4 && offsetof(Vector4f, z) == 8 && offsetof(Vector4f, w) == 12);

inline constexpr Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline constexpr Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline constexpr Vector4f operator*(const Vector4f& v, float s) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline constexpr Vector4f operator*(float s, const Vector4f& v) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline constexpr Vector4f operator/(const Vector4f& v, float s) { return Vector4f(v.x / s, v.y / s, v.z / s, v.w / s); }

inline constexpr float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline constexpr float SqrMagnitude(const Vector4f& v) { return Dot(v, v); }
inline float Magnitude(const Vector4f& v) { return std::sqrt(SqrMagnitude(v)); }
// Interpolates w along with the rest and leaves t unclamped.
inline constexpr Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t) { return to * t + from * (1.0f - t); }

// True when the distance between the vectors is at most tolerance.
inline bool CompareApproximately(const Vector4f& a, const Vector4f& b, float tolerance = kEpsilon)
{
    // A difference in w counts as much as one in x, y or z.
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}
