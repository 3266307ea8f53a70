/*
 * Checks the life of the shared 2D world, which body pairs come to touch in it, and the
 * broad-phase query over its fixtures. The fixture starts the world with a ground body, and the
 * tests add bodies or put fixtures on the ground. An unload callback replaces the world when
 * nothing but the bare ground is left, so b2World and b2Body pointers taken before a replacement
 * must not be used after it.
 */
#include <utility>
#include <vector>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Physics2D/Tests/Physics2DTestFixture.h"

namespace
{
using Physics2DWorldTest = Physics2DTest;

TEST_F(Physics2DWorldTest, TheWorldStartsWithOneSleepingStaticGroundBodyAtTheOrigin)
{
    ASSERT_NE(Physics2DWorld::GetWorld(), nullptr);
    EXPECT_EQ(World().GetBodyCount(), 1);
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -9.81f));
    const b2Body& ground = *Physics2DWorld::GetGroundBody();
    EXPECT_EQ(ground.GetType(), b2_staticBody);
    EXPECT_EQ(ground.GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_FALSE(ground.IsAwake());
}

TEST_F(Physics2DWorldTest, AnUnloadThatLeavesOnlyTheGroundMakesANewWorldWithTheCurrentGravity)
{
    // SetGravity changes the settings and not the running world, which keeps -9.81 until a new
    // world is made from the settings.
    m_Settings->SetGravity(Vector2f(0.0f, -3.0f));
    b2Body* survivor = MakeBoxBody(b2_dynamicBody, 0.0f, 0.0f);
    const b2World* before = Physics2DWorld::GetWorld();
    GetGlobalCallbackArrays().previousWorldUnloaded.Invoke();
    EXPECT_EQ(Physics2DWorld::GetWorld(), before);   // one surviving body keeps the old world
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -9.81f));

    World().DestroyBody(survivor);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    // The body count is back to 1 here, so counting bodies is not enough to call the world empty:
    // the ground's own fixtures have to be looked at too.
    b2Fixture* onGround = Physics2DWorld::GetGroundBody()->CreateFixture(&box, 0.0f);
    EXPECT_FALSE(Physics2DWorld::RecreateWorldIfEmpty());   // a collider on the ground keeps it too
    Physics2DWorld::GetGroundBody()->DestroyFixture(onGround);

    // The survivor and the ground's fixture are both gone, so this second unload does replace the
    // world. Gravity of -3 shows it; the address need not, as an allocator may reuse it.
    GetGlobalCallbackArrays().previousWorldUnloaded.Invoke();
    ASSERT_NE(Physics2DWorld::GetWorld(), nullptr);
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -3.0f));
    EXPECT_EQ(World().GetBodyCount(), 1);
    EXPECT_EQ(Physics2DWorld::GetGroundBody()->GetType(), b2_staticBody);
}

// Whether the fixtures of two bodies made at the same place come to touch in one step.
bool Touch(b2BodyType typeA, b2BodyType typeB, bool sensorB)
{
    // The unit boxes span x -0.5 ... 0.5 and 0 ... 1, so they overlap from the start and only the
    // body types and the sensor flag can keep them apart.
    b2Body* a = Physics2DTest::MakeBoxBody(typeA, 0.0f, 0.0f);
    b2Body* b = Physics2DTest::MakeBoxBody(typeB, 0.5f, 0.0f, sensorB);
    b2World& world = *Physics2DWorld::GetWorld();
    world.Step(0.02f, 8, 3);
    bool touching = false;
    // The contact list belongs to the whole world. It speaks for this pair alone because the
    // ground has no fixture and both bodies are destroyed before returning, which also ends their
    // contacts.
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
        touching = touching || contact->IsTouching();
    world.DestroyBody(a);
    world.DestroyBody(b);
    return touching;
}

TEST_F(Physics2DWorldTest, StaticAndKinematicBodiesNeverTouchWithoutATrigger)
{
    struct Case
    {
        b2BodyType a, b;
        bool sensor;
        bool touches;
    };
    const Case cases[] = {
        {b2_staticBody, b2_kinematicBody, false, false}, {b2_kinematicBody, b2_kinematicBody, false, false},
        {b2_staticBody, b2_dynamicBody, false, true},    {b2_kinematicBody, b2_dynamicBody, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Touch(c.a, c.b, c.sensor), c.touches) << c.a << " " << c.b << " " << c.sensor;
}
}  // namespace

namespace
{
struct Visited
{
    std::vector<std::pair<b2Fixture*, int32>> children;
    size_t stopAfter = 100;
    // The query passes userData back untouched, so a plain static function can reach its Visited.
    // Returning false ends the query: with stopAfter 1 the first child makes 1 < 1 false.
    static bool Visit(void* userData, b2Fixture& fixture, int32 childIndex)
    {
        Visited& visited = *static_cast<Visited*>(userData);
        visited.children.emplace_back(&fixture, childIndex);
        return visited.children.size() < visited.stopAfter;
    }
};

b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB box;
    box.lowerBound.Set(x0, y0);
    box.upperBound.Set(x1, y1);
    return box;
}

TEST_F(Physics2DWorldTest, TheBroadPhaseQueryNamesEachFixtureChildItsBoundsOverlap)
{
    // A chain of three edges 2 long: x 0..2, 2..4, 4..6 along y = 0.
    const b2Vec2 points[] = {b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(4, 0), b2Vec2(6, 0)};
    b2ChainShape chain;
    // The last two points are ghost neighbours that smooth the chain's ends; they add no edges, so
    // four points give children 0, 1 and 2.
    chain.CreateChain(points, 4, b2Vec2(-1, 0), b2Vec2(7, 0));
    b2Fixture* chainFixture = Physics2DWorld::GetGroundBody()->CreateFixture(&chain, 0.0f);
    MakeBoxBody(b2_dynamicBody, 10.0f, 0.0f);
    World().Step(0.02f, 8, 3);   // the new fixtures' proxies enter the tree

    Visited middle;
    // x 2.9 ... 3.1 lies inside edge 1 (2 ... 4) and 0.9 from both other edges, far enough that
    // the margin Box2D adds to bounds in its tree does not matter.
    QueryFixtureChildren(World(), Box(2.9f, -0.1f, 3.1f, 0.1f), &Visited::Visit, &middle);
    ASSERT_EQ(middle.children.size(), 1u);
    EXPECT_EQ(middle.children[0].first, chainFixture);
    EXPECT_EQ(middle.children[0].second, 1);

    Visited all;
    QueryFixtureChildren(World(), Box(-1.0f, -1.0f, 11.0f, 1.0f), &Visited::Visit, &all);
    EXPECT_EQ(all.children.size(), 4u);   // three edges and the box
    Visited first;
    first.stopAfter = 1;
    QueryFixtureChildren(World(), Box(-1.0f, -1.0f, 11.0f, 1.0f), &Visited::Visit, &first);
    EXPECT_EQ(first.children.size(), 1u);
    Visited none;
    QueryFixtureChildren(World(), Box(20.0f, 20.0f, 21.0f, 21.0f), &Visited::Visit, &none);
    EXPECT_TRUE(none.children.empty());
}
}  // namespace
