// One frame of the field display's items over the world: 20 hit numbers running their routines on
// the display (resumed by the delayed-call manager) and 8 health bars following their units, each
// of the 28 items placed by its follow component (UIFollowTargetHud::Update: the followed point
// projected through the world camera). The clock stands still (time scale 0), so every routine
// stays in its frame loop and each frame does the same work. The peer in the same run is the kit's
// own update of 28 items of the same shape moved by a plain loop: each number's panel alpha, holder
// position and scale set, and every item put at its point's projection; goal: at most 2x. (The
// party slots and the order strip, the rest of the field frame, have no per-frame work of their
// own.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constexpr int32_t kNumbers = 20;
constexpr int32_t kBars = 8;

TestTimeAndInputManagers s_FieldTime;
int32_t s_FieldFrames = 0;
DelayedCallClock FieldClock()
{
    const double now = TestTimeAndInputManagers::now;
    return DelayedCallClock{now, now, now, s_FieldFrames};
}

template <class T>
T* WrapperOf(Object* object)
{
    return static_cast<T*>(Scripting::WrapperForObject(object));
}

VexraEngine::Transform* TransformOf(GameObject* go) { return WrapperOf<VexraEngine::Transform>(go->GetTransform()); }

struct FieldScene
{
    Game::FieldMessageDisplay* display = nullptr;
    VexraEngine::Camera* camera = nullptr;
    std::vector<Game::UIFollowTargetHud*> follows;
    // The peer's items: the numbers' panels, holders and items, and every item with its point.
    std::vector<NGUI::UIPanel*> peerPanels;
    std::vector<VexraEngine::Transform*> peerHolders, peerItems;
    std::vector<Vector3f> peerPoints;
};
FieldScene* s_Field = nullptr;

// A hit number's shape: follow component and panel; child 0 the holder with two labels.
GameObject* MakeNumberItem(const char* name, GameObject* parent)
{
    GameObject* item = MakeChild(name, parent, Vector3f(0, 0, 0));
    AddKitScript<Game::UIFollowTargetHud>(item);
    AddKitScript<NGUI::UIPanel>(item);
    GameObject* holder = MakeChild("Holder", item, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Number", holder, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UILabel>(MakeChild("Word", holder, Vector3f(0, 0, 0)));
    return item;
}

// A health bar's shape: follow component; child 0's child 0 the progress bar with its fill.
GameObject* MakeBarItem(const char* name, GameObject* parent)
{
    GameObject* bar = MakeChild(name, parent, Vector3f(0, 0, 0));
    AddKitScript<Game::UIFollowTargetHud>(bar);
    GameObject* progress = MakeChild("Bar", MakeChild("Frame", bar, Vector3f(0, 0, 0)), Vector3f(0, 0, 0));
    AddKitScript<NGUI::UIProgressBar>(progress);
    AddKitScript<NGUI::UISprite>(MakeChild("Fill", progress, Vector3f(0, 0, 0)));
    return bar;
}

void Prepare()
{
    s_FieldTime.Make(10.0);
    s_FieldTime.time->ResetTime(true);
    s_FieldTime.time->SetTimeScale(0.0f);
    s_Field = new FieldScene();
    FieldScene& field = *s_Field;
    GameObject* cameraObject = MakeChild("WorldCamera", nullptr, Vector3f(0, 9, -7.5f));
    field.camera = WrapperOf<VexraEngine::Camera>(AddComponent(*cameraObject, Camera::GetClassTypeStatic()));
    cv::NewStrongHandle(field.camera);

    GameObject* hud = MakeChild("FieldHud", nullptr, Vector3f(0, 0, 0));
    field.display = AddKitScript<Game::FieldMessageDisplay>(hud);
    field.display->hitNumberRoot = TransformOf(MakeChild("HitNumbers", hud, Vector3f(0, 0, 0)));
    field.display->healthBarRoot = TransformOf(MakeChild("HealthBars", hud, Vector3f(0, 0, 0)));
    GameObject* templates = MakeChild("Templates", nullptr, Vector3f(0, 0, 0));
    field.display->hitNumberPrefab = TransformOf(MakeNumberItem("HitNumber", templates));
    field.display->healthBarPrefab = WrapperOf<VexraEngine::GameObject>(MakeBarItem("HealthBar", templates));
    templates->Deactivate();

    for (int32_t i = 0; i < kNumbers; ++i)
    {
        auto* model = cv::New<Game::CharacterUnitModel>();
        model->unitKey = 100 + i;
        auto* unit = cv::New<Game::BattleUnit>();
        cv::NewStrongHandle(unit);
        unit->SetController(model);
        const Vector3f at(static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i / 5));
        field.display->ShowHitNumberOfKind(unit, 10 + i, i % 5, at);
    }
    for (int32_t i = 0; i < kBars; ++i)
    {
        GameObject* target = MakeChild("Unit", nullptr, Vector3f(static_cast<float>(i) - 4.0f, 0, 2));
        field.display->AttachHealthBar(TransformOf(target), i % 2 == 0);
    }
    for (VexraEngine::Transform* root : {field.display->hitNumberRoot, field.display->healthBarRoot})
        for (int32_t i = 0; i < root->get_childCount(); ++i)
        {
            auto* follow = root->GetChild(i)->GetComponent<Game::UIFollowTargetHud>();
            follow->worldCamera = field.camera;
            field.follows.push_back(follow);
        }

    GameObject* peer = MakeChild("PeerHud", nullptr, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < kNumbers + kBars; ++i)
    {
        GameObject* item = i < kNumbers ? MakeNumberItem("PeerNumber", peer) : MakeBarItem("PeerBar", peer);
        VexraEngine::Transform* transform = TransformOf(item);
        field.peerItems.push_back(transform);
        field.peerPoints.push_back(Vector3f(static_cast<float>(i % 8) - 4.0f, 0.5f, static_cast<float>(i / 8)));
        if (i < kNumbers)
        {
            field.peerPanels.push_back(transform->GetComponent<NGUI::UIPanel>());
            field.peerHolders.push_back(transform->GetChild(0));
        }
    }
}

void FieldFrameClock()
{
    TestTimeAndInputManagers::now += 1.0 / 60.0;
    s_FieldTime.time->Update();
    ++s_FieldFrames;
}

void BM_FieldWorldItemsFrame(benchmark::State& state)
{
    FieldScene& field = *s_Field;
    for (auto _ : state)
    {
        FieldFrameClock();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        for (Game::UIFollowTargetHud* follow : field.follows)
            follow->Update();
    }
    int32_t shown = 0;
    for (VexraEngine::Transform* root : {field.display->hitNumberRoot, field.display->healthBarRoot})
        for (int32_t i = 0; i < root->get_childCount(); ++i)
            shown += root->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    if (shown != kNumbers + kBars)
        state.SkipWithError("the numbers and bars did not stay shown");
}
BENCHMARK(BM_FieldWorldItemsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerWidgetsMovedByALoop(benchmark::State& state)
{
    FieldScene& field = *s_Field;
    const float width = static_cast<float>(Game::UIFollowTargetHud::kDefaultWidth);
    const float height = static_cast<float>(Game::UIFollowTargetHud::kDefaultHeight);
    for (auto _ : state)
    {
        FieldFrameClock();
        for (int32_t i = 0; i < kNumbers; ++i)
        {
            field.peerPanels[i]->set_alpha(1.0f);
            field.peerHolders[i]->set_localPosition(Vector3f(0.0f, 20.0f * 0.5f, 0.0f));
            field.peerItems[i]->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        }
        for (size_t i = 0; i < field.peerItems.size(); ++i)
        {
            const Vector3f view = field.camera->WorldToViewportPoint(field.peerPoints[i]);
            field.peerItems[i]->set_localPosition(Vector3f((view.x - 0.5f) * width, (view.y - 0.5f) * height, 0.0f));
        }
    }
}
BENCHMARK(BM_PeerWidgetsMovedByALoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunFieldHud(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldHudBenchmark", argc, argv,
                                     {{"BM_FieldWorldItemsFrame", "BM_PeerWidgetsMovedByALoop"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"FieldHudBenchmark", nullptr, &FieldClock, &Prepare, &RunFieldHud});
}
