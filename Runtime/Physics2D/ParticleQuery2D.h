#pragma once
// Particles against the 2D world: the particle system's collision module asks where particles
// moving over a step first touch 2D colliders (IntersectParticles2D), and its trigger module
// which particles pass through given colliders (TestParticlesInColliders2D). The particle system
// reaches them through IPhysics2D (the manager's IntersectParticles, GetCollidersFromInstanceIDs
// and TestParticlesInColliders call these).
//
//     std::vector<ParticleCollision2D> records;
//     IntersectParticles2D(blocks, blockCount, particleCount, records, layerMask, capacity);
//
// A particle is a circle of its radius moving in x and y from its previous to its current
// position. Any thread, never while the world steps or changes: the particle systems' update jobs
// call these from several workers while the main thread waits for them (IntersectParticles2D
// runs one call at a time: Box2D's time of impact is not safe on two threads at once).
#include <cstddef>
#include <cstdint>
#include <vector>


#include "Runtime/Objects/Physics2DInterface.h"   // the particle block and record types

class Collider2D;

// Appends a record for each particle (radius above 0.0001) whose sweep touches a collider on
// the layers of layerMask (triggers only under "m_QueriesHitTriggers"), against the collider it
// touches first. At most capacity fixtures near the particles are considered; capacity <= 0
// does nothing.
void IntersectParticles2D(const ParticleBlock2D* blocks, size_t blockCount, uint32_t particleCount,
                          std::vector<ParticleCollision2D>& records, int32_t layerMask, int32_t capacity);

// The colliders of the game objects of the loaded objects with the given instance ids, in order;
// answers how many were written.
int32_t GetCollidersFromInstanceIDs2D(const int32_t* instanceIDs, Collider2D** colliders, int32_t count);

// Sets an entry's flag when a collider holds its previous position or its path crosses the
// collider (the radius, triggers and layers play no part).
void TestParticlesInColliders2D(TriggerParticleBlock2D* blocks, size_t blockCount, Collider2D* const* colliders,
                                int32_t colliderCount);
