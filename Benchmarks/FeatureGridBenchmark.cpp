// The feature level grid's fill: the 63 rows of the feature table told to the grid's five pooled
// cards in turn (`PagedGridPanelA::InitCard`, as the wrap content tells them when the list moves):
// each card's icon, name, status (effect or not-built text), level text, upgrade cost against the
// held count with its colour, material name, requirement and unlock cost, and the shown groups by
// the row's lock state (rows 1-4 reachable, 5 on locked), then the page indicators. The peer in the
// same run sets the same labels, sprites, colours and shown states of the same cards directly from
// texts made beforehand; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
// Rows are counted from 0 here, so index r stands for table row r + 1. Both benchmarks put row r
// on card r % kCards; with five cards the last row, index 62, lands on card 2.
constexpr int32_t kRows = 63;
constexpr int32_t kCards = Game::PagedGridPanelA::kCards;

// The cast is unchecked: T has to be the wrapper class that the scripting core gives for this
// object, which for a game object is VexraEngine::GameObject.
template <class T>
T* Wrapped(GameObject* go)
{
    return static_cast<T*>(Scripting::WrapperForObject(go));
}

// The parts of one card, held for the peer.
struct CardParts
{
    // Prepare fills these once from the cards the grid has built, so the peer's timed loop does no
    // child or component lookups.
    VexraEngine::GameObject* card = nullptr;
    NGUI::UISprite* icon = nullptr;
    NGUI::UILabel *name = nullptr, *status = nullptr, *levelText = nullptr, *unlockCost = nullptr,
                  *requirement = nullptr, *cost = nullptr, *material = nullptr;
    VexraEngine::GameObject *available = nullptr, *locked = nullptr, *unlockGroup = nullptr, *max = nullptr;
};

// The texts a fill of each row shows, made once for the peer.
struct RowTexts
{
    // Each text is what the label held right after its row was filled. A label in a group hidden
    // for that row may still hold the text of an earlier row on the same card, so the peer reads
    // just the texts of the branch it shows.
    cv::Str icon, name, status, levelText, unlockCost, requirement, cost, material;
    // Both flags are read back from the filled card: reachable from the shown state of Available,
    // first from that of UnlockCost.
    bool reachable = false, first = false;
};

struct GridScene
{
    Game::PagedGridPanelA* grid = nullptr;
    CardParts cards[kCards];
    std::vector<RowTexts> rows;
};
// Set by Prepare and kept until the process ends. Both benchmarks use it without a null test, so
// Prepare has to run before them.
GridScene* s_Grid = nullptr;

NGUI::UILabel* LabelChild(const char* name, GameObject* parent)
{
    return AddKitScript<NGUI::UILabel>(MakeChild(name, parent, Vector3f(0, 0, 0)));
}

// The names and the child order both matter, because Prepare finds some parts by name and others
// by index: Icon must stay the first child of the card, Amount the first of UnlockCost and
// Material the first of Cost. Cost is a label itself as well as the parent of one.
GameObject* MakeCardPrefab()
{
    GameObject* card = MakeChild("Card", nullptr, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(MakeChild("Icon", card, Vector3f(0, 0, 0)));
    LabelChild("Name", card);
    LabelChild("Status", card);
    LabelChild("LevelText", MakeChild("Available", card, Vector3f(0, 0, 0)));
    LabelChild("Amount", MakeChild("UnlockCost", MakeChild("Locked", card, Vector3f(0, 0, 0)), Vector3f(0, 0, 0)));
    LabelChild("Requirement", card);
    GameObject* cost = MakeChild("Cost", card, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(cost);
    LabelChild("Material", cost);
    MakeChild("Max", card, Vector3f(0, 0, 0));
    MakeChild("DetailButton", card, Vector3f(0, 0, 0));
    MakeChild("UnlockButton", card, Vector3f(0, 0, 0));
    return card;
}

// Gives null when the child or its component is missing, whereas ObjectNamed below needs the child
// to exist.
template <class T>
T* PartNamed(VexraEngine::Transform* at, const char* name)
{
    VexraEngine::Transform* found = at->Find(cv::Str(name));
    return found != nullptr ? found->GetComponent<T>() : nullptr;
}
VexraEngine::GameObject* ObjectNamed(VexraEngine::Transform* at, const char* name)
{
    return at->Find(cv::Str(name))->get_gameObject();
}

void Prepare()
{
    s_Grid = new GridScene();
    GridScene& scene = *s_Grid;
    // Rows 2-4 owned at level 3; with the leader at level 1 row 5 is the first locked one.
    Game::FeatureLevelManager* levels = Game::FeatureLevelManager::get_Instance();
    Game::FeatureUnlockTable* table = Game::MasterDataRegistry::get_Instance()->get_FeatureUnlockTable();
    // Levels are set by row number through the table's ids, not by index: numbers 2 to 4 are the
    // indices 1 to 3 of the fill loops.
    for (int32_t n = 2; n <= 4; ++n)
        levels->SetLevel(table->GetByNumber(n)->id, 3, false);
    Game::MaterialInventory::get_Instance()->SetCountByKey(INT64_C(9300000000000001), table->GetByNumber(2)->costId, 12);

    GameObject* root = MakeChild("Grid", nullptr, Vector3f(0, 0, 0));
    GameObject* view = MakeChild("Scroll", root, Vector3f(0, 0, 0));
    auto* panel = AddKitScript<NGUI::UIPanel>(view);
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    // At 1500 wide with an item size of 300, the panel spans exactly five cards.
    panel->SetRect(0.0f, 0.0f, 1500.0f, 400.0f);
    auto* scroll = AddKitScript<NGUI::UIScrollView>(view);
    scroll->movement = NGUI::UIScrollView::kHorizontal;
    scroll->Awake();
    AddKitScript<NGUI::UIWrapContent>(MakeChild("Cards", view, Vector3f(0, 0, 0)))->itemSize = 300;
    GameObject* pages = MakeChild("PageIndicators", root, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < 4; ++i)
        AddKitScript<NGUI::UISprite>(MakeChild("Dot", MakeChild("Page", pages, Vector3f(0, 0, 0)), Vector3f(0, 0, 0)));
    GameObject* prefab = MakeCardPrefab();
    // The root is inactive while the grid component is added, so that cardPrefab is already
    // assigned when the root is activated. The loop over the cards further down relies on that
    // activation having produced them.
    Wrapped<VexraEngine::GameObject>(root)->SetActive(false);
    scene.grid = AddKitScript<Game::PagedGridPanelA>(root);
    // The scene is allocated with new, so the grid gets a strong handle to stay alive. The handle
    // is not kept, which makes it last for the whole run.
    cv::NewStrongHandle(scene.grid);
    scene.grid->cardPrefab = Wrapped<VexraEngine::GameObject>(prefab);
    Wrapped<VexraEngine::GameObject>(root)->SetActive(true);
    // The prefab is hidden only after the grid's activation, so copies made during it come from an
    // active object.
    Wrapped<VexraEngine::GameObject>(prefab)->SetActive(false);

    VexraEngine::Transform* cards = scene.grid->cardWrap->get_transform();
    for (int32_t i = 0; i < kCards; ++i)
    {
        VexraEngine::Transform* t = cards->GetChild(i);
        CardParts& c = scene.cards[i];
        c.card = t->get_gameObject();
        c.icon = t->GetChild(0)->GetComponent<NGUI::UISprite>();
        c.name = PartNamed<NGUI::UILabel>(t, "Name");
        c.status = PartNamed<NGUI::UILabel>(t, "Status");
        c.available = ObjectNamed(t, "Available");
        // LevelText lies under Available rather than directly under the card, so the search starts
        // there.
        c.levelText = PartNamed<NGUI::UILabel>(c.available->get_transform(), "LevelText");
        c.locked = ObjectNamed(t, "Locked");
        c.unlockGroup = ObjectNamed(c.locked->get_transform(), "UnlockCost");
        c.unlockCost = c.unlockGroup->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>();
        c.requirement = PartNamed<NGUI::UILabel>(t, "Requirement");
        c.cost = PartNamed<NGUI::UILabel>(t, "Cost");
        c.material = c.cost->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>();
        c.max = ObjectNamed(t, "Max");
    }
    // The peer's texts: what the grid's fill shows for each row.
    for (int32_t r = 0; r < kRows; ++r)
    {
        CardParts& c = scene.cards[r % kCards];
        // The card is read back before the next row is told, since cards are shared: row index 5
        // overwrites what index 0 left on card 0.
        scene.grid->InitCard(c.card, r % kCards, r);
        RowTexts texts;
        texts.icon = c.icon->get_spriteName();
        texts.name = c.name->get_text();
        texts.status = c.status->get_text();
        texts.levelText = c.levelText->get_text();
        texts.unlockCost = c.unlockCost->get_text();
        texts.requirement = c.requirement->get_text();
        texts.cost = c.cost->get_text();
        texts.material = c.material->get_text();
        texts.reachable = c.available->get_activeSelf();
        texts.first = c.unlockGroup->get_activeSelf();
        scene.rows.push_back(texts);
    }
    // The strings now sit in a vector on the native heap, so each gets a strong handle that lasts
    // for the run. Null texts have no object to hold and are skipped.
    for (RowTexts& texts : scene.rows)
        for (cv::Str* text : {&texts.icon, &texts.name, &texts.status, &texts.levelText, &texts.unlockCost,
                              &texts.requirement, &texts.cost, &texts.material})
            if (!text->IsNull())
                cv::NewStrongHandle(text->Get());
}

void BM_FillFeatureCards(benchmark::State& state)
{
    GridScene& scene = *s_Grid;
    for (auto _ : state)
        for (int32_t r = 0; r < kRows; ++r)
            scene.grid->InitCard(scene.cards[r % kCards].card, r % kCards, r);
    // A check on the state left by the last pass: card 0 has a name, and card 2, holding the
    // locked last row, shows its requirement.
    if (scene.cards[0].name->get_text().IsNull() || !scene.cards[(kRows - 1) % kCards].requirement->get_gameObject()->get_activeSelf())
        state.SkipWithError("the cards were not filled");
}
BENCHMARK(BM_FillFeatureCards)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Repeats the fill's visible result with no table lookups, count comparisons or text formatting,
// so the ratio to the fill shows what that work costs.
void BM_PeerSetCardPartsDirectly(benchmark::State& state)
{
    GridScene& scene = *s_Grid;
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state)
        for (int32_t r = 0; r < kRows; ++r)
        {
            const RowTexts& t = scene.rows[static_cast<size_t>(r)];
            CardParts& c = scene.cards[r % kCards];
            c.icon->set_spriteName(t.icon);
            // Set for each row without comparing levels.
            c.max->SetActive(false);
            c.name->set_text(t.name);
            c.status->set_text(t.status);
            // Shown states are written both ways because cards change role within a pass: card 0
            // takes index 0, which is reachable, and then index 5, which is locked.
            c.available->SetActive(t.reachable);
            c.locked->SetActive(!t.reachable);
            c.requirement->get_gameObject()->SetActive(!t.reachable);
            c.cost->get_gameObject()->SetActive(t.reachable);
            c.material->get_gameObject()->SetActive(t.reachable);
            if (t.reachable)
            {
                c.levelText->set_text(t.levelText);
                // One fixed colour serves each reachable row; the held count is not compared here.
                c.cost->set_color(red);
                c.cost->set_text(t.cost);
                c.material->set_text(t.material);
            }
            else
            {
                c.requirement->set_text(t.requirement);
                // UnlockCost is a child of Locked, so a reachable row needs no call for it: hiding
                // Locked hides it too.
                c.unlockGroup->SetActive(t.first);
                if (t.first)
                    c.unlockCost->set_text(t.unlockCost);
            }
        }
}
BENCHMARK(BM_PeerSetCardPartsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunFeatureGrid(int argc, char** argv)
{
    // The pair is matched by name, so these strings must equal the names of the functions
    // registered with BENCHMARK. The grid's fill comes first and its peer second.
    return RunInterleavedComparisons("FeatureGridBenchmark", argc, argv,
                                     {{"BM_FillFeatureCards", "BM_PeerSetCardPartsDirectly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"FeatureGridBenchmark", nullptr, nullptr, &Prepare, &RunFeatureGrid});
}
