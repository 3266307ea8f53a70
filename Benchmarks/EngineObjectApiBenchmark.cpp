// The engine objects' managed interface against the native calls it stands for, in one run:
// GetComponent<T> (the fast path: the forwarder, the cache slot and the binding's body) on a game
// object with 8 components, T the last of them, against the native component query by engine type
// with the wrapper of what it finds, 64 queries an iteration (and, for the crossing alone, against
// the scripting core's query by managed type that the binding calls); and obj == null over 64 wrappers, half
// of them destroyed, against the plain pointer test with the native liveness check
// (Scripting::NativePointerOfWrapper). Randomly interleaved repetitions; the ratios of the medians
// at the end.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingComponents.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kCalls = 64;

struct Scene
{
    GameObject* carrier = nullptr;
    VexraEngine::GameObject* wrapper = nullptr;
    const ClassType* lastType = nullptr;
    std::vector<VexraEngine::Object*> wrappers;   // every other one destroyed
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

bool MakeScene()
{
    Scene& scene = GetScene();
    // The transform and seven more; the queried class comes last.
    scene.carrier = CreateGameObjectWithComponents("Carrier", {"MeshFilter", "MeshRenderer", "Light", "Projector",
                                                               "ReflectionProbe", "CanvasGroup", "Animation"});
    if (scene.carrier == nullptr || scene.carrier->GetComponentCount() != 8)
        return false;
    scene.lastType = FindTypeByName("Animation");
    scene.wrapper = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(scene.carrier));
    for (int i = 0; i < kCalls; ++i)
    {
        GameObject* made = CreateGameObject("Probe");
        scene.wrappers.push_back(static_cast<VexraEngine::Object*>(Scripting::WrapperForObject(made)));
        if (i % 2 == 1)
            DestroyObject(made);
    }
    return scene.wrapper->GetComponent<VexraEngine::Animation>() ==
           Scripting::WrapperForObject(scene.carrier->QueryComponentByType(scene.lastType));
}

void BM_GetComponentGeneric(benchmark::State& state)
{
    VexraEngine::GameObject* wrapper = GetScene().wrapper;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(wrapper->GetComponent<VexraEngine::Animation>());
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GetComponentGeneric)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_GetComponentNativeQuery(benchmark::State& state)
{
    GameObject* carrier = GetScene().carrier;
    const ClassType* type = GetScene().lastType;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(Scripting::WrapperForObject(carrier->QueryComponentByType(type)));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GetComponentNativeQuery)->Repetitions(9)->ReportAggregatesOnly(true);

// The same search through the scripting core's query by managed type (the binding's callee): the
// managed side's crossing alone.
void BM_GetComponentScriptingQuery(benchmark::State& state)
{
    GameObject* carrier = GetScene().carrier;
    System::Type* type = cv::TypeObjectForClass(VexraEngine::Animation::StaticClass());
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(Scripting::GetComponentFastPath(*carrier, type));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GetComponentScriptingQuery)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EqualsNull(benchmark::State& state)
{
    const std::vector<VexraEngine::Object*>& wrappers = GetScene().wrappers;
    for (auto _ : state)
    {
        int32_t dead = 0;
        for (VexraEngine::Object* wrapper : wrappers)
        {
            benchmark::DoNotOptimize(wrapper);
            dead += VexraEngine::Object::op_Equality(wrapper, nullptr) ? 1 : 0;
        }
        benchmark::DoNotOptimize(dead);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_EqualsNull)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EqualsNullRawLiveness(benchmark::State& state)
{
    const std::vector<VexraEngine::Object*>& wrappers = GetScene().wrappers;
    for (auto _ : state)
    {
        int32_t dead = 0;
        for (VexraEngine::Object* wrapper : wrappers)
        {
            benchmark::DoNotOptimize(wrapper);
            dead += wrapper == nullptr || Scripting::NativePointerOfWrapper(wrapper) == nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(dead);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_EqualsNullRawLiveness)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("EngineObjectApiBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    if (!MakeScene())
        return 1;
    return RunInterleavedComparisons("EngineObjectApiBenchmark", argc, argv,
                                     {{"BM_GetComponentGeneric", "BM_GetComponentNativeQuery"},
                                      {"BM_GetComponentGeneric", "BM_GetComponentScriptingQuery"},
                                      {"BM_EqualsNull", "BM_EqualsNullRawLiveness"}});
}
