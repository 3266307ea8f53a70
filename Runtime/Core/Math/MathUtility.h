#pragma once
// Scalar helpers shared by the math records: constants, clamping and approximate comparison.
#include <cmath>

// Pi as the float the engine uses everywhere (3.1415927).
inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPI / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPI;

// Default tolerance of the approximate comparisons.
inline constexpr float kEpsilon = 0.000001f;

inline constexpr float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
inline constexpr float Rad2Deg(float radians) { return radians * kRad2Deg; }

inline constexpr float Sqr(float v) { return v * v; }

template <typename T>
inline constexpr T Clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (hi < v ? hi : v);
}

inline constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

inline constexpr float Lerp(float from, float to, float t) { return to * t + from * (1.0f - t); }

// True when abs(a - b) <= tolerance.
inline bool CompareApproximately(float a, float b, float tolerance = kEpsilon)
{
    return std::fabs(a - b) <= tolerance;
}

inline bool IsFinite(float v) { return std::isfinite(v); }
