#pragma once
// Geometry of the lighting and shadow code: frustum corners, convex polygon clipping, the screen
// bounds of clipped polygons, the light focus hull, bounding spheres of frustum corners and the
// pyramid of a spot light. Pure functions over caller-owned arrays.
//
// Frustum corners: the near face (-1, -1), (+1, -1), (+1, +1), (-1, +1), then the far face in the
// same order (clip-space z -1 for the near face, +1 for the far face).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

// Each corner is M applied to the clip-space corner, divided by w; (0, 0, 0) when |w| <= 1e-7.
void ExtractFrustumCorners(const Matrix4x4f& m, Vector3f corners[8]);
// Sub-frustum between the fractions nearFraction and farFraction of the depth.
void InterpolateFrustumCorners(const Vector3f in[8], float nearFraction, float farFraction, Vector3f out[8]);

// Clips a convex polygon by the plane (inside: normal . p + distance >= 0), Sutherland-Hodgman.
// out needs room for count + 1 vertices. Crossing points are appended to crossings while
// crossingCount < crossingCapacity. Returns whether anything remains; fewer than three input
// vertices give nothing.
bool ClipPolygonByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                        Vector3f* crossings, int& crossingCount, int crossingCapacity);

// Clips each polygon (vertices back to back, counts per polygon) by the plane, projects the
// remaining vertices by m with perspective division and grows box by them; x and y end clamped
// to [-1, 1].
void ProjectClippedPolygonsBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount, const Plane& plane,
                                  const Matrix4x4f& m, MinMaxAABB& box);

// The frustum clipped to bounds, each remaining vertex followed by the point where a ray from it
// along -lightDirection leaves the bounds (when it hits them). Nothing is appended when no part
// of the frustum lies inside the bounds.
void CalculateLightFocusHull(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& bounds,
                             dynamic_array<Vector3f>& out);

// A sphere holding the eight corners: on the far or near diagonal when that holds the others,
// else the circumsphere of corners 0, 3, 5 and 7.
void FrustumCornersBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The sphere through four points. Coplanar (or numerically degenerate) points have none: the
// sphere on the two points farthest apart, grown to hold all four, is returned instead.
void CircumsphereOfFourPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                              Vector3f& center, float& radius);

// Apex (column 3 of m) and the four base corners m * (+-s, +-s, range) with s = range / k.
void CalculateSpotLightPyramid(const Matrix4x4f& m, float range, float k, Vector3f out[5]);
