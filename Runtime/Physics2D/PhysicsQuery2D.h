#pragma once
// The pieces of the 2D queries that need no collider: the scripts' filter record with its
// normalisation, and the segment a ray of a given distance is cast over.
//
//     ContactFilter2D filter = NormalizedContactFilter(fromScript);
//     const RaySegment2D segment = MakeRaySegment(origin, direction, distance);
//     ... cast origin -> segment.end; hit.fraction *= segment.fractionScale;
//
// Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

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
