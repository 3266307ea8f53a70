// The place-exchange actions: the cells, walk targets, turn modes and damage factor after a swap or
// a displacement, the special entry and the ended turn, and the walks the sequencer's run starts;
// then the action entries' code rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/ActionEntryFactory.h"
#include "Game/Battle/Passive/SwapActions.h"
#include "Game/Battle/CellAction.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Server/Stores/ModelTable.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::PassiveStageProbe;
using GameTests::ProbeAction;
using GameTests::TestUnitController;

class SwapActionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ActionSequencer::get_Instance()->Clear();
        ModelTable::get_Instance()->Set(cv::Str("swap_damage_factor"), cv::Str("0.5"));
        stage = cv::New<PassiveStageProbe>();
        stage->log = &log;
    }
    void TearDown() override
    {
        BattleUnitList::get_Instance()->Clear();
        ActionSequencer::get_Instance()->Clear();
        ModelTable::get_Instance()->Set(cv::Str("swap_damage_factor"), cv::EmptyString());
    }
    BattleUnit* Unit(int32_t number, GridCell cell)
    {
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(TestUnitController::Make(2, 990 + number, 50, 100));
        unit->IsEnemy = true;
        unit->UnitNumber = number;
        unit->set_CellRaw(cell);
        return unit;
    }

    PassiveStageProbe* stage = nullptr;
    std::vector<std::string> log;
};

TEST_F(SwapActionTest, ASwapTradesCellsAndADisplacementMovesTheAllyOntoTheRecordedCell)
{
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    BattleUnit* owner = Unit(1, {2, 2});
    BattleUnit* ally = Unit(2, {3, 2});
    BattleUnit* partner = Unit(3, {0, 0});
    owner->Partner = partner;
    auto* swap = cv::New<SwapPlacesAction>(stage, owner, ally, owner->GetCell());
    EXPECT_TRUE(swap->CanAct(nullptr));
    swap->Apply(nullptr);
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_EQ(ally->GetCell(), (GridCell{2, 2}));
    EXPECT_EQ(owner->TurnMode, 8);
    EXPECT_EQ(ally->TurnMode, 8);
    EXPECT_FLOAT_EQ(ally->DamageFactor, 0.5f);
    EXPECT_FLOAT_EQ(owner->DamageFactor, 1.0f);
    EXPECT_FLOAT_EQ(ally->WalkDestination.x, 2.0f);
    EXPECT_FLOAT_EQ(owner->WalkDestination.x, 3.0f);
    EXPECT_EQ(swap->SavedPartner, partner);
    EXPECT_EQ(sequencer->Special, swap->Entry);
    EXPECT_EQ(swap->Entry->Actor, static_cast<ISequenceActor*>(swap));
    // Without the data model's factor the ally keeps its full damage (read as 0 it would deal none).
    ModelTable::get_Instance()->Set(cv::Str("swap_damage_factor"), cv::EmptyString());
    EXPECT_FLOAT_EQ(SwapPlacesAction::SwapDamageFactor(), 1.0f);
    ModelTable::get_Instance()->Set(cv::Str("swap_damage_factor"), cv::Str("0.5"));
    // The sequencer's run starts the walks and readies the owner.
    owner->set_Ready(false);
    swap->Execute(8, 0);
    EXPECT_TRUE(owner->Ready);
    EXPECT_EQ(log, (std::vector<std::string>{"end 1", "swap walks 1 2 0"}));

    // The displacement: the ally onto the cell recorded when the entry was built, wherever the
    // owner stands now; neither turn mode nor damage factor changes.
    log.clear();
    sequencer->Clear();
    BattleUnit* other = Unit(4, {5, 5});
    auto* displace = cv::New<DisplaceAllyAction>(stage, owner, other, GridCell{1, 1});
    displace->Apply(nullptr);
    EXPECT_EQ(other->GetCell(), (GridCell{1, 1}));
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_EQ(other->TurnMode, 0);
    EXPECT_FLOAT_EQ(other->DamageFactor, 1.0f);
    EXPECT_EQ(sequencer->Special, displace->Entry);
    displace->Execute(8, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"end 1", "displace walk 1 4"}));

    // A swap whose ally has left the entry's cell is refused: nothing moves, the special slot stays
    // free, the owner's turn ends.
    log.clear();
    sequencer->Clear();
    auto* stale = cv::New<SwapPlacesAction>(stage, owner, other, owner->GetCell());
    other->set_CellRaw({6, 6});
    stale->Apply(nullptr);
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_EQ(other->GetCell(), (GridCell{6, 6}));
    EXPECT_EQ(sequencer->Special, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"end 1"});
    // A swap whose ally is moved off the owner's former cell before the sequencer runs it walks
    // nobody: the owner's cell goes back to where it stands, the special slot is released.
    log.clear();
    sequencer->Clear();
    BattleUnit* mover = Unit(5, {4, 2});
    auto* moved = cv::New<SwapPlacesAction>(stage, owner, mover, owner->GetCell());
    moved->Apply(nullptr);
    ASSERT_EQ(sequencer->Special, moved->Entry);
    EXPECT_EQ(owner->GetCell(), (GridCell{4, 2}));
    mover->set_CellRaw({0, 6});
    owner->set_Ready(false);
    moved->Execute(8, 0);
    EXPECT_EQ(sequencer->Special, nullptr);
    EXPECT_TRUE(moved->Entry->IsDone);
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_FLOAT_EQ(owner->WalkDestination.x, 3.0f);
    EXPECT_TRUE(owner->Ready);
    EXPECT_EQ(log, std::vector<std::string>{"end 1"}) << "no walk";
    EXPECT_THROW(cv::New<SwapPlacesAction>(stage, owner, nullptr, GridCell{})->Apply(nullptr),
                 System::NullReferenceException*);
    EXPECT_THROW(cv::New<DisplaceAllyAction>(nullptr, owner, other, GridCell{})->Apply(nullptr),
                 System::NullReferenceException*);
}

// The entry factory: a swap entry (kind 8) on an ally's cell carries a swap with that ally made
// from the owner's cell, a displace entry (kind 9) a displacement; the owner's use of the entry
// applies it. Other kinds, and an exchange cell no ally stands on, attach nothing.
TEST_F(SwapActionTest, TheEntryFactoryGivesSwapAndDisplaceEntriesTheirExchangeWithTheAllyOnTheCell)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    list->Clear();
    BattleUnit* owner = Unit(1, {2, 2});
    BattleUnit* ally = Unit(2, {3, 2});
    BattleUnit* other = Unit(3, {4, 4});
    for (BattleUnit* unit : {owner, ally, other})
        unit->GetTeam() ? list->EngageEnemy(unit) : list->PlayerUnits->Add(unit);

    CellAction* swapEntry = ActionEntryFactory::Make(stage, owner, {3, 2}, CellAction::kSwap, 1);
    auto* swap = cv::As<SwapPlacesAction>(swapEntry->attached);
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swapEntry->owner, static_cast<System::Object*>(owner));
    EXPECT_EQ(swap->get_Source(), owner);
    EXPECT_EQ(swap->Ally, ally);
    EXPECT_EQ(swap->OwnerCell, (GridCell{2, 2}));
    EXPECT_EQ(swap->Presenter, static_cast<IPassiveStage*>(stage));

    CellAction* displaceEntry = ActionEntryFactory::Make(stage, owner, {4, 4}, CellAction::kDisplace, 2);
    auto* displace = cv::As<DisplaceAllyAction>(displaceEntry->attached);
    ASSERT_NE(displace, nullptr);
    EXPECT_EQ(displace->Ally, other);
    EXPECT_EQ(displace->OwnerCell, (GridCell{2, 2}));

    for (const auto& [cell, kind] : {std::pair<GridCell, int32_t>{{3, 2}, CellAction::kNear},
                                     {{3, 2}, CellAction::kStrike},
                                     {{5, 5}, CellAction::kSwap},
                                     {{2, 2}, CellAction::kDisplace}})
        EXPECT_EQ(ActionEntryFactory::Make(stage, owner, cell, kind, 1)->attached, nullptr)
            << "kind " << kind << " at (" << cell.x << ", " << cell.y << ")";
    // A rewritten entry takes its exchange afresh.
    displaceEntry->kind = CellAction::kSwap;
    displaceEntry->cell = {3, 2};
    EXPECT_NE(cv::As<SwapPlacesAction>(ActionEntryFactory::Attach(displaceEntry, stage, owner)), nullptr);

    // The owner uses the swap entry: the two trade cells and the entry is used up.
    swapEntry->Consume();
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_EQ(ally->GetCell(), (GridCell{2, 2}));
    EXPECT_EQ(swapEntry->kind, CellAction::kConsumed);
    EXPECT_EQ(ActionSequencer::get_Instance()->Special, swap->Entry);
    EXPECT_THROW(ActionEntryFactory::Make(stage, nullptr, {3, 2}, CellAction::kSwap, 1), System::NullReferenceException*);
}
// A unit's action entries by their code: the codes Create takes and the ones it leaves at 0, the
// area codes, a strike entry that stays engaged while its first unit is in the fight, the marks an
// engaged entry takes at once, engaging, the planning pass's fall back and the entry's use.
class CellActionRuleTest : public SwapActionTest
{
protected:
    static void Fall(BattleUnit* unit) { unit->SetHp(0); }
    ProbeAction* Probe(const char* name)
    {
        auto* action = cv::New<ProbeAction>();
        action->log = &log;
        action->name = cv::Str(name);
        return action;
    }
};

TEST_F(CellActionRuleTest, CreateKeepsTheCodesOfAPlanAndLeavesAnyOtherAtZero)
{
    BattleUnit* owner = Unit(1, {2, 2});
    BattleUnit* ally = Unit(2, {3, 2});
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (BattleUnit* unit : {owner, ally})
        unit->GetTeam() ? list->EngageEnemy(unit) : list->PlayerUnits->Add(unit);
    const struct
    {
        int32_t code, kind;
        bool carries;
    } cases[] = {{4, 0, false},  {32, 0, false}, {0, 0, false},  {-1, 0, false}, {5, 5, false},
                 {6, 6, false},  {7, 7, true},   {8, 8, true},   {9, 9, true},   {10, 0, false},
                 {11, 11, false}, {30, 30, false}, {31, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        CellAction* entry = ActionEntryFactory::Create(stage, c.code, {3, 2}, owner, 1);
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->madeKind, c.kind) << "a reset goes back to the created code";
        EXPECT_EQ(entry->attached != nullptr, c.carries);
        EXPECT_EQ(entry->distance, 1);
        EXPECT_EQ(entry->owner, static_cast<System::Object*>(owner));
    }
    for (int32_t code : {10, 31, 9, 0})
        EXPECT_FALSE(CellAction::IsAreaCode(code)) << code;
    for (int32_t code : {11, 20, 30})
        EXPECT_TRUE(CellAction::IsAreaCode(code)) << code;
}

TEST_F(CellActionRuleTest, AnEngagedEntryWaitsWhileItsFirstUnitIsInTheFight)
{
    BattleUnit* owner = Unit(1, {2, 2});
    BattleUnit* first = Unit(2, {4, 2});
    BattleUnit* second = Unit(3, {4, 3});
    CellAction* entry = CellAction::Make({3, 2}, CellAction::kReachable);
    entry->owner = owner;
    entry->Engage(first);
    entry->Engage(second);
    ASSERT_EQ(entry->kind, CellAction::kStrike);
    ASSERT_EQ(entry->units->get_Count(), 2);

    // Codes outside 10 to 30 wait on the first unit, force or not.
    entry->Mark(CellAction::kNear, nullptr, false);
    entry->Mark(CellAction::kReachable, nullptr, true);
    EXPECT_EQ(entry->kind, CellAction::kStrike);
    EXPECT_EQ(entry->units->get_Count(), 2);
    // An area code is taken at once with its action; code 10 keeps the action it holds.
    ProbeAction* area = Probe("area");
    entry->Mark(12, area, false);
    EXPECT_EQ(entry->kind, 12);
    EXPECT_EQ(entry->attached, static_cast<System::Object*>(area));
    entry->Engage(first);
    EXPECT_EQ(entry->attached, nullptr) << "engaging drops the action";
    entry->Mark(10, area, false);
    EXPECT_EQ(entry->kind, 10);
    EXPECT_EQ(entry->attached, nullptr);

    // The first unit out of the fight: the mark is taken and the units cleared.
    entry->Engage(second);
    EXPECT_EQ(entry->units->get_Count(), 4) << "first, second, first, second";
    Fall(first);
    entry->Mark(CellAction::kReachable, nullptr, false);
    EXPECT_EQ(entry->kind, CellAction::kReachable);
    EXPECT_EQ(entry->units->get_Count(), 0);
    // Engaging again drops the fallen unit; an empty engaged entry changes only with force.
    entry->units->Add(first);
    entry->Engage(second);
    ASSERT_EQ(entry->units->get_Count(), 1);
    EXPECT_EQ((*entry->units)[0], static_cast<System::Object*>(second));
    entry->units->Clear();
    entry->Mark(CellAction::kReachable, nullptr, false);
    EXPECT_EQ(entry->kind, CellAction::kStrike);
    entry->Mark(CellAction::kReachable, nullptr, true);
    EXPECT_EQ(entry->kind, CellAction::kReachable);
    // A swap entry keeps its kind when engaged.
    CellAction* swap = CellAction::Make({3, 3}, CellAction::kSwap);
    swap->Engage(first);
    EXPECT_EQ(swap->kind, CellAction::kSwap);
    EXPECT_EQ(swap->units->get_Count(), 0);
}

TEST_F(CellActionRuleTest, APlanningPassFallsBackWhenEveryEngagedUnitFellAndUseMarksTheEntryDone)
{
    BattleUnit* owner = Unit(1, {2, 2});
    const struct
    {
        GridCell cell;
        int32_t fallBack;
    } cases[] = {{{2, 2}, CellAction::kNear}, {{3, 2}, CellAction::kNear}, {{2, 1}, CellAction::kNear},
                 {{3, 3}, CellAction::kReachable}, {{5, 2}, CellAction::kReachable}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        BattleUnit* a = Unit(2, {6, 6});
        BattleUnit* b = Unit(3, {6, 7});
        CellAction* entry = CellAction::Make(c.cell, CellAction::kReachable);
        entry->owner = owner;
        entry->Engage(a);
        entry->Engage(b);
        Fall(a);
        EXPECT_TRUE(entry->Refresh()) << "one unit is still in the fight";
        ASSERT_EQ(entry->units->get_Count(), 1);
        EXPECT_EQ((*entry->units)[0], static_cast<System::Object*>(b));
        Fall(b);
        EXPECT_FALSE(entry->Refresh());
        EXPECT_EQ(entry->kind, c.fallBack);
        EXPECT_EQ(entry->units->get_Count(), 0);
        EXPECT_TRUE(entry->Refresh()) << "any other kind stands";
    }

    // Use: an entry without an action is only marked done; a done entry does nothing more; an
    // entry marked done applies nothing.
    CellAction* plain = CellAction::Make({3, 2}, CellAction::kReachable);
    plain->owner = owner;
    plain->Consume();
    EXPECT_EQ(plain->kind, CellAction::kConsumed);
    CellAction* area = CellAction::Make({3, 2}, CellAction::kReachable);
    area->owner = owner;
    area->Mark(14, Probe("area"), false);
    area->MarkDone();
    EXPECT_EQ(area->kind, CellAction::kConsumed);
    area->Consume();
    EXPECT_TRUE(log.empty()) << "a done entry applies nothing";
    area->kind = 14;
    area->Consume();
    EXPECT_EQ(log.size(), 1u) << "the area's action applied once";
    EXPECT_EQ(area->kind, CellAction::kConsumed);
}

// A swap entry's planning pass: it stands while its units are active, the owner is not held, the
// ally on the cell has no status of either group and each one's move area around the other holds
// an open opponent; when it falls it keeps its kind and loses its units. The owner stands at
// (2, 2), the ally at (3, 2), opponents at (4, 2) (in the owner's area around the ally) and (2, 1)
// (in the ally's area around the owner).
TEST_F(CellActionRuleTest, ASwapEntryStandsOnlyWhileBothSidesOfTheExchangeAreFree)
{
    enum Change
    {
        kNone,
        kOwnerHeld,
        kAllyHeld,
        kAllySwapped,
        kAllyGone,
        kOpponentOnCell,
        kNearOpponentMarked,
        kFarOpponentMarked,
        kFallenUnit,
    };
    const struct
    {
        Change change;
        bool stands;
    } cases[] = {{kNone, true},          {kOwnerHeld, false},         {kAllyHeld, false},
                 {kAllySwapped, false},  {kAllyGone, false},          {kOpponentOnCell, false},
                 {kNearOpponentMarked, false}, {kFarOpponentMarked, false}, {kFallenUnit, false}};
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.change));
        list->Clear();
        BattleUnit* owner = Unit(1, {2, 2});
        BattleUnit* ally = Unit(2, c.change == kAllyGone ? GridCell{6, 6} : GridCell{3, 2});
        BattleUnit* near = Unit(3, {4, 2});
        BattleUnit* far = Unit(4, {2, 1});
        for (BattleUnit* enemy : {near, far})
        {
            cv::As<TestUnitController>(enemy->Controller->CvObject())->team = true;
            list->EngageEnemy(enemy);
        }
        list->PlayerUnits->Add(owner);
        list->PlayerUnits->Add(ally);
        CellAction* entry = CellAction::Make({3, 2}, CellAction::kSwap);
        entry->owner = owner;
        switch (c.change)
        {
            case kOwnerHeld: owner->set_Status(cv::New<StatusKind12>()); break;
            case kAllyHeld: ally->set_Status(cv::New<StatusKind9>()); break;
            case kAllySwapped: ally->set_Status(cv::New<StatusKind1>()); break;
            case kOpponentOnCell: near->set_CellRaw({3, 2}); break;
            case kNearOpponentMarked: near->markerComponent = true; break;
            case kFarOpponentMarked: far->markerComponent = true; break;
            case kFallenUnit:
                entry->units->Add(near);
                Fall(near);
                break;
            default: break;
        }
        EXPECT_EQ(entry->Refresh(), c.stands);
        EXPECT_EQ(entry->kind, CellAction::kSwap) << "a swap entry never changes its kind here";
        if (!c.stands)
        {
            EXPECT_EQ(entry->units->get_Count(), 0);
        }
    }
}

// An area entry's planning pass by the owner's reach mode (its attack kind: none 1, the strike
// kind 3, the guard kind 2, the aura kind 1): with a unit in the owner's move area around the cell
// mode 1 stands and the others engage it; with none modes 2 and 3 stand and mode 1 falls back to 7
// or 5 by the cell's distance. A leading enemy is in the area by the cells around it.
TEST_F(CellActionRuleTest, AnAreaEntryStandsEngagesOrFallsBackByTheOwnersReachMode)
{
    EXPECT_EQ(CellAction::ReachMode(1), 1);
    EXPECT_EQ(CellAction::ReachMode(2), 3);
    EXPECT_EQ(CellAction::ReachMode(3), 2);
    EXPECT_EQ(CellAction::ReachMode(4), 1);
    EXPECT_EQ(CellAction::ReachMode(0), 0);
    EXPECT_EQ(CellAction::ReachMode(5), 0);

    enum Stander
    {
        kNobody,
        kInArea,
        kLeaderBeside,
        kLeaderFar,
    };
    const System::String* const none = nullptr;
    const struct
    {
        const System::String* kindKey;  // null: no skill (attack kind 1)
        Stander stander;
        GridCell cell;
        int32_t kind;
        bool engaged;
    } cases[] = {
        {none, kInArea, {5, 2}, 12, false},
        {none, kNobody, {5, 2}, CellAction::kReachable, false},
        {none, kNobody, {3, 2}, CellAction::kNear, false},
        {&MasterTexts::kSkillKindC, kNobody, {5, 2}, CellAction::kReachable, false},
        {&MasterTexts::kSkillKindA, kNobody, {5, 2}, 12, false},
        {&MasterTexts::kSkillKindB, kNobody, {5, 2}, 12, false},
        {&MasterTexts::kSkillKindA, kInArea, {5, 2}, CellAction::kStrike, true},
        {&MasterTexts::kSkillKindB, kInArea, {5, 2}, CellAction::kStrike, true},
        {&MasterTexts::kSkillKindA, kLeaderBeside, {5, 2}, CellAction::kStrike, true},
        {&MasterTexts::kSkillKindA, kLeaderFar, {5, 2}, 12, false},
    };
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stander) + " at " + std::to_string(c.cell.x) + (c.kindKey ? " skill" : ""));
        list->Clear();
        BattleUnit* owner = Unit(1, {2, 2});
        list->PlayerUnits->Add(owner);
        if (c.kindKey != nullptr)
        {
            auto* model = cv::As<TestUnitController>(owner->Controller->CvObject());
            model->skill = cv::New<SkillRecord>();
            model->skill->kindKey = RowText(c.kindKey);
            owner->CurrentSlot = 0;
        }
        BattleUnit* stander = nullptr;
        if (c.stander == kInArea)
            stander = Unit(2, {5, 3});
        else if (c.stander == kLeaderBeside || c.stander == kLeaderFar)
        {
            auto* row = cv::New<EnemyRecord>();
            row->bossFlag = 1;
            auto* leader = cv::New<EnemyUnitModel>(row);
            stander = cv::New<BattleUnit>();
            stander->SetController(leader);
            stander->SetEnemyView(leader);
            stander->IsEnemy = true;
            // Beside: its own cell is out of the area around (5, 2), a cell around it is in.
            stander->set_CellRaw(c.stander == kLeaderBeside ? GridCell{7, 2} : GridCell{8, 2});
        }
        if (stander != nullptr)
            list->EngageEnemy(stander);
        CellAction* entry = CellAction::Make(c.cell, CellAction::kReachable);
        entry->owner = owner;
        entry->Mark(12, Probe("area"), false);
        ASSERT_EQ(entry->kind, 12);
        EXPECT_TRUE(entry->Refresh());
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->units->get_Count(), c.engaged ? 1 : 0);
        if (c.engaged)
        {
            EXPECT_EQ((*entry->units)[0], static_cast<System::Object*>(stander));
            EXPECT_EQ(entry->attached, nullptr);
        }
        if (c.kind == CellAction::kNear)
        {
            EXPECT_NE(cv::As<TriggerParams>(entry->attached), nullptr) << "a near cell carries the strike";
        }
    }
}

// Executing a created code 9 entry moves the ally on its cell onto the cell the owner stood on when
// the entry was made (the owner has moved on since) and ends the owner's turn; the entry is done,
// and a second use moves nothing.
TEST_F(CellActionRuleTest, ExecutingADisplaceEntryMovesTheAllyOntoTheOwnersCell)
{
    BattleUnit* owner = Unit(1, {2, 2});
    BattleUnit* ally = Unit(2, {4, 2});
    BattleUnitList* list = BattleUnitList::get_Instance();
    list->PlayerUnits->Add(owner);
    list->PlayerUnits->Add(ally);
    CellAction* entry = ActionEntryFactory::Create(stage, CellAction::kDisplace, {4, 2}, owner, 2);
    ASSERT_EQ(entry->kind, CellAction::kDisplace);
    ASSERT_NE(cv::As<DisplaceAllyAction>(entry->attached), nullptr);
    owner->set_CellRaw({3, 2});
    entry->Consume();
    EXPECT_EQ(ally->GetCell(), (GridCell{2, 2}));
    EXPECT_EQ(owner->GetCell(), (GridCell{3, 2}));
    EXPECT_EQ(entry->kind, CellAction::kConsumed);
    EXPECT_EQ(log, (std::vector<std::string>{"end 1"}));
    ally->set_CellRaw({4, 2});
    entry->Consume();
    EXPECT_EQ(ally->GetCell(), (GridCell{4, 2})) << "a done entry moves nothing";
}
}  // namespace
