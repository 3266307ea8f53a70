// The UI framework's scroll view dragged against moving its content directly, in one run: a
// scroll view of 100 x 100 over a content of 500 rows (each a rect of 20), dragged for 120 frames
// (the begin-drag, each frame's drag receiver and late-update step with its bounds, overflow and
// momentum bookkeeping and its position event, the end-drag), against setting the same content
// RectTransform's anchored position to the same 120 positions through its setter. Randomly
// interleaved repetitions; the ratio of the medians at the end.
#include <benchmark/benchmark.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/UiBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/EventSystems/EventData.h"
#include "UI/UIFramework.h"

namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

constexpr int kRows = 500;
constexpr int kFrames = 120;
constexpr float kStep = 3.0f;
constexpr float kStart = 5000.0f;

struct Scene
{
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    VexraEngine::EventSystems::PointerData* pointer = nullptr;
    bool up = false;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

double s_Clock = 0.0;
double Clock() { return s_Clock; }

RectTransform* MakeRect(const char* name, RectTransform* parent) { return MakeBenchmarkRect(name, parent); }

bool MakeScene()
{
    Scene& scene = GetScene();
    // Every frame lasts a sixtieth of a second (the last frame's time, read by the late update).
    TimeManager::SetClock(&Clock);
    TimeManager* time = Object::Produce<TimeManager>();
    SetGameManager(kTimeManager, time);
    time->Update();
    s_Clock += 1.0 / 60.0;
    time->Update();
    RectTransform* view = MakeRect("Scroll", nullptr);
    view->set_sizeDelta(Vector2f(100.0f, 100.0f));
    scene.content = MakeRect("Content", view);
    scene.content->set_anchorMin(Vector2f(0.0f, 1.0f));
    scene.content->set_anchorMax(Vector2f(1.0f, 1.0f));
    scene.content->set_pivot(Vector2f(0.5f, 1.0f));
    scene.content->set_sizeDelta(Vector2f(0.0f, 20.0f * kRows));
    for (int row = 0; row < kRows; ++row)
    {
        RectTransform* rect = MakeRect("Row", scene.content);
        rect->set_anchorMin(Vector2f(0.0f, 1.0f));
        rect->set_anchorMax(Vector2f(1.0f, 1.0f));
        rect->set_sizeDelta(Vector2f(0.0f, 20.0f));
        rect->set_anchoredPosition(Vector2f(0.0f, -20.0f * static_cast<float>(row) - 10.0f));
    }
    scene.content->set_anchoredPosition(Vector2f(0.0f, kStart));
    scene.scroll = view->get_gameObject()->AddComponent<ScrollRect>();
    scene.scroll->set_scrolledContent(scene.content);
    scene.pointer = VexraEngine::EventSystems::PointerData::Create(nullptr);
    cv::NewStrongHandle(scene.pointer);
    VexraEngine::Canvas::SendWillRenderCanvases();
    // One drag must move the content by its steps.
    scene.pointer->pointerPosition = Vector2f(50.0f, 50.0f);
    scene.scroll->OnBeginDrag(scene.pointer);
    scene.pointer->pointerPosition = Vector2f(50.0f, 50.0f + kStep);
    scene.scroll->OnDrag(scene.pointer);
    scene.scroll->OnEndDrag(scene.pointer);
    const bool moved = scene.content->get_anchoredPosition().y == kStart + kStep;
    scene.scroll->HaltMotion();
    scene.content->set_anchoredPosition(Vector2f(0.0f, kStart));
    return moved && scene.scroll->layoutRebuilt;
}

void BM_ScrollViewDrag(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.up = !scene.up;
        const float sign = scene.up ? 1.0f : -1.0f;
        scene.pointer->pointerPosition = Vector2f(50.0f, 50.0f);
        scene.scroll->OnInitializePotentialDrag(scene.pointer);
        scene.scroll->OnBeginDrag(scene.pointer);
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            scene.pointer->pointerPosition = Vector2f(50.0f, 50.0f + sign * kStep * static_cast<float>(frame));
            scene.scroll->OnDrag(scene.pointer);
            scene.scroll->LateUpdate();
        }
        scene.scroll->OnEndDrag(scene.pointer);
        scene.scroll->HaltMotion();
        // Back to the start for the next drag (the other way).
        scene.content->set_anchoredPosition(Vector2f(0.0f, kStart));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ScrollViewDrag)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DirectContentMove(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.up = !scene.up;
        const float sign = scene.up ? 1.0f : -1.0f;
        for (int frame = 1; frame <= kFrames; ++frame)
            scene.content->set_anchoredPosition(Vector2f(0.0f, kStart + sign * kStep * static_cast<float>(frame)));
        scene.content->set_anchoredPosition(Vector2f(0.0f, kStart));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_DirectContentMove)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartUiBenchmark("UiControlsBenchmark") || !MakeScene())
        return 1;
    return RunInterleavedComparisons("UiControlsBenchmark", argc, argv,
                                     {{"BM_ScrollViewDrag", "BM_DirectContentMove"}});
}
