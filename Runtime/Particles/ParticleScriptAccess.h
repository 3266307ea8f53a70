#pragma once
// What scripts reach of a particle system: its particles as 120-byte records (read and replaced
// whole), the collision events of its last update per collider as 40-byte records, and the main
// settings scripts change. Every call waits for the system's jobs first (SyncJobs with the
// graphics wait). Arrays come from scripts: every count is bounded by the array's length.
#include <cstddef>
#include <cstdint>

class ParticleStore;
class ParticleSystem;

struct ScriptParticle
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];
    float birthEmitterVelocity[3];
    float axisOfRotation[3];
    float rotation[3];
    float angularVelocity[3];
    float size[3];
    uint32_t color;
    uint32_t randomSeed;
    float remainingLifetime;
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ScriptParticle) == 120);

struct ScriptCollisionEvent
{
    float intersection[3];
    float normal[3];
    float velocity[3];
    int32_t colliderInstanceID;
};
static_assert(sizeof(ScriptCollisionEvent) == 40);

size_t GetScriptParticleCount(ParticleSystem& system);
// Fills min(arrayLength, particle count) records from particle 0 and returns that number.
int32_t GetScriptParticles(ParticleSystem& system, ScriptParticle* records, int32_t arrayLength);
// Replaces the particles by count records (the whole array when count is negative or past it);
// remaining lifetimes above their start lifetime are lowered to it in the caller's array too.
// Records already past their life (start lifetime 0 dies in the next step) are kept until then;
// positions or sizes that are not numbers are stored as given (the writers collapse them).
void SetScriptParticles(ParticleSystem& system, ScriptParticle* records, int32_t count, int32_t arrayLength);

void CopyParticlesOut(const ParticleStore& store, ScriptParticle* records, size_t n, size_t first);
void CopyParticlesIn(ParticleStore& store, const ScriptParticle* records, size_t n, size_t first);
// Axis of rotation and both emission accumulators kept, so every field a script sets survives.
void PrepareScriptAccess(ParticleSystem& system);

size_t GetScriptCollisionEventCount(ParticleSystem& system);
// The events of the first collider whose component belongs to the game object gameObjectID and
// the events directly after it of the same component, at most max (and at most the array's room);
// returns the number copied, 0 (the array untouched) when none matches.
int32_t GetScriptCollisionEvents(ParticleSystem& system, int32_t gameObjectID, ScriptCollisionEvent* out, int32_t max);

int32_t GetScriptSimulationSpace(ParticleSystem& system);
void SetScriptSimulationSpace(ParticleSystem& system, int32_t space);
int32_t GetScriptMaxParticles(ParticleSystem& system);
