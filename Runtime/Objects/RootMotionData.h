#pragma once
// The data of "OnAnimatorMoveBuiltin": the root motion an animator hands to the rigid body of its
// game object. The first body that applies it sets applied; a receiver that finds it set does
// nothing. The record lives for the message only.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct RootMotionData
{
    Vector3f positionDelta = Vector3f(0, 0, 0);   // world space, over the current frame
    Quaternionf rotation = Quaternionf::identity;  // the world rotation the root should take
    float gravityWeight = 0.0f;                    // 1: gravity acts fully; 0: the motion replaces it
    bool applied = false;
};
