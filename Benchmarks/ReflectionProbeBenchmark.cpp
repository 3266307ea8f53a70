// A realtime reflection probe's refresh on the OpenGL ES device on Mesa's software renderer: one
// probe of 128 x 128 faces with mips, refreshed every frame without time slicing, at the origin of
// the camera-frame benchmark's grid of 2,000 lit cubes (its +z face sees them). Each frame is the
// player's RenderFrame, whose off-screen pass ends with the probes' frame: six face renders by the
// hidden camera (culling, the forward render loop), the blurred mip chain and the copy into the
// probe's own cube. Against it, the GL calls of that frame recorded and replayed directly in the
// same run (GlFrameReplay.h): six renders of the same scene into the cube and the same passes,
// with nothing of the engine between them. Both sides end a frame with glFinish; medians of
// interleaved repetitions, their ratio and the load average are printed. The goal: within 1.3x.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 2000;
constexpr int32_t kMaterials = 10;

// The back buffer's camera only clears (culling mask 0): the frame's pixels the replay is checked
// against, at the cost of one clear.
const std::string kScreenCamera =
    "Screen @0,0,-6\n+ Camera clearFlags=2 cullingMask=0 backgroundColor=\"#406080\" depth=0\n";

GlScene* s_Scene = nullptr;
ReflectionProbe* s_Probe = nullptr;

// The cube passes' shaders as the player's built-in resources give them, found by name.
bool MapCubeShaders(GlScene& s)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
    {
        mapper = Object::Produce<ScriptMapper>();
        SetGameManager(4, mapper);
        s.objects.push_back(mapper);
    }
    for (const char* name : {"CubeBlend", "CubeCopy", "CubeBlur", "BlitCopy"})
    {
        std::string path = VEXRA_BUILT_SHADERS_DIR "/";
        path.append(name).append(".bin");
        Shader* shader = ReadFixtureShader(path);
        if (shader == nullptr)
            return false;
        shader->AwakeFromLoad(kDidLoadFromDisk);
        s.objects.push_back(shader);
        mapper->Insert(PPtr<Shader>(shader), core::string("Hidden/") + name);   // "Hidden/BlitCopy" too
    }
    return true;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "ReflectionProbeBenchmark", kSize) ||
        !LoadGlScene(s, "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.8\n" + kScreenCamera + CubeGridSource(kCubes)) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials)) || !MapCubeShaders(s))
        return false;
    QualitySettings* quality = GetQualitySettingsIfExists();
    if (quality == nullptr)
    {
        quality = Object::Produce<QualitySettings>();
        quality->Reset();
        SetGameManager(kQualitySettings, quality);
        s.objects.push_back(quality);
    }
    if (GetReflectionProbes() == nullptr)
    {
        fprintf(stderr, "ReflectionProbeBenchmark: no reflection probes manager\n");
        return false;
    }
    for (QualitySetting& level : quality->GetLevels())
        level.realtimeReflectionProbes = true;
    GameObject* go = CreateGameObjectWithComponents("Probe", {"Transform", "ReflectionProbe"});
    s_Probe = go->QueryComponent<ReflectionProbe>();
    s_Probe->SetMode(ReflectionProbe::kModeRealtime);
    s_Probe->SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
    s_Probe->SetTimeSlicingMode(ReflectionProbe::kTimeSlicingNone);
    s_Probe->SetResolution(128);
    s_Probe->SetHDR(false);
    s_Probe->SetFarClip(80.0f);
    s_Probe->SetClearFlags(2);
    s.objects.insert(s.objects.begin(), go);
    // Two frames (the first brings the scene's renderers into the renderer scene and makes the
    // pool's cubes and the probe's own), then check that it refreshed.
    PlayerLoopStages::RenderFrame(true);
    PlayerLoopStages::RenderFrame(true);
    if (!s_Probe->IsRealtimeTextureValid() || s_Probe->GetRealtimeTexture() == nullptr ||
        s_Probe->GetRealtimeTexture()->CountMipmaps() <= 1)
    {
        fprintf(stderr, "ReflectionProbeBenchmark: the probe did not refresh into a cube with mips\n");
        return false;
    }
    // Its +z face shows the cubes: some of its texels are not the clear colour.
    RenderTexture::SetActive(s_Probe->GetRealtimeTexture(), 0, 4, 0, 0);
    std::vector<uint8_t> face(128 * 128 * 4);
    s.device->CaptureScreenshot(0, 0, 128, 128, face.data());
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    int32_t lit = 0;
    for (size_t i = 0; i < face.size(); i += 4)
        lit += face[i] != 49 || face[i + 1] != 77 || face[i + 2] != 121 ? 1 : 0;
    if (lit == 0)
    {
        fprintf(stderr, "ReflectionProbeBenchmark: the probe's +z face shows no cube\n");
        return false;
    }
    return true;
}

void EngineFrame() { PlayerLoopStages::RenderFrame(true); }

void BM_ProbeRefreshFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        EngineFrame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 6);
}

void BM_RawGlProbeRefreshFrame(benchmark::State& state)
{
    glreplay::TimeReplayedFrames(state, *s_Scene->device, 6);
}
}  // namespace

BENCHMARK(BM_ProbeRefreshFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlProbeRefreshFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "ReflectionProbeBenchmark", argc, argv,
                                             {"BM_ProbeRefreshFrame", "BM_RawGlProbeRefreshFrame"});
}
