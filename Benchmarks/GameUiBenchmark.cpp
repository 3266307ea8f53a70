// A cached popup opened and closed the way the screens do it: its record found (registered
// earlier, so nothing is made), `ActivatePopup` over another shown popup of its layer (11), which
// the layer rule closes and keeps on the restore stack, then `ClosePopup`, which hides it and
// brings the displaced one back (its restore message included). The peer in the same run is the
// same root's `SetActive(true)` with its open message sent and `SetActive(false)` with its close
// message; goal: at most 3x.
//
// The screens' recycled list: a scroll step over 10 items of a kit wrap content of 10 rows (a
// label and a sprite each, 50 apart) over a list of 1,000 entries in a vertical view (soft clip,
// 300 x 200): ten moves of one row each (as a drag moves it, a row at a time at most), so that
// every row wraps once to the other end and its item callback finds the row's label and sprite and
// fills them with the entry's text and sprite name (down the list and back up again). The peer in
// the same run fills the same 10 labels and sprites directly with the same kind of values; goal: at
// most 2x. Both sides stop before the panel's rebuild, which is the same work for both. (One move
// of the whole span would leave the rows at the window's edge behind: a row wraps once a move.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
constexpr int32_t kShownPopup = 40;
constexpr int32_t kCachedPopup = 41;

VexraEngine::Transform* Wrapped(GameObject* go)
{
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(go->GetTransform()));
}

VexraEngine::Transform* MakePopup(int32_t id)
{
    GameObject* gameObject = MakeChild(("Popup" + std::to_string(id)).c_str(), nullptr, Vector3f(0, 0, 0));
    auto* panel = AddKitScript<NGUI::UIPanel>(gameObject);
    auto* root = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gameObject->GetTransform()));
    Game::PopupManager::GetInstance()->OpenPopup(id, 3, 11, root, panel,
                                                 Game::PopupManager::MessageText(Game::PopupManager::kOpenMessage),
                                                 Game::PopupManager::MessageText(Game::PopupManager::kCloseMessage),
                                                 false, 1);
    return root;
}

void PreparePopups()
{
    // Signed in, so that the scenario restriction lets the activations through.
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    // A fresh player's profile (the profile panel shows its counters).
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    // The interface root the game's scenes carry (its first child the interface camera's object).
    GameObject* root = MakeChild("UIRoot", nullptr, Vector3f(0, 0, 0));
    MakeChild("UICamera", root, Vector3f(0, 0, 0));
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->interfaceRoot = Wrapped(root);
    // The HUD's parts a popup shows and hides, made as the scene holds them (the size toggle's two
    // buttons, the second with its state sprite).
    ui->profilePanel = Wrapped(MakeChild("ProfilePanel", root, Vector3f(0, 0, 0)));
    ui->popupButtonPanel = Wrapped(MakeChild("PopupButtons", root, Vector3f(0, 0, 0)));
    GameObject* toggle = MakeChild("SizeToggle", root, Vector3f(0, 0, 0));
    MakeChild("Help", toggle, Vector3f(0, 0, 0));
    GameObject* size = MakeChild("Size", toggle, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(MakeChild("State", size, Vector3f(0, 0, 0)));
    ui->sizeToggle = Wrapped(toggle);
    ui->sideMenu = Wrapped(MakeChild("SideMenu", root, Vector3f(0, 0, 0)));
    MakePopup(kShownPopup);
    MakePopup(kCachedPopup);
    Game::PopupManager::GetInstance()->ActivatePopup(kShownPopup, 0);
}

bool IsShown(int32_t id) { return Game::PopupManager::GetInstance()->IsRegisteredOpen(id); }

void BM_CachedPopupOpenAndClose(benchmark::State& state)
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    bool displaced = true, restored = true;
    for (auto _ : state)
    {
        if (!popups->HasPopup(kCachedPopup))
            break;
        benchmark::DoNotOptimize(popups->ActivatePopup(kCachedPopup, 0));
        displaced = displaced && !IsShown(kShownPopup);
        popups->ClosePopup(kCachedPopup, false);
        restored = restored && IsShown(kShownPopup) && !IsShown(kCachedPopup);
    }
    if (!popups->HasPopup(kCachedPopup) || !displaced || !restored)
        state.SkipWithError("the cached popup did not displace and restore the shown one");
}
BENCHMARK(BM_CachedPopupOpenAndClose)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerRootActivePairWithMessages(benchmark::State& state)
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    VexraEngine::GameObject* root = popups->GetRoot(kCachedPopup)->get_gameObject();
    const cv::Str open = Game::PopupManager::MessageText(Game::PopupManager::kOpenMessage);
    const cv::Str close = Game::PopupManager::MessageText(Game::PopupManager::kCloseMessage);
    for (auto _ : state)
    {
        root->SetActive(true);
        root->SendMessage(open, root->get_transform(), 1);
        root->SetActive(false);
        root->SendMessage(close, nullptr, 1);
    }
}
BENCHMARK(BM_PeerRootActivePairWithMessages)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr int32_t kRows = 10;
constexpr int32_t kEntries = 1000;
constexpr int32_t kItemSize = 50;
// Steps of the whole span down the list and back: 98 keep every row inside the entries.
constexpr int32_t kStepsEachWay = kEntries / kRows - 2;
const char* const kSpriteNames[] = {"IconA", "IconB", "IconC", "IconD"};

struct WrapScene
{
    NGUI::UIScrollView* scroll = nullptr;
    NGUI::UIWrapContent* wrap = nullptr;
    VexraEngine::GameObject* rows[kRows] = {};
    NGUI::UILabel* labels[kRows] = {};
    NGUI::UISprite* sprites[kRows] = {};
    cv::Array<cv::Str>* texts = nullptr;
    cv::Array<cv::Str>* spriteNames = nullptr;
    int64_t told = 0;
};
WrapScene* s_Wrap = nullptr;

// The screens' item callback: the row's parts, then the entry's values.
void FillRow(VexraEngine::GameObject* row, int32_t, int32_t listIndex)
{
    WrapScene& scene = *s_Wrap;
    for (int32_t i = 0; i < kRows; ++i)
        if (scene.rows[i] == row)
        {
            scene.labels[i]->set_text((*scene.texts)[listIndex]);
            scene.sprites[i]->set_spriteName((*scene.spriteNames)[listIndex % 4]);
            ++scene.told;
            return;
        }
}

void Prepare()
{
    PreparePopups();
    s_Wrap = new WrapScene();
    WrapScene& scene = *s_Wrap;
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Atlas", nullptr, Vector3f(0, 0, 0)));
    atlas->textureWidth = atlas->textureHeight = 64;
    for (const char* name : kSpriteNames)
    {
        auto* data = cv::New<NGUI::UISpriteData>();
        data->name = cv::Str(name);
        data->width = data->height = 16;
        atlas->spriteList->Add(data);
    }
    scene.texts = cv::Array<cv::Str>::New(kEntries);
    cv::NewStrongHandle(scene.texts);
    for (int32_t i = 0; i < kEntries; ++i)
        (*scene.texts)[i] = cv::Str(("Entry " + std::to_string(i)).c_str());
    scene.spriteNames = cv::Array<cv::Str>::New(4);
    cv::NewStrongHandle(scene.spriteNames);
    for (int32_t i = 0; i < 4; ++i)
        (*scene.spriteNames)[i] = cv::Str(kSpriteNames[i]);

    GameObject* viewObject = MakeChild("View", nullptr, Vector3f(0, 0, 0));
    auto* panel = AddKitScript<NGUI::UIPanel>(viewObject);
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
    scene.scroll = AddKitScript<NGUI::UIScrollView>(viewObject);
    scene.scroll->movement = NGUI::UIScrollView::kVertical;
    scene.scroll->Awake();
    GameObject* gridObject = MakeChild("Grid", viewObject, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < kRows; ++i)
    {
        GameObject* row = MakeChild("Row", gridObject, Vector3f(0, 0, 0));
        scene.rows[i] = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(row));
        scene.labels[i] = AddKitScript<NGUI::UILabel>(MakeChild("Label", row, Vector3f(0, 0, 0)));
        scene.sprites[i] = MakePanelSprite(panel, atlas, "Icon", row, kSpriteNames[0], 32, 32);
    }
    scene.wrap = AddKitScript<NGUI::UIWrapContent>(gridObject);
    scene.wrap->itemSize = kItemSize;
    scene.wrap->onInitializeItem = NGUI::UIWrapContent::InitializeItem::FromLambda(
        [](VexraEngine::GameObject* row, int32_t wrapIndex, int32_t listIndex) { FillRow(row, wrapIndex, listIndex); });
    scene.wrap->CollectActiveChildren();
    scene.wrap->ShowFirstItems(kEntries);
    scene.wrap->RepositionChildren();
    scene.wrap->Start();
}

void BM_WrapContentScrollStep(benchmark::State& state)
{
    WrapScene& scene = *s_Wrap;
    const int64_t toldBefore = scene.told;
    int32_t step = 0;
    const auto scrollStep = [&scene, &step] {
        const float move = (step++ / kStepsEachWay) % 2 == 0 ? kItemSize : -kItemSize;
        for (int32_t i = 0; i < kRows; ++i)
            scene.scroll->MoveRelative(Vector3f(0.0f, move, 0.0f));
    };
    for (auto _ : state)
        scrollStep();
    const int64_t told = scene.told - toldBefore;
    state.counters["rowsTold"] = benchmark::Counter(static_cast<double>(told), benchmark::Counter::kAvgIterations);
    // Every step wraps every row once; a turn of direction first takes up the rows' slack (half the
    // rows) before they wrap again.
    const int64_t turns = static_cast<int64_t>(state.iterations()) / kStepsEachWay + 1;
    if (told < static_cast<int64_t>(state.iterations()) * kRows - turns * kRows || told > static_cast<int64_t>(state.iterations()) * kRows)
        state.SkipWithError("a step did not wrap every row once");
    // Back to the list's start for the next repetition.
    while (step % (2 * kStepsEachWay) != 0)
        scrollStep();
}
BENCHMARK(BM_WrapContentScrollStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerFillTenRowsDirectly(benchmark::State& state)
{
    WrapScene& scene = *s_Wrap;
    int32_t first = 0;
    for (auto _ : state)
    {
        first = first + kRows >= kEntries ? 0 : first + kRows;
        for (int32_t i = 0; i < kRows; ++i)
        {
            scene.labels[i]->set_text((*scene.texts)[first + i]);
            scene.sprites[i]->set_spriteName((*scene.spriteNames)[(first + i) % 4]);
        }
    }
}
BENCHMARK(BM_PeerFillTenRowsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunGameUi(int argc, char** argv)
{
    return RunInterleavedComparisons("GameUiBenchmark", argc, argv,
                                     {{"BM_CachedPopupOpenAndClose", "BM_PeerRootActivePairWithMessages"},
                                      {"BM_WrapContentScrollStep", "BM_PeerFillTenRowsDirectly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"GameUiBenchmark", nullptr, nullptr, &Prepare, &RunGameUi});
}
