// The play controller's battle actions on a headless battle (units over test models, no scene):
// the reach and strike cells, the swap cells, the skill slot, the manual refusals, the action
// queue that never runs two actions of one unit at once, the end of actions by name and the skill
// rows an action refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/Flow/MoveState.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Field/Tests/BattleFieldFixture.h"
#include "Game/Field/Tests/RecordingFieldMessages.h"

namespace
{
using namespace Game;
using GameTests::Errors;
using GameTests::TestUnitController;
using GameTests::Utf8;

class BattleActionTest : public GameTests::BattleFieldTest
{
protected:
    static CellAction* RecordAt(BattleUnit* unit, GridCell cell)
    {
        for (CellAction* record : *unit->Actions)
            if (record->cell == cell)
                return record;
        return nullptr;
    }
};

TEST_F(BattleActionTest, AReachOfThreeSearchesSixCellsAndStrikesWithinFour)
{
    BattleUnit* unit = Unit(false, {20, 20});
    unit->reach = 3;
    BattleUnit* near = Unit(true, {24, 20});
    BattleUnit* far = Unit(true, {25, 25});
    controller->actions.BuildMoveTargets(unit, true);

    // The own cell first (kind 7), then every free field cell within 6, no opponent's cell.
    ASSERT_GT(unit->Actions->get_Count(), 1);
    EXPECT_EQ((*unit->Actions)[0]->cell, (GridCell{20, 20}));
    EXPECT_EQ((*unit->Actions)[0]->kind, CellAction::kNear) << "4 from the opponent: past the reach of 3";
    int32_t farthest = 0;
    for (CellAction* record : *unit->Actions)
        farthest = std::max(farthest, record->distance);
    EXPECT_EQ(farthest, 6);
    EXPECT_EQ(unit->Actions->get_Count(), 13 * 13 - 2) << "the square of 6 less the two opponents' cells";
    EXPECT_EQ(RecordAt(unit, {24, 20}), nullptr);
    EXPECT_EQ(RecordAt(unit, {25, 25}), nullptr) << "an opponent's cell is never a move";

    // Kinds by Manhattan distance; the strike cells list the opponent within 4 of the unit only.
    EXPECT_EQ(RecordAt(unit, {21, 20})->madeKind, CellAction::kStrike);
    EXPECT_EQ(RecordAt(unit, {19, 20})->kind, CellAction::kNear);
    EXPECT_EQ(RecordAt(unit, {16, 20})->kind, CellAction::kReachable);
    CellAction* strike = RecordAt(unit, {22, 22});
    ASSERT_EQ(strike->kind, CellAction::kStrike);
    ASSERT_EQ(strike->units->get_Count(), 1);
    EXPECT_EQ(strike->units->get_Item(0), near);
    for (CellAction* record : *unit->Actions)
        EXPECT_FALSE(record->units->Contains(far)) << "5 cells away: past the attack range";

    // A unit that cannot move keeps its own cell alone; hiding clears the highlighter.
    unit->MovePoints = 0;
    controller->actions.BuildMoveTargets(unit, true);
    EXPECT_EQ(unit->Actions->get_Count(), 1);
    const int32_t clears = controller->highlightClears;
    controller->actions.BuildMoveTargets(unit, false);
    EXPECT_EQ(controller->highlightClears, clears + 1);
}

TEST_F(BattleActionTest, AnAllysCellIsASwapOnlyWhenBothMoveTypesReachAnOpenOpponent)
{
    BattleUnit* unit = Unit(false, {10, 10});
    BattleUnit* ally = Unit(false, {11, 10});
    BattleUnit* opponent = Unit(true, {12, 10});
    // Each unit's move type is seen from the other's cell: the mover's from (11, 10), the ally's
    // from (10, 10). Pattern 2 is a cell and its four neighbours, pattern 5 the square of 2.
    struct Case
    {
        const char* name;
        int32_t allyType;
        bool flagged, rooted, busy;
        int32_t kind;  // 0: no record
    } cases[] = {
        {"the mover's pattern reaches the opponent, the ally's does not", 2, false, false, false, 0},
        {"both reach it", 5, false, false, false, CellAction::kSwap},
        {"the opponent has the component flag", 5, true, false, false, 0},
        {"the mover is rooted", 5, false, true, false, 0},
        {"the ally is busy", 5, false, false, true, 0},
    };
    for (const Case& c : cases)
    {
        ally->moveType = c.allyType;
        opponent->markerComponent = c.flagged;
        unit->rooted = c.rooted;
        ally->busyFlag = c.busy;
        controller->actions.BuildMoveTargets(unit, true);
        CellAction* record = RecordAt(unit, {11, 10});
        EXPECT_EQ(record == nullptr ? 0 : record->kind, c.kind) << c.name;
    }
}

TEST_F(BattleActionTest, TheSlotPickKeepsALiveMarkerAndElseTakesTheFirstActiveSkill)
{
    BattleUnit* unit = Unit(false, {1, 1});
    TestUnitController* model = Model(unit);
    auto* skills = cv::Array<SkillRecord*>::New(4);
    auto* passive = cv::New<SkillRecord>();
    (*skills)[0] = passive;
    (*skills)[2] = Skill(unit);
    model->slotSkills = skills;
    unit->CurrentSlot = 3;
    PlayActions::PickUsableSkillSlot(unit);
    EXPECT_EQ(unit->CurrentSlot, 2);
    EXPECT_NE(unit->ActiveSkill, nullptr);
    // No skill is active: no slot.
    (*skills)[2] = nullptr;
    PlayActions::PickUsableSkillSlot(unit);
    EXPECT_EQ(unit->CurrentSlot, -1);
}

TEST_F(BattleActionTest, AManualActionWaitsForItsTargetAndARefusalShowsItsNotice)
{
    std::vector<std::string> notices;
    static std::vector<std::string>* sink;
    sink = &notices;
    PlayActionLink link;
    link.showNotice = [](cv::Str key, cv::Str number) { sink->push_back(Utf8(key) + " " + Utf8(number)); };
    PlayActionLink::Set(link);
    BattleUnit* unit = Unit(false, {1, 1});
    Unit(true, {2, 1});
    unit->manualChoice = true;
    PlayActions::PickUsableSkillSlot(unit);

    ASSERT_TRUE(controller->actions.TryUseSkill(unit));
    ASSERT_NE(controller->currentAction, nullptr);
    EXPECT_EQ(controller->currentAction->unit, unit);
    EXPECT_EQ(controller->startedActions->get_Count(), 0) << "a manual action waits for its target";
    EXPECT_TRUE(controller->aimShown);

    // Still counting down (refusal 2): the pending notice with the count, no action, the aim ends.
    controller->currentAction = nullptr;
    Model(unit)->countdown = 3;
    EXPECT_FALSE(controller->actions.TryUseSkill(unit));
    EXPECT_EQ(controller->currentAction, nullptr);
    EXPECT_FALSE(controller->aimShown);
    EXPECT_EQ(notices, (std::vector<std::string>{"battle_notice_pending 3"}));
    // No unit and no acting unit: nothing.
    EXPECT_FALSE(controller->actions.TryUseSkill(nullptr));
}

TEST_F(BattleActionTest, TheOwnCellTapAimsTheSlotsSkillAndASecondCancelsIt)
{
    BattleUnit* unit = Unit(false, {1, 1});
    Unit(true, {2, 1});
    controller->actingUnit = unit;
    // The aim's and the cancel's cues, and the skill's texts on the field messages.
    static std::vector<int32_t> cues;
    cues.clear();
    Game::PlayActionLink link;
    link.playSound = [](int32_t kind, System::Object*) { cues.push_back(kind); };
    Game::PlayActionLink::Set(link);
    auto* display = cv::New<GameTests::RecordingFieldMessages>();
    const uint32_t displayHandle = cv::NewStrongHandle(display);
    controller->fieldMessages = display;
    ASSERT_TRUE(controller->actions.ChooseSkillSlot(unit));
    ASSERT_NE(controller->currentAction, nullptr);
    EXPECT_EQ(controller->currentAction->unit, unit);
    EXPECT_TRUE(controller->aimShown);
    EXPECT_TRUE(display->skillInfoShown);
    const std::string id = std::to_string(Skill(unit)->id);
    EXPECT_EQ(Utf8(display->skillTitle), id + "_title") << "a key without a text shows as itself";
    EXPECT_EQ(Utf8(display->skillText), id + "_description");
    EXPECT_EQ(Utf8(display->skillName), "Ally");
    // The aim shown: the tap cancels it, and the unit's command goes on (false).
    EXPECT_FALSE(controller->actions.ChooseSkillSlot(unit));
    EXPECT_EQ(controller->currentAction, nullptr);
    EXPECT_FALSE(controller->aimShown);
    EXPECT_FALSE(display->skillInfoShown) << "the skill's texts go with the aim";
    EXPECT_EQ(cues, (std::vector<int32_t>{Game::PlayActionLink::kAimCue, Game::PlayActionLink::kCancelCue}));
    controller->fieldMessages = nullptr;
    cv::FreeHandle(displayHandle);
    // A unit without an active skill has no slot to choose.
    BattleUnit* plain = Unit(false, {1, 2});
    Model(plain)->slotSkills = cv::Array<SkillRecord*>::New(4);
    EXPECT_FALSE(controller->actions.ChooseSkillSlot(plain));
    EXPECT_EQ(controller->currentAction, nullptr);
}

TEST_F(BattleActionTest, ATappedOpponentTakesTheAimedSkillFromItsNearestStrikeCell)
{
    // The machine only takes the command here: no routine runs without a host.
    controller->commandStateMachine = UnitActionMachine::Make(controller);
    UnitActionMachine* machine = controller->commandStateMachine;
    BattleUnit* unit = Unit(false, {10, 10});
    BattleUnit* beside = Unit(true, {11, 10});
    BattleUnit* ahead = Unit(true, {12, 11});
    BattleUnit* far = Unit(true, {19, 10});
    controller->actingUnit = unit;
    controller->actions.BuildMoveTargets(unit, true);
    PlayActions::PickUsableSkillSlot(unit);
    auto command = [&](GridCell cell) {
        machine->AwaitingCommand = true;
        unit->Partner = nullptr;
        machine->Move->Destination = GridCell{0, 0};
        return controller->stage.StrikeTappedUnit(cell);
    };

    // Nothing aimed: an opponent's cell commands nothing.
    EXPECT_FALSE(command(beside->GetCell()));
    EXPECT_TRUE(machine->AwaitingCommand);

    ASSERT_TRUE(controller->actions.ChooseSkillSlot(unit));
    ASSERT_NE(controller->currentAction, nullptr);
    // Out of every strike cell's reach, or no unit on the cell: nothing, and the aim stays.
    for (GridCell cell : {far->GetCell(), GridCell{10, 12}})
    {
        EXPECT_FALSE(command(cell)) << cell.x << "," << cell.y;
        EXPECT_TRUE(machine->AwaitingCommand);
        EXPECT_EQ(unit->Partner, nullptr);
        EXPECT_NE(controller->currentAction, nullptr);
    }

    // The opponent beside it is struck from where the unit stands.
    ASSERT_TRUE(command(beside->GetCell()));
    EXPECT_FALSE(machine->AwaitingCommand);
    EXPECT_EQ(unit->Partner, beside);
    EXPECT_EQ(machine->Move->Destination, unit->GetCell());
    EXPECT_EQ(RecordAt(unit, unit->GetCell())->FirstUnit(), beside) << "the arrival acts on the tapped unit";

    // One further off: the unit goes to its nearest strike cell that reaches it, which names it
    // first even where another opponent is listed there too.
    ASSERT_TRUE(command(ahead->GetCell()));
    EXPECT_EQ(unit->Partner, ahead);
    CellAction* chosen = RecordAt(unit, machine->Move->Destination);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen->cell, unit->GetCell()) << "the own cell does not reach it";
    EXPECT_EQ(chosen->kind, CellAction::kStrike);
    EXPECT_EQ(chosen->FirstUnit(), ahead);
    const int32_t distance = GridCell::ManhattanDistance(chosen->cell, unit->GetCell());
    for (CellAction* record : *unit->Actions)
    {
        if (record->kind == CellAction::kStrike && record->units->Contains(ahead))
        {
            EXPECT_GE(GridCell::ManhattanDistance(record->cell, unit->GetCell()), distance)
                << record->cell.x << "," << record->cell.y << " is nearer";
        }
    }
    EXPECT_NE(controller->currentAction, nullptr) << "the aimed skill runs at the strike";
}

TEST_F(BattleActionTest, AnAimTheWalkLeftUnusedEndsWhenTheNextUnitsTurnBegins)
{
    // A member aims its skill and is sent at an opponent whose strike cell its walk cannot reach
    // (the walk stops short, so no strike runs the skill); the next member's turn must not inherit
    // the aim: its texts over the field took that member's taps.
    controller->commandStateMachine = UnitActionMachine::Make(controller);
    UnitActionMachine* machine = controller->commandStateMachine;
    auto* display = cv::New<GameTests::RecordingFieldMessages>();
    const uint32_t displayHandle = cv::NewStrongHandle(display);
    controller->fieldMessages = display;
    struct Case
    {
        const char* name;
        // What became of the aim before the next turn begins; true when it must stay.
        void (*after)(PlayController*, SkillAction*);
        bool kept;
    };
    const Case cases[] = {
        {"the strike never came", [](PlayController*, SkillAction*) {}, false},
        {"waiting for its effect's hits", [](PlayController* c, SkillAction* a) { c->skillEffectAction = a; }, true},
        {"started by the automatic play", [](PlayController* c, SkillAction* a) { c->startedActions->Add(a); }, true},
        {"running", [](PlayController*, SkillAction* a) { a->finished = SkillAction::kRunning; }, true},
    };
    // Each case on its own rows of the field, its units out of the others' reach.
    int32_t row = 8;
    BattleUnit* next = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        row += 10;
        BattleUnit* member = Unit(false, {35, row + 3});
        next = Unit(false, {36, row + 2});
        BattleUnit* enemy = Unit(true, {37, row});
        controller->skillEffectAction = nullptr;
        controller->startedActions->Clear();
        controller->actingUnit = member;
        machine->AwaitingCommand = true;
        controller->actions.BuildMoveTargets(member, true);
        PlayActions::PickUsableSkillSlot(member);
        ASSERT_TRUE(controller->actions.ChooseSkillSlot(member));
        SkillAction* aim = controller->currentAction;
        ASSERT_NE(aim, nullptr);
        ASSERT_TRUE(controller->stage.StrikeTappedUnit(enemy->GetCell()));
        EXPECT_GT(GridCell::ManhattanDistance(machine->Move->Destination, member->GetCell()), 2)
            << "the strike cell lies past the walk's two steps";
        ASSERT_TRUE(display->skillInfoShown);
        controller->SetInputLocked(true);
        c.after(controller, aim);

        controller->turns.PresentUnitTurn(next, 0, true);
        EXPECT_EQ(controller->actingUnit, next);
        if (c.kept)
        {
            EXPECT_EQ(controller->currentAction, aim);
            EXPECT_TRUE(controller->aimShown);
            aim->Stop();
            controller->actions.EndAim(member);
            controller->actions.EndAction(aim);
            continue;
        }
        EXPECT_EQ(controller->currentAction, nullptr);
        EXPECT_TRUE(aim->IsFinished());
        EXPECT_FALSE(controller->aimShown);
        EXPECT_FALSE(display->skillInfoShown) << "the skill's texts go with the aim";
        EXPECT_FALSE(controller->inputLocked) << "the next member's taps are taken";
    }
    // The next unit's own aim is its own: its turn keeps it.
    controller->actingUnit = next;
    controller->actions.BuildMoveTargets(next, true);
    PlayActions::PickUsableSkillSlot(next);
    ASSERT_TRUE(controller->actions.ChooseSkillSlot(next));
    SkillAction* own = controller->currentAction;
    controller->turns.PresentUnitTurn(next, 0, true);
    EXPECT_EQ(controller->currentAction, own);
    EXPECT_TRUE(display->skillInfoShown);
    controller->fieldMessages = nullptr;
    cv::FreeHandle(displayHandle);
}

TEST_F(BattleActionTest, OneUnitNeverRunsTwoActionsAtOnce)
{
    BattleUnit* enemy = Unit(true, {5, 5});
    BattleUnit* other = Unit(true, {6, 6});
    Unit(false, {4, 5});
    PlayActions::PickUsableSkillSlot(enemy);
    PlayActions::PickUsableSkillSlot(other);

    // An automatic unit's action starts at once; its second waits behind the first.
    ASSERT_TRUE(controller->actions.TryUseSkill(enemy));
    SkillAction* first = controller->currentAction;
    ASSERT_TRUE(controller->actions.TryUseSkill(enemy));
    SkillAction* second = controller->currentAction;
    ASSERT_TRUE(controller->actions.TryUseSkill(other));
    SkillAction* third = controller->currentAction;
    EXPECT_TRUE(first->IsRunning());
    EXPECT_FALSE(second->IsRunning());
    EXPECT_TRUE(third->IsRunning()) << "another unit's action runs beside it";
    EXPECT_EQ(controller->waitingActions->get_Count(), 1);
    EXPECT_EQ(enemy->actionState, 1);

    // Reactivating the waiting one while the first runs queues it again rather than start it.
    controller->currentAction = second;
    controller->waitingActions->Clear();
    controller->actions.ReactivateAction();
    EXPECT_FALSE(second->IsRunning());
    EXPECT_EQ(controller->waitingActions->get_Count(), 1);

    // The first ends: the second starts and becomes the current one.
    controller->actions.OnActionFinished(enemy->GetControllerData());
    EXPECT_TRUE(first->IsFinished());
    EXPECT_TRUE(second->IsRunning());
    EXPECT_EQ(controller->currentAction, second);
    EXPECT_EQ(controller->waitingActions->get_Count(), 0);
    int32_t running = 0;
    for (SkillAction* active : *controller->startedActions)
        running += active->unit == enemy && active->IsRunning() ? 1 : 0;
    EXPECT_EQ(running, 1);
    EXPECT_TRUE(controller->actions.HasActionInProgress());

    // A skill use that would start at once (the unit's own argument, beside another unit's current
    // use) waits too while its unit runs an action.
    controller->currentAction = third;
    const int32_t waiting = controller->waitingActions->get_Count();
    const int32_t starts = controller->actionStarts->get_Count();
    auto* enemyModel = static_cast<TestUnitController*>(enemy->Controller);
    enemyModel->activeSlot = -1;
    controller->UseSkill(enemy, Skill(enemy)->id, enemy->actionArg, nullptr);
    EXPECT_EQ(enemyModel->activeSlot, enemy->actionArg) << "the use's slot is the unit's active slot";
    EXPECT_EQ(controller->waitingActions->get_Count(), waiting + 1);
    EXPECT_EQ(controller->actionStarts->get_Count(), starts);
    controller->currentAction = second;

    // Everything ends: no active, current or pending action is left; the units are done.
    controller->actions.EndAllActions();
    EXPECT_EQ(controller->startedActions->get_Count(), 0);
    EXPECT_EQ(controller->currentAction, nullptr);
    EXPECT_FALSE(second->IsRunning());
    EXPECT_FALSE(third->IsRunning());
    EXPECT_EQ(enemy->actionState, 2);
    EXPECT_FALSE(controller->actions.HasActionInProgress());
}

TEST_F(BattleActionTest, EndingAnActionEndsEveryActiveActionOfItsName)
{
    BattleUnit* unit = Unit(true, {3, 3});
    auto make = [&](const char* name) {
        auto* action = cv::New<SkillAction>();
        action->unit = unit;
        action->nameText = cv::Str(name);
        action->finished = SkillAction::kRunning;
        controller->startedActions->Add(action);
        return action;
    };
    SkillAction* a = make("strike");
    make("guard");
    make("strike");
    controller->currentAction = a;
    controller->actions.EndAction(nullptr);
    ASSERT_EQ(controller->startedActions->get_Count(), 1);
    EXPECT_EQ(Utf8(controller->startedActions->get_Item(0)->nameText), "guard");
    EXPECT_EQ(controller->currentAction, nullptr);
    EXPECT_TRUE(a->IsFinished());
    EXPECT_EQ(unit->actionState, 2);
    // The last action of a unit with no opponent left ends its turn.
    SkillAction* guard = controller->startedActions->get_Item(0);
    controller->currentAction = guard;
    controller->actions.OnActionFinished(unit->GetControllerData());
    ASSERT_NE(controller->endedUnitTurns, nullptr);
    EXPECT_EQ(controller->endedUnitTurns->get_Count(), 1);
    EXPECT_TRUE(unit->doneMark);
}

TEST_F(BattleActionTest, ASkillRowTheActionCannotUseIsRefusedWithALogLineAndTheTurnGoesOn)
{
    BattleUnit* unit = Unit(true, {8, 8});
    Unit(false, {9, 8});
    PlayActions::PickUsableSkillSlot(unit);
    SkillRecord* skill = Skill(unit);
    struct Case
    {
        const char* name;
        int32_t area, reach, costBase, costGrowth, level;
        const char* line;
    } cases[] = {
        {"pattern 37", 37, 1, 0, 0, 1, "Enemy: the skill 990101 cannot be used (its area pattern 37 is none of the known ones); the action is refused."},
        {"pattern 0", 0, 1, 0, 0, 1, "Enemy: the skill 990101 cannot be used (its area pattern 0 is none of the known ones); the action is refused."},
        {"a reach of 1000", 1, 1000, 0, 0, 1, "Enemy: the skill 990101 cannot be used (a reach of 1000 cells is past the field); the action is refused."},
        {"a cost past 32 bits", 1, 1, 2147483647, 2, 3, "Enemy: the skill 990101 cannot be used (its cost is past 32 bits); the action is refused."},
    };
    TestUnitController* model = Model(unit);
    for (const Case& c : cases)
    {
        Errors().clear();
        skill->areaCode = c.area;
        unit->reach = c.reach;
        skill->costBase = c.costBase;
        skill->costGrowth = c.costGrowth;
        model->level = c.level;
        model->slotLevels = cv::Array<int32_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            (*model->slotLevels)[i] = c.level;
        EXPECT_FALSE(controller->actions.TryUseSkill(unit)) << c.name;
        EXPECT_EQ(controller->currentAction, nullptr) << c.name;
        ASSERT_EQ(Errors().size(), 1u) << c.name;
        EXPECT_EQ(Errors()[0], c.line) << c.name;
    }
    EXPECT_EQ(controller->refusedActions, 4);
    // The reach refuses the cells too; a sound row is used again.
    Errors().clear();
    unit->reach = 1000;
    controller->actions.BuildMoveTargets(unit, true);
    EXPECT_EQ(unit->Actions->get_Count(), 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Enemy: a reach of 1000 cells is past the field; the action is refused.");
    unit->reach = 1;
    skill->areaCode = 36;
    skill->costBase = 5;
    skill->costGrowth = 0;
    EXPECT_TRUE(controller->actions.TryUseSkill(unit));
}
}  // namespace

namespace
{
TEST_F(BattleActionTest, AnAimedActionPaysItsShareOfTheCostAndLocksTheInput)
{
    BattleUnit* unit = Unit(false, {4, 4});
    Unit(true, {5, 4});
    SkillRecord* skill = Skill(unit);
    skill->areaCode = 2;
    skill->costBase = 4;
    unit->SkillCostPercent = 150;
    PlayActions::PickUsableSkillSlot(unit);
    ASSERT_TRUE(controller->actions.TryUseSkill(unit));
    SkillAction* action = controller->currentAction;
    ASSERT_EQ(action->kind, SkillAction::kAimed);
    controller->actions.ExecuteAction(action);
    EXPECT_EQ(unit->GetSp(), 94) << "trunc(150 / 100 x 4) = 6 of 100";
    EXPECT_TRUE(controller->inputLocked);
    EXPECT_EQ(controller->inspectedUnit, unit);
    EXPECT_FALSE(controller->aimShown);
    // A skill paid with hit points takes them instead.
    skill->kindKey = cv::Str("skill_hp_cost");
    controller->actions.ExecuteAction(action);
    EXPECT_EQ(unit->GetHp(), 44);
    EXPECT_EQ(unit->GetSp(), 94);
}
}  // namespace
