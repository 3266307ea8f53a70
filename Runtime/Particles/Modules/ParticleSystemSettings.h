#pragma once
// A particle system's main settings (stored inline in the component's record), its run-time
// playback record (never stored), the emission counting state and the procedural emission batch.
// The settings are read and written on the main thread while the system's update job is synced;
// the playback record belongs to the system's update job while one runs.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"

class Transform;

struct ParticleSystemSettings
{
    MinMaxCurve startDelay;            // "startDelay"
    float lengthInSec = 5.0f;          // "lengthInSec"
    float simulationSpeed = 1.0f;      // "simulationSpeed" (older data: "speed")
    uint32_t randomSeed = 0;           // "randomSeed"
    bool autoRandomSeed = true;        // "autoRandomSeed"
    bool looping = true;               // "looping"
    bool prewarm = false;              // "prewarm"
    bool playOnAwake = true;           // "playOnAwake"
    int32_t moveWithTransform = 0;     // "moveWithTransform": 0 local, 1 world, 2 custom
    int32_t scalingMode = 1;           // "scalingMode": 0 hierarchy, 1 local, 2 shape only
    PPtr<Transform> moveWithCustomTransform;  // "moveWithCustomTransform"

    ParticleSystemSettings() { SetDefaults(); }
    void SetDefaults();
    // lengthInSec into [0.1, 100000] (not a number: 5), startDelay's scalar at least 0,
    // simulationSpeed into [0, 100] (not a number: 1); prewarm only with looping; a looping
    // prewarmed system starts without delay.
    void CheckConsistency();
};

// Emission counting of one system (or of a short-lived sub-emitter event / prewarm replay).
struct EmissionState
{
    float emitInterval = 0.0f;   // fraction of the step between two rate-emitted particles
    float emitRemainder = 0.0f;  // fraction of a particle carried to the next count
    Rand random;

    void Reset(uint32_t seed)
    {
        emitInterval = 0.0f;
        emitRemainder = 0.0f;
        random.SetSeed(seed);
    }
};

// One recorded emission of a procedurally simulated system.
struct EmissionBatch
{
    float emitTime;   // cycle time of emission
    float age;        // seconds since emission
    float remainder;  // the system's emitRemainder when recorded
    float spacing;    // emitInterval x the step's duration
    uint32_t count;
    uint64_t spread;  // the rate-emitted part of count
};

struct ParticleSystemPlayback
{
    float timeDebt = 0.0f;
    float startDelayLeft = 0.0f;
    int32_t playState = 0;  // 0 stopped, 1 playing, 2 paused
    bool needRestart = true;
    bool stopEmitting = false;
    uint64_t collisionBudget = 0;
    int32_t collisionRaycastCursor = 0;  // where the next world-collision window starts
    // Rays cast outside the window for particles behind their cell's plane, taken from the next
    // window.
    uint64_t collisionRaycastDebt = 0;
    bool isSubEmitter = false;
    bool canBeProcedural = true;
    bool proceduralBroken = false;
    bool transformChangePending = false;
    bool keep3DRotation = false;
    bool keep3DSize = false;
    bool culled = false;
    bool firstUpdate = true;
    double playStartTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f emitMatrix = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Matrix3x3f localRotation = Matrix3x3f::identity;
    Vector3f previousEmitterPosition = Vector3f(0, 0, 0);
    Vector3f emitterVelocity = Vector3f(0, 0, 0);
    Vector3f shapeScale = Vector3f(1, 1, 1);
    Vector3f systemScale = Vector3f(1, 1, 1);
    bool hasRigidbody = false;
    Vector3f rigidbodyPreviousPosition = Vector3f(0, 0, 0);
    Vector3f rigidbodyPosition = Vector3f(0, 0, 0);
    Vector3f rigidbodyVelocity = Vector3f(0, 0, 0);
    Vector3f boundsMin = Vector3f(0, 0, 0);
    Vector3f boundsMax = Vector3f(0, 0, 0);
    float scriptMaxSize = 0.0f;
    float cycleTime = 0.0f;
    dynamic_array<EmissionBatch> emissionBatches{MemLabel::DynamicArray};
    EmissionState emission;

    // Adds the step to the cycle time; looping, a time now past lengthInSec (strictly) wraps once
    // and counts a loop (a step longer than a whole cycle leaves the time above it until the next
    // call); not looping, the time stops at lengthInSec.
    void AdvanceTime(const ParticleSystemSettings& settings, float step);

    // Never stored.
    template <class TransferFunction>
    void Transfer(TransferFunction&) {}
};
