#pragma once
// The scene queries of the 3D physics: rays (nearest hit, any hit, every hit, hits into a caller's
// array) and sphere overlaps, over the module's scene. Each takes the ray as origin and unit
// direction; the script bindings normalise the direction first and query nothing when its length
// is 1e-5 or less (NormalizeQueryDirection).
//
//     RaycastHit hit;
//     if (Physics::Raycast(Ray(origin, dir), hit, mask, kQueryTriggerUseGlobal, 100.0f))
//         Collider* collider = hit.collider;
//
// A trigger is hit when the interaction is kQueryTriggerCollide, or kQueryTriggerUseGlobal with the
// physics manager's "m_QueriesHitTriggers" on (its default, also when no manager exists). A ray that
// starts inside a shape does not hit it; an overlap sphere does report it. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Modules/IRaycast.h"

class Collider;
namespace physx
{
class PxShape;
struct PxTransform;
}  // namespace physx

enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// The 48-byte hit record, the same in native lists and for scripts.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;  // -1: boxes and spheres have no faces
    float distance;
    Vector2f barycentricCoordinate;
    Collider* collider;
};
static_assert(sizeof(RaycastHit) == 48, "the hit record is 48 bytes");

// Divides direction by its length; false (direction unchanged) when the length is 1e-5 or less.
bool NormalizeQueryDirection(Vector3f& direction);

namespace Physics
{
bool Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance);
bool RaycastTest(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance);
// Every hit, nearest first.
const std::vector<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction,
                                          float maxDistance);
// Writes at most count hits (nearest first) into hits; returns how many were written.
int32_t RaycastNonAlloc(const Ray& ray, RaycastHit* hits, int32_t count, uint32_t layerMask,
                        QueryTriggerInteraction interaction, float maxDistance);
// The nearest hit of the ray on collider's own shape alone (its layer and trigger flag do not
// matter); false when it has no shape or the ray misses it.
bool RaycastCollider(const Collider& collider, const Ray& ray, RaycastHit& hit, float maxDistance);
// The colliders whose shapes overlap the sphere.
const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask,
                                            QueryTriggerInteraction interaction);
// The colliders whose shapes overlap the box (centre, half extents, rotation).
const std::vector<Collider*>& OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                                         uint32_t layerMask, QueryTriggerInteraction interaction);
}  // namespace Physics

// The ray-cast interface the module publishes (GetRaycastInterface).
class PhysXRaycast final : public IRaycast
{
public:
    GameObject* RaycastClosest(const Ray& ray, float distance, uint32_t layerMask) override;
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) override;
    // The camera's mouse-event ray: the nearest hit, layer 2 (ignore ray cast) always skipped.
    bool Raycast(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, RaycastHit& hit, float maxDistance);
    void RaycastAllAppend(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction,
                          std::vector<RaycastHit>& out, float maxDistance);
    GameObject* GetHitGameObject(const RaycastHit& hit) const;
    // The particle queries: one walk over the scene gathers the
    // candidate shapes, then each particle's sphere is swept against the candidates its box touches.
    void BatchParticleCollision(const ParticleCollisionPacket* packets, size_t packetCount, size_t particleCount,
                                std::vector<ParticleCollisionRecord>& out, uint32_t layerMask, bool includeDynamic,
                                int32_t maxShapes, int32_t triggerInteraction, bool acceptOverlap) override;
    void BatchParticleTrigger(ParticleTriggerPacket* packets, size_t packetCount, Collider* const* colliders,
                              size_t colliderCount) override;
};

// The sweep of a sphere (centre start, radius) along a unit direction for length against one box or
// sphere shape at pose. A sphere that overlaps the shape at its start hits at distance -depth (the
// penetration), at the shape's surface point nearest the centre; otherwise the hit is the first
// touch within length: distance along the move, contact point on the shape and the shape's normal
// there.
struct SphereSweepHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
};
bool SweepSphereAgainstShape(const physx::PxShape& shape, const physx::PxTransform& pose, const Vector3f& start,
                             const Vector3f& direction, float length, float radius, SphereSweepHit& hit);
