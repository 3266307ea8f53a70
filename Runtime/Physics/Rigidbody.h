#pragma once
// Rigidbody (class id 54): a dynamic actor in the module's scene for its game object while the
// game object is active. The colliders of its game object and of the children without a nearer
// body become shapes of that actor; the fixed step writes the simulated pose back to the
// transform (PhysicsManager::FixedUpdate).
//
//     Rigidbody& body = *go->QueryComponent<Rigidbody>();
//     body.SetMass(2.0f);
//     body.AddForce(Vector3f(0, 10, 0), kForceModeImpulse);
//
// Values from scripts are checked: masses are clamped to 1e-7 .. 1e9, an inertia tensor must be
// larger than zero on every axis, rotations must be unit quaternions, and an explosion with a
// force, radius or position that is not a number is refused instead of reaching the solver.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"

namespace physx
{
class PxRigidActor;
}
class Collider;

enum ForceMode : int32_t
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

// RigidbodyConstraints bits.
enum : int32_t
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
};

struct RootMotionData;
class Rigidbody final : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Rigidbody, Vexra::Component)
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Deactivate(int32_t deactivateMode) override;
    void MainThreadCleanup() override;
    // A game object that starts handling "OnTriggerStay" keeps the trigger pairs of the body's
    // colliders for stays.
    void SupportedMessagesDidChange(uint32_t mask) override;

    float GetMass() const { return m_Mass; }
    // Clamped to 1e-7 .. 1e9.
    void SetMass(float mass);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    // 0 none, 1 interpolate, 2 extrapolate: the transform between fixed steps (see Interpolate).
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(uint8_t mode);
    // 0 discrete, 1 continuous, 2 continuous dynamic: either continuous mode sweeps the body.
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int32_t mode);

    Vector3f GetInertiaTensor() const;
    // Every component above 2^-23, else "Inertia tensor must be larger then zero in all
    // coordinates." and nothing applied.
    void SetInertiaTensor(const Vector3f& tensor);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    // A unit quaternion, else "Rotation quaternions must be unit length." and the body unchanged.
    void SetRotation(const Quaternionf& rotation);
    // Kinematic moves: a kinematic body is moved to the target by the next step (its pose now is
    // kept); a dynamic body is put there at once, unlike SetPosition / SetRotation without
    // resetting its interpolation. The rotation must be a unit quaternion (else the message above).
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);

    void AddForce(const Vector3f& force, int32_t mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int32_t mode);
    // The nearest point of the body's shapes' world bounds to point, with its squared distance.
    Vector3f ClosestPointOnBounds(const Vector3f& point, float& sqrDistance) const;
    bool IsSleeping() const;
    void WakeUp();

    // "OnTransformChanged" (the transform's change flags): the actor follows a transform that
    // scripts or animation moved: a dynamic body is put there (while the step writes poses back,
    // only when asleep), a kinematic body also takes the pose as its target (not written back by
    // the step until the next explicit move). Ignored while bodies are interpolated.
    void TransformChanged(uint32_t flags);
    // "OnAnimatorMoveBuiltin": an animator's root motion, unless another body applied it. A
    // kinematic body is placed by it; a dynamic body takes it as velocity over the frame's delta
    // time (its vertical part mixed with the body's own by the gravity weight, gravity taken back
    // by the rest) and turns to its rotation. A frame of no time moves a dynamic body by nothing.
    void ApplyRootMotion(RootMotionData& data);

    physx::PxRigidActor* GetActor() const { return m_Actor; }
    // The body a collider's shape belongs to: the nearest on its game object or an ancestor.
    static Rigidbody* FindAttachedBody(const Collider& collider);

    // The fixed step's parts for this body: the pose before the step, then the write-back of the
    // simulated pose with the freeze constraints; a pose that is not finite puts the actor back on
    // its last valid pose with an error naming the body.
    void BeginStep();
    void WriteBack();

    // Interpolation between fixed steps (bodies of mode 1 or 2 in the manager's list): before a
    // step the pose to interpolate from (mode 1) and the reset flag cleared; before a frame's fixed
    // steps the transform put back on the simulated pose; after them the transform interpolated
    // (t of the way from the previous to the current pose) or extrapolated (elapsed seconds along
    // the velocities). A teleport sets the reset flag, which keeps the transform until the next step.
    void SnapshotInterpolation();
    void ResetInterpolatedTransform();
    void Interpolate(float elapsed, float t);
    bool GetInterpolationReset() const { return m_InterpolationReset; }
    // The manager's list is going away.
    void ForgetInterpolationList();
    // The pure rules of Interpolate.
    static void InterpolatePose(const Vector3f& previousPosition, const Quaternionf& previousRotation,
                                const Vector3f& position, const Quaternionf& rotation, float t, Vector3f& outPosition,
                                Quaternionf& outRotation);
    static void ExtrapolatePose(const Vector3f& position, const Quaternionf& rotation, const Vector3f& velocity,
                                const Vector3f& angularVelocity, float elapsed, Vector3f& outPosition,
                                Quaternionf& outRotation);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The pure rules.
    static float ClampMass(float mass);
    static bool IsUnitQuaternion(const Quaternionf& q);
    // The falloff of an explosion of radius at the given distance: 1 for a radius up to 1e-5.
    static float ExplosionFalloff(float distance, float radius);

private:
    void CreateActor();
    void ReleaseActor();
    // Makes every collider this body owns build its shape again.
    void RecreateColliders();
    void UpdateMassDistribution();
    void EnforceConstraints();
    // Links the body into the manager's interpolation list while it has a mode and an actor.
    void UpdateInterpolationRecord();
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    // A unit quaternion, else "Rotation quaternions must be unit length." and false.
    bool AcceptRotation(const Quaternionf& rotation) const;
    void PlaceActor(const Vector3f& position, const Quaternionf& rotation);

    physx::PxRigidActor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    bool m_InertiaIsAutomatic = true;
    Vector3f m_PreStepPosition = Vector3f(0, 0, 0);
    Quaternionf m_PreStepRotation = Quaternionf::identity;
    // The kinematic target came from the transform since the last explicit move: the step does not
    // write the pose back.
    bool m_TransformDriven = false;
    bool m_Interpolated = false;  // in the manager's interpolation list
    bool m_InterpolationReset = true;
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    // The velocities and solver iteration counts at deactivation, given to the next actor.
    bool m_HasSavedVelocities = false;
    Vector3f m_SavedVelocity = Vector3f(0, 0, 0);
    Vector3f m_SavedAngularVelocity = Vector3f(0, 0, 0);
    int32_t m_SavedIterations = 0;
    int32_t m_SavedVelocityIterations = 0;
    Quaternionf m_PreviousRotation = Quaternionf::identity;
};
