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
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/PlayController.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/ServerSession.h"
#include "Game/Server/SessionRecord.h"
#include "Game/UI/GaugeCountdown.h"
#include "Game/UI/UIManager.h"
#include "Kits/NGUI/NGUIText.h"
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
        auto* made = AddKitScript<NGUI::UISprite>(MakeChild(name, parent, Vector3f(0, 0, 0)));
        made->set_atlas(atlas);
        made->set_spriteName(cv::Str(spriteName));
        made->SetDimensions(width, height);
        hud.panel->AddWidget(made);
        return made;
    };
    Game::UIManager* ui = Game::UIManager::GetInstance();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    for (int32_t i = 0; i < kUnits; ++i)
    {
        GameObject* panel = MakeChild("UnitPanel", root, Vector3f(0, 0, 0));
        GameObject* full = MakeChild("Full", panel, Vector3f(0, 0, 0));
        MakeChild("Reduced", panel, Vector3f(0, 0, 0));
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
        Game::SessionRecord::get_Instance()->counter = frame / 600;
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

int RunHud(int argc, char** argv)
{
    return RunInterleavedComparisons("HudBenchmark", argc, argv, {{"BM_HudFrameFourPanelsEventCount", "BM_PeerStaticHudFrame"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"HudBenchmark", &RegisterHudBenchmarkClasses, &HudClock, &Prepare, &RunHud});
}
