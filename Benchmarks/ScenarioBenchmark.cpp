// The scenario player's and the battle talks' benchmarks against their peers in the same run:
// - loading a 500-row scenario (SceneObjectController::BuildCommands: a command object a row of
//   its keyword's class, consecutive lines one talk, the stored step written) and cutting it into
//   batches (every command up to the next waited-for one, as a run starts them), against a plain
//   loop grouping the same rows by keyword and delay over a std::vector; goal: at most 3x.
// - BattleTalkManager::Select over 100 talks on its longest way to false (100 pending one-time
//   talks whose condition fails, then a weighted pick over weights that are all 0), which must make
//   no managed allocation (the managed bytes made during it are a counter and must be 0); goal:
//   under 20 us a call. Its peer is the same scan over plain arrays.
// Repetitions interleave at random so that both sides of a pair see the same load.
#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/BattleTalk/BattleTalk.h"
#include "Game/UI/Scenario/SceneObjectController.h"

namespace
{
using Game::SceneObjectController;

constexpr int32_t kRows = 500;
constexpr int32_t kFirstId = 990001;
constexpr int32_t kTalks = 100;

// A row of the benchmark's scenario: its keyword index (-1: a line) and delay in hundredths. Three
// lines, a marker not waited for, a motion, a camera focus: the shape of the shipped chapters.
struct BenchRow
{
    int32_t kind;
    int32_t wait;
};

const std::vector<BenchRow>& Rows()
{
    static const std::vector<BenchRow> rows = [] {
        std::vector<BenchRow> made;
        const BenchRow cycle[] = {{-1, 50}, {-1, 50}, {-1, 50}, {4, -1}, {2, 50}, {5, 0}};
        for (int32_t i = 0; i < kRows; ++i)
            made.push_back(cycle[i % 6]);
        return made;
    }();
    return rows;
}

void AddBenchScenario()
{
    auto* steps = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
    const cv::Str none = cv::EmptyString();
    for (int32_t i = 0; i < kRows; ++i)
    {
        const BenchRow& r = Rows()[static_cast<size_t>(i)];
        const cv::Str command = r.kind >= 0 ? cv::Str(const_cast<System::String*>(Game::MasterTexts::kScenarioCommands[r.kind]))
                                            : cv::Str("speaker");
        steps->AddRow(kFirstId + i, kFirstId + i, 1, i, i + 1, r.wait, cv::Str("scene_bench"), command, none,
                      cv::Str("hero"), cv::Str("left"), none, none, none, none, 22);
    }
}

SceneObjectController* Player()
{
    static SceneObjectController* player = [] {
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        SceneObjectController::SetProgress(0);
        AddBenchScenario();
        return SceneObjectController::get_Instance();
    }();
    return player;
}

void BM_LoadAndBatchScenario500(benchmark::State& state)
{
    SceneObjectController* player = Player();
    int32_t batches = 0;
    for (auto _ : state)
    {
        player->BuildCommands(kFirstId, cv::Str("scene_bench"));
        batches = 0;
        for (int32_t i = 0; i < player->CommandCount(); ++i)
            if (player->CommandAt(i)->IsWaitedFor())
                ++batches;
        benchmark::DoNotOptimize(batches);
    }
    state.counters["commands"] = player->CommandCount();
    state.counters["batches"] = batches;
}
BENCHMARK(BM_LoadAndBatchScenario500)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same rows as plain records, grouped into talks and commands by keyword and cut
// into batches by delay.
void BM_PlainGroupScenario500(benchmark::State& state)
{
    struct Group
    {
        int32_t kind, first, lines;
        bool waited;
    };
    const std::vector<BenchRow>& rows = Rows();
    std::vector<Group> groups;
    int32_t batches = 0;
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        groups.clear();
        groups.shrink_to_fit();
        for (int32_t i = 0; i < kRows; ++i)
        {
            const BenchRow& r = rows[static_cast<size_t>(i)];
            if (r.kind < 0 && !groups.empty() && groups.back().kind < 0)
                ++groups.back().lines;
            else
                groups.push_back(Group{r.kind, kFirstId + i, 1, r.wait >= 0});
        }
        batches = 0;
        for (const Group& g : groups)
            batches += g.waited ? 1 : 0;
        benchmark::DoNotOptimize(batches);
    }
    state.counters["commands"] = static_cast<double>(groups.size());
    state.counters["batches"] = batches;
}
BENCHMARK(BM_PlainGroupScenario500)->Repetitions(9)->ReportAggregatesOnly(true);

// 100 talks from the shipped rows (cycled), each one-time and pending, its condition one that
// fails (four battle units wanted, none stand), every weight 0.
Game::BattleTalkManager* Talks()
{
    static Game::BattleTalkManager* manager = [] {
        auto* made = cv::New<Game::BattleTalkManager>();
        made->Init(false);
        made->entries->Clear();
        made->weightsA->Clear();
        made->weightsB->Clear();
        made->pending = cv::New<cv::List<Game::BattleTalkEntry*>>();
        cv::List<Game::StageTextRecord*>* rows = Game::MasterDataRegistry::get_Instance()->get_StageTextTable()->GetAll();
        for (int32_t i = 0; i < kTalks; ++i)
        {
            auto* entry = cv::New<Game::BattleTalkEntry>();
            Game::StageTextRecord* row = rows->get_Item(i % rows->get_Count());
            entry->Init(row);
            entry->once = true;
            entry->condition = Game::BattleTalkCondition::Make(1, row);
            entry->condition->minUnits = 4;
            entry->weightA = entry->weightB = 0;
            made->entries->Add(entry);
            made->pending->Add(entry);
            made->weightsA->Add(0);
            made->weightsB->Add(0);
        }
        made->chancePercent = 100;
        return made;
    }();
    return manager;
}

void BM_SelectOverHundredTalks(benchmark::State& state)
{
    Game::BattleTalkManager* manager = Talks();
    bool chosen = false;
    const size_t managedBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        chosen = manager->Select(true);
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["managed_bytes"] = static_cast<double>(GC_get_total_bytes() - managedBefore);
    if (chosen)
        state.SkipWithError("a talk was chosen: the fixture's conditions should all fail");
    else if (GC_get_total_bytes() != managedBefore)
        state.SkipWithError("Select allocated on its way to false");
}
BENCHMARK(BM_SelectOverHundredTalks)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the pending scan and the weights' sum over plain arrays.
void BM_PlainSelectScan(benchmark::State& state)
{
    std::vector<int32_t> minUnits(kTalks, 4), weights(kTalks, 0);
    const int32_t standing = 0;
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        int32_t found = -1;
        for (int32_t i = 0; i < kTalks && found < 0; ++i)
            if (standing >= minUnits[static_cast<size_t>(i)])
                found = i;
        int32_t total = 0;
        for (int32_t w : weights)
            total += w;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainSelectScan)->Repetitions(9)->ReportAggregatesOnly(true);

void RegisterScenarioBenchmarkClasses(cv::Image* image) { Game::RegisterGameAssembly(image); }

int RunScenarioPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("ScenarioBenchmark", argc, argv,
                                     {{"BM_LoadAndBatchScenario500", "BM_PlainGroupScenario500"},
                                      {"BM_SelectOverHundredTalks", "BM_PlainSelectScan"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv,
                             {"ScenarioBenchmark", &RegisterScenarioBenchmarkClasses, nullptr, nullptr, &RunScenarioPairs});
}
