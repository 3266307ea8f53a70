// The player's progress managers on the full master tables, each against its peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterGroupManager.h"
#include "Game/Player/EnemyUnitModel.h"
#include "Game/Player/Stages/StageRunManager.h"

// --- Group runs ------------------------------------------------------------------------------------
// A group run of 50 catalogue entries with five enemies each, started for the open character group
// and built entry after entry (each line-up drawn from the 6-row spawn pool, one count draw and
// five weighted picks, every enemy made from its row), against making the same 250 enemy models
// directly from their ids. Goal: at most 2x the peer.
namespace
{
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
BENCHMARK(BM_GroupRunOf50Entries)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_Direct250EnemyModels)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"ProgressBenchmark"};
    setup.prepare = &PrepareGroupRun;
    return RunGameBenchmarks(argc, argv, setup);
}
