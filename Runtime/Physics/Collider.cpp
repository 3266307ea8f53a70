/*
 * Keeps one physics shape in step with each collider component as it wakes, moves, changes or goes
 * away. CreateShape puts the shape on the actor of the attached body, or on a static actor that
 * the collider makes and owns; m_Shape, m_StaticActor and m_Body record the outcome, and the later
 * steps branch on them. The box and sphere classes supply the geometry and the world centre, while
 * the base class handles poses, filter data and lifetime. Scale goes into the geometry, because
 * poses carry only position and rotation. Before a shape is released, the physics manager's events
 * are told what happens to its pairs.
 */
#include "Runtime/Physics/Collider.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsComponentUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Collider)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Collider)
VEXRA_IMPLEMENT_OBJECT_CLASS(BoxCollider)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BoxCollider)
VEXRA_IMPLEMENT_OBJECT_CLASS(SphereCollider)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SphereCollider)

namespace
{

// Lower bounds for the sizes given to the scene, so that a collider scaled to zero still has
// positive geometry.
constexpr float kMinimumHalfExtent = 1.1920929e-7f;
constexpr float kMinimumRadius = 1e-5f;
}  // namespace

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    // Pads after the two flags, so the fields of a derived class start on an aligned position.
    transfer.Align();
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        // Older data stored half sizes.
        Vector3f extents = m_Size * 0.5f;
        // Starting from half the current size means that a transfer which leaves extents alone
        // also leaves m_Size unchanged. A stored 0.5 becomes a size of 1.
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

// Returns the scene only when the transform was found too, so callers need to test just the
// result. On failure it logs an error against the component and returns null, and `transform` may
// then be null or set.
physx::PxScene* SceneForNewActor(const Vexra::Component& component, const Transform*& transform)
{
    physx::PxScene* scene = GetPhysicsScene();
    transform = PhysicsTransformOf(component);
    if (scene != nullptr && transform != nullptr)
        return scene;
    VEXRA_REPORT("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                 kLogModeError, component.GetInstanceID());
    return nullptr;
}

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Without a manager the contact offset keeps the value it was declared with.
    if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

// ReleaseShape clears the pointers it acts on, so running it here after MainThreadCleanup has done
// so releases nothing twice.
Collider::~Collider() { ReleaseShape(); }

void Collider::MainThreadCleanup()
{
    ReleaseShape();
    Super::MainThreadCleanup();
}

// The single condition for having a shape. The null check must come first, because GetGameObject
// is used only when there is an object.
bool Collider::ShouldHaveShape() const
{
    return m_Enabled && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
}

// Brings the shape in line with the loaded state: it is released, created or moved. The derived
// classes push their loaded size and centre into an existing shape before they call this.
void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!ShouldHaveShape())
        ReleaseShape();
    else if (m_Shape == nullptr)
        CreateShape();
    else
        TransformChanged();
}

void Collider::Deactivate(int32_t deactivateMode)
{
    ReleaseShape();
    Super::Deactivate(deactivateMode);
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // Only a collider on its own static actor goes on from here; one on a body has no
    // m_StaticActor and returns.
    const uint32_t stay = kOnTriggerStay.GetSupportedMessageBit();
    if (m_StaticActor == nullptr || m_Shape == nullptr || stay == 0 || (mask & stay) == 0)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->GetEvents().PromoteColliderTriggerPairs(GetInstanceID());
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Must be set before ShouldHaveShape, which reads it. CreateShape returns at once if a shape
    // already exists.
    m_Enabled = enabled;
    if (ShouldHaveShape())
        CreateShape();
    else
        ReleaseShape();
}

void Collider::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    // The trigger flag is handed to the scene when a shape is made, so a live shape has to be
    // built again to take it on.
    m_IsTrigger = trigger;
    // Only a shape that exists is rebuilt: a collider not awake yet (still being put together, as
    // a scene writer does) gets its shape when it wakes.
    if (m_Shape != nullptr)
        RecreateShape();
}

physx::PxFilterData Collider::MakeFilterData() const
{
    physx::PxFilterData filter;
    filter.word0 = GetGameObjectPtr() != nullptr ? (GetGameObject().GetLayer() & 0xFFu) : 0u;
    const auto address = reinterpret_cast<uint64_t>(this);
    // The collider's address is split over words 1 and 3, so that a filter alone leads back to it.
    // For example, 0x00007F1234567890 gives word1 0x34567890 and word3 0x00007F12.
    filter.word1 = static_cast<uint32_t>(address);
    filter.word3 = static_cast<uint32_t>(address >> 32);
    filter.word2 = m_Body != nullptr ? 2u : 1u;  // 1: an actor of its own, 2: a body's actor
    return filter;
}

// Joins the two halves stored by MakeFilterData. The filter must come from there, and the result
// can be used only while that collider is alive.
Collider* Collider::ColliderFromFilterData(const physx::PxFilterData& filter)
{
    return reinterpret_cast<Collider*>((static_cast<uint64_t>(filter.word3) << 32) | filter.word1);
}

Vector3f Collider::TransformLocalPoint(const Vector3f& point) const
{
    const Transform* transform = PhysicsTransformOf(*this);
    return transform != nullptr ? transform->TransformPoint(point) : point;
}

Vector3f Collider::GetLossyScale() const
{
    const Transform* transform = PhysicsTransformOf(*this);
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}

physx::PxTransform Collider::ComputeLocalPose() const
{
    const Transform* transform = PhysicsTransformOf(*this);
    // A collider with its own actor needs no offset, since that actor is placed at the collider's
    // world centre.
    if (m_Body == nullptr || transform == nullptr)
        return physx::PxTransform();
    // The collider's pose in the body's frame (scale is in the geometry).
    const physx::PxTransform body = m_Body->GetActor()->GetGlobalPose();
    const Quaternionf inverse = Conjugate(body.q);
    // The difference is in world axes, and the inverse rotation below turns it into the body's
    // axes. With an unrotated body at (1, 0, 0) and a centre at (3, 0, 0), the local position is
    // (2, 0, 0).
    const Vector3f offset = GetWorldCenter() - body.p;
    return physx::PxTransform(RotateVectorByQuat(inverse, offset), Normalize(inverse * transform->GetRotation()));
}

void Collider::CreateShape()
{
    if (m_Shape != nullptr)
        return;
    const Transform* transform = nullptr;
    physx::PxScene* scene = SceneForNewActor(*this, transform);
    if (scene == nullptr)
        return;
    // Must be set before the shape is made: ComputeLocalPose and MakeFilterData both read m_Body.
    m_Body = Rigidbody::FindAttachedBody(*this);
    physx::PxRigidActor* actor = m_Body != nullptr ? m_Body->GetActor() : nullptr;
    // With no body's actor to join, the collider makes one and remembers it in m_StaticActor,
    // which tells ReleaseShape to release the actor as well.
    if (actor == nullptr)
        actor = m_StaticActor = scene->CreateRigidStatic(physx::PxTransform(GetWorldCenter(), transform->GetRotation()));
    AdoptShape(CreateGeometryShape(*actor, ComputeLocalPose()));
}

// Every new shape passes through here, whether from CreateShape or ReplaceGeometry, because user
// data and filter belong to the shape and would be lost with the old one.
void Collider::AdoptShape(physx::PxShape* shape)
{
    m_Shape = shape;
    m_Shape->userData = this;
    m_Shape->SetFilterData(MakeFilterData());
}

// Must run while m_Shape is still set, since it does nothing without a shape. `rebuilt` reports
// that a new shape takes over, rather than that the collider is gone from the scene.
void Collider::ForgetPairs(bool rebuilt) const
{
    if (m_Shape == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        if (rebuilt)
            manager->GetEvents().ColliderShapeReplaced(GetInstanceID());
        else
            manager->GetEvents().ForgetCollider(GetInstanceID());
    }
}

void Collider::ReleaseShape(bool rebuilt)
{
    ForgetPairs(rebuilt);
    physx::PxScene* scene = GetPhysicsScene();
    // The collider's own actor is released whole, shape included. On a body only the shape goes,
    // because the actor belongs to the body.
    if (m_StaticActor != nullptr && scene != nullptr)
        scene->ReleaseActor(m_StaticActor);
    else if (m_Shape != nullptr && scene != nullptr)
        scene->ReleaseShape(m_Shape);
    // Cleared even when there is no scene left, so that no later call uses the old pointers.
    m_StaticActor = nullptr;
    m_Shape = nullptr;
    m_Body = nullptr;
}

void Collider::DetachFromBody()
{
    if (m_Body == nullptr)
        return;
    ForgetPairs();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->ReleaseShape(m_Shape);
    m_Shape = nullptr;
    m_Body = nullptr;
    // CreateShape looks for a body afresh, so the shape moves to whichever one it finds or to a
    // static actor. A collider being destroyed gets no new shape.
    if (ShouldHaveShape() && !IsDestroying())
        CreateShape();
}

// Rebuilds everything, including the choice of actor, whereas ReplaceGeometry stays on the same
// actor.
void Collider::RecreateShape()
{
    ReleaseShape(true);
    if (ShouldHaveShape())
        CreateShape();
}

// Swaps the shape for one of the current size on the same actor and at the same local pose. It
// needs an existing shape, which both UpdateGeometry methods check first. Actor and pose are taken
// before the release, as they can't be asked of the old shape afterwards.
void Collider::ReplaceGeometry()
{
    physx::PxRigidActor& actor = m_Shape->GetActor();
    const physx::PxTransform localPose = m_Shape->GetLocalPose();
    ForgetPairs(true);
    GetPhysicsScene()->ReleaseShape(m_Shape);
    AdoptShape(CreateGeometryShape(actor, localPose));
}

void Collider::TransformChanged(uint32_t mask)
{
    if (m_Shape == nullptr)
        return;
    const Transform* transform = PhysicsTransformOf(*this);
    if (transform == nullptr)
        return;
    // A new parent may put the shape on another body (or take it off one).
    if ((mask & kParentingChanged) != 0 && Rigidbody::FindAttachedBody(*this) != m_Body)
    {
        // The rebuild already uses the current scale and pose, so the steps below are not needed.
        RecreateShape();
        return;
    }
    // Comes before the pose work because it may replace m_Shape, and the code below must read the
    // new one.
    if ((mask & kScaleChanged) != 0)
        UpdateGeometry();
    if (m_Body == nullptr)
    {
        m_StaticActor->SetGlobalPose(physx::PxTransform(GetWorldCenter(), transform->GetRotation()));
        return;
    }
    // On a body: a new pose relative to it (none when the collider moved with the body).
    const physx::PxTransform local = ComputeLocalPose();
    const physx::PxTransform& current = m_Shape->GetLocalPose();
    // The position limit is squared, so moves up to 1e-6 units are ignored. The absolute value of
    // the dot product is used because q and -q are the same rotation. Skipping equal poses keeps a
    // collider that merely moved along from waking its body.
    if (SqrMagnitude(local.p - current.p) > 1e-12f || std::fabs(std::fabs(Dot(local.q, current.q)) - 1.0f) > 1e-6f)
    {
        m_Shape->SetLocalPose(local);
        m_Body->WakeUp();
    }
}

void Collider::LayerChanged()
{
    // Only the layer byte of word 0 changes; the shape and its pairs stay.
    if (m_Shape == nullptr)
        return;
    const physx::PxFilterData filter = MakeFilterData();
    if (filter.word0 != m_Shape->GetFilterData().word0)
        m_Shape->SetFilterData(filter);
}

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, so a live shape still has the old size and centre.
    // Passing the fields through their own setters updates it; without a shape, the base class
    // creates one from them.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    UpdateGeometry();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre is part of the pose and not of the geometry, so the shape is moved and not
    // rebuilt.
    TransformChanged(kColliderCenterChanged);
}

Vector3f BoxCollider::ComputeWorldHalfExtents(const Vector3f& size, const Vector3f& scale, bool& forcedPositive)
{
    forcedPositive = false;
    Vector3f half;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float h = size[axis] * scale[axis] * 0.5f;
        const float positive = std::fabs(h);
        // Size 2 at scale -3 gives h = -3, so the half extent becomes 3 and the flag is set. Zero
        // is raised to the minimum without setting it.
        if (!(positive == h))
            forcedPositive = true;  // negative, or NaN
        // A NaN fails this comparison and so ends up as the minimum too.
        half[axis] = positive >= kMinimumHalfExtent ? positive : kMinimumHalfExtent;
    }
    return half;
}

Vector3f BoxCollider::GetWorldHalfExtents(const Vector3f& factor)
{
    const Vector3f lossy = GetLossyScale();
    const Vector3f scale(lossy.x * factor.x, lossy.y * factor.y, lossy.z * factor.z);
    bool forcedPositive = false;
    const Vector3f half = ComputeWorldHalfExtents(m_Size, scale, forcedPositive);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        // Each call withdraws the earlier warning and queues it again only if it still applies, so
        // a size corrected in the meantime leaves none behind. This makes the method more than a
        // getter.
        manager->ForgetDeferredWarning(GetInstanceID(), kBoxNegativeSizeWarning);
        if (m_Shape != nullptr && forcedPositive)
            manager->QueueDeferredWarning(GetInstanceID(), kBoxNegativeSizeWarning);
    }
    return half;
}

Vector3f BoxCollider::GetWorldCenter() const { return TransformLocalPoint(m_Center); }

physx::PxShape* BoxCollider::CreateGeometryShape(physx::PxRigidActor& actor, const physx::PxTransform& localPose)
{
    physx::PxScene& scene = *GetPhysicsScene();
    // In a ReplaceGeometry call m_Shape still points to the released shape here, so the code run
    // by this line may compare it with null but must not read from it.
    physx::PxShape* shape = scene.CreateBoxShape(actor, GetWorldHalfExtents(), localPose, m_IsTrigger);
    // The warning needs the shape, which exists only now.
    m_Shape = shape;
    GetWorldHalfExtents();
    return shape;
}

void BoxCollider::UpdateGeometry()
{
    if (m_Shape == nullptr)
        return;
    // Compares the results and not the inputs: going from size 2 at scale 1 to size 1 at scale 2
    // keeps the shape and its pairs.
    if (GetWorldHalfExtents() != m_Shape->GetHalfExtents())
        ReplaceGeometry();
}

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // As for the box, a live shape takes the loaded values through the setters before the base
    // class runs.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateGeometry();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    TransformChanged(kColliderCenterChanged);
}

float SphereCollider::ComputeWorldRadius(float radius, const Vector3f& scale)
{
    // A sphere can't stretch, so the axis with the largest absolute scale decides. Radius 0.5 at
    // scale (1, -4, 2) gives 2.
    const float largest = std::fmax(std::fabs(scale.x), std::fmax(std::fabs(scale.y), std::fabs(scale.z)));
    const float r = std::fabs(radius * largest);
    // A radius of zero or NaN gives the minimum, since NaN fails the comparison.
    return r >= kMinimumRadius ? r : kMinimumRadius;
}

// `factor` multiplies the transform's scale per axis, before the largest axis is picked.
float SphereCollider::GetWorldRadius(const Vector3f& factor) const
{
    const Vector3f lossy = GetLossyScale();
    return ComputeWorldRadius(m_Radius, Vector3f(lossy.x * factor.x, lossy.y * factor.y, lossy.z * factor.z));
}

Vector3f SphereCollider::GetWorldCenter() const { return TransformLocalPoint(m_Center); }

physx::PxShape* SphereCollider::CreateGeometryShape(physx::PxRigidActor& actor, const physx::PxTransform& localPose)
{
    return GetPhysicsScene()->CreateSphereShape(actor, GetWorldRadius(), localPose, m_IsTrigger);
}

void SphereCollider::UpdateGeometry()
{
    if (m_Shape == nullptr)
        return;
    // A scale change on a smaller axis, such as (1, 4, 2) to (3, 4, 2), leaves the radius alone,
    // and the shape stays.
    if (GetWorldRadius() != m_Shape->GetRadius())
        ReplaceGeometry();
}
