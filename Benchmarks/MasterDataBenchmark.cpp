// The game's master-data registry, each against its peer measured in the same run:
// - the registry's first build (every table with its compiled-in rows, the stage merge) against
//   filling a std::vector and a std::unordered_map with as many rows of the same shape; goal: at
//   most 2x;
// - Get(id) on the largest table against std::unordered_map::find over the same ids; goal: at most
//   1.5x;
// - FindAll of one character's growth board (126 of the 1,638 cells) against std::copy_if over a
//   std::vector of the same rows; goal: at most 2x;
// - a full collection with the registry live; goal: at most 3 ms (ScriptingBenchmark measures
//   the collector's baseline over 20,000 small objects);
// - a weighted draw from the 105-row drop pool 1 (72 rows of positive weight) through the table
//   against std::upper_bound over a precomputed prefix-sum array of the same weights, both taking
//   their random number from the game's generator; goal: at most 4x. The walk that collects the
//   pool's rows from the whole table and picks among them (what the draw's cache saves) is
//   measured beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/DataClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Server/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterDataClasses(image);
}
constexpr cv::ModuleEntry kModules[] = {{"Game.dll", "Game", &RegisterGameAssembly}};

Game::MasterDataRegistry* Registry()
{
    static Game::MasterDataRegistry* registry = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Master Data Benchmark");
        cv::OpenAssembly("Game.dll");
        return Game::MasterDataRegistry::get_Instance();
    }();
    return registry;
}

int32_t RowCount(Game::MasterDataRegistry* registry)
{
    int32_t rows = 0;
    for (int32_t i = 0; i < Game::MasterDataRegistry::kTableCount; ++i)
        rows += registry->GetTableAt(i)->Count();
    return rows;
}

Game::MasterTableCore* LargestTable(Game::MasterDataRegistry* registry)
{
    Game::MasterTableCore* largest = registry->GetTableAt(0);
    for (int32_t i = 1; i < Game::MasterDataRegistry::kTableCount; ++i)
        if (registry->GetTableAt(i)->Count() > largest->Count())
            largest = registry->GetTableAt(i);
    return largest;
}

// The collections run first, before the repeated builds below have grown the heap.
void BM_FullCollectionWithRegistry(benchmark::State& state)
{
    Registry();
    cv::CollectGarbage();
    for (auto _ : state)
        cv::CollectGarbage();
    state.counters["rows"] = RowCount(Registry());
}
BENCHMARK(BM_FullCollectionWithRegistry)->Unit(benchmark::kMicrosecond);

void BM_RegistryFirstBuild(benchmark::State& state)
{
    Registry();
    for (auto _ : state)
    {
        Game::ResetSingletonsForTests();
        benchmark::DoNotOptimize(Game::MasterDataRegistry::get_Instance());
    }
    state.counters["rows"] = RowCount(Game::MasterDataRegistry::get_Instance());
}
BENCHMARK(BM_RegistryFirstBuild)->Unit(benchmark::kMicrosecond);

// A row of the same shape as the tables' average one: an id, a number, a few ints and two texts.
struct PeerRow
{
    int32_t id, no, a, b, c;
    std::u16string key, name;
};

void BM_PeerVectorAndMapFill(benchmark::State& state)
{
    const int32_t rows = RowCount(Registry());
    for (auto _ : state)
    {
        std::vector<PeerRow> list;
        std::unordered_map<int32_t, size_t> byId;
        for (int32_t i = 0; i < rows; ++i)
        {
            list.push_back(PeerRow{600001 + i, i + 1, i, 2 * i, 3 * i, u"key_of_the_row", u"name_of_row"});
            byId.emplace(600001 + i, list.size() - 1);
        }
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(byId.size());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PeerVectorAndMapFill)->Unit(benchmark::kMicrosecond);

std::vector<int32_t> LargestTableIds()
{
    Game::MasterTableCore* table = LargestTable(Registry());
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < table->Count(); ++i)
        ids.push_back((*table->keys)[i]->id);
    return ids;
}

void BM_LargestTableGet(benchmark::State& state)
{
    Game::MasterTableCore* table = LargestTable(Registry());
    const std::vector<int32_t> ids = LargestTableIds();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table->GetRecord(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
    state.SetLabel(std::to_string(ids.size()) + " rows");
}
BENCHMARK(BM_LargestTableGet);

void BM_PeerUnorderedMapFind(benchmark::State& state)
{
    const std::vector<int32_t> ids = LargestTableIds();
    std::unordered_map<int32_t, const void*> byId;
    for (int32_t id : ids)
        byId.emplace(id, &byId);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(byId.find(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_PeerUnorderedMapFind);

void BM_BoardFindAll(benchmark::State& state)
{
    Game::ObjectPlacementTable* cells = Registry()->get_ObjectPlacementTable();
    cv::Str key = Registry()->get_CharacterTable()->Get(100002)->groupKey;
    for (auto _ : state)
        benchmark::DoNotOptimize(cells->FindAll([&](Game::ObjectPlacementRecord* r) { return r->groupKey == key; }));
    state.SetLabel(std::to_string(cells->Board(key)->get_Count()) + " of " + std::to_string(cells->Count()) + " rows");
}
BENCHMARK(BM_BoardFindAll);

struct PeerCell
{
    int32_t id, no;
    std::u16string groupKey;
    int32_t page, row, slot, objectId;
};

void BM_PeerBoardCopyIf(benchmark::State& state)
{
    Game::ObjectPlacementTable* cells = Registry()->get_ObjectPlacementTable();
    std::vector<PeerCell> rows;
    for (Game::ObjectPlacementRecord* r : *cells->GetAll())
        rows.push_back(PeerCell{r->id, r->no, std::u16string(r->groupKey.Chars(), r->groupKey.Length()), r->page,
                                r->row, r->slot, r->objectId});
    std::vector<const PeerCell*> all;
    for (const PeerCell& cell : rows)
        all.push_back(&cell);
    const std::u16string key = rows[126].groupKey;
    for (auto _ : state)
    {
        std::vector<const PeerCell*> board;
        std::copy_if(all.begin(), all.end(), std::back_inserter(board),
                     [&](const PeerCell* cell) { return cell->groupKey == key; });
        benchmark::DoNotOptimize(board.data());
    }
}
BENCHMARK(BM_PeerBoardCopyIf);

cv::Str DropPoolKey() { return cv::Str("drop_pool_01"); }

// The registry now live (the first-build benchmark replaces it).
Game::MasterDataRegistry* LiveRegistry()
{
    Registry();
    return Game::MasterDataRegistry::get_Instance();
}

// The drop pool's rows in row order, with every piece they name present in the equipment table.
cv::List<Game::EquipmentDropPoolRecord*>* DropPoolRows()
{
    Game::MasterDataRegistry* registry = LiveRegistry();
    const cv::Str key = DropPoolKey();
    cv::List<Game::EquipmentDropPoolRecord*>* rows = registry->get_EquipmentDropPoolTable()->FindAll(
        [&](Game::EquipmentDropPoolRecord* r) { return r->poolKey == key; });
    for (Game::EquipmentDropPoolRecord* r : *rows)
        if (!registry->get_EquipmentTable()->Exists(r->equipmentId))
            registry->get_EquipmentTable()->MergeRecordJson(
                cv::Str(("{\"id\":" + std::to_string(r->equipmentId) + "}").c_str()));
    return rows;
}

void BM_DropPoolDraw(benchmark::State& state)
{
    cv::List<Game::EquipmentDropPoolRecord*>* rows = DropPoolRows();
    Game::EquipmentDropPoolTable* table = LiveRegistry()->get_EquipmentDropPoolTable();
    const cv::Str key = DropPoolKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(table->PickEquipment(key));
    state.SetLabel(std::to_string(rows->get_Count()) + " rows, " +
                   std::to_string(table->GetPool(key)->get_Count()) + " of positive weight");
}
BENCHMARK(BM_DropPoolDraw);

void BM_PeerPrefixSumDraw(benchmark::State& state)
{
    std::vector<int32_t> totals, pieces;
    int32_t sum = 0;
    for (Game::EquipmentDropPoolRecord* r : *DropPoolRows())
    {
        sum += r->weight > 0 ? r->weight : 0;
        totals.push_back(sum);
        pieces.push_back(r->equipmentId);
    }
    for (auto _ : state)
    {
        const int32_t r = Game::RandomUtil::Range(0, sum);
        benchmark::DoNotOptimize(pieces[std::upper_bound(totals.begin(), totals.end(), r) - totals.begin()]);
    }
}
BENCHMARK(BM_PeerPrefixSumDraw);

void BM_DropPoolWalkDraw(benchmark::State& state)
{
    DropPoolRows();
    Game::EquipmentDropPoolTable* table = LiveRegistry()->get_EquipmentDropPoolTable();
    const cv::Str key = DropPoolKey();
    for (auto _ : state)
    {
        cv::List<Game::EquipmentDropPoolRecord*>* pool = table->GetPool(key);
        auto* weights = cv::New<cv::List<int32_t>>();
        for (Game::EquipmentDropPoolRecord* r : *pool)
            weights->Add(r->weight);
        benchmark::DoNotOptimize((*pool)[Game::PickWeightedIndex(weights)]);
    }
}
BENCHMARK(BM_DropPoolWalkDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
