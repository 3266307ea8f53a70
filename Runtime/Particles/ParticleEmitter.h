#pragma once
// The older particle family as components on a game object:
//
// - ParticleEmitter (class 88, abstract): an emitter component over the emitter core
//   (LegacyParticleEmitter.h). It joins the process-wide list of live emitters when it awakes and
//   leaves it at its clean-up; UpdateLegacyParticles (player-loop slot 77) updates every emitter of
//   the list once a frame with the transform's placement and the companions it finds on its game
//   object. Concrete emitters give new particles their start values.
// - PointParticleEmitter: the concrete emitter this engine has: particles start at the emitter
//   (offset at random inside a box), with the emitter's velocity plus a random part, and a size
//   and energy drawn from the emitter's ranges.
// - LegacyParticleAnimator: the animator companion (ages, colours, pushes, grows; autodestruct
//   destroys the game object once its particles are gone).
// - LegacyParticleCollider: the world-collider companion; with "send collision message" set every
//   hit sends "OnParticleCollision" to the collider's game object (argument: the hit game object)
//   and then to the hit game object (argument: the collider's game object).
//
// Stored forms (after the Component's): the emitter "m_Enabled", "m_Emit", "m_OneShot",
// "m_UseWorldSpace" (bools, aligned after them), "m_MinSize", "m_MaxSize", "m_MinEnergy",
// "m_MaxEnergy", "m_MinEmission", "m_MaxEmission", "m_EmitterVelocityScale" (floats),
// "m_WorldVelocity", "m_LocalVelocity" (Vector3f); the point emitter adds "m_Ellipsoid",
// "m_RndVelocity" (Vector3f) and "m_StartColor" (uint32 RGBA). The animator: "m_DoesAnimateColor",
// "m_StopSimulation" (aligned), "m_WorldRotationAxis", "m_LocalRotationAxis", "m_RndForce",
// "m_Force" (Vector3f), "m_Damping", "m_SizeGrow" (floats), "m_ColorAnimation" (array of uint32
// RGBA, five keys from birth to death; another count keeps the keys and reports an error),
// "m_Autodestruct" (int). The collider: "m_SendCollisionMessage" (aligned), "m_MinKillVelocity",
// "m_BounceFactor", "m_CollisionEnergyLoss" (floats), "m_CollidesWith" (uint32 layer mask).
// Reading applies each class's CheckConsistency right after its fields, so no stored value
// reaches the frame as NaN, negative rate or out-of-range mode.
//
// The player registers ParticleEmitter alone (abstract); the concrete emitter and the companions
// have class records a program registers when it wants them (AppendLegacyParticleClassEntries).
// While a companion's class is not registered, a component query never finds one.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"

class ParticleEmitter;

// A node of the live emitters' circular list (the head is a node without an emitter).
struct LegacyEmitterListNode
{
    LegacyEmitterListNode* prev = this;
    LegacyEmitterListNode* next = this;
    ParticleEmitter* emitter = nullptr;
    bool IsLinked() const { return next != this; }
};

class ParticleEmitter : public Vexra::Component, public LegacyParticleEmitter
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleEmitter, Vexra::Component)
public:
    // The emitter generator's re-seeding joins the scene-loaded callbacks; the clean-up removes it.
    static void InitializeClass();
    static void CleanupClass();
    static ClassID GetClassIDStatic() { return 88; }

    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    // Joins the live list.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Sizes, energies and emission rates: 0 unless at least 0 (NaN too), each maximum at least
    // its minimum; the emitter velocity scale and the start velocities 0 where not finite.
    void CheckConsistency() override;
    // Leaves the live list.
    void MainThreadCleanup() override;

    // One frame: nothing without a game object, with one not active in the hierarchy, or while
    // the emitter is disabled; else the core's frame with the transform's placement, the game
    // object's animator and collider (when their classes are registered and present).
    void UpdateEmitter(float dt, bool playerPlaying);
    // The transform's world position and rotation (the origin without a transform).
    LegacyEmitterPlacement GetPlacement() const;

    // Script access: the emission range, and Emit(count): the position history reset, then count
    // particles at once (an inverse delta of 0: no share of the emitter's own motion). A count of
    // 0 or below emits nothing.
    float GetMinEmission() const { return minEmission; }
    float GetMaxEmission() const { return maxEmission; }
    void EmitFromScript(int32_t count);

    bool IsInLiveList() const { return m_ListNode.IsLinked(); }
    // The box of the live particles in the emitter's space, grown by half the largest size (finite
    // positions and sizes only); with none, an empty box at the emitter's origin.
    AABB ComputeParticleBox() const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    LegacyEmitterListNode m_ListNode;
};

// The stage: every live emitter once, in list order; nothing for a paused frame (delta below
// 0.0001) or while the player does not play. The delta and playing flag come from the particle
// clock (GetParticleClock). The list is read as instance ids first, so an emitter destroyed
// during another's frame is skipped.
void UpdateLegacyParticles();
// The live emitters in list order (tests).
std::vector<ParticleEmitter*> GetLiveLegacyEmitters();

class PointParticleEmitter final : public ParticleEmitter
{
    VEXRA_DECLARE_OBJECT_CLASS(PointParticleEmitter, ParticleEmitter)
public:
    PointParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
    // The emitter's checks, then the box and random velocity 0 where not finite or negative.
    void CheckConsistency() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Half extents of the box new particles start in, around the emitter (in its space).
    Vector3f ellipsoid = Vector3f(0, 0, 0);
    // Each axis of the start velocity gains rndVelocity x (2u - 1), u a draw of the emitter generator.
    Vector3f rndVelocity = Vector3f(0, 0, 0);
    uint32_t startColor = 0xFFFFFFFFu;

protected:
    void SetupParticles(LegacyParticle* particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first,
                        size_t count) override;
};

class LegacyParticleAnimator final : public Vexra::Component, public LegacyParticleAnimation
{
    VEXRA_DECLARE_OBJECT_CLASS(LegacyParticleAnimator, Vexra::Component)
public:
    LegacyParticleAnimator(MemoryLabel label, ObjectCreationMode mode);
    // Axes and forces 0 where not finite, damping and size growth 0 and 1 where not finite (damping
    // also 0 below 0), autodestruct 0 outside 0..2.
    void CheckConsistency() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LegacyParticleCollider final : public Vexra::Component, public LegacyParticleWorldCollision
{
    VEXRA_DECLARE_OBJECT_CLASS(LegacyParticleCollider, Vexra::Component)
public:
    LegacyParticleCollider(MemoryLabel label, ObjectCreationMode mode);
    // The kill velocity, bounce factor and energy loss 0 where not finite (the kill velocity and
    // energy loss also below 0).
    void CheckConsistency() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool sendCollisionMessage = false;

protected:
    void OnParticlesHit(GameObject* const* hits, size_t count) override;
};

// Class-list rows for the concrete emitter and the two companions under the ids given (the
// player's list has none), appended to entries.
void AppendLegacyParticleClassEntries(std::vector<ClassListEntry>& entries, ClassID pointEmitterID, ClassID animatorID,
                                      ClassID colliderID);
// The class-list row of the abstract emitter (class 88).
ClassListEntry MakeParticleEmitterClassEntry();

// The player-loop slot of the stage (the legacy particle module's start-up fills it, its clean-up
// empties it).
inline constexpr int32_t kLegacyParticleStageSlot = 77;
