// One forward frame with shadows on the OpenGL ES device on Mesa's software renderer (surfaceless,
// 64x64 target): 1,000 cubes that cast and receive shadows, lit by a directional light with two
// cascades, a spot light and a point light, all three shadowed (the quality level's resolution
// gives 256 x 256 cascades), culled by the camera (the casters of each light too), the maps
// prepared and drawn and the lit passes drawn through RunCameraRenderLoop, against the GL calls
// that frame issues replayed directly in the same run (GlFrameReplay.h: the depth draws into the
// maps and the lit draws, same buffers, programs and uniform values, in the same order). The
// device's shadow capabilities are turned on (Mesa's context reports no shadow samplers). Both
// sides end a frame with glFinish; the times are the main thread's CPU time, medians of
// interleaved repetitions, printed with their ratio and the load average.
// The goal: the engine's frame within 1.4x of the replay.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 1000;
constexpr int32_t kMaterials = 50;

std::string SceneSource()
{
    std::string scene =
        "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.6 shadows=1\n"
        "Spot @0,12,20\n+ Light type=0 color=\"#6080ff\" intensity=1 range=30 spotAngle=70 shadows=1\n"
        "Bulb @-4,2,16\n+ Light type=2 color=\"#ff6040\" intensity=1 range=10 shadows=1\n";
    return scene + CubeGridSource(kCubes);
}

GlScene* s_Scene = nullptr;
Camera* s_Camera = nullptr;
QualitySettings* s_Quality = nullptr;
GraphicsSettings* s_Graphics = nullptr;

void Rotate(const char* name, const Vector3f& degrees)
{
    GameObject* go = scenetest::FindByName(name);
    static_cast<Transform*>(go->GetTransform())->SetRotation(EulerToQuaternion(degrees * kDeg2Rad));
    if (Light* light = go->QueryComponent<Light>())
    {
        light->SetEnabled(false);
        light->SetEnabled(true);
    }
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "ShadowFrameBenchmark", kSize) || !LoadGlScene(s, SceneSource()) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials, "SceneShadowed.bin")))
        return false;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeShadowMap = true;
    caps.hasRenderToCubemap = true;
    caps.supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
    s_Quality = Object::Produce<QualitySettings>();
    s_Quality->Reset();
    for (QualitySetting& level : s_Quality->GetLevels())
    {
        level.shadows = 1;
        level.shadowDistance = 40.0f;
        level.shadowCascades = 2;
        level.shadowProjection = 0;
        level.shadowResolution = 3;
    }
    SetGameManager(kQualitySettings, s_Quality);
    s_Graphics = Object::Produce<GraphicsSettings>();
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        s_Graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
        s_Graphics->GetTierSettings(tier).renderingPath = kRenderingPathForward;
    }
    // The sun's cascades are collected on the screen by the built-in collector.
    Shader* collector = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-ScreenSpaceShadows.bin");
    if (collector == nullptr)
        return false;
    collector->AwakeFromLoad(kDidLoadFromDisk);
    s.objects.push_back(collector);
    s_Graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode = 1;
    s_Graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = PPtr<Shader>(collector);
    SetGameManager(kGraphicsSettings, s_Graphics);
    s.objects.push_back(s_Quality);
    s.objects.push_back(s_Graphics);
    Rotate("Sun", Vector3f(50.0f, -30.0f, 0.0f));
    Rotate("Spot", Vector3f(90.0f, 0.0f, 0.0f));
    GameObject* main = scenetest::FindByName("Main");
    if (main == nullptr)
        return false;
    s_Camera = main->QueryComponent<Camera>();
    s_Camera->SetRenderingPath(kRenderingPathForward);
    return true;
}

void Release()
{
    SetGameManager(kQualitySettings, nullptr);
    SetGameManager(kGraphicsSettings, nullptr);
}

void EngineFrame() { litscene::DrawCameraFrame(*s_Scene->device, *s_Camera, kRenderingPathForward, kSize); }

void BM_ShadowedFrame(benchmark::State& state)
{
    glreplay::TimeEngineFrames(state, *s_Scene->device, &EngineFrame, kCubes);
}

void BM_RawGlShadowedFrame(benchmark::State& state) { glreplay::TimeReplayedFrames(state, *s_Scene->device, kCubes); }
}  // namespace

BENCHMARK(BM_ShadowedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlShadowedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "ShadowFrameBenchmark", argc, argv,
                                             {"BM_ShadowedFrame", "BM_RawGlShadowedFrame"}, &Release);
}
