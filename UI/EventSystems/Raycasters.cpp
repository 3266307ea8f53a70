// The raycaster registry and the physics raycasters.
#include <cmath>

#include "UI/Core/ReflectionMethodCache.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexraEngine::EventSystems
{
namespace
{
// Keeps the shared list of raycasters and turns a pointer position into hits on physics colliders.
// Both casts take the same path: find the camera, build the ray and its reach, run a query held by
// ReflectionMethodCache, then append one RaycastResult for each hit. They differ in order and
// distance: 3D hits are sorted by the distance the query reports, while 2D hits keep the query's
// order and are measured from the camera's position. Neither cast clears the caller's list.
struct RegistrySlot
{
    cv::List<RaycasterBase*>* all = nullptr;
};
}  // namespace

cv::List<RaycasterBase*>* RaycasterRegistry::get_All()
{
    RegistrySlot& slot = cv::Statics<RegistrySlot>();
    // Creating the list on first request means callers never get null, even before anything has
    // registered.
    if (slot.all == nullptr)
        slot.all = cv::New<cv::List<RaycasterBase*>>();
    return slot.all;
}

void RaycasterRegistry::Register(RaycasterBase* raycaster)
{
    cv::List<RaycasterBase*>* all = get_All();
    // Registering twice leaves one entry, so a single Unregister is enough to take the raycaster
    // out.
    if (!all->Contains(raycaster))
        all->Add(raycaster);
}

void RaycasterRegistry::Unregister(RaycasterBase* raycaster)
{
    get_All()->Remove(raycaster);
}

Camera* PhysicsRaycaster::get_viewCamera()
{
    // The lookup repeats on each call while no camera is cached. The main camera used as a
    // fallback is not stored, so a change of main camera shows at the next call.
    if (cv::Ref<Camera>(cachedCamera) == nullptr)
        cachedCamera = GetComponent<Camera>();
    if (cv::Ref<Camera>(cachedCamera) != nullptr)
        return cachedCamera;
    return Camera::get_main();
}

int32_t PhysicsRaycaster::get_cameraOrder()
{
    Camera* camera = get_viewCamera();
    return cv::Ref<Camera>(camera) != nullptr ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_effectiveMask()
{
    Camera* camera = get_viewCamera();
    // A layer must be in both masks: 0111 and 0101 give 0101. The default hitMask of -1 leaves the
    // camera's mask as it is.
    return cv::Ref<Camera>(camera) != nullptr ? (camera->get_cullingMask() & hitMask) : -1;
}

void PhysicsRaycaster::RayAndReach(PointerData* data, Ray& ray, float& reach)
{
    Camera* camera = get_viewCamera();
    // The camera is used unchecked here, so a caller must first make sure there is one, as both
    // CastPointer methods do.
    ray = camera->ScreenPointToRay(Vector3f(data->pointerPosition.x, data->pointerPosition.y, 0.0f));
    reach = ReachAlong(ray.GetDirection().z, camera->get_nearClipPlane(), camera->get_farClipPlane());
}

float PhysicsRaycaster::ReachAlong(float z, float nearClip, float farClip)
{
    if (Mathf::Approximately(z, 0.0f))
        return std::numeric_limits<float>::infinity();
    // A slanted ray needs more length to cover the same depth: a clip range of 1000 with z 0.5 or
    // -0.5 gives 2000.
    return std::fabs((farClip - nearClip) / z);
}

void PhysicsRaycaster::CastPointer(PointerData* data, cv::List<RaycastResult>* results)
{
    if (cv::Ref<Camera>(get_viewCamera()) == nullptr)
        return;
    Ray ray;
    float reach = 0.0f;
    RayAndReach(data, ray, reach);
    UI::ReflectionMethodCache* cache = UI::ReflectionMethodCache::Instance();
    if (cache->rayHitAll3D == nullptr)
        return;
    cv::Array<RaycastHit>* hits = cache->rayHitAll3D->Invoke(ray, reach, get_effectiveMask());
    if (hits == nullptr)
        return;
    const int32_t count = hits->Length();
    // Sorting comes before the loop because the order of appending sets resultIndex. Hits at equal
    // distance may come out in either order.
    if (count > 1)
        std::sort(hits->begin(), hits->end(), [](const RaycastHit& a, const RaycastHit& b) {
            return a.get_distance() < b.get_distance();
        });
    for (int32_t i = 0; i < count; ++i)
    {
        const RaycastHit& hit = (*hits)[i];
        RaycastResult result;
        result.m_GameObject = hit.get_collider()->get_gameObject();
        result.raycaster = this;
        result.hitDistance = hit.get_distance();
        // The index continues from what the list already holds: after three earlier results, the
        // first hit here gets 3.
        result.resultIndex = static_cast<float>(results->get_Count());
        result.worldPosition = hit.get_point();
        result.worldNormal = hit.get_normal();
        result.screenPoint = data->pointerPosition;
        results->Add(result);
    }
}

void Physics2DRaycaster::CastPointer(PointerData* data, cv::List<RaycastResult>* results)
{
    Camera* camera = get_viewCamera();
    if (cv::Ref<Camera>(camera) == nullptr)
        return;
    Ray ray;
    float reach = 0.0f;
    RayAndReach(data, ray, reach);
    UI::ReflectionMethodCache* cache = UI::ReflectionMethodCache::Instance();
    if (cache->rayIntersectAll2D == nullptr)
        return;
    cv::Array<RaycastHit2D>* hits = cache->rayIntersectAll2D->Invoke(ray, reach, get_effectiveMask());
    if (hits == nullptr)
        return;
    const Vector3f eye = camera->get_transform()->get_position();
    for (int32_t i = 0; i < hits->Length(); ++i)
    {
        const RaycastHit2D& hit = (*hits)[i];
        GameObject* object = hit.get_collider()->get_gameObject();
        SpriteRenderer* sprite = object->GetComponent<SpriteRenderer>();
        const Vector2f point = hit.get_point();
        const Vector2f normal = hit.get_normal();
        RaycastResult result;
        result.m_GameObject = object;
        result.raycaster = this;
        // The hit is placed on the plane z = 0: from an eye at (0, 0, -12), a hit at (3, 4) is 13
        // away.
        result.hitDistance = Vector3::Distance(eye, Vector3f(point.x, point.y, 0.0f));
        result.resultIndex = static_cast<float>(results->get_Count());
        // Only a sprite renderer on the collider's own object counts; without one, layer and order
        // are both 0.
        result.sortLayer = cv::Ref<SpriteRenderer>(sprite) != nullptr ? sprite->get_sortingLayerID() : 0;
        result.sortRank = cv::Ref<SpriteRenderer>(sprite) != nullptr ? sprite->get_sortingOrder() : 0;
        result.worldPosition = Vector3f(point.x, point.y, 0.0f);
        result.worldNormal = Vector3f(normal.x, normal.y, 0.0f);
        result.screenPoint = data->pointerPosition;
        results->Add(result);
    }
}
}  // namespace VexraEngine::EventSystems
