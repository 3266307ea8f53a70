// Scripts setting animator parameters: 1,000 animators, each playing a controller of one state and
// three float parameters, each given its three parameters by hash per frame through the managed
// Animator.SetFloat (the forwarder, the cache slot and the binding's body: the unwrap, the
// animator's setter and its status check) against the animator's own setter calls on the same
// animators with the same values. Randomly interleaved repetitions; the ratio of the medians at
// the end. The collector scans static data (the scene below), so the wrappers stay alive.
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
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kAnimators = 1000;
constexpr const char* kThreeFloats =
    "parameter Speed float 0\nparameter Turn float 0\nparameter Lean float 0\n"
    "machine Base\n  state Idle\n    nomotion\nlayer Base machine 0 weight 1\n";

struct Scene
{
    std::vector<Animator*> animators;
    std::vector<VexraEngine::Animator*> wrappers;
    int32_t ids[3] = {};
    float value = 0.0f;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

bool MakeScene()
{
    Scene& scene = GetScene();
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
    Scene& scene = GetScene();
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
    Scene& scene = GetScene();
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
    if (!StartEngineAssemblyBenchmark("AnimationBindingsBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    InitializeAnimationModule();
    if (!MakeScene())
        return 1;
    return RunInterleavedComparisons("AnimationBindingsBenchmark", argc, argv,
                                     {{"BM_SetThreeFloatsThroughBindings", "BM_SetThreeFloatsOnTheAnimators"}});
}
