// The 3D physics against Bullet's own calls on the same objects in the same run: 10,000 nearest-hit
// ray casts (Physics::Raycast, with its layer and trigger filter and the exact box test, against
// Bullet's closest-hit ray test) into 1,000 box shapes, and one fixed step of 500 falling and
// resting boxes: the physics manager's step over Rigidbody and BoxCollider components (write-back
// to the transforms, contact messages) and the adapter's step alone, against Bullet's bare step of
// an identical scene.
//
// The ray scene's boxes are shapes made through the module's scene (PhysicsAdapter.h).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr int kBodies = 500;

struct RayScene
{
    std::vector<Vector3f> origins, directions;
    RayScene()
    {
        PhysicsManager::InitializeClass();
        physx::PxScene& scene = *GetPhysicsScene();
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kBoxes; ++i)
        {
            physx::PxRigidActor* actor = scene.CreateRigidStatic(
                physx::PxTransform(Vector3f(next() * 100 - 50, next() * 100 - 50, next() * 100 - 50), Quaternionf::identity));
            physx::PxShape* shape = scene.CreateBoxShape(*actor, Vector3f(0.5f + next(), 0.5f + next(), 0.5f + next()),
                                                         physx::PxTransform(), false);
            shape->SetFilterData(physx::PxFilterData{0, 0, 1, 0});
        }
        for (int i = 0; i < kRays; ++i)
        {
            origins.push_back(Vector3f(next() * 120 - 60, next() * 120 - 60, -70));
            Vector3f d(next() - 0.5f, next() - 0.5f, 1.0f);
            NormalizeQueryDirection(d);
            directions.push_back(d);
        }
        // One step so that the broad phase holds every object.
        scene.Simulate(0.02f);
    }
};

RayScene& GetRayScene()
{
    static RayScene scene;
    return scene;
}

void BM_PhysicsRaycast(benchmark::State& state)
{
    RayScene& scene = GetRayScene();
    int hits = 0;
    for (auto _ : state)
    {
        RaycastHit hit;
        for (int i = 0; i < kRays; ++i)
            hits += Physics::Raycast(Ray(scene.origins[i], scene.directions[i]), hit, 0xFFFFFFFFu, kQueryTriggerUseGlobal, 200.0f);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMillisecond);

void BM_BulletRayTest(benchmark::State& state)
{
    RayScene& scene = GetRayScene();
    const physx::PxScene& world = *GetPhysicsScene();
    int hits = 0;
    for (auto _ : state)
    {
        float distance = 0;
        for (int i = 0; i < kRays; ++i)
            hits += world.PeerRaycastClosest(scene.origins[i], scene.directions[i], 200.0f, distance);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_BulletRayTest)->Unit(benchmark::kMillisecond);

// Where the 500 boxes of a step scene stand: half resting on the floor, half falling from above,
// in a 25 x 20 grid.
Vector3f StepBoxPosition(int i)
{
    const float height = i % 2 == 0 ? 0.5f : 5.0f + float(i % 7);
    return Vector3f(float(i % 25) * 2.0f - 25, height, float(i / 25) * 2.0f - 20);
}

PhysicsManager& GetManager()
{
    static PhysicsManager* manager = [] {
        PhysicsManager::InitializeClass();
        auto* made = Object::Produce<PhysicsManager>();
        SetGameManager(kPhysicsManager, made);
        return made;
    }();
    return *manager;
}

// The component scene, far from the ray scene's boxes: a floor collider and 500 bodies, made anew
// for each repetition as the peer's scene is.
std::vector<GameObject*> MakeComponentStepScene()
{
    std::vector<GameObject*> made;
    const Vector3f offset(1000, 0, 0);
    // Every object is placed before its components are added: the benchmark starts the physics
    // classes after the message tables are built, so no transform message moves them.
    GameObject* floor = CreateGameObjectWithComponents("Floor", {"Transform"});
    static_cast<Transform*>(floor->GetTransform())->SetPosition(offset + Vector3f(0, -0.5f, 0));
    AddComponentByName(*floor, "BoxCollider", nullptr);
    floor->QueryComponent<BoxCollider>()->SetSize(Vector3f(200, 1, 200));
    made.push_back(floor);
    for (int i = 0; i < kBodies; ++i)
    {
        GameObject* box = CreateGameObjectWithComponents("Box", {"Transform"});
        static_cast<Transform*>(box->GetTransform())->SetPosition(offset + StepBoxPosition(i));
        AddComponentByName(*box, "Rigidbody", nullptr);
        AddComponentByName(*box, "BoxCollider", nullptr);
        made.push_back(box);
    }
    return made;
}

void BM_PhysicsFixedStep(benchmark::State& state)
{
    PhysicsManager& manager = GetManager();
    const std::vector<GameObject*> scene = MakeComponentStepScene();
    for (auto _ : state)
        manager.FixedUpdate(0.02f);
    state.counters["pairs"] = double(manager.GetEvents().GetTouchingPairCount());
    for (GameObject* go : scene)
        DestroyGameObjectHierarchy(*go);
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond)->Iterations(300);

physx::PxScene* MakeStepScene()
{
    physx::PxScene* scene = physx::PxCreateScene(nullptr);
    physx::PxRigidActor* floor = scene->CreateRigidStatic(physx::PxTransform(Vector3f(0, -0.5f, 0), Quaternionf::identity));
    scene->CreateBoxShape(*floor, Vector3f(100, 0.5f, 100), physx::PxTransform(), false);
    for (int i = 0; i < kBodies; ++i)
    {
        physx::PxRigidActor* body = scene->CreateRigidDynamic(physx::PxTransform(StepBoxPosition(i), Quaternionf::identity), 1.0f);
        body->SetDamping(0.0f, 0.05f);  // a body component's default drag
        scene->CreateBoxShape(*body, Vector3f(0.5f, 0.5f, 0.5f), physx::PxTransform(), false);
    }
    return scene;
}

void BM_PhysicsStep(benchmark::State& state)
{
    physx::PxScene* scene = MakeStepScene();
    std::vector<physx::PxContactPair> pairs;
    std::vector<physx::PxDistanceJoint*> broken;
    for (auto _ : state)
        scene->Simulate(0.02f, &pairs, &broken);
    state.counters["pairs"] = double(pairs.size());
    physx::PxReleaseScene(scene);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_BulletStep(benchmark::State& state)
{
    physx::PxScene* scene = MakeStepScene();
    for (auto _ : state)
        scene->PeerStep(0.02f);
    physx::PxReleaseScene(scene);
}
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond)->Iterations(300);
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
    MessageHandler::Get().InitializeClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
