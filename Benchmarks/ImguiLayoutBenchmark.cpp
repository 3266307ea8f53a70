// The same 100 controls (GUI.Button and GUI.Label alternating) in one frame's layout and repaint
// events, through GUILayout in nested groups (a vertical group of ten horizontal rows of ten, the
// record, the width and height passes and the replay), against GUI at the fixed rectangles the
// layout gives them (the same ids, contents and drawing; no record and no measuring), on the
// recording device.
// Randomly interleaved repetitions; the ratio of the medians at the end. The goal: at most 2.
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
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Textures/ScreenManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int32_t kControls = 100;
constexpr int32_t kColumns = 10;
constexpr int32_t kOwner = 4242;

struct World
{
    VexraEngine::GUIStyle* style = nullptr;
    std::vector<Rectf> rects;
    std::vector<cv::Str> texts;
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

// The start of a pass of the event type, as the engine makes it for every OnGUI.
void SetEventType(int32_t type)
{
    World& w = GetWorld();
    VexraEngine::Event::get_current()->set_type(type);
    w.state->EndOnGUI();
    w.state->BeginOnGUI(w.object);
}

void LayoutPass(int32_t type, std::vector<Rectf>* placed = nullptr)
{
    using namespace VexraEngine;
    World& w = GetWorld();
    SetEventType(type);
    GUILayoutUtility::Begin(kOwner);
    GUILayout::BeginVertical();
    for (int32_t row = 0; row < kControls / kColumns; ++row)
    {
        GUILayout::BeginHorizontal();
        for (int32_t column = 0; column < kColumns; ++column)
        {
            const int32_t i = row * kColumns + column;
            if (i % 2 == 0)
                benchmark::DoNotOptimize(GUILayout::Button(w.texts[i], w.style));
            else
                GUILayout::Label(w.texts[i], w.style);
            if (placed != nullptr && type == 7)
                placed->push_back((*GUILayoutUtility::get_current()->topLevel->entries)[column]->rect);
        }
        GUILayout::EndHorizontal();
    }
    GUILayout::EndVertical();
    if (type == 8)
        GUILayoutUtility::Layout();
}

void FixedPass(int32_t type)
{
    using namespace VexraEngine;
    World& w = GetWorld();
    SetEventType(type);
    for (int32_t i = 0; i < kControls; ++i)
    {
        if (i % 2 == 0)
            benchmark::DoNotOptimize(GUI::Button(w.rects[i], w.texts[i], w.style));
        else
            GUI::Label(w.rects[i], w.texts[i], w.style);
    }
}

bool MakeWorld()
{
    World& w = GetWorld();
    TextRendering::Font* font = testfont::MakeFont(w.made);
    if (font->GetImpl().m_FontData.empty())
        return false;
    w.style = VexraEngine::GUIStyle::Create(cv::Str("control"));
    w.style->SetPadding(4, 4, 2, 2);
    w.style->SetMargin(2, 2, 1, 1);
    w.style->set_fontSize(11);
    w.style->set_font(static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(font)));
    for (int32_t i = 0; i < kControls; ++i)
    {
        const std::string text = (i % 2 == 0 ? "B" : "L") + std::to_string(i);
        w.texts.push_back(cv::Str(text.c_str()));
    }
    w.state = GetGUIStateForDisplay(0);
    if (w.state == nullptr)
        return false;
    VexraEngine::Event::Internal_MakeMasterEventCurrent(0);
    InputEvent& event = *w.state->event;
    event.mousePosition = Vector2f(-100, -100);
    w.state->BeginOnGUI(w.object);   // inside a pass: the controls' check passes
    w.state->clip.BeginOnEvent(event);
    // The fixed side draws where the layout places the controls.
    LayoutPass(8);
    LayoutPass(7, &w.rects);
    return static_cast<int32_t>(w.rects.size()) == kControls && w.rects.back().width > 0.0f;
}

void BM_LayoutControlsInNestedGroups(benchmark::State& state)
{
    for (auto _ : state)
    {
        LayoutPass(8);
        LayoutPass(7);
    }
    state.SetItemsProcessed(state.iterations() * kControls * 2);
}
BENCHMARK(BM_LayoutControlsInNestedGroups)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ControlsAtFixedRectangles(benchmark::State& state)
{
    for (auto _ : state)
    {
        FixedPass(8);
        FixedPass(7);
    }
    state.SetItemsProcessed(state.iterations() * kControls * 2);
}
BENCHMARK(BM_ControlsAtFixedRectangles)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("ImguiLayoutBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    static SpyGfxDevice device;
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().npotSupport = 2;
    SetGfxDevice(&device);
    GetFixedSizeScreenManager().SetSize(800, 600);
    IMGUIModuleInitialize();
    if (!MakeWorld())
        return 1;
    return RunInterleavedComparisons("ImguiLayoutBenchmark", argc, argv,
                                     {{"BM_LayoutControlsInNestedGroups", "BM_ControlsAtFixedRectangles"}});
}
