// The external forces module: the scene's wind zones gathered on the main thread before an
// update, and their pushes and pulls on the particles' velocities inside the update job.
#include <cmath>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ParticleEstimates.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/WindZone.h"

void ExternalForcesModule::GatherWindZones(ParticleWindZones& out, float windTime)
{
    out.clear();
    const WindZoneNode& head = GetWindZoneList();
    // The list is circular and its head carries no zone, so the walk ends on returning to the
    // head. An empty list ends it at once.
    for (const WindZoneNode* node = head.next; node != &head; node = node->next)
    {
        const WindZone& zone = *node->zone;
        const GameObject* go = zone.GetGameObjectPtr();
        const Transform* transform = go != nullptr ? static_cast<const Transform*>(go->GetTransform()) : nullptr;
        const Matrix4x4f m = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        const float a = windTime * 3.14159265358979f * zone.windPulseFrequency;
        ParticleWindZone record;
        record.position = m.GetPosition();
        // The third column is the transform's z axis in world space. It is not normalized, so the
        // transform's scale carries over into directional wind.
        record.forward = Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
        record.mode = zone.mode;
        record.radius = zone.radius;
        // At windTime 0 the three cosines add up to 3, so a magnitude of 0.5 gives a factor of 0.5
        // * 3 * 0.333 + 1 = 1.4995. Their different rates make the pulse uneven.
        record.strength = zone.windMain *
                          (zone.windPulseMagnitude * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f + 1.0f);
        out.push_back(record);
    }
}

void ExternalForcesModule::Update(const ParticleWindZones& zones, const ParticleSystemSettings& settings,
                                  const ParticleSystemPlayback& playback, ParticleStore& store, size_t first, size_t end,
                                  float dt) const
{
    if (zones.empty() || first >= end)
        return;
    const Vector3f centre = (playback.boundsMin + playback.boundsMax) * 0.5f;
    const Vector3f extent = (playback.boundsMax - playback.boundsMin) * 0.5f;
    // Zone positions and directions are brought into the space that the particles are simulated
    // in. The bounds used below have to be in that same space.
    const Matrix4x4f& w = settings.moveWithTransform == 1 ? Matrix4x4f::identity : playback.worldToLocal;
    // Rounds up to a multiple of four, so an end of 10 becomes 12. The store's arrays must have
    // those extra slots, because the loops write to them.
    const size_t stop = (end + 3) & ~size_t(3);
    for (const ParticleWindZone& zone : zones)
    {
        const Vector3f c = w.MultiplyPoint3(zone.position);
        const float s = dt * (zone.strength * multiplier);
        if (zone.mode == 0)
        {
            const Vector3f f = w.MultiplyVector3(zone.forward) * s;
            for (size_t i = first; i < stop; ++i)
            {
                store.velocityX[i] += f.x;
                store.velocityY[i] += f.y;
                store.velocityZ[i] += f.z;
            }
        }
        else if (zone.mode == 1)
        {
            // Skipped unless the zone reaches the box of the last bounds.
            float outside = 0.0f;
            // Sums the squared distance from the zone to the box, axis by axis. With a half extent
            // of 1 and the zone 4 away along x, it is 3 * 3 = 9, so a radius of 3 is skipped and a
            // larger one acts.
            for (int a = 0; a < 3; ++a)
            {
                const float d = std::fmax(std::fabs(c[a] - centre[a]) - extent[a], 0.0f);
                outside += d * d;
            }
            if (!(outside < zone.radius * zone.radius))
                continue;
            // The test above has already ruled out a radius of 0, since no squared distance is
            // below 0.
            const float inverseRadius = ParticleReciprocal(zone.radius);
            for (size_t i = first; i < stop; ++i)
            {
                const float dx = c.x - store.positionX[i], dy = c.y - store.positionY[i], dz = c.z - store.positionZ[i];
                const float q = dx * dx + dy * dy + dz * dz;
                // A particle almost on the zone's centre has no usable direction, and its inverse
                // distance would become huge.
                if (!(q > 0.00001f))
                    continue;
                const float inverse = ParticleRsqrt(q);
                // q * inverse is the distance, so k is its share of the radius, held at 1 beyond
                // it. At half the radius the falloff is 1 - 0.25 = 0.75, and from the radius
                // outwards it is 0.
                const float k = std::fmin(1.0f, std::fmax(0.0f, q * inverse * inverseRadius));
                const float pull = s * (1.0f - k * k) * inverse;
                store.velocityX[i] += dx * pull;
                store.velocityY[i] += dy * pull;
                store.velocityZ[i] += dz * pull;
            }
        }
    }
}
