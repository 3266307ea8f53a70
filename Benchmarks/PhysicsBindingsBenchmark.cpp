// Scripts' ray casts against the physics adapter's own query on the same scene in the same run:
// 10,000 nearest-hit Physics.Raycast calls through the managed forwarder and the bindings (the
// direction normalised, the layer and trigger filter, the hit record and the collider's wrapper)
// against 10,000 closest-hit PxScene::Raycast queries with the unit directions and a filter that
// accepts every shape. The scene: 1,000 box colliders (components, so that hits have colliders
// with wrappers) scattered in a 100-unit cube.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr float kLength = 200.0f;

struct RayScene
{
    std::vector<Vector3f> origins, directions, unitDirections;
};

RayScene& GetScene()
{
    static RayScene scene;
    return scene;
}

bool MakeScene()
{
    if (GetPhysicsScene() == nullptr)
        return false;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kBoxes; ++i)
    {
        // Placed and sized before its collider makes its shape.
        GameObject* go = CreateGameObjectWithComponents("Box", {"Transform"});
        static_cast<Transform*>(go->GetTransform())
            ->SetPosition(Vector3f(next() * 100 - 50, next() * 100 - 50, next() * 100 - 50));
        static_cast<Transform*>(go->GetTransform())->SetLocalScale(Vector3f(1 + 2 * next(), 1 + 2 * next(), 1 + 2 * next()));
        AddComponentByName(*go, "BoxCollider", nullptr);
    }
    RayScene& scene = GetScene();
    for (int i = 0; i < kRays; ++i)
    {
        scene.origins.push_back(Vector3f(next() * 120 - 60, next() * 120 - 60, -70));
        const Vector3f d(next() - 0.5f, next() - 0.5f, 1.0f);
        scene.directions.push_back(d * 3.0f);   // scripts' directions need not be unit vectors
        Vector3f unit = d;
        NormalizeQueryDirection(unit);
        scene.unitDirections.push_back(unit);
    }
    GetPhysicsScene()->Simulate(0.02f);   // the broad phase holds every shape
    return true;
}

void BM_ScriptRaycast(benchmark::State& state)
{
    const RayScene& scene = GetScene();
    int hits = 0;
    for (auto _ : state)
    {
        VexraEngine::RaycastHit hit;
        for (int i = 0; i < kRays; ++i)
            hits += VexraEngine::Physics::Raycast(scene.origins[i], scene.directions[i], &hit, kLength) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_ScriptRaycast)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_AdapterRaycast(benchmark::State& state)
{
    const RayScene& scene = GetScene();
    const physx::PxScene& world = *GetPhysicsScene();
    std::vector<physx::PxRaycastHit> found;
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRays; ++i)
        {
            found.clear();
            world.Raycast(scene.origins[i], scene.unitDirections[i], kLength, true,
                          [](const physx::PxShape&, void*) { return true; }, nullptr, found);
            hits += found.empty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_AdapterRaycast)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("PhysicsBindingsBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    if (!MakeScene())
        return 1;
    return RunInterleavedComparisons("PhysicsBindingsBenchmark", argc, argv, {{"BM_ScriptRaycast", "BM_AdapterRaycast"}});
}
