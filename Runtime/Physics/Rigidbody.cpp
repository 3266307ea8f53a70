/*
 * Ties a game object to a dynamic physics actor. Mass, damping, gravity and kinematic settings are
 * kept in fields and copied to the actor while there is one, so the setters also work before
 * CreateActor, which copies them again. Around a fixed step, BeginStep keeps the last finite pose,
 * and WriteBack repairs and constrains the result and then hands it to the transform.
 * TransformChanged carries movement the other way, with m_TransformDriven stopping a kinematic
 * body's pose from being written back over its source. Teleports of a dynamic body raise
 * m_InterpolationReset, which holds the drawn transform until SnapshotInterpolation clears it.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <cmath>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsComponentUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/TimeAndInput/TimeManager.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Rigidbody)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Rigidbody)

namespace
{
// Both mass limits are applied by ClampMass; CheckConsistency uses just the lower one, and the
// upper one reaches a loaded mass when CreateActor clamps it.
constexpr float kMinimumMass = 1e-7f;
constexpr float kMaximumMass = 1e9f;
constexpr float kMinimumInertia = 1.1920929e-7f;


// Tests for finite components and not for length; IsUnitQuaternion adds the length test for
// rotations passed in by callers.
bool IsFiniteRotation(const Quaternionf& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// The world box of a shape: an oriented box's extents are |R| applied to its half extents.
void ShapeWorldBounds(const physx::PxShape& shape, Vector3f& center, Vector3f& extents)
{
    const physx::PxTransform pose = shape.GetGlobalPose();
    center = pose.p;
    // A sphere looks the same under any rotation, so its radius serves on the three axes and the
    // matrix is not needed. Other shape types are measured by their half extents.
    if (shape.GetType() == physx::PxGeometryType::kSphere)
    {
        const float r = shape.GetRadius();
        extents = Vector3f(r, r, r);
        return;
    }
    const Quaternionf& q = pose.q;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // The rotation matrix of a unit quaternion, by rows. Row i holds how much each local axis
    // contributes to world axis i.
    const float m[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    const Vector3f& e = shape.GetHalfExtents();
    // Absolute values pick the corner that reaches furthest along the world axis. Half extents (1,
    // 2, 3) turned 90 degrees about z give (2, 1, 3): the x row is (0, -1, 0), so x takes 0 * 1 +
    // 1 * 2 + 0 * 3 = 2.
    for (int row = 0; row < 3; ++row)
        extents[row] = std::fabs(m[row][0]) * e.x + std::fabs(m[row][1]) * e.y + std::fabs(m[row][2]) * e.z;
}
}  // namespace

// One routine serves both reading and writing, so the order of the calls is the stored layout.
// Moving, adding or removing a field needs a higher version and a branch for the older data, as
// for the constraints below.
template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Three one-byte fields come just before this, so the stream is aligned again before the wider
    // values that follow.
    transfer.Align();
    // Version 1 stored a single flag for rotation instead of the constraint bits. Writing takes
    // the other branch, so old data is saved again in the current form.
    if (transfer.IsReading() && transfer.IsStoredVersion(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        // A set flag becomes 16 | 32 | 64 = 112, which freezes the three rotation axes and leaves
        // the position bits clear.
        m_Constraints = freezeRotation ? kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// ReleaseActor returns at once when there is no actor, so a body that was already deactivated or
// cleaned up passes through here without effect.
Rigidbody::~Rigidbody() { ReleaseActor(); }

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    // The mode is now 0, so a body that was in the manager's interpolation list is taken out of
    // it.
    UpdateInterpolationRecord();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that a NaN mass, which fails every comparison, is
    // replaced by the minimum too.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Does nothing when the actor already exists, so a repeated awake does not build a second one.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        CreateActor();
}

void Rigidbody::Deactivate(int32_t deactivateMode)
{
    // Activated again, the body goes on as it went.
    if (m_Actor != nullptr)
    {
        // These must be read before ReleaseActor drops the actor that holds them. The iteration
        // counts are saved as well because CreateActor would otherwise leave the new actor on the
        // manager's defaults.
        m_SavedVelocity = m_Actor->GetLinearVelocity();
        m_SavedAngularVelocity = m_Actor->GetAngularVelocity();
        m_SavedIterations = m_Actor->GetSolverPositionIterations();
        m_SavedVelocityIterations = m_Actor->GetSolverVelocityIterations();
        m_HasSavedVelocities = true;
    }
    ReleaseActor();
    Super::Deactivate(deactivateMode);
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    const uint32_t stay = kOnTriggerStay.GetSupportedMessageBit();
    // Without an actor there are no trigger pairs of this body to promote, and a zero message bit
    // could not be matched against the mask.
    if (m_Actor == nullptr || stay == 0 || (mask & stay) == 0)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->GetEvents().PromoteRigidbodyTriggerPairs(GetInstanceID());
}

void Rigidbody::MainThreadCleanup()
{
    ReleaseActor();
    Super::MainThreadCleanup();
}

float Rigidbody::ClampMass(float mass)
{
    // NaN fails the comparison and becomes the minimum, as do zero and negative masses. Positive
    // infinity passes here and is cut to the maximum below.
    if (!(mass >= kMinimumMass))
        return kMinimumMass;
    return mass > kMaximumMass ? kMaximumMass : mass;
}

bool Rigidbody::IsUnitQuaternion(const Quaternionf& q)
{
    // Length may be off by less than 0.01 to allow for rounding: a length of 1.005 passes, while
    // 1.02 and the zero quaternion are refused.
    return IsFiniteRotation(q) && std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}

// Falls off linearly from 1 at the centre to 0 at the radius: distance 2.5 with radius 10 gives 1
// - 0.25 = 0.75, and distance 12 gives 0 because the ratio is capped at 1. A radius too small to
// divide by gives full strength at any distance.
float Rigidbody::ExplosionFalloff(float distance, float radius)
{
    if (radius <= 1e-5f)
        return 1.0f;
    const float r = distance / radius;
    return r < 0.0f ? 1.0f : 1.0f - std::fmin(r, 1.0f);
}

// Walks upward from the collider's own transform and stops at the first body that has an actor. A
// nearer body without an actor is passed over, so an ancestor's body can own the collider
// meanwhile. CreateActor and ReleaseActor rely on this: changing m_Actor is what changes the
// ownership.
Rigidbody* Rigidbody::FindAttachedBody(const Collider& collider)
{
    for (const Transform* t = PhysicsTransformOf(collider); t != nullptr; t = t->GetParent())
        if (Rigidbody* body = t->GetGameObject().QueryComponent<Rigidbody>())
            if (body->m_Actor != nullptr)
                return body;
    return nullptr;
}

// Builds the actor from the stored fields at the transform's current pose. The actor has to be in
// m_Actor before the colliders are rebuilt, since FindAttachedBody ignores a body without one.
void Rigidbody::CreateActor()
{
    if (m_Actor != nullptr)
        return;
    const Transform* transform = nullptr;
    physx::PxScene* scene = SceneForNewActor(*this, transform);
    if (scene == nullptr)
        return;
    m_Mass = ClampMass(m_Mass);
    m_Actor = scene->CreateRigidDynamic(physx::PxTransform(transform->GetPosition(), transform->GetRotation()), m_Mass);
    // Lets code that holds just the actor get back to this component.
    m_Actor->userData = this;
    if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        m_Actor->SetSleepThreshold(manager->GetSleepThreshold());
        m_Actor->SetSolverIterationCounts(manager->GetDefaultSolverIterations(),
                                          manager->GetDefaultSolverVelocityIterations());
    }
    m_Actor->SetDamping(m_Drag, m_AngularDrag);
    m_Actor->SetGravityEnabled(m_UseGravity);
    m_Actor->SetKinematic(m_IsKinematic);
    // Gives EnforceConstraints and the reset in WriteBack a pose to return to even before the
    // first BeginStep.
    m_PreStepPosition = transform->GetPosition();
    m_PreStepRotation = transform->GetRotation();
    RecreateColliders();
    m_Actor->SetContinuousCollision(m_CollisionDetection != 0);
    // The saved state is used once: the flag is cleared here and set again by the next Deactivate
    // that finds an actor. The saved iteration counts replace the manager's defaults set above,
    // and the velocity setters drop values that are not finite.
    if (m_HasSavedVelocities)
    {
        m_HasSavedVelocities = false;
        m_Actor->SetSolverIterationCounts(m_SavedIterations, m_SavedVelocityIterations);
        SetVelocity(m_SavedVelocity);
        SetAngularVelocity(m_SavedAngularVelocity);
    }
    // The record depends on m_Actor, so it is brought up to date once the actor exists.
    UpdateInterpolationRecord();
}

void Rigidbody::ReleaseActor()
{
    if (m_Actor == nullptr)
        return;
    physx::PxRigidActor* actor = m_Actor;
    // Cleared before the shapes are detached so that FindAttachedBody no longer answers with this
    // body, and colliders that look for an owner find another one or none. The local pointer keeps
    // the actor reachable until it is released.
    m_Actor = nullptr;
    UpdateInterpolationRecord();
    // The colliders let go of their shapes on this actor first, then sit on their own actors.
    for (physx::PxShape* shape : std::vector<physx::PxShape*>(actor->GetShapes()))
        static_cast<Collider*>(shape->userData)->DetachFromBody();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->ReleaseActor(actor);
}

// The search also returns colliders that belong to a nearer body further down the hierarchy; the
// ownership test leaves those alone. The mass distribution is refreshed last, when the shapes are
// in place.
void Rigidbody::RecreateColliders()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<Component*> colliders(MemLabel::BaseObject);
    GetComponentsInChildren(GetGameObject(), false, Collider::GetClassTypeStatic(), colliders);
    for (Component* component : colliders)
    {
        auto* collider = static_cast<Collider*>(component);
        if (FindAttachedBody(*collider) == this)
            collider->RebuildShape();
    }
    UpdateMassDistribution();
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // A tensor set by hand is read before SetMass and written back after it, so a change of mass
    // or shapes does not replace it. The zero vector is just a placeholder in the automatic case,
    // where it is not used.
    const Vector3f inertia = m_InertiaIsAutomatic ? Vector3f(0, 0, 0) : m_Actor->GetMassSpaceInertia();
    m_Actor->SetMass(m_Mass);
    if (!m_InertiaIsAutomatic)
        m_Actor->SetMassSpaceInertia(inertia);
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = ClampMass(mass);
    UpdateMassDistribution();
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetDamping(m_Drag, m_AngularDrag);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor != nullptr)
        m_Actor->SetGravityEnabled(use);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // The transform's hold on the pose ends with a change of mode, so WriteBack moves the
    // transform again.
    m_TransformDriven = false;
    if (m_Actor != nullptr)
    {
        m_Actor->SetKinematic(kinematic);
        // A body that becomes dynamic while asleep would otherwise hang where it was until
        // something touched it.
        if (!kinematic)
            m_Actor->WakeUp();
    }
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRecord();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    if (mode == m_CollisionDetection)
        return;
    m_CollisionDetection = mode;
    // The actor knows just on and off, so going from mode 1 to 2 sends the same setting again.
    if (m_Actor != nullptr)
        m_Actor->SetContinuousCollision(mode != 0);
}

// Brings the manager's list in line with the mode and the actor. m_Interpolated remembers whether
// the body is listed, so repeated calls neither add it twice nor remove it twice. Call this after
// each change to m_Interpolate or m_Actor.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    const bool wanted = m_Interpolate != 0 && m_Actor != nullptr && manager != nullptr;
    if (wanted == m_Interpolated)
        return;
    if (wanted)
    {
        m_PreviousPosition = Vector3f(0, 0, 0);
        m_PreviousRotation = Quaternionf::identity;
        // The previous pose is a placeholder at this point; the flag makes Interpolate skip the
        // body until SnapshotInterpolation has run, so the transform is not drawn sliding in from
        // the origin.
        m_InterpolationReset = true;
        manager->AddInterpolatedBody(*this);
    }
    else if (manager != nullptr)
        manager->RemoveInterpolatedBody(*this);
    m_Interpolated = wanted;
}

// Clears just the mark, without calling the manager, so that a later UpdateInterpolationRecord
// does not try to remove the body from a list that is gone.
void Rigidbody::ForgetInterpolationList() { m_Interpolated = false; }

void Rigidbody::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    // Applied at once instead of waiting for the next WriteBack, so a newly frozen axis loses its
    // velocity before another step runs.
    if (m_Actor != nullptr && constraints != 0)
        EnforceConstraints();
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? m_Actor->GetMassSpaceInertia() : Vector3f(1, 1, 1);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_InertiaIsAutomatic = false;
    // The negated form also refuses a NaN component, which would slip past a test for values that
    // are too small.
    if (!(tensor.x > kMinimumInertia && tensor.y > kMinimumInertia && tensor.z > kMinimumInertia))
    {
        VEXRA_REPORT("Inertia tensor must be larger then zero in all coordinates.", kLogModeError, GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->SetMassSpaceInertia(tensor);
}

Vector3f Rigidbody::GetPosition() const
{
    // The actor's pose is the simulated one; between steps an interpolated body's transform can
    // hold a blended pose instead. The transform answers while there is no actor.
    if (m_Actor != nullptr)
        return m_Actor->GetGlobalPose().p;
    const Transform* transform = PhysicsTransformOf(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor != nullptr)
        return m_Actor->GetGlobalPose().q;
    const Transform* transform = PhysicsTransformOf(*this);
    return transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
}

// A kinematic target starts from the current one (else the pose); an explicit move ends the
// transform's hold on the target.
void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    physx::PxTransform target;
    // Starting from a pending target lets a position move and a rotation move made before the same
    // step add up. Starting from the pose each time would drop the first of the two. The caller
    // must have checked m_Actor.
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.p = position;
    m_Actor->SetKinematicTarget(target);
    m_TransformDriven = false;
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    physx::PxTransform target;
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.q = rotation;
    m_Actor->SetKinematicTarget(target);
    m_TransformDriven = false;
}

bool Rigidbody::AcceptRotation(const Quaternionf& rotation) const
{
    if (IsUnitQuaternion(rotation))
        return true;
    VEXRA_REPORT("Rotation quaternions must be unit length.", kLogModeError, GetInstanceID());
    return false;
}

// Moves the actor at once and wakes it, so that a sleeping body reacts to its new surroundings.
// The callers check the actor and the values first.
void Rigidbody::PlaceActor(const Vector3f& position, const Quaternionf& rotation)
{
    m_Actor->SetGlobalPose(physx::PxTransform(position, rotation));
    m_Actor->WakeUp();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !IsFinite(position))
        return;
    // A kinematic body gets the new position as its target as well as its pose; otherwise an older
    // pending target would pull it back in the next step. A dynamic body has its interpolation
    // reset so that it is not drawn sliding between the two places.
    if (m_IsKinematic)
        SetKinematicTargetPosition(position);
    else
        m_InterpolationReset = true;
    PlaceActor(position, m_Actor->GetGlobalPose().q);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    // The rotation is tested first, so a bad one is reported even when the body has no actor.
    if (!AcceptRotation(rotation) || m_Actor == nullptr)
        return;
    if (m_IsKinematic)
        SetKinematicTargetRotation(rotation);
    else
        m_InterpolationReset = true;
    PlaceActor(m_Actor->GetGlobalPose().p, rotation);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !IsFinite(position))
        return;
    // A kinematic body keeps its pose and gets a target, so the step carries it there. A dynamic
    // body jumps, but the interpolation flag is left alone and the drawn motion stays smooth.
    if (m_IsKinematic)
        SetKinematicTargetPosition(position);
    else
        PlaceActor(position, m_Actor->GetGlobalPose().q);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!AcceptRotation(rotation) || m_Actor == nullptr)
        return;
    if (m_IsKinematic)
        SetKinematicTargetRotation(rotation);
    else
        PlaceActor(m_Actor->GetGlobalPose().p, rotation);
}

// The applied flag lets one body take the motion of a frame. Returning early for want of an actor
// leaves it clear, so another body can still use the data.
void Rigidbody::ApplyRootMotion(RootMotionData& data)
{
    if (m_Actor == nullptr || data.applied)
        return;
    if (m_IsKinematic)
    {
        SetPosition(m_Actor->GetGlobalPose().p + data.positionDelta);
        SetRotation(data.rotation);
    }
    else
    {
        const Quaternionf q = m_Actor->GetGlobalPose().q;
        // Velocities are compared in the body's own frame, so the mix below acts along the body's
        // y axis, which is world up just while the body stands upright.
        const Quaternionf toBody = Inverse(q);
        const Vector3f current = RotateVectorByQuat(toBody, m_Actor->GetLinearVelocity());
        const TimeManager* time = GetTimeManagerIfExists();
        const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
        // The frame's movement becomes a speed: 0.1 units in 0.02 seconds is 5 units per second.
        // With no frame time the wanted velocity is zero, which also avoids dividing by zero.
        const Vector3f wanted = dt > 0.0f ? RotateVectorByQuat(toBody, data.positionDelta * (1.0f / dt)) : Vector3f(0, 0, 0);
        const float weight = data.gravityWeight;
        // The sideways parts come wholly from the animation. The vertical part is mixed: with
        // weight 0.25, an own speed of -4 and a wanted speed of 2, it is -4 * 0.25 + 0.75 * 2 =
        // 0.5. Weight 1 leaves the body's own fall unchanged.
        const Vector3f velocity(wanted.x, current.y * weight + (1.0f - weight) * wanted.y, wanted.z);
        if (m_UseGravity)
            if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
                AddForce(manager->GetGravity() * -(1.0f - weight), 0);
        SetVelocity(RotateVectorByQuat(q, velocity));
        MoveRotation(data.rotation);
    }
    data.applied = true;
}

Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? m_Actor->GetLinearVelocity() : Vector3f(0, 0, 0); }
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Values that are not finite are dropped silently here, before they reach the solver. The
    // wake-up is needed so that a sleeping body starts to move.
    if (m_Actor != nullptr && IsFinite(velocity))
    {
        m_Actor->SetLinearVelocity(velocity);
        m_Actor->WakeUp();
    }
}
Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetAngularVelocity() : Vector3f(0, 0, 0);
}
void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr && IsFinite(velocity))
    {
        m_Actor->SetAngularVelocity(velocity);
        m_Actor->WakeUp();
    }
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (m_Actor == nullptr || !IsFinite(force))
        return;
    // The velocity and acceleration modes multiply by the mass to cancel the solver's division by
    // it: a velocity change of 3 on a mass of 2 is an impulse of 6, and 6 / 2 = 3 again. A mode
    // that is not listed acts as a plain force.
    switch (mode)
    {
    case kForceModeImpulse: m_Actor->AddImpulse(force); break;
    case kForceModeVelocityChange: m_Actor->AddImpulse(force * m_Mass); break;
    case kForceModeAcceleration: m_Actor->AddForce(force * m_Mass); break;
    default: m_Actor->AddForce(force); break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    if (m_Actor == nullptr || !IsFinite(force) || !IsFinite(position))
        return;
    // The same mass scaling as in AddForce; the last argument is true for the two modes that act
    // at once and false for those spread over the step.
    switch (mode)
    {
    case kForceModeImpulse: m_Actor->AddForceAtPosition(force, position, true); break;
    case kForceModeVelocityChange: m_Actor->AddForceAtPosition(force * m_Mass, position, true); break;
    case kForceModeAcceleration: m_Actor->AddForceAtPosition(force * m_Mass, position, false); break;
    default: m_Actor->AddForceAtPosition(force, position, false); break;
    }
}

Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& point, float& sqrDistance) const
{
    const Vector3f centerOfMass = GetPosition();
    // With no shapes to measure, the body's position stands in for its bounds, and the distance is
    // measured to that.
    if (m_Actor == nullptr || m_Actor->GetShapes().empty())
    {
        sqrDistance = SqrMagnitude(point - centerOfMass);
        return centerOfMass;
    }
    sqrDistance = INFINITY;
    Vector3f best = centerOfMass;
    for (const physx::PxShape* shape : m_Actor->GetShapes())
    {
        Vector3f center, extents;
        ShapeWorldBounds(*shape, center, extents);
        Vector3f closest;
        // Clamping the point to the box on each axis gives the nearest point of the box. A point
        // inside stays where it is with distance 0; (5, 0, 0) against a box at the origin with
        // extents of 1 gives (1, 0, 0) and a squared distance of 16.
        for (int axis = 0; axis < 3; ++axis)
            closest[axis] = std::fmin(std::fmax(point[axis], center[axis] - extents[axis]), center[axis] + extents[axis]);
        const float d = SqrMagnitude(point - closest);
        if (d < sqrDistance)
        {
            sqrDistance = d;
            best = closest;
        }
    }
    return best;
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int32_t mode)
{
    if (m_Actor == nullptr)
        return;
    // The falloff divides by the radius and the force scales the push: values that are not numbers
    // would reach the solver and poison the scene.
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !IsFinite(position))
    {
        VEXRA_REPORT("AddExplosionForce: the force, position, radius and upwards modifier must be finite numbers.",
                     kLogModeError, GetInstanceID());
        return;
    }
    // The push is aimed from a centre lowered by the modifier, which tilts it upward, while the
    // falloff below still uses the distance from the real centre.
    const Vector3f shifted(position.x, position.y - upwardsModifier, position.z);
    float sqrDistance = 0.0f;
    Vector3f closest = ClosestPointOnBounds(position, sqrDistance);
    if (upwardsModifier != 0.0f)
    {
        float ignored = 0.0f;
        // The point where the force acts is looked up again from the lowered centre; the distance
        // of this second search is dropped so that the modifier does not weaken the explosion.
        closest = ClosestPointOnBounds(shifted, ignored);
    }
    const float falloff = ExplosionFalloff(std::sqrt(sqrDistance), radius);
    Vector3f direction = closest - shifted;
    const float length = Magnitude(direction);
    if (length > 1e-5f)
        direction /= length;
    else
    {
        // The centre lies on or inside the bounds, so the nearest point gives no direction. The
        // push then goes from the centre towards the body's position, and straight up when those
        // coincide too.
        direction = GetPosition() - shifted;
        if (!(Magnitude(direction) > 1e-5f))
            direction = Vector3f(0, 1, 0);
    }
    AddForceAtPosition(direction * (falloff * force), closest, mode);
}

bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->IsSleeping(); }
void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->WakeUp();
}

// Must run before the simulation: WriteBack and EnforceConstraints take the pose kept here as the
// one to return to.
void Rigidbody::BeginStep()
{
    if (m_Actor == nullptr)
        return;
    // The last valid pose: a pose that is not finite is never kept.
    const physx::PxTransform pose = m_Actor->GetGlobalPose();
    if (IsFinite(pose.p) && IsFiniteRotation(pose.q))
    {
        m_PreStepPosition = pose.p;
        m_PreStepRotation = pose.q;
    }
}

// Undoes movement along the frozen axes after the fact instead of having the solver hold them.
// Position axes are put back to their value from before the step, while rotation axes are stopped
// through the inertia.
void Rigidbody::EnforceConstraints()
{
    if (m_Actor == nullptr || m_Constraints == 0)
        return;
    physx::PxTransform pose = m_Actor->GetGlobalPose();
    Vector3f velocity = m_Actor->GetLinearVelocity();
    const int32_t freezePosition[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & freezePosition[axis]) != 0)
        {
            pose.p[axis] = m_PreStepPosition[axis];
            velocity[axis] = 0.0f;
        }
    // A kinematic body is moved by its target, so its velocities are not written here or below.
    if (!m_IsKinematic)
        m_Actor->SetLinearVelocity(velocity);
    const int32_t freezeRotation[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
    Vector3f inertia = m_Actor->GetMassSpaceInertia();
    Vector3f angular = m_Actor->GetAngularVelocity();
    bool changed = false;
    // The test for inertia above zero skips axes that are frozen already, so the tensor is written
    // again just when something changed, for instance after it was recomputed.
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & freezeRotation[axis]) != 0 && inertia[axis] > 0.0f)
        {
            inertia[axis] = 0.0f;
            angular[axis] = 0.0f;
            changed = true;
        }
    if (changed)
    {
        m_Actor->SetMassSpaceInertia(inertia);
        if (!m_IsKinematic)
            m_Actor->SetAngularVelocity(angular);
    }
    m_Actor->SetGlobalPose(pose);
}

// Runs after the simulation. The order matters: first a broken pose is repaired, then the
// constraints act on a finite one, then the transform receives the result. A sleeping body has not
// moved and is skipped.
void Rigidbody::WriteBack()
{
    if (m_Actor == nullptr || m_Actor->IsSleeping())
        return;
    physx::PxTransform pose = m_Actor->GetGlobalPose();
    if (!IsFinite(pose.p) || !IsFiniteRotation(pose.q) || !IsFinite(m_Actor->GetLinearVelocity()) ||
        !IsFinite(m_Actor->GetAngularVelocity()))
    {
        // A body whose pose became NaN would poison every pair it touches: back to its last valid pose.
        VEXRA_REPORT(Format("The physics step gave Rigidbody \"%s\" a pose that is not finite; it is reset to its last "
                            "valid pose.",
                            GetName())
                         .c_str(),
                     kLogModeError, GetInstanceID());
        m_Actor->SetGlobalPose(physx::PxTransform(m_PreStepPosition, m_PreStepRotation));
        // The velocities are cleared along with the pose, because one that is not finite would
        // spoil the restored pose in the next step.
        m_Actor->SetLinearVelocity(Vector3f(0, 0, 0));
        m_Actor->SetAngularVelocity(Vector3f(0, 0, 0));
        pose = m_Actor->GetGlobalPose();
    }
    if (m_Constraints != 0)
    {
        EnforceConstraints();
        // Read again because the constraints may have moved the actor, and the transform must get
        // the corrected pose.
        pose = m_Actor->GetGlobalPose();
    }
    // The transform set this pose itself, so writing it back would overwrite the source. Repair
    // and constraints above still apply to such a body.
    if (m_TransformDriven)
        return;
    Transform* transform = PhysicsTransformOf(*this);
    if (transform == nullptr)
        return;
    transform->SetPositionAndRotation(pose.p, pose.q);
    // Native listeners of the body's velocity (the message is not sent to scripts).
    GameObject& go = GetGameObject();
    if ((go.GetSupportedMessages() & kOnDidVelocityChange.GetSupportedMessageBit()) != 0)
    {
        const Vector3f velocity = m_Actor->GetLinearVelocity();
        MessageData data;
        // The message carries a pointer to a local variable, so a listener must copy the velocity
        // if it needs it after the call.
        data.SetPointer(&velocity, kOnDidVelocityChange.parameterType);
        go.SendMessage(kOnDidVelocityChange, data);
    }
}

void Rigidbody::SnapshotInterpolation()
{
    m_InterpolationReset = false;
    // Extrapolation works from the current pose and velocities, so mode 2 needs no previous pose.
    if (m_Actor != nullptr && m_Interpolate == 1)
    {
        const physx::PxTransform pose = m_Actor->GetGlobalPose();
        m_PreviousPosition = pose.p;
        m_PreviousRotation = pose.q;
    }
}

// Takes the blended pose off the transform before the fixed steps, so that code running in them
// sees the simulated pose and not the drawn one.
void Rigidbody::ResetInterpolatedTransform()
{
    if (m_Actor == nullptr || m_Actor->IsSleeping())
        return;
    const physx::PxTransform pose = m_Actor->GetGlobalPose();
    if (Transform* transform = PhysicsTransformOf(*this))
        transform->SetPositionAndRotation(pose.p, pose.q);
}

void Rigidbody::InterpolatePose(const Vector3f& previousPosition, const Quaternionf& previousRotation,
                                const Vector3f& position, const Quaternionf& rotation, float t, Vector3f& outPosition,
                                Quaternionf& outRotation)
{
    outPosition = position * t + previousPosition * (1.0f - t);
    // Along the shorter arc; close rotations blend linearly (the slerp's division is unsafe there).
    Quaternionf to = rotation;
    float cosine = Dot(previousRotation, to);
    // A quaternion and its negative are the same rotation, so flipping the sign when the dot
    // product is negative picks the shorter way round.
    if (cosine < 0.0f)
    {
        to = Quaternionf(-to.x, -to.y, -to.z, -to.w);
        cosine = -cosine;
    }
    float a = 1.0f - t, b = t;
    // Below 0.95 the two rotations are more than about 36 degrees apart and the sine is large
    // enough to divide by. For a quarter turn at t = 0.5 the cosine is 0.707, and both weights are
    // 0.383 / 0.707 = 0.541.
    if (cosine < 0.95f)
    {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        a = std::sin((1.0f - t) * angle) / sine;
        b = std::sin(t * angle) / sine;
    }
    outRotation = Quaternionf(previousRotation.x * a + to.x * b, previousRotation.y * a + to.y * b,
                              previousRotation.z * a + to.z * b, previousRotation.w * a + to.w * b);
    // A linear blend of unit quaternions comes out slightly short, so it is brought back to unit
    // length; the spherical weights keep the length by themselves.
    if (cosine >= 0.95f)
        outRotation = Normalize(outRotation);
}

void Rigidbody::ExtrapolatePose(const Vector3f& position, const Quaternionf& rotation, const Vector3f& velocity,
                                const Vector3f& angularVelocity, float elapsed, Vector3f& outPosition,
                                Quaternionf& outRotation)
{
    outPosition = position + velocity * elapsed;
    const float speed = Magnitude(angularVelocity);
    outRotation = rotation;
    // Below this speed there is no usable axis to divide by, so the rotation stays as it was. The
    // negated form sends a NaN speed the same way.
    if (!(speed > 1e-5f))
        return;
    const float half = elapsed * speed * 0.5f;
    // Dividing by the speed makes the axis unit length, and the sine of the half angle makes it
    // the vector part of a quaternion. At 2 radians per second for 0.01 seconds the turn is 0.02
    // radians and the half angle 0.01.
    const Vector3f axis = angularVelocity * (std::sin(half) / speed);
    Quaternionf turn(axis.x, axis.y, axis.z, std::cos(half));
    const float length = Magnitude(turn);
    turn = length < 1e-5f ? Quaternionf::identity : Quaternionf(turn.x / length, turn.y / length, turn.z / length, turn.w / length);
    outRotation = turn * rotation;
}

void Rigidbody::Interpolate(float elapsed, float t)
{
    // After a reset the previous pose belongs to the place before the teleport, so nothing is
    // blended until the next snapshot.
    if (m_InterpolationReset || m_Actor == nullptr || m_Actor->IsSleeping())
        return;
    const physx::PxTransform pose = m_Actor->GetGlobalPose();
    Vector3f position;
    Quaternionf rotation;
    if (m_Interpolate == 2)
        ExtrapolatePose(pose.p, pose.q, m_Actor->GetLinearVelocity(), m_Actor->GetAngularVelocity(), elapsed, position, rotation);
    else if (m_Interpolate == 1)
        InterpolatePose(m_PreviousPosition, m_PreviousRotation, pose.p, pose.q, t, position, rotation);
    else
        return;
    if (Transform* transform = PhysicsTransformOf(*this))
        transform->SetPositionAndRotation(position, rotation);
}

// Pulls just the changed parts from the transform and keeps the rest from the actor, so a rotation
// made by a script does not also overwrite the simulated position.
void Rigidbody::TransformChanged(uint32_t flags)
{
    if (m_Actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // While the manager interpolates, transforms are moved for drawing; following them would feed
    // blended poses back into the simulation.
    if (manager != nullptr && manager->IsInterpolating())
        return;
    // The step's own write-back moves awake dynamic bodies' transforms: not a move to follow.
    if (!m_IsKinematic && manager != nullptr && !manager->GetTransformMessagesEnabled() && !m_Actor->IsSleeping())
        return;
    const Transform* transform = PhysicsTransformOf(*this);
    if (transform == nullptr)
        return;
    physx::PxTransform pose = m_Actor->GetGlobalPose();
    enum { kWholePose, kRotationOnly, kPositionOnly } source;
    // A change of scale takes the whole pose, as does a change of both position and rotation.
    if ((flags & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) || (flags & kScaleChanged) != 0)
    {
        pose = physx::PxTransform(transform->GetPosition(), transform->GetRotation());
        source = kWholePose;
    }
    else if ((flags & kRotationChanged) != 0)
    {
        pose.q = transform->GetRotation();
        source = kRotationOnly;
    }
    else if ((flags & kPositionChanged) != 0)
    {
        pose.p = transform->GetPosition();
        source = kPositionOnly;
    }
    else
        return;
    if (!IsFinite(pose.p) || !IsFiniteRotation(pose.q))
        return;
    // A dynamic body is teleported and its interpolation reset, as SetPosition does; targets are
    // for kinematic bodies.
    if (!m_IsKinematic)
    {
        PlaceActor(pose.p, pose.q);
        m_InterpolationReset = true;
        return;
    }
    // A change from animation leaves the pose alone and sets just the target, so the step moves
    // the body there. Other changes place the body at once too.
    if ((flags & kAnimatedChange) == 0)
        PlaceActor(pose.p, pose.q);
    if (source != kRotationOnly)
        SetKinematicTargetPosition(pose.p);
    if (source != kPositionOnly)
        SetKinematicTargetRotation(pose.q);
    // Must come last, because both target setters above clear this flag as if the move were an
    // explicit one.
    m_TransformDriven = true;
}
