// The 3D physics against Bullet's own calls on the same objects in the same run: 10,000 nearest-hit
// ray casts (Physics::Raycast, with its layer and trigger filter and the exact box test, against
// Bullet's closest-hit ray test) into 1,000 box shapes, and one step of 500 falling and resting
// boxes (the adapter's step with the touching-pair report, against Bullet's bare step).
//
// The scenes are built through the module's scene (PhysicsAdapter.h) rather than from collider
// and body components: the figures are those of the query and step paths themselves.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkMain.h"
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

// A floor and 500 boxes: half resting on it, half falling from above, in a 25 x 20 grid.
physx::PxScene* MakeStepScene()
{
    physx::PxScene* scene = physx::PxCreateScene(nullptr);
    physx::PxRigidActor* floor = scene->CreateRigidStatic(physx::PxTransform(Vector3f(0, -0.5f, 0), Quaternionf::identity));
    scene->CreateBoxShape(*floor, Vector3f(100, 0.5f, 100), physx::PxTransform(), false);
    for (int i = 0; i < kBodies; ++i)
    {
        const float height = i % 2 == 0 ? 0.5f : 5.0f + float(i % 7);
        physx::PxRigidActor* body = scene->CreateRigidDynamic(
            physx::PxTransform(Vector3f(float(i % 25) * 2.0f - 25, height, float(i / 25) * 2.0f - 20), Quaternionf::identity), 1.0f);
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

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv); }
