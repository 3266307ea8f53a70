#include "Runtime/Physics2D/PhysicsQuery2D.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
float LimitedAngle(float angle, float whenNotFinite)
{
    if (!std::isfinite(angle))
        return whenNotFinite;
    if (angle < 0.0f)
        return 0.0f;
    return angle > kFullTurnNormalAngle ? kFullTurnNormalAngle : angle;
}
}  // namespace

ContactFilter2D NormalizedContactFilter(const ContactFilter2D& filter)
{
    ContactFilter2D result = filter;
    if (std::isinf(result.minDepth))
        result.minDepth = -FLT_MAX;
    if (std::isinf(result.maxDepth))
        result.maxDepth = FLT_MAX;
    if (result.minDepth > result.maxDepth)
        std::swap(result.minDepth, result.maxDepth);
    result.minNormalAngle = LimitedAngle(result.minNormalAngle, 0.0f);
    result.maxNormalAngle = LimitedAngle(result.maxNormalAngle, kFullTurnNormalAngle);
    if (result.minNormalAngle > result.maxNormalAngle)
        std::swap(result.minNormalAngle, result.maxNormalAngle);
    return result;
}

RaySegment2D MakeRaySegment(const Vector2f& origin, const Vector2f& direction, float distance)
{
    RaySegment2D segment;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    segment.direction = length > 0.0f ? Vector2f(direction.x / length, direction.y / length) : Vector2f(0.0f, 0.0f);
    const bool infinite = std::isinf(distance) && distance > 0.0f;
    const float castLength = infinite ? kInfiniteRayLength : distance;
    segment.end = Vector2f(origin.x + segment.direction.x * castLength, origin.y + segment.direction.y * castLength);
    const float dx = segment.end.x - origin.x, dy = segment.end.y - origin.y;
    if (!std::isfinite(std::sqrt(dx * dx + dy * dy)))
        segment.end = Vector2f(origin.x + segment.direction.x * kInfiniteRayLength,
                               origin.y + segment.direction.y * kInfiniteRayLength);
    segment.fractionScale = infinite ? kInfiniteRayLength : 1.0f;
    return segment;
}
