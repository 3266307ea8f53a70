#pragma once
// The 3D ray-cast service the physics integration publishes through SetRaycastInterface
// (ModuleInterfaces.h), which cameras ask for the object under a ray. This is the least form until
// the physics integration is built: only the nearest-hit query; its particle collision and trigger
// queries come with it.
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
};
