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
    return scene + CubeGridSource(kCubes);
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
    glreplay::TimeEngineFrames(state, *s_Scene->device, &EngineFrame, kCubes);
}

void BM_RawGlFrame(benchmark::State& state) { glreplay::TimeReplayedFrames(state, *s_Scene->device, kCubes); }
}  // namespace

BENCHMARK(BM_RenderLoopFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "RenderLoopBenchmark", argc, argv,
                                             {"BM_RenderLoopFrame", "BM_RawGlFrame"});
}
