// The roster holds 500 units (ranks 1-5, levels 1-60, 40 characters, a quarter of them in the
// party, a few idle or on a timer), the list's capacity 500.
//
// The unit list's sorts: 300 of those units sorted by each of the six sort kinds from the same
// shuffled order, through the screen's own path (the rank and level bucket sorts, the others the core
// library's List.Sort with the sorter as comparer, the previous order kept for a refused sort). The
// peer in the same run is std::stable_sort of the same 300 units by a key computed beforehand
// (the kind's key and the tie-break packed in one integer) over a plain array; goal: at most 3x.
//
// The unit list's scroll frame: popup 23's screen over the 500 units, its ten recycled items in a vertical view (soft clip, 300 x 200, items 50 apart): ten moves of one row
// each, so that every item wraps once and the screen's item callback draws its unit (the rank and
// class sprites, the level and name labels, the gauges, the marks, the timer group). The peer in
// the same run fills the same ten items' two labels and two sprites directly with the same units'
// values; goal: at most 2x.
//
// The unit list's opening: what the screen runs when it is shown (`RefreshView`, its OnEnable)
// over the 500 units: the list built from the roster's party-first order, the party's marks, the
// sort of the mode's setting, the sort tab, the wrap content's ten items placed at the top and
// drawn by the item callback, the count label. The peer in the same run does the same work
// plainly: the 500 units copied from the roster's order into an array, sorted by the same order's
// key computed beforehand (std::stable_sort), the first ten items' two labels and two sprites
// filled directly and the count text set; goal: at most 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Game/UI/Units/UnitSorters.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
using Game::CharacterUnitModel;
using UnitList = cv::List<CharacterUnitModel*>;

constexpr int32_t kUnits = 500;
constexpr int32_t kSortedUnits = 300;
constexpr int32_t kRows = 10;
constexpr int32_t kItemSize = 50;
constexpr int32_t kStepsEachWay = kUnits / kRows - 2;

struct UnitScene
{
    UnitList* shuffled = nullptr;
    UnitList* sortBase = nullptr;
    UnitList* work = nullptr;
    Game::UnitListModel* model = nullptr;
    Game::UnitListScreen* screen = nullptr;
    NGUI::UIScrollView* scroll = nullptr;
    VexraEngine::Transform* items[kRows] = {};
};
UnitScene* s_Scene = nullptr;

VexraEngine::GameObject* Managed(GameObject* go)
{
    return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(go));
}

// The list item as the screen's prefab lays it out.
GameObject* MakeItemPrefab()
{
    GameObject* item = MakeChild("Item", nullptr, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UIButton>(item);
    AddKitScript<NGUI::UISprite>(MakeChild("Portrait", item, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UISprite>(MakeChild("Background", item, Vector3f(0, 0, 0)));
    GameObject* info = MakeChild("Info", item, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(MakeChild("ClassIcon", info, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UISprite>(MakeChild("RankIcon", info, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UILabel>(MakeChild("Level", info, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UILabel>(MakeChild("Name", info, Vector3f(0, 0, 0)));
    MakeChild("Gauges", info, Vector3f(0, 0, 0));
    for (const char* name : {"PartyMark", "PickMark"})
        MakeChild(name, item, Vector3f(0, 0, 0));
    GameObject* timer = MakeChild("Timer", item, Vector3f(0, 0, 0));
    MakeChild("Back", timer, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Label", timer, Vector3f(0, 0, 0)));
    for (const char* name : {"Dark", "New", "Lock", "Engaged"})
        MakeChild(name, item, Vector3f(0, 0, 0));
    return item;
}

void Prepare()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->levelInfo->CapacityA = kUnits;
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    s_Scene = new UnitScene();
    UnitScene& scene = *s_Scene;
    scene.shuffled = cv::New<UnitList>();
    cv::NewStrongHandle(scene.shuffled);
    scene.work = cv::New<UnitList>();
    cv::NewStrongHandle(scene.work);
    std::mt19937 random(158);
    for (int32_t i = 0; i < kUnits; ++i)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = 7000000000LL + i;
        unit->data->band = 1 + static_cast<int32_t>(random() % 5);
        unit->data->level = 1 + static_cast<int32_t>(random() % 60);
        unit->data->characterId = 100002 + static_cast<int32_t>(random() % 40);
        unit->data->state = i % 37 == 0 ? -1 : 0;
        roster->unitsByKey->set_Item(unit->data->unitKey, unit);
        roster->mainUnits->Add(unit);
        scene.shuffled->Add(unit);
    }
    std::shuffle(scene.shuffled->begin(), scene.shuffled->end(), random);
    // The sorts' units: the first 300 of the shuffled order.
    scene.sortBase = cv::New<UnitList>();
    cv::NewStrongHandle(scene.sortBase);
    for (int32_t i = 0; i < kSortedUnits; ++i)
        scene.sortBase->Add((*scene.shuffled)[i]);
    scene.model = cv::New<Game::UnitListModel>();
    cv::NewStrongHandle(scene.model);
    scene.model->mode = 0;
    for (int32_t i = 0; i < kUnits; i += 4)
        scene.model->partySerials->Add((*scene.shuffled)[i]->GetUnitKey());

    GameObject* prefab = MakeItemPrefab();
    GameObject* popup = MakeChild("Popup23", nullptr, Vector3f(0, 0, 0));
    GameObject* list = MakeChild("List", popup, Vector3f(0, 0, 0));
    GameObject* view = MakeChild("View", list, Vector3f(0, 0, 0));
    auto* panel = AddKitScript<NGUI::UIPanel>(view);
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
    scene.scroll = AddKitScript<NGUI::UIScrollView>(view);
    scene.scroll->movement = NGUI::UIScrollView::kVertical;
    scene.scroll->Awake();
    AddKitScript<NGUI::UIWrapContent>(MakeChild("Grid", view, Vector3f(0, 0, 0)))->itemSize = kItemSize;
    MakeChild("Empty", list, Vector3f(0, 0, 0));
    for (const char* name : {"Party", "Timers", "LevelUp", "Release"})
        MakeChild(name, popup, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Count", popup, Vector3f(0, 0, 0)));
    scene.screen = AddKitScript<Game::UnitListScreen>(popup);
    cv::NewStrongHandle(scene.screen);
    // Added to an active object the screen started without its prefab: start it again with it.
    scene.screen->unitItemPrefab = Managed(prefab);
    scene.screen->initialised = false;
    scene.screen->Initialise();
    scene.screen->SetMode(0);
    scene.screen->BuildList();
    scene.screen->unitWrap->Start();
    VexraEngine::Transform* wrap = scene.screen->unitWrap->get_transform();
    for (int32_t i = 0; i < kRows && i < wrap->get_childCount(); ++i)
        scene.items[i] = wrap->GetChild(i);
    if (wrap->get_childCount() != kRows)
        std::abort();
}

void Refill(UnitList* into, UnitList* from)
{
    into->Clear();
    for (CharacterUnitModel* unit : *from)
        into->Add(unit);
}

void BM_UnitSort(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    const int32_t kind = static_cast<int32_t>(state.range(0));
    Game::UnitSorter* sorter = kind < 5 ? Game::UnitSorters::Create(kind, scene.model)
                                        : Game::UnitSorters::FromName(CV_LIT(u"FlagSorter"), scene.model);
    const uint32_t handle = cv::NewStrongHandle(sorter);
    bool sorted = true;
    for (auto _ : state)
    {
        Refill(scene.work, scene.sortBase);
        sorted = Game::UnitSorters::Apply(scene.work, sorter) && sorted;
        benchmark::DoNotOptimize(scene.work->_items);
    }
    cv::FreeHandle(handle);
    if (!sorted || scene.work->get_Count() != kSortedUnits)
        state.SkipWithError("the sort refused or dropped units");
}
BENCHMARK(BM_UnitSort)->ArgName("kind")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One unit of the peer's array: the unit and its whole order packed in one key.
struct KeyedUnit
{
    int64_t key;
    CharacterUnitModel* unit;
};

void BM_PeerStableSortByKey(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    std::vector<KeyedUnit> base;
    for (CharacterUnitModel* unit : *scene.sortBase)
        base.push_back({(int64_t(5 - unit->GetBand()) << 40) | (int64_t(60 - unit->GetLevel()) << 32) |
                            (unit->GetUnitKey() & 0xffffffff),
                        unit});
    std::vector<KeyedUnit> work(base.size());
    for (auto _ : state)
    {
        std::copy(base.begin(), base.end(), work.begin());
        std::stable_sort(work.begin(), work.end(), [](const KeyedUnit& a, const KeyedUnit& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_PeerStableSortByKey)->ArgName("kind")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_UnitListScrollStep(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    int32_t step = 0;
    const auto scrollStep = [&scene, &step] {
        const float move = (step++ / kStepsEachWay) % 2 == 0 ? kItemSize : -kItemSize;
        for (int32_t i = 0; i < kRows; ++i)
            scene.scroll->MoveRelative(Vector3f(0.0f, move, 0.0f));
    };
    for (auto _ : state)
        scrollStep();
    while (step % (2 * kStepsEachWay) != 0)
        scrollStep();
    if (scene.screen->model->shownUnits->get_Count() != kUnits)
        state.SkipWithError("the screen does not list the units");
}
BENCHMARK(BM_UnitListScrollStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peers' fill of one item: its class and rank sprites and its level and name labels.
void FillItemDirectly(VexraEngine::Transform* item, CharacterUnitModel* unit)
{
    VexraEngine::Transform* info = item->GetChild(2);
    info->GetChild(0)->GetComponent<NGUI::UISprite>()->set_spriteName(unit->GetClassTextKey());
    info->GetChild(1)->GetComponent<NGUI::UISprite>()->set_spriteName(
        cv::Concat({CV_LIT(u"rank_"), cv::DecimalText(unit->GetBand())}));
    info->GetChild(2)->GetComponent<NGUI::UILabel>()->set_text(cv::Concat({CV_LIT(u"Lv."), cv::DecimalText(unit->GetLevel())}));
    info->GetChild(3)->GetComponent<NGUI::UILabel>()->set_text(unit->GetDisplayText());
}

void BM_PeerFillTenItemsDirectly(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    UnitList* units = scene.screen->model->shownUnits;
    int32_t first = 0;
    for (auto _ : state)
    {
        first = first + kRows >= kUnits ? 0 : first + kRows;
        for (int32_t i = 0; i < kRows; ++i)
            FillItemDirectly(scene.items[i], (*units)[first + i]);
    }
}
BENCHMARK(BM_PeerFillTenItemsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer's unit and its place in the list's order as one key.
struct ShownUnit
{
    int64_t key;
    CharacterUnitModel* unit;
};

void BM_UnitListOpen(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    for (auto _ : state)
        scene.screen->RefreshView();
    if (scene.screen->model->shownUnits->get_Count() != kUnits || scene.screen->unitWrap->get_transform()->get_childCount() != kRows)
        state.SkipWithError("the screen does not list the units on its ten items");
}
BENCHMARK(BM_UnitListOpen)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerOpenUnitListPlainly(benchmark::State& state)
{
    UnitScene& scene = *s_Scene;
    // The order the screen shows, as one key a unit of the roster (its place), computed beforehand.
    UnitList* shown = scene.screen->model->shownUnits;
    UnitList* roster = Game::UnitRosterManager::get_Instance()->mainUnits;
    std::vector<int64_t> keys(static_cast<size_t>(roster->get_Count()), -1);
    for (int32_t i = 0; i < roster->get_Count(); ++i)
        for (int32_t place = 0; place < shown->get_Count(); ++place)
            if ((*shown)[place] == (*roster)[i])
                keys[static_cast<size_t>(i)] = place;
    std::vector<ShownUnit> work(static_cast<size_t>(roster->get_Count()));
    NGUI::UILabel* count = scene.screen->countLabel;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < roster->get_Count(); ++i)
            work[static_cast<size_t>(i)] = {keys[static_cast<size_t>(i)], (*roster)[i]};
        std::stable_sort(work.begin(), work.end(), [](const ShownUnit& a, const ShownUnit& b) { return a.key < b.key; });
        for (int32_t i = 0; i < kRows; ++i)
            FillItemDirectly(scene.items[i], work[static_cast<size_t>(i)].unit);
        count->set_text(cv::Concat({cv::DecimalText(static_cast<int32_t>(work.size())), CV_LIT(u"/"), cv::DecimalText(kUnits)}));
        benchmark::DoNotOptimize(work.data());
    }
    if (work.front().unit != (*shown)[0] || work.back().unit != (*shown)[kUnits - 1])
        state.SkipWithError("the plain order is not the screen's");
}
BENCHMARK(BM_PeerOpenUnitListPlainly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunUnitList(int argc, char** argv)
{
    return RunInterleavedComparisons("UnitListBenchmark", argc, argv,
                                     {{"BM_UnitSort", "BM_PeerStableSortByKey"},
                                      {"BM_UnitListScrollStep", "BM_PeerFillTenItemsDirectly"},
                                      {"BM_UnitListOpen", "BM_PeerOpenUnitListPlainly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"UnitListBenchmark", nullptr, nullptr, &Prepare, &RunUnitList});
}
