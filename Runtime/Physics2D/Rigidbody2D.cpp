/*
 * Keeps a Box2D body in step with a rigid body component: the serialized fields are the lasting
 * state, and m_Body exists only between CreateBody and DestroyBody. Setters store their value
 * first and touch Box2D only when a body is there, so a value set earlier reaches the body at its
 * creation. Creating or destroying a body also moves the colliders below it onto or off that body.
 * Any change to fixtures, mass or constraints ends in ResetMassData, which rebuilds the freeze
 * joints too. One-step moves put a temporary velocity on the body and keep the real one in
 * m_Motion until the Finish methods restore it.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/BodyMass2D.h"
#include "Runtime/Physics2D/BodyMotion2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/TimeAndInput/TimeManager.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Rigidbody2D)

namespace
{
// Any value other than dynamic or kinematic, an out-of-range one included, gives a static body.
b2BodyType Box2DTypeOf(int32_t bodyType)
{
    return bodyType == kRigidbodyType2DDynamic     ? b2_dynamicBody
           : bodyType == kRigidbodyType2DKinematic ? b2_kinematicBody
                                                   : b2_staticBody;
}

// Limits value to low ... high. The first test is negated so that a value that is not a number,
// which fails every comparison, ends at low instead of passing through into Box2D.
float ClampBodyValue(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
}  // namespace

// The order of the calls is the stored layout, and fields of older versions are read after the
// current ones so that they can override them. Data of version 1 passes through both blocks at the
// end.
template <class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_BodyType, "m_BodyType", static_cast<TransferMetaFlags>(0x800000));
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    // Follows the run of flags; moving it, or adding a flag after it, shifts everything read from
    // m_Mass on.
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", static_cast<TransferMetaFlags>(0x400000));
    // Version 1 stored the rotation lock as its own flag. Only the rotation bit of m_Constraints
    // is set or cleared here, so the position bits stay as read.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        bool fixedAngle = false;
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        m_Constraints = fixedAngle ? (m_Constraints | kRigidbody2DFreezeRotation) : (m_Constraints & ~kRigidbody2DFreezeRotation);
    }
    // Up to version 3 there was a kinematic flag in place of the body type, so the type becomes
    // kinematic or dynamic, never static, whatever m_BodyType held before.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(3))
    {
        bool isKinematic = false;
        transfer.Transfer(isKinematic, "m_IsKinematic");
        m_BodyType = isKinematic ? kRigidbodyType2DKinematic : kRigidbodyType2DDynamic;
    }
}

// Registers the message callbacks once: it does nothing before the messages are set up or after
// the classes have been.
void Rigidbody2D::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    if (!handler.AreMessagesInitialized() || handler.AreClassesInitialized())
        return;
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnTransformChanged,
        [](Object* receiver, int32_t, MessageData& data) {
            static_cast<Rigidbody2D*>(receiver)->TransformChanged(static_cast<uint32_t>(data.GetInt()));
        },
        kOnTransformChanged.parameterType);
    // A layer change only wakes the body here, so that a sleeping one is simulated again under the
    // new layers.
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnLayersChanged,
        [](Object* receiver, int32_t, MessageData&) { static_cast<Rigidbody2D*>(receiver)->SetSleepState(false); },
        nullptr);
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnAnimatorMoveBuiltin,
        [](Object* receiver, int32_t, MessageData& data) {
            // The sender owns the record for the message and reads back its applied flag.
            if (auto* motion = static_cast<RootMotionData*>(const_cast<void*>(data.GetPointer())))
                static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
        },
        kOnAnimatorMoveBuiltin.parameterType);
}

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// DestroyBody returns at once when there is no body, so it does no harm after Deactivate or
// MainThreadCleanup has already run it.
Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Simulated = true;
    m_UseAutoMass = false;
    m_UseFullKinematicContacts = false;
    m_Constraints = 0;
    m_Interpolate = 0;
    // Mode 1 starts the body awake and lets it fall asleep; see CreateBody for 0 and 2.
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
    m_BodyType = kRigidbodyType2DDynamic;
    m_Material = PPtr<Object>();
}

// Brings loaded or edited values into range: numbers go to the nearest limit (a drag of -1 becomes
// 0, a gravity scale of 2e6 becomes 1e6), while modes out of range fall back to the defaults of
// Reset.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampBodyValue(m_Mass, kMinimumBodyMass, kMaximumBodyMass);
    m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, 1e6f);
    m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, 1e6f);
    m_GravityScale = ClampBodyValue(m_GravityScale, -1e6f, 1e6f);
    if (m_Interpolate < 0 || m_Interpolate >= 3)
        m_Interpolate = 0;
    if (m_SleepingMode < 0 || m_SleepingMode >= 3)
        m_SleepingMode = 1;
    if (m_CollisionDetection < 0 || m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
    if (m_BodyType < 0 || m_BodyType >= 4)
        m_BodyType = kRigidbodyType2DDynamic;
}

// Builds the body only for an active object that has none yet; with a body already there, neither
// it nor its colliders are rebuilt here.
void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy() || m_Body != nullptr)
        return;
    CreateBody();
    // The colliders below that sat on another body (or the ground) move onto this one.
    dynamic_array<Component*> found(MemLabel::Physics2D);
    // Collected into a list before the loop, since Recreate changes the fixtures of the colliders
    // it visits.
    GetComponentsInChildren(GetGameObject(), false, Collider2D::GetClassTypeStatic(), found);
    for (Component* component : found)
    {
        // The search from the collider upwards must end at this component: a collider below a
        // nearer rigid body belongs to that one and is left alone. If CreateBody found no world,
        // m_Body is null, FindAttached never returns this component and nothing moves.
        auto* collider = static_cast<Collider2D*>(component);
        if (collider->GetGameObjectPtr() != nullptr &&
            FindAttached(collider->GetGameObject(), nullptr) == this && collider->GetEnabled())
            collider->Recreate(nullptr);
    }
    // CreateBody worked out the mass before these colliders arrived, so it is done again with
    // their fixtures.
    ResetMassData();
}

void Rigidbody2D::Deactivate(int32_t deactivateMode)
{
    DestroyBody();
    Super::Deactivate(deactivateMode);
}

void Rigidbody2D::MainThreadCleanup()
{
    DestroyBody();
    Super::MainThreadCleanup();
}

Transform* Rigidbody2D::GetTransformPtr() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

// The turn about z in radians, within -pi ... pi; the x and y parts are ignored. q and -q are the
// same rotation, so z is flipped when w is negative to give both the same angle. For z = w =
// 0.7071 the result is 2 * atan2(0.7071, 0.7071) = pi / 2, and z = w = -0.7071 gives pi / 2 as
// well.
float Rigidbody2D::ZAngleOf(const Quaternionf& q)
{
    const float z = q.w < 0.0f ? -q.z : q.z;
    return 2.0f * std::atan2(z, std::fabs(q.w));
}

// Needs a world and no body yet, otherwise it does nothing. The definition is filled from the
// fields, so values set while there was no body take effect here.
void Rigidbody2D::CreateBody()
{
    b2World* world = Physics2DWorld::GetWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef definition;
    definition.type = Box2DTypeOf(m_BodyType);
    Transform* transform = GetTransformPtr();
    if (transform != nullptr && GetGameObject().IsActiveInHierarchy())
    {
        const Vector3f position = transform->GetPosition();
        const Quaternionf rotation = transform->GetRotation();
        definition.position.Set(position.x, position.y);
        definition.angle = ZAngleOf(rotation);
        // The full 3D pose is kept, as Box2D holds only x, y and one angle.
        m_Motion.syncedPosition = position;
        m_Motion.syncedRotation = rotation;
    }
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    const bool isStatic = m_BodyType == kRigidbodyType2DStatic;
    // Sleeping mode 0 forbids sleep, 1 starts awake and may sleep, 2 starts asleep. A static body
    // starts asleep in every mode.
    definition.allowSleep = isStatic || m_SleepingMode != 0;
    definition.awake = !isStatic && m_SleepingMode != 2;
    definition.fixedRotation = (m_Constraints & kRigidbody2DFreezeRotation) != 0;
    definition.bullet = m_CollisionDetection == 1;
    definition.enabled = m_Simulated;
    // Lets code that holds only the b2Body find its component again.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.gravityScale = m_GravityScale;
    m_Body = world->CreateBody(&definition);
    // Needs m_Body set, since it returns early without one. It also creates the freeze joints,
    // which the definition cannot describe.
    ResetMassData();
    // All poses start equal and the previous one is marked invalid, so there is no earlier pose to
    // blend from.
    m_Motion.previousPoseValid = false;
    m_Motion.currentPosition = m_Motion.previousPosition = m_Motion.syncedPosition;
    m_Motion.currentRotation = m_Motion.previousRotation = m_Motion.syncedRotation;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
}

// The order matters: the manager forgets the component while its body still exists, the colliders
// are listed while m_Body can still be read, their fixtures go, and only then is the body
// destroyed.
void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
    b2Body* body = m_Body;
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    // The colliders let go of their fixtures on this body first (their joints go with the body).
    for (Collider2D* collider : colliders)
        collider->DestroyShapes(Collider2D::kDestroyRigidbodyChanged, true);
    // Box2D destroys the joints of a body together with it, so the pointers are only cleared; a
    // later DestroyJoint on them would touch freed memory.
    m_FreezeXJoint = m_FreezeYJoint = nullptr;
    // Cleared before the colliders build their shapes again, because FindAttached passes over a
    // component without a body and so goes on to the next one up.
    m_Body = nullptr;
    if (b2World* world = Physics2DWorld::GetWorld())
        world->DestroyBody(body);
    // Colliders still enabled below go onto the next body up, or the ground.
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && collider->GetGameObjectPtr() != nullptr &&
            collider->GetGameObject().IsActiveInHierarchy())
            collider->CreateShapes(this);
}

// Box2D first derives mass, centre and inertia from the fixtures, then the component's own mass
// rule is applied on top. Call it after every change to the fixtures, the mass or the body type.
void Rigidbody2D::ResetMassData()
{
    if (m_Body == nullptr)
        return;
    m_Body->ResetMassData();
    ApplyBodyMassRule(*m_Body, m_UseAutoMass, m_Mass);
    UpdateConstraintJoints(false);
}

// Lists each collider once, although one with several fixtures is met several times: fixtures of
// A, B, A sort to A, A, B and shrink to A, B. The order is by address and says nothing about the
// hierarchy. Callers rebuild fixtures while going through this list, which they could not do while
// walking Box2D's own.
void Rigidbody2D::GetAttachedColliders(std::vector<Collider2D*>& out) const
{
    out.clear();
    if (m_Body == nullptr)
        return;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = GetFixtureCollider(*fixture))
            out.push_back(collider);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Rigidbody2D::RecreateAttachedColliders()
{
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(nullptr);
}

// Without force, setting the same type again changes nothing. The field is written before the
// early return, so with no body the type waits for CreateBody.
void Rigidbody2D::SetBodyType(int32_t type, bool force)
{
    const int32_t old = m_BodyType;
    m_BodyType = type;
    if ((!force && type == old) || m_Body == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    Physics2DManager* manager = GetPhysics2DManager();
    // Done before the fixtures are rebuilt, as destroying a fixture takes its contacts with it.
    for (Collider2D* collider : colliders)
        if (manager != nullptr)
            manager->MarkColliderContacts(*collider);
    // Fixture densities depend on the body type: the colliders build theirs again.
    for (Collider2D* collider : colliders)
        collider->Recreate(nullptr);
    // Follows the rebuild and precedes the Finish methods, which look at the type of the b2Body to
    // decide whether a velocity may be restored: after a change to static only the damping is put
    // back.
    m_Body->SetType(Box2DTypeOf(type));
    // Drops the interpolation history, so that no pose from before the change is blended with one
    // from after it.
    m_Motion.previousPosition = m_Motion.currentPosition = m_Motion.syncedPosition;
    m_Motion.previousRotation = m_Motion.currentRotation = m_Motion.syncedRotation;
    m_Motion.previousPoseValid = false;
    FinishLinearMove();
    FinishAngularMove();
    ResetMassData();
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && collider->HasFixtures())
        {
            collider->OnLayersChanged();
            if (type == kRigidbodyType2DStatic)
                collider->WakeTouchingBodies();
        }
    SetSleepState(false);
}

// Refused under auto mass, where the mass is not the script's to set; m_Mass then keeps its value.
// Otherwise the clamped mass is stored even without a body.
void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        VEXRA_REPORT("Mass cannot be set on the rigid-body when it is using auto-mass.", kLogModeError, GetInstanceID());
        return;
    }
    m_Mass = ClampBodyValue(mass, kMinimumBodyMass, kMaximumBodyMass);
    ResetMassData();
}

void Rigidbody2D::SetUseAutoMass(bool use)
{
    if (use == m_UseAutoMass)
        return;
    // Set before the colliders are rebuilt, as the new fixtures take their density according to
    // it.
    m_UseAutoMass = use;
    // A collider's density reaches its fixtures only under auto mass.
    RecreateAttachedColliders();
    ResetMassData();
}

// A difference of up to 1e-6 from the body's scale updates only the field and does not wake the
// body. A new scale of 0 reaches the body but does not wake it either, since no gravity would then
// move it.
void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBodyValue(scale, -1e6f, 1e6f);
    if (m_Body == nullptr || std::fabs(m_GravityScale - m_Body->GetGravityScale()) <= 1e-6f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

// The joints and the rotation lock come first: when the lock changes, b2Body::SetFixedRotation
// recomputes the mass from the fixtures and would undo the mass rule. ResetMassData then applies
// the rule again, and its own pass over the lock finds nothing changed.
void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    if (m_Body == nullptr)
        return;
    UpdateConstraintJoints(false);
    ResetMassData();
}

void Rigidbody2D::SetInterpolate(int32_t interpolate)
{
    m_Interpolate = interpolate >= 0 && interpolate < 3 ? interpolate : 0;
    if (Physics2DManager* manager = GetPhysics2DManager(); manager != nullptr && m_Body != nullptr)
        manager->AddRigidbody(*this);   // the interpolation list is rebuilt at the next step
}

void Rigidbody2D::SetSleepingMode(int32_t mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != 0);
    // Turning sleep off must also wake a body that is asleep now.
    if (mode == 0)
        m_Body->SetAwake(true);
}

// A body that is not static is woken only if it sleeps. A request to wake a static body falls
// through to the SetAwake(false) at the end, like a request to sleep.
void Rigidbody2D::SetSleepState(bool sleep)
{
    if (m_Body == nullptr)
        return;
    if (!sleep && m_Body->GetType() != b2_staticBody)
    {
        if (!m_Body->IsAwake())
            m_Body->SetAwake(true);
        return;
    }
    m_Body->SetAwake(false);   // Box2D clears the sleep time, the velocities and the forces
}

bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }

// During a one-step move the b2Body carries a velocity made up for that step, so the saved one,
// which FinishLinearMove will restore, is reported instead. Without a body, or for a static one,
// the result is zero.
Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyType2DStatic)
        return Vector2f(0, 0);
    if (m_Motion.linearMovePending)
        return m_Motion.pendingLinearVelocity;
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

// Destroys both joints and builds the needed ones anew, so it can be called repeatedly and leaves
// at most one joint per axis. The rotation lock is a flag of the body and is set even with
// removeOnly.
void Rigidbody2D::UpdateConstraintJoints(bool removeOnly)
{
    if (m_Body == nullptr)
        return;
    m_Body->SetFixedRotation((m_Constraints & kRigidbody2DFreezeRotation) != 0);
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return;
    if (m_FreezeXJoint != nullptr)
        world->DestroyJoint(m_FreezeXJoint);
    if (m_FreezeYJoint != nullptr)
        world->DestroyJoint(m_FreezeYJoint);
    m_FreezeXJoint = m_FreezeYJoint = nullptr;
    if (removeOnly || m_BodyType == kRigidbodyType2DStatic)
        return;
    b2Body& ground = *Physics2DWorld::GetGroundBody();
    // Each joint ties the body to the ground and is given the axis at right angles to the frozen
    // one: (0, 1) for x, (1, 0) for y.
    if ((m_Constraints & kRigidbody2DFreezePositionX) != 0)
        m_FreezeXJoint = CreateFreezeJoint(*world, ground, *m_Body, b2Vec2(0.0f, 1.0f));
    if ((m_Constraints & kRigidbody2DFreezePositionY) != 0)
        m_FreezeYJoint = CreateFreezeJoint(*world, ground, *m_Body, b2Vec2(1.0f, 0.0f));
}

// Turns the body to an angle through velocity during the next step rather than by setting the
// angle. FinishAngularMove must follow to bring back the old velocity and drag.
void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_BodyType == kRigidbodyType2DStatic)
    {
        VEXRA_REPORT("Cannot use 'MoveRotation' on a static body.", kLogModeError, GetInstanceID());
        return;
    }
    if (m_Body == nullptr)
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    // Saved only by the first call of a move. A second call before the move is finished would
    // otherwise save the temporary velocity as the real one.
    if (!m_Motion.angularMovePending)
        m_Motion.pendingAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        const float omega = OneStepTurnVelocity(Deg2Rad(degrees), m_Body->GetAngle(), dt);
        if (omega * omega > 0.0f && !m_Body->IsAwake())
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(omega);
    }
    // Drag would slow the turn and leave it short of the angle; FinishAngularMove puts
    // m_AngularDrag back. With fixed rotation no velocity is set, but the move is still marked as
    // pending.
    m_Body->SetAngularDamping(0.0f);
    m_Motion.angularMovePending = true;
}

namespace
{
// The Box2D body a push acts on: dynamic in both the component's type and Box2D's, woken.
b2Body* PushedBody(b2Body* body, int32_t bodyType, int32_t mode)
{
    // A null result tells the callers to drop the push silently. An unknown mode is rejected here,
    // so they need to test only for impulse and treat the rest as force.
    if (body == nullptr || bodyType != kRigidbodyType2DDynamic || body->GetType() != b2_dynamicBody ||
        (mode != kForceMode2DForce && mode != kForceMode2DImpulse))
        return nullptr;
    if (!body->IsAwake())
        body->SetAwake(true);
    return body;
}
}  // namespace

void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    b2Body* body = PushedBody(m_Body, m_BodyType, mode);
    if (body == nullptr)
        return;
    if (mode == kForceMode2DImpulse)
        body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque, int32_t mode)
{
    b2Body* body = PushedBody(m_Body, m_BodyType, mode);
    if (body == nullptr)
        return;
    if (mode == kForceMode2DImpulse)
        body->ApplyAngularImpulse(torque, true);
    else
        body->ApplyTorque(torque, true);
}

// The position is a world point; away from the centre of mass the push also turns the body.
void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int32_t mode)
{
    b2Body* body = PushedBody(m_Body, m_BodyType, mode);
    if (body == nullptr)
        return;
    if (mode == kForceMode2DImpulse)
        body->ApplyLinearImpulse(b2Vec2(force.x, force.y), b2Vec2(position.x, position.y), true);
    else
        body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(position.x, position.y), true);
}

// Moves the body by the animation's motion for the frame. A kinematic body gets the new pose
// directly, a dynamic one gets velocities so that it still collides on the way. A record already
// marked as applied is ignored, so the motion is not taken twice.
void Rigidbody2D::ApplyRootMotion(RootMotionData& data)
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyType2DStatic || data.applied)
        return;
    if (m_BodyType == kRigidbodyType2DKinematic)
    {
        // The position is a delta added to the body's, but the rotation is absolute.
        const b2Vec2 position = m_Body->GetPosition() + b2Vec2(data.positionDelta.x, data.positionDelta.y);
        m_Body->SetTransform(position, ZAngleOf(data.rotation));
    }
    else
    {
        const b2Vec2 bodyVelocity = m_Body->GetLinearVelocity();
        const Vector2f v = m_Motion.linearMovePending ? m_Motion.pendingLinearVelocity
                                                      : Vector2f(bodyVelocity.x, bodyVelocity.y);
        const TimeManager* time = GetTimeManagerIfExists();
        const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
        // With no time passed the wanted velocity becomes zero instead of a division by zero.
        const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
        const float w = data.gravityWeight;
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (m_GravityScale > 0.0f && settings != nullptr)
        {
            const Vector2f gravity = settings->GetGravity();
            // Cancels the share of gravity the animation takes over. With gravity (0, -9.81),
            // scale 1 and mass 2, a weight of 0 gives a force of (0, 19.62), which balances
            // gravity, and a weight of 1 gives none.
            const float k = -(1.0f - w) * m_GravityScale * m_Mass;
            AddForce(Vector2f(k * gravity.x, k * gravity.y), kForceMode2DForce);
        }
        const Transform* transform = GetTransformPtr();
        const Quaternionf q = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
        // The blend is done in the object's own frame, so that "vertical" follows its rotation.
        const Quaternionf inverse = Inverse(q);
        const Vector3f wanted = RotateVectorByQuat(inverse, data.positionDelta * invDt);
        const Vector3f current = RotateVectorByQuat(inverse, Vector3f(v.x, v.y, 0.0f));
        // Sideways motion comes from the animation alone; the vertical part mixes in the current
        // velocity by the weight. With a current y of -3, a wanted y of 1 and w = 0.25 the result
        // is -0.75 + 0.75 = 0.
        const Vector3f local(wanted.x, current.y * w + (1.0f - w) * wanted.y, wanted.z);
        const Vector3f world = RotateVectorByQuat(q, local);
        if (world.x != 0.0f || world.y != 0.0f)
            SetSleepState(false);
        m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
        MoveRotation(Rad2Deg(ZAngleOf(data.rotation)));
    }
    SetSleepState(false);
    data.applied = true;
}

// Ends a one-step move: the saved velocity and the component's drag return to the body. The flag
// is cleared even without a body, so no stale velocity reaches one created later.
void Rigidbody2D::FinishLinearMove()
{
    if (!m_Motion.linearMovePending)
        return;
    m_Motion.linearMovePending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(b2Vec2(m_Motion.pendingLinearVelocity.x, m_Motion.pendingLinearVelocity.y));
    m_Body->SetLinearDamping(m_LinearDrag);
}

// The angular counterpart. Its test for fixed rotation matches the one in MoveRotation, but the
// drag is restored in either case, as MoveRotation always sets it to 0.
void Rigidbody2D::FinishAngularMove()
{
    if (!m_Motion.angularMovePending)
        return;
    m_Motion.angularMovePending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(m_Motion.pendingAngularVelocity);
    m_Body->SetAngularDamping(m_AngularDrag);
}

// Walks from the object itself up through its parents and returns the nearest component that is
// active and has a live body, or null, which leaves the collider to the ground. A component whose
// body was not created or is already destroyed is passed over.
Rigidbody2D* Rigidbody2D::FindAttached(GameObject& gameObject, const Rigidbody2D* ignore)
{
    for (Transform* t = static_cast<Transform*>(gameObject.GetTransform()); t != nullptr; t = t->GetParent())
    {
        GameObject& go = t->GetGameObject();
        Rigidbody2D* body = go.QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != ignore && go.IsActiveInHierarchy() && body->m_Body != nullptr)
            return body;
    }
    return nullptr;
}

// Carries a change of the Transform over to the body as a teleport.
void Rigidbody2D::TransformChanged(uint32_t flags)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool messagesEnabled = manager == nullptr || manager->GetTransformMessagesEnabled();
    // While the manager has transform messages off, changes are ignored for static bodies, for
    // guarded ones and for awake dynamic ones, whose pose the simulation decides. Kinematic and
    // sleeping bodies still follow their Transform.
    if (!messagesEnabled &&
        (m_BodyType == kRigidbodyType2DStatic || m_Motion.writeBackGuard ||
         (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((flags & kParentingChanged) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);
    const bool skipInterpolationReset = (flags & kAnimatedChange) != 0 && m_Body->GetType() != b2_staticBody;
    if ((flags & (kPositionChanged | kRotationChanged)) == 0)
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    bool positionChanged = (flags & kPositionChanged) != 0;
    // With interpolation mode 1 and a valid previous pose, a move of at most 1e-4 on both axes
    // does not count: from x = 2 to 2.00005 the body stays where it is. The synced pose below
    // takes the new value all the same.
    if (positionChanged && m_Motion.previousPoseValid && m_Interpolate == 1)
        positionChanged = std::fabs(position.x - m_Motion.syncedPosition.x) > 1e-4f ||
                          std::fabs(position.y - m_Motion.syncedPosition.y) > 1e-4f;
    m_Motion.syncedPosition = position;
    m_Motion.syncedRotation = rotation;
    // After a change of rotation alone the body keeps its own position, which may differ from the
    // Transform's.
    const b2Vec2 target = (flags & kPositionChanged) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
    if ((flags & kRotationChanged) != 0)
        m_Body->SetTransform(target, ZAngleOf(rotation));
    else if (positionChanged)
        m_Body->SetTransform(target, m_Body->GetAngle());
    else
        return;
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && collider->HasFixtures())
            collider->OnLayersChanged();
    SetSleepState(false);
    // The position of the body has jumped, so the freeze joints are built again for the new place;
    // the old ones would pull it back.
    UpdateConstraintJoints(false);
    // A pose set from outside starts interpolation afresh and ends the pending move of the same
    // kind: a new position ends the linear one, a new rotation the angular one. Animated changes
    // skip this unless the body is static.
    if (messagesEnabled && !skipInterpolationReset)
    {
        m_Motion.previousPosition = m_Motion.currentPosition = m_Motion.syncedPosition;
        m_Motion.previousRotation = m_Motion.currentRotation = m_Motion.syncedRotation;
        m_Motion.previousPoseValid = false;
        if ((flags & kPositionChanged) != 0)
            FinishLinearMove();
        if ((flags & kRotationChanged) != 0)
            FinishAngularMove();
    }
}
