// The 2D physics against Box2D's own step on the same bodies in the same run: one fixed step of
// 1,000 dynamic unit boxes (half resting on a floor, half falling onto them) through the 2D
// manager (Rigidbody2D and BoxCollider2D components, the pose write-back to the transforms, the
// listener's pair settlement and its collision messages, received on every game object), against b2World::Step of an identical scene built
// directly with Box2D in a world of its own. And 10,000 ray casts through the 2D queries (the
// nearest hit) against b2World::RayCast with a closest-hit callback on the same world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerClasses.h"

namespace
{
constinit int64_t g_CollisionMessages = 0;   // told to the transforms
constexpr int kBodies = 1000;
constexpr int kSteps = 200;

// Where the boxes stand: 50 columns, the even ones resting on the floor, the odd ones falling.
b2Vec2 BoxPosition(int i)
{
    const float x = float(i % 50) * 1.5f - 37.5f;
    const float row = float(i / 50);
    return b2Vec2(x, i % 2 == 0 ? 0.52f + row * 1.02f : 30.0f + row * 1.5f);
}

std::vector<GameObject*> MakeComponentScene()
{
    std::vector<GameObject*> made;
    GameObject* floor = CreateGameObjectWithComponents("Floor", {"Transform"});
    static_cast<Transform*>(floor->GetTransform())->SetPosition(Vector3f(0, -0.5f, 0));
    AddComponentByName(*floor, "BoxCollider2D", nullptr);
    floor->QueryComponent<BoxCollider2D>()->SetSize(Vector2f(200, 1));
    made.push_back(floor);
    for (int i = 0; i < kBodies; ++i)
    {
        GameObject* box = CreateGameObjectWithComponents("Box", {"Transform"});
        const b2Vec2 p = BoxPosition(i);
        static_cast<Transform*>(box->GetTransform())->SetPosition(Vector3f(p.x, p.y, 0));
        AddComponentByName(*box, "Rigidbody2D", nullptr);
        AddComponentByName(*box, "BoxCollider2D", nullptr);
        made.push_back(box);
    }
    return made;
}

void BM_Physics2DFixedStep(benchmark::State& state)
{
    const std::vector<GameObject*> scene = MakeComponentScene();
    Physics2DManager& manager = *GetPhysics2DManager();
    g_CollisionMessages = 0;
    for (auto _ : state)
        manager.Simulate();
    state.counters["pairs"] = double(Physics2DWorld::GetListener()->GetPairCount());
    state.counters["messages/step"] = double(g_CollisionMessages) / double(state.iterations());
    for (GameObject* go : scene)
        DestroyGameObjectHierarchy(*go);
}
BENCHMARK(BM_Physics2DFixedStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

// The same scene in Box2D alone: the same skin radius (0.01), friction, density, drags.
void BM_Box2DWorldStep(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef floorDefinition;
    floorDefinition.position.Set(0.0f, -0.5f);
    b2Body* floor = world.CreateBody(&floorDefinition);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(100.0f, 0.5f);
    floorShape.m_radius = 0.01f;
    floor->CreateFixture(&floorShape, 1.0f)->SetFriction(0.4f);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    box.m_radius = 0.01f;
    for (int i = 0; i < kBodies; ++i)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = BoxPosition(i);
        definition.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&definition);
        body->CreateFixture(&box, 1.0f)->SetFriction(0.4f);
    }
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
    state.counters["contacts"] = double(world.GetContactCount());
}
BENCHMARK(BM_Box2DWorldStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

constexpr int kRays = 10000;

// A field of 40 x 25 static box colliders 2 units apart, and rays of length 12 from spread-out
// origins in spread-out directions (a fixed sequence), each crossing a few boxes.
struct RayField
{
    std::vector<GameObject*> boxes;
    std::vector<b2Vec2> origins, directions;

    RayField()
    {
        for (int i = 0; i < 1000; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Box", {"Transform"});
            static_cast<Transform*>(go->GetTransform())
                ->SetPosition(Vector3f(float(i % 40) * 2.0f, float(i / 40) * 2.0f, 0));
            AddComponentByName(*go, "BoxCollider2D", nullptr);
            boxes.push_back(go);
        }
        uint32_t seed = 7u;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kRays; ++i)
        {
            origins.emplace_back(-1.0f + next() * 80.0f, -1.0f + next() * 50.0f);
            const float angle = next() * 6.2831853f;
            directions.emplace_back(std::cos(angle), std::sin(angle));
        }
    }
    ~RayField()
    {
        for (GameObject* go : boxes)
            DestroyGameObjectHierarchy(*go);
    }
};
constexpr float kRayLength = 12.0f;

void BM_Physics2DRaycasts(benchmark::State& state)
{
    const RayField field;
    ContactFilter2D filter{};
    filter.maxNormalAngle = kFullTurnNormalAngle;
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (int i = 0; i < kRays; ++i)
        {
            RaycastHit2D hit;
            hits += PhysicsQuery2D::Raycast(Vector2f(field.origins[i].x, field.origins[i].y),
                                            Vector2f(field.directions[i].x, field.directions[i].y), filter, nullptr,
                                            false, &hit, 1, kRayLength);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Physics2DRaycasts)->Unit(benchmark::kMicrosecond);

struct ClosestHit : b2RayCastCallback
{
    b2Fixture* fixture = nullptr;
    float ReportFixture(b2Fixture* hit, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        fixture = hit;
        return fraction;
    }
};

void BM_Box2DWorldRayCasts(benchmark::State& state)
{
    const RayField field;
    b2World& world = *Physics2DWorld::GetWorld();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (int i = 0; i < kRays; ++i)
        {
            ClosestHit callback;
            world.RayCast(&callback, field.origins[i], field.origins[i] + kRayLength * field.directions[i]);
            hits += callback.fixture != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Box2DWorldRayCasts)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    GameObject::InitializeClass();
    InitializePhysics2DComponentClasses();
    // A receiver for the 2D collision messages on every game object (its transform), as a
    // script would be, so that the step's reports send them rather than pass them over.
    for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        MessageHandler::Get().RegisterMessageCallback(
            Transform::GetClassTypeStatic(), *message, [](Object*, int32_t, MessageData&) { ++g_CollisionMessages; },
            message->parameterType);
    MessageHandler::Get().InitializeClasses();
    CreatePhysics2DManager();
    Physics2DSettings::InitializeClass();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
