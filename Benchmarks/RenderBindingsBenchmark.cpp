// A frame of script rendering calls on the OpenGL ES device on Mesa's software renderer
// (surfaceless): 10,000 property-block updates of a mesh renderer (the block's value changed each
// time, so that every update copies it) and 1,000 immediate-mode textured quads into a 512x512
// render texture, issued through the engine classes' rows (Renderer.SetPropertyBlock,
// GL.BeginInternal, GL.TexCoord2, GL.Vertex3, GL.End), against the same frame through the renderer's
// and the device's own calls in the same run. Each iteration ends with glFinish; the times are the
// main thread's CPU time (and real time), medians of interleaved repetitions, printed with their
// ratios and the load average. Before timing, both forms' frames are checked: the renderer holds
// the block's last value and a quad's pixel holds the source's colour. The goal: the rows within
// 1.2x of the areas' own calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/ImmediateQuadsBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
using namespace immediatequads;
constexpr int32_t kBlockUpdates = 10000;
constexpr int32_t kGLQuads = 7;

GlScene* s_Scene = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Target = nullptr;
Material* s_Material = nullptr;
Renderer* s_Renderer = nullptr;
VexraEngine::Renderer* s_ScriptRenderer = nullptr;
VexraEngine::MaterialPropertyBlock* s_Block = nullptr;
int32_t s_Tint = 0;

ShaderPropertySheet& BlockSheet() { return *static_cast<ShaderPropertySheet*>(s_Block->m_Ptr); }

// The frame's two halves, through the rows (Scripted) or the areas' own calls.
template <bool Scripted>
void UpdateBlocks()
{
    ShaderPropertySheet& sheet = BlockSheet();
    for (int32_t i = 0; i < kBlockUpdates; ++i)
    {
        sheet.SetFloat(s_Tint, static_cast<float>(i));
        if constexpr (Scripted)
        {
            s_ScriptRenderer->SetPropertyBlock(s_Block);
        }
        else
        {
            sheet.ComputeHash();
            s_Renderer->SetPropertyBlockFrom(sheet);
        }
    }
}

template <bool Scripted>
void DrawQuads()
{
    GfxDevice& device = *s_Scene->device;
    RenderTexture::SetActive(s_Target, 0, -1, 0, 0);
    DeviceMatricesState saved(device);
    LoadUnitOrthoMatrix(device);
    const int32_t mask = s_Material->SetPass(0, GetDefaultPassContext());
    if constexpr (Scripted)
        VexraEngine::GL::BeginInternal(kGLQuads);
    else
        device.ImmediateBegin(kPrimitiveQuads, mask);
    for (int32_t i = 0; i < kQuads; ++i)
    {
        float x = 0, y = 0;
        QuadCorner(i, x, y);
        const float corners[4][2] = {{x, y}, {x, y + kQuadHeight}, {x + kQuadWidth, y + kQuadHeight}, {x + kQuadWidth, y}};
        for (const auto& c : corners)
        {
            if constexpr (Scripted)
            {
                VexraEngine::GL::TexCoord2(c[0], c[1]);
                VexraEngine::GL::Vertex3(c[0], c[1], 0.0f);
            }
            else
            {
                device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
                device.ImmediateVertex(c[0], c[1], 0.0f);
            }
        }
    }
    if constexpr (Scripted)
        VexraEngine::GL::End();
    else
        device.ImmediateEnd();
}

bool StartScripting()
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses}};
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    SetScriptingModules(kModules, 1);
    SetInternalCallInstallers(kInstallers, 1);
    const char* argv[] = {"RenderBindingsBenchmark"};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv))
        return false;
    MonoManager* manager = Object::Produce<MonoManager>();
    const char* names[] = {"VexraEngine.dll"};
    manager->SetAssemblyNames(names, 1);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    return true;
}

// Both forms' frames leave the same result: the renderer's sheet holds the last value, the last
// quad's centre the source's colour and the gap beside the first quad black.
template <bool Scripted>
bool CheckFrame(const char* form)
{
    GlScene& s = *s_Scene;
    RenderTexture::SetActive(s_Target, 0, -1, 0, 0);
    s.device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    UpdateBlocks<Scripted>();
    DrawQuads<Scripted>();
    const ShaderPropertySheet& own = s_Renderer->GetWritablePropertyBlock();
    const int32_t index = own.FindPropertyIndex(s_Tint, kShaderPropertyFloat);
    const bool copied = index >= 0 && own.GetFloat(index) == static_cast<float>(kBlockUpdates - 1);
    const bool drawn = QuadsDrewTheSource(s, s_Target, "RenderBindingsBenchmark");
    if (!copied)
        fprintf(stderr, "RenderBindingsBenchmark: the %s frame did not copy the block's last value\n", form);
    return copied && drawn;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "RenderBindingsBenchmark", 64) || !StartScripting())
        return false;
    if (!MakeQuadsSourceAndTarget(s, s_Material, s_Source, s_Target))
        return false;
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);

    GameObject* host = CreateGameObject("Drawn");
    s.objects.insert(s.objects.begin(), host);
    s_Renderer = static_cast<Renderer*>(AddComponent(*host, MeshRenderer::GetClassTypeStatic()));
    s_ScriptRenderer = static_cast<VexraEngine::Renderer*>(Scripting::WrapperForObject(s_Renderer));
    s_Block = VexraEngine::MaterialPropertyBlock::Create();
    s_Tint = ShaderPropertyName::Find("_Tint");
    return CheckFrame<true>("scripted") && CheckFrame<false>("native");
}

void Release()
{
    if (s_Scene->graphics)
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (s_Block != nullptr)
        s_Block->DestroyBlock();
}

template <bool Scripted>
void DrawFrame()
{
    UpdateBlocks<Scripted>();
    DrawQuads<Scripted>();
}

void BM_ScriptedFrame(benchmark::State& state) { TimeSceneFrames(state, *s_Scene, &DrawFrame<true>, 0); }
void BM_NativeFrame(benchmark::State& state) { TimeSceneFrames(state, *s_Scene, &DrawFrame<false>, 0); }
}  // namespace

BENCHMARK(BM_ScriptedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_NativeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] { return RunInterleavedComparisons("RenderBindingsBenchmark", argc, argv, {{"BM_ScriptedFrame", "BM_NativeFrame"}}); },
        &Release);
}
