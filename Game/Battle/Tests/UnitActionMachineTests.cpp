// The unit action machine over a test play controller: the routine (one update a frame, one
// routine at a time, the end of the turn), the re-entry guard, a whole automatic turn, the turn
// start's kinds, the decisions' searches and waits, the walk's route cut, the settle bound, the
// battle commands and the overlay's fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Flow/TileOverlay.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestActionStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::ActionStageRecord;
using GameTests::TestActionStage;
using GameTests::TestUnitController;

class UnitActionMachineTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
        stage = cv::New<TestActionStage>();
        stage->record = &record;
        stage->eventReady = true;
        machine = UnitActionMachine::Make(stage);
        stage->machine = machine;
        stage->refreshBlocked = [](System::Object* owner, BattleUnit* unit) {
            auto* m = static_cast<UnitActionMachine*>(owner);
            BattleUnitList* list = BattleUnitList::get_Instance();
            m->SetBlockedCells(list->GetAllies(unit), list->GetOpponents(unit), nullptr);
        };
        previousFinder = RouteSearch::GetPathFinder();
        RouteSearch::SetPathFinder(&grid);
    }
    void TearDown() override
    {
        RouteSearch::SetPathFinder(previousFinder);
        GameLog::SetSink(nullptr);
    }

    // A unit with a sequence entry of its own on the cell, on the player side or the enemy's;
    // area pattern 2 (the four cells around it).
    BattleUnit* Unit(bool enemy, GridCell cell, int32_t hp = 100)
    {
        auto* unit = cv::New<BattleUnit>();
        auto* model = TestUnitController::Make(enemy ? 2 : 1, 40 + int64_t(units.size()), hp, 100);
        model->team = enemy;
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->key = int64_t(units.size()) + 1;
        unit->AreaCode = 2;
        unit->KeepSequenceEntry = true;
        unit->sequenceEntry = cv::New<SequenceEntry>();
        unit->Actions = cv::New<cv::List<CellAction*>>();
        stage->Place(unit, cell);
        if (enemy)
            BattleUnitList::get_Instance()->EngageEnemy(unit);
        else
            BattleUnitList::get_Instance()->AddPlayerUnit(unit);
        units.push_back(unit);
        return unit;
    }
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            stage->Frame();
    }
    std::string StateText() { return Utf8(machine->DescribeCurrent()); }
    static std::string Utf8(cv::Str text) { return GameTests::Utf8(text); }

    ActionStageRecord record;
    TestActionStage* stage = nullptr;
    UnitActionMachine* machine = nullptr;
    GridRouteFinder grid{7, 7};
    IRouteFinder* previousFinder = nullptr;
    cv::ScannedVector<BattleUnit*> units;
};

TEST_F(UnitActionMachineTest, AnAutomaticTurnRunsOneStateAFrameStrikesInReachAndEnds)
{
    BattleUnit* ally = Unit(false, {1, 1});
    BattleUnit* enemy = Unit(true, {1, 2});
    machine->StartTurn(ally, 0, true);
    machine->StartTurn(ally, 0, true);  // a second start keeps the one routine
    ASSERT_EQ(stage->routines->get_Count(), 1);
    // Turn start (prepared), decision (automatic), combat (in reach), the action, then settling.
    stage->Frame();
    EXPECT_EQ(StateText(), "[] decision");
    stage->Frame();
    EXPECT_EQ(StateText(), "[] combat");
    stage->Frame();
    EXPECT_EQ(StateText(), "[] target action");
    EXPECT_EQ(ally->Partner, enemy);
    stage->Frame();
    EXPECT_EQ(StateText(), "[] settle, frames 0, waiting for ");
    EXPECT_TRUE(machine->IsBusy());
    stage->Frame();
    EXPECT_EQ(machine->get_Current(), nullptr);
    EXPECT_EQ(machine->Routine, nullptr);
    EXPECT_TRUE(ally->get_SequenceEntry()->IsDone);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"entries 1", "strike 1 2"}));
    // The next frame runs nothing.
    stage->Frame();
    EXPECT_EQ(stage->routines->get_Count(), 0);
    EXPECT_EQ(record.calls.size(), 2u);
}

TEST_F(UnitActionMachineTest, APlayerUnitsBeginHoldsTheGuardUntilItsCommand)
{
    BattleUnit* ally = Unit(false, {1, 1});
    BattleUnit* other = Unit(false, {3, 3});
    machine->SetState(nullptr);
    machine->BeginUnit(ally);
    EXPECT_TRUE(machine->get_Beginning());
    EXPECT_EQ(machine->get_Current(), machine->TurnStart);
    EXPECT_EQ(stage->routines->get_Count(), 0);
    machine->BeginUnit(other);  // held off by the guard
    EXPECT_EQ(machine->TurnStart->Unit, ally);
    machine->StartTurn(other, 0, false);  // disabled: nothing changes
    EXPECT_EQ(machine->TurnStart->Unit, ally);

    // The command walks the unit to the entry's cell.
    stage->eventReady = false;
    CellAction* entry = CellAction::Make({1, 3}, 7);
    ally->Actions->Add(entry);
    machine->CommandUnit(ally, nullptr, entry);
    EXPECT_FALSE(machine->get_Beginning());
    EXPECT_EQ(stage->routines->get_Count(), 1);
    EXPECT_EQ(machine->get_Current(), machine->Move);
    EXPECT_EQ(ally->MovePoints, 0);
    Frames(40);
    EXPECT_EQ(ally->get_Cell(), (GridCell{1, 3}));
    EXPECT_EQ(machine->get_Current(), nullptr);
    // Leaving the walk played the default state once.
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "default 1"), 1);
}

// A swap entry whose use ends the unit's turn (a place exchange ends it at once) leaves the ended
// turn alone: the command starts no walk and no routine, and the guard is free again.
TEST_F(UnitActionMachineTest, ACommandWhoseSwapEntryEndsTheTurnStartsNothingMore)
{
    BattleUnit* ally = Unit(false, {1, 1});
    machine->SetState(nullptr);
    machine->BeginUnit(ally);
    ASSERT_TRUE(machine->get_Beginning());
    std::vector<std::string> applied;
    std::function<void(BattleUnit*)> endTurn = [this](BattleUnit* owner) { machine->EndTurn(owner); };
    auto* exchange = cv::New<GameTests::ProbeAction>();
    exchange->log = &applied;
    exchange->name = cv::Str("exchange");
    exchange->then = &endTurn;
    CellAction* entry = CellAction::Make({2, 1}, CellAction::kSwap);
    entry->owner = ally;
    entry->attached = exchange;
    ally->Actions->Add(entry);
    stage->eventReady = false;
    machine->CommandUnit(ally, nullptr, entry);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(entry->kind, CellAction::kConsumed);
    EXPECT_FALSE(machine->get_Beginning());
    EXPECT_EQ(machine->get_Current(), nullptr);
    EXPECT_EQ(stage->routines->get_Count(), 0);
    EXPECT_TRUE(ally->get_SequenceEntry()->IsDone);
    Frames(5);
    EXPECT_EQ(machine->get_Current(), nullptr);
    EXPECT_EQ(ally->get_Cell(), (GridCell{1, 1}));
}

TEST_F(UnitActionMachineTest, TurnKindsOneAndSevenAndASkippingEffect)
{
    BattleUnit* ally = Unit(false, {1, 1});
    BattleUnit* enemy = Unit(true, {4, 4});
    // Kind 1 without a second target ends the turn; with one it acts on it.
    machine->StartTurn(ally, 1, true);
    stage->Frame();
    EXPECT_EQ(machine->get_Current(), nullptr);
    ally->sequenceEntry->IsDone = false;
    ally->SecondTarget = enemy;
    machine->StartTurn(ally, 1, true);
    stage->Frame();
    EXPECT_EQ(machine->get_Current(), machine->TargetAction);
    EXPECT_EQ(ally->Partner, enemy);
    machine->Reset();

    // Kind 7 waits while the frame times add up to at most 0.08 seconds.
    stage->frameTime = 0.03f;
    machine->StartTurn(ally, 7, true);
    Frames(2);
    EXPECT_EQ(machine->get_Current(), machine->TurnStart);
    stage->Frame();
    EXPECT_EQ(machine->get_Current(), nullptr);
}

TEST_F(UnitActionMachineTest, CombatSearchesKeepTheEarlierUnitOfATieAndFarCandidatesAreNone)
{
    BattleUnit* ally = Unit(false, {3, 3});
    BattleUnit* first = Unit(true, {3, 5});
    Unit(true, {5, 3});
    EXPECT_EQ(CombatDecisionState::FindCombatTarget(ally, false), first);
    EXPECT_EQ(CombatDecisionState::FindCombatTarget(ally, true), nullptr);  // none in its area

    BattleUnit* lone = Unit(false, {0, 0});
    BattleUnitList::get_Instance()->EngagedEnemies->Clear();
    auto* far = cv::New<BattleUnit>();
    far->set_CellRaw({100, 0});
    auto* candidates = cv::New<cv::List<BattleUnit*>>();
    candidates->Add(far);
    EXPECT_EQ(machine->FindTarget(lone, candidates), nullptr);
}

TEST_F(UnitActionMachineTest, DecisionsWithNothingLeftWaitAndNeverReadPastTheirLists)
{
    BattleUnit* ally = Unit(false, {3, 3});
    // No opponent and no partner: the combat decision waits with the unit ready.
    ally->Ready = false;
    machine->ToCombatDecision(ally);
    machine->CombatDecision->Update();
    EXPECT_TRUE(ally->Ready);
    EXPECT_EQ(machine->get_Current(), machine->Arrival);

    // The marker decision over a missing and an empty action list ends the turn.
    for (cv::List<CellAction*>* actions : {static_cast<cv::List<CellAction*>*>(nullptr), cv::New<cv::List<CellAction*>>()})
    {
        auto* marker = cv::New<MarkerDecisionState>();
        marker->Owner = stage;
        std::vector<std::string> done;
        marker->Done = UnitCallback::FromLambda([&done](BattleUnit*) { done.push_back("done"); });
        marker->OnMoveToCell = CellCallback::FromLambda([&done](BattleUnit*, GridCell) { done.push_back("move"); });
        ally->Actions = actions;
        marker->SetUnit(ally);
        marker->Update();
        EXPECT_EQ(done, std::vector<std::string>{"done"});
    }

    // Of two entries of kinds 11 to 30 at the same distance the marker decision takes the later.
    auto* marker = cv::New<MarkerDecisionState>();
    marker->Owner = stage;
    GridCell chosen;
    marker->OnMoveToCell = CellCallback::FromLambda([&chosen](BattleUnit*, GridCell cell) { chosen = cell; });
    ally->Actions = cv::New<cv::List<CellAction*>>();
    ally->Actions->Add(CellAction::Make({3, 5}, 12));
    ally->Actions->Add(CellAction::Make({5, 3}, 12));
    marker->SetUnit(ally);
    marker->Update();
    EXPECT_EQ(chosen, (GridCell{5, 3}));
}

TEST_F(UnitActionMachineTest, TheWalkIsCutToTheRangeAndToCellsNoAllyHolds)
{
    struct Case
    {
        const char* name;
        GridCell destination;
        bool allyOnDestination;
        int32_t entryKind;
        GridCell end;
    };
    const Case cases[] = {
        {"free route in range", {1, 3}, false, 7, {1, 3}},
        {"an ally on the destination", {1, 3}, true, 7, {1, 2}},
        {"an ally on a kind-8 destination", {1, 3}, true, 8, {1, 3}},
        {"beyond the move range", {1, 6}, false, 7, {1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleUnitList::get_Instance()->PlayerUnits->Clear();
        BattleUnit* ally = Unit(false, {1, 1});
        if (c.allyOnDestination)
            Unit(false, c.destination);
        ally->Actions->Add(CellAction::Make(c.destination, c.entryKind));
        machine->Move->Blocked->Clear();
        machine->MoveToCell(ally, c.destination);
        for (int32_t i = 0; i < 60 && machine->get_Current() == machine->Move; ++i)
            machine->Move->Update();
        EXPECT_EQ(ally->get_Cell(), c.end);
        EXPECT_EQ(machine->get_Current(), machine->Arrival);
    }
}

TEST_F(UnitActionMachineTest, AUnitWithoutARouteWaitsWhereItStands)
{
    BattleUnit* ally = Unit(false, {0, 0});
    // Walled in by two blocked cells and an opponent's cell.
    grid.Block({1, 0});
    grid.Block({1, 1});
    Unit(true, {0, 1});
    stage->RefreshBlockedCells(ally);
    machine->MoveToCell(ally, {3, 3});
    machine->Move->Update();
    EXPECT_EQ(ally->get_Cell(), (GridCell{0, 0}));
    EXPECT_EQ(machine->get_Current(), machine->Arrival);
}

TEST_F(UnitActionMachineTest, SettlingEndsOnItsTwelveHundredthUpdateWhileAUnitIsBusy)
{
    BattleUnit* ally = Unit(false, {0, 0});
    BattleUnit* busy = Unit(true, {3, 3});
    busy->Ready = false;
    machine->ToSettle(ally);
    for (int32_t i = 0; i < SettleState::kMaxWaitFrames; ++i)
        machine->Settle->Update();
    EXPECT_EQ(machine->get_Current(), machine->Settle);
    EXPECT_EQ(machine->Settle->BusyUnit, busy);
    machine->Settle->Update();
    EXPECT_EQ(machine->get_Current(), nullptr);
}

TEST_F(UnitActionMachineTest, PausesTravelWithTheTransitionsAndTargetActionResumesOnce)
{
    BattleUnit* ally = Unit(false, {0, 0});
    machine->Arrival->Pause(nullptr);
    EXPECT_EQ(ActionSequencer::get_Instance()->LockCount, 0);  // no lock, no callback
    machine->Arrival->Resume();
    int32_t resumed = 0;
    machine->ToDecision(ally);
    machine->TargetAction->SetUnit(ally);
    machine->SetState(machine->TargetAction);
    machine->TargetAction->Pause(ResumeHandler::FromLambda([&resumed] { ++resumed; }));
    EXPECT_EQ(ActionSequencer::get_Instance()->LockCount, 1);
    machine->TargetAction->Resume();
    machine->TargetAction->Resume();
    EXPECT_EQ(resumed, 1);
}

TEST_F(UnitActionMachineTest, ACommandWhoseMarkerCannotBeLoadedFinishesAtOnceWithALogLine)
{
    BattleUnit* ally = Unit(false, {0, 0});
    ally->NameText = cv::Str(CV_LIT(u"Ally"));
    auto* model = static_cast<TestUnitController*>(ally->get_Controller());
    model->skill = data->get_SkillTable()->Get(310501);
    ASSERT_NE(model->skill, nullptr);
    int32_t called = 0;
    auto* callback = cv::Delegate<void()>::FromLambda([&called] { ++called; });
    BattleCommand* command = BattleCommand::CreateSlotCommand(ally, stage, 0, callback);
    EXPECT_EQ(command->State, BattleCommand::kNoMarker);
    EXPECT_EQ(GameTests::Errors(),
              std::vector<std::string>{"Ally: the marker of skill slot 0 cannot be loaded; the command finishes at once."});
    EXPECT_TRUE(command->Run());
    EXPECT_EQ(command->Phase, BattleCommand::kFinished);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(record.calls, std::vector<std::string>{"banner"});

    // A slot outside the four is the same, not an index failure; an alternative command for the
    // current slot loads nothing.
    GameTests::Errors().clear();
    EXPECT_EQ(BattleCommand::CreateSlotCommand(ally, stage, 7, nullptr)->State, BattleCommand::kNoMarker);
    EXPECT_EQ(GameTests::Errors().size(), 1u);
    ally->CurrentSlot = 1;
    GameTests::Errors().clear();
    EXPECT_EQ(BattleCommand::CreateAltSlotCommand(ally, stage, 1, nullptr)->State, BattleCommand::kNoMarker);
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(UnitActionMachineTest, OverlayFadesStepByThreeTimesTheFrameTime)
{
    auto* overlay = cv::New<TileOverlay>();
    stage->frameTime = 0.1f;
    overlay->Level = 1.0f;
    overlay->Hide(stage);
    std::vector<float> levels;
    while (stage->routines->get_Count() > 0)
    {
        stage->Frame();
        levels.push_back(overlay->Level);
    }
    ASSERT_EQ(levels.size(), 5u);  // four looping steps, then the exact write of 0
    const float expected[] = {0.7f, 0.4f, 0.1f, -0.2f};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(levels[size_t(i)], expected[i], 1e-5f);
    // Lowering from 0 ends at once; raising restarts from 0 even at 1.
    TileOverlayFade* lower = overlay->LowerLevelRoutine();
    overlay->Level = 0.0f;
    EXPECT_FALSE(lower->MoveNext());
    overlay->Level = 1.0f;
    TileOverlayFade* raise = overlay->RaiseLevelRoutine();
    EXPECT_TRUE(raise->MoveNext());
    EXPECT_NEAR(overlay->Level, 0.3f, 1e-6f);
    EXPECT_THROW(raise->Reset(), System::NotSupportedException*);
}
}  // namespace
