#pragma once
// The engine's 2D shapes over Box2D: the capsule (the points within a radius of a segment), and
// the rounded box and edge, which ray-cast as capsules.
//
//     b2CapsuleShape capsule;
//     capsule.Set(b2Vec2(-1, 0), b2Vec2(1, 0), 0.5f);
//     body->CreateFixture(&capsule, density);
//
// Box2D's contact table holds exactly its four shape kinds, so the capsule is a polygon to it: a
// rounded two-point polygon (its segment, the segment's two normals, its radius), which Box2D's own
// polygon, circle, edge and chain contacts evaluate. The capsule brings its own point test, ray
// cast, bounds and mass. Each shape here has the size of its Box2D base (Box2D frees shapes by
// their kind's size) and adds no fields.
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

// The engine's shape kinds, in this order (GetShapeKind).
enum class ShapeKind2D : int
{
    Circle = 0,
    Edge = 1,
    Polygon = 2,
    Chain = 3,
    Capsule = 4,
};
ShapeKind2D GetShapeKind(const b2Shape& shape);

// The skin radius that plain polygons carry (the settings' "m_DefaultContactOffset", 0.01 until
// they are applied). A polygon or edge whose radius exceeds it is rounded.
float GetPolygonSkinRadius();
void SetPolygonSkinRadius(float radius);

// The rounded two-point polygon of a segment with the radius: vertices e1 and e2, normals n and
// -n (n the segment's right-hand normal, of unit length unless the segment is shorter than
// FLT_EPSILON).
void MakeSegmentPolygon(b2PolygonShape& polygon, const b2Vec2& e1, const b2Vec2& e2, float radius);

// The capsule's queries as plain functions of (segment, radius, transform): any rounded segment
// is served by them.
bool TestPointInCapsule(const b2Vec2& p1, const b2Vec2& p2, float radius, const b2Transform& transform,
                        const b2Vec2& point);
// A ray that starts inside reports no hit; the normal is the surface's outward normal at the hit.
bool RayCastCapsule(const b2Vec2& p1, const b2Vec2& p2, float radius, const b2Transform& transform,
                    const b2RayCastInput& input, b2RayCastOutput* output);

class b2CapsuleShape : public b2PolygonShape
{
public:
    b2CapsuleShape() = default;
    b2CapsuleShape(const b2Vec2& p1, const b2Vec2& p2, float radius) { Set(p1, p2, radius); }
    void Set(const b2Vec2& p1, const b2Vec2& p2, float radius);

    const b2Vec2& GetPoint1() const { return m_vertices[0]; }
    const b2Vec2& GetPoint2() const { return m_vertices[1]; }

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool TestPoint(const b2Transform& transform, const b2Vec2& point) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform,
                 int32 childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& transform, int32 childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;
};

// A polygon whose radius exceeds the skin radius: ray-cast as one capsule per edge with the
// radius less the skin; at or below the skin, as Box2D's plain polygon.
class b2RoundedPolygonShape : public b2PolygonShape
{
public:
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform,
                 int32 childIndex) const override;
};

// An edge whose radius exceeds the skin radius: ray-cast as a capsule over its two vertices.
class b2RoundedEdgeShape : public b2EdgeShape
{
public:
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform,
                 int32 childIndex) const override;
};
