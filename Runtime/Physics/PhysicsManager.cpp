/*
 * Keeps the project's 3D physics settings and drives the fixed step of the module's one scene.
 * Class start-up makes the scene and registers the callbacks that hand transform, layer and
 * root-motion messages to colliders and bodies. A step then runs in a set order: pending warnings,
 * interpolation snapshots, simulation, write-back of poses by hierarchy depth, contact events,
 * joint breaks. Two flags, transform messages enabled and interpolating, mark the times when the
 * manager itself moves transforms. Message handlers may destroy objects, so broken joints are
 * carried across them as instance ids, not pointers.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/MeshCollisionHooks.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(PhysicsManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PhysicsManager)

namespace
{
// Owned here from InitializeClass to CleanupClass. Outside that span it is null, which the
// settings and the step test for.
constinit physx::PxScene* s_Scene = nullptr;
constinit PhysXRaycast* s_Raycast = nullptr;

const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// The pair filter over the shapes' filter words: layers that ignore each other, and shapes that
// collide with nothing, make no pair.
bool PhysicsFilterShader(const physx::PxFilterData& a, const physx::PxFilterData& b)
{
    // The flag on either shape is enough to drop the pair.
    if (((a.word2 | b.word2) & physx::kFilterCollidesWithNothing) != 0)
        return false;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Without a manager there is no matrix to ask, so the pair is kept.
    if (manager == nullptr)
        return true;
    // The layer sits in the low 8 bits, so values up to 255 are possible. The test below must come
    // first: the matrix has 32 entries, and shifting a 32-bit value by 32 or more is undefined.
    const uint32_t layerA = a.word0 & 0xFFu, layerB = b.word0 & 0xFFu;
    if (layerA >= 32 || layerB >= 32)
        return false;
    // Reads entry layerA alone: layers 8 and 3 test bit 3 of entry 8. The result is the same for
    // either order of shapes as long as both halves of the matrix agree, which IgnoreCollision
    // keeps true for the bits it changes.
    return (manager->GetLayerCollisionMatrix()[layerA] & (1u << layerB)) != 0;
}
}  // namespace

physx::PxScene* GetPhysicsScene() { return s_Scene; }

PhysicsManager* GetPhysicsManagerIfExists()
{
    return static_cast<PhysicsManager*>(GetGameManagerIfExists(kPhysicsManager));
}

namespace
{
// Colliders follow their transforms except while the step writes simulated poses back.
void HandleColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // The interpolation passes switch this flag off too, not just the step. With no manager the
    // change is passed on.
    if (manager == nullptr || manager->GetTransformMessagesEnabled())
        static_cast<Collider*>(receiver)->TransformChanged(static_cast<uint32_t>(data.GetInt()));
}
void HandleColliderLayersChanged(Object* receiver, int32_t, MessageData&) { static_cast<Collider*>(receiver)->LayerChanged(); }
void HandleColliderForceRecreate(Object* receiver, int32_t, MessageData&) { static_cast<Collider*>(receiver)->ForceRecreate(); }
void HandleRigidbodyTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // Has no test of the flag, unlike the collider's handler: a message sent during write-back or
    // interpolation still reaches the body.
    static_cast<Rigidbody*>(receiver)->TransformChanged(static_cast<uint32_t>(data.GetInt()));
}

// The body writes its answer into the sender's own data, so the sender must pass a RootMotionData
// that is not itself const.
void HandleRigidbodyRootMotion(Object* receiver, int32_t, MessageData& data)
{
    // The animator reads back whether a body applied its motion.
    static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(const_cast<void*>(data.GetPointer())));
}
}  // namespace

void PhysicsManager::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    // Callbacks are registered only between the two initialisation stages of the handler. At any
    // other time this block is skipped and the rest of the start-up still runs.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
    {
        handler.RegisterMessageCallback(Collider::GetClassTypeStatic(), kOnTransformChanged, &HandleColliderTransformChanged, nullptr);
        handler.RegisterMessageCallback(Collider::GetClassTypeStatic(), kOnLayersChanged, &HandleColliderLayersChanged, nullptr);
        handler.RegisterMessageCallback(Collider::GetClassTypeStatic(), kForceRecreateCollider, &HandleColliderForceRecreate, nullptr);
        handler.RegisterMessageCallback(Rigidbody::GetClassTypeStatic(), kOnTransformChanged, &HandleRigidbodyTransformChanged, nullptr);
        handler.RegisterMessageCallback(Rigidbody::GetClassTypeStatic(), kOnAnimatorMoveBuiltin, &HandleRigidbodyRootMotion, nullptr);
    }
    // Old name first, current name second. Two old names lead to
    // m_DefaultSolverVelocityIterations, so data with either one still loads.
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterFieldNameConversion("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterFieldNameConversion("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterFieldNameConversion("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
    // The null tests here and on the scene let a second call pass without making either object
    // twice.
    if (s_Raycast == nullptr)
    {
        s_Raycast = new PhysXRaycast;
        SetRaycastInterface(s_Raycast);
    }
    if (s_Scene == nullptr)
        s_Scene = physx::PxCreateScene(&PhysicsFilterShader);
    CreatePhysicsModuleInterface();
    SetMeshCollisionHooks(&GetPhysicsMeshCollisionHooks());
}

void PhysicsManager::CleanupClass()
{
    // Hooks and ray-cast interface are withdrawn only if they are still the ones installed here; a
    // replacement set by others stays in place.
    if (GetMeshCollisionHooks() == &GetPhysicsMeshCollisionHooks())
        SetMeshCollisionHooks(nullptr);
    DestroyPhysicsModuleInterface();
    // Must come before the delete, or the published interface would point at freed memory.
    if (GetRaycastInterface() == s_Raycast)
        SetRaycastInterface(nullptr);
    delete s_Raycast;
    s_Raycast = nullptr;
    physx::PxReleaseScene(s_Scene);
    // Null again, so that later calls see no scene and another InitializeClass can make a new one.
    s_Scene = nullptr;
}

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) { SetDefaults(); }

PhysicsManager::~PhysicsManager()
{
    // The list holds plain pointers to bodies that may outlive the manager, so those still linked
    // are told before it goes.
    for (Rigidbody* body : m_InterpolatedBodies)
        body->ForgetInterpolationList();
}

void PhysicsManager::AddInterpolatedBody(Rigidbody& body)
{
    // A body already listed keeps its place; a new one goes to the front and is visited first by
    // the passes below.
    if (std::find(m_InterpolatedBodies.begin(), m_InterpolatedBodies.end(), &body) == m_InterpolatedBodies.end())
        m_InterpolatedBodies.insert(m_InterpolatedBodies.begin(), &body);
}

void PhysicsManager::RemoveInterpolatedBody(Rigidbody& body) { std::erase(m_InterpolatedBodies, &body); }

void PhysicsManager::ResetInterpolatedTransforms()
{
    // Both flags are set before the first body moves and restored after the last. The loop walks
    // the vector directly, so nothing it calls may add or remove a body.
    SetTransformMessagesEnabled(false);
    m_Interpolating = true;
    for (Rigidbody* body : m_InterpolatedBodies)
        body->ResetInterpolatedTransform();
    m_Interpolating = false;
    SetTransformMessagesEnabled(true);
}

void PhysicsManager::InterpolateBodies(float elapsed, float fixedDelta)
{
    // With elapsed 0.005 and fixedDelta 0.02, t is 0.25. A fixedDelta of 0 or less gives 1, the
    // full way, instead of a division by zero.
    float t = fixedDelta > 0.0f ? elapsed / fixedDelta : 1.0f;
    // Negative values become 0, values above 1 become 1. NaN fails t == t and becomes 1 as well.
    t = t < 0.0f ? 0.0f : (t > 1.0f || !(t == t) ? 1.0f : t);
    SetTransformMessagesEnabled(false);
    m_Interpolating = true;
    // The bodies get elapsed unclamped besides t.
    for (Rigidbody* body : m_InterpolatedBodies)
        body->Interpolate(elapsed, t);
    m_Interpolating = false;
    SetTransformMessagesEnabled(true);
}

void PhysicsManager::SetDefaults()
{
    m_Gravity = kDefaultGravity;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_BounceThreshold = 2.0f;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_DefaultMaterial = PPtr<Object>();
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    // All bits set: every layer collides with every layer.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    m_EnablePCM = true;
    m_QueriesHitBackfaces = false;
}

void PhysicsManager::Reset()
{
    Super::Reset();
    SetDefaults();
    // The interpolation list and the warning lists are left as they are, since the bodies stay
    // linked through a reset.
    m_Events.Clear();
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading writes m_Gravity directly, past SetGravity, so the scene is given the value here.
    if (s_Scene != nullptr)
        s_Scene->SetGravity(m_Gravity);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (s_Scene != nullptr)
        s_Scene->SetGravity(gravity);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    // Without a scene the call does nothing, not even report an error. This also holds for an
    // offset read from stored data.
    if (s_Scene == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

int32_t PhysicsManager::ClampSolverIterations(int32_t iterations)
{
    // For example 0 and -5 give 1, 255 stays, and 256 gives 255.
    return iterations <= 0 ? 1 : iterations >= 256 ? 255 : iterations;
}

void PhysicsManager::SetDefaultSolverIterations(int32_t iterations)
{
    m_DefaultSolverIterations = ClampSolverIterations(iterations);
}
void PhysicsManager::SetDefaultSolverVelocityIterations(int32_t iterations)
{
    m_DefaultSolverVelocityIterations = ClampSolverIterations(iterations);
}

bool PhysicsManager::GetIgnoreCollision(int32_t a, int32_t b) const
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        // After the error, false reads as "these layers collide".
        return false;
    }
    return (m_LayerCollisionMatrix[a] & (1u << b)) == 0;
}

void PhysicsManager::IgnoreCollision(int32_t a, int32_t b, bool ignore)
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return;
    }
    if (ignore)
    {
        // For layers 8 and 3 this clears bit 3 of entry 8 and bit 8 of entry 3, so a lookup agrees
        // in both directions. With a equal to b both lines touch the same bit.
        m_LayerCollisionMatrix[a] &= ~(1u << b);
        m_LayerCollisionMatrix[b] &= ~(1u << a);
    }
    else
    {
        m_LayerCollisionMatrix[a] |= 1u << b;
        m_LayerCollisionMatrix[b] |= 1u << a;
    }
}

void PhysicsManager::QueueDeferredWarning(int32_t instanceID, const char* message)
{
    // Stores the pointer, not the text, and compares entries by address. Messages must therefore
    // outlive the manager's lists, as string literals do, and equal texts at different addresses
    // count as different warnings.
    const DeferredWarning entry{instanceID, message};
    if (std::find(m_DeferredWarnings.begin(), m_DeferredWarnings.end(), entry) == m_DeferredWarnings.end())
        m_DeferredWarnings.push_back(entry);
}

void PhysicsManager::ForgetDeferredWarning(int32_t instanceID, const char* message)
{
    // Drops the pending entry alone. One already reported stays on record and will not be shown
    // again.
    std::erase(m_DeferredWarnings, DeferredWarning{instanceID, message});
}

void PhysicsManager::ReportDeferredDiagnostics()
{
    for (const DeferredWarning& entry : m_DeferredWarnings)
    {
        if (std::find(m_ReportedWarnings.begin(), m_ReportedWarnings.end(), entry) != m_ReportedWarnings.end())
            continue;
        // This record is not emptied by Reset or by a step, so a warning queued again in a later
        // step is skipped above.
        m_ReportedWarnings.push_back(entry);
        WarningStringObject(entry.message, entry.instanceID);
    }
    m_DeferredWarnings.clear();
}

void PhysicsManager::FixedUpdate(float dt)
{
    // Comes before the scene test, so warnings appear even when there is nothing to simulate.
    ReportDeferredDiagnostics();
    if (s_Scene == nullptr)
        return;
    // Must run before Simulate changes the poses. It also runs when the scene turns out to hold no
    // dynamic actor.
    for (Rigidbody* body : m_InterpolatedBodies)
        body->SnapshotInterpolation();
    // Leaves before the events too: contacts and joint breaks are not processed in such a step.
    if (s_Scene->GetDynamicActorCount() == 0)
        return;
    // The bodies by hierarchy depth: parents are written before their children.
    std::vector<Rigidbody*> depthLists[kMaxOrderingDepth + 1];
    for (physx::PxRigidActor* actor : s_Scene->GetActors())
    {
        // The cast is relied on only after the dynamic test in the next lines.
        auto* body = static_cast<Rigidbody*>(actor->userData);
        if (!actor->IsDynamic() || body == nullptr)
            continue;
        int32_t depth = 0;
        if (GameObject* go = body->GetGameObjectPtr())
            depth = static_cast<Transform*>(go->GetTransform())->GetDepth();
        // Depth 63 itself is reported too, and shares the last list with anything deeper. Inside
        // one list bodies keep the scene's order, so there a child may be written before its
        // parent.
        if (depth >= kMaxOrderingDepth)
        {
            if (std::find(m_TooDeepReported.begin(), m_TooDeepReported.end(), body->GetInstanceID()) == m_TooDeepReported.end())
            {
                m_TooDeepReported.push_back(body->GetInstanceID());
                VEXRA_REPORT("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                             kLogModeError, body->GetInstanceID());
            }
            depth = kMaxOrderingDepth;
        }
        depthLists[depth].push_back(body);
        // Every listed body is prepared before the simulation starts.
        body->BeginStep();
    }
    s_Scene->Simulate(dt, &m_Pairs, &m_BrokenNative);
    // The broken joints by instance id, each once, before any message: a handler may destroy a
    // joint (and its native joint) before the breaks are processed.
    m_BrokenJoints.clear();
    for (const physx::PxDistanceJoint* native : m_BrokenNative)
        if (const auto* joint = static_cast<const Vexra::Joint*>(native->userData))
            if (std::find(m_BrokenJoints.begin(), m_BrokenJoints.end(), joint->GetInstanceID()) == m_BrokenJoints.end())
                m_BrokenJoints.push_back(joint->GetInstanceID());
    // Dropped before any message goes out, because a handler may free the native joints these
    // point to.
    m_BrokenNative.clear();
    // Colliders must not react to poses that came from the simulation itself.
    SetTransformMessagesEnabled(false);
    // Ascending depth matters: moving a parent carries its children along, so a child written
    // first would be displaced again.
    for (const std::vector<Rigidbody*>& list : depthLists)
        for (Rigidbody* body : list)
            body->WriteBack();
    // On again before the handlers run, so that transforms they move are followed by their
    // colliders.
    SetTransformMessagesEnabled(true);
    m_Events.Process(m_Pairs);
    ProcessJointBreaks();
}

void PhysicsManager::ProcessJointBreaks()
{
    // By instance id, each once: a joint destroyed by an earlier message of this step is skipped.
    const std::vector<int32_t> ids = std::move(m_BrokenJoints);
    // The ids now live in a local list, which handlers cannot change while it is walked.
    m_BrokenJoints.clear();
    std::vector<float> forces;
    // All forces are read before the first message, so no handler can alter what a later joint
    // reports.
    for (int32_t id : ids)
    {
        auto* joint = dynamic_cast<Vexra::Joint*>(Object::IDToPointer(id));
        const bool live = joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActiveInHierarchy();
        // A joint that is gone or inactive still adds a 0, which keeps forces[i] matched to
        // ids[i].
        forces.push_back(live ? joint->GetAppliedForce() : 0.0f);
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Looked up afresh, since a handler for an earlier joint may have destroyed or deactivated
        // this one. An inactive joint gets no message and is not destroyed here.
        auto* joint = dynamic_cast<Vexra::Joint*>(Object::IDToPointer(ids[i]));
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr || !joint->GetGameObject().IsActiveInHierarchy())
            continue;
        MessageData data;
        data.SetFloat(forces[i], kOnJointBreak.parameterType);
        joint->GetGameObject().SendMessage(kOnJointBreak, data);
        // A third lookup, because the handler just called may have destroyed the joint itself.
        // Destruction waits until after the message so that handlers can still read the joint.
        if (auto* still = dynamic_cast<Vexra::Joint*>(Object::IDToPointer(ids[i])); still != nullptr && still->GetGameObjectPtr() != nullptr)
            DestroyObject(still);
    }
}
