#pragma once
// Small helpers the physics components share.
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace physx
{
class PxScene;
}

// The transform of a component's game object, or null while it is detached.
inline Transform* PhysicsTransformOf(const Vexra::Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

// The scene a component's new actor goes into, with the component's transform; null (after the
// error "Could not create actor. ..." with the component's instance id) without the scene or a
// transform.
physx::PxScene* SceneForNewActor(const Vexra::Component& component, const Transform*& transform);
