// The inventory screen's equipment bag refreshed, against its peer in the same run:
// - EquipmentTab.RefreshBagCounts over 1,000 pieces in the bag, given in a shuffled order each
//   time: the pieces sorted by rarity, level and uid, the tab row's counts, every visible slot of
//   the bag's capacity bound (icon, rarity frame, level label, tag, badges) and the footer; goal:
//   at most 3 times the peer, which std::sorts the same shuffled pieces by a key computed
//   beforehand and sets the visible slots' sprites and labels directly (the texts made once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/EngineTests/Tests/InventoryPrefab.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace InventoryScreenBench
{
// Measures a refresh of the equipment bag through the screen's own tab against a bare sort
// followed by direct writes to the same slots. Prepare fills the store, builds the screen and
// records what the peer needs in one shared State, which both benchmarks then read. It has to run
// before either of them, since the screen pointer is null and the vectors are empty until then.
// Run pairs the two by name for the interleaved comparison.
constexpr int32_t kPieces = 1000;

struct Keyed
{
    int64_t key;
    Game::DataEntry* entry;
};

struct Slot
{
    NGUI::UISprite* icon;
    NGUI::UISprite* type;
    NGUI::UILabel* count;
};

struct State
{
    Game::InventoryScreen* screen = nullptr;
    std::vector<Game::DataEntry*> shuffled;
    std::vector<Keyed> keyed;
    std::vector<Slot> slots;
    std::vector<cv::Str> icons, frames, levels;
    // Strong handles that keep the prefab tree, the screen and the recorded texts alive from
    // Prepare through all the repetitions.
    std::vector<uint32_t> handles;
    int32_t visible = 0;
};
State& Bench()
{
    static State state;
    return state;
}

void Prepare()
{
    State& state = Bench();
    Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
    Game::UserStorage* store = Game::UserStorage::get_Instance();
    store->Clear();
    // 37 and 200 share no factor, so i * 37 % 200 runs through all 200 values before repeating:
    // ids 210001 to 210200, five pieces of each. Piece 0 gets 210001, piece 1 gets 210038 and
    // piece 6 gets 210023.
    for (int32_t i = 0; i < kPieces; ++i)
        store->Create(1, 210001 + (i * 37) % 200, 1, 0, 10, 0, 3, 0, 0, 0, 0, 0, false);
    InventoryPrefab::Tree tree = InventoryPrefab::Make();
    for (System::Object* kept : {static_cast<System::Object*>(tree.root), static_cast<System::Object*>(tree.slotPrefab),
                                 static_cast<System::Object*>(tree.unitPrefab)})
        state.handles.push_back(cv::NewStrongHandle(kept));
    state.screen = tree.root->AddComponent<Game::InventoryScreen>();
    state.handles.push_back(cv::NewStrongHandle(state.screen));
    state.screen->slotItemPrefab = tree.slotPrefab;
    state.screen->unitItemPrefab = tree.unitPrefab;
    state.screen->Awake();
    state.screen->Setup(0);
    state.screen->equipmentTab->slotItemPrefab = tree.slotPrefab;
    // The first refresh makes the slots; both sides then work on made slots.
    state.screen->equipmentTab->RefreshBagCounts();
    cv::List<Game::DataEntry*>* bag = store->GetListForKind(1);
    for (Game::DataEntry* entry : *bag)
        state.shuffled.push_back(entry);
    // The fixed seed gives the same shuffle in every run of one build, so repeated runs sort the
    // same input.
    std::mt19937 random(7);
    std::shuffle(state.shuffled.begin(), state.shuffled.end(), random);
    for (Game::DataEntry* entry : state.shuffled)
    {
        Game::EquipmentRecord* row = entry->get_Second();
        // Packs the three sort criteria into one integer, smallest first: 100 - rarity from bit
        // 56, 1000 - level in bits 40 to 55, and the low 40 bits of the uid. Higher rarity and
        // then higher level come first: at equal rarity, level 20 gives 980 and sorts before level
        // 10 with 990. Equal pieces fall back to the lower uid. The level must not exceed 1000, or
        // the negative difference would overwrite the rarity bits.
        const int64_t key = (int64_t{100 - row->rarity} << 56) | (int64_t{1000 - row->level} << 40) |
                            (entry->get_First()->uid & ((int64_t{1} << 40) - 1));
        state.keyed.push_back({key, entry});
    }
    VexraEngine::Transform* grid = state.screen->bagGrid;
    // The smaller of the two bounds keeps GetChild within the children that exist and leaves out
    // slots beyond the capacity.
    state.visible = std::min(grid->get_childCount(), Game::UserProfile::get_Instance()->GetCapacityC());
    for (int32_t i = 0; i < state.visible; ++i)
    {
        VexraEngine::Transform* slot = grid->GetChild(i);
        // Relies on the child order of the slot prefab: 0 is the icon, 1 the frame sprite and 2
        // the label.
        state.slots.push_back({slot->GetChild(0)->GetComponent<NGUI::UISprite>(), slot->GetChild(1)->GetComponent<NGUI::UISprite>(),
                               slot->GetChild(2)->GetComponent<NGUI::UILabel>()});
        // The texts are read back from the slots the refresh has just bound, so the peer sets real
        // values without building any string while timed.
        state.icons.push_back(state.slots.back().icon->get_spriteName());
        state.frames.push_back(state.slots.back().type->get_spriteName());
        state.levels.push_back(state.slots.back().count->get_text());
    }
    for (std::vector<cv::Str>* texts : {&state.icons, &state.frames, &state.levels})
        for (cv::Str& text : *texts)
            state.handles.push_back(cv::NewStrongHandle(text.Get()));
}

void BM_RefreshEquipmentBag(benchmark::State& run)
{
    State& state = Bench();
    cv::List<Game::DataEntry*>* bag = Game::UserStorage::get_Instance()->GetListForKind(1);
    Game::EquipmentTab* tab = state.screen->equipmentTab;
    for (auto _ : run)
    {
        // Overwrites the store's own list in place, so each refresh starts from the shuffled order
        // whatever the last one left. These 1,000 assignments count towards the engine's time.
        for (int32_t i = 0; i < kPieces; ++i)
            (*bag)[i] = state.shuffled[static_cast<size_t>(i)];
        tab->RefreshBagCounts();
    }
    if (state.visible == 0 || bag->get_Count() != kPieces)
        run.SkipWithError("the bag was not bound");
}

void BM_PeerSortAndSetSlots(benchmark::State& run)
{
    State& state = Bench();
    std::vector<Keyed> order;
    for (auto _ : run)
    {
        // Restores the shuffled order, as the loop above does for the engine. The vector is
        // declared outside the loop, so after the first pass the copy reuses its memory.
        order = state.keyed;
        std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        for (int32_t i = 0; i < state.visible; ++i)
        {
            const Slot& slot = state.slots[static_cast<size_t>(i)];
            slot.icon->set_spriteName(state.icons[static_cast<size_t>(i)]);
            slot.type->set_spriteName(state.frames[static_cast<size_t>(i)]);
            slot.count->set_text(state.levels[static_cast<size_t>(i)]);
        }
        // Nothing else reads the sorted order, as the slots take their texts by index; without
        // this the compiler could drop the sort.
        benchmark::DoNotOptimize(order.data());
    }
}

// The comparison reads the median aggregate, which exists only with repetitions, and finds each
// benchmark by the function name given in Run, so a rename must be made in both places.
BENCHMARK(BM_RefreshEquipmentBag)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerSortAndSetSlots)->Repetitions(9)->ReportAggregatesOnly(true);

int Run(int argc, char** argv)
{
    // The first name is divided by the second: 300 microseconds against 100 would print 3.00, just
    // within the goal.
    return RunInterleavedComparisons("InventoryScreenBenchmark", argc, argv, {{"BM_RefreshEquipmentBag", "BM_PeerSortAndSetSlots"}});
}
}  // namespace InventoryScreenBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"InventoryScreenBenchmark"};
    setup.prepare = &InventoryScreenBench::Prepare;
    setup.run = &InventoryScreenBench::Run;
    return RunGameBenchmarks(argc, argv, setup);
}
