// The player's progress managers on the full master tables, each against its peer in the same run:
// - a group run of 50 catalogue entries with five enemies each, started for the open character
//   group and built entry after entry (each line-up drawn from the 6-row spawn pool, one count draw
//   and five weighted picks, every enemy made from its row), against making the same 250 enemy
//   models directly from their ids; goal: at most 2x.
// - loading the progress of 2,000 character groups (answer 1228: a fresh map by group id, then the
//   completion check of each record; a quarter of them completed, so their bonus is granted on the
//   first load and found granted on every later one) against building a cv::Dictionary of the same
//   2,000 records by group id; goal: at most 2x.
// Repetitions are interleaved at random and the ratio of the medians printed at the end
// (Benchmarks/InterleavedComparison.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
// --- Group runs ------------------------------------------------------------------------------------
constexpr int32_t kRunEntries = 50;
constexpr int32_t kEnemiesPerEntry = 5;
constexpr int32_t kRunGroup = 690001;
// A grade no compiled-in entry has, so that the run holds the 50 entries added here alone.
constexpr int32_t kRunGrade = 77;
constexpr char kRunKey[] = "progress_bench";

void PrepareGroupRun()
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    Game::EntryCatalogTable* catalog = data->get_EntryCatalogTable();
    for (int32_t i = 0; i < kRunEntries; ++i)
    {
        auto* row = cv::New<Game::EntryCatalogRecord>();
        row->id = 690900 + i;
        row->no = 9000 + i;
        row->entryKey = cv::Str("entry_progress_bench");
        row->grade = kRunGrade;
        row->groupKey = cv::Str(kRunKey);
        row->step = i + 1;
        row->enemyPoolKey = cv::Str("spawn_grade_1");
        row->enemyCount = kEnemiesPerEntry;
        row->bossPoolKey = cv::Str("boss_g1_g1");
        row->hasBoss = 0;
        catalog->Add(row->id, 0, row->no, row);
    }
    Game::CharacterGroupRecord* group = data->get_CharacterGroupTable()->Get(kRunGroup);
    group->level = kRunGrade;
    group->value3 = 150;
    Game::CharacterGroupManager::get_Instance()->BeginGroup(kRunGroup);
}

// The whole run: the start builds the first line-up, each advance the next one's.
bool BuildGroupRun(Game::StageRunManager* run)
{
    if (!run->StartForGroup(cv::Str(kRunKey)))
        return false;
    for (int32_t i = 1; i < kRunEntries; ++i)
    {
        run->Advance();
        if (!run->BuildEnemies(run->Context))
            return false;
    }
    return run->Enemies->get_Count() == kRunEntries * kEnemiesPerEntry;
}

void BM_GroupRunOf50Entries(benchmark::State& state)
{
    Game::StageRunManager* run = Game::StageRunManager::get_Instance();
    Game::SeededRandomSource source(20261231);
    Game::RandomUtil::SetSource(&source);
    for (auto _ : state)
    {
        if (!BuildGroupRun(run))
            state.SkipWithError("the group run does not build its 250 enemies");
        benchmark::DoNotOptimize(run->Enemies);
    }
    Game::RandomUtil::SetSource(nullptr);
}
BENCHMARK(BM_GroupRunOf50Entries)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Direct250EnemyModels(benchmark::State& state)
{
    // The ids one run draws, made into models without the run.
    Game::StageRunManager* run = Game::StageRunManager::get_Instance();
    Game::SeededRandomSource source(20261231);
    Game::RandomUtil::SetSource(&source);
    if (!BuildGroupRun(run))
        state.SkipWithError("the group run does not build its 250 enemies");
    Game::RandomUtil::SetSource(nullptr);
    std::vector<int32_t> ids;
    for (Game::EnemyUnitModel* enemy : *run->Enemies)
        ids.push_back(enemy->state->enemyId);
    auto* models = cv::New<cv::List<Game::EnemyUnitModel*>>();
    for (auto _ : state)
    {
        models->Clear();
        for (int32_t id : ids)
            models->Add(Game::EnemyUnitModel::Create(0, id));
        benchmark::DoNotOptimize(models);
    }
}
BENCHMARK(BM_Direct250EnemyModels)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// --- Group progress loads ---------------------------------------------------------------------------
constexpr int32_t kGroupRecords = 2000;

// The group records of one answer: the table's groups first, then ids past them; every fourth
// completed. Kept alive by a strong handle for the whole run.
cv::List<Game::Response1228Entry*>* GroupRecords()
{
    static cv::List<Game::Response1228Entry*>* const records = [] {
        auto* list = cv::New<cv::List<Game::Response1228Entry*>>();
        cv::NewStrongHandle(cv::ObjectOf(list));
        auto* table = Game::MasterDataRegistry::get_Instance()->get_CharacterGroupTable();
        for (int32_t i = 0; i < kGroupRecords; ++i)
        {
            auto* record = cv::New<Game::Response1228Entry>();
            record->InstanceId = int64_t{i} + 1;
            record->MasterId = i < table->Count() ? table->GetAt(i)->id : 900000 + i;
            record->State = i % 4 == 0 ? Game::CharacterGroupManager::kCompletedState : 1;
            record->Count = i % 5;
            list->Add(record);
        }
        return list;
    }();
    return records;
}

void BM_LoadGroupProgress2000(benchmark::State& state)
{
    cv::List<Game::Response1228Entry*>* records = GroupRecords();
    Game::CharacterGroupManager* groups = Game::CharacterGroupManager::get_Instance();
    for (auto _ : state)
    {
        groups->LoadProgress(records);
        benchmark::DoNotOptimize(groups->progress);
    }
    if (groups->progress->get_Count() != kGroupRecords)
        state.SkipWithError("the progress lost records");
    state.SetItemsProcessed(state.iterations() * kGroupRecords);
}
BENCHMARK(BM_LoadGroupProgress2000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DictionaryOfGroupRecords2000(benchmark::State& state)
{
    cv::List<Game::Response1228Entry*>* records = GroupRecords();
    for (auto _ : state)
    {
        auto* map = cv::New<cv::Dictionary<int32_t, Game::Response1228Entry*>>();
        for (Game::Response1228Entry* record : *records)
            map->set_Item(record->MasterId, record);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * kGroupRecords);
}
BENCHMARK(BM_DictionaryOfGroupRecords2000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunProgressComparisons(int argc, char** argv)
{
    return RunInterleavedComparisons("ProgressBenchmark", argc, argv,
                                     {{"BM_GroupRunOf50Entries", "BM_Direct250EnemyModels"},
                                      {"BM_LoadGroupProgress2000", "BM_DictionaryOfGroupRecords2000"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"ProgressBenchmark"};
    setup.prepare = &PrepareGroupRun;
    setup.run = &RunProgressComparisons;
    return RunGameBenchmarks(argc, argv, setup);
}
