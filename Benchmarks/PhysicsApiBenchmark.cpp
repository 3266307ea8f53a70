// The scripts' physics and animation calls, each against its area's own call in the same run:
// - 10,000 nearest-hit Physics.Raycast calls through the managed forwarder and the bindings (the
//   direction normalised, the layer and trigger filter, the hit record and the collider's wrapper)
//   against 10,000 closest-hit PxScene::Raycast queries with the unit directions and a filter that
//   accepts every shape. The scene: 1,000 box colliders (components, so that hits have colliders
//   with wrappers) scattered in a 100-unit cube.
// - 1,000 animators, each playing a controller of one state and three float parameters, each given
//   its three parameters by hash per frame through the managed Animator.SetFloat (the forwarder, the
//   cache slot and the binding's body: the unwrap, the animator's setter and its status check)
//   against the animator's own setter calls on the same animators with the same values.
// Randomly interleaved repetitions; the ratio of the medians of each pair at the end. The collector
// scans static data (the scenes below), so the wrappers stay alive.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mono/ScriptingAPI.h"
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

RayScene& GetRayScene()
{
    static RayScene scene;
    return scene;
}

bool MakeRayScene()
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
    RayScene& scene = GetRayScene();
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
    const RayScene& scene = GetRayScene();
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
    const RayScene& scene = GetRayScene();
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

constexpr int kAnimators = 1000;
constexpr const char* kThreeFloats =
    "parameter Speed float 0\nparameter Turn float 0\nparameter Lean float 0\n"
    "machine Base\n  state Idle\n    nomotion\nlayer Base machine 0 weight 1\n";

struct AnimatorScene
{
    std::vector<Animator*> animators;
    std::vector<VexraEngine::Animator*> wrappers;
    int32_t ids[3] = {};
    float value = 0.0f;
};

AnimatorScene& GetAnimatorScene()
{
    static AnimatorScene scene;
    return scene;
}

bool MakeAnimatorScene()
{
    AnimatorScene& scene = GetAnimatorScene();
    AnimatorController* controller = MakeTestController("ThreeFloats", kThreeFloats);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    const char* names[] = {"Speed", "Turn", "Lean"};
    for (int i = 0; i < 3; ++i)
        scene.ids[i] = static_cast<int32_t>(CRC32::Compute(names[i], std::strlen(names[i])));
    for (int i = 0; i < kAnimators; ++i)
    {
        GameObject* go = CreateGameObject("Walker");
        auto* animator = static_cast<Animator*>(AddComponent(*go, Animator::GetClassTypeStatic()));
        if (animator == nullptr)
            return false;
        animator->SetRuntimeAnimatorController(controller);
        if (!animator->IsInitialized())
            return false;
        scene.animators.push_back(animator);
        scene.wrappers.push_back(static_cast<VexraEngine::Animator*>(Scripting::WrapperForObject(animator)));
    }
    // Both forms write the same values.
    scene.wrappers.back()->SetFloat(scene.ids[2], 0.5f);
    float read = 0.0f;
    return scene.animators.back()->GetControllerPlayable()->GetFloat(static_cast<uint32_t>(scene.ids[2]), read) == kParameterOK &&
           read == 0.5f;
}

void BM_SetThreeFloatsThroughBindings(benchmark::State& state)
{
    AnimatorScene& scene = GetAnimatorScene();
    for (auto _ : state)
    {
        scene.value += 0.001f;
        for (VexraEngine::Animator* animator : scene.wrappers)
        {
            animator->SetFloat(scene.ids[0], scene.value);
            animator->SetFloat(scene.ids[1], scene.value);
            animator->SetFloat(scene.ids[2], scene.value);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators * 3);
}
BENCHMARK(BM_SetThreeFloatsThroughBindings)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SetThreeFloatsOnTheAnimators(benchmark::State& state)
{
    AnimatorScene& scene = GetAnimatorScene();
    for (auto _ : state)
    {
        scene.value += 0.001f;
        for (Animator* animator : scene.animators)
        {
            benchmark::DoNotOptimize(animator->SetFloat(scene.ids[0], scene.value));
            benchmark::DoNotOptimize(animator->SetFloat(scene.ids[1], scene.value));
            benchmark::DoNotOptimize(animator->SetFloat(scene.ids[2], scene.value));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators * 3);
}
BENCHMARK(BM_SetThreeFloatsOnTheAnimators)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("PhysicsApiBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    InitializeAnimationModule();
    if (!MakeRayScene() || !MakeAnimatorScene())
        return 1;
    return RunInterleavedComparisons("PhysicsApiBenchmark", argc, argv,
                                     {{"BM_ScriptRaycast", "BM_AdapterRaycast"},
                                      {"BM_SetThreeFloatsThroughBindings", "BM_SetThreeFloatsOnTheAnimators"}});
}
