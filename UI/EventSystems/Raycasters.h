#pragma once
// The raycaster registry and the raycasters of scene objects with physics colliders.
//
// - RaycasterRegistry: every enabled raycaster once, in the order of registration (OnEnable
//   registers, OnDisable unregisters).
// - PhysicsRaycaster (menu "Event/Physics Raycaster"): the 3D colliders along the ray from its
//   camera (its object's, else the main camera) through the pointer, within the camera's clip
//   range along the ray (infinite when the ray's z is about 0), on the layers of the camera's
//   culling mask and its own mask, nearest first.
// - Physics2DRaycaster (menu "Event/Physics 2D Raycaster"): the 2D colliders that ray passes,
//   in the query's order, with their sprite renderers' sorting layer and order.
// Both reach the queries through ReflectionMethodCache: without a physics module, or without a
// camera, they append nothing and report nothing.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/CameraClasses.h"
#include "UI/EventSystems/EventData.h"

namespace VexraEngine::EventSystems
{
class RaycasterRegistry final : public System::Object
{
public:
    static void Register(RaycasterBase* raycaster);
    static void Unregister(RaycasterBase* raycaster);
    // The list itself: callers walk it and do not change it.
    static cv::List<RaycasterBase*>* get_All();
    CV_CLASS(RaycasterRegistry, System::Object);
};

class PhysicsRaycaster : public RaycasterBase
{
public:
    Camera* cachedCamera = nullptr;
    int32_t hitMask = -1;

    Camera* get_viewCamera() override;
    // The camera's depth truncated toward zero, 16777215 without a camera.
    int32_t get_cameraOrder();
    int32_t get_hitMask() const { return hitMask; }
    void set_hitMask(int32_t value) { hitMask = value; }
    // The camera's culling mask and the own mask (-1 without a camera).
    int32_t get_effectiveMask();
    // The ray through the pointer and how far along it to look.
    void RayAndReach(PointerData* data, Ray& ray, float& reach);
    // How far along a ray of direction z to look for the camera's clip range: infinite when z is
    // about 0, else |(far - near) / z|.
    static float ReachAlong(float z, float nearClip, float farClip);
    void CastPointer(PointerData* data, cv::List<RaycastResult>* results) override;

    CV_CLASS(PhysicsRaycaster, RaycasterBase, CV_NONSERIALIZED(cachedCamera),
             CV_SERIALIZED(hitMask),
             VEXRA_COMPONENT_MENU("Event/Physics Raycaster", 0));
};

class Physics2DRaycaster final : public PhysicsRaycaster
{
public:
    void CastPointer(PointerData* data, cv::List<RaycastResult>* results) override;
    CV_CLASS(Physics2DRaycaster, PhysicsRaycaster, VEXRA_COMPONENT_MENU("Event/Physics 2D Raycaster", 0));
};
}  // namespace VexraEngine::EventSystems
