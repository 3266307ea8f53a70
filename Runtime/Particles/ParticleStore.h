#pragma once
// ParticleStore: every live particle of one system as parallel per-attribute arrays, all indexed
// by the particle index; the count is the size of position x, and every present array has that
// size. Optional attributes (axis of rotation, 3D rotation, angular velocity, 3D size, birth
// emitter velocity, light flags, trigger state, trail rings, custom data) exist only while their
// flag is on and cost nothing while off.
//
// Particles are processed four at a time: every present array has capacity for the count rounded
// up to 4 (Reserve grows in the callers' steps of 32), and the entries between the count and that
// bound are scratch that FillTail makes copies of the last particle. Killing a particle moves the
// last one into its slot (CopyParticle).
//
// A store is written only by its system's update job, or by the main thread after the system
// synced its job. referenceCount is shared with the renderer's geometry jobs (atomic).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

using ParticleFloats = dynamic_array<float, 16>;
using ParticleWords = dynamic_array<uint32_t, 16>;

struct ParticleCollisionEvent
{
    float intersection[3];
    float normal[3];
    float velocity[3];
    int32_t colliderInstanceID;
    int32_t componentInstanceID;
};

// A bit per particle; never shrinks while the store lives.
struct ParticleBitSet
{
    ParticleWords words;
    size_t bitCount = 0;

    void GrowTo(size_t bits);
    bool Test(size_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
    void Set(size_t i, bool on)
    {
        if (on)
            words[i >> 5] |= 1u << (i & 31);
        else
            words[i >> 5] &= ~(1u << (i & 31));
    }
    void ClearAll();
};

// Per-particle rings of 16-byte trail points: particle i owns the slots i * pointsPerParticle ...;
// its count[i] points start at start[i]; head[i] is the newest.
struct ParticleTrailRing
{
    struct Point
    {
        float v[4];
    };
    dynamic_array<Point> points;
    dynamic_array<uint64_t> head;
    dynamic_array<uint64_t> start;
    dynamic_array<uint64_t> count;
    uint64_t particleCapacity = 0;
    uint64_t pointsPerParticle = 0;

    // m -1: max(pointsPerParticle, 4). Keeps every particle's points in ring order.
    void Reserve(size_t n, int64_t m);
    void Reset();
    void CopyColumn(size_t dst, size_t src);
    void SetEmpty(size_t i)
    {
        head[i] = pointsPerParticle - 1;
        start[i] = 0;
        count[i] = 0;
    }
};

class ParticleStore
{
public:
    // The most particles a store holds: its arrays stay far below the address space and a
    // stored particle cap beyond this is refused by Reserve.
    static constexpr size_t kMaxParticles = size_t(1) << 24;

    // Every array empty under the dynamic-array label, the bit sets under the default label.
    ParticleStore();
    ParticleStore(const ParticleStore&) = delete;
    ParticleStore& operator=(const ParticleStore&) = delete;

    size_t GetCount() const { return positionX.size(); }
    size_t GetCapacity() const { return positionX.capacity(); }

    // Grows every present array to capacity n (never shrinks). False, with the capacity left as
    // it could be grown, when n is above kMaxParticles or the memory was refused.
    bool Reserve(size_t n);
    // No-op at the current count; new elements of the plain arrays are unspecified. Reserves room
    // for the count rounded up to 4 first (callers reserve beyond kMaxParticles never).
    void Resize(size_t n);
    // Moves the block written at blockStart down to oldCount and ends with oldCount + added.
    void CloseGap(size_t blockStart, size_t oldCount, size_t added);
    void CopyParticle(size_t dst, size_t src);
    // Entries count .. count rounded up to 4 of the attributes the geometry and bounds read get
    // copies of the last particle.
    void FillTail();

    void EnableAxisOfRotation();
    void EnableAngularVelocity();
    void Enable3DRotation();
    void Enable3DSize();
    void EnableBirthEmitterVelocity();
    void EnableLightFlags();
    void EnableTrails();
    void EnableCustomData(int stream);
    void SetEmitAccumulatorCount(int n);
    void SetTriggerStateEnabled(bool on);
    void SetCollisionEventsEnabled(bool on);
    // Switching a flag off keeps the arrays; switching it on again refills them.
    void Disable3DRotation() { has3DRotation = false; }
    void Disable3DSize() { has3DSize = false; }
    void DisableTrails() { hasTrails = false; }

    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool Release() { return referenceCount.fetch_add(-1, std::memory_order_acq_rel) == 1; }

    ParticleFloats positionX, positionY, positionZ;
    ParticleFloats velocityX, velocityY, velocityZ;
    ParticleFloats animatedVelocityX, animatedVelocityY,
        animatedVelocityZ;
    ParticleFloats birthEmitterVelocityX, birthEmitterVelocityY,
        birthEmitterVelocityZ;
    ParticleFloats axisOfRotationX, axisOfRotationY,
        axisOfRotationZ;
    ParticleFloats rotationX, rotationY, rotationZ;
    ParticleFloats angularVelocityX, angularVelocityY,
        angularVelocityZ;
    ParticleFloats sizeX, sizeY, sizeZ;
    ParticleWords color;  // RGBA, red in the lowest byte
    ParticleWords randomSeed;
    ParticleFloats agePercent;
    ParticleFloats invStartLifetime;
    ParticleFloats emitAccumulator[2];
    ParticleBitSet lightFlags;
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    dynamic_array<uint32_t> triggerLists[4];
    ParticleBitSet triggerState;
    ParticleTrailRing trailPoints;
    ParticleFloats customData[2][4];

    bool hasAxisOfRotation = false;
    bool hasAngularVelocity = false;
    bool has3DRotation = false;
    bool has3DSize = false;
    bool hasBirthEmitterVelocity = false;
    bool hasLightFlags = false;
    bool hasTrails = false;
    bool hasCustomData[2] = {false, false};
    bool recordCollisionEvents = false;
    bool hasTriggerState = false;
    int32_t emitAccumulatorCount = 0;
    std::atomic<int32_t> referenceCount{1};

    // Calls f(array) for every present per-particle float or word array.
    template <class F>
    void ForEachPresentArray(F&& f);
};

template <class F>
void ParticleStore::ForEachPresentArray(F&& f)
{
    for (ParticleFloats* a : {&positionX, &positionY, &positionZ, &velocityX, &velocityY, &velocityZ, &animatedVelocityX,
                              &animatedVelocityY, &animatedVelocityZ, &rotationZ, &sizeX, &agePercent, &invStartLifetime})
        f(*a);
    f(color);
    f(randomSeed);
    if (hasBirthEmitterVelocity)
        for (ParticleFloats* a : {&birthEmitterVelocityX, &birthEmitterVelocityY, &birthEmitterVelocityZ})
            f(*a);
    if (hasAxisOfRotation)
        for (ParticleFloats* a : {&axisOfRotationX, &axisOfRotationY, &axisOfRotationZ})
            f(*a);
    if (has3DRotation)
    {
        f(rotationX);
        f(rotationY);
    }
    if (hasAngularVelocity)
    {
        f(angularVelocityZ);
        if (has3DRotation)
        {
            f(angularVelocityX);
            f(angularVelocityY);
        }
    }
    if (has3DSize)
    {
        f(sizeY);
        f(sizeZ);
    }
    for (int i = 0; i < emitAccumulatorCount; ++i)
        f(emitAccumulator[i]);
    for (int s = 0; s < 2; ++s)
        if (hasCustomData[s])
            for (ParticleFloats& a : customData[s])
                f(a);
}
