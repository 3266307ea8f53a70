#pragma once
// `ParticleNoiseTurbulence`: stirs the live particles of its object's particle system with a 2-D
// Perlin noise field sampled at each particle's scaled position less an offset scrolling at
// `noiseSpeed`: three samples make a force (times the frame's time and any carried time, the
// amplitude, the strength, the lifetime curve's factor and the chunk factor) added to the
// position, the velocity or both (`TurbulenceForceMode`). It runs every frame or at 60 or 30
// applications a second (`TurbulenceUpdateRate`; at 60 and 30 under a vertical sync of 1, each or
// every other frame; no vertical sync, when the interval has passed), each application stirring
// one of two chunks of the particles in turn (the last count mod 2 are left). The particle buffer
// is sized at Start to the system's maximum and never grows: a system whose maximum grows later
// is stirred up to the buffer's length. Past two noise periods (`kOffsetWrap`) the offset steps
// back by whole periods, which keeps the field for positions within a period of the origin and
// its precision over a long play.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game
{
// The values of `forceMode` and `updateRate` (kept as plain integers in the fields).
enum class TurbulenceForceMode : int32_t
{
    MovePosition = 0,
    AddVelocity = 1,
    MoveAndSteer = 2,
    MoveAndSteerSoft = 3,
};

enum class TurbulenceUpdateRate : int32_t
{
    EveryFrame = 0,
    Rate60 = 1,
    Rate30 = 2,
};

class ParticleNoiseTurbulence final : public VexraEngine::MonoBehaviour
{
public:
    using Particle = VexraEngine::ParticleSystem::Particle;
    // The noise's period on both axes (of the argument's magnitude).
    static constexpr float kOffsetWrap = 256.0f;

    float strength = 1.0f;
    bool useLifetimeCurve = false;
    VexraEngine::AnimationCurve* lifetimeCurve = nullptr;
    Vector3f noiseScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f noiseSpeed = Vector3f(0.5f, 0.5f, 0.5f);
    Vector3f amplitude = Vector3f(5.0f, 5.0f, 5.0f);
    Vector3f constantForce = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t forceMode = 0;
    int32_t updateRate = 0;

    float lastRealTime = 0.0f;
    Vector3f noiseOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float frameDelta = 0.0f;
    float carriedTime = 0.0f;
    cv::Array<Particle>* buffer = nullptr;
    VexraEngine::ParticleSystem* system = nullptr;
    float elapsedSinceApply = 0.0f;
    int32_t chunkIndex = 0;
    float interval = 0.0f;
    int32_t targetRate = 0;
    int32_t chunkCount = 0;
    int32_t appliedRateMode = 0;
    bool alternateFrame = false;

    void Start();
    void Update();
    void ApplyUpdateRate();
    // One application of the force to the next chunk.
    void ApplyTurbulence();
    // The force on a particle at `position` for `seconds`, before the life, strength and chunk factors.
    Vector3f NoiseForce(const Vector3f& position, float seconds) const;

    CV_CLASS(ParticleNoiseTurbulence, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(strength, useLifetimeCurve, lifetimeCurve, noiseScale, noiseSpeed, amplitude, constantForce,
                           forceMode, updateRate),
             CV_NONSERIALIZED(lastRealTime, noiseOffset, frameDelta, carriedTime, buffer, system, elapsedSinceApply,
                              chunkIndex, interval, targetRate, chunkCount, appliedRateMode, alternateFrame),
             CV_METHODS(Start, Update, ApplyUpdateRate, ApplyTurbulence));
};
}  // namespace Game
