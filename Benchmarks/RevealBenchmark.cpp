// The sequential reveal's set-up (popup 38, SequentialRevealPanel::Setup) over seven entries: the
// seven running slot routines of the last set-up stopped, the container's children deactivated,
// its seven slots reused (made once, before the loop), each slot's picture set on its renderer's
// material and laid out in the centred 5 + 2 grid, and the seven slot routines started, the first
// taking its first fade step at once (the others wait their stagger). The peer in the same run is
// the kit's add-child (NGUITools::AddChild) of the same slot prefab seven times under the same
// container, alone (the copies destroyed outside the timing); goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/UI/Popups/SequentialRevealPanel.h"
#include "Kits/NGUI/NGUITools.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
constexpr int32_t kSlots = 7;

struct RevealScene
{
    Game::SequentialRevealPanel* panel = nullptr;
    VexraEngine::GameObject* prefab = nullptr;
    VexraEngine::GameObject* peerContainer = nullptr;
    cv::List<Game::RevealGridEntry*>* entries = nullptr;
};
RevealScene* s_Reveal = nullptr;
// The engine's clock, still at 10 s after three frames of 1/60 s: the slot routines' frame time
// and waits read it.
TestTimeAndInputManagers s_Time;

VexraEngine::GameObject* Wrapped(GameObject* go)
{
    return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(go));
}

void Prepare()
{
    s_Time.Make(10.0);
    s_Time.time->ResetTime(true);
    for (int i = 0; i < 3; ++i)
    {
        TestTimeAndInputManagers::now += 1.0 / 60.0;
        s_Time.time->Update();
    }
    s_Reveal = new RevealScene();
    RevealScene& scene = *s_Reveal;
    // The slot prefab: its picture's renderer with a material of its own.
    GameObject* prefab = MakeChild("RevealSlot", nullptr, Vector3f(0, 0, 0));
    GameObject* picture = MakeChild("Picture", prefab, Vector3f(0, 0, 0));
    auto* material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
    cv::NewStrongHandle(material);
    Wrapped(picture)->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
    scene.prefab = Wrapped(prefab);
    scene.prefab->SetActive(false);
    // The popup: its slot container at child 0, the seven slots made by a first set-up.
    GameObject* root = MakeChild("Popup38", nullptr, Vector3f(0, 0, 0));
    MakeChild("Slots", root, Vector3f(0, 0, 0));
    scene.panel = AddKitScript<Game::SequentialRevealPanel>(root);
    scene.panel->slotPrefab = scene.prefab;
    scene.panel->Initialise();
    scene.entries = cv::New<cv::List<Game::RevealGridEntry*>>();
    cv::NewStrongHandle(scene.entries);
    for (int32_t i = 0; i < kSlots; ++i)
        scene.entries->Add(cv::New<Game::RevealGridEntry>(100002 + i, 1 + i % 5));
    scene.panel->Setup(scene.entries);
    scene.peerContainer = Wrapped(MakeChild("PeerSlots", nullptr, Vector3f(0, 0, 0)));
}

void BM_SequentialRevealSetup(benchmark::State& state)
{
    RevealScene& scene = *s_Reveal;
    VexraEngine::Transform* slots = scene.panel->slotContainer;
    for (auto _ : state)
    {
        scene.panel->Setup(scene.entries);
        // The frame's end after it, outside the timing, as between two set-ups in play: the
        // delayed calls and the pending finalizers of the routines it stopped (without the
        // player loop they pile up and every collection walks them again).
        state.PauseTiming();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        Scripting::RunPendingFinalizers();
        state.ResumeTiming();
    }
    // Seven slots reused, the first shown by its first step, the waiting ones laid out on the grid
    // (the first slot's place is not read here: its activation on these scene-less objects moves
    // it back to the container's origin).
    if (slots->get_childCount() != kSlots || !slots->GetChild(0)->get_gameObject()->get_activeSelf() ||
        slots->GetChild(1)->get_localPosition().x != -140.0f || slots->GetChild(6)->get_localPosition().y != -100.0f)
        state.SkipWithError("the set-up did not reuse and lay out the seven slots");
}
BENCHMARK(BM_SequentialRevealSetup)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerAddSevenSlots(benchmark::State& state)
{
    RevealScene& scene = *s_Reveal;
    VexraEngine::GameObject* made[kSlots] = {};
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSlots; ++i)
            made[i] = NGUI::NGUITools::AddChild(scene.peerContainer, scene.prefab);
        state.PauseTiming();
        for (VexraEngine::GameObject* copy : made)
            VexraEngine::Object::DestroyImmediate(copy);
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        Scripting::RunPendingFinalizers();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PeerAddSevenSlots)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunReveal(int argc, char** argv)
{
    return RunInterleavedComparisons("RevealBenchmark", argc, argv,
                                     {{"BM_SequentialRevealSetup", "BM_PeerAddSevenSlots"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"RevealBenchmark", nullptr, nullptr, &Prepare, &RunReveal});
}
