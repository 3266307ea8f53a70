// The game's master-data registry, each against its peer measured in the same run:
// - the registry's first build (every table with its compiled-in rows, the stage merge) against
//   filling a std::vector and a std::unordered_map with as many rows of the same shape; goal: at
//   most 2x, and under 100 ms;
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
//   measured beside them;
// - rolling the stats and options of 10,000 new pieces of equipment (DataEntry::Refresh with a roll,
//   over the catalogue's rows in turn, the pieces made before the measured time) with a seeded
//   generator against a plain loop over a std::vector of the same stat ranges and option pools
//   drawing the same numbers from the same generator into a std::vector of results; goal: at
//   most 2x;
// - GetAllJson of the 2,625-row equipment table against RapidJSON's writer emitting the same
//   objects from a std::vector; goal: at most 3x;
// - building the 3,041-row enemy table from its compiled-in rows against filling a std::vector and
//   a std::unordered_map by id with the same rows (35 ints and 9 texts each); goal: at most 2x;
// - FindAll of the enemies of one model key (36 of 3,041 rows) against std::copy_if over a
//   std::vector of the same rows; goal: at most 2x.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
}
// The engine's vector classes first: the game's classes hold fields of them.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};

Game::MasterDataRegistry* Registry()
{
    static Game::MasterDataRegistry* registry = [] {
        cv::SetModules(kModules, 2);
        cv::Initialize("Master Data Benchmark");
        cv::OpenAssembly("VexraEngine.dll");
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

// The drop pool's rows in row order (every piece they name is in the equipment table).
cv::List<Game::EquipmentDropPoolRecord*>* DropPoolRows()
{
    const cv::Str key = DropPoolKey();
    return LiveRegistry()->get_EquipmentDropPoolTable()->FindAll(
        [&](Game::EquipmentDropPoolRecord* r) { return r->poolKey == key; });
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

// A seeded generator (splitmix64) for the rolls: both sides of a pair start each run from the same
// seed and so draw the same numbers.
class SeededSource final : public Game::RandomSource
{
public:
    uint64_t state = 0;
    uint64_t Next64()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double NextDouble() override { return double(Next64() >> 11) * (1.0 / 9007199254740992.0); }
    int32_t Next(int32_t low, int32_t high) override
    {
        return low + static_cast<int32_t>(Next64() % static_cast<uint64_t>(int64_t(high) - low));
    }
};

constexpr int32_t kPieces = 10000;

void BM_EquipmentRoll(benchmark::State& state)
{
    Game::EquipmentTable* table = LiveRegistry()->get_EquipmentTable();
    const int32_t rows = table->Count();
    SeededSource source;
    Game::RandomUtil::SetSource(&source);
    int64_t options = 0;
    for (auto _ : state)
    {
        // The pieces are made outside the measured time, as the peer's output rows are.
        state.PauseTiming();
        auto* pieces = cv::New<cv::List<Game::DataEntry*>>();
        for (int32_t i = 0; i < kPieces; ++i)
        {
            auto* piece = cv::New<Game::DataEntry>();
            piece->value->equipmentId = table->GetAt(i % rows)->id;
            pieces->Add(piece);
        }
        source.state = 12345;
        state.ResumeTiming();
        for (Game::DataEntry* piece : *pieces)
        {
            piece->Refresh(true);
            options += piece->options->get_Count();
        }
    }
    Game::RandomUtil::SetSource(nullptr);
    benchmark::DoNotOptimize(options);
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_EquipmentRoll)->Unit(benchmark::kMillisecond);

// The peer's rows: the stat bounds and, per option slot, the index of the pool in a vector of
// pools (-1: no option); a pool row is its id, skill id and weight.
struct PeerPoolRow
{
    int32_t id, skillId, weight;
};
struct PeerPiece
{
    int32_t bounds[5][2];
    int32_t pools[3];
};
struct PeerRolled
{
    int32_t stats[5];
    int32_t options[3];
};

void BM_PeerEquipmentRoll(benchmark::State& state)
{
    Game::MasterDataRegistry* registry = LiveRegistry();
    std::vector<std::vector<PeerPoolRow>> pools;
    std::unordered_map<std::u16string, int32_t> poolOf;
    for (Game::SkillPoolRecord* r : *registry->get_SkillPoolTable()->GetAll())
    {
        const std::u16string key(r->poolKey.Chars(), r->poolKey.Length());
        auto [at, added] = poolOf.emplace(key, static_cast<int32_t>(pools.size()));
        if (added)
            pools.emplace_back();
        pools[at->second].push_back(PeerPoolRow{r->id, r->skillId, r->weight});
    }
    std::vector<PeerPiece> pieces;
    for (Game::EquipmentRecord* r : *registry->get_EquipmentTable()->GetAll())
    {
        PeerPiece piece{{{r->statAMin, r->statAMax}, {r->statBMin, r->statBMax}, {r->statCMin, r->statCMax},
                         {r->statDMin, r->statDMax}, {r->statEMin, r->statEMax}},
                        {-1, -1, -1}};
        const cv::Str keys[3] = {r->key1, r->key2, r->key3};
        for (int32_t k = 0; k < 3; ++k)
        {
            auto found = poolOf.find(std::u16string(keys[k].Chars(), keys[k].Length()));
            piece.pools[k] = found == poolOf.end() ? -1 : found->second;
        }
        pieces.push_back(piece);
    }
    SeededSource source;
    Game::RandomUtil::SetSource(&source);
    std::vector<PeerRolled> rolled(kPieces);
    for (auto _ : state)
    {
        source.state = 12345;
        for (int32_t i = 0; i < kPieces; ++i)
        {
            const PeerPiece& piece = pieces[i % pieces.size()];
            PeerRolled& out = rolled[i];
            for (int32_t stat = 0; stat < 5; ++stat)
            {
                const int32_t low = piece.bounds[stat][0], high = piece.bounds[stat][1];
                out.stats[stat] = high > low ? low + Game::RandomUtil::Range(0, high - low + 1) : low;
            }
            int32_t drawn[2] = {0, 0};
            for (int32_t slot = 0; slot < 3; ++slot)
            {
                out.options[slot] = 0;
                if (piece.pools[slot] < 0)
                    continue;
                const std::vector<PeerPoolRow>& pool = pools[piece.pools[slot]];
                auto eligible = [&](const PeerPoolRow& row) {
                    return !(slot > 0 && drawn[0] != 0 && row.skillId == drawn[0]) &&
                           !(slot > 1 && drawn[1] != 0 && row.skillId == drawn[1]);
                };
                int32_t count = 0, sum = 0;
                const PeerPoolRow* picked = nullptr;
                for (const PeerPoolRow& row : pool)
                    if (eligible(row))
                        ++count, sum += row.weight > 0 ? row.weight : 0, picked = &row;
                if (count > 1)
                {
                    const int32_t r = Game::RandomUtil::Range(0, sum);
                    int32_t running = 0;
                    for (const PeerPoolRow& row : pool)
                        if (row.weight > 0 && eligible(row) && (running += row.weight) > r)
                        {
                            picked = &row;
                            break;
                        }
                }
                if (picked == nullptr || picked->weight <= 0)
                    continue;
                if (slot < 2)
                    drawn[slot] = picked->skillId;
                out.options[slot] = picked->skillId == 0 ? 0 : picked->id;
            }
        }
        benchmark::DoNotOptimize(rolled.data());
    }
    Game::RandomUtil::SetSource(nullptr);
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_PeerEquipmentRoll)->Unit(benchmark::kMillisecond);

void BM_EquipmentGetAllJson(benchmark::State& state)
{
    Game::EquipmentTable* table = LiveRegistry()->get_EquipmentTable();
    int64_t units = 0;
    for (auto _ : state)
    {
        cv::Str json = table->GetAllJson();
        units += json.Length();
        benchmark::DoNotOptimize(json.Chars());
    }
    state.SetLabel(std::to_string(table->Count()) + " rows");
    benchmark::DoNotOptimize(units);
}
BENCHMARK(BM_EquipmentGetAllJson)->Unit(benchmark::kMillisecond);

struct PeerEquipment
{
    int32_t ints[21];
    std::string texts[7];
};

void BM_PeerRapidJsonWriter(benchmark::State& state)
{
    static const char* const kInts[] = {"id", "no", "rarity", "flag", "level", "statAMin", "statAMax", "statBMin",
                                        "statBMax", "statCMin", "statCMax", "statDMin", "statDMax", "statEMin",
                                        "statEMax", "value"};
    static const char* const kTexts[] = {"nameKey", "categoryKey", "key1", "key2", "key3", "key4", "key5"};
    auto utf8 = [](cv::Str text) { return std::string(text.Chars(), text.Chars() + text.Length()); };
    std::vector<PeerEquipment> rows;
    for (Game::EquipmentRecord* r : *LiveRegistry()->get_EquipmentTable()->GetAll())
        rows.push_back(PeerEquipment{{r->id, r->no, r->rarity, r->flag, r->level, r->statAMin, r->statAMax,
                                      r->statBMin, r->statBMax, r->statCMin, r->statCMax, r->statDMin, r->statDMax,
                                      r->statEMin, r->statEMax, r->value},
                                     {utf8(r->nameKey), utf8(r->categoryKey), utf8(r->key1), utf8(r->key2),
                                      utf8(r->key3), utf8(r->key4), utf8(r->key5)}});
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        for (const PeerEquipment& row : rows)
        {
            // The record's member order: id, no, the two texts, five ints, the ten bounds and the
            // value, then the five keys.
            writer.StartObject();
            int32_t i = 0, t = 0;
            for (int32_t member = 0; member < 23; ++member)
            {
                const bool text = member == 2 || member == 3 || member >= 18;
                writer.Key(text ? kTexts[t] : kInts[i]);
                if (text)
                    writer.String(row.texts[t].c_str(), static_cast<rapidjson::SizeType>(row.texts[t].size())), ++t;
                else
                    writer.Int(row.ints[i++]);
            }
            writer.EndObject();
        }
        writer.EndArray();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_PeerRapidJsonWriter)->Unit(benchmark::kMillisecond);

// --- the enemy table ---------------------------------------------------------------------------

void BM_EnemyTableBuild(benchmark::State& state)
{
    Registry();
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::MasterTableCore::Build<Game::EnemyTable>());
    state.counters["rows"] = Registry()->get_EnemyTable()->Count();
}
BENCHMARK(BM_EnemyTableBuild)->Unit(benchmark::kMicrosecond);

struct PeerEnemy
{
    int32_t values[35];
    std::u16string texts[9];
};

std::u16string Text(cv::Str text) { return std::u16string(text.Chars(), text.Length()); }

std::vector<PeerEnemy> PeerEnemies()
{
    std::vector<PeerEnemy> rows;
    for (Game::EnemyRecord* r : *Registry()->get_EnemyTable()->GetAll())
    {
        rows.push_back(PeerEnemy{{r->id, r->number, r->bossFlag, r->reachPattern, r->alertPattern, r->callPattern,
                                  r->level, r->maxHitPoints, r->maxGauge, r->baseValueA, r->baseValueB, r->baseValueC,
                                  r->attack, r->defence, r->accuracy, r->evasion, r->criticalRate, r->resistance,
                                  r->criticalDamage, r->behaviourType, r->skillId1, r->skillLevel1, r->skillId2,
                                  r->skillLevel2, r->skillId3, r->skillLevel3, r->rewardPoints, r->rewardChance1,
                                  r->rewardAmount1, r->rewardChance2, r->rewardAmount2, r->rewardChance3,
                                  r->rewardAmount3, r->rewardChance4, r->rewardAmount4},
                                 {Text(r->rewardKind1), Text(r->rewardKey1), Text(r->rewardKind2), Text(r->rewardKey2),
                                  Text(r->rewardKind3), Text(r->rewardKey3), Text(r->rewardKind4), Text(r->rewardKey4),
                                  Text(r->modelKey)}});
    }
    return rows;
}

void BM_PeerEnemyVectorAndMapFill(benchmark::State& state)
{
    const std::vector<PeerEnemy> source = PeerEnemies();
    for (auto _ : state)
    {
        std::vector<PeerEnemy> list;
        std::unordered_map<int32_t, size_t> byId;
        for (const PeerEnemy& row : source)
        {
            list.push_back(row);
            byId.emplace(row.values[0], list.size() - 1);
        }
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(byId.size());
    }
}
BENCHMARK(BM_PeerEnemyVectorAndMapFill)->Unit(benchmark::kMicrosecond);

void BM_EnemyFindAllByModel(benchmark::State& state)
{
    Game::EnemyTable* enemies = Registry()->get_EnemyTable();
    cv::Str key = enemies->Get(414001)->modelKey;
    int32_t found = 0;
    for (auto _ : state)
    {
        cv::List<Game::EnemyRecord*>* rows = enemies->FindAll([&](Game::EnemyRecord* r) { return r->modelKey == key; });
        found = rows->get_Count();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(std::to_string(found) + " of " + std::to_string(enemies->Count()) + " rows");
}
BENCHMARK(BM_EnemyFindAllByModel);

void BM_PeerEnemyCopyIf(benchmark::State& state)
{
    const std::vector<PeerEnemy> rows = PeerEnemies();
    std::vector<const PeerEnemy*> all;
    for (const PeerEnemy& row : rows)
        all.push_back(&row);
    const std::u16string key = rows[0].texts[8];
    for (auto _ : state)
    {
        std::vector<const PeerEnemy*> found;
        std::copy_if(all.begin(), all.end(), std::back_inserter(found),
                     [&](const PeerEnemy* row) { return row->texts[8] == key; });
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_PeerEnemyCopyIf);

}  // namespace

BENCHMARK_MAIN();