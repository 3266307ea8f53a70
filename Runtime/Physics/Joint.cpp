/*
 * Ties a rigid body to another body, or to a point in the world, through a native distance joint.
 * The component keeps the settings, and the native joint exists while Create has been able to
 * build it, so the setters store a value first and pass it on if there is a joint. ApplyValues
 * copies the whole set into it. Loading on an active object builds the joint, deactivation and
 * destruction release it, and a new connected body means a release followed by a build.
 */
#include "Runtime/Physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsComponentUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace Vexra
{
VEXRA_IMPLEMENT_OBJECT_CLASS(Joint)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Joint)
VEXRA_IMPLEMENT_OBJECT_CLASS(SpringJoint)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SpringJoint)

namespace
{
constexpr float kLargestFloat = 3.4028235e38f;

// Positive infinity, the default limit, becomes the largest finite float; other values pass
// unchanged. The joint breaks when its force is not at most the limit, so an infinite force still
// breaks it.
float NativeBreakValue(float value) { return std::isinf(value) && value > 0 ? kLargestFloat : value; }
}  // namespace

template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_Tolerance, "m_Tolerance");
    // The break limits and the two flags are fields of Joint but are written here, after the
    // spring's own values; moving them changes the serialized layout.
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    transfer.Align();
}

Joint::Joint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
Joint::~Joint() { Release(); }

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        Create();
}

void Joint::Deactivate(int32_t deactivateMode)
{
    Release();
    Super::Deactivate(deactivateMode);
}

Rigidbody* Joint::GetConnectedBody() const
{
    const int32_t id = m_ConnectedBody.GetInstanceID();
    return id != 0 ? dynamic_cast<Rigidbody*>(Object::IDToPointer(id)) : nullptr;
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    const int32_t id = body != nullptr ? body->GetInstanceID() : 0;
    if (id == m_ConnectedBody.GetInstanceID())
        return;
    if (body != nullptr && GetGameObjectPtr() != nullptr && body == GetGameObject().QueryComponent<Rigidbody>())
    {
        VEXRA_REPORT("A joint can't connect the body to itself.", kLogModeError, 0);
        return;
    }
    m_ConnectedBody = PPtr<Rigidbody>::FromInstanceID(id);
    // Released first, because Create keeps an existing joint and would leave the old body
    // connected.
    Release();
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        Create();
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    if (m_Joint != nullptr)
        ApplyValues();
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // While automatic, ApplyValues computes the connected anchor itself and would overwrite the
    // one just given.
    m_AutoConfigureConnectedAnchor = false;
    if (m_Joint != nullptr)
        ApplyValues();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (m_Joint != nullptr)
        m_Joint->breakForce = NativeBreakValue(force);
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->breakTorque = NativeBreakValue(torque);
}

float Joint::GetAppliedForce() const { return m_Joint != nullptr ? m_Joint->appliedForce : 0.0f; }

void Joint::Create()
{
    if (m_Joint != nullptr)
        return;
    physx::PxScene* scene = GetPhysicsScene();
    Rigidbody* own = GetGameObject().QueryComponent<Rigidbody>();
    // Without a scene, or an actor on its own body, nothing is built and m_Joint stays null; the
    // setters then just store their values.
    if (scene == nullptr || own == nullptr || own->GetActor() == nullptr)
        return;
    Rigidbody* connected = GetConnectedBody();
    m_Joint = scene->CreateDistanceJoint(*own->GetActor(), connected != nullptr ? connected->GetActor() : nullptr);
    m_Joint->userData = this;
    ApplyValues();
}

void Joint::Release()
{
    if (m_Joint == nullptr)
        return;
    // A scene frees its remaining joints when it is destroyed, so with no scene the pointer is
    // simply dropped.
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->ReleaseJoint(m_Joint);
    m_Joint = nullptr;
}

SpringJoint::SpringJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void SpringJoint::Reset()
{
    Super::Reset();
    m_Spring = 10.0f;
    m_Damper = 0.2f;
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Tolerance = 0.025f;
}

// Needs a live m_Joint, which the callers check. While automatic, the own anchor goes through
// world space into the connected body's space: with unrotated, unscaled objects, anchor (0, 1, 0)
// on an object at (2, 0, 0) is (2, 1, 0) in the world and (-3, 1, 0) for a body at (5, 0, 0).
void SpringJoint::ApplyValues()
{
    // The anchors: the connected one follows the own one while automatic.
    const Transform* transform = PhysicsTransformOf(*this);
    Rigidbody* connected = GetConnectedBody();
    if (m_AutoConfigureConnectedAnchor && transform != nullptr)
    {
        const Vector3f world = transform->TransformPoint(m_Anchor);
        const Transform* other = connected != nullptr ? PhysicsTransformOf(*connected) : nullptr;
        m_ConnectedAnchor = other != nullptr ? other->InverseTransformPoint(world) : world;
    }
    m_Joint->anchor0 = m_Anchor;
    m_Joint->anchor1 = m_ConnectedAnchor;
    m_Joint->stiffness = m_Spring;
    m_Joint->damping = m_Damper;
    m_Joint->tolerance = m_Tolerance;
    // Sorted here so the native range is not inverted: min 2 with max 0 gives 0 to 2, while the
    // fields keep what was set.
    m_Joint->minDistance = std::min(m_MinDistance, m_MaxDistance);
    m_Joint->maxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Joint->breakForce = NativeBreakValue(m_BreakForce);
    m_Joint->breakTorque = NativeBreakValue(m_BreakTorque);
}

void SpringJoint::SetSpring(float spring)
{
    // Negative values become 0 and infinity a finite maximum. For a broken joint just the field
    // changes.
    m_Spring = spring < 0 ? 0 : std::min(spring, 3.4028232e38f);
    if (m_Joint != nullptr && !m_Joint->broken)
        m_Joint->stiffness = m_Spring;
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper < 0 ? 0 : std::min(damper, 3.4028232e38f);
    if (m_Joint != nullptr && !m_Joint->broken)
        m_Joint->damping = m_Damper;
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance < 0 ? 0 : std::min(distance, 3.4028236e36f);
    // Goes through ApplyValues, since a new minimum can change which of the two distances is the
    // lower.
    if (m_Joint != nullptr && !m_Joint->broken)
        ApplyValues();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance < 0 ? 0 : std::min(distance, 3.4028236e36f);
    if (m_Joint != nullptr && !m_Joint->broken)
        ApplyValues();
}
}  // namespace Vexra
