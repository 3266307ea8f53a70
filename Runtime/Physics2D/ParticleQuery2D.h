#pragma once
// Particles against the 2D world: the particle system's collision module asks where particles
// moving over a step first touch 2D colliders (IntersectParticles2D), and its trigger module
// which particles pass through given colliders (TestParticlesInColliders2D).
//
//     std::vector<ParticleCollision2D> records;
//     IntersectParticles2D(blocks, blockCount, particleCount, records, layerMask, capacity);
//
// A particle is a circle of its radius moving in x and y from its previous to its current
// position. Main thread, never while the world steps.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider2D;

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
