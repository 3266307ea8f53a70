// The player's progress managers, each against its peer measured in the same run:
// - loading the progress of 2,000 character groups (answer 1228: a fresh map by group id, then the
//   completion check of each record; a quarter of them completed, so their bonus is granted on the
//   first load and found granted on every later one) against building a cv::Dictionary of the same
//   2,000 records by group id; goal: at most 2x.
// Repetitions are interleaved at random and the ratio of the medians printed at the end
// (Benchmarks/InterleavedComparison.h).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/InterleavedComparison.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterGroupManager.h"
#include "Game/UI/GameClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
constexpr int32_t kGroupRecords = 2000;

// The whole game assembly: the group records are the transport's classes.
void RegisterProgressAssembly(cv::Image* image) { Game::RegisterGameAssembly(image); }
// The engine's vector classes first: the game's classes hold fields of them.
constexpr cv::ModuleEntry kProgressModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                                {"Game.dll", "Game", &RegisterProgressAssembly}};

void StartProgressRuntime()
{
    static const bool started = [] {
        cv::SetModules(kProgressModules, 2);
        cv::Initialize("Progress Benchmark");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("Game.dll");
        Game::MasterDataRegistry::get_Instance();
        return true;
    }();
    (void)started;
}

// The group records of one answer: the table's groups first, then ids past them; every fourth
// completed. Kept alive by a strong handle for the whole run.
cv::List<Game::Response1228Entry*>* GroupRecords()
{
    static cv::List<Game::Response1228Entry*>* const records = [] {
        StartProgressRuntime();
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

void RegisterLoadProgressBenchmarks()
{
    benchmark::RegisterBenchmark("BM_LoadGroupProgress2000", &BM_LoadGroupProgress2000)
        ->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_DictionaryOfGroupRecords2000", &BM_DictionaryOfGroupRecords2000)
        ->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}
}  // namespace

int main(int argc, char** argv)
{
    RegisterLoadProgressBenchmarks();
    return RunInterleavedComparisons("ProgressBenchmark", argc, argv,
                                     {{"BM_LoadGroupProgress2000", "BM_DictionaryOfGroupRecords2000"}});
}
