#pragma once
// The older particle family's emitter and animator: an emitter keeps its own array of particles
// (at most 16250), emits over time at a random rate between its two emission rates (or a whole
// batch at once when one-shot), and its animator ages, colours, pushes, turns and grows them.
// Concrete emitters give new particles their start values (SetupParticles).
//
// This is the emitter's core, without its component shell: the caller passes what the transform
// gives (world position and rotation) and the companions; the stage skips a paused frame.
// Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"

struct LegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;       // remaining life, seconds
    float startEnergy;
    uint32_t color;     // RGBA, red in the lowest byte
};

struct LegacyParticleFrameInfo
{
    Vector3f boundsMin = Vector3f(0, 0, 0), boundsMax = Vector3f(0, 0, 0);
    float maxSize = 0.0f, maxGrownSize = 0.0f, maxEnergy = 0.0f;
    bool useWorldSpace = false, hasEmitted = false, emitting = false;
};

// Where the emitter's transform is this frame.
struct LegacyEmitterPlacement
{
    Vector3f worldPosition = Vector3f(0, 0, 0);
    Matrix3x3f worldRotation = Matrix3x3f::identity;
};

constexpr size_t kMaxLegacyParticles = 16250;

// The process-wide generators: the emitters' (seed 5, re-seeded when a scene has loaded) and the
// animators' (seed 2).
Rand& GetLegacyEmitterRandom();
Rand& GetLegacyAnimatorRandom();
void ReseedLegacyEmitterRandom();

class LegacyParticleAnimation;
class GameObject;
class LegacyParticleWorldCollision;

class LegacyParticleEmitter
{
public:
    virtual ~LegacyParticleEmitter() = default;

    // One frame: frame info, timed emission (a one-shot emitter whose animator would destroy it
    // emits nothing more), then the animator and the collider (each when given). True when the
    // animator asks for the game object's destruction (autodestruct with no particle left).
    bool Update(float dt, const LegacyEmitterPlacement& placement, LegacyParticleAnimation* animator,
                LegacyParticleWorldCollision* collider = nullptr, bool playerPlaying = true);
    void TimedEmit(float dt, const LegacyEmitterPlacement& placement);
    // n particles more (at most up to 16250), started by SetupParticles.
    void Emit(size_t n, float invDt, const LegacyEmitterPlacement& placement);
    void ResetEmitterPosition(const LegacyEmitterPlacement& placement);
    void ComputeEmitterVelocity(float invDt, const LegacyEmitterPlacement& placement, Vector3f& velocity,
                                Matrix3x3f& rotation);
    // The capacity TimedEmit reserves: min(maxEmission, 16250) + 0.5 (one-shot) or
    // min(maxEmission x maxEnergy, 16250) + 0.99999994, truncated.
    size_t ComputeCapacity() const;

    dynamic_array<LegacyParticle>& GetParticles() { return m_Particles; }
    const dynamic_array<LegacyParticle>& GetParticles() const { return m_Particles; }
    const LegacyParticleFrameInfo& GetFrameInfo() const { return m_FrameInfo; }

    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f(0, 0, 0);
    Vector3f localVelocity = Vector3f(0, 0, 0);
    bool useWorldSpace = true;
    bool enabled = true;
    bool emit = true;
    bool oneShot = false;

protected:
    // Where the last emission placed the emitter (the origin for particles in its own space).
    const Vector3f& GetCurrentEmitterPosition() const { return m_CurrentPosition; }
    // Start values of particles [first, count) (positions, velocities, sizes, energies, colours).
    virtual void SetupParticles(LegacyParticle* particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                size_t first, size_t count) = 0;

private:
    Vector3f m_CurrentPosition = Vector3f(0, 0, 0);
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    dynamic_array<LegacyParticle> m_Particles{MemLabel::Particles};
    LegacyParticleFrameInfo m_FrameInfo;
    float m_EmissionAccumulator = 0.0f;
    bool m_FirstEmissionPending = true;
};

class LegacyParticleAnimation
{
public:
    // Ages, colours, pushes and grows the particles and fills the bounds. With no particle left:
    // reports whether the game object should be destroyed (autodestruct) through the return value.
    bool Update(dynamic_array<LegacyParticle>& particles, LegacyParticleFrameInfo& info, float dt,
                bool playerPlaying = true);
    bool ShouldAutodestruct(const LegacyParticleFrameInfo& info, bool playerPlaying) const;

    Vector3f worldRotationAxis = Vector3f(0, 0, 0);
    Vector3f localRotationAxis = Vector3f(0, 0, 0);
    Vector3f randomForce = Vector3f(0, 0, 0);
    Vector3f force = Vector3f(0, 0, 0);
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    static constexpr size_t kColorKeyCount = 5;
    uint32_t colorAnimation[kColorKeyCount] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t autodestruct = 0;  // 0 off, 1 armed, 2 armed and particles seen
    bool doesAnimateColor = true;
    bool stopSimulation = false;
    // The world rotation the local axis is turned by (world-space particles), or its inverse.
    Matrix3x3f rotation = Matrix3x3f::identity;
};

// Bounces the particles off the world through the ray-cast interface (nothing without one):
// each particle's move of this frame, lengthened by half its size, is cast; a hit reflects and
// scales its velocity, puts it just off the surface and takes the energy loss, and a particle
// out of energy or slower than the kill velocity is removed (the others keep their order).
// Particles in the emitter's space go through its rigid placement.
class LegacyParticleWorldCollision
{
public:
    virtual ~LegacyParticleWorldCollision() = default;
    void Update(dynamic_array<LegacyParticle>& particles, LegacyParticleFrameInfo& info, float dt,
                const LegacyEmitterPlacement& placement);

    float minKillVelocity = 0.0f;
    float bounceFactor = 0.5f;
    float collisionEnergyLoss = 0.0f;
    uint32_t collidesWith = 0xFFFFFFFFu;

protected:
    // Each hit of this pass, in hit order, once the pass is over (the particles are no longer
    // walked, so a receiver may change or destroy anything); hit is the hit game object or null.
    virtual void OnParticlesHit(GameObject* const* /*hits*/, size_t /*count*/) {}
};

// The stage: every emitter once, nothing for a paused frame (dt below 0.0001) or while the player
// does not play.
// animators and colliders may be null (none for every emitter) or hold null entries.
void UpdateLegacyParticles(LegacyParticleEmitter* const* emitters, const LegacyEmitterPlacement* placements,
                           LegacyParticleAnimation* const* animators, LegacyParticleWorldCollision* const* colliders,
                           size_t count, float dt, bool playerPlaying);
