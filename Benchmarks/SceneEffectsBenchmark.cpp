// Two of the scene effects, each against its peer measured in the same run:
// - the particle noise turbulence (`ParticleNoiseTurbulence::ApplyTurbulence`, force mode
//   AddVelocity, so the positions stay put) over a system of 10,000 particles: its two
//   applications, one chunk of 5,000 each (the system's particles read, three noise samples a
//   particle through the managed interface's Mathf.PerlinNoise, the force normalised, the
//   velocities written back), against a plain loop over arrays of the same positions that samples
//   the same noise (the native Perlin noise mapped as Mathf.PerlinNoise maps it) and adds the same
//   forces to the velocities; goal: at most 2x. One application's velocities are compared with
//   the loop's before timing.
// - a frame of 1,000 transform-animation behaviours (`SceneRandomBehaviour01`, each spinning its
//   own transform about its up axis at 500 degrees a second): the engine's clock moved 1/60 s and
//   the script update stage; goal: under 1 ms a frame, absolute, with the load average. Its peer,
//   for the share the update stage takes, is the same Rotate calls on the same transforms from a
//   plain loop after the same clock step. The first frames' rotations are checked.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Scene/Effects/ParticleNoiseTurbulence.h"
#include "Game/Scene/Effects/TransformAnimations.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace SceneEffectsBench
{
constexpr int32_t kParticles = 10000;
constexpr int32_t kSpinners = 1000;
constexpr float kFrameSeconds = 1.0f / 60.0f;
using Particle = VexraEngine::ParticleSystem::Particle;

struct Stirred
{
    Game::ParticleNoiseTurbulence* turbulence = nullptr;
    VexraEngine::ParticleSystem* system = nullptr;
    cv::Array<Particle>* read = nullptr;  // for the check
    std::vector<Vector3f> positions;      // the peer's arrays
    std::vector<Vector3f> velocities;
    std::vector<uint32_t> handles;
};
Stirred s_Stirred;

struct Spinners
{
    std::vector<Game::SceneRandomBehaviour01*> behaviours;
    std::vector<VexraEngine::Transform*> transforms;
    std::vector<uint32_t> handles;
};
Spinners s_Spinners;
TestTimeAndInputManagers s_Time;

Vector3f StartOf(int32_t i)
{
    return Vector3f(0.37f * static_cast<float>(i % 100) + 0.11f, 1.3f - 0.21f * static_cast<float>(i / 100), 0.5f + 0.013f * static_cast<float>(i));
}

// The script noise: the native noise mapped into about 0..1 as Mathf.PerlinNoise maps it.
inline float ScriptNoise(float x, float y) { return (::Mathf::PerlinNoise(x, y) + 0.69f) / 1.483f; }

// The force the turbulence's defaults give (scale 1, amplitude 5, no constant force) at `p` with
// offset `o` over `seconds`, times the chunk factor 2.
inline Vector3f PeerForce(const Vector3f& p, const Vector3f& o, float seconds)
{
    const float factor = 2.0f * seconds * 5.0f;
    return Vector3f(factor * (2.0f * ScriptNoise(p.z - o.z, p.y - o.y) - 1.0f),
                    factor * (2.0f * ScriptNoise(p.x - o.x, p.z - o.z) - 1.0f),
                    factor * (2.0f * ScriptNoise(p.y - o.y, p.x - o.x) - 1.0f));
}

void PrepareTurbulence()
{
    Stirred& s = s_Stirred;
    GameObject* go = CreateGameObject("Stirred");
    auto* native = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    if (native == nullptr)
        std::abort();
    native->GetModules().initial.maxNumParticles = kParticles;
    s.system = static_cast<VexraEngine::ParticleSystem*>(Scripting::WrapperForObject(native));
    auto* particles = cv::Array<Particle>::New(kParticles);
    for (int32_t i = 0; i < kParticles; ++i)
    {
        Particle& p = (*particles)[i];
        p.m_Position = StartOf(i);
        p.m_Velocity = Vector3f(1, 0, 0);
        p.m_Lifetime = p.m_StartLifetime = 10.0f;
        s.positions.push_back(p.m_Position);
        s.velocities.push_back(p.m_Velocity);
    }
    s.system->SetParticles(particles, kParticles);
    auto* wrapper = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(go));
    s.turbulence = wrapper->AddComponent<Game::ParticleNoiseTurbulence>();
    s.turbulence->forceMode = static_cast<int32_t>(Game::TurbulenceForceMode::AddVelocity);
    s.turbulence->Start();
    // Applied here only: the update stage of the spinners' frames leaves it out.
    s.turbulence->set_enabled(false);
    s.turbulence->frameDelta = kFrameSeconds;
    s.turbulence->noiseOffset = Vector3f(0.25f, 0.5f, 0.75f);
    s.read = cv::Array<Particle>::New(kParticles);
    s.handles.push_back(cv::NewStrongHandle(s.turbulence));
    s.handles.push_back(cv::NewStrongHandle(s.read));
    s.handles.push_back(cv::NewStrongHandle(particles));
}

// Whether one pass of both chunks adds the peer's forces to the velocities.
bool TurbulenceMatchesPeer()
{
    Stirred& s = s_Stirred;
    if (s.system->GetParticles(s.read) != kParticles || s.turbulence->chunkCount != 2)
        return false;
    std::vector<Vector3f> velocities;
    for (int32_t i = 0; i < kParticles; ++i)
        velocities.push_back((*s.read)[i].m_Velocity);
    s.turbulence->ApplyTurbulence();
    s.turbulence->ApplyTurbulence();
    if (s.system->GetParticles(s.read) != kParticles)
        return false;
    for (int32_t i = 0; i < kParticles; ++i)
    {
        const Vector3f want = velocities[size_t(i)] + PeerForce(s.positions[size_t(i)], s.turbulence->noiseOffset, kFrameSeconds);
        const Vector3f got = (*s.read)[i].m_Velocity;
        if (std::fabs(got.x - want.x) > 1e-4f || std::fabs(got.y - want.y) > 1e-4f || std::fabs(got.z - want.z) > 1e-4f)
            return false;
        if (std::fabs((*s.read)[i].m_Position.x - s.positions[size_t(i)].x) > 0.0f)
            return false;
    }
    return true;
}

void BM_TurbulenceOver10000Particles(benchmark::State& state)
{
    Game::ParticleNoiseTurbulence* turbulence = s_Stirred.turbulence;
    for (auto _ : state)
    {
        turbulence->ApplyTurbulence();
        turbulence->ApplyTurbulence();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
BENCHMARK(BM_TurbulenceOver10000Particles)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainPerlinNoiseLoop(benchmark::State& state)
{
    Stirred& s = s_Stirred;
    const Vector3f offset = s.turbulence->noiseOffset;
    const Vector3f* positions = s.positions.data();
    Vector3f* velocities = s.velocities.data();
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kParticles; ++i)
            velocities[i] = velocities[i] + PeerForce(positions[i], offset, kFrameSeconds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
BENCHMARK(BM_PlainPerlinNoiseLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void PrepareSpinners()
{
    s_Time.Make(10.0);
    s_Time.time->ResetTime(true);
    Spinners& s = s_Spinners;
    for (int32_t i = 0; i < kSpinners; ++i)
    {
        auto* spinner = AddKitScript<Game::SceneRandomBehaviour01>(CreateGameObject("Spinner"));
        spinner->useUp = true;
        spinner->Awake();
        s.behaviours.push_back(spinner);
        s.transforms.push_back(spinner->cachedTransform);
        s.handles.push_back(cv::NewStrongHandle(spinner));
    }
}

void StepClock()
{
    TestTimeAndInputManagers::now += kFrameSeconds;
    s_Time.time->Update();
}

void SpinnerFrame()
{
    StepClock();
    GetBehaviourManager().Update();
}

// Whether the update stage turned every spinner by its frame's degrees about its up axis.
bool SpinnersTurn()
{
    SpinnerFrame();  // every Start has run
    std::vector<float> before;
    for (VexraEngine::Transform* t : s_Spinners.transforms)
        before.push_back(t->get_localEulerAngles().y);
    SpinnerFrame();
    const float degrees = VexraEngine::Time::get_deltaTime() * 500.0f;
    if (!(degrees > 1.0f))
        return false;
    for (size_t i = 0; i < before.size(); ++i)
    {
        const float turned = std::fmod(s_Spinners.transforms[i]->get_localEulerAngles().y - before[i] + 720.0f, 360.0f);
        if (std::fabs(turned - degrees) > 1e-2f)
            return false;
    }
    return true;
}

void BM_Frame1000TransformAnimations(benchmark::State& state)
{
    for (auto _ : state)
        SpinnerFrame();
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpinners);
}
BENCHMARK(BM_Frame1000TransformAnimations)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainRotateLoop1000Transforms(benchmark::State& state)
{
    const Vector3f up(0.0f, 1.0f, 0.0f);
    for (auto _ : state)
    {
        StepClock();
        const float degrees = VexraEngine::Time::get_deltaTime() * 500.0f;
        for (VexraEngine::Transform* t : s_Spinners.transforms)
            t->Rotate(up * degrees, VexraEngine::Space::Self);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpinners);
}
BENCHMARK(BM_PlainRotateLoop1000Transforms)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void Prepare()
{
    PrepareTurbulence();
    PrepareSpinners();
}

int RunSceneEffects(int argc, char** argv)
{
    if (!TurbulenceMatchesPeer())
    {
        std::fprintf(stderr, "SceneEffectsBenchmark: the turbulence's velocities differ from the plain loop's\n");
        return 1;
    }
    if (!SpinnersTurn())
    {
        std::fprintf(stderr, "SceneEffectsBenchmark: a spinner did not turn by its frame's degrees\n");
        return 1;
    }
    return RunInterleavedComparisons("SceneEffectsBenchmark", argc, argv,
                                     {{"BM_TurbulenceOver10000Particles", "BM_PlainPerlinNoiseLoop"},
                                      {"BM_Frame1000TransformAnimations", "BM_PlainRotateLoop1000Transforms"}});
}
}  // namespace SceneEffectsBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"SceneEffectsBenchmark"};
    setup.prepare = &SceneEffectsBench::Prepare;
    setup.run = &SceneEffectsBench::RunSceneEffects;
    return RunGameBenchmarks(argc, argv, setup);
}
