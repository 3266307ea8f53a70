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
    uint8_t GetInterpolation() const { return m_Interpolate; }

    Vector3f GetInertiaTensor() const;
    // Every component above 2^-23, else "Inertia tensor must be larger then zero in all
    // coordinates." and nothing applied.
    void SetInertiaTensor(const Vector3f& tensor);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    // A unit quaternion, else "Rotation quaternions must be unit length." and the body unchanged.
    void SetRotation(const Quaternionf& rotation);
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

    physx::PxRigidActor* GetActor() const { return m_Actor; }
    // The body a collider's shape belongs to: the nearest on its game object or an ancestor.
    static Rigidbody* FindAttachedBody(const Collider& collider);

    // The fixed step's parts for this body: the pose before the step, then the write-back of the
    // simulated pose with the freeze constraints; a pose that is not finite puts the actor back on
    // its last valid pose with an error naming the body.
    void BeginStep();
    void WriteBack();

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
};
