// The 32-light scene's frame on the deferred shading path against the same scene on the forward
// path, in the same run, on the OpenGL ES device on Mesa's software renderer (surfaceless, 128x128
// back buffer: engine work plus rasterisation): 60 lit cubes in four layers with one directional
// and 32 point lights (range 4 to 8) in front of them, drawn as the player draws a frame
// (PlayerLoopStages::RenderFrame: the render manager culls and renders the camera through its
// camera stack, then ends and presents the frame). The deferred frame draws the G-buffer, the
// depth copy, every light through the built-in "Hidden/Internal-DeferredShading" (quads or the
// light volumes) and the final pass; the forward frame draws the base pass and the additive passes
// of the lights the quality settings allow per pixel. Both end a frame with glFinish; the times
// are the main thread's CPU time, medians of interleaved repetitions, printed with their ratio and
// the load average. The goal: the deferred frame at or below 0.8x of the forward frame.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
constexpr int32_t kSize = 128;
constexpr int32_t kCubes = litscene::kLitSceneCubes;
constexpr int32_t kExtraLights = 28;

// The lit scene test's camera, sun, point lights and cubes, without its fog, quad and sky.
std::string SceneSource()
{
    return std::string("Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=60 clearFlags=2\n"
                       "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.6\n") +
           litscene::LightsAndCubesSource(kExtraLights);
}

GlScene* s_Scene = nullptr;
Camera* s_Camera = nullptr;

// A built shader of the build's Shaders folder, kept in the scene's objects.
Shader* LoadBuiltShader(const char* file)
{
    std::string path = VEXRA_BUILT_SHADERS_DIR "/";
    path += file;
    Shader* shader = ReadFixtureShader(path);
    if (shader == nullptr)
        return nullptr;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    s_Scene->objects.push_back(shader);
    return shader;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "DeferredFrameBenchmark", kSize) || !LoadGlScene(s, SceneSource()) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, 10)))
        return false;
    GameObject* main = scenetest::FindByName("Main");
    s_Camera = main != nullptr ? main->QueryComponent<Camera>() : nullptr;
    Shader* deferred = LoadBuiltShader("Internal-DeferredShading.bin");
    Shader* copy = LoadBuiltShader("BlitCopy.bin");
    Shader* stencil = LoadBuiltShader("Internal-StencilWrite.bin");
    if (s_Camera == nullptr || deferred == nullptr || copy == nullptr || stencil == nullptr ||
        !litscene::MakeLightVolumes(VEXRA_SOURCE_DIR))
    {
        fprintf(stderr, "DeferredFrameBenchmark: the camera, the built shaders or the light volumes are missing\n");
        return false;
    }
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    s.objects.insert(s.objects.begin(), settings);
    SetGameManager(kGraphicsSettings, settings);
    settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(deferred);
    ScriptMapper* mapper = Object::Produce<ScriptMapper>();
    s.objects.insert(s.objects.begin(), mapper);
    SetGameManager(4, mapper);
    mapper->Insert(PPtr<Shader>(copy), core::string("Hidden/BlitCopy"));
    mapper->Insert(PPtr<Shader>(stencil), core::string("Hidden/Internal-StencilWrite"));
    return true;
}

void Release()
{
    litscene::ReleaseLightVolumes();
    SetGameManager(kGraphicsSettings, nullptr);
    SetGameManager(4, nullptr);
}

void Frames(benchmark::State& state, int32_t renderingPath)
{
    s_Camera->SetRenderingPath(renderingPath);
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        PlayerLoopStages::RenderFrame(true);
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
}

void BM_DeferredLitFrame(benchmark::State& state) { Frames(state, kRenderingPathDeferredShading); }
void BM_ForwardLitFrame(benchmark::State& state) { Frames(state, kRenderingPathForward); }
}  // namespace

BENCHMARK(BM_DeferredLitFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ForwardLitFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] {
            return RunInterleavedComparisons("DeferredFrameBenchmark", argc, argv,
                                             {{"BM_DeferredLitFrame", "BM_ForwardLitFrame"}});
        },
        &Release);
}
