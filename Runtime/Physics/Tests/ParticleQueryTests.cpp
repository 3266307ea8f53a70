// The particle batch queries: swept spheres in packets of four against box and sphere colliders,
// checked against the analytic first touch (faces, edges, overlaps at the start), the choice of the
// nearer collider, what is never a candidate, and the trigger results; then a thousand particles
// over a grid of boxes against a brute-force search of the first touch.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace ParticleQueryTesting
{
namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct Particle
{
    Vector3f start, end;
    float radius;
};

// Packs the particles four to a packet; the last packet is completed with filler entries whose
// index is the particle count.
template <class Packet>
std::vector<Packet> Pack(const std::vector<Particle>& particles)
{
    std::vector<Packet> packets((particles.size() + 3) / 4);
    for (size_t i = 0; i < packets.size() * 4; ++i)
    {
        const Particle p = i < particles.size() ? particles[i] : particles.back();
        Packet& packet = packets[i / 4];
        const size_t k = i % 4;
        packet.index[k] = static_cast<int32_t>(std::min(i, particles.size()));
        packet.startX[k] = p.start.x, packet.startY[k] = p.start.y, packet.startZ[k] = p.start.z;
        packet.endX[k] = p.end.x, packet.endY[k] = p.end.y, packet.endZ[k] = p.end.z;
        packet.radius[k] = p.radius;
    }
    return packets;
}

class ParticleQueryTest : public PhysicsTest
{
protected:
    PhysXRaycast& Raycast() { return *static_cast<PhysXRaycast*>(GetRaycastInterface()); }
    std::vector<ParticleCollisionRecord> Collide(const std::vector<Particle>& particles, bool acceptOverlap = false,
                                                 int32_t maxShapes = 64, bool includeDynamic = true,
                                                 uint32_t layerMask = kAllLayers)
    {
        const std::vector<ParticleCollisionPacket> packets = Pack<ParticleCollisionPacket>(particles);
        std::vector<ParticleCollisionRecord> records;
        Raycast().BatchParticleCollision(packets.data(), packets.size(), particles.size(), records, layerMask,
                                         includeDynamic, maxShapes, kQueryTriggerUseGlobal, acceptOverlap);
        return records;
    }
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ParticleQueryTest, ASweptSphereStopsAtTheFirstTouchOfAFaceAnEdgeOrASphere)
{
    BoxCollider& box = Add<BoxCollider>("Box", Vector3f(0, 0, 0));
    SphereCollider& ball = Add<SphereCollider>("Ball", Vector3f(0, 0, 10));
    const float edge = std::sqrt(0.25f * 0.25f - 0.1f * 0.1f);
    struct Case
    {
        Particle particle;
        bool acceptOverlap;
        bool hits;
        Collider* collider;
        Vector3f normal;
        Vector3f center;
    };
    const Case cases[] = {
        // Face: stops 0.25 short of x = -0.5.
        {{{-3, 0, 0}, {3, 0, 0}, 0.25f}, false, true, &box, {-1, 0, 0}, {-0.75f, 0, 0}},
        // Top edge passed 0.1 above: the sphere touches the edge at x = -0.5 - sqrt(0.25^2 - 0.1^2).
        {{{-3, 0.6f, 0}, {3, 0.6f, 0}, 0.25f}, false, true, &box, Vector3f(-edge, 0.1f, 0) / 0.25f,
         {-0.5f - edge, 0.6f, 0}},
        // Too high over the edge, and too short to reach the face: nothing.
        {{{-3, 0.8f, 0}, {3, 0.8f, 0}, 0.25f}, false, false, nullptr, {}, {}},
        {{{-3, 0, 0}, {-0.8f, 0, 0}, 0.25f}, false, false, nullptr, {}, {}},
        // Overlapping at the start: only with accept-overlap, the normal from the surface to the centre.
        {{{0.6f, 0, 0}, {3, 0, 0}, 0.25f}, false, false, nullptr, {}, {}},
        {{{0.6f, 0, 0}, {3, 0, 0}, 0.25f}, true, true, &box, {1, 0, 0}, {0.75f, 0, 0}},
        // A sphere of radius 0.5 (scale 1): centres meet at 0.5 + 0.2.
        {{{0, 0, 7}, {0, 0, 12}, 0.2f}, false, true, &ball, {0, 0, -1}, {0, 0, 9.3f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.particle.start.x << "," << c.particle.start.y << " overlap "
                                        << c.acceptOverlap);
        const std::vector<ParticleCollisionRecord> records = Collide({c.particle}, c.acceptOverlap);
        ASSERT_EQ(records.size(), c.hits ? 1u : 0u);
        if (!c.hits)
            continue;
        const ParticleCollisionRecord& r = records[0];
        EXPECT_EQ(r.particleIndex, 0);
        EXPECT_EQ(r.colliderID, c.collider->GetInstanceID());
        EXPECT_EQ(r.rigidbodyID, c.collider->GetInstanceID());
        ExpectNear(r.start, c.particle.start, 0);
        ExpectNear(r.direction, Normalize(c.particle.end - c.particle.start), 1e-6f);
        ExpectNear(r.normal, c.normal, 1e-5f);
        ExpectNear(r.center, c.center, 1e-5f);
    }
}

TEST_F(ParticleQueryTest, TheNearerColliderWinsAndTriggersFillerAndBodiesAreLeftOutAsAsked)
{
    Add<BoxCollider>("Far", Vector3f(6, 0, 0));
    BoxCollider& near = Add<BoxCollider>("Near", Vector3f(3, 0, 0));
    Add<BoxCollider>("Zone", Vector3f(1, 0, 0)).SetIsTrigger(true);
    GameObject& body = Make("Body", {"Rigidbody", "SphereCollider"}, Vector3f(0, 5, 0));
    const Particle along{{0, 0, 0}, {10, 0, 0}, 0.1f};
    const Particle down{{0, 8, 0}, {0, 0, 0}, 0.1f};

    // The trigger at x = 1 is passed through; the nearer box is the one named.
    std::vector<ParticleCollisionRecord> records = Collide({along});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].colliderID, near.GetInstanceID());
    EXPECT_NEAR(records[0].center.x, 2.4f, 1e-5f);

    // The body's sphere names its rigid body; without the dynamic actors it is not a candidate.
    records = Collide({down});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].colliderID, body.QueryComponent<SphereCollider>()->GetInstanceID());
    EXPECT_EQ(records[0].rigidbodyID, body.QueryComponent<Rigidbody>()->GetInstanceID());
    EXPECT_TRUE(Collide({down}, false, 64, false).empty());

    // Three particles: the packet's fourth entry is filler (its copy of the last one) and adds nothing.
    records = Collide({along, down, along});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].particleIndex, 2);

    // No room for candidates: no records at all; room for one: the first in scene order only.
    EXPECT_TRUE(Collide({along, down}, true, 0).empty());
    records = Collide({along}, false, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].center.x, 5.4f, 1e-5f);

    // A layer outside the mask is not a candidate.
    near.GetGameObject().SetLayer(3);
    near.LayerChanged();
    records = Collide({along}, false, 64, true, ~(1u << 3));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].center.x, 5.4f, 1e-5f);
    EXPECT_NEAR(Collide({along}, false, 64, true, 1u << 3).at(0).center.x, 2.4f, 1e-5f);
}

TEST_F(ParticleQueryTest, PacketsThatAreNotFiniteFindNothingAndLeaveTheirResults)
{
    BoxCollider& box = Add<BoxCollider>("Box", Vector3f(0, 0, 0));
    const Particle along{{-3, 0, 0}, {3, 0, 0}, 0.25f};
    for (const Particle bad : {Particle{{NAN, 0, 0}, {3, 0, 0}, 0.25f}, Particle{{-3, 0, 0}, {INFINITY, 0, 0}, 0.25f},
                               Particle{{-3, 0, 0}, {3, 0, 0}, NAN}})
    {
        EXPECT_TRUE(Collide({along, bad}).empty());
        std::vector<ParticleTriggerPacket> packets = Pack<ParticleTriggerPacket>({along, bad});
        std::fill(std::begin(packets[0].result), std::end(packets[0].result), -7);
        Collider* const list[] = {&box};
        Raycast().BatchParticleTrigger(packets.data(), 1, list, 1);
        EXPECT_EQ(packets[0].result[0], -7);
    }
    EXPECT_EQ(Collide({along}).size(), 1u);
}

TEST_F(ParticleQueryTest, TriggerResultsTellWhichParticlesTouchTheListedColliders)
{
    BoxCollider& zone = Add<BoxCollider>("Zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    zone.SetIsTrigger(true);
    SphereCollider& ball = Add<SphereCollider>("Ball", Vector3f(5, 0, 0));
    BoxCollider& hidden = Add<BoxCollider>("Hidden", Vector3f(0, 5, 0));
    hidden.GetGameObject().Deactivate();
    struct Case
    {
        Particle particle;
        int32_t result;
    };
    const Case cases[] = {
        {{{-3, 0, 0}, {-1.2f, 0, 0}, 0.25f}, 1},   // reaches the zone's face at -1
        {{{-3, 0, 0}, {-1.3f, 0, 0}, 0.25f}, 0},   // stops short of it
        {{{0, 0, 0}, {0, 0, 0}, 0.1f}, 1},         // resting inside counts
        {{{5, 2, 0}, {5, -2, 0}, 0.1f}, 1},        // through the ball
        {{{4, 0.58f, -1.5f}, {6, 0.58f, 0.5f}, 0.1f}, 0},  // past the ball (its bounds are crossed)
        {{{0, 5, 0}, {0, 5.1f, 0}, 0.1f}, 0},      // inside the inactive box
    };
    std::vector<Particle> particles;
    for (const Case& c : cases)
        particles.push_back(c.particle);
    std::vector<ParticleTriggerPacket> packets = Pack<ParticleTriggerPacket>(particles);
    for (ParticleTriggerPacket& packet : packets)
        std::fill(std::begin(packet.result), std::end(packet.result), -7);
    Collider* const list[] = {&zone, &ball, &hidden};
    Raycast().BatchParticleTrigger(packets.data(), packets.size(), list, 3);
    for (size_t i = 0; i < particles.size(); ++i)
        EXPECT_EQ(packets[i / 4].result[i % 4], cases[i].result) << "case " << i;

    // Only the inactive box listed, or a packet far from every collider: no result is written.
    std::fill(std::begin(packets[1].result), std::end(packets[1].result), -7);
    Raycast().BatchParticleTrigger(&packets[1], 1, &list[2], 1);
    EXPECT_EQ(packets[1].result[1], -7);
    std::vector<ParticleTriggerPacket> far = Pack<ParticleTriggerPacket>({{{3, 1.2f, 0}, {7, 1.2f, 0}, 0.1f}});
    std::fill(std::begin(far[0].result), std::end(far[0].result), -7);
    Raycast().BatchParticleTrigger(far.data(), 1, list, 3);
    EXPECT_EQ(far[0].result[0], -7);
}

// The brute-force first touch of a sphere moving from o along d (unit) for length against the
// box of half extents e at (p, q): the distance from the centre to the box is convex along the
// move, so its minimum is found by ternary search and the first touch by bisection before it.
struct BruteHit
{
    bool hit = false;
    Vector3f center, contact;
};
BruteHit BruteForceSweep(const Vector3f& p, const Quaternionf& q, const Vector3f& e, const Vector3f& o,
                         const Vector3f& d, float length, float radius)
{
    const Quaternionf inverse = Conjugate(q);
    auto local = [&](double t) { return RotateVectorByQuat(inverse, o + d * static_cast<float>(t) - p); };
    auto gap = [&](double t) {
        const Vector3f c = local(t);
        double sum = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const double out = std::max(0.0, std::fabs(static_cast<double>(c[axis])) - e[axis]);
            sum += out * out;
        }
        return std::sqrt(sum) - radius;
    };
    BruteHit result;
    double lo = 0, hi = length;
    for (int i = 0; i < 80; ++i)
    {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        (gap(a) < gap(b) ? hi : lo) = (gap(a) < gap(b) ? b : a);
    }
    double touch = lo;
    if (gap(touch) > 0)
        return result;
    if (gap(0) <= 0)
        return result;  // overlapping at the start: not generated below
    double before = 0;
    for (int i = 0; i < 50; ++i)
    {
        const double mid = (before + touch) / 2;
        (gap(mid) > 0 ? before : touch) = mid;
    }
    result.hit = true;
    result.center = o + d * static_cast<float>(touch);
    const Vector3f c = local(touch);
    const Vector3f clamped(std::clamp(c.x, -e.x, e.x), std::clamp(c.y, -e.y, e.y), std::clamp(c.z, -e.z, e.z));
    result.contact = p + RotateVectorByQuat(q, clamped);
    return result;
}

TEST_F(ParticleQueryTest, AThousandSweptSpheresOverAGridOfBoxesAgreeWithABruteForceSearch)
{
    struct GridBox
    {
        Collider* collider;
        Vector3f position;
        Quaternionf rotation;
    };
    const Vector3f half(0.5f, 0.5f, 0.5f);
    std::vector<GridBox> grid;
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 5; ++z)
        {
            const Vector3f position(x * 3.0f, 0, z * 3.0f);
            BoxCollider& box = Add<BoxCollider>("Cell", position);
            Quaternionf rotation = Quaternionf::identity;
            if ((x + z) % 2 == 1)
            {
                const float angle = 0.3f * (x + 1) + 0.1f * z;
                rotation = Normalize(Quaternionf(0.3f * std::sin(angle), std::sin(angle), 0, std::cos(angle)));
                TransformOf(box.GetGameObject()).SetRotation(rotation);
                box.TransformChanged();
            }
            grid.push_back({&box, position, rotation});
        }

    uint32_t seed = 12345;
    auto random = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<Particle> particles;
    while (particles.size() < 1000)
    {
        Particle p;
        p.start = Vector3f(random(-1.5f, 13.5f), random(-1.5f, 1.5f), random(-1.5f, 13.5f));
        p.end = p.start + Vector3f(random(-4, 4), random(-1, 1), random(-4, 4));
        p.radius = random(0.02f, 0.3f);
        bool clear = true;
        for (const GridBox& box : grid)
            clear = clear && Magnitude(p.start - box.position) > 0.87f + p.radius;
        if (clear)  // starts clear of every box, so every hit is a moving one
            particles.push_back(p);
    }

    const std::vector<ParticleCollisionRecord> records = Collide(particles);
    size_t next = 0, hits = 0;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const Particle& p = particles[i];
        const float length = Magnitude(p.end - p.start);
        const Vector3f d = (p.end - p.start) / length;
        BruteHit best;
        float bestD2 = INFINITY;
        const Collider* bestCollider = nullptr;
        for (const GridBox& box : grid)
        {
            // Boxes beyond the reach of the moving sphere (segment to centre farther than the box's
            // half diagonal plus the radius) are not searched.
            const float along = std::clamp(Dot(box.position - p.start, d), 0.0f, length);
            if (Magnitude(p.start + d * along - box.position) > 0.87f + p.radius)
                continue;
            const BruteHit hit = BruteForceSweep(box.position, box.rotation, half, p.start, d, length, p.radius);
            if (hit.hit && SqrMagnitude(p.start - hit.contact) < bestD2)
            {
                best = hit;
                bestD2 = SqrMagnitude(p.start - hit.contact);
                bestCollider = box.collider;
            }
        }
        const bool recorded = next < records.size() && records[next].particleIndex == static_cast<int32_t>(i);
        ASSERT_EQ(recorded, best.hit) << "particle " << i;
        if (!recorded)
            continue;
        ++hits;
        const ParticleCollisionRecord& r = records[next++];
        SCOPED_TRACE(testing::Message() << "particle " << i);
        EXPECT_EQ(r.colliderID, bestCollider->GetInstanceID());
        ExpectNear(r.center - r.normal * (p.radius + 1e-6f), best.contact, 1e-4f);
        ExpectNear(r.center, best.center, 1e-4f);
    }
    EXPECT_EQ(next, records.size());
    EXPECT_GT(hits, 100u);  // the sample reaches the boxes often enough to mean something
}
}  // namespace
}  // namespace ParticleQueryTesting
