#pragma once
// The 2D queries: the scripts' filter record with its normalisation, the segment a ray of a
// given distance is cast over, and the ray casts, point tests and 3D ray intersections against
// the colliders of the current world.
//
//     ContactFilter2D filter = NormalizedContactFilter(fromScript);
//     const RaySegment2D segment = MakeRaySegment(origin, direction, distance);
//     ... cast origin -> segment.end; hit.fraction *= segment.fractionScale;
//
// Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
struct Ray;

// The managed value type, field for field.
struct ContactFilter2D
{
    uint8_t useTriggers;
    uint8_t useLayerMask;
    uint8_t useDepth;
    uint8_t useOutsideDepth;
    uint8_t useNormalAngle;
    uint8_t useOutsideNormalAngle;
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    float minNormalAngle;   // degrees
    float maxNormalAngle;
};
static_assert(sizeof(ContactFilter2D) == 28, "the managed layout");

// The full turn of the normal-angle range (as a float, 359.99990845).
constexpr float kFullTurnNormalAngle = 359.9999f;
// How far a ray of infinite distance is cast.
constexpr float kInfiniteRayLength = 100000.0f;

// Depths: an infinite minimum becomes -FLT_MAX and an infinite maximum FLT_MAX (whatever the
// infinity's sign), and (5, 1) means (1, 5).
// Angles: limited to 0 ... 359.9999 (a minimum that is not a number becomes 0, a maximum the full
// turn), ordered the same way.
ContactFilter2D NormalizedContactFilter(const ContactFilter2D& filter);

struct RaySegment2D
{
    Vector2f direction;     // of unit length, or zero
    Vector2f end;
    float fractionScale;    // a hit's fraction times this is its length along the ray when the
                            // distance was infinite; 1 otherwise
};
// The direction scaled to length 1 (zero stays zero); an infinite distance casts over 100000
// units, as does a distance whose segment length is not finite.
RaySegment2D MakeRaySegment(const Vector2f& origin, const Vector2f& direction, float distance);

// The managed hit record, field for field (the collider is the native one until a script gets it).
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};

// The rules every query applies to a fixture's collider: triggers only when the filter and the
// settings' "m_QueriesHitTriggers" both allow them, the layer mask, the depth range (the world z
// of the collider's transform; inside or outside).
bool QueryAcceptsTrigger(const ContactFilter2D& filter, bool isSensor);
bool QueryAcceptsCollider(const ContactFilter2D& filter, const Collider2D& collider);

namespace PhysicsQuery2D
{
// At most maxHits hits, nearest first, of a ray from origin along direction over distance (+inf:
// 100000 units, fractions then scaled to lengths). Each collider once, at its nearest hit; with
// forceStartInColliders or "m_QueriesStartInColliders" the colliders holding the origin come first
// with fraction 0.
int32_t Raycast(const Vector2f& origin, const Vector2f& direction, const ContactFilter2D& filter,
                const Collider2D* ignored, bool forceStartInColliders, RaycastHit2D* hits, int32_t maxHits,
                float distance);
// Every hit from origin to end, sorted by fraction (replaces hits).
int32_t RaycastAll(const Vector2f& origin, const Vector2f& end, const ContactFilter2D& filter,
                   const Collider2D* ignored, bool forceStartInColliders, std::vector<RaycastHit2D>& hits);
}  // namespace PhysicsQuery2D

namespace Physics2D
{
// The colliders holding point, by the world z of their transforms (smallest first).
int32_t OverlapPointNonAlloc(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored,
                             std::vector<Collider2D*>& colliders);
// The first of them, or null.
Collider2D* OverlapPoint(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored);
// The colliders a 3D ray meets where it crosses each collider's depth, in the order the ray
// reaches those depths; distance and fraction are the length along the ray (over distance when
// it is finite). A ray that does not travel in depth meets nothing.
int32_t GetRayIntersectionAll(const Ray& ray, int32_t layerMask, const Collider2D* ignored,
                              std::vector<RaycastHit2D>& hits, float distance);
}  // namespace Physics2D
