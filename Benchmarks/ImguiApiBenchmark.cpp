// The scripts' immediate-mode controls against the native style calls they stand for, in one run:
// one pass of 200 controls (GUI.Button and GUI.Label alternating on a 10 x 20 grid, a short text
// each, in a style with padding and a dynamic DejaVu Sans font at size 11) through the managed
// controls for a layout and a repaint event (the pass check, the shared content, the row and the
// GUI module's control), against the native style's measurement for the layout event and its draw
// for the repaint event, for the same rectangles and texts, on the recording device (which has no
// GUI materials: the draw selects the state and lays the text out through the text cache, and
// submits nothing, on both sides alike).
// Randomly interleaved repetitions; the ratio of the medians at the end. The goal: at most 1.5.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Bindings/Tests/TestFont.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int32_t kControls = 200;
constexpr int32_t kColumns = 10;

struct World
{
    VexraEngine::GUIStyle* style = nullptr;
    std::vector<Rectf> rects;
    std::vector<cv::Str> texts;
    std::vector<GUIContent> contents;
    InputEvent event{0};
    ObjectGUIState object;
    GUIState* state = nullptr;
    std::vector<int32_t> made;
};

World& GetWorld()
{
    static World world;
    return world;
}

bool MakeWorld()
{
    World& w = GetWorld();
    TextRendering::Font* font = testfont::MakeFont(w.made);
    if (font->GetImpl().m_FontData.empty())
        return false;
    w.style = VexraEngine::GUIStyle::Create(cv::Str("control"));
    w.style->SetPadding(4, 4, 2, 2);
    w.style->set_fontSize(11);
    w.style->set_font(static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(font)));
    for (int32_t i = 0; i < kControls; ++i)
    {
        w.rects.emplace_back(static_cast<float>(i % kColumns) * 25.0f, static_cast<float>(i / kColumns) * 12.5f, 25.0f,
                             12.5f);
        const std::string text = (i % 2 == 0 ? "B" : "L") + std::to_string(i);
        w.texts.push_back(cv::Str(text.c_str()));
        w.contents.push_back(GUIContent{std::u16string(text.begin(), text.end()), u"", 0});
    }
    w.state = GetGUIStateForDisplay(0);
    if (w.state == nullptr)
        return false;
    // The master event made the display's, as the engine does before a dispatch; the pointer over
    // no control.
    VexraEngine::Event::Internal_MakeMasterEventCurrent(0);
    InputEvent& event = *w.state->event;
    event.mousePosition = Vector2f(-100, -100);
    w.state->BeginOnGUI(w.object);   // inside a pass: the controls' check passes
    w.state->clip.BeginOnEvent(event);
    return true;
}

void ManagedPass(int32_t type);
void NativePass(int32_t type);

// The start of a pass of the event type, as the engine makes it for every OnGUI: the master
// event's record (what the managed controls read) of that type, and the behaviour's pass begun
// again (its control ids from the first).
void SetEventType(int32_t type)
{
    World& w = GetWorld();
    VexraEngine::Event::get_current()->set_type(type);
    w.state->EndOnGUI();
    w.state->BeginOnGUI(w.object);
}

void ManagedPass(int32_t type)
{
    World& w = GetWorld();
    SetEventType(type);
    for (int32_t i = 0; i < kControls; ++i)
        if (i % 2 == 0)
            benchmark::DoNotOptimize(VexraEngine::GUI::Button(w.rects[i], w.texts[i], w.style));
        else
            VexraEngine::GUI::Label(w.rects[i], w.texts[i], w.style);
}

void NativePass(int32_t type)
{
    World& w = GetWorld();
    const GUIStyle& style = *static_cast<const GUIStyle*>(w.style->m_Ptr);
    GUIState& gui = *w.state;
    SetEventType(type);
    if (type == 8)
        for (int32_t i = 0; i < kControls; ++i)
            benchmark::DoNotOptimize(GUIStyleOps::CalcSize(style, gui, w.contents[i]));
    else
        for (int32_t i = 0; i < kControls; ++i)
            GUIStyleOps::Draw(style, gui, w.rects[i], w.contents[i], false, false, false, false);
}

void BM_ManagedButtonsAndLabels(benchmark::State& state)
{
    for (auto _ : state)
    {
        ManagedPass(8);
        ManagedPass(7);
    }
    state.SetItemsProcessed(state.iterations() * kControls * 2);
}
BENCHMARK(BM_ManagedButtonsAndLabels)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NativeStyleMeasureAndDraw(benchmark::State& state)
{
    for (auto _ : state)
    {
        NativePass(8);
        NativePass(7);
    }
    state.SetItemsProcessed(state.iterations() * kControls * 2);
}
BENCHMARK(BM_NativeStyleMeasureAndDraw)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("ImguiApiBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    static SpyGfxDevice device;
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().npotSupport = 2;
    SetGfxDevice(&device);
    IMGUIModuleInitialize();
    if (!MakeWorld())
        return 1;
    return RunInterleavedComparisons("ImguiApiBenchmark", argc, argv,
                                     {{"BM_ManagedButtonsAndLabels", "BM_NativeStyleMeasureAndDraw"}});
}
