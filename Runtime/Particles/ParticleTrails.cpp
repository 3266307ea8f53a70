/*
 * Ages and extends the trail of each particle in a range: expired points leave at the old end of
 * its ring, then its position joins at the new end if it moved far enough. The rings share one
 * array with the same capacity C per particle, so slot s of particle i is at i * C + s and growing
 * one ring changes C for all. Expiry goes on after death, which is what lets a dead particle kept
 * for its trail finally go.
 */
#include "Runtime/Particles/ParticleTrails.h"

#include <algorithm>

#include "Runtime/Particles/ParticleSystem.h"

namespace
{
constexpr uint32_t kTrailLifetimeSalt = 0x34BBAB1Bu;
constexpr uint32_t kTrailRatioSalt = 0x8ABFF360u;
}  // namespace

void UpdateParticleTrails(ParticleUpdateContext& context, size_t from, float dt)
{
    ParticleStore& store = context.system->GetStore();
    TrailModule& module = context.system->GetModules().trail;
    if (!store.hasTrails)
        return;
    ParticleTrailRing& ring = store.trailPoints;
    if (module.worldSpace != module.recordedWorldSpace)
    {
        // Points of the other space would draw somewhere else.
        ring.Reset();
        module.recordedWorldSpace = module.worldSpace;
    }
    if (from == 0)
        module.trailClock += dt;
    const float T = module.trailClock;
    const size_t count = store.GetCount();
    if (ring.particleCapacity < count)
        ring.Reserve(store.GetCapacity(), -1);
    const uint64_t limit = std::max<uint64_t>(module.maxPointsPerTrail, 4);
    const bool toWorld = module.worldSpace && context.settings->moveWithTransform != 1;
    const Matrix4x4f& localToWorld = context.playback->localToWorld;
    const float minDistance2 = module.minVertexDistance * module.minVertexDistance;
    for (size_t i = from; i < count; ++i)
    {
        const uint32_t seed = store.randomSeed[i];
        const float age = store.agePercent[i];
        float lifetime = module.lifetime.Evaluate(age * 0.01f, RandomFromSeed(seed, kTrailLifetimeSalt));
        if (module.sizeAffectsLifetime)
            lifetime *= store.has3DSize ? std::max(store.sizeX[i], std::max(store.sizeY[i], store.sizeZ[i])) : store.sizeX[i];
        // The lifetime is a share of the particle's own life: 0.5 with an inverse start lifetime
        // of 0.25 (4 s) keeps points for 2 s.
        const float keep = lifetime / store.invStartLifetime[i];
        uint64_t C = ring.pointsPerParticle;
        while (ring.count[i] > 0 && T > ring.points[i * C + ring.start[i]].v[3] + keep)
        {
            ring.start[i] = (ring.start[i] + 1) % C;
            --ring.count[i];
        }
        // Checked after expiry, so dead particles and those the ratio excludes still lose old
        // points. Zero is tested apart because a random value of 0 would pass the comparison.
        if (module.ratio == 0.0f || RandomFromSeed(seed, kTrailRatioSalt) > module.ratio || age >= 100.0f)
            continue;
        Vector3f p(store.positionX[i], store.positionY[i], store.positionZ[i]);
        if (toWorld)
            p = localToWorld.MultiplyPoint3(p);
        if (ring.count[i] > 0)
        {
            const ParticleTrailRing::Point& newest = ring.points[i * C + ring.head[i]];
            const Vector3f d(p.x - newest.v[0], p.y - newest.v[1], p.z - newest.v[2]);
            // Negated so that a NaN distance adds no point either.
            if (!(SqrMagnitude(d) > minDistance2))
                continue;
        }
        if (ring.count[i] == C)
        {
            // With C = 4 and a limit of 10 the rings grow to 8, then to 10. C is read again
            // because the slot indexing depends on it.
            if (C < limit)
            {
                ring.Reserve(ring.particleCapacity, static_cast<int64_t>(std::min(C * 2, limit)));
                C = ring.pointsPerParticle;
            }
            else
            {
                // At the cap the oldest point makes room.
                ring.start[i] = (ring.start[i] + 1) % C;
                --ring.count[i];
            }
        }
        // Expiry that empties a ring leaves start one past head, so the next point lands on start.
        ring.head[i] = (ring.head[i] + 1) % C;
        ParticleTrailRing::Point& point = ring.points[i * C + ring.head[i]];
        point.v[0] = p.x;
        point.v[1] = p.y;
        point.v[2] = p.z;
        point.v[3] = T;
        ++ring.count[i];
    }
}

// Three points give 2 * 3 + 4 = 10 vertices; particles beyond the ring's capacity have no count to
// read.
uint64_t CountTrailVertices(const ParticleStore& store)
{
    if (!store.hasTrails)
        return 0;
    uint64_t vertices = 0;
    for (size_t i = 0; i < store.GetCount() && i < store.trailPoints.particleCapacity; ++i)
        if (const uint64_t n = store.trailPoints.count[i]; n > 0)
            vertices += 2 * n + 4;
    return vertices;
}

bool KeepsDeadParticleForItsTrail(const TrailModule& module, const ParticleStore& store, size_t index)
{
    return module.enabled && !module.dieWithParticles && store.hasTrails &&
           index < store.trailPoints.particleCapacity && store.trailPoints.count[index] > 0;
}
