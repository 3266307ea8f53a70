// The reward kind codes' name lookup against its peer in the same run: UiNameCode.FromName over the
// thirty kind names in turn; goal: at most 2 times the peer, a lookup of the same keys in a
// cv::Dictionary filled with the same codes.
//
// The acquisition row: 20 rewards (kinds 2, 4 and 6 in turn) handed to UIManager::ShowAcquisition
// one every 0.35 s on the engine's clock at 60 frames a second, and the frames until the last card
// is gone (each card filled, shown 1.5 s, its spring gliding it as the row re-centres, so that at
// most five are up at once). Goal: no card made after the first five (the row's pool; the
// benchmark fails when `acquisitionCardsMade` passes five). The peer runs the same frames over five
// cards of its own, copies of the same card prefab, shown, filled, glided with the same spring
// share toward the same centred places and hidden again by hand.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/SpringPosition.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace RewardDisplayBench
{
constexpr int32_t kNames = sizeof(Game::MasterTexts::kKindCodes) / sizeof(Game::MasterTexts::kKindCodes[0]);

struct State
{
    // Copies of the names (not the table's own texts), as a reward's kind text arrives.
    std::vector<cv::Str> names;
    cv::Dictionary<cv::Str, int32_t>* peer = nullptr;
    std::vector<uint32_t> handles;
};
State& Bench()
{
    static State state;
    return state;
}

constexpr int32_t kCards = 20;
constexpr int32_t kPool = 5;
constexpr int32_t kKinds[] = {2, 4, 6};
// A reward every 0.35 s, each card up 1.5 s (the frame its wait ends included), at 60 frames a
// second: at most five cards at once.
constexpr int32_t kGapFrames = 21;
constexpr int32_t kShownFrames = 90;
constexpr int32_t kRowFrames = (kCards - 1) * kGapFrames + kShownFrames + 6;

// The engine's clock moved by hand, 1/60 s a frame: the time manager (the springs' frame time) and
// the delayed calls (the row's waits) read it.
TestTimeAndInputManagers s_Time;
int32_t s_Frames = 0;
DelayedCallClock RowClock()
{
    const double now = TestTimeAndInputManagers::now;
    return DelayedCallClock{now, now, now, s_Frames};
}

VexraEngine::Transform* Wrapped(GameObject* go)
{
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(go->GetTransform()));
}

struct RowScene
{
    SpyGfxDevice device;
    ResourceManager* resources = nullptr;
    // The peer's five cards under a row of their own, and the texts the row's lookups give.
    VexraEngine::Transform* peerRow = nullptr;
    std::vector<VexraEngine::Transform*> peerCards;
    std::vector<uint32_t> handles;
    cv::Str icons[3], names[3];
};
RowScene* s_Row = nullptr;

// A prefab at the resource path: an object at the scene's root with the given children, found by
// its lower-case path.
GameObject* RowPrefab(const char16_t* path, std::initializer_list<const char*> children)
{
    const cv::Str text = Game::UIManager::TextOf(path);
    std::string name;
    for (int32_t i = 0; i < text.Length(); ++i)
        name.push_back(static_cast<char>(text.Chars()[i]));
    GameObject* prefab = MakeChild(name.c_str(), nullptr, Vector3f(0, 0, 0));
    for (const char* child : children)
        MakeChild(child, prefab, Vector3f(0, 0, 0));
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    s_Row->resources->AddEntry(name.c_str(), prefab->GetInstanceID());
    return prefab;
}

void PrepareAcquisitionRow()
{
    s_Row = new RowScene();
    RowScene& row = *s_Row;
    s_Time.Make(10.0);
    s_Time.time->ResetTime(true);
    if (GetJobQueue() == nullptr)
        CreateJobQueue(1);
    SetGfxDevice(&row.device);
    row.resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, row.resources);
    GameObject* managerObject = MakeChild("GameSceneManager", nullptr, Vector3f(0, 0, 0));
    Game::GameSceneManager::SetInstance(AddKitScript<Game::GameSceneManager>(managerObject));
    Game::UIManager* ui = Game::UIManager::GetInstance();
    GameObject* root = MakeChild("UIRoot", nullptr, Vector3f(0, 0, 0));
    MakeChild("HudTop", root, Vector3f(0, 0, 0));
    ui->interfaceRoot = Wrapped(root);

    // The row (its child the cards' parent) and the card: icon (particles, decoration), amount,
    // name, badge.
    RowPrefab(Game::UIManager::kAcquisitionRowPath, {"Cards"});
    GameObject* card = RowPrefab(Game::UIManager::kAcquisitionCardPath, {"Icon", "Amount", "Name", "Badge"});
    Transform& cardTransform = *static_cast<Transform*>(card->GetTransform());
    GameObject* icon = &cardTransform.GetChild(0).GetGameObject();
    MakeChild("Particles", icon, Vector3f(0, 0, 0));
    MakeChild("Decoration", icon, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(icon);
    AddKitScript<NGUI::UILabel>(&cardTransform.GetChild(1).GetGameObject());
    AddKitScript<NGUI::UILabel>(&cardTransform.GetChild(2).GetGameObject());
    AddKitScript<NGUI::UISprite>(&cardTransform.GetChild(3).GetGameObject());

    GameObject* peerRow = MakeChild("PeerRow", root, Vector3f(0, 0, 0));
    row.peerRow = Wrapped(peerRow);
    auto* cardWrapper = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(card));
    auto* peerRowWrapper = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(peerRow));
    for (int32_t i = 0; i < kPool; ++i)
    {
        VexraEngine::Transform* made = NGUI::NGUITools::AddChild(peerRowWrapper, cardWrapper)->get_transform();
        made->get_gameObject()->SetActive(false);
        row.peerCards.push_back(made);
    }
    Game::RewardManager* rewards = Game::RewardManager::get_Instance();
    for (int32_t k = 0; k < 3; ++k)
    {
        row.icons[k] = rewards->GetIconName(kKinds[k], nullptr);
        row.names[k] = rewards->GetDisplayName(kKinds[k], nullptr);
        row.handles.push_back(cv::NewStrongHandle(row.icons[k].Get()));
        row.handles.push_back(cv::NewStrongHandle(row.names[k].Get()));
    }
}

// The frame both sides run: the clock, the Update calls (the springs), the delayed calls (the
// row's coroutines) and, as the player's frame ends, the finalizers the collector queued (a
// finished coroutine's record is freed by its managed wrapper's finalizer: left queued, the
// records and all they reach stay live and every collection walks more of them).
void RowFrame()
{
    TestTimeAndInputManagers::now += 1.0 / 60.0;
    s_Time.time->Update();
    ++s_Frames;
    GetBehaviourManager().Update();
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    Scripting::RunPendingFinalizers();
}

void BM_AcquisitionRowTwentyCards(benchmark::State& run)
{
    Game::UIManager* ui = Game::UIManager::GetInstance();
    for (auto _ : run)
    {
        for (int32_t frame = 0; frame < kRowFrames; ++frame)
        {
            if (frame % kGapFrames == 0 && frame / kGapFrames < kCards)
            {
                const int32_t card = frame / kGapFrames;
                ui->ShowAcquisition(kKinds[card % 3], nullptr, 100 + card);
            }
            RowFrame();
        }
        // The manager's record of its calls keeps every card's sound; cleared, so that the live
        // heap the collector walks stays what one pass leaves.
        ui->ClearCalls();
    }
    VexraEngine::Transform* row = ui->GetAcquisitionRow();
    run.counters["cardsMade"] = ui->acquisitionCardsMade;
    run.counters["perCard"] =
        benchmark::Counter(kCards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (row == nullptr || row->get_childCount() == 0)
        run.SkipWithError("the row showed no card");
    else if (ui->acquisitionCardsMade > kPool)
        run.SkipWithError("a card was made after the first five");
    else if (row->get_parent()->get_gameObject()->get_activeSelf())
        run.SkipWithError("the row still shows a card after its frames");
}
BENCHMARK(BM_AcquisitionRowTwentyCards)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer's place of the shown card j of n, as the row lays its cards out.
Vector3f PeerPlace(int32_t n, int32_t j)
{
    return Vector3f(100.0f * (static_cast<float>(j) - static_cast<float>(n - 1) / 2.0f), 200.0f, 0.0f);
}

void BM_PeerTwentyCardsByHand(benchmark::State& run)
{
    RowScene& row = *s_Row;
    for (auto _ : run)
    {
        // The shown cards in the order they came, each with its place.
        int32_t first = 0, next = 0;
        Vector3f targets[kPool];
        for (int32_t frame = 0; frame < kRowFrames; ++frame)
        {
            bool changed = false;
            if (next > first && frame - (first * kGapFrames) >= kShownFrames)
            {
                row.peerCards[static_cast<size_t>(first % kPool)]->get_gameObject()->SetActive(false);
                ++first;
                changed = true;
            }
            if (frame % kGapFrames == 0 && next < kCards)
            {
                VexraEngine::Transform* card = row.peerCards[static_cast<size_t>(next % kPool)];
                card->set_localPosition(Vector3f(0.0f, 150.0f, 0.0f));
                card->get_gameObject()->SetActive(true);
                const int32_t k = next % 3;
                card->GetChild(0)->GetComponent<NGUI::UISprite>()->set_spriteName(row.icons[k]);
                card->GetChild(1)->GetComponent<NGUI::UILabel>()->set_text(
                    k == 0 ? cv::DecimalText(100 + next) : Game::UIManager::AcquisitionAmountPrefix() + cv::DecimalText(100 + next));
                card->GetChild(2)->GetComponent<NGUI::UILabel>()->set_text(row.names[k]);
                card->GetChild(3)->GetComponent<NGUI::UISprite>()->set_spriteName(cv::EmptyString());
                ++next;
                changed = true;
            }
            if (changed)
                for (int32_t i = first; i < next; ++i)
                    targets[i % kPool] = PeerPlace(next - first, i - first);
            RowFrame();
            const float share = NGUI::SpringPosition::SpringShare(Game::UIManager::kAcquisitionSpringStrength,
                                                                  VexraEngine::Time::get_deltaTime());
            for (int32_t i = first; i < next; ++i)
            {
                VexraEngine::Transform* card = row.peerCards[static_cast<size_t>(i % kPool)];
                const Vector3f at = card->get_localPosition();
                card->set_localPosition(at + (targets[i % kPool] - at) * share);
            }
        }
        for (int32_t i = first; i < next; ++i)
            row.peerCards[static_cast<size_t>(i % kPool)]->get_gameObject()->SetActive(false);
    }
    run.counters["perCard"] =
        benchmark::Counter(kCards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PeerTwentyCardsByHand)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunRewardDisplay(int argc, char** argv)
{
    return RunInterleavedComparisons("RewardDisplayBenchmark", argc, argv,
                                     {{"BM_UiNameCodeFromName30Names", "BM_PeerDictionaryLookup30Names"},
                                      {"BM_AcquisitionRowTwentyCards", "BM_PeerTwentyCardsByHand"}});
}

void Prepare()
{
    State& state = Bench();
    state.peer = cv::New<cv::Dictionary<cv::Str, int32_t>>();
    state.handles.push_back(cv::NewStrongHandle(state.peer));
    for (int32_t i = 0; i < kNames; ++i)
    {
        const cv::Str table = Game::UiNameCode::ToName(Game::MasterTexts::kKindCodes[i]);
        state.names.push_back(cv::Str(cv::NewString(table.Chars(), table.Length())));
        state.handles.push_back(cv::NewStrongHandle(state.names.back().Get()));
        state.peer->set_Item(state.names.back(), Game::MasterTexts::kKindCodes[i]);
    }
    // The lookup's map is built on its first use, outside the loop.
    Game::UiNameCode::FromName(state.names[0]);
    PrepareAcquisitionRow();
}

void BM_UiNameCodeFromName30Names(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    int64_t sum = 0;
    for (auto _ : run)
    {
        sum += Game::UiNameCode::FromName(state.names[static_cast<size_t>(i)]);
        i = i + 1 == kNames ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
    if (sum == 0)
        run.SkipWithError("no name was found");
}
BENCHMARK(BM_UiNameCodeFromName30Names)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerDictionaryLookup30Names(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    int64_t sum = 0;
    for (auto _ : run)
    {
        int32_t code = 0;
        state.peer->TryGetValue(state.names[static_cast<size_t>(i)], code);
        sum += code;
        i = i + 1 == kNames ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PeerDictionaryLookup30Names)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace RewardDisplayBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"RewardDisplayBenchmark"};
    setup.clock = &RewardDisplayBench::RowClock;
    setup.prepare = &RewardDisplayBench::Prepare;
    setup.run = &RewardDisplayBench::RunRewardDisplay;
    return RunGameBenchmarks(argc, argv, setup);
}
