// The pooled skill effect a unit shows while a skill holds, in its steady state, against its peer
// measured in the same run:
// - ResourceObjectPool::Spawn of a warm key (an instance that follows the unit, renamed with the
//   unit's key and shown) and HideByName of it again, as a skill takes hold on a unit and leaves
//   it, against the engine's Object.Instantiate of the same prefab and Object.DestroyImmediate of
//   the copy (what showing the effect without the pool costs); goal: at most 0.25x, with no
//   instance made by the pool after its warm-up (the "instances" counter, per hand-out: 0).
#include <benchmark/benchmark.h>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Scene/Effects/ResourceObjectPool.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
constexpr const char kEffect[] = "BenchShield";
constexpr int kChildren = 3;

GameObject* gPrefab = nullptr;
GameObject* gUnit = nullptr;
uint32_t gKept[3] = {};

// The effect's prefab: a root with particles and three children with particles, as the pooled
// skill effects are; the pool knows it under its key (as after its first load), and hands out
// its one instance from the first Spawn on.
void Prepare()
{
    gPrefab = CreateGameObject(kEffect);
    AddComponent(*gPrefab, ::ParticleSystem::GetClassTypeStatic());
    for (int i = 0; i < kChildren; ++i)
    {
        GameObject* child = CreateGameObject("Sparks");
        static_cast<Transform*>(child->GetTransform())->SetParent(static_cast<Transform*>(gPrefab->GetTransform()), kLocalPositionStays);
        AddComponent(*child, ::ParticleSystem::GetClassTypeStatic());
    }
    gUnit = CreateGameObject("Unit");
    Game::ResourceObjectPool* pool = Game::ResourceObjectPool::get_Instance();
    if (pool->pools == nullptr)
        pool->Awake();
    auto* list = cv::New<Game::ResourceObjectPool::InstanceList>();
    pool->Pools()->set_Item(cv::Str(kEffect), list);
    pool->Prefabs()->set_Item(cv::Str(kEffect), static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(gPrefab)));
    gKept[0] = cv::NewStrongHandle(pool);
    gKept[1] = cv::NewStrongHandle(list);
    // The warm-up: the one instance, made and freed.
    const cv::Str key(kEffect), name("12");
    auto* target = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gUnit->GetTransform()));
    pool->Spawn(key, target, name);
    pool->HideByName(key, name);
}

void BM_PoolHandOut(benchmark::State& state)
{
    Game::ResourceObjectPool* pool = Game::ResourceObjectPool::get_Instance();
    auto* target = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gUnit->GetTransform()));
    const cv::Str key(kEffect), name("12");
    const int32_t before = pool->Spawned()->get_Count();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pool->Spawn(key, target, name));
        pool->HideByName(key, name);
    }
    state.counters["instances"] = benchmark::Counter(double(pool->Spawned()->get_Count() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolHandOut)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_InstantiateDestroy(benchmark::State& state)
{
    auto* prefab = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gPrefab->GetTransform()));
    for (auto _ : state)
    {
        auto* copy = cv::As<VexraEngine::Transform>(VexraEngine::Object::Instantiate(prefab));
        VexraEngine::Object::DestroyImmediate(copy->get_gameObject());
    }
}
BENCHMARK(BM_InstantiateDestroy)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv,
                             {.program = "SkillEffectPoolBenchmark", .prepare = &Prepare, .run = [](int count, char** values) {
                                  return RunInterleavedComparisons("SkillEffectPoolBenchmark", count, values,
                                                                   {{"BM_PoolHandOut", "BM_InstantiateDestroy"}});
                              }});
}
