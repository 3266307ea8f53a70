// The area run's draws on the full master tables, each against its peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Profile/UserProfile.h"

// --- Enemy picks -----------------------------------------------------------------------------------
// StageEnemyManager::PickEnemies over the 3,119 rows of the spawn pool table (one pool of 82 rows,
// 16 to 18 picks, as a stage of the last area asks) against a bare loop over a std::vector of the
// same rows with the same ordinal key comparison, the same weighted picks from the same generator
// and the enemy rows found in a std::unordered_map. Goal: at most 2x the peer.
namespace
{
constexpr char kPoolKey[] = "spawn_high_05";
constexpr int32_t kPicksMin = 16, kPicksMax = 18;

// A fixed generator, so both sides draw the same counts and picks.
class LcgSource final : public Game::RandomSource
{
public:
    uint64_t state = 88172645463325252ull;
    double NextDouble() override { return static_cast<double>(Step() >> 11) * (1.0 / 9007199254740992.0); }
    int32_t Next(int32_t low, int32_t high) override
    {
        return low + static_cast<int32_t>((Step() >> 33) % static_cast<uint64_t>(int64_t(high) - low));
    }

private:
    uint64_t Step()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    }
};
LcgSource gSource;

struct PlainPoolRow
{
    std::u16string poolKey;
    int32_t weight, enemyId;
};

void BM_PickEnemies3119(benchmark::State& state)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    if (data->get_EnemySpawnPoolTable()->Count() != 3119)
        state.SkipWithError("the spawn pool table does not hold its 3,119 rows");
    const cv::Str key(kPoolKey);
    Game::RandomUtil::SetSource(&gSource);
    int64_t picked = 0;
    for (auto _ : state)
    {
        cv::List<Game::EnemyRecord*>* enemies = Game::StageEnemyManager::PickEnemies(key, kPicksMin, kPicksMax);
        picked += enemies->get_Count();
        benchmark::DoNotOptimize(enemies);
    }
    Game::RandomUtil::SetSource(nullptr);
    state.counters["picks"] = benchmark::Counter(static_cast<double>(picked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PickEnemies3119)->Unit(benchmark::kMicrosecond);

void BM_PlainVectorPicks3119(benchmark::State& state)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    std::vector<PlainPoolRow> rows;
    for (Game::EnemySpawnPoolRecord* row : *data->get_EnemySpawnPoolTable()->GetAll())
        rows.push_back({std::u16string(row->poolKey.Chars(), size_t(row->poolKey.Length())), row->weight, row->enemyId});
    std::unordered_map<int32_t, const Game::EnemyRecord*> enemiesById;
    for (Game::EnemyRecord* row : *data->get_EnemyTable()->GetAll())
        enemiesById.emplace(row->id, row);
    const std::u16string key(std::begin(kPoolKey), std::end(kPoolKey) - 1);
    Game::RandomUtil::SetSource(&gSource);
    int64_t picked = 0;
    std::vector<const PlainPoolRow*> matches;
    std::vector<const Game::EnemyRecord*> enemies;
    for (auto _ : state)
    {
        matches.clear();
        enemies.clear();
        int64_t total = 0;
        for (const PlainPoolRow& row : rows)
            if (row.poolKey == key)
            {
                matches.push_back(&row);
                total += row.weight;
            }
        const int32_t count = Game::RandomUtil::Range(kPicksMin, kPicksMax + 1);
        for (int32_t i = 0; i < count && total > 0; ++i)
        {
            const int32_t r = Game::RandomUtil::Range(0, static_cast<int32_t>(total));
            int64_t sum = 0;
            for (const PlainPoolRow* match : matches)
                if (match->weight != 0 && r < (sum += match->weight))
                {
                    enemies.push_back(enemiesById.at(match->enemyId));
                    break;
                }
        }
        picked += static_cast<int64_t>(enemies.size());
        benchmark::DoNotOptimize(enemies.data());
    }
    Game::RandomUtil::SetSource(nullptr);
    state.counters["picks"] = benchmark::Counter(static_cast<double>(picked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainVectorPicks3119)->Unit(benchmark::kMicrosecond);
}  // namespace
// --- end of the enemy picks --------------------------------------------------------------------

// --- Starting a run ------------------------------------------------------------------------------
// Starting an area run on the full stage and enemy tables with a fixed seed: the area's stages
// gathered, the rule and extra stage drawn and inserted, a map and a special enemy per position,
// the rule's own rolls, then the first position's objects and enemies with every save a start
// makes (the run's progress, the object states, the enemy placements, through the encrypted
// preference store in memory). Area 12 (a main area with a rule stop and an extra stage) and area
// 100 (the longest run). A start from the restored saved run is measured beside them.
namespace
{
void Prepare()
{
    Game::MasterDataRegistry::get_Instance();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->SetModeCode(1);
}

void BM_StartAreaRun(benchmark::State& state)
{
    const int32_t area = static_cast<int32_t>(state.range(0));
    Game::AreaRunManager* runs = Game::AreaRunManager::get_Instance();
    Game::SeededRandomSource source(20261218);
    Game::RandomUtil::SetSource(&source);
    int64_t positions = 0;
    for (auto _ : state)
    {
        if (!runs->StartAt(area, 1, true))
            state.SkipWithError("the run does not start");
        positions += runs->GetPositionCount();
    }
    Game::RandomUtil::SetSource(nullptr);
    state.counters["positions"] = benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartAreaRun)->Arg(12)->Arg(100)->Unit(benchmark::kMicrosecond);

// The saved run read back at start-up (progress, rule, objects and enemies restored).
void BM_LoadAreaRun(benchmark::State& state)
{
    Game::AreaRunManager* runs = Game::AreaRunManager::get_Instance();
    Game::SeededRandomSource source(20261218);
    Game::RandomUtil::SetSource(&source);
    if (!runs->StartAt(12, 1, true))
        state.SkipWithError("the run does not start");
    for (auto _ : state)
        if (!runs->LoadRun())
            state.SkipWithError("the run does not load");
    Game::RandomUtil::SetSource(nullptr);
}
BENCHMARK(BM_LoadAreaRun)->Unit(benchmark::kMicrosecond);
}  // namespace


int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"AreaRunBenchmark"};
    setup.prepare = &Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
