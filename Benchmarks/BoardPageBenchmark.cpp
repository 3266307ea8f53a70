// A page of the character board (popup 8) drawn: `CharacterBoardPanel::BuildPage` over a page of
// 21 nodes (rows 0-2 raised, one node of row 3 at level 0, so rows 4 and 5 are greyed out): each
// slot's definition, level, owned material and cost, its two labels, two sprites, grey flag,
// check mark, colour and place, the row rule and the fill bar's scale. The peer in the same run
// sets the same labels (texts made beforehand), sprites, grey flags, check marks, colours, places
// and scale directly; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Board/CharacterBoardPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
constexpr int32_t kCharacter = 100002;
// The slots form a triangle of six rows, 1 + 2 + 3 + 4 + 5 + 6 = 21. A slot's number counts
// through the rows from the top, so row r starts at r * (r + 1) / 2.
constexpr int32_t kSlots = Game::CharacterBoardPanel::kSlotsPerPage;

// Holds pointers into the page that the panel built, one entry per slot, so the peer can write to
// the same widgets without looking them up while it is timed.
struct BoardScene
{
    Game::CharacterBoardPanel* panel = nullptr;
    NGUI::UISprite* icons[kSlots] = {};
    NGUI::UISprite* stats[kSlots] = {};
    NGUI::UILabel* amounts[kSlots] = {};
    NGUI::UILabel* levels[kSlots] = {};
    VexraEngine::GameObject* checks[kSlots] = {};
    VexraEngine::Transform* slots[kSlots] = {};
    VexraEngine::Transform* bar = nullptr;
    // The strings the page showed after Setup, kept so that the peer's loop sets finished texts
    // and formats none.
    cv::Array<cv::Str>* amountTexts = nullptr;
    cv::Array<cv::Str>* levelTexts = nullptr;
    cv::Array<cv::Str>* iconNames = nullptr;
    cv::Array<cv::Str>* statNames = nullptr;
};
BoardScene* s_Board = nullptr;

VexraEngine::GameObject* Wrapped(GameObject* go) { return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(go)); }

// Master data, node levels and inventory are set before the panel's Setup, and the slots' widgets
// are collected after it, since they are read from the page it leaves under pagesRoot.
void PrepareBoard()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    // Set after Reset so that the reset cannot undo it.
    profile->loaded = true;
    s_Board = new BoardScene();
    BoardScene& scene = *s_Board;
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Atlas", nullptr, Vector3f(0, 0, 0)));
    atlas->textureWidth = atlas->textureHeight = 64;
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    Game::CharacterRecord* character = data->get_CharacterTable()->Get(kCharacter);
    cv::List<Game::ObjectPlacementRecord*>* cells = data->get_ObjectPlacementTable()->Board(character->groupKey);
    // Every cell of the first page holds a node; rows 0-2 raised, row 3's first node at level 0.
    int32_t node = 0;
    // A cell without a node takes the last node seen before it: ids 7, 0, 0, 9 become 7, 7, 7, 9.
    // The first cell has no predecessor, so it must name a node itself. The change is written into
    // the table's own records, where BuildPage finds it.
    for (int32_t i = 0; i < kSlots; ++i)
    {
        Game::ObjectPlacementRecord* cell = cells->get_Item(i);
        if (cell->objectId == 0)
            cell->objectId = node;
        node = cell->objectId;
        // Levels are stored under the cell's id, not the node's, so cells that share a filled-in
        // node still have their own level. Slots 0-5 get level 2, slot 6 gets 0 and slots 7-20 get
        // 1; rows 4 and 5 are therefore grey because of slot 6, not because of their own levels.
        Game::NodeBoardManager::get_Instance()->SetNodeLevel(kCharacter, cell->id, i < 6 ? 2 : i == 6 ? 0 : 1);
    }
    Game::SceneObjectRecord* first = data->get_SceneObjectTable()->Get(cells->get_Item(0)->objectId);
    // Stocks the material that the first cell's node names; if no material row has that key,
    // nothing is added.
    if (Game::MaterialRecord* material = Game::MaterialInventory::FindMaterialRowByKey(first->materialKey))
        Game::MaterialInventory::get_Instance()->AddMaterial(1, 9000000000000601, material->id, 50, false);

    GameObject* root = MakeChild("Popup8", nullptr, Vector3f(0, 0, 0));
    GameObject* board = MakeChild("Board", root, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UIPanel>(board);
    GameObject* pages = MakeChild("Pages", MakeChild("Clip", board, Vector3f(0, 0, 0)), Vector3f(0, 0, 0));
    GameObject* bars = MakeChild("Bars", root, Vector3f(0, 0, 0));
    // One bar for each page, so that a page and its fill bar share an index.
    for (int32_t p = 0; p < Game::CharacterBoardPanel::kPageCount; ++p)
    {
        MakeChild("Page", pages, Vector3f(0, 0, 0));
        MakeChild("Bar", bars, Vector3f(0, 0, 0));
    }
    // The order in which the children are made matters, because the parts are later fetched by
    // child index: Icon 0, Amounts 1, Level 2, Stat 3, and Check as child 0 of Icon.
    GameObject* prefab = MakeChild("Node", nullptr, Vector3f(0, 0, 0));
    GameObject* icon = MakeChild("Icon", prefab, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(icon);
    MakeChild("Check", icon, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Amounts", prefab, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UILabel>(MakeChild("Level", prefab, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UISprite>(MakeChild("Stat", prefab, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UIButton>(prefab);
    AddKitScript<Game::IntTag>(prefab);

    scene.panel = AddKitScript<Game::CharacterBoardPanel>(root);
    // s_Board is plain C++ memory, so the handle is what keeps the panel alive. It is not
    // released, and the panel stays until the program ends.
    cv::NewStrongHandle(scene.panel);
    // The prefab and the bars have to be in place before Setup runs.
    scene.panel->nodePrefab = Wrapped(prefab);
    scene.panel->pageFillBars = Wrapped(bars)->get_transform();
    scene.panel->Setup(5501, kCharacter);

    using Game::ScreenParts::ChildAt;
    using Game::ScreenParts::PartAt;
    scene.amountTexts = cv::Array<cv::Str>::New(kSlots);
    scene.levelTexts = cv::Array<cv::Str>::New(kSlots);
    scene.iconNames = cv::Array<cv::Str>::New(kSlots);
    scene.statNames = cv::Array<cv::Str>::New(kSlots);
    for (cv::Array<cv::Str>* texts : {scene.amountTexts, scene.levelTexts, scene.iconNames, scene.statNames})
        cv::NewStrongHandle(texts);
    scene.bar = ChildAt(scene.panel->pageFillBars, 0);
    for (int32_t i = 0; i < kSlots; ++i)
    {
        // The path {0, i} means page 0, slot i.
        VexraEngine::Transform* slot = ChildAt(scene.panel->pagesRoot, {0, i});
        scene.slots[i] = slot;
        scene.icons[i] = PartAt<NGUI::UISprite>(slot, {0});
        scene.stats[i] = PartAt<NGUI::UISprite>(slot, {3});
        scene.amounts[i] = PartAt<NGUI::UILabel>(slot, {1});
        scene.levels[i] = PartAt<NGUI::UILabel>(slot, {2});
        scene.checks[i] = ChildAt(slot, {0, 0})->get_gameObject();
        (*scene.amountTexts)[i] = scene.amounts[i]->get_text();
        (*scene.levelTexts)[i] = scene.levels[i]->get_text();
        (*scene.iconNames)[i] = scene.icons[i]->get_spriteName();
        (*scene.statNames)[i] = scene.stats[i]->get_spriteName();
    }
}

// Rows 0-3 hold 1 + 2 + 3 + 4 = 10 slots, so slot 10 is the first that must be grey. A missing
// icon counts as not drawn.
bool PageDrawn()
{
    BoardScene& scene = *s_Board;
    // Rows 0-2 and row 3 enabled (10 slots), rows 4 and 5 greyed out; fill level 4 (row 3 open).
    for (int32_t i = 0; i < kSlots; ++i)
        if (scene.icons[i] == nullptr || scene.icons[i]->get_isGrey() != (i >= 10))
            return false;
    // The comparison is exact, so BuildPage has to store the very value FillScale returns.
    return scene.bar->get_localScale().x == Game::CharacterBoardPanel::FillScale(4);
}

void BM_BoardPageDraw(benchmark::State& state)
{
    Game::CharacterBoardPanel* panel = s_Board->panel;
    for (auto _ : state)
        panel->BuildPage(0);
    // Checked once after the loop, outside the timed part, so it sees the result of the last draw.
    if (!PageDrawn())
        state.SkipWithError("the page was not drawn with its row rule");
}
BENCHMARK(BM_BoardPageDraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Writes to the panel's own widgets, so both benchmarks work on the same objects. After the first
// pass each setter receives the value it was given the pass before.
void BM_PeerSetPageWidgetsDirectly(benchmark::State& state)
{
    BoardScene& scene = *s_Board;
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f), grey(0.5f, 0.5f, 0.5f, 1.0f);
    const float scale = Game::CharacterBoardPanel::FillScale(4);
    for (auto _ : state)
    {
        int32_t index = 0;
        // Row r has r + 1 slots, and index runs on across the rows: row 3 covers slots 6 to 9.
        for (int32_t row = 0; row < Game::CharacterBoardPanel::kRowCount; ++row)
            for (int32_t k = 0; k <= row; ++k, ++index)
            {
                const bool enabled = index < 10;
                scene.slots[index]->get_gameObject()->SetActive(true);
                scene.icons[index]->set_spriteName((*scene.iconNames)[index]);
                scene.amounts[index]->set_text((*scene.amountTexts)[index]);
                scene.levels[index]->set_text((*scene.levelTexts)[index]);
                scene.icons[index]->SetGreyed(!enabled);
                scene.stats[index]->set_spriteName((*scene.statNames)[index]);
                scene.checks[index]->SetActive(enabled);
                scene.amounts[index]->set_color(enabled ? green : grey);
                // Centres each row on x = 0, with 160 between neighbours: row 2 lies at x = -160,
                // 0 and 160, with y = 150 * 2 + 200 = 500.
                scene.slots[index]->set_localPosition(
                    Vector3f(160.0f * k - 80.0f * row, 150.0f * row + 200.0f, 0.0f));
            }
        scene.bar->set_localScale(Vector3f(scale, scale, scale));
    }
}
BENCHMARK(BM_PeerSetPageWidgetsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunBoardPage(int argc, char** argv)
{
    // The names must match the registered benchmark functions; the first is measured against the
    // second.
    return RunInterleavedComparisons("BoardPageBenchmark", argc, argv, {{"BM_BoardPageDraw", "BM_PeerSetPageWidgetsDirectly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    // PrepareBoard has to run before either benchmark, as both read s_Board.
    return RunGameBenchmarks(argc, argv, {"BoardPageBenchmark", nullptr, nullptr, &PrepareBoard, &RunBoardPage});
}
