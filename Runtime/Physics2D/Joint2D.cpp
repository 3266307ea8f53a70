/*
 * Keeps one Box2D joint in step with the component's settings. Adding the component to its
 * manager, or changing the connected body or collision flag of a built joint, leads to
 * CreateJoint, which drops the old joint, checks that both bodies exist and lets the subclass's
 * MakeJoint build the new one. The component's address goes into the joint's user data, from which
 * GetJointComponent finds the way back.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Joint2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Joint2D)

namespace
{
constexpr float kUnbreakable = std::numeric_limits<float>::infinity();

// NaN is tested first because fmax(NaN, 0) returns 0, which would turn a joint that never breaks
// into one that breaks under any force; -3 becomes 0.
float BreakLimit(float value) { return std::isnan(value) ? kUnbreakable : std::fmax(value, 0.0f); }
}  // namespace

Joint2D* GetJointComponent(const b2Joint& joint)
{
    // The stored address must be that of the Joint2D base, as CreateJoint writes it, for this cast
    // to be right.
    return reinterpret_cast<Joint2D*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

template <class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

Joint2D::Joint2D(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_BreakForce(kUnbreakable), m_BreakTorque(kUnbreakable)
{
}

Joint2D::~Joint2D() { DestroyJoint(); }

void Joint2D::Reset()
{
    Super::Reset();
    m_BreakForce = m_BreakTorque = kUnbreakable;
    m_EnableCollision = false;
    m_ConnectedRigidBody = PPtr<Object>();
}

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Deserialized limits bypass the setters, so the same clamping is applied here.
    m_BreakForce = BreakLimit(m_BreakForce);
    m_BreakTorque = BreakLimit(m_BreakTorque);
}

void Joint2D::AddToManager()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddJoint(*this);
    CreateJoint();
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint();
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveJoint(*this);
}

void Joint2D::SetBreakForce(float force) { m_BreakForce = BreakLimit(force); }

void Joint2D::SetBreakTorque(float torque) { m_BreakTorque = BreakLimit(torque); }

void Joint2D::SetEnableCollision(bool enable)
{
    if (enable == m_EnableCollision)
        return;
    m_EnableCollision = enable;
    // Box2D fixes whether joined bodies collide when a joint is made, so a built one must be
    // replaced.
    if (m_Joint != nullptr)
        CreateJoint();
}

Rigidbody2D* Joint2D::GetConnectedBody() const
{
    return dynamic_cast<Rigidbody2D*>(Object::IDToPointer(m_ConnectedRigidBody.GetInstanceID()));
}

void Joint2D::SetConnectedBody(Rigidbody2D* body)
{
    m_ConnectedRigidBody = PPtr<Object>(body);
    if (m_Joint != nullptr)
        CreateJoint();
}

void Joint2D::CreateJoint()
{
    // Dropped first, so that each early return below leaves no joint behind.
    DestroyJoint();
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr || !GetEnabled() || GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    const Rigidbody2D* own = GetGameObject().QueryComponent<Rigidbody2D>();
    if (own == nullptr || own->GetBody() == nullptr)
        return;
    const Rigidbody2D* connected = GetConnectedBody();
    b2Body* other = connected != nullptr && connected->GetBody() != nullptr ? connected->GetBody()
                                                                            : Physics2DWorld::GetGroundBody();
    // Box2D asserts that a joint's two bodies differ, which a component connected to its own body
    // would break.
    if (other == nullptr || other == own->GetBody())
        return;
    m_Joint = MakeJoint(*world, *own->GetBody(), *other);
    if (m_Joint != nullptr)
        m_Joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void Joint2D::DestroyJoint()
{
    if (m_Joint == nullptr)
        return;
    b2Joint* joint = m_Joint;
    // Cleared before the world is called, so a repeated call does nothing. Without a world only
    // the pointer is dropped.
    m_Joint = nullptr;
    if (b2World* world = Physics2DWorld::GetWorld())
        world->DestroyJoint(joint);
}
