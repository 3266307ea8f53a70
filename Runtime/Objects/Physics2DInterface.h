#pragma once
// The 2D physics module's interface, published in its module slot (GetIPhysics2D,
// Runtime/Core/Modules/ModuleInterfaces.h), as far as the renderers and cameras use it: a sprite
// renderer hands its tiling to the 2D box colliders of its game object, and a camera asks which
// 2D collider a ray meets first.
//
// Runtime/Physics2D's manager (Physics2DManager.h) implements it; the operations with a body
// here are those that callers without the 2D step (fakes in tests) may leave as they are.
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

    // The fixed step of the 2D world (player-loop slot 42) and the per-frame interpolation of the
    // bodies' poses (slot 48).
    virtual void Simulate() {}
    virtual void InterpolatePoses() {}

protected:
    ~IPhysics2D() = default;
};
