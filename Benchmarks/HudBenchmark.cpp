// One frame of the play HUD: four unit panels (a portrait, two stat bars with their fills, a
// level label and a growth marker each, under one kit panel) kept in step with their units, whose
// stats do not change that frame (UIManager::RefreshUnitBars, the bars set by the kit), with the
// event count's refresh routine running on the scene manager (its 10 s waits resumed by the
// delayed-call manager, a refresh every 600 frames) and the auto-play gauge's countdown draining
// its stop element's bar a tick every 0.2 s (charges without end), then the panel's rebuild and
// its canvas step. The peer is the same frame over the same widgets left
// static (the clock, the delayed calls with no routine, the panel's update and the canvas step) in
// the same run; goal: at most 1.3x. The gauge's own element (its counts and views) is built beside
// this one: the countdown is handed a stop element of the benchmark's.
//
// The item picker: slot 3's picker opened over 30 items of its type (the master rows of the type,
// and made-up rows to 30) and closed again, each open laying out every item (activated, placed,
// tagged, its icon and count shown) after a scan of the item table; the peer shows the same 30
// grid items by hand. Goal: no instantiation after the first open (the grid keeps its clones);
// the counter "madeAfterFirst" counts the grid's children made after it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
constexpr int32_t kUnits = 4;
constexpr int32_t kPickerItems = 30;

void RegisterHudBenchmarkClasses(cv::Image* image)
{
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<BenchLabel>(image);
    cv::RegisterClass<GameTests::TestUnitController>(image);
}

// The engine's clock moved by hand, 1/60 s a frame: the time manager (the routines' frame times
// and game time) and the delayed calls read it.
TestTimeAndInputManagers s_Time;
int32_t s_Frames = 0;
DelayedCallClock HudClock()
{
    const double now = TestTimeAndInputManagers::now;
    return DelayedCallClock{now, now, now, s_Frames};
}

VexraEngine::Transform* Wrapped(GameObject* go)
{
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(go->GetTransform()));
}

struct HudScene
{
    SpyGfxDevice device;
    NGUI::UIPanel* panel = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<GameTests::TestUnitController*> controllers;
    Game::GaugeCountdown* gauge = nullptr;
    uint32_t gaugeHandle = 0;
    GameObject* grid = nullptr;
};
HudScene* s_Hud = nullptr;

void PrepareHud()
{
    s_Hud = new HudScene();
    HudScene& hud = *s_Hud;
    if (GetJobQueue() == nullptr)
        CreateJobQueue(1);
    SetGfxDevice(&hud.device);
    NGUI::NGUIText::SetGlyphSource(&NoRequest, &FixedGlyph);
    Material* spriteMaterial = Object::Produce<Material>(MemLabel::Material);
    Material* textMaterial = Object::Produce<Material>(MemLabel::Material);
    auto* spriteWrapper = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(spriteMaterial));
    auto* textWrapper = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(textMaterial));

    GameObject* managerObject = MakeChild("GameSceneManager", nullptr, Vector3f(0, 0, 0));
    Game::GameSceneManager::SetInstance(AddKitScript<Game::GameSceneManager>(managerObject));

    GameObject* root = MakeChild("Hud", nullptr, Vector3f(0, 0, 0));
    hud.canvas = static_cast<UI::Canvas*>(AddComponent(*root, UI::Canvas::GetClassTypeStatic()));
    hud.panel = AddKitScript<NGUI::UIPanel>(root);
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Atlas", nullptr, Vector3f(0, 0, 0)));
    atlas->material = spriteWrapper;
    atlas->textureWidth = atlas->textureHeight = 64;
    for (const char* name : {"Portrait", "Bar", "Fill", "Marker"})
    {
        auto* data = cv::New<NGUI::UISpriteData>();
        data->name = cv::Str(name);
        data->width = data->height = 16;
        atlas->spriteList->Add(data);
    }
    auto sprite = [&](const char* name, GameObject* parent, const char* spriteName, int32_t width, int32_t height) {
        return MakePanelSprite(hud.panel, atlas, name, parent, spriteName, width, height);
    };
    Game::UIManager* ui = Game::UIManager::GetInstance();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    for (int32_t i = 0; i < kUnits; ++i)
    {
        GameObject* panel = MakeChild("UnitPanel", root, Vector3f(0, 0, 0));
        GameObject* full = MakeChild("Full", panel, Vector3f(0, 0, 0));
        MakeChild("Reduced", panel, Vector3f(0, 0, 0));
        // The stat display the item picker switches (slot 3's picker leaves it hidden).
        static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(MakeChild("StatDisplay", panel, Vector3f(0, 0, 0))))
            ->SetActive(false);
        sprite("Portrait", full, "Portrait", 32, 32);
        for (const char* bar : {"StatA", "StatB"})
        {
            NGUI::UISprite* back = sprite(bar, full, "Bar", 72, 8);
            NGUI::UISprite* fill = sprite("Fill", static_cast<GameObject*>(back->get_gameObject()->m_CachedPtr), "Fill", 72, 8);
            auto* progress = AddKitScript<NGUI::UIProgressBar>(static_cast<GameObject*>(back->get_gameObject()->m_CachedPtr));
            progress->set_foregroundWidget(fill);
        }
        sprite("GrowthMarker", full, "Marker", 12, 12);
        auto* level = AddKitScript<BenchLabel>(MakeChild("LevelLabel", panel, Vector3f(0, 0, 0)));
        level->benchMaterial = textWrapper;
        level->SetDimensions(24, 12);
        level->set_text(cv::Str("12"));
        hud.panel->AddWidget(level);

        auto* controller = GameTests::TestUnitController::Make(1, 5000 + i, 80, 100);
        controller->sp = 30, controller->maxSp = 60;
        hud.controllers.push_back(controller);
        Game::BattleUnit* unit = units->Add(nullptr, 0, {i, 0});
        unit->SetController(controller);
        ui->AttachUnitPanel(Wrapped(panel), unit, 5000 + i);
    }
    ui->LayoutUnitPanels();

    // The event count: its button object, child 1 its label.
    GameObject* count = MakeChild("EventCount", root, Vector3f(0, 0, 0));
    MakeChild("Icon", count, Vector3f(0, 0, 0));
    auto* countLabel = AddKitScript<BenchLabel>(MakeChild("Count", count, Vector3f(0, 0, 0)));
    countLabel->benchMaterial = textWrapper;
    countLabel->SetDimensions(24, 12);
    hud.panel->AddWidget(countLabel);
    ui->eventCount = Wrapped(count);

    // The gauge's stop element with its bar, and a play controller that lets the gauge drain.
    GameObject* stop = MakeChild("GaugeStop", root, Vector3f(0, 0, 0));
    NGUI::UISprite* gaugeBack = sprite("GaugeBar", stop, "Bar", 96, 8);
    NGUI::UISprite* gaugeFill = sprite("GaugeFill", static_cast<GameObject*>(gaugeBack->get_gameObject()->m_CachedPtr), "Fill", 96, 8);
    AddKitScript<NGUI::UIProgressBar>(static_cast<GameObject*>(gaugeBack->get_gameObject()->m_CachedPtr))->set_foregroundWidget(gaugeFill);
    Game::UserProfile::get_Instance()->SetStateCode(3, false);
    ui->playController = AddKitScript<Game::PlayController>(MakeChild("PlayController", nullptr, Vector3f(0, 0, 0)));
    hud.gauge = cv::New<Game::GaugeCountdown>();
    hud.gaugeHandle = cv::NewStrongHandle(hud.gauge);
    hud.gauge->seconds = 30;
    hud.gauge->stop = Wrapped(stop);
    hud.gauge->takeNextCharge = cv::Delegate<bool()>::FromLambda([] { return true; });

    // The item bar: its row of three slots and the fixed item, a spacer, the open button, then the
    // picker (the grid with its item template, the selection marker and the slot arrow).
    auto item = [&](const char* name, GameObject* parent, bool tagged) {
        GameObject* made = MakeChild(name, parent, Vector3f(0, 0, 0));
        AddKitScript<NGUI::UIButton>(made);
        if (tagged)
            AddKitScript<Game::IntTag>(made);
        sprite("Icon", made, "Marker", 16, 16);
        auto* count = AddKitScript<BenchLabel>(MakeChild("Count", made, Vector3f(0, 0, 0)));
        count->benchMaterial = textWrapper;
        count->SetDimensions(16, 8);
        hud.panel->AddWidget(count);
        return made;
    };
    GameObject* bar = MakeChild("ItemBar", root, Vector3f(0, 0, 0));
    GameObject* row = MakeChild("Row", bar, Vector3f(0, 0, 0));
    for (const char* slot : {"Slot1", "Slot2", "Slot3"})
        item(slot, row, true);
    item("Fixed", row, false);
    MakeChild("Spacer", bar, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UIButton>(MakeChild("Open", bar, Vector3f(0, 0, 0)));
    GameObject* picker = MakeChild(Game::UIManager::kPickerName, bar, Vector3f(0, 0, 0));
    hud.grid = MakeChild("Grid", picker, Vector3f(0, 0, 0));
    item("Item", hud.grid, true);
    MakeChild(Game::UIManager::kSelectionMarkerName, picker, Vector3f(0, 0, 0));
    MakeChild(Game::UIManager::kSlotArrowName, picker, Vector3f(0, 0, 0));
    static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(picker))->SetActive(false);
    ui->itemBar = Wrapped(bar);
    // Slot 3's type with made-up rows up to 30 items.
    Game::ItemTable* table = Game::MasterDataRegistry::get_Instance()->get_ItemTable();
    const cv::Str type = Game::UIManager::TextOf(Game::UIManager::kItemTypeC);
    int32_t ofType = 0;
    for (int32_t i = 0; i < table->Count(); ++i)
        ofType += table->GetAt(i) != nullptr && table->GetAt(i)->categoryKey == type ? 1 : 0;
    for (int32_t id = 299001; ofType < kPickerItems; ++id, ++ofType)
        table->AddRow(id, id, cv::Str("bench_item"), 0, 0, 0, 1, 0, type, cv::EmptyString(), 1, cv::EmptyString(),
                      cv::EmptyString());
    hud.panel->Rebuild();
}

void Prepare()
{
    s_Time.Make(10.0);
    s_Time.time->ResetTime(true);
    PrepareHud();
    Game::ServerSession::get_Instance()->SetPlayerId(7);
}

void CanvasStep()
{
    UI::CanvasManager::Get().WillRenderCanvases();
    s_Hud->canvas->SyncJobs();
}

// The frame both sides run: the clock, the delayed calls (the coroutines), the panel and the canvas.
void FrameTail()
{
    TestTimeAndInputManagers::now += 1.0 / 60.0;
    s_Time.time->Update();
    ++s_Frames;
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    s_Hud->panel->LateUpdate();
    CanvasStep();
}

void BM_HudFrameFourPanelsEventCount(benchmark::State& state)
{
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->StartEventCountRefresh(30);
    VexraEngine::Coroutine* gauge = Game::GameSceneManager::GetExisting()->StartCoroutine(ui->GaugeCountdownRoutine(s_Hud->gauge));
    const int32_t rebuildsBefore = s_Hud->panel->rebuildCount;
    int32_t frame = 0;
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    for (auto _ : state)
    {
        ++frame;
        // The panels kept in step with their units, whose stats do not change this frame.
        for (int32_t i = 0; i < kUnits; ++i)
            ui->RefreshUnitBars(units->GetAt(i));
        if (frame % 600 == 0)
            Game::SessionRecord::get_Instance()->SetCounts(frame / 600, 0);
        FrameTail();
    }
    ui->RemoveEventCount();
    Game::GameSceneManager::GetExisting()->StopCoroutine(gauge);
    state.counters["gaugeLeft"] = s_Hud->gauge->remaining;
    state.counters["rebuilds"] =
        benchmark::Counter(static_cast<double>(s_Hud->panel->rebuildCount - rebuildsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HudFrameFourPanelsEventCount)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerStaticHudFrame(benchmark::State& state)
{
    for (auto _ : state)
        FrameTail();
}
BENCHMARK(BM_PeerStaticHudFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int32_t GridChildren()
{
    return static_cast<int32_t>(static_cast<Transform*>(s_Hud->grid->GetTransform())->GetChildrenCount());
}

void BM_ItemPickerOpenThirtyItems(benchmark::State& state)
{
    BuildIndexOverride playScene;
    BuildIndexOverride::index = 2;
    Game::UIManager* ui = Game::UIManager::GetInstance();
    // The first open makes the grid's clones; the runs after it open over them.
    ui->OpenItemPicker(3);
    ui->OpenItemPicker(0);
    const int32_t made = GridChildren();
    for (auto _ : state)
    {
        ui->OpenItemPicker(3);
        ui->OpenItemPicker(0);
    }
    state.counters["items"] = made;
    state.counters["madeAfterFirst"] = GridChildren() - made;
}
BENCHMARK(BM_ItemPickerOpenThirtyItems)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same grid items shown by hand: each activated, placed 70 apart, tagged, its icon and count
// set, then all hidden again.
void BM_PeerShowThirtyGridItems(benchmark::State& state)
{
    VexraEngine::Transform* grid = Wrapped(s_Hud->grid);
    for (auto _ : state)
    {
        const int32_t n = grid->get_childCount();
        for (int32_t i = 0; i < n; ++i)
        {
            VexraEngine::Transform* item = grid->GetChild(i);
            item->get_gameObject()->SetActive(true);
            item->set_localPosition(Vector3f(70.0f * (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f), 0, 0));
            item->GetComponent<Game::IntTag>()->set_Value(299001 + i);
            item->GetChild(0)->GetComponent<NGUI::UISprite>()->set_spriteName(cv::Str("Marker"));
            item->GetChild(1)->GetComponent<NGUI::UILabel>()->set_text(cv::DecimalText(0));
        }
        for (int32_t i = 0; i < n; ++i)
            grid->GetChild(i)->get_gameObject()->SetActive(false);
    }
}
BENCHMARK(BM_PeerShowThirtyGridItems)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunHud(int argc, char** argv)
{
    return RunInterleavedComparisons("HudBenchmark", argc, argv,
                                     {{"BM_HudFrameFourPanelsEventCount", "BM_PeerStaticHudFrame"},
                                      {"BM_ItemPickerOpenThirtyItems", "BM_PeerShowThirtyGridItems"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"HudBenchmark", &RegisterHudBenchmarkClasses, &HudClock, &Prepare, &RunHud});
}
