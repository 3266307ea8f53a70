#pragma once
// The 2D physics module's interface, published in its module slot (GetIPhysics2D,
// Runtime/Core/Modules/ModuleInterfaces.h), as far as the renderers, cameras and particle systems
// use it: a sprite renderer hands its tiling to the 2D box colliders of its game object, a camera
// asks which 2D collider a ray meets first, and a particle system's collision and trigger modules
// test its particles against the 2D colliders.
//
// Runtime/Physics2D's manager (Physics2DManager.h) implements it; the operations with a body
// here are those that callers without the 2D step (fakes in tests) may leave as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider2D;
class GameObject;
namespace System
{
class Object;
}
class Rigidbody2D;
struct Ray;
struct SpriteTilingProperty;   // Runtime/Graphics/SpriteTiling.h

// Four particles as the particle system stores them; entries whose index is at or above the
// particle count are unused.
struct ParticleBlock2D
{
    int32_t index[4];
    float previousX[4], previousY[4], previousZ[4];
    float currentX[4], currentY[4], currentZ[4];
    float radius[4];
};

// The same with a result flag per entry (set to 1 for a particle that touches a collider).
struct TriggerParticleBlock2D
{
    ParticleBlock2D particles;
    int32_t touched[4];
};
static_assert(sizeof(TriggerParticleBlock2D) == 36 * 4, "36 four-byte values");

// Where a particle's sweep first touches a 2D collider.
struct ParticleCollision2D
{
    int32_t particleIndex;
    Vector3f start;         // the previous position
    Vector3f direction;     // of travel in x and y, unit length (zero for a particle at rest)
    Vector3f normal;        // from the collider towards the particle
    Vector2f contact;       // the particle's centre at the impact, pushed out of the collider
    float contactZ;         // the previous z
    int32_t colliderID;
    int32_t bodyID;         // the rigid body holding the collider's fixtures, else the collider
};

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

    // The particle system's operations (Runtime/Physics2D/ParticleQuery2D.h gives the rules).
    // Its collision module: a record for each particle whose sweep touches a collider on the
    // layers of layerMask, against the first one (at most capacity fixtures considered).
    virtual void IntersectParticles(const ParticleBlock2D* /*blocks*/, size_t /*blockCount*/,
                                    uint32_t /*particleCount*/, std::vector<ParticleCollision2D>& /*records*/,
                                    int32_t /*layerMask*/, int32_t /*capacity*/)
    {
    }
    // Its trigger module: the colliders of the game objects (or components) with the instance
    // ids, in order (the count written), and the particles a collider holds or whose paths cross one.
    virtual int32_t GetCollidersFromInstanceIDs(const int32_t* /*instanceIDs*/, Collider2D** /*colliders*/,
                                                int32_t /*count*/)
    {
        return 0;
    }
    virtual void TestParticlesInColliders(TriggerParticleBlock2D* /*blocks*/, size_t /*blockCount*/,
                                          Collider2D* const* /*colliders*/, int32_t /*colliderCount*/)
    {
    }
    // What a particle system that inherits its body's velocity asks of a 2D body.
    virtual Vector2f GetRigidbodyVelocity(const Rigidbody2D& /*body*/) { return Vector2f(0, 0); }
    virtual bool IsRigidbodyKinematic(const Rigidbody2D& /*body*/) { return false; }

    // The managed "Collision2D" argument of a 2D collision message from the listener's record (the
    // message's data, Runtime/Physics2D/CollisionListener2D.h) as its receiver sees it; null when
    // the module makes none (the message is then not delivered to scripts). Main thread.
    virtual System::Object* ConvertCollisionToScripting(const void* /*record*/) { return nullptr; }

protected:
    ~IPhysics2D() = default;
};
