#pragma once
// Plane normal . p + distance = 0. A point is on the inside (positive side) when
// normal . p + distance >= 0.
#include <cmath>
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    constexpr void SetNormalAndPosition(const Vector3f& n, const Vector3f& point)
    {
        normal = n;
        distance = -Dot(n, point);
    }
    // The plane through three points, its normal (b - a) x (c - a) normalised; a degenerate
    // triangle leaves a zero normal and distance.
    void Set3Points(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        normal = NormalizeSafe(Cross(b - a, c - a));
        distance = -Dot(normal, a);
    }

    constexpr float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    constexpr bool GetSide(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }

    // Scales normal and distance so that the normal has unit length; a zero normal is left alone.
    void Normalize()
    {
        const float mag = Magnitude(normal);
        if (mag > 0.0f)
        {
            const float inv = 1.0f / mag;
            normal *= inv;
            distance *= inv;
        }
    }
};

static_assert(sizeof(Plane) == 16);
static_assert(offsetof(Plane, normal) == 0 && offsetof(Plane, distance) == 12);
