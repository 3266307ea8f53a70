#pragma once
// The 3D ray-cast service the physics integration publishes through SetRaycastInterface
// (ModuleInterfaces.h): cameras ask it for the object under a ray, lens flares whether anything
// hides them. The 3D physics implements it (PhysXRaycast, Runtime/Physics/PhysicsQueries.h): the
// nearest-hit query, the any-hit query, and the particle system's batch queries (swept spheres in
// packets of four: the closest collider each one touches, or whether it touches any of a list).
//
//     if (IRaycast* raycast = GetRaycastInterface())
//         GameObject* hit = raycast->RaycastClosest(ray, 100.0f, mask);
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Ray.h"

class Collider;
class GameObject;

// Four moving particles, one value per particle in each group: start, end and radius.
struct ParticleCollisionPacket
{
    int32_t index[4];  // the particle's index; entries at or past the particle count are filler
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};
static_assert(sizeof(ParticleCollisionPacket) == 128, "the collision packet is 128 bytes");

// The same groups (the index is not read) and one result per particle: 1 touches a collider, 0 not.
struct ParticleTriggerPacket
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
    int32_t result[4];
};
static_assert(sizeof(ParticleTriggerPacket) == 144, "the trigger packet is 144 bytes");

// One particle's closest hit.
struct ParticleCollisionRecord
{
    int32_t particleIndex;
    Vector3f start;
    Vector3f direction;  // unit direction of the move, (0, 0, 0) for a move shorter than 2.255548e-5
    Vector3f normal;
    Vector3f center;        // the particle's centre at contact
    int32_t colliderID;     // instance id of the collider
    int32_t rigidbodyID;    // of its rigid body, or of the collider when it has none
};
static_assert(sizeof(ParticleCollisionRecord) == 60, "the collision record is 60 bytes");

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The game object of the nearest collider the ray hits within distance on the layers of mask
    // (bit n: layer n), or null. The ray's direction is of unit length.
    virtual GameObject* RaycastClosest(const Ray& ray, float distance, uint32_t layerMask) = 0;
    // Whether a collider on a layer of layerMask lies on the ray within distance; direction is a
    // unit vector. By default the nearest-hit query answers it.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask)
    {
        return RaycastClosest(Ray(origin, direction), distance, layerMask) != nullptr;
    }
    // Appends to out one record per particle (index below particleCount) whose sphere touches a
    // collider on its way from start to end: the nearest one. Candidates are the colliders on the
    // layers of layerMask (those on rigid bodies only with includeDynamic), at most maxShapes of
    // them; triggerInteraction is a QueryTriggerInteraction. A sphere that overlaps a collider at its
    // start counts only with acceptOverlap. By default nothing is found.
    virtual void BatchParticleCollision(const ParticleCollisionPacket* /*packets*/, size_t /*packetCount*/,
                                        size_t /*particleCount*/, std::vector<ParticleCollisionRecord>& /*out*/,
                                        uint32_t /*layerMask*/, bool /*includeDynamic*/, int32_t /*maxShapes*/,
                                        int32_t /*triggerInteraction*/, bool /*acceptOverlap*/)
    {
    }
    // Sets each packet's results: whether the particle's moving sphere touches one of the colliders
    // (active ones with a shape). Packets far from every collider keep their results. By default
    // nothing is set.
    virtual void BatchParticleTrigger(ParticleTriggerPacket* /*packets*/, size_t /*packetCount*/,
                                      Collider* const* /*colliders*/, size_t /*colliderCount*/)
    {
    }
    // The nearest hit of the ray within distance on the layers of mask, with its point, surface
    // normal and game object; false (outputs untouched) when nothing is hit. By default nothing is.
    virtual bool RaycastNearestHit(const Ray& /*ray*/, float /*distance*/, uint32_t /*layerMask*/, Vector3f& /*point*/,
                            Vector3f& /*normal*/, GameObject*& /*hit*/)
    {
        return false;
    }
};
