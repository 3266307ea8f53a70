#pragma once
// The collision module's step: particles bounce off up to six planes or off the colliders of the
// 3D or 2D physics scene, lose lifetime, die when too slow or too fast, start their collision
// sub-emitters and leave events for "OnParticleCollision".
//
//     PrepareCollisionPlanes(system, context);      // main thread, before the update job
//     CollisionPlanesToSimulationSpace(context);    // in the job, once at the start of the update
//     UpdateParticleCollisions(context, from, dt);  // in the job, after each step's integration
//     SendParticleCollisionMessages(system);        // main thread, after the job finished
//
// World collision casts swept spheres over the step in packets of four through IRaycast (3D) or
// IPhysics2D (2D). At quality High every particle casts every step; at Medium and Low only a window
// of the particles within the system's share of the frame's ray budget casts, and the others reuse
// the planes the module's ParticleCollisionCache keeps per cell and signed axis (the response then
// checks that the particle's path in the step really crosses the cached plane).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

class ParticleStore;
class ParticleSystem;
struct ParticleCollisionPlane;
struct ParticleUpdateContext;

// One collision found in a step.
struct ParticleCollisionHit
{
    int32_t index;
    Vector3f start;   // planes: the particle's position; world: the ray's start (world space)
    Vector3f vector;  // planes: the total velocity; world: the ray's direction (world space)
    Vector3f normal;  // simulation space
    Vector3f point;   // simulation space: the particle's centre at contact
    int32_t colliderID;
    int32_t bodyID;
};

// Main thread: the planes of an enabled plane-type module that resolve to live Transforms, in slot
// order, into context.collisionPlanes (world space); makes the cache of a world-type module at
// quality Medium or Low.
void PrepareCollisionPlanes(ParticleSystem& system, ParticleUpdateContext& context);
// The prepared planes into the space of a system that does not simulate in world space.
void CollisionPlanesToSimulationSpace(ParticleUpdateContext& context);
// The stage: finds the collisions of particles from..count in the step of dt and applies them.
void UpdateParticleCollisions(ParticleUpdateContext& context, size_t from, float dt);
// Appends a record for each particle from `from` on that lies within its radius (size x
// radiusFactor) of a plane it does not move along: against the first such plane in order.
void CollideParticlesWithPlanes(const ParticleStore& store, const ParticleCollisionPlane* planes, size_t planeCount,
                                size_t from, float radiusFactor, dynamic_array<ParticleCollisionHit>& out);
// "OnParticleCollision" for each run of the system's events with one body (sorted, id 0 skipped):
// to the system's game object with the body's, and to the body's with the system's.
void SendParticleCollisionMessages(ParticleSystem& system);
