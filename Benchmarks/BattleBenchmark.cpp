// The play controller's battle actions and hits against their peers measured in the same run:
// - the reach and strike cells of a range-5 unit in the middle of the 60 x 60 field (the square of
//   10 around it walked, every free cell a record with its kind and grid distance, an opponent's
//   cell left out, the strike cells listing the opponent) against a plain breadth-first flood of
//   the same cells over a std::array grid (kinds, distances and the strike marks in place); goal:
//   at most 2x;
// - one ResolveAction with its messages and effects (the records, the calculator, the events, the
//   incoming modifier, the shields, the hit points, the number to the field messages' hook, the
//   hit effect moved and played, its one pooled instance) on a target whose hit points are put back
//   each time, against reading the target's hit points; goal: under 50 us a resolution (absolute,
//   the peer only gives the run's scale).
// Repetitions interleave at random so that both sides of a pair see the same load.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace
{
using namespace Game;

constexpr GridCell kUnitCell{30, 30}, kOpponentCell{33, 31};
constexpr int32_t kReach = 5;

struct BattleFixture
{
    PlayController* controller = nullptr;
    BattleUnit* unit = nullptr;
    BattleUnit* opponent = nullptr;
    int64_t numbers = 0;
};

// In static storage, where the collector sees the objects it holds.
BattleFixture g_BattleFixture;

BattleFixture& Fixture()
{
    static BattleFixture* fixture = [] {
        BattleFixture* f = &g_BattleFixture;
        f->controller = cv::New<PlayController>();
        f->controller->battleMode = true;
        BattleUnitList* list = BattleUnitList::get_Instance();
        f->unit = list->Add(CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0), 0, kUnitCell);
        f->unit->reach = kReach;
        f->opponent = cv::New<BattleUnit>();
        f->opponent->SetController(cv::New<EnemyUnitModel>(int64_t{21}, 420513));
        f->opponent->IsEnemy = true;
        f->opponent->side = BattleUnit::kOpposingSide;
        f->opponent->set_CellRaw(kOpponentCell);
        list->EngageEnemy(f->opponent);
        for (BattleUnit* u : {f->unit, f->opponent})
            u->stats.RefreshStats();
        f->unit->MovePoints = 2;
        PlayActionLink link;
        link.showNumber = [](BattleUnit*, int32_t amount, int32_t, Vector3f) { g_BattleFixture.numbers += amount; };
        PlayActionLink::Set(link);
        return f;
    }();
    return *fixture;
}

void BM_ReachAndStrikeCells(benchmark::State& state)
{
    BattleFixture& f = Fixture();
    for (auto _ : state)
    {
        f.controller->actions.BuildMoveTargets(f.unit, true);
        benchmark::DoNotOptimize(f.unit->Actions->get_Count());
    }
    int32_t strikes = 0;
    for (CellAction* record : *f.unit->Actions)
        strikes += record->kind == CellAction::kStrike ? 1 : 0;
    if (f.unit->Actions->get_Count() != 21 * 21 - 1 || strikes == 0)
        state.SkipWithError("the records are not the square of 10 less the opponent's cell with strike cells");
}
BENCHMARK(BM_ReachAndStrikeCells)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: a breadth-first flood of the same square over the field's grid, with the same kinds,
// distances and strike marks written into plain arrays.
struct PlainCell
{
    int8_t kind;
    int8_t distance;
    bool strike;
};
std::array<PlainCell, 3600> g_PlainCells;
std::array<int16_t, 3600> g_Queue;

void BM_PlainFlood(benchmark::State& state)
{
    const int32_t range = kReach * 2;
    for (auto _ : state)
    {
        g_PlainCells.fill(PlainCell{0, -1, false});
        int32_t head = 0, tail = 0;
        const int32_t start = kUnitCell.x * 60 + kUnitCell.y;
        g_PlainCells[start] = PlainCell{7, 0, false};
        g_Queue[tail++] = int16_t(start);
        int32_t count = 1;
        while (head < tail)
        {
            const int32_t at = g_Queue[head++];
            const int32_t x = at / 60, y = at % 60;
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= 60 || ny >= 60)
                        continue;
                    const int32_t cell = nx * 60 + ny;
                    if (g_PlainCells[cell].distance >= 0)
                        continue;
                    const int32_t distance = std::max(std::abs(nx - kUnitCell.x), std::abs(ny - kUnitCell.y));
                    if (distance > range)
                        continue;
                    const bool blocked = nx == kOpponentCell.x && ny == kOpponentCell.y;
                    const int32_t manhattan = std::abs(nx - kUnitCell.x) + std::abs(ny - kUnitCell.y);
                    g_PlainCells[cell] = PlainCell{int8_t(blocked ? 0 : manhattan < 2 ? 7 : 5), int8_t(distance), false};
                    if (!blocked)
                    {
                        ++count;
                        if (std::max(std::abs(nx - kOpponentCell.x), std::abs(ny - kOpponentCell.y)) <= kReach)
                            g_PlainCells[cell].strike = true;
                    }
                    g_Queue[tail++] = int16_t(cell);
                }
        }
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(g_PlainCells.data());
    }
}
BENCHMARK(BM_PlainFlood)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ResolveAction(benchmark::State& state)
{
    BattleFixture& f = Fixture();
    IUnitController* target = f.opponent->get_Controller();
    const int32_t hp = target->GetMaxHp();
    for (auto _ : state)
    {
        target->SetHp(hp);
        f.controller->ResolveAction(f.unit, f.opponent, 1, 0, 0);
        f.opponent->Calculator->history->Clear();
    }
    if (f.numbers == 0)
        state.SkipWithError("no damage number was shown");
}
BENCHMARK(BM_ResolveAction)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadHitPoints(benchmark::State& state)
{
    BattleFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.opponent->GetHp());
}
BENCHMARK(BM_ReadHitPoints)->Repetitions(9)->ReportAggregatesOnly(true);

int RunPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("BattleBenchmark", argc, argv,
                                     {{"BM_ReachAndStrikeCells", "BM_PlainFlood"}, {"BM_ResolveAction", "BM_ReadHitPoints"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"BattleBenchmark", nullptr, nullptr, nullptr, &RunPairs});
}
