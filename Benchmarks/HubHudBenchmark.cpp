// The hub HUD's generated map: one full redraw of the 60 x 60 map (GeneratedTextureView::Refresh:
// the scene manager's 3,600 cell kinds read, each coloured by its kind, the pixels written with one
// SetPixels and the texture applied with its mip levels). The peer writes the same 3,600 colours,
// ready in an array, into a 60 x 60 Texture2D of the same format with one SetPixels and one Apply
// in the same run; goal: at most 1.5x.
//
// The grid scroll view's drag frame: a kit panel (soft clip, 500 x 150) with the game's grid scroll
// view over a UIGrid of 30 items (5 to a row, cells of 100 x 50, a back and an icon sprite each),
// pressed and dragged 4 units a frame through the first item's drag relay (up for 25 frames, then
// down again, inside the content), then the view's late update, the panel's and the canvas step.
// The peer is the same frame with the view still (not pressed, no momentum: the late updates and
// the canvas step alone) in the same run; goal: at most 1.3x. A drag frame moves the panel's clip:
// the panel hands it to its draw calls without a rebuild (counted: clip updates a frame).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Hub/GeneratedTextureView.h"
#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace
{
struct HubMapScene
{
    SpyGfxDevice device;
    Game::GeneratedTextureView* view = nullptr;
    VexraEngine::Texture2D* peer = nullptr;
    cv::Array<ColorRGBAf>* colours = nullptr;
    uint32_t peerHandle = 0, coloursHandle = 0;
};
HubMapScene* s_Map = nullptr;

constexpr int32_t kGridItems = 30;
constexpr int32_t kPerRow = 5;
constexpr float kDragStep = 4.0f;
constexpr int32_t kFramesEachWay = 25;

struct HubScrollScene
{
    NGUI::UIPanel* panel = nullptr;
    UI::Canvas* canvas = nullptr;
    Game::UIGridScrollView* view = nullptr;
    NGUI::UIDragScrollView* relay = nullptr;
};
HubScrollScene* s_Scroll = nullptr;

// The panel, the view on its object and the grid of 30 items below it, laid out and drawn once.
void PrepareScroll()
{
    s_Scroll = new HubScrollScene();
    HubScrollScene& scroll = *s_Scroll;
    Material* spriteMaterial = Object::Produce<Material>(MemLabel::Material);
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Atlas", nullptr, Vector3f(0, 0, 0)));
    atlas->material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(spriteMaterial));
    atlas->textureWidth = atlas->textureHeight = 64;
    for (const char* name : {"ItemBack", "ItemIcon"})
    {
        auto* data = cv::New<NGUI::UISpriteData>();
        data->name = cv::Str(name);
        data->width = data->height = 16;
        atlas->spriteList->Add(data);
    }

    GameObject* viewObject = MakeChild("GridScrollView", nullptr, Vector3f(0, 0, 0));
    scroll.canvas = static_cast<UI::Canvas*>(AddComponent(*viewObject, UI::Canvas::GetClassTypeStatic()));
    scroll.panel = AddKitScript<NGUI::UIPanel>(viewObject);
    scroll.panel->set_clipping(NGUI::UIPanel::kSoftClip);
    // The clip's top edge on the content's (the first row's cells run from 25 down); 5 cells wide.
    scroll.panel->SetRect(200.0f, -50.0f, 500.0f, 150.0f);
    scroll.panel->set_clipSoftness(Vector2f(0.0f, 0.0f));
    scroll.view = AddKitScript<Game::UIGridScrollView>(viewObject);
    scroll.view->movement = NGUI::UIScrollView::kVertical;
    scroll.view->Awake();

    GameObject* gridObject = MakeChild("Grid", viewObject, Vector3f(0, 0, 0));
    auto* grid = AddKitScript<NGUI::UIGrid>(gridObject);
    grid->cellWidth = 100.0f;
    grid->cellHeight = 50.0f;
    grid->maxPerLine = kPerRow;
    for (int32_t i = 0; i < kGridItems; ++i)
    {
        GameObject* item = MakeChild("Item", gridObject, Vector3f(0, 0, 0));
        MakePanelSprite(scroll.panel, atlas, "Back", item, "ItemBack", 90, 40);
        MakePanelSprite(scroll.panel, atlas, "Icon", item, "ItemIcon", 32, 32);
        auto* relay = AddKitScript<NGUI::UIDragScrollView>(item);
        if (i == 0)
            scroll.relay = relay;
    }
    grid->Reposition();
    scroll.view->grid = grid;
    scroll.view->set_cellSize(Vector2f(100.0f, 50.0f));
    scroll.view->set_perLine(kPerRow);
    scroll.view->set_itemCount(kGridItems);
    scroll.panel->Rebuild();
}

void Prepare()
{
    s_Map = new HubMapScene();
    HubMapScene& map = *s_Map;
    if (GetJobQueue() == nullptr)
        CreateJobQueue(1);
    SetGfxDevice(&map.device);
    GameObject* managerObject = MakeChild("GameSceneManager", nullptr, Vector3f(0, 0, 0));
    Game::GameSceneManager* flow = AddKitScript<Game::GameSceneManager>(managerObject);
    Game::GameSceneManager::SetInstance(flow);
    // A field of every kind the map draws: ground, features, blocked cells, the base, holes.
    cv::Array<int32_t>* kinds = flow->GetCellKinds();
    for (int32_t x = 0; x < Game::GameSceneManager::kFieldSize; ++x)
        for (int32_t y = 0; y < Game::GameSceneManager::kFieldSize; ++y)
            (*kinds)[Game::GameSceneManager::CellIndex(x, y)] = (x * 7 + y * 3) % 11 - 1;
    map.view = AddKitScript<Game::GeneratedTextureView>(MakeChild("MapView", nullptr, Vector3f(0, 0, 0)));
    map.view->Init();
    map.peer = cv::New<VexraEngine::Texture2D>();
    map.peer->Construct(60, 60, 4, true, false);
    map.peerHandle = cv::NewStrongHandle(map.peer);
    map.colours = cv::Array<ColorRGBAf>::New(60 * 60);
    map.coloursHandle = cv::NewStrongHandle(map.colours);
    for (int32_t i = 0; i < 60 * 60; ++i)
        (*map.colours)[i] = map.view->ColourOf((*kinds)[i]);
    PrepareScroll();
}

void BM_HubMapFullRedraw(benchmark::State& state)
{
    float shade = 0.0f;
    for (auto _ : state)
    {
        shade = shade >= 1.0f ? 0.0f : shade + 0.01f;
        s_Map->view->Refresh(0.2f, shade, 1.0f, 1.0f);
    }
}
BENCHMARK(BM_HubMapFullRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerSetPixelsApply(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Map->peer->SetPixels(s_Map->colours, 0);
        s_Map->peer->Apply(true, false);
    }
}
BENCHMARK(BM_PeerSetPixelsApply)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// What both sides run after the input: the view's and the panel's late updates and the canvas step.
void ScrollFrameTail()
{
    s_Scroll->view->LateUpdate();
    s_Scroll->panel->LateUpdate();
    UI::CanvasManager::Get().WillRenderCanvases();
    s_Scroll->canvas->SyncJobs();
}

float ViewY() { return s_Scroll->view->get_transform()->get_localPosition().y; }

void BM_GridScrollDragFrame(benchmark::State& state)
{
    HubScrollScene& scroll = *s_Scroll;
    const int32_t rebuildsBefore = scroll.panel->rebuildCount;
    const int32_t clipUpdatesBefore = scroll.panel->clipUpdateCount;
    scroll.relay->OnPress(true);
    int32_t frame = 0;
    float lowest = ViewY(), highest = ViewY();
    for (auto _ : state)
    {
        const float step = (frame++ / kFramesEachWay) % 2 == 0 ? kDragStep : -kDragStep;
        scroll.relay->OnDrag(Vector2f(0.0f, step));
        ScrollFrameTail();
        const float y = ViewY();
        lowest = y < lowest ? y : lowest;
        highest = y > highest ? y : highest;
    }
    scroll.relay->OnPress(false);
    // Back at the top: no glide for the still side.
    scroll.view->ResetPosition();
    ScrollFrameTail();
    const int32_t rebuilds = scroll.panel->rebuildCount - rebuildsBefore;
    const int32_t clipUpdates = scroll.panel->clipUpdateCount - clipUpdatesBefore;
    state.counters["rebuilds"] = benchmark::Counter(static_cast<double>(rebuilds), benchmark::Counter::kAvgIterations);
    state.counters["clipUpdates"] =
        benchmark::Counter(static_cast<double>(clipUpdates), benchmark::Counter::kAvgIterations);
    state.counters["highest"] = highest;
    // Every move stays inside the content (never pulled past an edge at half the move) and hands the
    // draw calls the moved clip (a rebuild does too).
    if (lowest < 0.0f || highest > kDragStep * kFramesEachWay + 0.01f ||
        rebuilds + clipUpdates < static_cast<int32_t>(state.iterations()))
        state.SkipWithError("the drag did not move the content inside its bounds every frame");
}
BENCHMARK(BM_GridScrollDragFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerGridScrollStillFrame(benchmark::State& state)
{
    const int32_t rebuildsBefore = s_Scroll->panel->rebuildCount;
    for (auto _ : state)
        ScrollFrameTail();
    if (s_Scroll->panel->rebuildCount != rebuildsBefore)
        state.SkipWithError("the still view rebuilt its panel");
}
BENCHMARK(BM_PeerGridScrollStillFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunHubHud(int argc, char** argv)
{
    return RunInterleavedComparisons("HubHudBenchmark", argc, argv,
                                     {{"BM_HubMapFullRedraw", "BM_PeerSetPixelsApply"},
                                      {"BM_GridScrollDragFrame", "BM_PeerGridScrollStillFrame"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"HubHudBenchmark", nullptr, nullptr, &Prepare, &RunHubHud});
}
