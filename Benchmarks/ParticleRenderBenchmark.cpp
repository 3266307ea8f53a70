// One frame of particle systems on the OpenGL ES device on Mesa's software renderer (surfaceless,
// 64x64 target): 50 billboard systems of 2,000 particles each, one material of the alpha-blended
// particle shader, culled by the camera, their geometry jobs written into the device's dynamic
// vertex buffer and drawn in sub-draws through RunCameraRenderLoop, against the GL calls that
// frame issues replayed directly in the same run (GlFrameReplay.h: the same buffers, program and
// uniform values in the same order, the quads' bytes copied into the mapped buffer as the engine
// left them). The systems are simulated once before timing; the frame draws them where they are.
// Both sides end a frame with glFinish; the times are the process's CPU time (the workers' geometry
// jobs are the engine's too, and llvmpipe's threads count on both sides), medians of interleaved
// repetitions, printed with their ratio and the load average.
// The goal: the engine's frame within 1.3x of the replay.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kSystems = 50;
constexpr int32_t kParticles = 2000;

// Ten columns by five rows of systems 20 units in front of the camera, each one burst of
// kParticles still particles in a unit sphere.
std::string SceneSource()
{
    std::string scene = "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2\n";
    for (int32_t i = 0; i < kSystems; ++i)
        scene += Format("Sparks%d @%d,%d,20\n+ ParticleSystem randomSeed=%d rate=0 burstCount=1 burstMin=%d "
                              "burstMax=%d startLifetime=100 startSpeed=0 startSize=0.3 shape=1 shapeType=0\n"
                              "+ ParticleSystemRenderer\n",
                              i, (i % 10) * 2 - 9, (i / 10) * 2 - 4, 400 + i, kParticles, kParticles)
                     .c_str();
    return scene;
}

GlScene* s_Scene = nullptr;
Camera* s_Camera = nullptr;

void EngineFrame() { litscene::DrawCameraFrame(*s_Scene->device, *s_Camera, kRenderingPathForward, kSize); }

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "ParticleRenderBenchmark", kSize) || !LoadGlScene(s, SceneSource()))
        return false;
    Shader* shader = ReadFixtureShader(std::string(VEXRA_PLAYER_SHADERS) + "/ParticleAlphaBlended.bin");
    if (shader == nullptr)
        return false;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    s.objects.push_back(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetColor(ShaderPropertyName::Find("_TintColor"), ColorRGBAf(1.0f, 0.8f, 0.4f, 0.5f));
    s.objects.insert(s.objects.begin(), material);
    for (int32_t i = 0; i < kSystems; ++i)
    {
        GameObject* go = scenetest::FindByName(Format("Sparks%d", i).c_str());
        if (go == nullptr)
            return false;
        ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
        system.GetModules().initial.maxNumParticles = kParticles;
        go->QueryComponent<ParticleSystemRenderer>()->SetMaterial(PPtr<Material>(material), 0);
        system.Simulate(ParticleSystem::kSimulateRestart, 0.5f);
        system.SyncJobs(true);
        if (system.GetStore().GetCount() != static_cast<size_t>(kParticles))
        {
            fprintf(stderr, "ParticleRenderBenchmark: system %d holds %zu particles, not %d\n", i,
                    system.GetStore().GetCount(), kParticles);
            return false;
        }
    }
    GameObject* main = scenetest::FindByName("Main");
    if (main == nullptr)
        return false;
    s_Camera = main->QueryComponent<Camera>();
    s_Camera->SetRenderingPath(kRenderingPathForward);
    // What one frame draws: all systems in one batch, one draw each (2,000 quads are one sub-draw).
    s.device->GetFrameStats().ResetFrame();
    EngineFrame();
    const GfxDeviceStats::Frame& f = s.device->GetFrameStats().frame;
    fprintf(stderr, "ParticleRenderBenchmark: %u batches, %u draws, %u primitives a frame\n", f.batches, f.drawCalls,
            f.primitives);
    glreplay::EndEngineFrame(*s.device);
    return true;
}

// The systems' geometry jobs read their stores until their fences; none may be pending when the
// scene goes.
void Release()
{
    for (int32_t i = 0; i < kSystems; ++i)
        if (GameObject* go = scenetest::FindByName(Format("Sparks%d", i).c_str()))
            go->QueryComponent<ParticleSystem>()->SyncJobs(true);
}


void BM_ParticleFrame(benchmark::State& state)
{
    glreplay::TimeEngineFrames(state, *s_Scene->device, &EngineFrame, int64_t{kSystems} * kParticles);
}

void BM_RawGlParticleFrame(benchmark::State& state)
{
    glreplay::TimeReplayedFrames(state, *s_Scene->device, int64_t{kSystems} * kParticles);
}
}  // namespace

BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)->MeasureProcessCPUTime();
BENCHMARK(BM_RawGlParticleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "ParticleRenderBenchmark", argc, argv,
                                             {"BM_ParticleFrame", "BM_RawGlParticleFrame"}, &Release);
}
