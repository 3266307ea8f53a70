#pragma once
// The ray query of the raycast module slot (GetRaycastInterface). This is the least form the
// rendering side needs until the physics module is built: one ray against the colliders of the
// layers in a mask.
//
//     if (IRaycast* raycast = GetRaycastInterface())
//         hit = raycast->Raycast(origin, direction, distance, layerMask);
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Whether a collider on a layer of layerMask lies on the ray within distance; direction is a
    // unit vector.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) = 0;
};
