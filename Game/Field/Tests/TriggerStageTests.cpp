// The play controller as the stage of the hooked triggers: an action trigger's turn-end blow dealt
// through the controller's action resolution, a sweep's use queued through its skill uses and
// resolved when the use is over, and the cell markers, numbers, marks and turn-end handler.
#include <gtest/gtest.h>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Field/Tests/BattleFieldFixture.h"

namespace
{
using namespace Game;

class TriggerStageTest : public GameTests::BattleFieldTest
{
protected:
    void SetUp() override
    {
        BattleFieldTest::SetUp();
        BattleHitCalculator calculator;
        calculator.compute = [](BattleUnit*, AttackInfo*, DefenseInfo*) { return HitResult{.damage = 7, .floatDamage = 7.5f}; };
        calculator.checkHit = [](BattleUnit*, AttackInfo*, DefenseInfo*) { return 0; };
        BattleHitCalculator::Set(calculator);
    }
    void TearDown() override
    {
        BattleHitCalculator::Set({});
        BattleFieldTest::TearDown();
    }
    // The unit's turn end: true when its chain ran to its end.
    static bool EndTurn(BattleUnit* unit)
    {
        static bool done;
        done = false;
        unit->TurnEndDone = BattleUnit::UnitHandler::FromLambda([](BattleUnit*) { done = true; });
        unit->QueueTurnEndHandlers();
        unit->ContinueTurnEnd();
        unit->TurnEndDone = nullptr;
        return done;
    }
    ITriggerStage* Stage() const
    {
        ISkillStage* skills = controller;
        return cv::As<ITriggerStage>(skills->CvObject());
    }
};

TEST_F(TriggerStageTest, AnActionTriggerStrikesThroughTheController)
{
    ASSERT_EQ(Stage(), static_cast<ITriggerStage*>(controller)) << "the skill kinds find the controller as their stage";
    BattleUnit* source = Unit(false, {3, 3});
    BattleUnit* bearer = Unit(true, {4, 3}, 50);
    auto* trigger = cv::New<HookedActionTrigger>(Stage(), source, 1, 12.0f);
    trigger->Apply(bearer);
    EXPECT_TRUE(EndTurn(bearer)) << "the blow is dealt and the chain goes on";
    EXPECT_EQ(bearer->GetHp(), 43) << "the calculator's float damage, truncated";
    ASSERT_EQ(controller->shownNumbers->get_Count(), 2);
    EXPECT_EQ((*controller->shownNumbers)[0], 7);
    // Without hit points the unit is not active: no blow, and the chain goes on.
    Model(bearer)->hp = 0;
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(controller->shownNumbers->get_Count(), 2);
    trigger->Remove(bearer);
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(TriggerStageTest, ASweepQueuesAUseAndStrikesWhenItIsOver)
{
    BattleUnit* source = Unit(false, {5, 5});
    cv::List<GridCell>* sweep = BattleCalc::get_Instance()->GetAreaCells(HookedSweepTrigger::kSweepPattern, {5, 5}, false);
    ASSERT_GE(sweep->get_Count(), 1);
    BattleUnit* struck = Unit(true, sweep->get_Item(0), 30);
    BattleUnit* bearer = Unit(true, {0, 0});
    auto* trigger = cv::New<HookedSweepTrigger>(Stage(), source, Skill(source)->id, 1, 9);
    trigger->Apply(bearer);
    EXPECT_FALSE(EndTurn(bearer)) << "the chain waits for the use";
    ASSERT_NE(controller->currentAction, nullptr);
    EXPECT_EQ(controller->currentAction->unit, source);
    EXPECT_EQ(controller->currentAction->skill, Skill(source));
    EXPECT_EQ(struck->GetHp(), 30) << "nothing struck before the use is over";
    static bool done;
    done = false;
    bearer->TurnEndDone = BattleUnit::UnitHandler::FromLambda([](BattleUnit*) { done = true; });
    controller->currentAction->Finish();
    bearer->TurnEndDone = nullptr;
    EXPECT_TRUE(done);
    EXPECT_EQ(struck->GetHp(), 23);
    EXPECT_EQ(trigger->Resolutions, 1);
    // The skill step's end takes the finished use off the controller.
    Stage()->EndSkillStep();
    EXPECT_EQ(controller->currentAction, nullptr);
    trigger->Remove(bearer);
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(TriggerStageTest, AUseQueuedWhileItsUnitRunsTheSameSlotCompletesWithIt)
{
    BattleUnit* source = Unit(false, {5, 5});
    static int32_t first, second;
    first = second = 0;
    Stage()->QueueSkillAction(source, nullptr, Skill(source)->id, 1, cv::Delegate<void()>::FromLambda([]() { ++first; }));
    SkillAction* running = controller->currentAction;
    ASSERT_NE(running, nullptr);
    // A second use of the same unit and slot while the first runs: no second action, and its
    // completion waits for the running one (it was dropped as a repeat and never ran).
    Stage()->QueueSkillAction(source, nullptr, Skill(source)->id, 1, cv::Delegate<void()>::FromLambda([]() { ++second; }));
    EXPECT_EQ(controller->currentAction, running);
    EXPECT_EQ(second, 0);
    running->Finish();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The use is over but still the controller's: a further one completes at once.
    Stage()->QueueSkillAction(source, nullptr, Skill(source)->id, 1, cv::Delegate<void()>::FromLambda([]() { ++second; }));
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, 1);
    Stage()->EndSkillStep();
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(TriggerStageTest, QueuedUsesNumbersMarksAndCellMarkers)
{
    BattleUnit* source = Unit(false, {2, 2});
    // A use of a skill the table lacks ends in its completion; a null completion is allowed.
    int32_t completions = 0;
    static int32_t* count;
    count = &completions;
    Stage()->QueueSkillAction(source, cv::New<cv::List<BattleUnit*>>(), 424242, 1,
                              cv::Delegate<void()>::FromLambda([]() { ++*count; }));
    EXPECT_EQ(completions, 1);
    EXPECT_NO_THROW(Stage()->QueueSkillAction(source, nullptr, 424242, 1, nullptr));

    Stage()->ShowUnitNumber(source, 17, 0);
    ASSERT_EQ(controller->shownNumbers->get_Count(), 2);
    EXPECT_EQ((*controller->shownNumbers)[0], 17);
    EXPECT_EQ((*controller->shownNumbers)[1], PlayAttacks::kStyleNormal);

    auto* cells = cv::New<cv::List<GridCell>>();
    cells->Add({1, 1});
    cells->Add({1, 2});
    Stage()->MarkCells(cells, PlayActions::kAreaColour);
    ASSERT_NE(controller->highlightedCells, nullptr);
    EXPECT_EQ(controller->highlightedCells->get_Count(), 2);
    EXPECT_EQ(controller->highlightColour, PlayActions::kAreaColour);

    auto* labels = cv::New<cv::List<cv::Str>>();
    labels->Add(cv::Str("skill_text_effect"));
    Stage()->ApplySkillTextEffect(source, 700, labels, 3, 5);
    ASSERT_EQ(controller->reportedEffects->get_Count(), 1);
    EXPECT_EQ((*controller->reportedEffects)[0], 700);

    Stage()->PlaceCellMarker({3, 4}, nullptr, 20.0f);
    Stage()->PlaceCellMarker({3, 4}, nullptr, 5.0f);
    Stage()->PlaceCellMarker({6, 6}, nullptr, 1.0f);
    Stage()->RemoveCellMarkers({3, 4});
    ASSERT_EQ(controller->cellMarkers->get_Count(), 1);
    EXPECT_EQ((*controller->cellMarkers)[0]->cell, (GridCell{6, 6}));
    EXPECT_EQ((*controller->cellMarkers)[0]->amount, 1.0f);
    Stage()->RemoveCellMarkers({9, 9});
    EXPECT_EQ(controller->cellMarkers->get_Count(), 1);

    // The cell handler is one delegate and passes the unit's turn-end chain on.
    cv::Delegate<void(BattleUnit*)>* handler = Stage()->CellTurnEndHandler();
    EXPECT_EQ(Stage()->CellTurnEndHandler(), handler);
    source->AddKind4Handler(handler);
    EXPECT_TRUE(EndTurn(source));
    source->RemoveKind4Handler(handler);
}
}  // namespace
