// One forward frame of a lit scene on the OpenGL ES device on Mesa's software renderer
// (surfaceless, 64x64 target so that rasterisation does not hide the overhead): 1,000 cubes with
// 50 materials, one directional and four point lights, culled by the camera and drawn through
// RunCameraRenderLoop, against the GL calls that frame issues replayed directly in the same run.
// The replayed calls are the engine's own (same buffers, programs, uniform values, in the same
// order): one frame is recorded through a wrapper in front of the GL entry points, keeping every
// call whose arguments are values plus the uniform and buffer uploads (their data copied); state
// queries are not replayed (GlFrameReplay.h). Both sides end a frame with glFinish; the times are the main thread's
// CPU time, medians of interleaved repetitions, printed with their ratio and the load average.
// The goal: the engine's frame within 1.3x of the replay.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Containers/Format.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 1000;
constexpr int32_t kMaterials = 50;

// ---- The scene ----
// 10 x 10 x 10 cubes 2 apart, x and y -9 to 9, z 12 to 30, in front of the camera at the origin
// looking along +z (all inside its 60 degree view); the lights as in a lit test scene.
std::string SceneSource()
{
    std::string scene =
        "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.6\n"
        "Red @-6,4,10\n+ Light type=2 color=\"#ff3020\" intensity=1 range=12\n"
        "Green @6,4,10\n+ Light type=2 color=\"#30ff30\" intensity=1 range=12\n"
        "Blue @-6,-4,20\n+ Light type=2 color=\"#3040ff\" intensity=1 range=12\n"
        "Yellow @6,-4,20\n+ Light type=2 color=\"#ffe020\" intensity=1 range=12\n";
    for (int32_t i = 0; i < kCubes; ++i)
        scene += Format("Cube%d @%g,%g,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", i,
                        static_cast<float>(i % 10) * 2.0f - 9.0f, static_cast<float>((i / 10) % 10) * 2.0f - 9.0f,
                        static_cast<float>(i / 100) * 2.0f + 12.0f)
                     .c_str();
    return scene;
}

GlScene* s_Scene = nullptr;
Camera* s_Camera = nullptr;

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "RenderLoopBenchmark", kSize) || !LoadGlScene(s, SceneSource()) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials)))
        return false;
    GameObject* main = scenetest::FindByName("Main");
    if (main == nullptr)
        return false;
    s_Camera = main->QueryComponent<Camera>();
    s_Camera->SetRenderingPath(kRenderingPathForward);
    return true;
}

void EngineFrame() { litscene::DrawCameraFrame(*s_Scene->device, *s_Camera, kRenderingPathForward, kSize); }

void BM_RenderLoopFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        EngineFrame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
}

void BM_RawGlFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    glreplay::ReplaySetUp();
    for (auto _ : state)
    {
        glreplay::ReplayTimed();
        gl.glFinish();
    }
    s_Scene->device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kCubes);
}
}  // namespace

BENCHMARK(BM_RenderLoopFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    GlScene scene;
    s_Scene = &scene;
    int result = 1;
    if (Open())
    {
        // Warm the caches (programs, states, batches), then record one frame; the replay must draw
        // the engine's picture, and the picture must hold the lit cubes.
        for (int i = 0; i < 3; ++i)
            EngineFrame();
        glreplay::Record(*scene.device, &EngineFrame);
        if (glreplay::ReplayDrawsEngineFrame(*scene.device, kSize, "RenderLoopBenchmark"))
            result = RunInterleavedComparisons("RenderLoopBenchmark", argc, argv, {{"BM_RenderLoopFrame", "BM_RawGlFrame"}});
    }
    CloseGlScene(scene);
    DestroyBufferPool();
    GetMemoryManager().DetachThread();
    return result;
}
