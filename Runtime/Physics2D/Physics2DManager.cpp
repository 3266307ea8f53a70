/*
 * Steps the Box2D world and carries poses from its bodies to the transforms. Simulate saves the
 * last poses, steps, writes the new poses back, breaks overloaded joints and reports collisions,
 * in that order; InterpolatePoses later moves the transforms for display from the poses it stored.
 * The two share each body's MotionState and the interpolation list, which is rebuilt inside
 * Simulate after a body is added or removed. The stage functions at the end reach both through the
 * installed interface. Joints and bodies are held here as plain pointers, so their owners must
 * remove them before they go.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics2D/BodyPose2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/ParticleQuery2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constinit Physics2DManager* s_Manager = nullptr;
using FramePlayingQuery = bool (*)();
constinit FramePlayingQuery s_FramePlaying = nullptr;

// Null when the body has no game object, so callers test the result before use.
Transform* BodyTransformOf(const Rigidbody2D& body)
{
    GameObject* go = body.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

std::pair<int32_t, int32_t> PairOf(const Collider2D& a, const Collider2D& b)
{
    // The smaller id comes first, so colliders 9 and 4 give (4, 9) in either order and one set
    // entry serves both. Returning by value copies the ids out of the references minmax gives.
    return std::minmax(a.GetInstanceID(), b.GetInstanceID());
}

bool IsFiniteAngle(const b2Body& body)
{
    // The position counts as well as the angle: one NaN or infinity in any of the three makes the
    // pose unusable.
    return std::isfinite(body.GetPosition().x) && std::isfinite(body.GetPosition().y) && std::isfinite(body.GetAngle());
}
}  // namespace

// q turned about z so that its angle about z becomes a (radians), its other turns kept.
Quaternionf RotationWithZAngle(Quaternionf q, float a)
{
    // q and -q are the same rotation; with w not negative, the angle found next lies within -pi to
    // pi.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    // The part of q that turns about z, in radians. With z and w both 0 atan2 gives 0.
    const float theta = 2.0f * std::atan2(q.z, q.w);
    const float half = (a - theta) * 0.5f;
    const float rz = std::sin(half), rw = std::cos(half);
    // The product of a turn about z by (a - theta) and q, with the new turn on the left, so it is
    // made about the world's z. For the identity and a = pi/2, half is pi/4 and the result is (0,
    // 0, 0.707, 0.707).
    return Quaternionf(rw * q.x - rz * q.y, rw * q.y + rz * q.x, rw * q.z + rz * q.w, rw * q.w - rz * q.z);
}

Physics2DManager* GetPhysics2DManager() { return s_Manager; }

void CreatePhysics2DManager()
{
    // A second call keeps the existing manager with its lists.
    if (s_Manager != nullptr)
        return;
    s_Manager = new Physics2DManager;
    SetIPhysics2D(s_Manager);
}

void DestroyPhysics2DManager()
{
    // Withdrawn before the delete so that no caller finds a dead object; an interface someone else
    // installed meanwhile stays.
    if (GetIPhysics2D() == s_Manager)
        SetIPhysics2D(nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}

Physics2DManager::Physics2DManager() = default;
Physics2DManager::~Physics2DManager() = default;

void Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    // Taken out first, so a body whose depth changed never stands in two lists and a repeated call
    // adds no duplicate.
    RemoveRigidbody(body);
    int32_t depth = 0;
    // A depth of 70 goes to list 63; a body without a transform goes to list 0.
    if (const Transform* transform = BodyTransformOf(body))
        depth = std::min(transform->GetDepth(), kDepthListCount - 1);
    m_DepthLists[depth].push_back(&body);
    m_OrderDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    // Every list is searched, because the transform's depth may have changed since the body was
    // entered.
    for (std::vector<Rigidbody2D*>& list : m_DepthLists)
        std::erase(list, &body);
    // Erased at once rather than at the next rebuild, since InterpolatePoses may run before then
    // and would use the pointer.
    std::erase(m_Interpolation, &body);
    m_OrderDirty = true;
}

int32_t Physics2DManager::GetDepthListOf(const Rigidbody2D& body) const
{
    for (int32_t d = 0; d < kDepthListCount; ++d)
        if (std::find(m_DepthLists[d].begin(), m_DepthLists[d].end(), &body) != m_DepthLists[d].end())
            return d;
    return -1;
}

void Physics2DManager::Simulate()
{
    b2World* world = Physics2DWorld::GetWorld();
    const TimeManager* time = GetTimeManagerIfExists();
    if (world == nullptr)
        return;
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    // Done before the step, because the write-back below overwrites the current pose. The list is
    // still the one from earlier steps, so a newly listed body has its first previous pose saved
    // one step later.
    for (Rigidbody2D* body : m_Interpolation)
    {
        if (!body->GetSimulated())
            continue;
        Rigidbody2D::MotionState& motion = body->GetMotionState();
        // A body whose interpolation was switched off stays listed until the next rebuild; the
        // cleared flag makes InterpolatePoses pass over it.
        if (body->GetInterpolate() == 0)
            motion.previousPoseValid = false;
        else
        {
            motion.previousPosition = motion.currentPosition;
            motion.previousRotation = motion.currentRotation;
            motion.previousPoseValid = true;
        }
    }
    const Physics2DSettings* settings = GetPhysics2DSettings();
    world->Step(dt, settings != nullptr ? settings->GetVelocityIterations() : 8,
                settings != nullptr ? settings->GetPositionIterations() : 3);
    Physics2DWorld::UpdateNonDynamicContacts();

    // Off only while poses are written; it is on again before joint messages and collision reports
    // can run handlers.
    SetTransformMessagesEnabled(false);
    const bool rebuild = m_OrderDirty;
    if (rebuild)
        m_Interpolation.clear();
    // Shallow lists first: writing a parent also moves its children, so a child's own world pose
    // has to be written after it.
    for (int32_t depth = 0; depth < kDepthListCount; ++depth)
        for (Rigidbody2D* body : m_DepthLists[depth])
        {
            if (!body->GetSimulated())
                continue;
            // Pending moves are finished before the pose is read, and for sleeping bodies too, as
            // the awake test comes later.
            body->FinishLinearMove();
            body->FinishAngularMove();
            // Placed before the awake test so that a sleeping body is listed as well and can be
            // interpolated once it wakes.
            if (rebuild && body->GetInterpolate() != 0)
                m_Interpolation.push_back(body);
            b2Body* native = body->GetBody();
            // A sleeping body has not moved and is left alone. A static one below the root is
            // still written, since writing a moving parent may have carried its transform away
            // from the body's pose.
            if (native == nullptr ||
                !(native->IsAwake() || (depth >= 1 && body->GetBodyType() == kRigidbodyType2DStatic)))
                continue;
            Transform* transform = BodyTransformOf(*body);
            if (transform == nullptr)
                continue;
            if (!IsFiniteAngle(*native))
            {
                // Must come before the pose is read below, or the non-finite values would reach
                // the transform.
                ResetInvalidPose(*native);
                // The joints on the body are built again from the pose at the origin.
                GameObject& go = body->GetGameObject();
                for (size_t i = 0; i < go.GetComponentCount(); ++i)
                    if (auto* joint = dynamic_cast<Joint2D*>(&go.GetComponentAtIndex(i)))
                        RecreateJoint(*joint, true);
            }
            // Box2D knows only x and y, so z comes from the transform, read after any parent in a
            // shallower list has been written.
            const Vector3f world3 = transform->GetPosition();
            const Vector3f position(native->GetPosition().x, native->GetPosition().y, world3.z);
            // Only the angle about z comes from the body; a tilt about x or y survives.
            const Quaternionf rotation = RotationWithZAngle(transform->GetRotation(), native->GetAngle());
            Rigidbody2D::MotionState& motion = body->GetMotionState();
            // Raised just for the transform write, marking it as the manager's own.
            motion.writeBackGuard = true;
            transform->SetPositionAndRotation(position, rotation);
            // The current pose is the step's result; the synced pose is what was last written to
            // the transform. They are equal here and part when InterpolatePoses writes a shown
            // pose.
            motion.currentPosition = motion.syncedPosition = position;
            motion.currentRotation = motion.syncedRotation = rotation;
            motion.writeBackGuard = false;
        }
    m_OrderDirty = false;
    SetTransformMessagesEnabled(true);
    BreakJoints(dt);
    ReportCollisions(nullptr, true);
}

void Physics2DManager::AddJoint(Joint2D& joint)
{
    if (std::find(m_Joints.begin(), m_Joints.end(), &joint) == m_Joints.end())
        m_Joints.push_back(&joint);
}

void Physics2DManager::RemoveJoint(Joint2D& joint) { std::erase(m_Joints, &joint); }

void Physics2DManager::RecreateJoint(Joint2D& joint, bool)
{
    // The old Box2D joint goes even when the component is disabled or its game object inactive;
    // then none takes its place.
    joint.DestroyJoint();
    if (joint.GetGameObjectPtr() != nullptr && joint.GetGameObject().IsActiveInHierarchy() && joint.GetEnabled())
        joint.CreateJoint();
}

void Physics2DManager::BreakJoints(float dt)
{
    if (m_Joints.empty())
        return;
    // By instance id: a message handler may disable, destroy or add joints meanwhile.
    std::vector<int32_t> ids;
    ids.reserve(m_Joints.size());
    for (const Joint2D* joint : m_Joints)
        ids.push_back(joint->GetInstanceID());
    // Box2D turns the step's impulse into a force by this factor: at dt 0.02 it is 50, so an
    // impulse of 2 reads as 100. For a dt below 0.0001 it is 0, and force and torque then count as
    // 0.
    const float inverseDt = dt >= 0.0001f ? 1.0f / dt : 0.0f;
    for (int32_t id : ids)
    {
        auto* joint = dynamic_cast<Joint2D*>(Object::IDToPointer(id));
        // The id lookup drops joints destroyed by an earlier joint's handler; the list search
        // drops those merely removed from the manager.
        if (joint == nullptr || std::find(m_Joints.begin(), m_Joints.end(), joint) == m_Joints.end())
            continue;
        b2Joint* native = inverseDt > 0.0f ? joint->GetJoint() : nullptr;
        bool broken = false;
        // An infinite limit means unbreakable, so the force is not even asked for.
        if (std::isfinite(joint->GetBreakForce()))
        {
            const b2Vec2 force = native != nullptr ? native->GetReactionForce(inverseDt) : b2Vec2(0.0f, 0.0f);
            // A force equal to the limit still holds.
            broken = force.Length() > joint->GetBreakForce();
        }
        if (!broken && std::isfinite(joint->GetBreakTorque()))
            broken = (native != nullptr ? native->GetReactionTorque(inverseDt) : 0.0f) > joint->GetBreakTorque();
        if (!broken || joint->GetGameObjectPtr() == nullptr)
            continue;
        {
            // Bit 1 is added to the flags already in force while the handler runs. The block ends
            // the scope before DestroyObject is called below.
            DisallowImmediateDestroyScope refuse(GetDisallowImmediateDestroyFlags() | 1);
            MessageData data;
            data.SetObject(joint, kOnJointBreak2D.parameterType);
            joint->GetGameObject().SendMessage(kOnJointBreak2D, data);
        }
        // Looked up afresh, because the joint may be gone after the message.
        auto* still = dynamic_cast<Joint2D*>(Object::IDToPointer(id));
        if (still != nullptr && still->GetGameObjectPtr() != nullptr)
            DestroyObject(still, true);
    }
}

void Physics2DManager::InterpolatePoses()
{
    if (m_Interpolation.empty())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    // Time values are the same for every body, so both are worked out once per frame.
    const float elapsed = ExtrapolationTime(time->GetCurTime(), time->GetFixedTime());
    const float t = InterpolationFactor(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
    // Simulate built this list from the depth lists, so parents are again written before their
    // children.
    for (Rigidbody2D* body : m_Interpolation)
    {
        Rigidbody2D::MotionState& motion = body->GetMotionState();
        const b2Body* native = body->GetBody();
        // A body needs a saved previous pose. A sleeping one keeps its transform, while one
        // without a Box2D body can still be shown from its stored poses.
        if (!body->GetSimulated() || body->GetInterpolate() == 0 || !motion.previousPoseValid ||
            (native != nullptr && !native->IsAwake()))
            continue;
        Transform* transform = BodyTransformOf(*body);
        if (transform == nullptr)
            continue;
        const BodyPose2D previous{motion.previousPosition, motion.previousRotation};
        const BodyPose2D current{motion.currentPosition, motion.currentRotation};
        BodyPose2D shown;
        // Mode 1 shows a pose between the last two steps, and so lags behind the simulation; mode
        // 2 runs ahead from the latest pose by its velocities.
        if (body->GetInterpolate() == 1)
            shown = InterpolatePose(previous, current, t);
        else if (body->GetInterpolate() == 2)
        {
            float angular = 0.0f;
            // A pending angular move supplies the velocity in place of the body's own. The factor
            // turns radians into degrees: 1 rad/s becomes about 57.3. Static bodies and those
            // without a Box2D body keep 0.
            if (native != nullptr && body->GetBodyType() != kRigidbodyType2DStatic)
                angular = (motion.angularMovePending ? motion.pendingAngularVelocity : native->GetAngularVelocity()) *
                          57.29578f;
            shown = ExtrapolatePose(current, body->GetVelocity(), angular, elapsed);
        }
        else
            continue;
        shown.position.z = transform->GetPosition().z;
        motion.writeBackGuard = true;
        transform->SetPositionAndRotation(shown.position, shown.rotation);
        // Only the synced pose follows the display. The current pose is left alone, so the next
        // step saves the simulated pose as previous, not the shown one.
        motion.syncedPosition = shown.position;
        motion.syncedRotation = shown.rotation;
        motion.writeBackGuard = false;
    }
    SetTransformMessagesEnabled(true);
}

void Physics2DManager::SpriteTilingChanged(GameObject& gameObject, const SpriteTilingProperty& tiling)
{
    // Each box collider on the object is told, as there may be several.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* box = dynamic_cast<BoxCollider2D*>(&gameObject.GetComponentAtIndex(i)))
            box->OnSpriteTilingPropertyChange(&tiling);
}

GameObject* Physics2DManager::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask)
{
    RaycastHit2D hit;
    return GetRayIntersection(ray, distance, layerMask, hit) ? GetHitGameObject(hit) : nullptr;
}

bool Physics2DManager::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask, RaycastHit2D& hit)
{
    std::vector<RaycastHit2D> hits;
    // With no hit the caller's record is left untouched.
    if (Physics2D::GetRayIntersectionAll(ray, static_cast<int32_t>(layerMask), nullptr, hits, distance) == 0)
        return false;
    hit = hits.front();
    return true;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false))
        return &body->GetGameObject();
    return &hit.collider->GetGameObject();
}

void Physics2DManager::IntersectParticles(const ParticleBlock2D* blocks, size_t blockCount, uint32_t particleCount,
                                          std::vector<ParticleCollision2D>& records, int32_t layerMask, int32_t capacity)
{
    IntersectParticles2D(blocks, blockCount, particleCount, records, layerMask, capacity);
}

int32_t Physics2DManager::GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders, int32_t count)
{
    return GetCollidersFromInstanceIDs2D(instanceIDs, colliders, count);
}

void Physics2DManager::TestParticlesInColliders(TriggerParticleBlock2D* blocks, size_t blockCount,
                                                Collider2D* const* colliders, int32_t colliderCount)
{
    TestParticlesInColliders2D(blocks, blockCount, colliders, colliderCount);
}

Vector2f Physics2DManager::GetRigidbodyVelocity(const Rigidbody2D& body) { return body.GetVelocity(); }

bool Physics2DManager::IsRigidbodyKinematic(const Rigidbody2D& body)
{
    return body.GetBodyType() == kRigidbodyType2DKinematic;
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(PairOf(*a, *b)) != 0;
}

void Physics2DManager::IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore)
{
    if (&a == &b)
        return;
    // The set keeps a pair once, so ignoring it twice is undone by a single call with false.
    if (ignore)
        m_IgnoredPairs.insert(PairOf(a, b));
    else
        m_IgnoredPairs.erase(PairOf(a, b));
    // Box2D filters a contact when it is made; Refilter has existing contacts tested again at the
    // next step. The fixtures of one collider are enough, since a contact between the two involves
    // both.
    for (b2Fixture* fixture : a.GetFixtures())
        fixture->Refilter();
}

void Physics2DManager::RemoveIgnoredPairs(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    // The id may be either half of a pair, so the whole set is scanned. Pairs hold ids, not
    // pointers, and would otherwise outlive the collider.
    std::erase_if(m_IgnoredPairs, [id](const std::pair<int32_t, int32_t>& p) { return p.first == id || p.second == id; });
}

void Physics2DManager::ReportCollisions(const Collider2D* onlyCollider, bool sendCallbacks)
{
    // Without a listener there is nothing to report, and the call does nothing; the two functions
    // below behave the same.
    if (CollisionListener2D* listener = Physics2DWorld::GetListener())
        listener->ReportCollisions(onlyCollider, sendCallbacks);
}

void Physics2DManager::RemoveColliderContacts(const Collider2D& collider)
{
    if (CollisionListener2D* listener = Physics2DWorld::GetListener())
        listener->RemoveCollider(collider);
}

void Physics2DManager::MarkColliderContacts(const Collider2D& collider)
{
    if (CollisionListener2D* listener = Physics2DWorld::GetListener())
        listener->MarkColliderPairs(collider);
}

void RegisterPhysics2DComponentClasses(TypeRegistry& registry)
{
    ClassRegistration body = Rigidbody2D::MakeRegistration(50);
    // The initialiser is set before the registration is handed over.
    // InitializePhysics2DComponentClasses calls the same three directly.
    body.initializeClass = &Rigidbody2D::InitializeClass;
    RegisterClass(registry, body);
    ClassRegistration collider = Collider2D::MakeRegistration(53, true);
    collider.initializeClass = &Collider2D::InitializeClass;
    RegisterClass(registry, collider);
    ClassRegistration box = BoxCollider2D::MakeRegistration(61);
    box.initializeClass = &BoxCollider2D::InitializeClass;
    RegisterClass(registry, box);
}

void InitializePhysics2DComponentClasses()
{
    Rigidbody2D::InitializeClass();
    Collider2D::InitializeClass();
    BoxCollider2D::InitializeClass();
}

void SetPhysics2DStageQueries(bool (*framePlaying)()) { s_FramePlaying = framePlaying; }

void Physics2DFixedUpdateStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    // Asks for the installed interface rather than s_Manager, so whichever implementation is in
    // place gets stepped; with none the stage does nothing.
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->Simulate();
}

void Physics2DInterpolationStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->InterpolatePoses();
}
