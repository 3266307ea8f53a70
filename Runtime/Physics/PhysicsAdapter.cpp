/*
 * Runs scenes of actors, shapes and joints on a Bullet world. A static actor has no Bullet object
 * of its own: its shapes are separate collision objects. A dynamic actor is one rigid body whose
 * compound holds the shapes as children, in the order of its shape list, which is how a contact is
 * traced back to a shape. A step applies joint forces, gives kinematic bodies their velocities,
 * steps Bullet, puts kinematic bodies on their targets, sweeps the continuous bodies and then
 * collects contacts. Queries take candidates from the broad phase and test their shapes with the
 * geometry code here.
 */
#include "Runtime/Physics/PhysicsAdapter.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Containers/Format.h"

namespace physx
{
namespace
{
// Collision objects say what their user pointer is: one static shape, or a dynamic actor whose
// shapes are the children of its compound.
constexpr int kStaticShapeObject = 1;
constexpr int kDynamicActorObject = 2;

btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }
btTransform ToBt(const PxTransform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
PxTransform FromBt(const btTransform& t) { return PxTransform(FromBt(t.getOrigin()), FromBt(t.getRotation())); }

Vector3f Rotate(const Quaternionf& q, const Vector3f& v) { return FromBt(quatRotate(ToBt(q), ToBt(v))); }
Vector3f InverseRotate(const Quaternionf& q, const Vector3f& v) { return FromBt(quatRotate(ToBt(q).inverse(), ToBt(v))); }

// The child is applied first, then the parent: a child at (1, 0, 0) under a parent at (0, 2, 0)
// that is turned 90 degrees about z ends at (0, 3, 0).
PxTransform Compose(const PxTransform& parent, const PxTransform& child) { return FromBt(ToBt(parent) * ToBt(child)); }

// A sphere takes its radius from x, as CreateSphereShape fills all three components with it. The
// caller owns the new geometry.
btCollisionShape* MakeShape(PxGeometryType type, const Vector3f& halfExtents)
{
    if (type == PxGeometryType::kSphere)
        return new btSphereShape(halfExtents.x);
    return new btBoxShape(ToBt(halfExtents));
}

// The user index is read before the cast, because the user pointer is a PxShape for a static
// object and a PxRigidActor otherwise. An actor without shapes gets no visit.
template <class Visit>
void ForEachShape(const btCollisionObject* object, Visit&& visit)
{
    if (object->getUserIndex() == kStaticShapeObject)
        visit(*static_cast<PxShape*>(object->getUserPointer()));
    else
        for (PxShape* shape : static_cast<PxRigidActor*>(object->getUserPointer())->GetShapes())
            visit(*shape);
}

// Whether the scene's filter shader lets two shapes touch.
bool ShapesMayTouch(PxFilterShader shader, const PxShape& a, const PxShape& b)
{
    // A scene without a shader lets its shapes touch.
    return shader == nullptr || shader(a.GetFilterData(), b.GetFilterData());
}

// The broad phase asks the scene's filter shader for each new pair: a pair when any shape of one
// object may touch any of the other's (a dynamic actor's shapes are filtered again one by one as
// compound children, ChildShapesMayTouch); two statics never pair.
struct PairFilter final : btOverlapFilterCallback
{
    PxFilterShader shader = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (a->getUserIndex() == kStaticShapeObject && b->getUserIndex() == kStaticShapeObject)
            return false;
        // The visits can't be left early, so the flag keeps the first yes and spares the shader
        // calls after it. It stays false for a dynamic actor that has no shapes yet.
        bool any = false;
        ForEachShape(a, [&](const PxShape& sa) {
            ForEachShape(b, [&](const PxShape& sb) { any = any || ShapesMayTouch(shader, sa, sb); });
        });
        return any;
    }
};

// Compound children (a dynamic actor's shapes) against a shape or another child: each Bullet
// geometry's user pointer is its shape.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b)
{
    const auto* sa = static_cast<const PxShape*>(a->getUserPointer());
    const auto* sb = static_cast<const PxShape*>(b->getUserPointer());
    // AddShape sets the user pointer on the geometry it makes; geometry without one is let through
    // unfiltered.
    if (sa == nullptr || sb == nullptr)
        return true;
    return ShapesMayTouch(sa->GetActor().GetScene().GetFilterShader(), *sa, *sb);
}

// The shape of a collision object at a contact: a static object's own, a compound's child.
const PxShape* ShapeAtContact(const btCollisionObject* object, int childIndex)
{
    if (object->getUserIndex() == kStaticShapeObject)
        return static_cast<const PxShape*>(object->getUserPointer());
    const auto* actor = static_cast<const PxRigidActor*>(object->getUserPointer());
    if (actor == nullptr || actor->GetShapes().empty())
        return nullptr;
    // An index outside the list, such as the -1 Bullet uses for no child, falls back to the first
    // shape. A valid index fits because RebuildShape adds the children in list order.
    const size_t index = childIndex >= 0 && static_cast<size_t>(childIndex) < actor->GetShapes().size() ? childIndex : 0;
    return actor->GetShapes()[index];
}

// Every new contact point takes its friction and restitution from the two shapes' materials.
bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1)
{
    const PxShape* a = ShapeAtContact(wrap0->getCollisionObject(), index0);
    const PxShape* b = ShapeAtContact(wrap1->getCollisionObject(), index1);
    // With a shape missing, the point keeps the values Bullet gave it.
    if (a == nullptr || b == nullptr)
        return false;
    const PxMaterial& ma = a->GetMaterial();
    const PxMaterial& mb = b->GetMaterial();
    // Friction and restitution are combined under their own modes. The restitution is clamped, so
    // 1.2 becomes 1, while a friction above 1 is kept.
    point.m_combinedFriction = PxCombineMaterialValue(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
    point.m_combinedRestitution = std::clamp(
        PxCombineMaterialValue(ma.restitution, ma.restitutionCombine, mb.restitution, mb.restitutionCombine), 0.0f, 1.0f);
    return true;
}

// The first thing a continuous body's swept sphere meets: not itself, nothing without contact
// response, only what the pair filter lets it touch, and only while moving into it.
struct SweepFirstHit final : btCollisionWorld::ClosestConvexResultCallback
{
    // Group and mask come from the body's own broad phase proxy, so the body must already be in
    // the world.
    SweepFirstHit(const btCollisionObject* me, const PairFilter& filter, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_Me(me), m_Filter(filter)
    {
        m_collisionFilterGroup = me->getBroadphaseHandle()->m_collisionFilterGroup;
        m_collisionFilterMask = me->getBroadphaseHandle()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The base class's test of group and mask is cheap and comes first; the pair filter may
        // have to visit the shapes of both objects.
        if (proxy->m_clientObject == m_Me || !ClosestConvexResultCallback::needsCollision(proxy))
            return false;
        return m_Filter.needBroadphaseCollision(proxy, const_cast<btCollisionObject*>(m_Me)->getBroadphaseHandle());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Returning 1 without calling the base class leaves the closest fraction as it was, so an
        // ignored object can't end the sweep.
        if (result.m_hitCollisionObject == m_Me || !result.m_hitCollisionObject->hasContactResponse())
            return 1.0f;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        // The normal points from the hit object towards the sphere. A motion of (1, 0, 0) against
        // the normal (-1, 0, 0) gives -1 and counts; a motion along the ground gives 0 and
        // doesn't, or a body sliding over the floor would be stopped by it.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0)
            return 1.0f;  // moving away
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const btCollisionObject* m_Me;
    const PairFilter& m_Filter;
};

// Gathers objects by their bounds alone; Raycast then tests the shapes. The out pointer has to be
// set before the test starts, as process writes through it unchecked.
struct RayCandidates final : btBroadphaseRayCallback
{
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override
    {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The same gathering for a box of bounds, shared by OverlapSphere and OverlapBox.
struct BoxCandidates final : btBroadphaseAabbCallback
{
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override
    {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Compares squared distances, so no root is needed, and touching counts as overlap. For a box, the
// centre is brought into the box's axes and clamped to its extents, which gives the nearest point:
// with half extents of 1, centre (3, 0, 0) has the nearest point (1, 0, 0), and a radius of 2 just
// reaches it. A centre inside the box is its own nearest point, at distance 0.
bool SphereOverlapsShape(const Vector3f& center, float radius, const PxShape& shape)
{
    const PxTransform pose = shape.GetGlobalPose();
    if (shape.GetType() == PxGeometryType::kSphere)
    {
        const Vector3f d = center - pose.p;
        const float r = radius + shape.GetRadius();
        return Dot(d, d) <= r * r;
    }
    const Vector3f local = InverseRotate(pose.q, center - pose.p);
    const Vector3f& e = shape.GetHalfExtents();
    const Vector3f closest(std::clamp(local.x, -e.x, e.x), std::clamp(local.y, -e.y, e.y), std::clamp(local.z, -e.z, e.z));
    const Vector3f d = local - closest;
    return Dot(d, d) <= radius * radius;
}

// Bullet's iterations for a group it solves together: five per position iteration and one per
// velocity iteration past the first, of the largest counts among the group's dynamic actors.
int GroupSolverIterations(btCollisionObject* const* bodies, int count, int fallback)
{
    int32_t position = 0, velocity = 1;
    for (int i = 0; i < count; ++i)
    {
        if (bodies[i]->getUserIndex() != kDynamicActorObject)
            continue;
        const auto* actor = static_cast<const PxRigidActor*>(bodies[i]->getUserPointer());
        position = std::max(position, actor->GetSolverPositionIterations());
        velocity = std::max(velocity, actor->GetSolverVelocityIterations());
    }
    // Position 4 and velocity 2 give 5 * 4 + 2 - 1 = 21. The position count is still 0 when the
    // group holds no dynamic actor, and the count from the solver info is used instead.
    return position == 0 ? fallback : 5 * position + velocity - 1;
}

// Bullet's sequential impulse solver, run for each group with that group's iteration count.
class GroupIterationSolver final : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override
    {
        // The count is changed in a copy, because the info passed in belongs to the caller and
        // must not carry one group's count into the next.
        btContactSolverInfo group = info;
        group.m_numIterations = GroupSolverIterations(bodies, numBodies, info.m_numIterations);
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, group, debugDrawer, dispatcher);
    }
};
}  // namespace

// The dispatcher's pools of contact manifolds and collision algorithms. Bullet's own sizes (4096 of
// each, some 4 MiB) are allocated and touched page by page when the scene is made at start, before any
// body exists; a game's scenes hold a few hundred touching pairs at most, and a pool that runs out
// hands further ones to the heap, so small pools keep the start light without a limit on contacts.
namespace
{
btDefaultCollisionConstructionInfo SceneCollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

// The member order matters: the world is built on pointers to the members above it, and members
// are destroyed in reverse order, so the world goes before the parts it uses.
struct PxScene::Native
{
    btDefaultCollisionConfiguration configuration{SceneCollisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    GroupIterationSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
};

// Slab test in the box's own axes: per axis the ray is between the two faces from t0 to t1, and it
// is inside the box from the latest entry to the earliest exit. From (-5, 0, 0) along +x at a box
// with half extents of 1 around the origin, x gives 4 to 6 and the other axes set no bound, so t
// is 4 and the normal (-1, 0, 0). The outputs are written on a hit and left alone on a miss.
bool RayBoxEntry(const Vector3f& origin, const Vector3f& dir, const PxTransform& pose, const Vector3f& e, float maxDistance,
                 float& t, Vector3f& normal)
{
    const Vector3f o = InverseRotate(pose.q, origin - pose.p);
    const Vector3f d = InverseRotate(pose.q, dir);
    float enter = -INFINITY, leave = INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Parallel to this pair of faces the division below has no meaning: the ray misses if it
        // starts outside them, and otherwise this axis sets no bound.
        if (std::fabs(d[axis]) < 1e-12f)
        {
            if (o[axis] < -e[axis] || o[axis] > e[axis])
                return false;
            continue;
        }
        float t0 = (-e[axis] - o[axis]) / d[axis];
        float t1 = (e[axis] - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // The axis with the latest entry is the face that is hit. On a tie, as at an edge, the
        // earlier axis stays.
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
        }
        leave = std::min(leave, t1);
    }
    // Starting inside (no entry ahead of the origin) is no hit.
    if (enterAxis < 0 || enter > leave || enter < 0.0f || enter > maxDistance)
        return false;
    Vector3f n(0, 0, 0);
    // The entered face looks against the ray, so its sign is the opposite of the direction's; the
    // normal is then turned back into world axes.
    n[enterAxis] = d[enterAxis] > 0 ? -1.0f : 1.0f;
    normal = Rotate(pose.q, n);
    t = enter;
    return true;
}

// Solves the quadratic for the nearer crossing and takes dir to be of unit length. From (-5, 0, 0)
// along +x at a unit sphere around the origin, c is 24, b is -5 and disc is 1, so t is 5 - 1 = 4.
// An origin inside or exactly on the sphere is no hit.
bool RaySphereEntry(const Vector3f& origin, const Vector3f& dir, const Vector3f& center, float radius, float maxDistance,
                    float& t, Vector3f& normal)
{
    const Vector3f m = origin - center;
    const float c = Dot(m, m) - radius * radius;
    if (c <= 0.0f)
        return false;  // starts inside
    const float b = Dot(m, dir);
    const float disc = b * b - c;
    // With the origin outside, a positive b means the sphere lies behind the ray, and a negative
    // disc means the line passes it by. Both are tested before the root is taken.
    if (b > 0.0f || disc < 0.0f)
        return false;
    t = -b - std::sqrt(disc);
    if (t > maxDistance)
        return false;
    normal = Normalize(origin + dir * t - center);
    return true;
}

// When the modes differ, the one with the larger enumerator decides for both sides. For 0.4 and
// 0.8, minimum gives 0.4, multiply 0.32, maximum 0.8 and the default average 0.6. The result
// doesn't depend on which shape comes first.
float PxCombineMaterialValue(float a, PxCombineMode ma, float b, PxCombineMode mb)
{
    switch (std::max(ma, mb))
    {
    case PxCombineMode::kMin: return std::min(a, b);
    case PxCombineMode::kMultiply: return a * b;
    case PxCombineMode::kMax: return std::max(a, b);
    default: return (a + b) * 0.5f;
    }
}

// A shape without a material of its own uses the scene's default, so contact code always has
// values to combine.
const PxMaterial& PxShape::GetMaterial() const
{
    return m_Material != nullptr ? *m_Material : m_Actor->m_Scene->GetDefaultMaterial();
}

PxTransform PxShape::GetGlobalPose() const { return Compose(m_Actor->GetGlobalPose(), m_LocalPose); }

// For a dynamic actor the whole compound is rebuilt, which also computes the inertia and the sweep
// radius again. A static shape moves its own collision object and then its bounds, so that the
// broad phase finds it at the new place.
void PxShape::SetLocalPose(const PxTransform& pose)
{
    m_LocalPose = pose;
    if (m_Actor->m_Dynamic)
        m_Actor->RebuildShape();
    else
    {
        auto* object = static_cast<btCollisionObject*>(m_Object);
        object->setWorldTransform(ToBt(Compose(m_Actor->m_StaticPose, pose)));
        m_Actor->m_Scene->m_Native->world.updateSingleAabb(object);
    }
}

// A dynamic actor has a single proxy for all of its shapes, so a change to one shape's filter
// drops the pairs of the whole body. A static shape drops its own.
void PxShape::SetFilterData(const PxFilterData& filter)
{
    m_Filter = filter;
    // New words may allow or forbid pairs: the broad phase drops the object's pairs and finds them anew.
    auto* object = static_cast<btCollisionObject*>(m_Actor->m_Dynamic ? m_Actor->m_Body : m_Object);
    if (object != nullptr && object->getBroadphaseHandle() != nullptr)
    {
        btDiscreteDynamicsWorld& world = m_Actor->m_Scene->m_Native->world;
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(),
                                                                            world.getDispatcher());
    }
}

PxTransform PxRigidActor::GetGlobalPose() const
{
    if (!m_Dynamic)
        return m_StaticPose;
    return FromBt(static_cast<btRigidBody*>(m_Body)->getWorldTransform());
}

// A static actor has no body to ask, so it stores the pose and moves the collision object of each
// shape. A dynamic one keeps its velocities, and a sleeping body isn't woken by the move.
void PxRigidActor::SetGlobalPose(const PxTransform& pose)
{
    btDiscreteDynamicsWorld& world = m_Scene->m_Native->world;
    if (!m_Dynamic)
    {
        m_StaticPose = pose;
        for (PxShape* shape : m_Shapes)
        {
            auto* object = static_cast<btCollisionObject*>(shape->m_Object);
            object->setWorldTransform(ToBt(Compose(pose, shape->m_LocalPose)));
            world.updateSingleAabb(object);
        }
        return;
    }
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->setWorldTransform(ToBt(pose));
    if (body->getMotionState() != nullptr)
        body->getMotionState()->setWorldTransform(ToBt(pose));
    // Bullet holds a second pose for interpolation; both are set so that they agree after the
    // jump.
    body->setInterpolationWorldTransform(ToBt(pose));
    world.updateSingleAabb(body);
}

// Must run after a shape is added, removed or moved. The children are taken out from the back and
// added again in list order, because contact code uses a child's index as an index into m_Shapes.
// The compound doesn't own the geometry, so taking a child out deletes nothing. Inertia, sweep
// radius and bounds follow from the shapes and are therefore refreshed last.
void PxRigidActor::RebuildShape()
{
    auto* body = static_cast<btRigidBody*>(m_Body);
    auto* compound = static_cast<btCompoundShape*>(m_Compound);
    while (compound->getNumChildShapes() > 0)
        compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    bool allTriggers = !m_Shapes.empty();
    for (PxShape* shape : m_Shapes)
    {
        compound->addChildShape(ToBt(shape->m_LocalPose), static_cast<btCollisionShape*>(shape->m_Object));
        allTriggers = allTriggers && shape->m_Trigger;
    }
    // Contact response is a flag of the whole body, so it is cleared from the old flags first and
    // switched off when the list isn't empty and holds triggers alone.
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (allTriggers)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    SetMass(m_Mass);
    UpdateContinuousCollision();
    m_Scene->m_Native->world.updateSingleAabb(body);
}

// Also computes the inertia, which is why shape and kinematic changes end up here with the stored
// mass. With shapes, Bullet works it out from the compound; without them the mass itself is used
// on each axis, so the body still has a finite inertia. A kinematic body is given mass 0, which
// Bullet treats as immovable, while m_Mass keeps the real value for the change back. A static
// actor just stores the number.
void PxRigidActor::SetMass(float mass)
{
    m_Mass = mass;
    if (!m_Dynamic)
        return;
    auto* body = static_cast<btRigidBody*>(m_Body);
    btVector3 inertia(0, 0, 0);
    auto* compound = static_cast<btCompoundShape*>(m_Compound);
    if (!m_Kinematic && compound->getNumChildShapes() > 0)
        compound->calculateLocalInertia(mass, inertia);
    else if (!m_Kinematic)
        inertia.setValue(mass, mass, mass);
    body->setMassProps(m_Kinematic ? 0.0f : mass, inertia);
    body->updateInertiaTensor();
}

Vector3f PxRigidActor::GetLinearVelocity() const
{
    return m_Dynamic ? FromBt(static_cast<btRigidBody*>(m_Body)->getLinearVelocity()) : Vector3f(0, 0, 0);
}
void PxRigidActor::SetLinearVelocity(const Vector3f& velocity)
{
    if (m_Dynamic)
        static_cast<btRigidBody*>(m_Body)->setLinearVelocity(ToBt(velocity));
}
Vector3f PxRigidActor::GetAngularVelocity() const
{
    return m_Dynamic ? FromBt(static_cast<btRigidBody*>(m_Body)->getAngularVelocity()) : Vector3f(0, 0, 0);
}
void PxRigidActor::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Dynamic)
        static_cast<btRigidBody*>(m_Body)->setAngularVelocity(ToBt(velocity));
}
// Static and kinematic actors ignore forces. The body is woken first, since Bullet doesn't wake a
// sleeping body for a force. The force is gathered in the body and acts during the next step.
void PxRigidActor::AddForce(const Vector3f& force)
{
    if (!m_Dynamic || m_Kinematic)
        return;
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->activate(true);
    body->applyCentralForce(ToBt(force));
}
// Unlike a force, this changes the velocity at once: an impulse of 6 on a mass of 2 adds 3 to the
// speed.
void PxRigidActor::AddImpulse(const Vector3f& impulse)
{
    if (!m_Dynamic || m_Kinematic)
        return;
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->activate(true);
    body->applyCentralImpulse(ToBt(impulse));
}
Vector3f PxRigidActor::GetCenterOfMass() const
{
    if (!m_Dynamic)
        return m_StaticPose.p;
    return FromBt(static_cast<const btRigidBody*>(m_Body)->getCenterOfMassPosition());
}
// The position is in world space, while Bullet wants the arm from the centre of mass. A force of
// (0, 10, 0) applied 2 units along x from the centre adds a torque of (0, 0, 20); applied at the
// centre it adds none.
void PxRigidActor::AddForceAtPosition(const Vector3f& force, const Vector3f& position, bool impulse)
{
    if (!m_Dynamic || m_Kinematic)
        return;
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->activate(true);
    const btVector3 arm = ToBt(position) - body->getCenterOfMassPosition();
    if (impulse)
        body->applyImpulse(ToBt(force), arm);
    else
        body->applyForce(ToBt(force), arm);
}
// Bullet stores the inverse of the diagonal, with 0 for an axis the body can't turn about. Such an
// axis is answered as 0 instead of being divided by; an inverse of 0.5 gives 2.
Vector3f PxRigidActor::GetMassSpaceInertia() const
{
    if (!m_Dynamic)
        return Vector3f(0, 0, 0);
    const btVector3 inverse = static_cast<btRigidBody*>(m_Body)->getInvInertiaDiagLocal();
    return Vector3f(inverse.x() != 0 ? 1 / inverse.x() : 0, inverse.y() != 0 ? 1 / inverse.y() : 0,
                    inverse.z() != 0 ? 1 / inverse.z() : 0);
}
// Replaces the computed inertia until SetMass runs again, and that also happens on a change of
// shapes or of the kinematic state, so this has to be called after those. A component of 0 stops
// rotation about that axis.
void PxRigidActor::SetMassSpaceInertia(const Vector3f& inertia)
{
    if (!m_Dynamic)
        return;
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->setMassProps(m_Kinematic ? 0.0f : m_Mass, ToBt(inertia));
    body->updateInertiaTensor();
}
void PxRigidActor::SetDamping(float linear, float angular)
{
    if (m_Dynamic)
        static_cast<btRigidBody*>(m_Body)->setDamping(linear, angular);
}
// Asking for the present state returns early and keeps a waiting target; a real change drops it.
// SetMass comes last because it reads m_Kinematic to choose between mass 0 and the stored mass.
void PxRigidActor::SetKinematic(bool kinematic)
{
    if (!m_Dynamic || kinematic == m_Kinematic)
        return;
    m_Kinematic = kinematic;
    m_HasTarget = false;
    auto* body = static_cast<btRigidBody*>(m_Body);
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->setActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    SetMass(m_Mass);
}
// Just stores the target; the next Simulate uses it and clears it. A second target set before that
// step replaces the first.
void PxRigidActor::SetKinematicTarget(const PxTransform& target)
{
    if (!m_Dynamic || !m_Kinematic)
        return;
    m_Target = target;
    m_HasTarget = true;
}
bool PxRigidActor::GetKinematicTarget(PxTransform& target) const
{
    if (!m_HasTarget)
        return false;
    target = m_Target;
    return true;
}
void PxRigidActor::SetContinuousCollision(bool enabled)
{
    if (!m_Dynamic)
        return;
    m_Continuous = enabled;
    UpdateContinuousCollision();
}
void PxRigidActor::UpdateContinuousCollision()
{
    // Swept as a sphere of half the smallest extent of its shapes, once it moves more than that in
    // a step.
    auto* body = static_cast<btRigidBody*>(m_Body);
    // A box with half extents (0.5, 0.1, 0.5) gives 0.1 * 0.5 = 0.05, and among several shapes the
    // thinnest decides. The radius stays 0 when the setting is off or there are no shapes, and
    // Simulate then skips the sweep.
    float radius = 0.0f;
    if (m_Continuous && !m_Shapes.empty())
    {
        radius = INFINITY;
        for (const PxShape* shape : m_Shapes)
        {
            const Vector3f& e = shape->m_HalfExtents;
            radius = std::min(radius, shape->m_Type == PxGeometryType::kSphere ? e.x : std::min({e.x, e.y, e.z}));
        }
        radius *= 0.5f;
    }
    body->setCcdMotionThreshold(radius);
    body->setCcdSweptSphereRadius(radius);
}
// Gravity is held by each Bullet body, so switching it off writes a zero vector into the body.
// PxScene::SetGravity has to do this again whenever the world's gravity changes.
void PxRigidActor::SetGravityEnabled(bool enabled)
{
    if (!m_Dynamic)
        return;
    m_Gravity = enabled;
    auto* body = static_cast<btRigidBody*>(m_Body);
    body->setGravity(enabled ? m_Scene->m_Native->world.getGravity() : btVector3(0, 0, 0));
}
bool PxRigidActor::IsSleeping() const
{
    return m_Dynamic && static_cast<btRigidBody*>(m_Body)->getActivationState() == ISLAND_SLEEPING;
}
void PxRigidActor::SetSleepThreshold(float energy)
{
    // Written as a negated comparison so that NaN is refused together with negative values;
    // infinity is refused as well.
    if (!m_Dynamic || !(energy >= 0.0f) || !std::isfinite(energy))
        return;
    m_SleepThreshold = energy;
    // Bullet's default sleep speeds; below them the ten-box stack sways for centimetres before it
    // sleeps, so a threshold can only raise them.
    constexpr float kLinearSleepSpeed = 0.8f, kAngularSleepSpeed = 1.0f;
    // The threshold is energy per unit of mass, v * v / 2, turned into a speed. An energy of 0.5
    // gives 1, which lifts the linear limit from 0.8 to 1; 0.005 gives 0.1 and leaves both limits
    // at their floors.
    const float speed = std::sqrt(2.0f * energy);
    static_cast<btRigidBody*>(m_Body)->setSleepingThresholds(std::max(kLinearSleepSpeed, speed),
                                                            std::max(kAngularSleepSpeed, speed));
}
void PxRigidActor::SetSolverIterationCounts(int32_t position, int32_t velocity)
{
    if (!m_Dynamic)
        return;
    // Kept within 1 to 255, so a request of 0 becomes 1 and 300 becomes 255. A position count of
    // at least 1 matters, as GroupSolverIterations takes 0 to mean that no actor gave one.
    m_PositionIterations = std::clamp(position, 1, 255);
    m_VelocityIterations = std::clamp(velocity, 1, 255);
}
void PxRigidActor::WakeUp()
{
    if (m_Dynamic)
        static_cast<btRigidBody*>(m_Body)->activate(true);
}

PxScene::PxScene(PxFilterShader shader) : m_Native(new Native), m_Shader(shader)
{
    m_Native->filter.shader = shader;
    m_Native->world.getPairCache()->setOverlapFilterCallback(&m_Native->filter);
    m_Native->world.setGravity(btVector3(0, -9.81f, 0));
    // These three hooks are global in Bullet, not part of a world, so building a scene sets them
    // for all scenes; ChildShapesMayTouch therefore finds its shader through the shape's actor.
    // The contact hook is called for objects that carry the custom material flag, which static
    // shapes and dynamic bodies both get when they are made.
    gContactAddedCallback = &CombineContactMaterials;
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    // A stack of ten unit boxes stays up within 1 cm with these (Bullet's defaults lean it by
    // 0.12): more iterations, two friction directions fixed by the contact normal, and the
    // constraints in an order shuffled anew each step from the same seed (a fixed order pushes
    // every stack the same way; the same seed keeps steps reproducible).
    btContactSolverInfo& solver = m_Native->world.getSolverInfo();
    // Used for groups without a dynamic actor; for the others GroupIterationSolver puts its own
    // count in place of this one.
    solver.m_numIterations = 30;
    solver.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_RANDMIZE_ORDER | SOLVER_USE_2_FRICTION_DIRECTIONS |
                          SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
}

// Joints go first because they point at actors. Releasing an actor takes its objects out of the
// world, so the world must outlive them and is deleted last. Each release erases its entry from
// the list, which is what ends the loops.
PxScene::~PxScene()
{
    while (!m_Joints.empty())
        ReleaseJoint(m_Joints.back());
    while (!m_Actors.empty())
        ReleaseActor(m_Actors.back());
    delete m_Native;
}

PxScene* PxCreateScene(PxFilterShader shader) { return new PxScene(shader); }

// Both outputs are cleared first. Fewer than four points can't enclose a volume and are refused
// before Bullet is asked. The triangles index hullVertices, three numbers each: the corners of a
// cube come out as 8 vertices and 12 triangles.
bool PxComputeConvexHull(const std::vector<Vector3f>& points, std::vector<Vector3f>& hullVertices,
                         std::vector<uint32_t>& hullTriangles)
{
    hullVertices.clear();
    hullTriangles.clear();
    if (points.size() < 4)
        return false;
    btConvexHullComputer computer;
    // compute answers the shrink applied (0 here): the hull's faces tell whether it spans a volume.
    computer.compute(&points[0].x, sizeof(Vector3f), static_cast<int>(points.size()), 0, 0);
    if (computer.faces.size() < 4 || computer.vertices.size() < 4)
        return false;
    for (int i = 0; i < computer.vertices.size(); ++i)
        hullVertices.push_back(FromBt(computer.vertices[i]));
    // Each face is a fan of its edge loop.
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        // A face with the loop 0, 1, 2, 3 gives the triangles (0, 1, 2) and (0, 2, 3): a stays at
        // the first corner while b and c walk along. The numbers fit hullVertices because the
        // vertices were copied in the computer's order.
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace())
        {
            const int c = edge->getSourceVertex();
            hullTriangles.insert(hullTriangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
            b = c;
        }
    }
    return !hullTriangles.empty();
}
void PxReleaseScene(PxScene* scene) { delete scene; }

void PxScene::SetGravity(const Vector3f& gravity)
{
    m_Native->world.setGravity(ToBt(gravity));
    // Setting the world's gravity also hands it to bodies, including those that had it switched
    // off, so these are put back to zero.
    for (PxRigidActor* actor : m_Actors)
        if (actor->m_Dynamic && !actor->m_Gravity)
            static_cast<btRigidBody*>(actor->m_Body)->setGravity(btVector3(0, 0, 0));
}
Vector3f PxScene::GetGravity() const { return FromBt(m_Native->world.getGravity()); }

size_t PxScene::GetDynamicActorCount() const
{
    return static_cast<size_t>(std::count_if(m_Actors.begin(), m_Actors.end(), [](const PxRigidActor* a) { return a->m_Dynamic; }));
}

// Makes nothing in Bullet yet; the collision objects come with the shapes, placed from the pose
// stored here.
PxRigidActor* PxScene::CreateRigidStatic(const PxTransform& pose)
{
    auto* actor = new PxRigidActor;
    actor->m_Scene = this;
    actor->m_StaticPose = pose;
    m_Actors.push_back(actor);
    return actor;
}

// The body starts with an empty compound that AddShape fills, and with the mass as a stand-by
// inertia until SetMass computes one. It has no motion state, so the pose is kept in the body
// itself.
PxRigidActor* PxScene::CreateRigidDynamic(const PxTransform& pose, float mass)
{
    auto* actor = new PxRigidActor;
    actor->m_Scene = this;
    actor->m_Dynamic = true;
    actor->m_Mass = mass;
    auto* compound = new btCompoundShape(true, 1);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound, btVector3(mass, mass, mass));
    auto* body = new btRigidBody(info);
    body->setWorldTransform(ToBt(pose));
    // The user pointer and index must be set before the body is added to the world, because the
    // add can call PairFilter, which reads both.
    body->setUserPointer(actor);
    body->setUserIndex(kDynamicActorObject);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    actor->m_Body = body;
    actor->m_Compound = compound;
    m_Native->world.addRigidBody(body);
    m_Actors.push_back(actor);
    return actor;
}

// The order matters: joints are settled while the actor's pose can still be read, then the shapes
// go, then the body leaves the world and is deleted, and its compound after it. Null is ignored.
void PxScene::ReleaseActor(PxRigidActor* actor)
{
    // An actor of another (released) scene is not ours to free.
    if (actor == nullptr || std::find(m_Actors.begin(), m_Actors.end(), actor) == m_Actors.end())
        return;
    // Joints on the actor lose it: a joint without its first actor does nothing.
    for (PxDistanceJoint* joint : m_Joints)
    {
        if (joint->actor0 == actor)
            joint->actor0 = nullptr;
        // A connected anchor is local to its actor, but ApplyJoints reads it as a world point once
        // there is no second actor. Anchor (1, 0, 0) on an unrotated actor at (4, 0, 0) thus
        // becomes (5, 0, 0), and the joint goes on pulling towards the same place.
        if (joint->actor1 == actor)
        {
            // The world keeps the anchor where it was.
            joint->anchor1 = Compose(actor->GetGlobalPose(), PxTransform(joint->anchor1, Quaternionf::identity)).p;
            joint->actor1 = nullptr;
        }
    }
    while (!actor->m_Shapes.empty())
        ReleaseShape(actor->m_Shapes.back());
    if (actor->m_Dynamic)
    {
        auto* body = static_cast<btRigidBody*>(actor->m_Body);
        m_Native->world.removeRigidBody(body);
        delete body;
        delete static_cast<btCompoundShape*>(actor->m_Compound);
    }
    std::erase(m_Actors, actor);
    delete actor;
}

// What m_Object holds depends on the actor: the geometry itself for a dynamic one, a collision
// object that carries the geometry for a static one. Code that casts it must look at m_Dynamic
// first. The shape joins the actor's list before RebuildShape, which reads both the list and
// m_Object.
PxShape* PxScene::AddShape(PxRigidActor& actor, PxGeometryType type, const Vector3f& halfExtents, const PxTransform& localPose,
                           bool trigger)
{
    VEXRA_ASSERT(actor.m_Scene == this);
    auto* shape = new PxShape;
    shape->m_Type = type;
    shape->m_HalfExtents = halfExtents;
    shape->m_LocalPose = localPose;
    shape->m_Trigger = trigger;
    shape->m_Actor = &actor;
    actor.m_Shapes.push_back(shape);
    btCollisionShape* geometry = MakeShape(type, halfExtents);
    geometry->setUserPointer(shape);
    if (actor.m_Dynamic)
    {
        shape->m_Object = geometry;
        actor.RebuildShape();
    }
    else
    {
        auto* object = new btCollisionObject;
        object->setCollisionShape(geometry);
        object->setWorldTransform(ToBt(Compose(actor.m_StaticPose, localPose)));
        // Set before the object enters the world, as the pair filter may already run while it is
        // being added.
        object->setUserPointer(shape);
        object->setUserIndex(kStaticShapeObject);
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        if (trigger)
            object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        shape->m_Object = object;
        m_Native->world.addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    return shape;
}

PxShape* PxScene::CreateBoxShape(PxRigidActor& actor, const Vector3f& halfExtents, const PxTransform& localPose, bool trigger)
{
    return AddShape(actor, PxGeometryType::kBox, halfExtents, localPose, trigger);
}
PxShape* PxScene::CreateSphereShape(PxRigidActor& actor, float radius, const PxTransform& localPose, bool trigger)
{
    return AddShape(actor, PxGeometryType::kSphere, Vector3f(radius, radius, radius), localPose, trigger);
}

// The shape must still be in its actor's list. For a dynamic actor the compound is rebuilt without
// the shape before the geometry is deleted, so it doesn't hold a pointer to freed memory. A static
// shape's object leaves the world first; its geometry is reached through the object and so is
// deleted before it.
void PxScene::ReleaseShape(PxShape* shape)
{
    if (shape == nullptr)
        return;
    PxRigidActor& actor = *shape->m_Actor;
    actor.m_Shapes.erase(std::find(actor.m_Shapes.begin(), actor.m_Shapes.end(), shape));
    if (actor.m_Dynamic)
    {
        actor.RebuildShape();
        delete static_cast<btCollisionShape*>(shape->m_Object);
    }
    else
    {
        auto* object = static_cast<btCollisionObject*>(shape->m_Object);
        m_Native->world.removeCollisionObject(object);
        delete object->getCollisionShape();
        delete object;
    }
    delete shape;
}

// Without actor1 the second anchor is a point in the world. The scene owns the joint until
// ReleaseJoint or its own destruction; the caller fills in anchors, limits and spring values
// afterwards.
PxDistanceJoint* PxScene::CreateDistanceJoint(PxRigidActor& actor0, PxRigidActor* actor1)
{
    auto* joint = new PxDistanceJoint;
    joint->actor0 = &actor0;
    joint->actor1 = actor1;
    m_Joints.push_back(joint);
    return joint;
}

void PxScene::ReleaseJoint(PxDistanceJoint* joint)
{
    if (joint == nullptr)
        return;
    std::erase(m_Joints, joint);
    delete joint;
}

// Called twice in a step. Before it, each kinematic body gets the velocity that would carry it to
// its target in dt, or zero without a target. After it, the body is put exactly on the target and
// the target is cleared, so a target serves for one step and the body then stays where it is.
void PxScene::MoveKinematicActors(float dt, bool beforeStep)
{
    for (PxRigidActor* actor : m_Actors)
    {
        if (!actor->m_Dynamic || !actor->m_Kinematic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->m_Body);
        if (!beforeStep)
        {
            if (actor->m_HasTarget)
                actor->SetGlobalPose(actor->m_Target);
            actor->m_HasTarget = false;
            continue;
        }
        btVector3 linear(0, 0, 0), angular(0, 0, 0);
        // A dt of 0 leaves both velocities at zero instead of dividing by it.
        if (actor->m_HasTarget && dt > 0.0f)
        {
            const btTransform from = body->getWorldTransform();
            const btTransform to = ToBt(actor->m_Target);
            // A target 0.2 units away with a dt of 0.02 gives a speed of 10.
            linear = (to.getOrigin() - from.getOrigin()) / dt;
            // The rotation that leads from the present one to the target. A quaternion and its
            // negative are the same rotation, but a negative w stands for an angle above 180
            // degrees. A turn of 90 degrees in 0.02 seconds gives about 78.5 radians per second.
            btQuaternion turn = to.getRotation() * from.getRotation().inverse();
            if (turn.getW() < 0)
                turn = -turn;  // the shorter way round
            const btScalar angle = turn.getAngle();
            // With almost no turn the axis isn't defined, and the angular velocity stays zero.
            if (angle > SIMD_EPSILON)
                angular = turn.getAxis() * (angle / dt);
        }
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
}

// Works as a spring with a dead zone. The axis runs from anchor 0 to anchor 1, so a positive size
// pulls the anchors together and a negative one pushes them apart. Between the lower distance less
// the tolerance and the upper one plus the tolerance nothing happens; outside, the stretch counts
// from the limit itself. With limits 1 and 3 and a tolerance of 0.025, a distance of 3.01 gives no
// force, 3.5 a stretch of 0.5, and 0.5 a stretch of -0.5.
void PxScene::ApplyJoints(float dt, std::vector<PxDistanceJoint*>* broken)
{
    for (PxDistanceJoint* joint : m_Joints)
    {
        // Reset before the joint can be skipped, so one that is broken, slack or without its first
        // actor reports 0 for this step.
        joint->appliedForce = 0.0f;
        if (joint->broken || joint->actor0 == nullptr || !joint->actor0->IsDynamic())
            continue;
        const PxTransform pose0 = joint->actor0->GetGlobalPose();
        const Vector3f p0 = Compose(pose0, PxTransform(joint->anchor0, Quaternionf::identity)).p;
        Vector3f p1 = joint->anchor1;
        Vector3f v1(0, 0, 0);
        if (joint->actor1 != nullptr)
        {
            p1 = Compose(joint->actor1->GetGlobalPose(), PxTransform(joint->anchor1, Quaternionf::identity)).p;
            v1 = joint->actor1->GetLinearVelocity();
        }
        const Vector3f delta = p1 - p0;
        const float distance = Magnitude(delta);
        const float low = std::min(joint->minDistance, joint->maxDistance);
        const float high = std::max(joint->minDistance, joint->maxDistance);
        float stretch = 0.0f;
        if (distance > high + joint->tolerance)
            stretch = distance - high;
        else if (distance < low - joint->tolerance)
            stretch = distance - low;
        // Anchors that practically coincide have no direction to act along, and dividing by their
        // distance would give a useless axis. The negated comparison catches NaN too.
        if (stretch == 0.0f || !(distance > 1e-6f))
            continue;
        const Vector3f axis = delta / distance;
        // Positive while body 1 moves away from body 0 along the axis, so that damping adds to the
        // pull; when they approach it takes away from it. The linear velocities of the bodies are
        // used, without the part that rotation adds at the anchors.
        const float closing = Dot(v1 - joint->actor0->GetLinearVelocity(), axis);
        // Stiffness 10, damping 0.2, a stretch of 2 and bodies parting at 5 give 10 * 2 + 0.2 * 5
        // = 21.
        const float size = joint->stiffness * stretch + joint->damping * closing;
        joint->appliedForce = std::fabs(size);
        // The force acts at the anchor: its torque about the body's centre of mass counts too.
        const Vector3f arm = p0 - joint->actor0->GetCenterOfMass();
        const float torque = Magnitude(Cross(arm, axis * size));
        // The comparisons are negated so that a NaN force or torque breaks the joint as well. A
        // breaking joint applies no force in this step, but appliedForce keeps the size that broke
        // it until the next one.
        if (!(joint->appliedForce <= joint->breakForce) || !(torque <= joint->breakTorque))
        {
            joint->broken = true;
            if (broken != nullptr)
                broken->push_back(joint);
            continue;
        }
        // Equal and opposite forces at the two anchors. A second actor that is static or kinematic
        // ignores its half.
        joint->actor0->AddForceAtPosition(axis * size, p0, false);
        if (joint->actor1 != nullptr)
            joint->actor1->AddForceAtPosition(axis * -size, p1, false);
    }
    (void)dt;
}

void PxScene::Simulate(float dt, std::vector<PxContactPair>* pairs, std::vector<PxDistanceJoint*>* broken)
{
    if (broken != nullptr)
        broken->clear();
    // Joint forces must be in the bodies before Bullet steps, because it uses them during the step
    // and clears them afterwards.
    ApplyJoints(dt, broken);
    MoveKinematicActors(dt, true);
    // The continuous bodies' poses before the step, to sweep them along their motion afterwards.
    std::vector<std::pair<PxRigidActor*, btVector3>> swept;
    for (PxRigidActor* actor : m_Actors)
        if (actor->m_Dynamic && actor->m_Continuous && !actor->m_Kinematic)
            swept.emplace_back(actor, static_cast<btRigidBody*>(actor->m_Body)->getWorldTransform().getOrigin());
    // One step of exactly dt: the fixed step is the caller's.
    m_Native->solver.setRandSeed(0);
    // With 0 sub-steps Bullet takes dt as one step and carries no leftover time into the next
    // call.
    m_Native->world.stepSimulation(dt, 0, dt);
    MoveKinematicActors(dt, false);
    // Bullet sweeps only convex bodies, and ours are compounds: a continuous body that moved
    // further than its sweep radius in the step stops where its swept sphere first met something;
    // the next step's contacts then take its velocity.
    for (const auto& [actor, from] : swept)
    {
        auto* body = static_cast<btRigidBody*>(actor->m_Body);
        const btScalar radius = body->getCcdSweptSphereRadius();
        const btTransform end = body->getWorldTransform();
        // Squares are compared to spare a root. With a radius of 0.05, a body that moved 0.03 is
        // left where it is, and one that moved 0.3 is swept. A radius of 0 means no sweeping.
        if (!(radius > 0) || (end.getOrigin() - from).length2() <= body->getCcdSquareMotionThreshold())
            continue;
        btSphereShape sphere(radius);
        SweepFirstHit hit(body, m_Native->filter, from, end.getOrigin());
        m_Native->world.convexSweepTest(&sphere, btTransform(end.getRotation(), from), end, hit);
        if (!hit.hasHit())
            continue;
        // A first hit at fraction 0.4 on the way from x = 0 to x = 5 stops the body at x = 2. The
        // end rotation and the velocity are kept, and the bounds follow the corrected pose.
        btTransform stop = end;
        stop.setOrigin(from.lerp(end.getOrigin(), hit.m_closestHitFraction));
        body->setWorldTransform(stop);
        body->setInterpolationWorldTransform(stop);
        m_Native->world.updateSingleAabb(body);
    }
    // The step is complete at this point; a null list means that the caller wants no contacts.
    if (pairs == nullptr)
        return;
    pairs->clear();
    btDispatcher& dispatcher = *m_Native->world.getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while two bounds overlap, even when nothing touches, so empty
        // ones are passed over.
        if (manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        // The deepest point names the shapes (compound children by their index).
        int deepest = 0;
        for (int p = 1; p < manifold->getNumContacts(); ++p)
            if (manifold->getContactPoint(p).getDistance() < manifold->getContactPoint(deepest).getDistance())
                deepest = p;
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        PxContactPair pair;
        for (int side = 0; side < 2; ++side)
        {
            const btCollisionObject* object = objects[side];
            if (object->getUserIndex() == kStaticShapeObject)
                pair.shapes[side] = static_cast<PxShape*>(object->getUserPointer());
            else
            {
                const auto* actor = static_cast<const PxRigidActor*>(object->getUserPointer());
                const int child = side == 0 ? point.m_index0 : point.m_index1;
                if (actor->GetShapes().empty())
                    continue;
                // Relies on the children having the order of the shape list. A child index out of
                // range falls back to the first shape, as in ShapeAtContact.
                pair.shapes[side] = actor->GetShapes()[child >= 0 && child < static_cast<int>(actor->GetShapes().size()) ? child : 0];
            }
        }
        if (pair.shapes[0] == nullptr || pair.shapes[1] == nullptr)
            continue;
        // Points beyond kMaxPoints are left out. The first ones are taken in the manifold's order,
        // so the deepest isn't necessarily first.
        pair.pointCount = std::min(manifold->getNumContacts(), PxContactPair::kMaxPoints);
        for (int p = 0; p < pair.pointCount; ++p)
        {
            const btManifoldPoint& contact = manifold->getContactPoint(p);
            // The point lies on the surface of the second object and the normal points from the
            // second object to the first. The separation is negative where the two overlap.
            pair.points[p].point = FromBt(contact.getPositionWorldOnB());
            pair.points[p].normal = FromBt(contact.m_normalWorldOnB);
            pair.points[p].separation = contact.getDistance();
        }
        pairs->push_back(pair);
    }
}

// The sphere test and the distances take dir to be of unit length. A distance that is 0, negative
// or NaN, or a value that isn't finite in origin or dir, leaves the list empty.
void PxScene::Raycast(const Vector3f& origin, const Vector3f& dir, float distance, bool closestOnly, PxQueryFilter filter,
                      void* filterData, std::vector<PxRaycastHit>& hits) const
{
    hits.clear();
    // One sum checks six numbers, since an infinity or NaN among them keeps the sum from being
    // finite.
    if (!(distance > 0.0f) || !std::isfinite(origin.x + origin.y + origin.z + dir.x + dir.y + dir.z))
        return;
    // An infinite distance reaches the far side of the scene's bounds.
    const float reach = std::isfinite(distance) ? distance : 1e7f;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    std::vector<const btCollisionObject*> candidates;
    RayCandidates collect;
    collect.out = &candidates;
    const btVector3 delta = to - from;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component gets a very large inverse in place of a division by zero. The sign
        // tells the bounds test which side of a box the ray meets first on that axis.
        collect.m_rayDirectionInverse[axis] = delta[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / delta[axis];
        collect.m_signs[axis] = collect.m_rayDirectionInverse[axis] < 0.0 ? 1u : 0u;
    }
    collect.m_lambda_max = delta.dot(to - from);
    m_Native->broadphase.rayTest(from, to, collect);
    for (const btCollisionObject* object : candidates)
        ForEachShape(object, [&](PxShape& shape) {
            // The caller's filter runs before the geometry, so a refused shape costs no
            // intersection test and can't hide one behind it.
            if (filter != nullptr && !filter(shape, filterData))
                return;
            PxRaycastHit hit;
            const PxTransform pose = shape.GetGlobalPose();
            const bool found = shape.GetType() == PxGeometryType::kSphere
                                   ? RaySphereEntry(origin, dir, pose.p, shape.GetRadius(), distance, hit.distance, hit.normal)
                                   : RayBoxEntry(origin, dir, pose, shape.GetHalfExtents(), distance, hit.distance, hit.normal);
            if (!found)
                return;
            hit.shape = &shape;
            hit.position = origin + dir * hit.distance;
            hits.push_back(hit);
        });
    // The broad phase gives candidates in no useful order, so even for the closest hit alone all
    // of them are tested and sorted. Hits at equal distance come in no fixed order.
    std::sort(hits.begin(), hits.end(), [](const PxRaycastHit& a, const PxRaycastHit& b) { return a.distance < b.distance; });
    if (closestOnly && hits.size() > 1)
        hits.resize(1);
}

// The list is cleared first and stays empty for a negative, NaN or infinite radius or a centre
// that isn't finite. A radius of 0 asks which shapes contain the point. The sphere's bounding box
// picks the candidates, and SphereOverlapsShape then decides for each shape the filter lets
// through.
void PxScene::OverlapSphere(const Vector3f& center, float radius, PxQueryFilter filter, void* filterData,
                            std::vector<PxShape*>& shapes) const
{
    shapes.clear();
    if (!(radius >= 0.0f) || !std::isfinite(center.x + center.y + center.z + radius))
        return;
    std::vector<const btCollisionObject*> candidates;
    BoxCandidates collect;
    collect.out = &candidates;
    const btVector3 r(radius, radius, radius);
    m_Native->broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, collect);
    for (const btCollisionObject* object : candidates)
        ForEachShape(object, [&](PxShape& shape) {
            if ((filter == nullptr || filter(shape, filterData)) && SphereOverlapsShape(center, radius, shape))
                shapes.push_back(&shape);
        });
}

// Separating axis test: two boxes are apart exactly when their projections on one of 15 axes are,
// namely the three face axes of each and the nine cross products of their edges. Two unit cubes
// side by side with centres 1.2 apart project to 0.5 + 0.5 = 1 on that axis, so they are apart; at
// a distance of exactly 1 they touch, which counts as overlap.
bool BoxesOverlap(const PxTransform& poseA, const Vector3f& halfA, const PxTransform& poseB, const Vector3f& halfB)
{
    const Vector3f axesA[3] = {Rotate(poseA.q, Vector3f(1, 0, 0)), Rotate(poseA.q, Vector3f(0, 1, 0)), Rotate(poseA.q, Vector3f(0, 0, 1))};
    const Vector3f axesB[3] = {Rotate(poseB.q, Vector3f(1, 0, 0)), Rotate(poseB.q, Vector3f(0, 1, 0)), Rotate(poseB.q, Vector3f(0, 0, 1))};
    const Vector3f d = poseB.p - poseA.p;
    const auto separates = [&](const Vector3f& axis) {
        const float length = SqrMagnitude(axis);
        if (length < 1e-12f)
            return false;  // parallel edges: covered by the face axes
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            ra += halfA[i] * std::fabs(Dot(axesA[i], axis));
            rb += halfB[i] * std::fabs(Dot(axesB[i], axis));
        }
        // Both sides grow with the length of the axis, so the cross products needn't be
        // normalized.
        return std::fabs(Dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separates(axesA[i]) || separates(axesB[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(Cross(axesA[i], axesB[j])))
                return false;
    return true;
}

// Like OverlapSphere, clears the list first and leaves it empty for values that aren't finite or
// for negative half extents. Half extents of 0 are allowed and make the box a point or a flat
// plate.
void PxScene::OverlapBox(const PxTransform& pose, const Vector3f& halfExtents, PxQueryFilter filter, void* filterData,
                         std::vector<PxShape*>& shapes) const
{
    shapes.clear();
    if (!IsFinite(pose.p) || !std::isfinite(pose.q.x + pose.q.y + pose.q.z + pose.q.w) || !IsFinite(halfExtents) ||
        !(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0))
        return;
    Vector3f reach;
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector3f unit(0, 0, 0);
        unit[axis] = 1.0f;
        const Vector3f local = InverseRotate(pose.q, unit);
        // Half the size of the upright box around the turned one, axis by axis. Half extents (2,
        // 1, 1) turned 45 degrees about z reach 0.707 * 2 + 0.707 * 1, about 2.12, along x.
        reach[axis] = std::fabs(local.x) * halfExtents.x + std::fabs(local.y) * halfExtents.y + std::fabs(local.z) * halfExtents.z;
    }
    std::vector<const btCollisionObject*> candidates;
    BoxCandidates collect;
    collect.out = &candidates;
    m_Native->broadphase.aabbTest(ToBt(pose.p - reach), ToBt(pose.p + reach), collect);
    for (const btCollisionObject* object : candidates)
        ForEachShape(object, [&](PxShape& shape) {
            if (filter != nullptr && !filter(shape, filterData))
                return;
            const PxTransform shapePose = shape.GetGlobalPose();
            bool overlaps;
            if (shape.GetType() == PxGeometryType::kSphere)
            {
                // The nearest point of the box to the sphere's centre, found in the box's axes;
                // the sphere overlaps if that point is within its radius.
                const Vector3f local = InverseRotate(pose.q, shapePose.p - pose.p);
                const Vector3f closest(std::clamp(local.x, -halfExtents.x, halfExtents.x),
                                       std::clamp(local.y, -halfExtents.y, halfExtents.y),
                                       std::clamp(local.z, -halfExtents.z, halfExtents.z));
                overlaps = SqrMagnitude(local - closest) <= shape.GetRadius() * shape.GetRadius();
            }
            else
                overlaps = BoxesOverlap(pose, halfExtents, shapePose, shape.GetHalfExtents());
            if (overlaps)
                shapes.push_back(&shape);
        });
}

// Asks Bullet's own ray test, with no filter from the caller. The distance must be finite, since
// the end point is computed from it. The fraction is turned back into a length: 0.25 of a ray of 8
// is 2. On a miss hitDistance isn't written.
bool PxScene::PeerRaycastClosest(const Vector3f& origin, const Vector3f& dir, float distance, float& hitDistance) const
{
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    m_Native->world.rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    hitDistance = callback.m_closestHitFraction * distance;
    return true;
}

// Steps the Bullet world alone: no joint forces, no kinematic targets, no sweep of continuous
// bodies and no contact list.
void PxScene::PeerStep(float dt) { m_Native->world.stepSimulation(dt, 0, dt); }
// The shape reads its heights straight from samples without copying them, so the vector must not
// be resized or freed while the shape exists.
struct PxHeightField::Native
{
    std::vector<int16_t> samples;
    uint32_t rows = 0, columns = 0;
    int16_t minHeight = 0, maxHeight = 0;
    btHeightfieldTerrainShape* shape = nullptr;
};

PxHeightField::~PxHeightField()
{
    // The shape goes first, because it points into the samples that Native frees.
    delete m_Native->shape;
    delete m_Native;
}

uint32_t PxHeightField::GetNbRows() const { return m_Native->rows; }
uint32_t PxHeightField::GetNbColumns() const { return m_Native->columns; }
int16_t PxHeightField::GetMinHeight() const { return m_Native->minHeight; }
int16_t PxHeightField::GetMaxHeight() const { return m_Native->maxHeight; }

int16_t PxHeightField::GetHeight(uint32_t row, uint32_t column) const
{
    VEXRA_ASSERT(row < m_Native->rows && column < m_Native->columns);
    // Samples lie row by row: with 5 columns, row 2 and column 3 is sample 2 * 5 + 3 = 13.
    return m_Native->samples[size_t(row) * m_Native->columns + column];
}

PxHeightField* PxCreateHeightField(const PxHeightFieldDesc& desc)
{
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and get past the limit
    // below.
    const uint64_t count = uint64_t(desc.nbRows) * desc.nbColumns;
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.samples == nullptr || count > kMaxHeightFieldSamples)
    {
        ErrorString(Format("Height field: %u x %u samples%s cannot be made (2 x 2 to %u samples).", desc.nbRows,
                           desc.nbColumns, desc.samples == nullptr ? " without sample data" : "",
                           static_cast<uint32_t>(kMaxHeightFieldSamples))
                        .c_str());
        return nullptr;
    }
    PxHeightField* field = new PxHeightField();
    field->m_Native = new PxHeightField::Native();
    PxHeightField::Native& native = *field->m_Native;
    // The samples are copied, so the caller may free its own after the call. The copy has to be
    // complete before the shape is built on its data pointer.
    native.samples.assign(desc.samples, desc.samples + count);
    native.rows = desc.nbRows;
    native.columns = desc.nbColumns;
    // The range is needed for the shape's bounds, and Bullet centres the shape on the middle of
    // it. For heights from 10 to 30, the shape's origin lies at height 20.
    const auto [lowest, highest] = std::minmax_element(native.samples.begin(), native.samples.end());
    native.minHeight = *lowest;
    native.maxHeight = *highest;
    // Rows along z, columns along x, heights up y; the samples as they are (scale 1).
    native.shape = new btHeightfieldTerrainShape(static_cast<int>(native.columns), static_cast<int>(native.rows),
                                                 native.samples.data(), btScalar(1), btScalar(native.minHeight),
                                                 btScalar(native.maxHeight), 1, PHY_SHORT, false);
    return field;
}

void PxReleaseHeightField(PxHeightField* field) { delete field; }

}  // namespace physx
