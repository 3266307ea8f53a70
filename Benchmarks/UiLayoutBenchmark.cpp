// The UI framework's layout pass against placing the same rectangles directly, in one run: a
// nested layout of 1,000 elements (a vertical group of 50 rows, each a horizontal group of 19
// cells with layout elements) rebuilt after one size change of its root (the mark from the root's
// dimension change, the rebuild queue's layout stage, the four passes, the groups' totals and
// placements), against the same 1,000 rectangles placed with RectTransform's
// SetInsetAndSizeFromParentEdge in a plain loop from the positions the layout gave. Randomly
// interleaved repetitions; the ratio of the medians at the end.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/UiBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Layout/LayoutGroups.h"
#include "UI/Layout/LayoutQueries.h"
#include "UI/Layout/LayoutRebuildTask.h"
#include "UI/UIFramework.h"

namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

constexpr int kRows = 50;
constexpr int kCells = 19;

struct Placed
{
    RectTransform* rect;
    float left, top, width, height;
};

struct Scene
{
    RectTransform* root = nullptr;
    std::vector<Placed> placed;
    bool wide = false;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

RectTransform* MakeRect(const char* name, RectTransform* parent) { return MakeBenchmarkRect(name, parent); }

float LeftOf(RectTransform* rect)
{
    return rect->get_anchoredPosition().x - rect->get_sizeDelta().x * rect->get_pivot().x;
}

float TopOf(RectTransform* rect)
{
    return -(rect->get_anchoredPosition().y + rect->get_sizeDelta().y * (1.0f - rect->get_pivot().y));
}

void Record(Scene& scene, RectTransform* rect)
{
    const Rectf r = rect->get_rect();
    scene.placed.push_back({rect, LeftOf(rect), TopOf(rect), r.width, r.height});
}

bool MakeScene()
{
    Scene& scene = GetScene();
    SetGameManager(kTimeManager, Object::Produce<TimeManager>());
    scene.root = MakeRect("Root", nullptr);
    scene.root->set_sizeDelta(Vector2f(800.0f, 1600.0f));
    VerticalLayoutGroup* column = scene.root->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    column->set_itemGap(2.0f);
    std::vector<RectTransform*> rects;
    for (int row = 0; row < kRows; ++row)
    {
        RectTransform* line = MakeRect("Row", scene.root);
        HorizontalLayoutGroup* group = line->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->set_itemGap(3.0f);
        rects.push_back(line);
        for (int cell = 0; cell < kCells; ++cell)
        {
            RectTransform* rect = MakeRect("Cell", line);
            LayoutElement* element = rect->get_gameObject()->AddComponent<LayoutElement>();
            element->set_widthMin(10.0f);
            element->set_widthPreferred(30.0f + static_cast<float>(cell));
            element->set_heightPreferred(24.0f);
            rects.push_back(rect);
        }
    }
    VexraEngine::Canvas::SendWillRenderCanvases();
    for (RectTransform* rect : rects)
        Record(scene, rect);
    // One change must move the cells: the pass really lays out.
    RectTransform* lastCell = scene.placed.back().rect;
    const float before = lastCell->get_rect().width;
    scene.root->set_sizeDelta(Vector2f(819.0f, 1600.0f));
    LayoutRebuildTask::MarkForRebuild(scene.root);
    VexraEngine::Canvas::SendWillRenderCanvases();
    const bool laidOut = lastCell->get_rect().width > before;
    scene.root->set_sizeDelta(Vector2f(800.0f, 1600.0f));
    LayoutRebuildTask::MarkForRebuild(scene.root);
    VexraEngine::Canvas::SendWillRenderCanvases();
    return laidOut && scene.placed.size() == static_cast<size_t>(kRows * (kCells + 1)) &&
           CanvasRebuildQueue::get_Instance()->get_layoutCount() == 0;
}

void BM_LayoutRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.wide = !scene.wide;
        scene.root->set_sizeDelta(Vector2f(scene.wide ? 801.0f : 800.0f, 1600.0f));
        // What the root's dimension-change message does (the root sits under no canvas here).
        LayoutRebuildTask::MarkForRebuild(scene.root);
        VexraEngine::Canvas::SendWillRenderCanvases();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.placed.size()));
}
BENCHMARK(BM_LayoutRebuild)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DirectPlacement(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.wide = !scene.wide;
        const float grow = scene.wide ? 1.0f / kCells : 0.0f;
        for (const Placed& p : scene.placed)
        {
            p.rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, p.left, p.width + grow);
            p.rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, p.top, p.height);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.placed.size()));
}
BENCHMARK(BM_DirectPlacement)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartUiBenchmark("UiLayoutBenchmark") || !MakeScene())
        return 1;
    return RunInterleavedComparisons("UiLayoutBenchmark", argc, argv, {{"BM_LayoutRebuild", "BM_DirectPlacement"}});
}
