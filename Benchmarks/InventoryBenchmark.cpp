// The player's item inventory and the weighted pick, each against its peer measured in the same run:
// - merging a whole item answer of 5,000 records into an inventory of 5,000 stacks (every record
//   replaces the stack of its unique id) against sorting the same 5,000 stacks for display
//   (List.Sort with the inventory's comparer, from the same shuffled order each time); goal: at
//   most 3x;
// - PickWeightedIndex over 1,000 weights against a plain prefix-sum scan of the same weights in a
//   std::vector, both drawing their number from the game's generator; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/UI/GameClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
constexpr int32_t kStacks = 5000;
constexpr int32_t kWeights = 1000;

void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
}
// The engine's vector classes first: the game's classes hold fields of them.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};

void StartRuntime()
{
    static const bool started = [] {
        cv::SetModules(kModules, 2);
        cv::Initialize("Inventory Benchmark");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("Game.dll");
        Game::MasterDataRegistry::get_Instance();
        return true;
    }();
    (void)started;
}

// Every item id of the table, in row order.
std::vector<int32_t> ItemIds()
{
    std::vector<int32_t> ids;
    for (Game::ItemRecord* row : *Game::MasterDataRegistry::get_Instance()->get_ItemTable()->GetAll())
        ids.push_back(row->id);
    return ids;
}

// An answer of kStacks records with unique ids 1..kStacks over the item ids in turn, shifted by
// `shift` items (so a merge replaces every stack with another item).
cv::List<Game::UserItemData*>* Answer(int32_t shift)
{
    const std::vector<int32_t> ids = ItemIds();
    auto* records = cv::New<cv::List<Game::UserItemData*>>();
    for (int32_t i = 0; i < kStacks; ++i)
        records->Add(cv::New<Game::UserItemData>(1 + i % 2, int64_t{i} + 1, ids[(i + shift) % ids.size()], 1));
    return records;
}

Game::ItemInventory* LoadedInventory()
{
    StartRuntime();
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    items->LoadFromRecords(Answer(0));
    return items;
}

void BM_MergeWholeItemAnswer(benchmark::State& state)
{
    Game::ItemInventory* items = LoadedInventory();
    cv::List<Game::UserItemData*>* answers[] = {Answer(1), Answer(2)};
    int32_t turn = 0;
    for (auto _ : state)
    {
        items->MergeRecords(answers[turn]);
        turn ^= 1;
    }
    if (items->stacks->get_Count() != kStacks)
        state.SkipWithError("the merge added stacks");
    state.SetItemsProcessed(state.iterations() * kStacks);
}
BENCHMARK(BM_MergeWholeItemAnswer)->Unit(benchmark::kMicrosecond);

void BM_SortStacksForDisplay(benchmark::State& state)
{
    Game::ItemInventory* items = LoadedInventory();
    std::vector<Game::ListEntry*> shuffled(items->stacks->begin(), items->stacks->end());
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261231));
    auto* list = cv::New<cv::List<Game::ListEntry*>>();
    for (Game::ListEntry* stack : shuffled)
        list->Add(stack);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kStacks; ++i)
            list->set_Item(i, shuffled[i]);
        list->Sort([](Game::ListEntry* a, Game::ListEntry* b) { return Game::ItemInventory::Compare(a, b) < 0; });
        benchmark::DoNotOptimize(list->get_Item(0));
    }
    state.SetItemsProcessed(state.iterations() * kStacks);
}
BENCHMARK(BM_SortStacksForDisplay)->Unit(benchmark::kMicrosecond);

std::vector<int32_t> Weights()
{
    std::vector<int32_t> weights;
    std::mt19937 engine(7);
    for (int32_t i = 0; i < kWeights; ++i)
        weights.push_back(static_cast<int32_t>(engine() % 100));
    return weights;
}

void BM_PickWeightedIndex(benchmark::State& state)
{
    StartRuntime();
    auto* weights = cv::New<cv::List<int32_t>>();
    for (int32_t w : Weights())
        weights->Add(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::PickWeightedIndex(weights));
}
BENCHMARK(BM_PickWeightedIndex);

void BM_PrefixSumScan(benchmark::State& state)
{
    StartRuntime();
    const std::vector<int32_t> weights = Weights();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int32_t w : weights)
            sum += w;
        const int32_t r = Game::RandomUtil::Range(0, static_cast<int32_t>(sum));
        int32_t picked = -1;
        int64_t running = 0;
        for (size_t i = 0; i < weights.size(); ++i)
        {
            running += weights[i];
            if (running > r)
            {
                picked = static_cast<int32_t>(i);
                break;
            }
        }
        benchmark::DoNotOptimize(picked);
    }
}
BENCHMARK(BM_PrefixSumScan);
}  // namespace

BENCHMARK_MAIN();
