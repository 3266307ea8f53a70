/*
 * Answers point, ray and 3D ray queries against the colliders of the Box2D world. A query
 * normalises its filter, lets Box2D report candidate fixtures to a callback object, maps them to
 * colliders and keeps each collider at most once. Ray hits are ordered by fraction, point hits by
 * depth, which is the z of the collider's transform. A ray may begin with a point query at its
 * origin, because Box2D's ray cast does not report a circle or polygon it starts inside. The 3D
 * ray uses the 2D ray to gather candidates and then tests each one at its own depth.
 */
#include "Runtime/Physics2D/PhysicsQuery2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
// Clamps rather than wraps: -30 becomes 0, not 330. NaN and both infinities give whenNotFinite, so
// each caller chooses what an open bound means.
float LimitedAngle(float angle, float whenNotFinite)
{
    if (!std::isfinite(angle))
        return whenNotFinite;
    if (angle < 0.0f)
        return 0.0f;
    return angle > kFullTurnNormalAngle ? kFullTurnNormalAngle : angle;
}

// Segments no longer than this (squared) are not cast.
constexpr float kShortestSquaredSegment = 1.4210855e-14f;   // 2^-46

// Box2D knows only x and y, so depth has to come from the transform. The collider must have a game
// object with a transform; nothing here checks for one.
float ColliderDepth(const Collider2D& collider)
{
    return TransformWorldPosition(*static_cast<const Transform*>(collider.GetGameObject().GetTransform())).z;
}

// Smallest z first. Colliders at equal depth come in no fixed order, since std::sort is not
// stable.
void SortByDepth(std::vector<Collider2D*>& colliders)
{
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
}

class OverlapPointQuery2D final : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const ContactFilter2D& filter, const Collider2D* ignored, const Vector2f& point,
                        std::vector<Collider2D*>& colliders)
        : m_Filter(NormalizedContactFilter(filter)), m_Ignored(ignored), m_Point(point), m_Colliders(colliders)
    {
    }
    int32_t Run()
    {
        m_Colliders.clear();
        if (b2World* world = Physics2DWorld::GetWorld())
        {
            // A box of zero size is enough: the broad phase reports all bounds that contain the
            // point.
            b2AABB box;
            box.lowerBound.Set(m_Point.x, m_Point.y);
            box.upperBound = box.lowerBound;
            world->QueryAABB(this, box);
        }
        SortByDepth(m_Colliders);
        return static_cast<int32_t>(m_Colliders.size());
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = GetFixtureCollider(*fixture);
        // Returning true tells Box2D to go on with the next fixture; this callback never stops the
        // walk early.
        if (collider == nullptr || collider == m_Ignored || !QueryAcceptsTrigger(m_Filter, fixture->IsSensor()) ||
            !QueryAcceptsCollider(m_Filter, *collider))
            return true;
        // A collider can own several fixtures. The search comes before the point test, so a
        // collider whose first fixture missed is still tried with its others.
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            return true;
        // Broad-phase bounds are larger than the shape, so being reported does not yet mean that
        // the point lies inside.
        if (fixture->TestPoint(b2Vec2(m_Point.x, m_Point.y)))
            m_Colliders.push_back(collider);
        return true;
    }

private:
    ContactFilter2D m_Filter;
    const Collider2D* m_Ignored;
    Vector2f m_Point;
    std::vector<Collider2D*>& m_Colliders;
};

class Raycast2DQuery final : public b2RayCastCallback
{
public:
    Raycast2DQuery(const ContactFilter2D& filter, const Collider2D* ignored, const Vector2f& origin,
                   const Vector2f& end, std::vector<RaycastHit2D>& hits)
        : m_Filter(NormalizedContactFilter(filter)), m_Ignored(ignored), m_Origin(origin), m_End(end), m_Hits(hits)
    {
    }
    // Only the nearest hit is wanted: the ray is clipped at each accepted hit, which finds the
    // same nearest hit with a shorter broad-phase walk.
    void SetNearestOnly() { m_NearestOnly = true; }

    int32_t Run(bool forceStartInColliders)
    {
        // The caller's vector is emptied even when nothing is cast, so no hit of an earlier query
        // remains.
        m_Hits.clear();
        const float dx = m_End.x - m_Origin.x, dy = m_End.y - m_Origin.y;
        const float squaredLength = dx * dx + dy * dy;
        const Physics2DSettings* settings = GetPhysics2DSettings();
        // Without settings, start-inside hits are gathered only when the caller forces them.
        if (forceStartInColliders || (settings != nullptr && settings->GetQueriesStartInColliders()))
        {
            std::vector<Collider2D*> inside;
            OverlapPointQuery2D(m_Filter, m_Ignored, m_Origin, inside).Run();
            // A start-inside hit has no surface to take a normal from, so it gets the reversed ray
            // direction: a ray from (0, 0) to (4, 0) gives (-1, 0). A segment too short to have a
            // direction gives (0, 0).
            Vector2f back(0.0f, 0.0f);
            if (squaredLength > kShortestSquaredSegment)
            {
                const float length = std::sqrt(squaredLength);
                back = Vector2f(-dx / length, -dy / length);
            }
            for (Collider2D* collider : inside)
                m_Hits.push_back(RaycastHit2D{m_Origin, m_Origin, back, 0.0f, 0.0f, collider});
        }
        b2World* world = Physics2DWorld::GetWorld();
        // Box2D asserts that a ray has a length above zero, so a segment shorter than about 1.2e-7
        // gives only the start-inside hits. A NaN length fails the comparison as well.
        if (squaredLength > kShortestSquaredSegment && world != nullptr)
        {
            world->RayCast(this, b2Vec2(m_Origin.x, m_Origin.y), b2Vec2(m_End.x, m_End.y));
            // Box2D reports fixtures in tree order, not by distance, so the order has to be made
            // here. Start-inside hits have fraction 0 and come to the front.
            std::sort(m_Hits.begin(), m_Hits.end(),
                      [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
        }
        return static_cast<int32_t>(m_Hits.size());
    }
    // The return value steers Box2D: -1 skips this fixture, 1 goes on with the whole ray, and a
    // fraction between them cuts the ray at that point.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = GetFixtureCollider(*fixture);
        if (collider == nullptr || !QueryAcceptsTrigger(m_Filter, fixture->IsSensor()) ||
            !QueryAcceptsCollider(m_Filter, *collider))
            return -1.0f;
        if (collider == m_Ignored)
            return 1.0f;
        // Only this surface is turned down; another fixture of the same collider may still give a
        // hit.
        if (m_Filter.useNormalAngle && !AcceptsNormal(normal))
            return -1.0f;
        RaycastHit2D hit;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.fraction = fraction;
        const float px = point.x - m_Origin.x, py = point.y - m_Origin.y;
        hit.distance = fraction > 0.0f ? std::sqrt(px * px + py * py) : 0.0f;
        hit.collider = collider;
        // Cutting the ray at an accepted hit spares Box2D whatever lies farther on. A caller that
        // wants several hits needs the full length.
        const float answer = m_NearestOnly ? fraction : 1.0f;
        // One hit per collider, the nearest. A start-inside hit has fraction 0, which no later
        // fraction can undercut, so it stays even when the ray also strikes another fixture of
        // that collider.
        for (RaycastHit2D& kept : m_Hits)
            if (kept.collider == collider)
            {
                if (fraction < kept.fraction)
                    kept = hit;
                return answer;
            }
        m_Hits.push_back(hit);
        return answer;
    }

private:
    bool AcceptsNormal(const b2Vec2& normal) const
    {
        float angle = std::atan2(normal.y, normal.x) * 57.29578f;
        // atan2 gives -180 to 180 degrees, while the filter's bounds start at 0. For a normal of
        // (0, -1) the angle is -90 and the floor is -1, so one full turn is added; an upward
        // normal stays at 90.
        angle -= kFullTurnNormalAngle * std::floor(angle / kFullTurnNormalAngle);
        // Both bounds belong to the inside: an angle equal to one of them passes the normal range
        // and fails the outside one.
        const bool outside = angle < m_Filter.minNormalAngle || angle > m_Filter.maxNormalAngle;
        return m_Filter.useOutsideNormalAngle ? outside : !outside;
    }

    ContactFilter2D m_Filter;
    const Collider2D* m_Ignored;
    Vector2f m_Origin;
    Vector2f m_End;
    std::vector<RaycastHit2D>& m_Hits;
    bool m_NearestOnly = false;
};
}  // namespace

// Works on a copy and can be applied twice without further change, which happens when a ray hands
// its filter to the point query.
ContactFilter2D NormalizedContactFilter(const ContactFilter2D& filter)
{
    ContactFilter2D result = filter;
    // An infinity of either sign means that this end is open, and it becomes the largest finite
    // value.
    if (std::isinf(result.minDepth))
        result.minDepth = -FLT_MAX;
    if (std::isinf(result.maxDepth))
        result.maxDepth = FLT_MAX;
    // Bounds given in reverse are put in order: a depth range of 5 to -3 becomes -3 to 5.
    if (result.minDepth > result.maxDepth)
        std::swap(result.minDepth, result.maxDepth);
    result.minNormalAngle = LimitedAngle(result.minNormalAngle, 0.0f);
    result.maxNormalAngle = LimitedAngle(result.maxNormalAngle, kFullTurnNormalAngle);
    if (result.minNormalAngle > result.maxNormalAngle)
        std::swap(result.minNormalAngle, result.maxNormalAngle);
    return result;
}

// Turns origin, direction and distance into a segment with finite ends. The direction need not be
// normalised; a zero direction stays zero and gives a segment without length.
RaySegment2D MakeRaySegment(const Vector2f& origin, const Vector2f& direction, float distance)
{
    RaySegment2D segment;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    segment.direction = length > 0.0f ? Vector2f(direction.x / length, direction.y / length) : Vector2f(0.0f, 0.0f);
    const bool infinite = std::isinf(distance) && distance > 0.0f;
    const float castLength = infinite ? kInfiniteRayLength : distance;
    segment.end = Vector2f(origin.x + segment.direction.x * castLength, origin.y + segment.direction.y * castLength);
    const float dx = segment.end.x - origin.x, dy = segment.end.y - origin.y;
    // Catches lengths whose square overflows a float: 1e30 squared is beyond the float range, so
    // the end is computed anew with kInfiniteRayLength. A NaN distance is caught the same way.
    if (!std::isfinite(std::sqrt(dx * dx + dy * dy)))
        segment.end = Vector2f(origin.x + segment.direction.x * kInfiniteRayLength,
                               origin.y + segment.direction.y * kInfiniteRayLength);
    // For an infinite ray a share of the length says little, so the fraction is scaled back into a
    // length; for a finite ray it stays between 0 and 1.
    segment.fractionScale = infinite ? kInfiniteRayLength : 1.0f;
    return segment;
}

bool QueryAcceptsTrigger(const ContactFilter2D& filter, bool isSensor)
{
    if (!isSensor)
        return true;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // A trigger needs the consent of both the filter and the project's settings; without settings
    // no trigger is reported.
    return filter.useTriggers && settings != nullptr && settings->GetQueriesHitTriggers();
}

bool QueryAcceptsCollider(const ContactFilter2D& filter, const Collider2D& collider)
{
    if (filter.useLayerMask && (static_cast<uint32_t>(filter.layerMask) & collider.GetGameObject().GetLayerMask()) == 0)
        return false;
    if (filter.useDepth)
    {
        const float z = ColliderDepth(collider);
        // Orders the bounds again because this function can also be called with a filter that was
        // never normalised. A depth equal to a bound counts as inside.
        const float lo = std::min(filter.minDepth, filter.maxDepth), hi = std::max(filter.minDepth, filter.maxDepth);
        const bool outside = z < lo || z > hi;
        return filter.useOutsideDepth ? outside : !outside;
    }
    return true;
}

int32_t PhysicsQuery2D::Raycast(const Vector2f& origin, const Vector2f& direction, const ContactFilter2D& filter,
                                const Collider2D* ignored, bool forceStartInColliders, RaycastHit2D* hits,
                                int32_t maxHits, float distance)
{
    if (maxHits <= 0 || hits == nullptr)
        return 0;
    const RaySegment2D segment = MakeRaySegment(origin, direction, distance);
    // Kept between calls so that a cast allocates nothing once warm (main thread only; nothing
    // below calls back into the queries).
    static std::vector<RaycastHit2D> found;
    Raycast2DQuery query(filter, ignored, origin, segment.end, found);
    // With room for one hit only the nearest matters, so the ray may be cut short as hits come in.
    if (maxHits == 1)
        query.SetNearestOnly();
    query.Run(forceStartInColliders);
    // The hits are already sorted, so a full array keeps the nearest ones and the farther ones are
    // dropped without notice.
    const int32_t count = std::min(maxHits, static_cast<int32_t>(found.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        hits[i] = found[static_cast<size_t>(i)];
        hits[i].fraction *= segment.fractionScale;
    }
    return count;
}

int32_t PhysicsQuery2D::RaycastAll(const Vector2f& origin, const Vector2f& end, const ContactFilter2D& filter,
                                   const Collider2D* ignored, bool forceStartInColliders, std::vector<RaycastHit2D>& hits)
{
    // Takes the end point as it is, so each fraction remains a share of the segment; only Raycast
    // rescales it.
    return Raycast2DQuery(filter, ignored, origin, end, hits).Run(forceStartInColliders);
}

int32_t Physics2D::OverlapPointNonAlloc(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored,
                                        std::vector<Collider2D*>& colliders)
{
    // Replaces whatever the vector held; reusing one vector between calls saves its allocation.
    return OverlapPointQuery2D(filter, ignored, point, colliders).Run();
}

Collider2D* Physics2D::OverlapPoint(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored)
{
    std::vector<Collider2D*> colliders;
    // The list is sorted by depth, so the first entry is the collider with the smallest z.
    return OverlapPointNonAlloc(point, filter, ignored, colliders) > 0 ? colliders.front() : nullptr;
}

int32_t Physics2D::GetRayIntersectionAll(const Ray& ray, int32_t layerMask, const Collider2D* ignored,
                                         std::vector<RaycastHit2D>& hits, float distance)
{
    hits.clear();
    const Vector3f& origin = ray.GetOrigin();
    const Vector3f& direction = ray.GetDirection();
    const float length = std::sqrt(Dot(direction, direction));
    const Vector3f unit = length > 0.0f ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
    const bool infinite = std::isinf(distance) && distance > 0.0f;
    const float castLength = infinite ? kInfiniteRayLength : distance;
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float endZ = origin.z + unit.z * castLength;
    // The ray must travel in z, as one that stays at a single depth crosses no collider's plane at
    // a definite point. The negated test also ends the query for NaN, and for a distance of 0,
    // whose reciprocal is not usable.
    if (!(std::fabs(origin.z - endZ) > 1e-6f))
        return 0;

    ContactFilter2D filter{};
    filter.useTriggers = 1;
    filter.useLayerMask = 1;
    filter.layerMask = layerMask;
    filter.useDepth = 1;
    // For a ray towards smaller z these two are reversed, for example 10 and -10; the
    // normalisation in the query puts them in order.
    filter.minDepth = origin.z;
    filter.maxDepth = endZ;
    filter.maxNormalAngle = kFullTurnNormalAngle;
    std::vector<RaycastHit2D> found;
    const Vector2f origin2(origin.x, origin.y);
    const Vector2f end2(origin.x + unit.x * castLength, origin.y + unit.y * castLength);
    // Start-inside hits are forced because a ray straight along z shrinks to a point in the plane:
    // no 2D cast takes place, and the colliders around that point are the only candidates.
    if (PhysicsQuery2D::RaycastAll(origin2, end2, filter, ignored, true, found) == 0)
        return 0;

    const bool forward = origin.z < endZ;
    // Orders the candidates as the ray meets them, by depth and not by their 2D fraction: rising z
    // for a forward ray, falling z for a backward one.
    std::sort(found.begin(), found.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = ColliderDepth(*a.collider), zb = ColliderDepth(*b.collider);
        return forward ? za < zb : za > zb;
    });
    // The direction has unit length, so the e found below is a distance along the ray.
    const Ray unitRay(origin, unit);
    for (RaycastHit2D hit : found)
    {
        const float z = ColliderDepth(*hit.collider);
        // Both forms describe the plane at the collider's depth, read as normal times point plus
        // offset equals 0: for depth 5, normal z 1 with offset -5, or normal z -1 with offset 5.
        const Plane surface(Vector3f(0.0f, 0.0f, forward ? 1.0f : -1.0f), forward ? -z : z);
        float e = 0.0f;
        if (!IntersectRayPlane(unitRay, surface, e))
            continue;
        const Vector2f p(origin.x + unit.x * e, origin.y + unit.y * e);
        // The 2D cast shows only that the ray's shadow touches the collider somewhere. The
        // collider is hit only if it also contains the point where the ray passes its depth.
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.point = p;
        hit.distance = hit.fraction = e * scale;
        hits.push_back(hit);
    }
    return static_cast<int32_t>(hits.size());
}
