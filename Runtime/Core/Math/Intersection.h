#pragma once
// Geometric queries of boxes, spheres, planes, rays, segments and triangles: distances, closest
// points, box transforms, overlap tests and tests against plane sets (frusta), with a layout that
// tests four planes at once. Planes count a point as inside when normal . p + distance >= 0.
#include <cmath>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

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

// --- Distances and transforms ---
// Squared distance from the point to the box; 0 inside and on the surface.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// The box point closest to the point (the point itself when inside) and the squared distance.
Vector3f ClosestPointOnAABB(const Vector3f& point, const AABB& box, float& sqrDistance);
// Centre through M (with translation); extent_i = sum_j |M_ij * e_j|.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box around the eight transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix);
MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// The weights (u, v, w) of corners a, b and c for the point projected onto the triangle's plane,
// u + v + w = 1. Computed in 2D on the two axes left after dropping the one along which the
// normal is largest (ties go to x, then y), which keeps it well conditioned however the triangle
// is turned. A triangle of zero area divides by zero: its weights are not finite, callers pass
// triangles of non-zero area (light-probe tetrahedra faces).
Vector3f ComputeBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);

// --- Overlap tests ---
// Touching does not count.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// As IntersectMinMaxAABB; writes the overlap only when there is one.
bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// The box in the space of M (transform type flags of Matrix4x4f::GetScaleType) against a sphere.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& matrix, int transformType, const Sphere& sphere);
// True unless the box lies wholly outside one plane; true for count <= 0.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// Only the planes whose bit is set in the mask; mask 0 gives true.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned int mask);

// Planes regrouped four at a time: x of the four normals, then y, z and the distances. The last
// group repeats the last plane in its remaining places.
struct OptimizedPlanes
{
    float x[4];
    float y[4];
    float z[4];
    float distance[4];
};
static_assert(sizeof(OptimizedPlanes) == 64);
// Writes ceil(count / 4) groups; returns count rounded up to a multiple of 4 (0 for count <= 0).
int PrepareOptimizedPlanes(const Plane* planes, int count, OptimizedPlanes* out);
bool IntersectAABBOptimizedPlanes(const AABB& box, const OptimizedPlanes* planes, int count);
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const OptimizedPlanes* planes, int count);
// The magnitude of the negative signed distance closest to zero; 0 when the point is inside all.
float NearestOutsidePlaneDistance(const Vector3f& point, const Plane* planes, int count);

// --- Rays and segments ---
// t is written unless the ray is (almost) parallel; true when t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Both faces count.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool RayHitsTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
