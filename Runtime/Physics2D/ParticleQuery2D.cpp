/*
 * Sweeps particles as circles against the 2D world's fixtures and, separately, tests particle
 * paths against a given set of colliders. IntersectParticles2D bounds all blocks once, gathers up
 * to capacity fixture children as shared candidates, then marks for each block of four which
 * candidates each particle's swept box meets. CollideEntry runs Box2D's time of impact on the
 * marked ones, keeps the earliest hit and appends a record. GetCollidersFromInstanceIDs2D and
 * TestParticlesInColliders2D use neither the candidates nor the lock.
 */
#include "Runtime/Physics2D/ParticleQuery2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr float kSmallestCollidingRadius = 0.0001f;
constexpr float kBoundsMargin = 0.00001f;
// Penetration up to this depth is left uncorrected by CollideEntry.
constexpr float kLinearSlop = 0.005f;

// Box2D's time of impact and distance routines count their calls and iterations in process-wide
// variables, so two of them must never run at once: the particle systems' update jobs query from
// several workers, one query at a time under this lock.
std::mutex s_ImpactMutex;

// One fixture child found by the broad phase, kept for the whole call. The overlap flags, one per
// particle of a block, are rewritten for each block and hold only for the one in work.
struct Candidate
{
    b2AABB box;
    b2Fixture* fixture;
    int32 child;
    bool overlaps[4];
};

// Boxes that merely touch count as overlapping; a NaN bound fails its comparison and so gives no
// overlap.
bool Overlap(const b2AABB& a, const b2AABB& b)
{
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x && a.lowerBound.y <= b.upperBound.y &&
           b.lowerBound.y <= a.upperBound.y;
}

struct CandidateQuery
{
    int32_t layerMask;
    size_t capacity;
    bool hitTriggers;
    std::vector<Candidate> candidates;

    static bool Visit(void* userData, b2Fixture& fixture, int32 child)
    {
        auto& query = *static_cast<CandidateQuery*>(userData);
        if (fixture.IsSensor() && !query.hitTriggers)
            return true;
        // The null tests come first because the layer is read through the collider's game object.
        // The mask is compared as bits, so -1 becomes 0xFFFFFFFF and matches whatever layer bit is
        // set.
        const Collider2D* collider = GetFixtureCollider(fixture);
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr ||
            (static_cast<uint32_t>(query.layerMask) & collider->GetGameObject().GetLayerMask()) == 0)
            return true;
        query.candidates.push_back(Candidate{fixture.GetAABB(child), &fixture, child, {}});
        // Fixtures skipped above use up no room. With a capacity of 2 the second push makes 2 < 2
        // false, which asks the query to stop, so the children kept depend on the order in which
        // they are reported.
        return query.candidates.size() < query.capacity;
    }
};

// The manifold of a shape child (side A) against the particle's circle (side B).
bool CollideWithCircle(const b2Shape& shape, int32 child, const b2Transform& shapeTransform, const b2CircleShape& circle,
                       const b2Transform& circleTransform, b2Manifold& manifold)
{
    // Stays 0 for a shape kind without a case below, which then reads as no hit.
    manifold.pointCount = 0;
    switch (shape.GetType())
    {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&shape), shapeTransform, &circle, circleTransform);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&shape), shapeTransform, &circle,
                                  circleTransform);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&shape), shapeTransform, &circle,
                               circleTransform);
        break;
    case b2Shape::e_chain:
    {
        // Of these shapes only a chain has several children, so child matters here alone.
        b2EdgeShape edge;
        static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&manifold, &edge, shapeTransform, &circle, circleTransform);
        break;
    }
    default:
        break;
    }
    return manifold.pointCount > 0;
}

// Falls back to the collider's own id when no rigid body is attached, so the record still names
// something.
int32_t BodyID(const Collider2D& collider)
{
    const Rigidbody2D* body = collider.GetAttachedRigidbody(false);
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

// Finds what particle i hits first on its way from previous to current and appends at most one
// record. The overlap flags must have been set for this very block.
void CollideEntry(const ParticleBlock2D& block, int i, const std::vector<Candidate>& candidates,
                  std::vector<ParticleCollision2D>& records)
{
    const float radius = block.radius[i];
    const b2Vec2 previous(block.previousX[i], block.previousY[i]);
    const b2Vec2 current(block.currentX[i], block.currentY[i]);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2DistanceProxy particleProxy;
    // The proxy points at the circle's centre rather than copying it, so circle must outlive it.
    // That centre stays at the local origin, which lets the sweep and the transform below use
    // plain particle positions.
    particleProxy.Set(&circle, 0);

    const Candidate* winner = nullptr;
    float winnerTime = 0.0f;
    for (const Candidate& candidate : candidates)
    {
        if (!candidate.overlaps[i])
            continue;
        const b2Body& body = *candidate.fixture->GetBody();
        // The particle is side A and moves; the fixture is side B and stands still, its start and
        // end poses being equal. Box2D sweeps the centre of mass, so the local centre must go with
        // the world centre for the shape to land where the body has it.
        b2TOIInput input;
        input.proxyA = particleProxy;
        input.proxyB.Set(candidate.fixture->GetShape(), candidate.child);
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0 = previous;
        input.sweepA.c = current;
        input.sweepA.a0 = input.sweepA.a = 0.0f;
        input.sweepA.alpha0 = 0.0f;
        input.sweepB.localCenter = body.GetLocalCenter();
        input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
        input.sweepB.a0 = input.sweepB.a = body.GetAngle();
        input.sweepB.alpha0 = 0.0f;
        input.tMax = 1.0f;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        // Overlapped means that the particle starts inside the shape, with a time of 0; separated
        // and failed sweeps are no hit.
        if (output.state != b2TOIOutput::e_overlapped && output.state != b2TOIOutput::e_touching)
            continue;
        if (winner == nullptr || output.t <= winnerTime)   // equal times: the later candidate
        {
            winner = &candidate;
            winnerTime = output.t;
        }
    }
    if (winner == nullptr)
        return;

    // The circle's centre at impact: from (0, 0) to (4, 0) with a hit at 0.25 this gives (1, 0).
    b2Vec2 position = (1.0f - winnerTime) * previous + winnerTime * current;
    b2Transform particleTransform;
    particleTransform.Set(position, 0.0f);
    const b2Shape& shape = *winner->fixture->GetShape();
    const b2Transform& shapeTransform = winner->fixture->GetBody()->GetTransform();
    b2Manifold manifold;
    // The sweep yields only a time, so the normal comes from a manifold built at that position. If
    // none forms, as behind a one-sided chain edge, the particle gets no record.
    if (!CollideWithCircle(shape, winner->child, shapeTransform, circle, particleTransform, manifold))
        return;
    b2WorldManifold world;
    world.Initialize(&manifold, shapeTransform, shape.m_radius, particleTransform, radius);
    const b2Vec2 normal = world.normal;   // from the shape (side A) towards the particle
    const float separation = world.separations[0];
    if (separation < 1.1920929e-6f)
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        const float baumgarte = settings != nullptr ? settings->GetBaumgarteScale() : 0.2f;
        const float maxCorrection = settings != nullptr ? settings->GetMaxLinearCorrection() : 0.2f;
        // Moves a sunken particle part of the way out. With a separation of -0.1 and the fallback
        // values, 0.2 * (-0.1 + 0.005) is -0.019, so the centre moves 0.019 along the normal. A
        // separation of -0.005 or more clamps to 0, and a deep one moves the centre by
        // maxCorrection at most.
        const float correction = std::clamp(baumgarte * (separation + kLinearSlop), -maxCorrection, 0.0f);
        position -= correction * normal;
    }

    const Collider2D& collider = *GetFixtureCollider(*winner->fixture);
    ParticleCollision2D record;
    record.particleIndex = block.index[i];
    record.start = Vector3f(block.previousX[i], block.previousY[i], block.previousZ[i]);
    const b2Vec2 travel = current - previous;
    const float length = travel.Length();
    // A particle that hardly moved gets a zero direction instead of a division by almost nothing.
    record.direction = length > 1e-5f ? Vector3f(travel.x / length, travel.y / length, 0.0f) : Vector3f(0, 0, 0);
    record.normal = Vector3f(normal.x, normal.y, 0.0f);
    // The particle's corrected centre, not a point on the surface; the depth beside it is that of
    // the start, as the sweep is planar.
    record.contact = Vector2f(position.x, position.y);
    record.contactZ = block.previousZ[i];
    record.colliderID = collider.GetInstanceID();
    record.bodyID = BodyID(collider);
    records.push_back(record);
}
}  // namespace

// Appends to records without clearing them. The capacity limits the fixture children considered,
// not the records written.
void IntersectParticles2D(const ParticleBlock2D* blocks, size_t blockCount, uint32_t particleCount,
                          std::vector<ParticleCollision2D>& records, int32_t layerMask, int32_t capacity)
{
    b2World* world = Physics2DWorld::GetWorld();
    if (capacity <= 0 || world == nullptr || blocks == nullptr || blockCount == 0)
        return;
    // Starts inside out, so that the first position replaces both corners. All four entries of a
    // block count here, also those whose index is rejected later.
    b2AABB bounds;
    const float inf = std::numeric_limits<float>::infinity();
    bounds.lowerBound.Set(inf, inf);
    bounds.upperBound.Set(-inf, -inf);
    float largestRadius = 0.0f;
    for (size_t b = 0; b < blockCount; ++b)
        for (int i = 0; i < 4; ++i)
        {
            const ParticleBlock2D& block = blocks[b];
            bounds.lowerBound = b2Min(bounds.lowerBound, b2Min(b2Vec2(block.previousX[i], block.previousY[i]),
                                                               b2Vec2(block.currentX[i], block.currentY[i])));
            bounds.upperBound = b2Max(bounds.upperBound, b2Max(b2Vec2(block.previousX[i], block.previousY[i]),
                                                               b2Vec2(block.currentX[i], block.currentY[i])));
            largestRadius = std::max(largestRadius, block.radius[i]);
        }
    // Growing by the largest radius lets one query serve all particles: with radii up to 0.5 each
    // side moves out by 0.50001.
    const float grow = largestRadius + kBoundsMargin;
    bounds.lowerBound -= b2Vec2(grow, grow);
    bounds.upperBound += b2Vec2(grow, grow);
    // Negated comparisons, so that a NaN bound returns here too.
    if (!(bounds.lowerBound.x <= bounds.upperBound.x) || !(bounds.lowerBound.y <= bounds.upperBound.y))
        return;

    // Held to the end of the call, over the query and the sweeps of all blocks; the bounds are
    // worked out before waiting for it.
    std::lock_guard<std::mutex> lock(s_ImpactMutex);
    const Physics2DSettings* settings = GetPhysics2DSettings();
    CandidateQuery query{layerMask, static_cast<size_t>(capacity), settings != nullptr && settings->GetQueriesHitTriggers(), {}};
    query.candidates.reserve(static_cast<size_t>(capacity));
    QueryFixtureChildren(*world, bounds, &CandidateQuery::Visit, &query);
    if (query.candidates.empty())
        return;

    for (size_t b = 0; b < blockCount; ++b)
    {
        const ParticleBlock2D& block = blocks[b];
        // The block's largest radius widens all four boxes. Particles of radius 0.1 and 0.5 both
        // grow by 0.5, which can only add candidates, as the sweep itself uses each particle's own
        // radius.
        const float blockRadius = std::max({block.radius[0], block.radius[1], block.radius[2], block.radius[3]});
        b2AABB swept[4];
        for (int i = 0; i < 4; ++i)
        {
            swept[i].lowerBound.Set(std::min(block.previousX[i], block.currentX[i]) - blockRadius,
                                    std::min(block.previousY[i], block.currentY[i]) - blockRadius);
            swept[i].upperBound.Set(std::max(block.previousX[i], block.currentX[i]) + blockRadius,
                                    std::max(block.previousY[i], block.currentY[i]) + blockRadius);
        }
        bool any[4] = {};
        for (Candidate& candidate : query.candidates)
            for (int i = 0; i < 4; ++i)
            {
                candidate.overlaps[i] = Overlap(candidate.box, swept[i]);
                any[i] = any[i] || candidate.overlaps[i];
            }
        for (int i = 0; i < 4; ++i)
        {
            // With a count of 10, index 9 is the last accepted. The radius test is negated so that
            // NaN is skipped along with tiny particles.
            if (block.index[i] < 0 || static_cast<uint32_t>(block.index[i]) >= particleCount || !any[i] ||
                !(block.radius[i] > kSmallestCollidingRadius))
                continue;
            CollideEntry(block, i, query.candidates, records);
        }
    }
}

// Fills colliders from the front and returns how many were written; the array needs room for
// count. Ids without a collider are skipped, so positions need not match those of instanceIDs, and
// two ids on one game object can yield the same collider twice.
int32_t GetCollidersFromInstanceIDs2D(const int32_t* instanceIDs, Collider2D** colliders, int32_t count)
{
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        // An id may name a game object or one of its components. dynamic_cast passes null through,
        // so an id that resolves to nothing falls out at the test below.
        GameObject* go = dynamic_cast<GameObject*>(object);
        if (go == nullptr)
            if (auto* component = dynamic_cast<Component*>(object))
                go = component->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        if (Collider2D* collider = go->QueryComponent<Collider2D>())
            colliders[written++] = collider;
    }
    return written;
}

// Tests each particle's centre line, without its radius, against the colliders in turn and stops
// at the first touch. Flags are only set to 1, never cleared, so an earlier mark stays. The
// collider pointers must not be null.
void TestParticlesInColliders2D(TriggerParticleBlock2D* blocks, size_t blockCount, Collider2D* const* colliders,
                                int32_t colliderCount)
{
    for (size_t b = 0; b < blockCount; ++b)
        for (int i = 0; i < 4; ++i)
        {
            TriggerParticleBlock2D& block = blocks[b];
            const b2Vec2 a(block.particles.previousX[i], block.particles.previousY[i]);
            const b2Vec2 to(block.particles.currentX[i], block.particles.currentY[i]);
            for (int32_t c = 0; c < colliderCount; ++c)
            {
                bool touched = false;
                for (const b2Fixture* fixture : colliders[c]->GetFixtures())
                {
                    b2RayCastInput input{a, to, 1.0f};
                    b2RayCastOutput output;
                    // A Box2D ray that starts inside a circle or polygon reports no hit, so the
                    // point test catches particles that began inside and the ray those that enter
                    // on the way. The fraction of 1 ends the ray at the current position.
                    if (fixture->TestPoint(a) ||
                        fixture->GetShape()->RayCast(&output, input, fixture->GetBody()->GetTransform(), 0))
                    {
                        touched = true;
                        break;
                    }
                }
                if (touched)
                {
                    block.touched[i] = 1;
                    break;
                }
            }
        }
}
