#pragma once
// Intersection tests between primitives.
#include <cmath>

#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

// The point where segment p0-p1 crosses the plane. False when the segment is (almost) parallel
// to the plane (|normal . (p1 - p0)| <= 1e-6) or the crossing lies outside the segment.
inline bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    const Vector3f d = p1 - p0;
    const float denom = Dot(plane.normal, d);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p0 + d * t;
    return true;
}
