// The popup manager's activation with 30 popups registered: ActivatePopup of a layer-11 popup over
// 29 shown popups of lower layers (the closing walk over the records, the panel and the opening)
// and its ClosePopup, as one pair; goal: the activation at most 20 us.
// Its peer in the same run is the engine's own part of it, the root's SetActive(true) and
// SetActive(false) pair through the managed interface.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/UI/PopupManager.h"
#include "Kits/NGUI/UIPanel.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

namespace
{
constexpr int32_t kRecords = 30;
constexpr int32_t kMeasured = 12;

VexraEngine::Transform* MakePopupObject(int32_t id, NGUI::UIPanel** panelOut)
{
    GameObject* gameObject = CreateGameObject(("Popup" + std::to_string(id)).c_str());
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetScriptClass(NGUI::UIPanel::StaticClass());
    *panelOut = static_cast<NGUI::UIPanel*>(behaviour->GetInstance());
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gameObject->GetTransform()));
}

// 30 records, all but the measured one shown on rising layers below its 11 (below it, so that its activation
// walks every record and closes none; shown records are never evicted from the cache).
void Prepare()
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    // The measured one last: a closed record registered earlier would be the one evicted.
    for (int32_t n = 1; n <= kRecords; ++n)
    {
        const int32_t id = n < kMeasured ? n : (n == kRecords ? kMeasured : n + 1);
        NGUI::UIPanel* panel = nullptr;
        VexraEngine::Transform* root = MakePopupObject(id, &panel);
        // Rising layers below 11, so that no activation closes one shown before it.
        const int32_t layer = id == kMeasured ? 11 : n - kRecords;
        popups->OpenPopup(id, 3, layer, root, panel, cv::Str("OnPopupOpen"), cv::Str("OnPopupClose"), true, 1);
        if (id != kMeasured)
            popups->ActivatePopup(id, 0);
    }
}

void BM_ActivateAndClosePopup(benchmark::State& state)
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(popups->ActivatePopup(kMeasured, 0));
        popups->ClosePopup(kMeasured, true);
    }
    state.counters["records"] = popups->records->get_Count();
    if (popups->records->get_Count() != kRecords || !popups->HasPopup(kMeasured))
        state.SkipWithError("the records are not all registered");
}
BENCHMARK(BM_ActivateAndClosePopup)->Unit(benchmark::kMicrosecond);

void BM_PeerRootSetActivePair(benchmark::State& state)
{
    VexraEngine::GameObject* root = Game::PopupManager::GetInstance()->GetRoot(kMeasured)->get_gameObject();
    for (auto _ : state)
    {
        root->SetActive(true);
        root->SetActive(false);
    }
}
BENCHMARK(BM_PeerRootSetActivePair)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"UiKitBenchmark"};
    setup.prepare = &Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
