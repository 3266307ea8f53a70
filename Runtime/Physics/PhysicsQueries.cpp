#include "Runtime/Physics/PhysicsQueries.h"

#include <algorithm>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
constexpr uint32_t kIgnoreRaycastLayerMask = 1u << 2;

// What a query lets through: layers of the mask, and triggers when asked for.
struct CastFilter
{
    uint32_t layerMask;
    bool hitTriggers;
};

bool HitTriggers(QueryTriggerInteraction interaction)
{
    if (interaction == kQueryTriggerIgnore)
        return false;
    if (interaction == kQueryTriggerCollide)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

bool AcceptShape(const physx::PxShape& shape, void* userData)
{
    const auto& filter = *static_cast<const CastFilter*>(userData);
    const uint32_t layer = shape.GetFilterData().word0 & 0xFFu;
    if (layer >= 32 || (filter.layerMask & (1u << layer)) == 0)
        return false;
    return filter.hitTriggers || !shape.IsTrigger();
}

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

bool Cast(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, float maxDistance, bool closestOnly)
{
    std::vector<physx::PxRaycastHit>& hits = RayScratch();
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
    if (!(length > 1e-5f))
        return false;
    direction /= length;
    return true;
}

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
    Cast(ray, layerMask, interaction, maxDistance, false);
    const int32_t written = std::min<int32_t>(count, static_cast<int32_t>(RayScratch().size()));
    for (int32_t i = 0; i < written; ++i)
        hits[i] = ToRaycastHit(RayScratch()[i]);
    return written;
}

const std::vector<Collider*>& Physics::OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask,
                                                     QueryTriggerInteraction interaction)
{
    static std::vector<Collider*> result;
    static std::vector<physx::PxShape*> shapes;
    result.clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return result;
    CastFilter filter{layerMask, HitTriggers(interaction)};
    scene->OverlapSphere(center, radius, &AcceptShape, &filter, shapes);
    for (physx::PxShape* shape : shapes)
        result.push_back(static_cast<Collider*>(shape->userData));
    return result;
}

GameObject* PhysXRaycast::RaycastClosest(const Ray& ray, float distance, uint32_t layerMask)
{
    RaycastHit hit;
    if (!Raycast(ray, layerMask, kQueryTriggerUseGlobal, hit, distance))
        return nullptr;
    return GetHitGameObject(hit);
}

bool PhysXRaycast::Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask)
{
    return Physics::RaycastTest(Ray(origin, direction), layerMask, kQueryTriggerUseGlobal, distance);
}

bool PhysXRaycast::Raycast(const Ray& ray, uint32_t layerMask, QueryTriggerInteraction interaction, RaycastHit& hit,
                           float maxDistance)
{
    return Physics::Raycast(ray, hit, layerMask & ~kIgnoreRaycastLayerMask, interaction, maxDistance);
}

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
