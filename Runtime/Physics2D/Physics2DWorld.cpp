/*
 * Owns the process's Box2D world together with the objects that must outlive it. One WorldState
 * holds the world, its ground body, and the filter and listeners that Box2D refers to by plain
 * pointer; the accessors answer null while that state does not exist. The world inside can be
 * replaced while the state stays, so a pointer to the world or the ground body must not be kept
 * across a scene unload. Fixture pairs reach the same contact filter from Box2D's own step and
 * from the separate pass over non-dynamic pairs.
 */
#include "Runtime/Physics2D/Physics2DWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/NonDynamicContacts2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// A body destroyed with joints on it takes them along: their components drop the pointers. Its
// fixtures end their contacts of non-dynamic pairs before they go.
class WorldDestructionListener2D final : public b2DestructionListener
{
public:
    // Box2D calls this for joints that go down with a body, not for those destroyed through
    // DestroyJoint. The joint is still valid here and is freed after the return.
    void SayGoodbye(b2Joint* joint) override
    {
        if (Joint2D* component = GetJointComponent(*joint))
            component->OnJointDestroyedByWorld();
    }
    void SayGoodbye(b2Fixture* fixture) override { Physics2DWorld::EndFixtureContacts(*fixture); }
};

// Box2D stores the addresses of the filter and the two listeners without owning them, so they sit
// beside the world rather than in it. A replacement world is attached to the same objects.
struct WorldState
{
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    WorldContactFilter2D contactFilter;
    CollisionListener2D listener;
    WorldDestructionListener2D destructionListener;
    NonDynamicContacts2D nonDynamicContacts;
};

WorldState* g_World = nullptr;

const b2Vec2 kStartGravity(0.0f, -9.81f);

// Needs g_World allocated and its world slot empty; overwriting a live pointer would leak that
// world.
void CreateWorld(const b2Vec2& gravity)
{
    VEXRA_ASSERT(g_World != nullptr && g_World->world == nullptr);
    g_World->world = new b2World(gravity);
    g_World->world->SetContactFilter(&g_World->contactFilter);
    g_World->world->SetContactListener(&g_World->listener);
    g_World->world->SetDestructionListener(&g_World->destructionListener);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.awake = false;
    ground.allowSleep = true;
    // This body is part of the world's body count, so an otherwise empty world counts 1.
    g_World->groundBody = g_World->world->CreateBody(&ground);
}

void DestroyWorld()
{
    if (g_World->world == nullptr)
        return;
    // The order matters. The contacts kept outside Box2D go while their fixtures still exist.
    // Destroying the ground body explicitly makes Box2D announce its joints and fixtures to the
    // destruction listener, which deleting the world does not do. DestroyBody can still report
    // ended contacts, so the contact listener is cleared after it.
    g_World->nonDynamicContacts.Clear();
    g_World->world->DestroyBody(g_World->groundBody);
    g_World->groundBody = nullptr;
    g_World->listener.Clear();
    delete g_World->world;
    g_World->world = nullptr;
}
}  // namespace

namespace
{
// A static body does not qualify even if its Rigidbody2D has the option set, nor does a kinematic
// body without a Rigidbody2D.
bool HasFullKinematicContacts(const b2Body& body)
{
    const Rigidbody2D* owner = GetBodyRigidbody(body);
    return body.GetType() == b2_kinematicBody && owner != nullptr && owner->GetUseFullKinematicContacts();
}
}  // namespace

bool WorldContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider2D* a = GetFixtureCollider(*fixtureA);
    const Collider2D* b = GetFixtureCollider(*fixtureB);
    // A fixture without a collider component cannot be disabled and goes on to the next rule.
    if ((a != nullptr && !a->GetEnabled()) || (b != nullptr && !b->GetEnabled()))
        return false;
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    // Two bodies that are not dynamic meet through full kinematic contacts or a trigger.
    if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor() && !HasFullKinematicContacts(*bodyA) && !HasFullKinematicContacts(*bodyB))
        return false;
    if (a == nullptr || b == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    // Without settings, or when either collider lacks a game object, the layers are not compared
    // and the manager's ignored pairs alone decide.
    if (const Physics2DSettings* settings = GetPhysics2DSettings())
        if (a->GetGameObjectPtr() != nullptr && b->GetGameObjectPtr() != nullptr &&
            settings->GetIgnoreLayerCollision(static_cast<int32_t>(a->GetGameObject().GetLayer()),
                                              static_cast<int32_t>(b->GetGameObject().GetLayer())))
            return false;
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}

namespace Physics2DWorld
{
b2World* GetWorld() { return g_World != nullptr ? g_World->world : nullptr; }
b2Body* GetGroundBody() { return g_World != nullptr ? g_World->groundBody : nullptr; }
bool IsInitialized() { return g_World != nullptr; }
CollisionListener2D* GetListener() { return g_World != nullptr ? &g_World->listener : nullptr; }

void UpdateNonDynamicContacts()
{
    if (g_World != nullptr && g_World->world != nullptr)
        g_World->nonDynamicContacts.Update(*g_World->world, g_World->contactFilter, g_World->listener);
}

// Also reached while DestroyWorld takes down the ground body, through the destruction listener;
// g_World is still set then.
void EndFixtureContacts(const b2Fixture& fixture)
{
    if (g_World != nullptr)
        g_World->nonDynamicContacts.EndFixture(fixture, &g_World->listener);
}

const NonDynamicContacts2D* GetNonDynamicContacts() { return g_World != nullptr ? &g_World->nonDynamicContacts : nullptr; }

bool RecreateWorldIfEmpty()
{
    if (g_World == nullptr || g_World->world == nullptr)
        return false;
    const b2World& world = *g_World->world;
    const b2Body& ground = *g_World->groundBody;
    // The ground body accounts for 1, so a single surviving body makes the count 2 and keeps the
    // world. Fixtures and joints on the ground are checked apart, as they do not raise the body
    // count.
    if (world.GetBodyCount() > 1 || world.GetJointCount() > 0 || ground.GetFixtureList() != nullptr ||
        ground.GetJointList() != nullptr)
        return false;
    b2Vec2 gravity = kStartGravity;
    if (const Physics2DSettings* settings = GetPhysics2DSettings())
        gravity.Set(settings->GetGravity().x, settings->GetGravity().y);
    // From here on the references world and ground point to freed objects; the gravity was copied
    // before.
    DestroyWorld();
    CreateWorld(gravity);
    return true;
}
}  // namespace Physics2DWorld

void QueryFixtureChildren(const b2World& world, const b2AABB& box, FixtureChildVisitor visit, void* userData)
{
    struct Query
    {
        const b2BroadPhase* broadPhase;
        FixtureChildVisitor visit;
        void* userData;
        bool QueryCallback(int32 proxyId)
        {
            b2FixtureProxy& proxy = *static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            return visit(userData, *proxy.fixture, proxy.childIndex);
        }
    };
    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    // b2BroadPhase::Query calls QueryCallback by that name for each overlapping proxy, whose user
    // data is the b2FixtureProxy that knows its child index. The visitor must not create, move or
    // destroy fixtures, because the tree is being walked.
    Query query{&broadPhase, visit, userData};
    broadPhase.Query(&query, box);
}

void InitializePhysics2D()
{
    if (g_World != nullptr)
        return;
    // Assigned before CreateWorld runs, since that writes into it. A second call while the state
    // exists changes nothing.
    g_World = VEXRA_NEW(WorldState, MemLabel::Physics2D)();
    CreateWorld(kStartGravity);
}

void CleanupPhysics2D()
{
    if (g_World == nullptr)
        return;
    // Runs while g_World is still set, because the callbacks it triggers go through that pointer.
    DestroyWorld();
    VEXRA_DELETE(g_World, MemLabel::Physics2D);
    g_World = nullptr;
}
