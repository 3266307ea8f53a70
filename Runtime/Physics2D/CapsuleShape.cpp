/*
 * Implements rounded segments as Box2D shapes and the ray casts of rounded polygons and edges. The
 * shape classes hand their vertices and radius to free functions: a capsule ray cast first rules
 * out a start inside, then tries the side facing the ray's start, then the two end discs. A
 * rounded polygon takes the nearest hit over one capsule for each edge. The rounded shapes
 * subtract the shared skin radius at the time of the cast, so that global affects shapes that
 * already exist.
 */
#include "Runtime/Physics2D/CapsuleShape.h"

#include <cfloat>
#include <cmath>
#include <new>

#include <box2d/b2_block_allocator.h>

// The block allocator keeps its free blocks by size, so a field added to one of these classes
// could put a freed block into the wrong list.
static_assert(sizeof(b2CapsuleShape) == sizeof(b2PolygonShape), "Box2D frees a polygon by its own size");
static_assert(sizeof(b2RoundedPolygonShape) == sizeof(b2PolygonShape), "Box2D frees a polygon by its own size");
static_assert(sizeof(b2RoundedEdgeShape) == sizeof(b2EdgeShape), "Box2D frees an edge by its own size");

namespace
{
// Shapes keep the radius they were built with. A radius of 0.11 built under a skin of 0.01 is cast
// with rounding 0.10, and with 0.09 once the skin is raised to 0.02.
float g_PolygonSkinRadius = 0.01f;

constexpr float kCrossTolerance = 100.0f * FLT_EPSILON;

// Box2D clones the shape given to CreateFixture. Copying as the derived type keeps the overrides,
// where the base class's Clone would produce a plain polygon or edge. The block must come from the
// allocator because Box2D returns it there.
template <class Shape>
b2Shape* CloneInto(const Shape& shape, b2BlockAllocator* allocator)
{
    void* memory = allocator->Allocate(sizeof(Shape));
    return new (memory) Shape(shape);
}

// One-sided cast of the ray against the segment (start, end): hits only from the side the
// segment's normal (e.y, -e.x) faces.
bool RayCastSide(const b2Vec2& start, const b2Vec2& end, const b2RayCastInput& input, b2RayCastOutput* output)
{
    // Solved without dividing until a hit is certain. For the segment (0, 0) to (2, 0) and a ray
    // from (1, -1) to (1, 1), m is (0, -2), the denominator 4, a is 2 and along is 2: the hit lies
    // halfway along both.
    const b2Vec2 e = end - start;
    const b2Vec2 m(e.y, -e.x);
    const b2Vec2 r = input.p2 - input.p1;
    // A ray that is parallel to the segment or comes from behind gives a denominator of zero or
    // less. The negated comparison rejects a NaN as well.
    const float denominator = -b2Dot(r, m);
    if (!(denominator > kCrossTolerance))
        return false;
    const b2Vec2 q = input.p1 - start;
    // a is the start's distance in front of the segment, scaled by the length of m; a negative one
    // means that the start is already behind it.
    const float a = b2Dot(q, m);
    if (a < 0.0f || a > input.maxFraction * denominator)
        return false;
    const float along = r.y * q.x - r.x * q.y;
    // The ends are widened slightly, so that rounding does not lose a ray aimed at the seam
    // between a side and its end disc.
    if (along < -kCrossTolerance * denominator || along > (1.0f + kCrossTolerance) * denominator)
        return false;
    output->fraction = a / denominator;
    const float length = m.Length();
    output->normal = length < FLT_EPSILON ? m : (1.0f / length) * m;
    return true;
}

// Solves the quadratic for the entry point only, so a start inside the disc gives a negative a and
// no hit. The ray must have a length, since the fraction divides by ww. For a unit disc at the
// origin and a ray from (-3, 0) to (1, 0), b is -12, sigma 16 and a 8, so the fraction is 8 / 16 =
// 0.5, at x = -1.
bool RayCastDisc(const b2Vec2& centre, float radius, const b2RayCastInput& input, b2RayCastOutput* output)
{
    const b2Vec2 w = input.p2 - input.p1;
    const float ww = b2Dot(w, w);
    const b2Vec2 s = input.p1 - centre;
    const float b = b2Dot(s, w);
    const float sigma = b * b - ww * (b2Dot(s, s) - radius * radius);
    if (sigma < 0.0f)
        return false;
    const float a = -(b + std::sqrt(sigma));
    if (a < 0.0f || a > input.maxFraction * ww)
        return false;
    output->fraction = a / ww;
    b2Vec2 normal = s + output->fraction * w;
    const float length = normal.Length();
    if (length >= FLT_EPSILON)
        normal *= 1.0f / length;
    output->normal = normal;
    return true;
}
}  // namespace

// A capsule reports Box2D's polygon type, so only the dynamic cast tells it apart. Rounded
// polygons and rounded edges keep the kinds Polygon and Edge.
ShapeKind2D GetShapeKind(const b2Shape& shape)
{
    switch (shape.GetType())
    {
        case b2Shape::e_circle:
            return ShapeKind2D::Circle;
        case b2Shape::e_edge:
            return ShapeKind2D::Edge;
        case b2Shape::e_chain:
            return ShapeKind2D::Chain;
        default:
            return dynamic_cast<const b2CapsuleShape*>(&shape) != nullptr ? ShapeKind2D::Capsule : ShapeKind2D::Polygon;
    }
}

float GetPolygonSkinRadius() { return g_PolygonSkinRadius; }
void SetPolygonSkinRadius(float radius) { g_PolygonSkinRadius = radius; }

// Fills the fields directly because b2PolygonShape::Set wants at least three vertices. The segment
// (0, 0) to (2, 0) gets the normals (0, -1) and (0, 1).
void MakeSegmentPolygon(b2PolygonShape& polygon, const b2Vec2& e1, const b2Vec2& e2, float radius)
{
    polygon.m_count = 2;
    polygon.m_vertices[0] = e1;
    polygon.m_vertices[1] = e2;
    polygon.m_centroid = 0.5f * (e1 + e2);
    b2Vec2 normal(e2.y - e1.y, -(e2.x - e1.x));
    const float length = normal.Length();
    if (length >= FLT_EPSILON)
        normal *= 1.0f / length;
    else
        normal.Set(0.0f, 1.0f);   // a point: any axis, never a zero one the polygon routines would divide by
    polygon.m_normals[0] = normal;
    polygon.m_normals[1] = -normal;
    polygon.m_radius = radius;
}

bool TestPointInCapsule(const b2Vec2& p1, const b2Vec2& p2, float radius, const b2Transform& transform,
                        const b2Vec2& point)
{
    const b2Vec2 local = b2MulT(transform, point);
    const b2Vec2 e = p2 - p1;
    const float ee = b2Dot(e, e);
    b2Vec2 closest = p1;
    // A segment this short counts as a point: the projection, which would divide by almost zero,
    // is skipped and the capsule acts as a disc around p1.
    if (ee >= 1.4210855e-14f)
        closest = p1 + b2Clamp(b2Dot(e, local - p1) / ee, 0.0f, 1.0f) * e;
    return b2DistanceSquared(local, closest) <= radius * radius;
}

bool RayCastCapsule(const b2Vec2& p1, const b2Vec2& p2, float radius, const b2Transform& transform,
                    const b2RayCastInput& input, b2RayCastOutput* output)
{
    if (TestPointInCapsule(p1, p2, radius, transform, input.p1))
        return false;
    const b2Vec2 worldP1 = b2Mul(transform, p1);
    const b2Vec2 worldP2 = b2Mul(transform, p2);
    const b2Vec2 d = worldP2 - worldP1;
    const b2Vec2& o = input.p1;
    // k divided by the length of d is the signed distance of the ray's start from the capsule's
    // axis, positive on the right-hand side of d.
    const float k = d.x * (worldP1.y - o.y) - d.y * (worldP1.x - o.x);
    const float dd = b2Dot(d, d);
    // Within the strip of the radius around the axis, only an end disc can be entered from
    // outside. For a segment of no length both sides are 0, so the division by its length below is
    // never reached.
    if (k * k > dd * radius * radius)
    {
        const b2Vec2 n = (radius / std::sqrt(dd)) * b2Vec2(d.y, -d.x);
        // The side is passed in the direction that makes its normal face the ray's start. With the
        // axis from (0, 0) to (2, 0) and a start at (1, -1), k is 2 and the lower side is tested
        // from left to right.
        const bool hit = k < 0.0f ? RayCastSide(worldP2 - n, worldP1 - n, input, output)
                                  : RayCastSide(worldP1 + n, worldP2 + n, input, output);
        if (hit)
            return true;
    }
    const b2Vec2 w = input.p2 - input.p1;
    // The disc test divides by the squared length of the ray.
    if (b2Dot(w, w) < FLT_EPSILON)
        return false;
    // The first disc hit is returned without comparing fractions, so the order of the two tests
    // matters.
    const bool secondNearer = b2DistanceSquared(worldP2, o) < b2DistanceSquared(worldP1, o);
    const b2Vec2& nearer = secondNearer ? worldP2 : worldP1;
    const b2Vec2& farther = secondNearer ? worldP1 : worldP2;
    return RayCastDisc(nearer, radius, input, output) || RayCastDisc(farther, radius, input, output);
}

void b2CapsuleShape::Set(const b2Vec2& p1, const b2Vec2& p2, float radius) { MakeSegmentPolygon(*this, p1, p2, radius); }

b2Shape* b2CapsuleShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(*this, allocator); }

bool b2CapsuleShape::TestPoint(const b2Transform& transform, const b2Vec2& point) const
{
    return TestPointInCapsule(m_vertices[0], m_vertices[1], m_radius, transform, point);
}

bool b2CapsuleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform,
                             int32) const
{
    return RayCastCapsule(m_vertices[0], m_vertices[1], m_radius, transform, input, output);
}

void b2CapsuleShape::ComputeAABB(b2AABB* aabb, const b2Transform& transform, int32) const
{
    const b2Vec2 a = b2Mul(transform, m_vertices[0]);
    const b2Vec2 b = b2Mul(transform, m_vertices[1]);
    const b2Vec2 r(m_radius, m_radius);
    // The segment (-1, 0) to (1, 0) with radius 0.5 gives the bounds (-1.5, -0.5) to (1.5, 0.5)
    // under an identity transform.
    aabb->lowerBound = b2Min(a, b) - r;
    aabb->upperBound = b2Max(a, b) + r;
}

void b2CapsuleShape::ComputeMass(b2MassData* massData, float density) const
{
    const b2Vec2& p1 = m_vertices[0];
    const b2Vec2& p2 = m_vertices[1];
    const float length = b2Distance(p1, p2);
    const float r = m_radius;
    // The area is a rectangle as long as the segment plus two half discs, which together make one
    // disc. A length of 2, a radius of 0.5 and a density of 1 give 2 + 0.785 = 2.785.
    const float boxMass = 2.0f * length * r * density;
    const float discMass = 3.1415927f * r * r * density;
    massData->mass = boxMass + discMass;
    massData->center = 0.5f * (p1 + p2);
    massData->I = boxMass * (length * length + r * r) / 12.0f + discMass * (length * length / 4.0f + r * r / 2.0f) +
                  massData->mass * b2Dot(massData->center, massData->center);
}

b2Shape* b2RoundedPolygonShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(*this, allocator); }

bool b2RoundedPolygonShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                                    const b2Transform& transform, int32 childIndex) const
{
    const float rounding = m_radius - g_PolygonSkinRadius;
    if (!(rounding > 0.0f))
        return b2PolygonShape::RayCast(output, input, transform, childIndex);
    // From inside the core the edge capsules' inner sides would face the ray: no hit, as for a
    // plain polygon.
    if (b2PolygonShape::TestPoint(transform, input.p1))
        return false;
    bool hit = false;
    for (int32 i = 0; i < m_count; ++i)
    {
        // Each edge writes to its own output, so a farther hit cannot overwrite the nearest one
        // found so far.
        b2RayCastOutput edge;
        const b2Vec2& next = m_vertices[i + 1 < m_count ? i + 1 : 0];
        if (RayCastCapsule(m_vertices[i], next, rounding, transform, input, &edge) &&
            (!hit || edge.fraction < output->fraction))
        {
            *output = edge;
            hit = true;
        }
    }
    return hit;
}

b2Shape* b2RoundedEdgeShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(*this, allocator); }

bool b2RoundedEdgeShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform,
                                 int32 childIndex) const
{
    // Once rounded, the edge is hit from both sides and over its round ends; without rounding,
    // Box2D's own edge rules apply.
    const float rounding = m_radius - g_PolygonSkinRadius;
    if (!(rounding > 0.0f))
        return b2EdgeShape::RayCast(output, input, transform, childIndex);
    return RayCastCapsule(m_vertex1, m_vertex2, rounding, transform, input, output);
}
