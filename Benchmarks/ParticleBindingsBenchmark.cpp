// Scripts reading a particle system's particles: ParticleSystem.GetParticles of 10,000 particles
// through its row (the forwarder, the cache slot and the binding's body, which waits for the
// system's job and writes each 120-byte record from the system's per-field arrays) against a plain
// copy of the same 1.2 MB into the same script array. Randomly interleaved repetitions; the ratio of
// the medians at the end. The collector scans static data (the scene below), so its managed
// objects stay alive.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int32_t kParticles = 10000;
using Particles = cv::Array<VexraEngine::ParticleSystem::Particle>;

struct Scene
{
    VexraEngine::ParticleSystem* system = nullptr;
    Particles* array = nullptr;
    std::vector<VexraEngine::ParticleSystem::Particle> bytes;  // the same records, for the copy
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

bool MakeScene()
{
    Scene& scene = GetScene();
    GameObject* go = CreateGameObject("Sparks");
    auto* native = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    if (native == nullptr)
        return false;
    scene.system = static_cast<VexraEngine::ParticleSystem*>(Scripting::WrapperForObject(native));
    scene.array = Particles::New(kParticles);
    for (int32_t i = 0; i < kParticles; ++i)
    {
        VexraEngine::ParticleSystem::Particle& p = scene.array->Elements()[i];
        p.m_Position = Vector3f(static_cast<float>(i), 1.0f, 2.0f);
        p.m_Velocity = Vector3f(0.0f, 1.0f, 0.0f);
        p.m_Lifetime = 4.0f;
        p.m_StartLifetime = 5.0f;
        p.m_RandomSeed = static_cast<uint32_t>(i);
    }
    scene.system->SetParticles(scene.array, kParticles);
    scene.bytes.assign(scene.array->Elements(), scene.array->Elements() + kParticles);
    return scene.system->GetParticles(scene.array) == kParticles &&
           scene.array->Elements()[kParticles - 1].m_Position.x == static_cast<float>(kParticles - 1);
}

void BM_GetParticlesThroughBindings(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.system->GetParticles(scene.array));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kParticles * int64_t(sizeof(VexraEngine::ParticleSystem::Particle)));
}
BENCHMARK(BM_GetParticlesThroughBindings)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_CopySameBytes(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(scene.array->Elements()), scene.bytes.data(),
                    kParticles * sizeof(VexraEngine::ParticleSystem::Particle));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kParticles * int64_t(sizeof(VexraEngine::ParticleSystem::Particle)));
}
BENCHMARK(BM_CopySameBytes)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("ParticleBindingsBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    if (!MakeScene())
        return 1;
    return RunInterleavedComparisons("ParticleBindingsBenchmark", argc, argv,
                                     {{"BM_GetParticlesThroughBindings", "BM_CopySameBytes"}});
}
