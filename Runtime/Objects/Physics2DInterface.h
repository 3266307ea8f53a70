#pragma once
// The 2D physics module's interface, published in its module slot (GetIPhysics2D,
// Runtime/Core/Modules/ModuleInterfaces.h), as far as the renderers and cameras use it: a sprite
// renderer hands its tiling to the 2D box colliders of its game object, and a camera asks which
// 2D collider a ray meets first.
//
// The least form until 2D physics (its manager, world, bodies and colliders) is built: nothing in
// the engine installs an implementation yet, so the renderers' calls are skipped (tests install
// fakes). The 2D physics module completes this class in place with the rest of its interface.
#include <cstdint>

class GameObject;
struct Ray;
struct SpriteTilingProperty;   // Runtime/Graphics/SpriteTiling.h

class IPhysics2D
{
public:
    // A sprite renderer on gameObject made new geometry for its sprite (draw mode, size, sprite
    // or tiling settings changed). The box colliders there keep a copy of tiling and compare it
    // with SpriteTilingPropertiesDiffer; when it changed and their auto-tiling applies (sliced or
    // tiled mode) they take the outline of their box over the renderer's sections
    // (ScheduleBoxTilingJob, Runtime/Graphics/SpriteBoxTiling.h, waited on at once), otherwise
    // their plain four-point box. Main thread; tiling lives for the call only.
    virtual void SpriteTilingChanged(GameObject& gameObject, const SpriteTilingProperty& tiling) = 0;

    // The game object of the first 2D collider (nearest along the ray) that a 3D ray meets within
    // distance on the layers of layerMask (bit n: layer n), or null. The ray's direction is of
    // unit length. Main thread.
    virtual GameObject* GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) = 0;

protected:
    ~IPhysics2D() = default;
};
