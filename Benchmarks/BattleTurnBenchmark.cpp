// The unit action machine's benchmark against its peer measured in the same run:
// - one automatic unit turn on the 7 x 7 fixture grid with two blocked cells (turn start, the
//   decision and the combat decision, the approach's route to the cell beside the opponent and
//   the walk along it, arrival, the strike's hit, settling and the end of the turn), its routine
//   stepped frame by frame by a play controller that does nothing else, against the route search
//   alone for the same start and goal (the breadth-first finder over the same grid and blocked
//   cells); goal: at most 2x. The strike's hit alone is measured beside them (the turn over it is
//   a ratio of its own), which tells how much of the turn is the calculator's work.
// Repetitions interleave at random so that both sides of the pair see the same load.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/CellAction.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace Game
{
// The play controller of the turns: it hosts the routine, keeps world positions in the units' move
// targets over a full grid of tiles, and strikes with the damage skill's hit; the rest is empty.
class TurnBenchStage final : public System::Object, public IActionStage
{
public:
    System::Collections::IEnumerator* routine = nullptr;
    UnitActionMachine* machine = nullptr;
    int64_t struck = 0;

    void StartRoutine(System::Collections::IEnumerator* r) override { routine = r; }
    void StopRoutine(System::Collections::IEnumerator*) override { routine = nullptr; }
    float GetFrameTime() override { return 1.0f; }
    bool IsBattleRunning() override { return true; }
    bool IsSpecialActionActive() override { return false; }
    bool IsEventReady() override { return true; }
    bool TakesUnit(BattleUnit*) override { return false; }
    bool GetRecordFlag() override { return false; }
    bool ShowsSkippedTurn() override { return false; }
    void ShowSkippedTurnMessage(BattleUnit*) override {}
    void ApplyCellHazard(BattleUnit*) override {}
    void RefreshBlockedCells(BattleUnit* unit) override
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        machine->SetBlockedCells(list->GetAllies(unit), list->GetOpponents(unit), nullptr);
    }
    void BuildActionEntries(BattleUnit*, bool) override {}
    void UpdateUnitPanel(BattleUnit*) override {}
    void DrawActionEntries(BattleUnit*) override {}
    void HideCommandMenus() override {}
    bool TryStartSpecialActivation(BattleUnit*) override { return false; }
    void ContinueSpecialActivation(BattleUnit*) override {}
    void Strike(BattleUnit* unit) override
    {
        BattleUnit* target = unit->Partner;
        struck += DamageSkill::ComputeHit(unit, target, 1, GridCell::GridDistance(unit->get_Cell(), target->get_Cell()));
    }
    void EndUnitTurn(BattleUnit*) override {}
    bool HasTile(GridCell cell) override { return cell.x >= 0 && cell.y >= 0 && cell.x < 7 && cell.y < 7; }
    Vector3f GetTileTop(GridCell cell) override { return Vector3f(float(cell.x), 0.0f, float(cell.y)); }
    Vector3f GetCellPosition(GridCell cell) override { return Vector3f(float(cell.x), 0.0f, float(cell.y)); }
    Vector3f GetUnitPosition(BattleUnit* unit) override { return unit->moveTarget; }
    void SetUnitPosition(BattleUnit* unit, Vector3f position, float) override { unit->moveTarget = position; }
    void FaceTowards(BattleUnit*, Vector3f) override {}
    int32_t GetAnimationState(BattleUnit*) override { return 0; }
    bool IsWalkHeld(BattleUnit*) override { return false; }
    void SetMoving(BattleUnit*, bool, bool) override {}
    void PlayDefaultState(BattleUnit*) override {}
    bool IsAnimationSettled(BattleUnit*) override { return true; }
    System::Object* GetTileEvent(GridCell, int32_t&) override { return nullptr; }
    void SetPendingTileEvent(int32_t, int32_t, GridCell, System::Object*) override {}
    void StartTileEvent(BattleUnit*) override {}
    void ShowCommandBanner(BattleCommand*) override {}
    void StartCommand(BattleCommand*) override {}
    bool IsFocusedUnit(BattleUnit*) override { return true; }
    void RefocusView() override {}
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TurnBenchStage, System::Object, CV_INTERFACES(IActionStage), CV_NONSERIALIZED(routine, machine, struck));
};
}  // namespace Game

namespace
{
using namespace Game;

constexpr GridCell kStart{1, 1}, kGoal{1, 3}, kOpponentCell{1, 4};

struct TurnFixture
{
    GridRouteFinder grid{7, 7};
    TurnBenchStage* stage = nullptr;
    BattleUnit* unit = nullptr;
    BattleUnit* opponent = nullptr;
    CellAction* entry = nullptr;
    cv::Array<GridCell>* path = nullptr;
    cv::List<GridCell>* blocked = nullptr;
};

// In static storage, where the collector sees the objects it holds.
TurnFixture g_TurnFixture;

TurnFixture& Fixture()
{
    static TurnFixture* fixture = [] {
        TurnFixture* f = &g_TurnFixture;
        f->grid.Block({2, 3});
        f->grid.Block({3, 3});
        RouteSearch::SetPathFinder(&f->grid);
        f->stage = cv::New<TurnBenchStage>();
        f->stage->machine = UnitActionMachine::Make(f->stage);
        BattleUnitList* list = BattleUnitList::get_Instance();
        f->unit = list->Add(CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0), 0, kStart);
        f->opponent = cv::New<BattleUnit>();
        f->opponent->SetController(cv::New<EnemyUnitModel>(int64_t{21}, 420513));
        f->opponent->IsEnemy = true;
        f->opponent->set_CellRaw(kOpponentCell);
        list->EngageEnemy(f->opponent);
        for (BattleUnit* u : {f->unit, f->opponent})
        {
            u->AreaCode = 2;
            u->KeepSequenceEntry = true;
            u->stats.RefreshStats();
            u->Actions = cv::New<cv::List<CellAction*>>();
        }
        // The cell beside the opponent lists it: arriving there, the unit strikes.
        f->entry = CellAction::Make(kGoal, 7);
        f->entry->AddTarget(f->opponent);
        f->unit->Actions->Add(f->entry);
        f->path = cv::Array<GridCell>::New(100);
        f->blocked = cv::New<cv::List<GridCell>>();
        f->blocked->Add(kOpponentCell);
        return f;
    }();
    return *fixture;
}

void BM_AutomaticTurn(benchmark::State& state)
{
    TurnFixture& f = Fixture();
    UnitActionMachine* machine = f.stage->machine;
    for (auto _ : state)
    {
        f.unit->SetCell(kStart);
        f.unit->moveTarget = Vector3f(float(kStart.x), 0.0f, float(kStart.y));
        f.entry->Reset();
        // Each turn strikes a defender whose calculator holds no earlier hit, as in a battle's
        // first turns: a history kept across millions of iterations measured the collector
        // marking it, not the turn.
        f.opponent->Calculator->history->Clear();
        machine->StartTurn(f.unit, 0, true);
        while (f.stage->routine != nullptr)
            if (!f.stage->routine->MoveNext())
                f.stage->routine = nullptr;
        benchmark::DoNotOptimize(f.unit->get_Cell());
    }
    if (f.unit->get_Cell() != kGoal || f.stage->struck == 0)
        state.SkipWithError("the turn did not walk to the opponent and strike");
}
BENCHMARK(BM_AutomaticTurn)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RouteSearchAlone(benchmark::State& state)
{
    TurnFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteSearch::FindPath(f.path, kStart, kGoal, true, true, f.blocked, 100, true));
}
BENCHMARK(BM_RouteSearchAlone)->Repetitions(9)->ReportAggregatesOnly(true);

// The strike's hit alone, as the turn makes it on arrival (the attacker's and the defender's
// records, the calculator's result kept): the share of the turn that the route search leaves out.
void BM_StrikeAlone(benchmark::State& state)
{
    TurnFixture& f = Fixture();
    f.unit->SetCell(kGoal);
    const int32_t distance = GridCell::GridDistance(kGoal, kOpponentCell);
    for (auto _ : state)
    {
        f.opponent->Calculator->history->Clear();
        benchmark::DoNotOptimize(DamageSkill::ComputeHit(f.unit, f.opponent, 1, distance));
    }
}
BENCHMARK(BM_StrikeAlone)->Repetitions(9)->ReportAggregatesOnly(true);

void RegisterBenchmarkClasses(cv::Image* image)
{
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<TurnBenchStage>(image);
}

int RunPairs(int argc, char** argv)
{
    return RunInterleavedComparisons("BattleTurnBenchmark", argc, argv, {{"BM_AutomaticTurn", "BM_RouteSearchAlone"}, {"BM_AutomaticTurn", "BM_StrikeAlone"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"BattleTurnBenchmark", &RegisterBenchmarkClasses, nullptr, nullptr, &RunPairs});
}
