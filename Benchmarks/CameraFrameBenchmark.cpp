// The player's whole frame on the OpenGL ES device on Mesa's software renderer (surfaceless, 64x64
// back buffer so that rasterisation does not hide the overhead): a sample-like scene of 2,000 lit
// cubes with 10 materials and one directional light, seen by three cameras: one into a 64x64
// render texture (rendered first, as an off-screen camera), one on the whole of display 0 and one
// on its top-right quarter. Each frame is RenderFrame as the player loop calls it: the render
// manager culls and renders every camera (set-up, clear, the forward render loop, the device), then
// ends and presents the frame. Dynamic batching is off (as a build can set it), so every visible
// renderer is one draw per camera on both sides. Against it, the GL calls of that frame recorded and replayed
// directly in the same run (GlFrameReplay.h; checked to draw the engine's pixels). Both sides end a
// frame with glFinish; the times are the main thread's CPU time, medians of interleaved repetitions,
// printed with their ratio and the load average. The goal: the engine's frame within 1.3x of the
// replay. For comparison, BM_PlayerCameraFrameBatched is the same frame with dynamic batching on
// (the player's default), which has no raw peer: its batches are written into mapped buffers.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 2000;
constexpr int32_t kMaterials = 10;
constexpr int32_t kCameras = 3;

// 10 x 10 x 20 cubes 2 apart, x and y -9 to 9, z 12 to 50; the cameras behind them on the axis
// looking along +z, the main one and the off-screen one near enough for its 60 degree view to hold
// the whole grid, the overlay further back.
std::string SceneSource()
{
    std::string scene =
        "Main @0,0,-6\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2 depth=0\n"
        "Overlay @0,0,-20\n+ Camera fieldOfView=40 nearClipPlane=1 farClipPlane=90 clearFlags=2 depth=1 "
        "rectX=0.5 rectY=0.5 rectWidth=0.5 rectHeight=0.5\n"
        "Mirror @0,0,-6\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2 depth=-1\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.8\n";
    return scene + CubeGridSource(kCubes);
}

GlScene* s_Scene = nullptr;
bool s_DynamicBatching = false;
bool QueryDynamicBatching() { return s_DynamicBatching; }

Camera* FindCamera(const char* name)
{
    GameObject* object = scenetest::FindByName(name);
    return object != nullptr ? object->QueryComponent<Camera>() : nullptr;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "CameraFrameBenchmark", kSize) || !LoadGlScene(s, SceneSource()) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials)))
        return false;
    Camera* main = FindCamera("Main");
    Camera* overlay = FindCamera("Overlay");
    Camera* mirror = FindCamera("Mirror");
    if (main == nullptr || overlay == nullptr || mirror == nullptr)
        return false;
    overlay->SetBackgroundColor(ColorRGBAf(0.3f, 0.05f, 0.05f, 1.0f));
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->SetDepth(2);
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    s.objects.insert(s.objects.begin(), target);
    mirror->SetTargetTexture(target);
    SetBuildDynamicBatchingQuery(&QueryDynamicBatching);
    const std::vector<int32_t>& offscreen = GetRenderManager()->GetOffscreenCameras();
    if (offscreen.size() != 1 || GetRenderManager()->GetCameraCount() != kCameras)
    {
        fprintf(stderr, "CameraFrameBenchmark: the render manager has %d cameras, %zu off-screen\n",
                GetRenderManager()->GetCameraCount(), offscreen.size());
        return false;
    }
    return true;
}

void EngineFrame() { PlayerLoopStages::RenderFrame(true); }

void BM_PlayerCameraFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        EngineFrame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes * kCameras);
}

void BM_PlayerCameraFrameBatched(benchmark::State& state)
{
    s_DynamicBatching = true;
    BM_PlayerCameraFrame(state);
    s_DynamicBatching = false;
}

void BM_RawGlCameraFrame(benchmark::State& state)
{
    glreplay::TimeReplayedFrames(state, *s_Scene->device, kCubes * kCameras);
}
}  // namespace

BENCHMARK(BM_PlayerCameraFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlayerCameraFrameBatched)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlCameraFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "CameraFrameBenchmark", argc, argv,
                                             {"BM_PlayerCameraFrame", "BM_RawGlCameraFrame"},
                                             [] { SetBuildDynamicBatchingQuery(nullptr); });
}
