/*
 * Answers ray, sphere and box queries on the physics scene and sweeps batches of particle spheres
 * against its boxes and spheres. The ray queries share one scratch list: the scene fills it, then
 * the caller converts its entries to RaycastHit before another ray query overwrites them. The
 * overlap queries turn the shapes found into colliders through each shape's userData. The two
 * particle batches first gather candidate shapes with their world bounds, then sweep the particles
 * of nearby packets against them, keeping the candidates in per-thread scratch. Layer and trigger
 * rules sit in AcceptShape, which the scene calls back for rays and overlaps and which the
 * collision batch calls itself.
 */
#include "Runtime/Physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr uint32_t kIgnoreRaycastLayerMask = 1u << 2;

// What a query lets through: layers of the mask, and triggers when asked for.
struct CastFilter
{
    uint32_t layerMask;
    bool hitTriggers;
};

// Resolves the interaction to a plain yes or no once per query, so the per-shape callback need not
// look up the manager. A value outside the enum, which the particle batch could cast from its
// integer, follows the global setting too.
bool HitTriggers(QueryTriggerInteraction interaction)
{
    if (interaction == kQueryTriggerIgnore)
        return false;
    if (interaction == kQueryTriggerCollide)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

// The scene's filter callback: userData must point to a CastFilter that outlives the query call,
// which the callers meet with a local variable.
bool AcceptShape(const physx::PxShape& shape, void* userData)
{
    const auto& filter = *static_cast<const CastFilter*>(userData);
    // The layer number is the low byte of word0. Layer 5 tests mask bit 1 << 5, that is 32; a
    // number of 32 or more is turned away first, because shifting a 32-bit value that far is
    // undefined.
    const uint32_t layer = shape.GetFilterData().word0 & 0xFFu;
    if (layer >= 32 || (filter.layerMask & (1u << layer)) == 0)
        return false;
    return filter.hitTriggers || !shape.IsTrigger();
}

// Relies on each shape's userData holding its Collider; the cast is unchecked. The barycentric
// coordinate is zero because there is no triangle to refer to.
RaycastHit ToRaycastHit(const physx::PxRaycastHit& in)
{
    RaycastHit out;
    out.point = in.position;
    out.normal = in.normal;
    out.faceID = -1;
    out.distance = in.distance;
    out.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    out.collider = static_cast<Collider*>(in.shape->userData);
    return out;
}

// Scratch lists kept between queries (the result lists stay valid until the next query of their kind).
std::vector<physx::PxRaycastHit>& RayScratch()
{
    static std::vector<physx::PxRaycastHit> hits;
    return hits;
}

// Leaves its hits in RayScratch for the caller to read before the next ray query. With closestOnly
// the front entry is the one that Raycast reports.
bool Cast(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance, bool closestOnly)
{
    std::vector<physx::PxRaycastHit>& hits = RayScratch();
    // Cleared before the scene check, because RaycastAll and RaycastNonAlloc ignore the return
    // value and read the list anyway; without a scene they must find it empty, not full of old
    // hits.
    hits.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter{layerMask, HitTriggers(interaction)};
    scene->Raycast(ray.GetOrigin(), ray.GetDirection(), maxDistance, closestOnly, &AcceptShape, &filter, hits);
    return !hits.empty();
}
}  // namespace

bool NormalizeQueryDirection(Vector3f& direction)
{
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(length > 1e-5f))
        return false;
    direction /= length;
    return true;
}

// Leaves hit untouched when nothing is found.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance)
{
    if (!Cast(ray, layerMask, interaction, maxDistance, true))
        return false;
    hit = ToRaycastHit(RayScratch().front());
    return true;
}

bool Physics::RaycastTest(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance)
{
    return Cast(ray, layerMask, interaction, maxDistance, true);
}

// Returns a list owned by this function: the next RaycastAll overwrites it, so a caller that keeps
// the hits must copy them, as RaycastAllAppend does.
const std::vector<RaycastHit>& Physics::RaycastAll(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction,
                                                   float maxDistance)
{
    static std::vector<RaycastHit> result;
    result.clear();
    Cast(ray, layerMask, interaction, maxDistance, false);
    for (const physx::PxRaycastHit& hit : RayScratch())
        result.push_back(ToRaycastHit(hit));
    return result;
}

int32_t Physics::RaycastNonAlloc(const Ray& ray, RaycastHit* hits, int32_t count, uint32_t layerMask,
                                 QueryTriggerInteraction interaction, float maxDistance)
{
    if (hits == nullptr || count <= 0)
        return 0;
    // Gathers every hit before cutting the list, so count limits what is written and not the work
    // done: with 7 hits and a count of 4, the first 4 are written and 4 is returned.
    Cast(ray, layerMask, interaction, maxDistance, false);
    const int32_t written = std::min<int32_t>(count, static_cast<int32_t>(RayScratch().size()));
    for (int32_t i = 0; i < written; ++i)
        hits[i] = ToRaycastHit(RayScratch()[i]);
    return written;
}

namespace
{
// Here userData is the wanted shape itself, not a CastFilter, so identity alone decides.
bool AcceptOneShape(const physx::PxShape& shape, void* userData) { return &shape == userData; }
}  // namespace

// Goes to the scene directly instead of through Cast, as it needs another filter, but it uses the
// same scratch list and so overwrites the hits of an earlier ray query.
bool Physics::RaycastCollider(const Collider& collider, const Ray& ray, RaycastHit& hit, float maxDistance)
{
    physx::PxShape* shape = collider.GetShape();
    physx::PxScene* scene = GetPhysicsScene();
    if (shape == nullptr || scene == nullptr)
        return false;
    std::vector<physx::PxRaycastHit>& hits = RayScratch();
    hits.clear();
    scene->Raycast(ray.GetOrigin(), ray.GetDirection(), maxDistance, true, &AcceptOneShape, shape, hits);
    if (hits.empty())
        return false;
    hit = ToRaycastHit(hits.front());
    return true;
}

namespace
{
// The colliders of the shapes an overlap query found.
template <class Query>
const std::vector<Collider*>& OverlapColliders(uint32_t layerMask, QueryTriggerInteraction interaction, Query&& query)
{
    // Each lambda type instantiates its own copy of these lists, so OverlapSphere and OverlapBox
    // do not overwrite each other's results; two calls of the same one do.
    static std::vector<Collider*> result;
    static std::vector<physx::PxShape*> shapes;
    result.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return result;
    // The filter is handed to the query by reference and its address goes on to the scene, so it
    // has to stay alive until query returns.
    CastFilter filter{layerMask, HitTriggers(interaction)};
    query(*scene, filter, shapes);
    for (physx::PxShape* shape : shapes)
        result.push_back(static_cast<Collider*>(shape->userData));
    return result;
}
}  // namespace

const std::vector<Collider*>& Physics::OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask,
                                                     QueryTriggerInteraction interaction)
{
    return OverlapColliders(layerMask, interaction, [&](physx::PxScene& scene, CastFilter& filter, std::vector<physx::PxShape*>& shapes) {
        scene.OverlapSphere(center, radius, &AcceptShape, &filter, shapes);
    });
}

const std::vector<Collider*>& Physics::OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                                                  uint32_t layerMask, QueryTriggerInteraction interaction)
{
    return OverlapColliders(layerMask, interaction, [&](physx::PxScene& scene, CastFilter& filter, std::vector<physx::PxShape*>& shapes) {
        scene.OverlapBox(physx::PxTransform(center, rotation), halfExtents, &AcceptShape, &filter, shapes);
    });
}

// Uses the overload that drops layer 2, so objects on that layer are passed through even when
// layerMask includes them.
GameObject* PhysXRaycast::RaycastClosest(const Ray& ray, float distance, uint32_t layerMask)
{
    RaycastHit hit;
    // hit starts uninitialised and may be read only after Raycast has returned true.
    if (!Raycast(ray, layerMask, kQueryTriggerUseGlobal, hit, distance))
        return nullptr;
    return GetHitGameObject(hit);
}

// Passes layerMask on as given: unlike the overload below, it can hit layer 2.
bool PhysXRaycast::Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask)
{
    return Physics::RaycastTest(Ray(origin, direction), layerMask, kQueryTriggerUseGlobal, distance);
}

// Clears bit 2 of the mask: a mask of 7 (layers 0, 1 and 2) becomes 3.
bool PhysXRaycast::Raycast(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, RaycastHit& hit,
                           float maxDistance)
{
    return Physics::Raycast(ray, hit, layerMask & ~kIgnoreRaycastLayerMask, interaction, maxDistance);
}

// Adds to the end of out and keeps what is there already. Layer 2 is not masked out here.
void PhysXRaycast::RaycastAllAppend(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction,
                                    std::vector<RaycastHit>& out, float maxDistance)
{
    const std::vector<RaycastHit>& hits = Physics::RaycastAll(ray, layerMask, interaction, maxDistance);
    out.insert(out.end(), hits.begin(), hits.end());
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit) const
{
    return hit.collider != nullptr ? hit.collider->GetGameObjectPtr() : nullptr;
}

// --- Particle queries ---

namespace
{
// The entry distances into boxes and spheres below are the ray queries' own tests (the ray
// starts outside every part of the grown shape, so each part's entry is ahead of it).
bool RayEntersSphere(const Vector3f& o, const Vector3f& d, const Vector3f& c, float r, float maxT, float& t)
{
    // The entry normal is dropped; the sweep works out its own from the sphere's centre at first
    // touch.
    Vector3f normal;
    return physx::RaySphereEntry(o, d, c, r, maxT, t, normal);
}

bool RayEntersBox(const Vector3f& o, const Vector3f& d, const Vector3f& e, float maxT, float& t)
{
    // The ray is already in the box's own frame, so the box is tested at a default pose.
    Vector3f normal;
    return physx::RayBoxEntry(o, d, physx::PxTransform(), e, maxT, t, normal);
}

// The entry distance into the cylinder of radius r around the box edge along axis at (a, b) in
// the two other axes, between -e[axis] and e[axis].
bool RayEntersEdge(const Vector3f& o, const Vector3f& d, const Vector3f& e, int axis, float a, float b, float r,
                   float maxT, float& t)
{
    // The two axes across the edge. The test drops the edge's own axis and solves a ray against a
    // circle in the plane of i and j.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const float mx = o[i] - a, my = o[j] - b;
    const float dx = d[i], dy = d[j];
    const float qa = dx * dx + dy * dy;
    if (qa < 1e-12f)
        return false;  // parallel to the edge: the faces and corners find the entry
    // Half the usual linear coefficient, so the roots are (-qb ± sqrt(qb² - qa·qc)) / qa. With mx
    // = 4, my = 0, dx = -1, dy = 0 and r = 0.5: qa = 1, qb = -4, qc = 15.75, disc = 0.25, and the
    // entry is at 3.5.
    const float qb = mx * dx + my * dy;
    const float qc = mx * mx + my * my - r * r;
    const float disc = qb * qb - qa * qc;
    if (disc < 0.0f)
        return false;
    // The smaller root is where the ray goes in; the larger one is where it leaves.
    const float entry = (-qb - std::sqrt(disc)) / qa;
    if (entry < 0.0f || entry > maxT)
        return false;
    const float along = o[axis] + d[axis] * entry;
    // The infinite cylinder is cut to the edge's length; past its ends the corner spheres take
    // over.
    if (along < -e[axis] || along > e[axis])
        return false;
    t = entry;
    return true;
}

// The point of the box nearest p; a p inside the box comes back unchanged, which is how the sweep
// tells that the centre is inside.
Vector3f ClampToBox(const Vector3f& p, const Vector3f& e)
{
    return Vector3f(std::clamp(p.x, -e.x, e.x), std::clamp(p.y, -e.y, e.y), std::clamp(p.z, -e.z, e.z));
}

// Works in the box's frame, with the box centred on the origin and e its half extents. It treats
// the moving sphere as a ray against the box grown by r; hit is written only when it returns true.
bool SweepSphereAgainstBox(const Vector3f& e, const Vector3f& o, const Vector3f& d, float length, float r,
                           bool moving, SphereSweepHit& hit)
{
    const Vector3f closest = ClampToBox(o, e);
    const Vector3f away = o - closest;
    const float distance = Magnitude(away);
    if (distance <= r)
    {
        if (distance > 0.0f)
        {
            // Centre outside but surface touching or overlapping: for half extents of 1, a centre
            // at x = 1.2 and r = 0.5, the nearest point is x = 1 and the distance is 0.2 - 0.5 =
            // -0.3.
            hit.position = closest;
            hit.normal = away / distance;
            hit.distance = distance - r;
            return true;
        }
        // The centre is inside the box: out through the nearest face.
        int face = 0;
        // Depth to the nearer face on each axis; on a tie the earlier axis stays. With half
        // extents of 1 and a centre at (0.8, 0.1, 0) the depths are 0.2, 0.9 and 1, so the +x face
        // is chosen.
        float depth = e.x - std::fabs(o.x);
        for (int axis = 1; axis < 3; ++axis)
            if (e[axis] - std::fabs(o[axis]) < depth)
            {
                depth = e[axis] - std::fabs(o[axis]);
                face = axis;
            }
        hit.normal = Vector3f(0, 0, 0);
        hit.normal[face] = o[face] < 0.0f ? -1.0f : 1.0f;
        hit.position = o;
        hit.position[face] = hit.normal[face] * e[face];
        // To get clear, the sphere must cover the depth to the face and then its own radius: 0.2 +
        // 0.5 gives -0.7.
        hit.distance = -(depth + r);
        return true;
    }
    if (!moving)
        return false;
    // The box grown by r with rounded edges and corners: three face slabs, twelve edge cylinders,
    // eight corner spheres; the first entry into any of them is the first touch.
    float best = INFINITY, t = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only one axis grows per slab: extents (1, 2, 3) with r = 0.5 give (1.5, 2, 3) for x.
        // Growing all three at once would square off the rounded edges and report touches too
        // early.
        Vector3f slab = e;
        slab[axis] += r;
        if (RayEntersBox(o, d, slab, length, t))
            best = std::min(best, t);
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        for (float a : {-e[i], e[i]})
            for (float b : {-e[j], e[j]})
                if (RayEntersEdge(o, d, e, axis, a, b, r, length, t))
                    best = std::min(best, t);
    }
    for (float x : {-e.x, e.x})
        for (float y : {-e.y, e.y})
            for (float z : {-e.z, e.z})
                if (RayEntersSphere(o, d, Vector3f(x, y, z), r, length, t))
                    best = std::min(best, t);
    // best is still infinite when no part was entered, and that fails this test too.
    if (!(best <= length))
        return false;
    // The sphere's centre at first touch; clamping it to the original box gives the contact point,
    // and the line from there to the centre gives the normal.
    const Vector3f center = o + d * best;
    hit.position = ClampToBox(center, e);
    const Vector3f n = center - hit.position;
    const float nLength = Magnitude(n);
    // With a zero radius the centre lies on the surface and gives no direction, so the normal
    // faces back along the move.
    hit.normal = nLength > 0.0f ? n / nLength : -d;
    hit.distance = best;
    return true;
}

// A box (centre, extents).
struct Bounds
{
    // Extents are half sizes, measured from the centre.
    Vector3f center;
    Vector3f extents;
};

// Compares the gap between centres with the summed extents on each axis. Strict leaves out boxes
// that only touch: a gap of 2 with extents 1 and 1 overlaps only when strict is false.
bool Overlaps(const Bounds& a, const Bounds& b, bool strict)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float gap = std::fabs(a.center[axis] - b.center[axis]);
        const float reach = a.extents[axis] + b.extents[axis];
        // The negated comparisons make a NaN on any axis count as no overlap.
        if (strict ? !(gap < reach) : !(gap <= reach))
            return false;
    }
    return true;
}

// The world bounds of a shape, each extent widened by 1e-5.
Bounds ShapeBounds(const physx::PxShape& shape)
{
    const physx::PxTransform pose = shape.GetGlobalPose();
    Vector3f extents;
    if (shape.GetType() == physx::PxGeometryType::kSphere)
        extents = Vector3f(shape.GetRadius(), shape.GetRadius(), shape.GetRadius());
    else
    {
        // Any shape that is not a sphere is read as a box. The sum of the absolute rotated half
        // axes is the tightest axis-aligned fit: a cube with half extents of 1 turned 45 degrees
        // about z reaches 0.707 + 0.707 = 1.414 on x and y.
        const Vector3f& h = shape.GetHalfExtents();
        const Vector3f ax = RotateVectorByQuat(pose.q, Vector3f(h.x, 0, 0));
        const Vector3f ay = RotateVectorByQuat(pose.q, Vector3f(0, h.y, 0));
        const Vector3f az = RotateVectorByQuat(pose.q, Vector3f(0, 0, h.z));
        for (int axis = 0; axis < 3; ++axis)
            extents[axis] = std::fabs(ax[axis]) + std::fabs(ay[axis]) + std::fabs(az[axis]);
    }
    return Bounds{pose.p, extents + Vector3f(1e-5f, 1e-5f, 1e-5f)};
}

// The four particles of a packet, read out of the groups.
struct ParticleLane
{
    Vector3f start, end;
    float radius;
    Bounds box;
};

// Each lane's box encloses the whole move of its sphere: from x = 0 to x = 4 with radius 0.5 it
// has its centre at 2 and an extent of 2.5 on x.
template <class Packet>
void ReadLanes(const Packet& packet, ParticleLane (&lanes)[4])
{
    for (int k = 0; k < 4; ++k)
    {
        ParticleLane& lane = lanes[k];
        lane.start = Vector3f(packet.startX[k], packet.startY[k], packet.startZ[k]);
        lane.end = Vector3f(packet.endX[k], packet.endY[k], packet.endZ[k]);
        lane.radius = packet.radius[k];
        const Vector3f half = (lane.end - lane.start) * 0.5f;
        lane.box.center = lane.start + half;
        lane.box.extents = Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) +
                           Vector3f(lane.radius, lane.radius, lane.radius);
    }
}

// The box around every start and end, widened by the largest radius (at least 0) plus 1e-5; not
// finite when one of the values is not.
template <class Packet>
Bounds QueryBox(const Packet* packets, size_t packetCount)
{
    // Inverted infinite bounds, so the first point sets both corners. BeginBatch calls this with
    // at least one packet; without any the box would stay infinite.
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    float radius = 0.0f;
    for (size_t p = 0; p < packetCount; ++p)
        for (int k = 0; k < 4; ++k)
        {
            const Packet& packet = packets[p];
            for (const Vector3f& v : {Vector3f(packet.startX[k], packet.startY[k], packet.startZ[k]),
                                      Vector3f(packet.endX[k], packet.endY[k], packet.endZ[k])})
            {
                lo = Min(lo, v);
                hi = Max(hi, v);
            }
            radius = std::max(radius, packet.radius[k]);
            // Min and Max pass NaN over: a coordinate or radius that is not finite spoils the box.
            for (float value : {packet.startX[k], packet.startY[k], packet.startZ[k], packet.endX[k], packet.endY[k],
                                packet.endZ[k], packet.radius[k]})
                if (!std::isfinite(value))
                    lo.x = NAN;
        }
    const Vector3f widen(radius + 1e-5f, radius + 1e-5f, radius + 1e-5f);
    lo -= widen;
    hi += widen;
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// The unit direction of the lane's move and its length; fallback for a move of limit or less.
Vector3f MoveDirection(const ParticleLane& lane, float limit, const Vector3f& fallback, float& length)
{
    const Vector3f move = lane.end - lane.start;
    length = Magnitude(move);
    // length receives the true distance even when the fallback direction is returned, so a caller
    // can still see a tiny move as longer than zero.
    return length > limit ? move / length : fallback;
}

// Touching counts as overlap, so a packet is not skipped for a shape that its particles just
// reach.
bool AnyOverlap(const ParticleLane (&lanes)[4], const std::vector<Bounds>& bounds)
{
    for (const Bounds& b : bounds)
        for (const ParticleLane& lane : lanes)
            if (Overlaps(lane.box, b, false))
                return true;
    return false;
}

// Visits the four lanes of each packet whose particle boxes touch some of the bounds, packet by
// packet; a packet that touches none is passed over whole.
template <class Packet, class Visit>
void ForEachLaneOfNearPackets(const Packet* packets, size_t packetCount, const std::vector<Bounds>& bounds, Visit visit)
{
    if (bounds.empty())
        return;
    for (size_t p = 0; p < packetCount; ++p)
    {
        ParticleLane lanes[4];
        ReadLanes(packets[p], lanes);
        if (!AnyOverlap(lanes, bounds))
            continue;
        // All four lanes are visited even when only one came near, so each visitor tests its own
        // lane's box again.
        for (int k = 0; k < 4; ++k)
            visit(p, k, lanes[k]);
    }
}

bool IsFinite(const Bounds& b)
{
    return std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z) &&
           std::isfinite(b.extents.x) && std::isfinite(b.extents.y) && std::isfinite(b.extents.z);
}

// The candidate shapes with their bounds, kept between calls (no allocation once grown).
struct Candidates
{
    // The two lists run in parallel: bounds[i] belongs to shapes[i], so they must be filled and
    // cleared together. The pointers are not owned and hold only for the batch that gathered them.
    std::vector<const physx::PxShape*> shapes;
    std::vector<Bounds> bounds;
};

// The query box of the packets and the emptied candidate lists; false for a box that is not finite
// (packets with NaN or infinite coordinates are bad input and find nothing).
template <class Packet>
bool BeginBatch(const Packet* packets, size_t packetCount, Bounds& query, Candidates& candidates)
{
    // Emptied before the early return, so shape pointers from an earlier batch cannot be used
    // again on this thread.
    candidates.shapes.clear();
    candidates.bounds.clear();
    if (packets == nullptr || packetCount == 0)
        return false;
    query = QueryBox(packets, packetCount);
    return IsFinite(query);
}
}  // namespace

// A sphere shape is solved as a ray against the sum of the two radii; a box by turning the move
// into its frame. For a shape of radius 1 at the origin and a sphere of radius 0.5 starting at x =
// 5 and moving along -x, the reach is 1.5, so the hit is at distance 3.5 with its contact at x =
// 1.
bool SweepSphereAgainstShape(const physx::PxShape& shape, const physx::PxTransform& pose, const Vector3f& start,
                             const Vector3f& direction, float length, float radius, SphereSweepHit& hit)
{
    // A zero direction counts as standing still whatever the length, so only an overlap at the
    // start can hit; the collision batch passes one for tiny moves.
    const bool moving = length > 0.0f && SqrMagnitude(direction) > 0.0f;
    if (shape.GetType() == physx::PxGeometryType::kSphere)
    {
        const float reach = shape.GetRadius() + radius;
        const Vector3f m = start - pose.p;
        const float distance = Magnitude(m);
        if (distance <= reach)
        {
            // Concentric spheres have no direction between them, so up is used.
            hit.normal = distance > 0.0f ? m / distance : Vector3f(0, 1, 0);
            hit.position = pose.p + hit.normal * shape.GetRadius();
            hit.distance = distance - reach;
            return true;
        }
        float t = 0.0f;
        if (!moving || !RayEntersSphere(start, direction, pose.p, reach, length, t))
            return false;
        hit.normal = Normalize(start + direction * t - pose.p);
        hit.position = pose.p + hit.normal * shape.GetRadius();
        hit.distance = t;
        return true;
    }
    // The conjugate undoes the rotation only while pose.q has unit length. Distances are the same
    // in both frames, so hit.distance needs no conversion afterwards.
    const Quaternionf inverse = Conjugate(pose.q);
    const Vector3f o = RotateVectorByQuat(inverse, start - pose.p);
    const Vector3f d = RotateVectorByQuat(inverse, direction);
    if (!SweepSphereAgainstBox(shape.GetHalfExtents(), o, d, length, radius, moving, hit))
        return false;
    hit.position = pose.p + RotateVectorByQuat(pose.q, hit.position);
    hit.normal = RotateVectorByQuat(pose.q, hit.normal);
    return true;
}

// Adds at most one record to out for each valid lane and leaves earlier records in place. Among
// the accepted hits it keeps the one whose contact point lies nearest the particle's start, not
// the one with the shortest travel.
void PhysXRaycast::BatchParticleCollision(const ParticleCollisionPacket* packets, size_t packetCount,
                                          size_t particleCount, std::vector<ParticleCollisionRecord>& out,
                                          uint32_t layerMask, bool includeDynamic, int32_t maxShapes,
                                          int32_t triggerInteraction, bool acceptOverlap)
{
    physx::PxScene* scene = GetPhysicsScene();
    // One scratch per thread: the particle systems' update jobs query from several workers at once.
    thread_local Candidates candidates;
    Bounds query;
    if (maxShapes < 1 || scene == nullptr || !BeginBatch(packets, packetCount, query, candidates))
        return;
    std::vector<const physx::PxShape*>& shapes = candidates.shapes;
    std::vector<Bounds>& bounds = candidates.bounds;

    // Gather the candidates once: the shapes the cast filter lets through whose bounds touch the
    // query box, in scene order, at most maxShapes of them.
    CastFilter filter{layerMask, HitTriggers(static_cast<QueryTriggerInteraction>(triggerInteraction))};
    for (const physx::PxRigidActor* actor : scene->GetActors())
    {
        if (actor->IsDynamic() && !includeDynamic)
            continue;
        for (const physx::PxShape* shape : actor->GetShapes())
        {
            // The break leaves this actor only, but the check comes first for each later actor
            // too, so the cap holds. Shapes past it are dropped by scene order, not by how near
            // they are.
            if (static_cast<int32_t>(shapes.size()) >= maxShapes)
                break;
            if (!AcceptShape(*shape, &filter))
                continue;
            const Bounds b = ShapeBounds(*shape);
            if (!Overlaps(b, query, false))
                continue;
            shapes.push_back(shape);
            bounds.push_back(b);
        }
    }
    // Hits must lie beyond this limit. At 0 a sphere that already touches or overlaps the shape is
    // ignored; at -1 overlaps less than one unit deep count as well.
    const float acceptLimit = acceptOverlap ? -1.0f : 0.0f;
    ForEachLaneOfNearPackets(packets, packetCount, bounds, [&](size_t p, int k, const ParticleLane& lane) {
        // The unsigned cast turns a negative index into a very large one, so this single test
        // rejects both ends: -1 becomes 4294967295.
        if (static_cast<uint32_t>(packets[p].index[k]) >= particleCount)
            return;
        float length = 0.0f;
        const Vector3f direction = MoveDirection(lane, 2.255548e-5f, Vector3f(0, 0, 0), length);
        float best = INFINITY;
        ParticleCollisionRecord record{};
        for (size_t s = 0; s < shapes.size(); ++s)
        {
            // A cheap test ahead of the exact sweep: the query box covers all packets, so many
            // candidates are far from this lane.
            if (!Overlaps(lane.box, bounds[s], false))
                continue;
            SphereSweepHit hit;
            if (!SweepSphereAgainstShape(*shapes[s], shapes[s]->GetGlobalPose(), lane.start, direction, length,
                                         lane.radius, hit))
                continue;
            const float d2 = SqrMagnitude(lane.start - hit.position);
            const auto* collider = static_cast<const Collider*>(shapes[s]->userData);
            // On equal distances the shape gathered first wins. The collider's own trigger flag is
            // checked again here, so triggers give no record even when the filter let them
            // through.
            if (!(hit.distance > acceptLimit) || !(d2 < best) || collider == nullptr || collider->GetIsTrigger())
                continue;
            Vector3f normal = hit.normal;
            // For a start that touches or overlaps, the sweep's normal is replaced by the
            // direction from the contact point to the start, or up when the two nearly coincide.
            if (!(hit.distance > 0.0f))
            {
                const Vector3f back = lane.start - hit.position;
                const float backLength = Magnitude(back);
                normal = backLength > 1e-5f ? back / backLength : Vector3f(0, 1, 0);
            }
            record.particleIndex = packets[p].index[k];
            record.start = lane.start;
            record.direction = direction;
            record.normal = normal;
            // Places the centre one radius from the contact along the normal; the extra 1e-6 keeps
            // the surfaces slightly apart.
            record.center = hit.position + normal * (lane.radius + 1e-6f);
            record.colliderID = collider->GetInstanceID();
            const Rigidbody* body = collider->GetAttachedRigidbody();
            // A collider without a body reports its own ID, so the field is filled either way.
            record.rigidbodyID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
            best = d2;
        }
        if (best < INFINITY)
            out.push_back(record);
    });
}

// Tests particles against the caller's colliders without asking the scene; no layer mask or
// trigger setting applies. result is written only for visited packets, so after an early return,
// or for a packet near no collider, the caller finds the value it put there.
void PhysXRaycast::BatchParticleTrigger(ParticleTriggerPacket* packets, size_t packetCount, Collider* const* colliders,
                                        size_t colliderCount)
{
    // One scratch per thread: the particle systems' update jobs query from several workers at once.
    thread_local Candidates candidates;
    Bounds query;
    if (colliders == nullptr || !BeginBatch(packets, packetCount, query, candidates))
        return;
    std::vector<const physx::PxShape*>& shapes = candidates.shapes;
    std::vector<Bounds>& bounds = candidates.bounds;
    for (size_t c = 0; c < colliderCount; ++c)
    {
        const Collider* collider = colliders[c];
        if (collider == nullptr || collider->GetShape() == nullptr)
            continue;
        const GameObject* go = collider->GetGameObjectPtr();
        // The colliders come straight from the caller, so those on inactive game objects have to
        // be left out here.
        if (go == nullptr || !go->IsActiveInHierarchy())
            continue;
        const Bounds b = ShapeBounds(*collider->GetShape());
        // Strict, unlike the lane tests below: a collider whose widened bounds only touch the
        // query box is left out.
        if (!Overlaps(b, query, true))
            continue;
        shapes.push_back(collider->GetShape());
        bounds.push_back(b);
    }
    ForEachLaneOfNearPackets(packets, packetCount, bounds, [&](size_t p, int k, const ParticleLane& lane) {
        float length = 0.0f;
        // For a move of 1e-5 or less the sweep points up; with a length of exactly zero it tests
        // the start position alone.
        const Vector3f direction = MoveDirection(lane, 1e-5f, Vector3f(0, 1, 0), length);
        int32_t touches = 0;
        // The loop stops at the first touch, so the result is 0 or 1 and not a count of colliders.
        for (size_t s = 0; s < shapes.size() && touches == 0; ++s)
        {
            SphereSweepHit hit;
            if (Overlaps(lane.box, bounds[s], false) &&
                SweepSphereAgainstShape(*shapes[s], shapes[s]->GetGlobalPose(), lane.start, direction, length,
                                        lane.radius, hit))
                touches = 1;
        }
        packets[p].result[k] = touches;
    });
}
