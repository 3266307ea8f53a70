#pragma once
// The 3D ray-cast service the physics integration publishes through SetRaycastInterface
// (ModuleInterfaces.h): cameras ask it for the object under a ray, lens flares whether anything
// hides them. The 3D physics implements it (PhysXRaycast, Runtime/Physics/PhysicsQueries.h): the
// nearest-hit query and the any-hit query; the particle collision and trigger queries are not
// part of it yet.
//
//     if (IRaycast* raycast = GetRaycastInterface())
//         GameObject* hit = raycast->RaycastClosest(ray, 100.0f, mask);
#include <cstdint>

#include "Runtime/Core/Math/Ray.h"

class GameObject;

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
};
