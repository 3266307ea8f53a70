/*
 * Answers geometric queries about boxes, spheres, planes, rays and triangles, keeping no state
 * between calls. An AABB is a centre plus half sizes, so its reach along a direction is a sum of
 * absolute components times extents; the box transforms and the plane tests both rest on that sum.
 * Sphere tests reduce to a squared point-to-box distance, after moving the sphere into box space
 * where the matrix permits it. Plane culling comes in a scalar form and in an SSE form, and the
 * SSE form needs its planes regrouped by PrepareOptimizedPlanes first. Plane-set tests reject only
 * what lies wholly outside a single plane, so a box near a frustum edge can pass without touching
 * the frustum.
 */
#include "Runtime/Core/Math/Intersection.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotations.h"

namespace
{
// Half sizes of the axis-aligned box around a transformed box. Absolute values pick the worst
// corner per output axis and keep the result non-negative under mirroring. A quarter turn about z
// has rows (0,-1,0), (1,0,0), (0,0,1), so extents (1,2,3) become (2,1,3). Reads only the
// upper-left 3x3 part, so both matrix types fit.
template <class M>
Vector3f RotatedExtent(const M& m, const Vector3f& e)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return out;
}

// Distance from the box centre to its farthest corner measured along the normal. Normal (0.6, 0.8,
// 0) with extents (1, 2, 3) gives 0.6 + 1.6 = 2.2.
float PlaneReach(const Plane& p, const Vector3f& e)
{
    return std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z;
}

// Tests the corner farthest along the normal: if even that one is behind the plane, so is the
// whole box. The strict comparison keeps a box that just touches the plane.
bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    return Dot(p.normal, box.m_Center) + p.distance + PlaneReach(p, box.m_Extent) < 0.0f;
}

Vector3f ColumnOf(const Matrix4x4f& m, int k)
{
    return Vector3f(m.Get(0, k), m.Get(1, k), m.Get(2, k));
}
}  // namespace

// Sums the squared excess per axis; an axis on which the point lies within the extent adds
// nothing. With extent 2, an offset of 5 adds (5 - 2)^2 = 9 and an offset of -5 adds (-5 + 2)^2 =
// 9.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d > e)
            sum += (d - e) * (d - e);
        else if (d < -e)
            sum += (d + e) * (d + e);
    }
    return sum;
}

// Clamps the centre-relative offset to the extents on each axis, then takes the distance from
// SqrDistancePointAABB.
Vector3f ClosestPointOnAABB(const Vector3f& point, const AABB& box, float& sqrDistance)
{
    Vector3f clamped;
    for (int i = 0; i < 3; ++i)
    {
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        clamped[i] = d < -e ? -e : (d > e ? e : d);
    }
    sqrDistance = SqrDistancePointAABB(point, box);
    // An inside point is returned as given, because subtracting and re-adding the centre could
    // change it by rounding.
    return sqrDistance == 0.0f ? point : box.m_Center + clamped;
}

// Bits 0, 1 and 2 of the index choose the positive side on x, y and z. Corner 5 (binary 101) is
// +x, -y, +z.
void AABB::GetCorners(Vector3f corners[8]) const
{
    for (int i = 0; i < 8; ++i)
        corners[i] = m_Center + Vector3f((i & 1) ? m_Extent.x : -m_Extent.x, (i & 2) ? m_Extent.y : -m_Extent.y,
                                         (i & 4) ? m_Extent.z : -m_Extent.z);
}

// True when this box lies within b, not the other way round; shared faces still count as inside.
bool AABB::IsInside(const AABB& b) const
{
    const Vector3f aMin = GetMin(), aMax = GetMax(), bMin = b.GetMin(), bMax = b.GetMax();
    for (int i = 0; i < 3; ++i)
        if (aMin[i] < bMin[i] || aMax[i] > bMax[i])
            return false;
    return true;
}

// For an affine matrix this gives the same box as TransformAABBByCorners, up to rounding, without
// visiting eight corners.
AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    return AABB(m.MultiplyPoint3(box.m_Center), RotatedExtent(m, box.m_Extent));
}

// Rotates about the origin first and adds the position last; InverseTransformAABBByPose undoes
// these steps in the opposite order.
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Matrix3x3f r = QuaternionToMatrix3x3(rotation);
    return AABB(r.MultiplyVector3(box.m_Center) + position, RotatedExtent(r, box.m_Extent));
}

// Removes the position before rotating back. The conjugate is the inverse rotation only for a unit
// quaternion, so the caller must pass a normalised one. Going there and back can enlarge a box,
// since both directions wrap the rotated box again.
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Quaternionf conjugate(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    const Matrix3x3f r = QuaternionToMatrix3x3(conjugate);
    return AABB(r.MultiplyVector3(box.m_Center - position), RotatedExtent(r, box.m_Extent));
}

// Grows a default MinMaxAABB over the corners, so it depends on that default being empty.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB out;
    for (const Vector3f& c : corners)
        out.Encapsulate(m.MultiplyPoint3(c));
    return AABB(out);
}

// Picks corners with the same index bits as AABB::GetCorners, but straight from the minimum and
// maximum, without a round trip through centre and extent.
MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m)
{
    MinMaxAABB out;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f corner((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                              (i & 4) ? box.m_Max.z : box.m_Min.z);
        out.Encapsulate(m.MultiplyPoint3(corner));
    }
    return out;
}

// Half the length of the edge cross product, so the winding does not matter and collinear corners
// give 0.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

Vector3f ComputeBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f m = Cross(b - a, c - a);
    const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
    // The two kept axes (s, t) and the denominator with the sign that matches their order.
    int s = 0, t = 1;
    // Starts with z dropped, keeping x and y; the branches below replace this when x or y
    // dominates the normal.
    float denominator = m.z;
    if (ax >= ay && ax >= az)
    {
        s = 1;
        t = 2;
        denominator = m.x;
    }
    else if (ay >= ax && ay >= az)
    {
        s = 0;
        t = 2;
        // Keeping x before z reverses the cyclic axis order, which flips the sign of the 2D area.
        // The negated y component matches that, so the weights stay positive inside the triangle.
        denominator = -m.y;
    }
    // Twice the signed area of a triangle projected onto the kept axes; for (a, b, c) it equals
    // the denominator.
    const auto area = [s, t](const Vector3f& p0, const Vector3f& q, const Vector3f& r) {
        return (p0[s] - q[s]) * (q[t] - r[t]) - (q[s] - r[s]) * (p0[t] - q[t]);
    };
    const float inverse = 1.0f / denominator;
    // Each weight is the area opposite its corner over the whole. For a = (0,0,0), b = (1,0,0), c
    // = (0,1,0) and p = (0.25, 0.25, 0) the denominator is 1, giving u = 0.5, v = 0.25 and a
    // remainder of 0.25.
    const float u = area(p, b, c) * inverse;
    const float v = area(p, c, a) * inverse;
    return Vector3f(u, v, 1.0f - u - v);
}

// Boxes overlap when the centre distance is below the summed extents on all three axes. The
// negated comparison makes a not-a-number input report no overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// Same test as IntersectAABBAABB, except that boxes sharing just a face, edge or corner count.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// Looks for an axis with a gap between the intervals; touching intervals have none, so touching
// boxes count.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    return true;
}

bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // The larger minimum and the smaller maximum bound the shared part. Boxes that only touch
    // yield a box of zero thickness on that axis.
    out = MinMaxAABB(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}

// The strict comparison excludes touching, and also means a sphere of radius 0 never hits, even
// inside the box, because 0 < 0 is false.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

// Takes the exact, cheap route in box space for types without the non-uniform flag (bit value 2),
// and otherwise measures gaps along the box's own axes in the sphere's space.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, int transformType, const Sphere& sphere)
{
    const Vector3f c = sphere.m_Center;
    const float r = sphere.m_Radius;
    if ((transformType & 2) == 0)
    {
        // Inverse of the uniform scale, read from one column. It is valid only because the type
        // promises equal column lengths.
        const float s = transformType == 0 ? 1.0f : 1.0f / Magnitude(ColumnOf(m, 0));
        const Vector3f offset = c - ColumnOf(m, 3);
        // A column dotted with the offset carries the scale twice, hence s * s. With scale 2 and
        // offset (4, 0, 0), the x column gives 2 * 4 = 8, times 0.25 is 2, the local coordinate.
        // The radius carries the scale once, so a radius of 1 becomes 0.5.
        const Vector3f local(s * s * Dot(ColumnOf(m, 0), offset), s * s * Dot(ColumnOf(m, 1), offset),
                             s * s * Dot(ColumnOf(m, 2), offset));
        const float radius = s * r;
        return SqrDistancePointAABB(local, box) < radius * radius;
    }

    const Vector3f d = c - m.MultiplyPoint3(box.m_Center);
    // A sphere that contains the box centre certainly overlaps, which settles this case before the
    // axis work.
    if (SqrMagnitude(d) < r * r)
        return true;
    Vector3f axis[3];
    float length[3];
    for (int k = 0; k < 3; ++k)
    {
        axis[k] = ColumnOf(m, k);
        length[k] = Magnitude(axis[k]);
        // A zero column stays zero instead of being divided by its length; its gap below then
        // comes out as 0.
        if (length[k] > 0.0f)
            axis[k] = axis[k] / length[k];
    }
    float skew = 0.0f;
    for (int k = 0; k < 3; ++k)
        skew = std::max(skew, std::fabs(Dot(axis[k], axis[(k + 1) % 3])));
    // The axes have unit length here, so skew is the largest cosine between two of them.
    const bool orthogonal = skew <= 1e-4f;
    if (!orthogonal)
    {
        // Dual axes: the columns of the inverse's transpose, i.e. the rows of the inverse.
        Matrix4x4f basis;
        basis.SetIdentity();
        for (int k = 0; k < 3; ++k)
            for (int row = 0; row < 3; ++row)
                basis.Get(row, k) = axis[k][row];
        Matrix4x4f inverse;
        inverse.SetZero();
        Matrix4x4f::InvertAffine(basis, inverse);
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f dual(inverse.Get(k, 0), inverse.Get(k, 1), inverse.Get(k, 2));
            const float len = Magnitude(dual);
            // Dual axes are the face normals of the sheared box. If the basis cannot be inverted,
            // InvertAffine leaves zeros, so these axes become zero and separate nothing.
            axis[k] = len > 1e-5f ? dual / len : Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
    float p[3];
    for (int k = 0; k < 3; ++k)
    {
        // Half thickness of the box along the axis. In the sheared case the column leans away from
        // the face normal, so only its projection counts.
        const float h = orthogonal ? box.m_Extent[k] * length[k] : box.m_Extent[k] * Dot(ColumnOf(m, k), axis[k]);
        p[k] = std::max(std::fabs(Dot(d, axis[k])) - std::fabs(h), 0.0f);
    }
    // Perpendicular gaps combine by Pythagoras into the true distance from sphere centre to box.
    if (orthogonal)
        return p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < r * r;
    // Face normals of a sheared box are not perpendicular, so the gaps cannot be summed. Requiring
    // the largest to be below the radius misses no overlap, but can accept a sphere close to an
    // edge or corner.
    return std::max(p[0], std::max(p[1], p[2])) < r;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned int mask)
{
    // Stops once the bit passes the mask's highest one: mask 5 tests planes 0 and 2 and ends at k
    // = 3. The check on 32 comes first because shifting a 32-bit value by 32 is undefined. The
    // plane array must reach the highest set bit.
    for (unsigned int k = 0; k < 32 && (1u << k) <= mask; ++k)
        if ((mask & (1u << k)) != 0 && BoxOutsidePlane(box, planes[k]))
            return false;
    return true;
}

int PrepareOptimizedPlanes(const Plane* planes, int count, OptimizedPlanes* out)
{
    if (count <= 0)
        return 0;
    const int groups = (count + 3) / 4;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < 4; ++i)
        {
            // Clamping the index pads the last group with the final plane, which cannot change a
            // verdict. Six planes make two groups, the second holding planes 4, 5, 5, 5, and the
            // return value is 8.
            const Plane& p = planes[std::min(g * 4 + i, count - 1)];
            out[g].x[i] = p.normal.x;
            out[g].y[i] = p.normal.y;
            out[g].z[i] = p.normal.z;
            out[g].distance[i] = p.distance;
        }
    return groups * 4;
}

// The test of BoxOutsidePlane on four planes at once. The count may be the original or the padded
// one, since 6 and 8 both visit two groups.
bool IntersectAABBOptimizedPlanes(const AABB& box, const OptimizedPlanes* planes, int count)
{
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 signMask = _mm_set1_ps(-0.0f);
    for (int g = 0; g * 4 < count; ++g)
    {
        const OptimizedPlanes& p = planes[g];
        const __m128 nx = _mm_loadu_ps(p.x), ny = _mm_loadu_ps(p.y), nz = _mm_loadu_ps(p.z);
        __m128 dist = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)),
                                 _mm_add_ps(_mm_mul_ps(nz, cz), _mm_loadu_ps(p.distance)));
        // Clearing the sign bit with andnot gives the absolute normal components.
        const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signMask, nx), ex),
                                                   _mm_mul_ps(_mm_andnot_ps(signMask, ny), ey)),
                                        _mm_mul_ps(_mm_andnot_ps(signMask, nz), ez));
        dist = _mm_add_ps(dist, reach);
        // One set lane means the box is wholly behind that plane, which is enough to reject it.
        if (_mm_movemask_ps(_mm_cmplt_ps(dist, _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}

// A sphere is outside once its centre is more than a radius behind a plane. Normals must have unit
// length, or the plane value is not a distance comparable with the radius.
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const OptimizedPlanes* planes, int count)
{
    const __m128 cx = _mm_set1_ps(sphere.m_Center.x), cy = _mm_set1_ps(sphere.m_Center.y);
    const __m128 cz = _mm_set1_ps(sphere.m_Center.z), negRadius = _mm_set1_ps(-sphere.m_Radius);
    for (int g = 0; g * 4 < count; ++g)
    {
        const OptimizedPlanes& p = planes[g];
        const __m128 dist = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p.x), cx), _mm_mul_ps(_mm_loadu_ps(p.y), cy)),
                                       _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p.z), cz), _mm_loadu_ps(p.distance)));
        if (_mm_movemask_ps(_mm_cmplt_ps(dist, negRadius)) != 0)
            return false;
    }
    return true;
}

float NearestOutsidePlaneDistance(const Vector3f& point, const Plane* planes, int count)
{
    float nearest = -FLT_MAX;
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        // Keeps the negative distance closest to zero: distances -5, -2 and 3 give a result of 2.
        if (d < 0.0f && d > nearest)
        {
            nearest = d;
            outside = true;
        }
    }
    return outside ? -nearest : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denom = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    // Written before the sign check, so the caller also gets a negative t for a plane behind the
    // origin. From height 5 looking straight down at the plane y = 0, t = -5 / -1 = 5. An origin
    // on the plane gives 0 and thus false.
    t = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denom;
    return t > 0.0f;
}

// Moller-Trumbore test: solves for the hit's weights on b and c and for the distance together,
// leaving early once one is out of range. t is written only on a hit, and is in units of the
// direction's length.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    // The magnitude is tested rather than the sign, so both faces count. It rejects rays almost
    // parallel to the triangle and triangles of almost no area.
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    // Together with the check on u this keeps the three weights non-negative; hits exactly on an
    // edge or corner count.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(e2, q) / det;
    if (distance < 0.0f)
        return false;
    t = distance;
    return true;
}

bool RayHitsTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Receives the hit distance, which this variant discards.
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}
