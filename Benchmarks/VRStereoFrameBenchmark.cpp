// A stereo camera's frame under a VR device on the OpenGL ES device on Mesa's software renderer
// (surfaceless, 64x64 eyes): a scene of 500 lit cubes with 10 materials seen by one camera. The
// stereo frame is the device's frame (begin, both eyes rendered into the eye textures with the
// per-eye matrices, post-render, end); its peer renders the same camera twice in the same run,
// mono, into two 64x64 render textures. Both end with glFinish; medians of interleaved
// repetitions, printed with their ratio and the load average. The goal: the stereo frame within
// 1.1x of the two single-eye renders.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VREyeRendering.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 500;
constexpr int32_t kMaterials = 10;

GlScene* s_Scene = nullptr;
VRDeviceManager* s_Manager = nullptr;
Camera* s_Camera = nullptr;
RenderTexture* s_Targets[2] = {nullptr, nullptr};

bool InitializeBenchDevice(VRDeviceState* state, bool)
{
    state->supportedLayouts = kVREyeLayoutSeparate;
    state->eyeTextureWidth = kSize;
    state->eyeTextureHeight = kSize;
    state->eyeTextureCount = 1;
    return true;
}

RenderTexture* MakeTarget()
{
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->SetDepth(2);
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    s_Scene->objects.insert(s_Scene->objects.begin(), target);
    return target;
}

bool Open()
{
    GlScene& s = *s_Scene;
    const std::string scene =
        std::string("Main @0,0,-6\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2 depth=0\n"
                    "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.8\n") +
        CubeGridSource(kCubes);
    if (!OpenGlScene(s, "VRStereoFrameBenchmark", kSize) || !LoadGlScene(s, scene) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials)))
        return false;
    GameObject* main = scenetest::FindByName("Main");
    s_Camera = main != nullptr ? main->QueryComponent<Camera>() : nullptr;
    if (s_Camera == nullptr)
        return false;
    VRDeviceDescriptor descriptor{};
    VRSetName(descriptor.deviceName, "benchhmd");
    descriptor.initialize = InitializeBenchDevice;
    descriptor.isUserPresent = []() { return true; };
    s_Manager->SetEnabledDevices({"benchhmd"});
    s_Manager->RegisterDevice(descriptor);
    s_Manager->OnGraphicsStartup();
    s_Manager->EnsureDevice();
    if (GetVRDevice() == nullptr || !GetVRDevice()->IsActive())
    {
        fprintf(stderr, "VRStereoFrameBenchmark: the VR device did not enter VR mode\n");
        return false;
    }
    s_Targets[0] = MakeTarget();
    s_Targets[1] = MakeTarget();
    return true;
}

void BM_VRStereoFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    VRDevice& device = *GetVRDevice();
    for (auto _ : state)
    {
        device.BeginFrame();
        RenderCameraEyes(*s_Camera);
        device.PostRender();
        device.EndFrame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes * 2);
}

void BM_TwoSingleEyeRenders(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        for (RenderTexture* target : s_Targets)
        {
            s_Camera->SetTargetTexture(target);
            s_Camera->StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, "");
        }
        s_Camera->SetTargetTexture(nullptr);
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes * 2);
}
}  // namespace

BENCHMARK(BM_VRStereoFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoSingleEyeRenders)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    VRDeviceManager manager;
    s_Manager = &manager;
    return RunGlSceneProgram(
        scene, &Open,
        [&] {
            return RunInterleavedComparisons("VRStereoFrameBenchmark", argc, argv,
                                             {{"BM_VRStereoFrame", "BM_TwoSingleEyeRenders"}});
        },
        [] { s_Manager->UnloadDevice(); });
}
