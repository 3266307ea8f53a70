// An immediate-mode GUI frame on the OpenGL ES device on Mesa's software renderer (surfaceless,
// 256x256 back buffer): one OnGUI of 100 buttons and 100 labels on a 10 x 20 grid, each with a short
// text in a dynamic DejaVu Sans font at size 11 (laid out and drawn by the text module), the
// buttons over a 9-sliced background. Each frame the GUI manager runs a mouse-down and a mouse-up
// on the first button (each through its layout and input passes) and the display's repaint (its
// layout and repaint passes), which draws every control through the device's dynamic vertex buffer
// with the GUI materials.
//
// Against it, the GL calls of that frame replayed directly in the same run: the same quads and
// glyphs, buffers, programs and uniform values in the same order (recorded through a wrapper in
// front of the GL entry points, GlFrameReplay.h); the replay must draw the engine's frame before
// timing. Both sides end a frame with glFinish; the times are the main thread's CPU time (and real
// time), medians of interleaved repetitions, printed with their ratio and the load average. The
// goal: the engine's frame within 2x of the replay.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GlFrameReplay.h"
#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
constexpr int32_t kSize = 256;
constexpr int32_t kColumns = 10, kRows = 20;   // half buttons, half labels, alternating
constexpr float kCellWidth = 25.0f, kCellHeight = 12.5f;

GlScene* s_Scene = nullptr;
Texture2D* s_Frame = nullptr;
TextRendering::Font* s_Font = nullptr;
GUIStyle s_Button, s_Label;
std::vector<GUIContent> s_Texts;
GUITestScript* s_Script = nullptr;
int32_t s_Clicks = 0;
uint32_t s_FrameNumber = 0;

void OnGUI(GUIState& state)
{
    for (int32_t i = 0; i < kColumns * kRows; ++i)
    {
        const Rectf cell(static_cast<float>(i % kColumns) * kCellWidth + 1.0f,
                         static_cast<float>(i / kColumns) * kCellHeight + 1.0f, kCellWidth - 2.0f, kCellHeight - 1.0f);
        if (i % 2 == 0)
            s_Clicks += GUIStyleOps::DoButton(state, cell, s_Texts[i], s_Button) ? 1 : 0;
        else
            GUIStyleOps::DoLabel(state, cell, s_Texts[i], s_Label);
    }
}

void EngineFrame()
{
    GfxDevice& device = *s_Scene->device;
    device.ResetDynamicResources(++s_FrameNumber);   // as the player's frame starts
    AimAtBackBuffer(device, kSize);
    device.Clear(1 | 2, ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f), 1.0f, 0);
    GUIManager& manager = *GetGUIManagerIfExists();
    for (const int64_t type : {static_cast<int64_t>(kEventMouseDown), static_cast<int64_t>(kEventMouseUp)})
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(10.0f, 6.0f);   // inside the first button
        event.clickCount = 1;
        manager.DoGUIEvent(event, true);
    }
    manager.Repaint(0);
}

bool MakeGUIShaders(GlScene& s)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
    {
        mapper = Object::Produce<ScriptMapper>();
        SetGameManager(kScriptMapper, mapper);
        s.objects.push_back(mapper);
    }
    for (const char* file : {"Internal-GUITexture", "Internal-GUITextureClip", "Internal-GUITextureBlit",
                             "Internal-GUITextureClipText"})
    {
        std::string path = VEXRA_BUILT_SHADERS_DIR "/";
        path.append(file).append(".bin");
        Shader* shader = ReadFixtureShader(path);
        if (shader == nullptr)
        {
            fprintf(stderr, "GUIFrameBenchmark: no built shader %s\n", file);
            return false;
        }
        shader->AwakeFromLoad(kDidLoadFromDisk);
        mapper->Insert(PPtr<Shader>(shader), core::string(shader->GetName()));
        s.objects.insert(s.objects.begin(), shader);
    }
    return true;
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "GUIFrameBenchmark", kSize) || !MakeGUIShaders(s))
        return false;
    // An 8x8 frame: a white border of 2 texels around a grey middle.
    s_Frame = Object::Produce<Texture2D>();
    s_Frame->Reset();
    if (!s_Frame->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1, 0))
        return false;
    std::vector<ColorRGBA32> texels(64, ColorRGBA32(128, 128, 128, 255));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (x < 2 || y < 2 || x > 5 || y > 5)
                texels[y * 8 + x] = ColorRGBA32(255, 255, 255, 255);
    s_Frame->SetPixels32(0, texels.data(), 64);
    s_Frame->Apply(false, false);
    s.objects.insert(s.objects.begin(), s_Frame);
    GetFixedSizeScreenManager().SetSize(kSize, kSize);
    InitGUIManager();
    TextRendering::TextRenderingModuleInitialize();
    Texture2D* glyphs = nullptr;
    s_Font = NewDynamicFont("DejaVuSans.ttf", 11, "DejaVu Sans", glyphs);
    s.objects.insert(s.objects.begin(), glyphs);
    s.objects.insert(s.objects.begin(), s_Font);
    s_Button.m_Normal.m_Background.instanceID = s_Frame->GetInstanceID();
    s_Button.m_Active.m_Background.instanceID = s_Frame->GetInstanceID();
    s_Button.m_Border = {2, 2, 2, 2};
    s_Button.m_Font.instanceID = s_Font->GetInstanceID();
    s_Button.m_Normal.m_TextColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f);
    s_Button.m_Alignment = 4;   // middle centre
    s_Label.m_Font.instanceID = s_Font->GetInstanceID();
    s_Label.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 0.6f, 1.0f);
    for (int32_t i = 0; i < kColumns * kRows; ++i)
    {
        GUIContent content;
        const std::string text = (i % 2 == 0 ? "B" : "L") + std::to_string(i);
        content.text.assign(text.begin(), text.end());
        s_Texts.push_back(content);
    }
    s_Script = new GUITestScript(1, &OnGUI);
    GetGUIManagerIfExists()->AddGUIBehaviour(*s_Script);
    EngineFrame();
    if (s_Clicks != 1)   // the one frame so far
    {
        fprintf(stderr, "GUIFrameBenchmark: the frame's mouse-down and mouse-up clicked %d buttons\n", s_Clicks);
        return false;
    }
    return true;
}

void Release()
{
    if (s_Script != nullptr && GetGUIManagerIfExists() != nullptr)
        GetGUIManagerIfExists()->RemoveGUIBehaviour(*s_Script);
    delete s_Script;
    s_Script = nullptr;
    if (GetGUIManagerIfExists() != nullptr)
    {
        CleanupGUIManager();
        ReleaseGUIMaterials();
        TextRendering::TextMeshGeneratorCache::Flush();
        TextRendering::TextRenderingModuleCleanup();
    }
}

void BM_GUIFrame(benchmark::State& state)
{
    glreplay::TimeEngineFrames(state, *s_Scene->device, &EngineFrame, kColumns * kRows);
}

void BM_RawGlGUIFrame(benchmark::State& state)
{
    glreplay::TimeReplayedFrames(state, *s_Scene->device, kColumns * kRows);
}
}  // namespace

BENCHMARK(BM_GUIFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlGUIFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return glreplay::RunReplayedFrameProgram(scene, &Open, &EngineFrame, "GUIFrameBenchmark", argc, argv,
                                             {"BM_GUIFrame", "BM_RawGlGUIFrame"},
                                             &Release);
}
