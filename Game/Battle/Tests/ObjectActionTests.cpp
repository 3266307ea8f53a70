// The option status's entry actions and the trigger relay: the modes from the first skill's name,
// the marks and the drawing, the object list action's three paths and its reset at the turn's end,
// the used entry applying its attached action, and the relay that replaces the turn callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestActionStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::ProbeAction;
using GameTests::TestActionStage;
using GameTests::TestUnitController;

// The tests build units on the master data and watch the actions through two recorders: the stage
// reports its drawing, and the probes write each application to the log.
class ObjectActionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        stage = cv::New<TestActionStage>();
        stage->record = &record;
    }
    // The default skill name gives mode 5. The number also goes into the controller as 950 +
    // number, so Unit(1) gets 951, the value the strike cases use for an ordinary model.
    BattleUnit* Unit(int32_t number, const char* skillName = "option_mode_05")
    {
        auto* unit = cv::New<BattleUnit>();
        auto* model = TestUnitController::Make(2, 950 + number, 50, 100);
        model->skill = cv::New<SkillRecord>();
        // A null name becomes a default string, since no text can be built from a null pointer;
        // this is how a test gets a unit whose skill has no name.
        model->skill->assetName = skillName == nullptr ? cv::Str() : cv::Str(skillName);
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->UnitNumber = number;
        return unit;
    }
    ProbeAction* Probe(const char* name)
    {
        auto* action = cv::New<ProbeAction>();
        action->log = &log;
        action->name = cv::Str(name);
        return action;
    }
    // The entries start as reachable and without an owner; a test that uses them up sets the owner
    // itself.
    cv::List<CellAction*>* Entries(std::initializer_list<GridCell> cells)
    {
        auto* list = cv::New<cv::List<CellAction*>>();
        for (GridCell cell : cells)
            list->Add(CellAction::Make(cell, CellAction::kReachable));
        return list;
    }

    TestActionStage* stage = nullptr;
    GameTests::ActionStageRecord record;
    std::vector<std::string> log;
};

TEST_F(ObjectActionTest, TheModeComesFromTheFirstSkillsNameAndMarksTheProvidedEntries)
{
    // Index 0 or none gives 1, 1 to 9 give 2 to 10, 10 to 17 give 13 to 20.
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str()), 1);
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("option_mode_01")), 1);
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("option_mode_02")), 2);
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("option_mode_10")), 10);
    // The numbering jumps here: option_mode_10 is index 9 and gives 10, option_mode_11 is index 10
    // and gives 13. Adding one to the index throughout would give 11.
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("option_mode_11")), 13);
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("option_mode_18")), 20);
    EXPECT_EQ(SpawnObjectsAction::ModeOf(cv::Str("skill_burst")), 1);
    // The constructor already reads the mode from the holder and accepts a null provider; the
    // provider is not needed until Apply.
    EXPECT_EQ(cv::New<SpawnObjectsAction>(Unit(9, nullptr), stage, nullptr, nullptr, nullptr)->Mode, 1);

    BattleUnit* holder = Unit(1);
    cv::List<CellAction*>* entries = Entries({{1, 1}, {1, 2}});
    // The provider hands out the same list on each call, so the marks made by Apply can be read
    // from entries afterwards.
    auto* provider = ObjectListProvider::FromLambda([entries] { return entries; });
    auto* spawn = cv::New<SpawnObjectsAction>(holder, stage, Probe("inner"), nullptr, provider);
    EXPECT_EQ(spawn->Mode, 5);
    // Another turn mode does nothing, not even the drawing.
    holder->TurnMode = 1;
    spawn->Apply(holder);
    EXPECT_EQ(stage->draws, 0);
    EXPECT_EQ((*entries)[0]->kind, CellAction::kReachable);
    // The same action object works now, so the turn mode is checked at each Apply and not fixed at
    // construction.
    holder->TurnMode = 0;
    spawn->Apply(holder);
    EXPECT_EQ(stage->draws, 1);
    for (CellAction* entry : *entries)
    {
        EXPECT_EQ(entry->kind, 15);
        EXPECT_NE(cv::As<ObjectListAction>(entry->attached), nullptr);
    }
    // Because both entries share one object list action, resetting it at the turn's end switches
    // off both of them.
    EXPECT_EQ((*entries)[0]->attached, (*entries)[1]->attached) << "one object list action per application";
    // A null list marks nothing and still draws.
    cv::New<SpawnObjectsAction>(holder, stage, nullptr, nullptr,
                                ObjectListProvider::FromLambda([] { return static_cast<cv::List<CellAction*>*>(nullptr); }))
        ->Apply(holder);
    EXPECT_EQ(stage->draws, 2);
    // A missing provider is an error, unlike a provider that returns a null list, which the case
    // above accepts.
    EXPECT_THROW(cv::New<SpawnObjectsAction>(holder, stage, nullptr, nullptr, nullptr)->Apply(holder),
                 System::NullReferenceException*);
}

TEST_F(ObjectActionTest, AUsedEntryRunsItsObjectListActionUntilTheTurnEnds)
{
    BattleUnit* holder = Unit(1);
    // Without a trigger the inner action goes to the source on every use, nothing once reset.
    cv::List<CellAction*>* entries = Entries({{2, 2}, {2, 3}});
    auto* objects = cv::New<ObjectListAction>(holder, entries, Probe("inner"), nullptr);
    for (CellAction* entry : *entries)
    {
        entry->owner = holder;
        // For this kind Mark attaches the object it is given. Both entries get the same one, so
        // the uses below add up on a single action.
        entry->Mark(15, objects, false);
    }
    (*entries)[0]->Consume();
    (*entries)[0]->Consume();
    // Three calls to Consume leave two log lines: the first use turns the kind to consumed, and
    // the second call on that entry finds nothing left to apply.
    EXPECT_EQ((*entries)[0]->kind, CellAction::kConsumed);
    (*entries)[1]->Consume();
    EXPECT_EQ(log, (std::vector<std::string>{"inner 1", "inner 1"})) << "a used entry applies once";
    ASSERT_NE(holder->TurnCallback, nullptr);
    EXPECT_EQ(holder->TurnCallback->EntryCount(), 2) << "one reset per application";
    // Both resets run, the second on an action the first has already emptied, so a reset has to
    // bear being repeated. With Inner null, a later Apply returns quietly and the log stays at two
    // lines.
    holder->TurnCallback->Invoke();
    EXPECT_EQ(objects->Inner, nullptr);
    objects->Apply(holder);
    EXPECT_EQ(log.size(), 2u);

    // A marked-entry trigger fires with the entry on the target's cell, null when none stands there.
    cv::ScannedVector<CellAction*> fired;
    auto* entryTrigger = cv::New<ActionEntryTrigger>(EntryTriggerCallback::FromLambda(
        [&fired](TriggerKind, BattleUnit*, System::Object* entry) { fired.push_back(cv::As<CellAction>(entry)); }));
    auto* marked = cv::New<ObjectListAction>(holder, entries, nullptr, entryTrigger);
    // Cell {2, 3} is where the second entry stands, and no entry stands on {5, 5}. The trigger
    // still fires in that case, so a callback must be ready for a null entry.
    holder->set_CellRaw({2, 3});
    marked->Apply(holder);
    holder->set_CellRaw({5, 5});
    marked->Apply(holder);
    EXPECT_EQ(fired, (cv::ScannedVector<CellAction*>{(*entries)[1], nullptr}));
    // Finding the entry on the target's cell needs the list, so with this trigger a null list
    // fails on Apply; the constructor takes it without complaint.
    EXPECT_THROW(cv::New<ObjectListAction>(holder, nullptr, nullptr, entryTrigger)->Apply(holder),
                 System::NullReferenceException*);

    // Another trigger attaches to the source until the reset detaches it.
    auto* healed = cv::New<HealedTrigger>(AmountTriggerCallback::FromLambda([](TriggerKind, BattleUnit*, int32_t) {}));
    // Drops whatever the applications above left in the callback, so that the Invoke below runs
    // just the reset of this application.
    holder->TurnCallback = nullptr;
    cv::New<ObjectListAction>(holder, entries, nullptr, healed)->Apply(holder);
    EXPECT_EQ(healed->Holder, holder);
    holder->TurnCallback->Invoke();
    EXPECT_EQ(healed->Holder, nullptr);
}

TEST_F(ObjectActionTest, TheRelayAttachesAnotherEffectsTriggersUntilTheTargetsTurnEnds)
{
    BattleUnit* holder = Unit(1);
    BattleUnit* target = Unit(2);
    auto* skill = cv::New<SkillRecord>();
    skill->id = 9300;
    // The relayed effect belongs to the holder, yet its trigger must end up on the unit the relay
    // is applied to. Two different units are used to tell the two apart.
    SkillEffect* relayed = SkillEffect::Create(skill, nullptr, holder, 1, 0);
    auto* healed = cv::New<HealedTrigger>(AmountTriggerCallback::FromLambda([](TriggerKind, BattleUnit*, int32_t) {}));
    relayed->AddTrigger(healed);
    int32_t earlier = 0;
    // Counts the runs of a callback that was there before the relay. The relay assigns its own
    // over it, whereas the object list action adds to the callback, so the counter must stay at 0.
    target->TurnCallback = cv::Delegate<void()>::FromLambda([&earlier] { ++earlier; });
    auto* relay = cv::New<TriggerRelayAction>(holder, relayed);
    relay->Apply(target);
    EXPECT_EQ(relay->LastTarget, target);
    EXPECT_EQ(healed->Holder, target);
    // Ending the target's turn detaches the trigger again; without that the relayed effect would
    // go on reacting on a unit it was lent to for one turn.
    target->TurnCallback->Invoke();
    EXPECT_EQ(earlier, 0) << "the earlier callback was replaced";
    EXPECT_EQ(healed->Holder, nullptr);
    EXPECT_THROW(cv::New<TriggerRelayAction>(holder, nullptr)->Apply(target), System::NullReferenceException*);
}
// A strike cell (mode 7) carries its owner's strike: trigger parameters for the owner whose value is
// the base parameter + trunc(side bonus 44) + trunc(factor x attack / 1000) (the sample rows: 100
// and 250), 1 for the fixed-strike model; a missing or non-numeric parameter counts 0 and is
// logged. Using the entry applies the parameters to the owner and marks its first command; without
// an owner nothing is attached, and a swap entry keeps its kind and action.
TEST_F(ObjectActionTest, AStrikeMarkCarriesTheOwnersStrikeValue)
{
    // The sink and the error list are shared beyond this test, so the list is emptied before use
    // and the sink is put back to null after the cases.
    GameLog::SetSink(&GameTests::RecordErrors);
    GameTests::Errors().clear();
    BattleUnit* holder = Unit(1);
    auto* model = cv::As<TestUnitController>(holder->Controller->CvObject());
    ASSERT_NE(model, nullptr);
    model->attack = 1234;
    auto* side = cv::New<StatBlock>();
    // The side bonus is read from the shared unit list, not from the unit, so it stays in force
    // for the cases further down as well.
    BattleUnitList::get_Instance()->PartyBonus = side;
    (*side->values)[BattleUnit::kStrikeBonusEntry] = 12.7f;
    CellAction* entry = CellAction::Make({2, 2}, CellAction::kReachable);
    // The owner has to be set before Mark, which works out the strike value from it at that
    // moment; an entry marked without one gets nothing attached.
    entry->owner = holder;
    entry->Mark(CellAction::kNear, Probe("ignored"), false);
    EXPECT_EQ(entry->kind, CellAction::kNear);
    auto* strike = cv::As<TriggerParams>(entry->attached);
    ASSERT_NE(strike, nullptr) << "the given object is not attached";
    // Each part is cut by itself: 12.7 counts 12 and 250 x 1234 / 1000 = 308.5 counts 308, so the
    // sum is 420. Cutting just the total of 421.2 would give 421.
    EXPECT_EQ(strike->value, 420.0f) << "100 + 12 + trunc(250 x 1.234)";
    EXPECT_EQ(strike->target, holder);
    EXPECT_TRUE(GameTests::Errors().empty());

    // Cleared first, so that a true value afterwards can come from nothing but the use of the
    // entry.
    holder->FirstCommand = false;
    entry->Consume();
    EXPECT_TRUE(holder->FirstCommand) << "a used strike cell marks the owner's first command";
    EXPECT_EQ(entry->kind, CellAction::kConsumed);
    ASSERT_EQ(holder->applied->get_Count(), 1);
    // The owner receives the very object that Mark attached, not a copy, so the value worked out
    // at marking time is the one applied.
    EXPECT_EQ((*holder->applied)[0], strike);
    entry->Consume();
    EXPECT_EQ(holder->applied->get_Count(), 1) << "a used entry applies nothing again";

    struct Case
    {
        const char* base;  // null: no such parameter
        const char* factor;
        int64_t model;
        float value;
        size_t errors;
    };
    // With attack 1234 and bonus 12 the rows give: the fixed model 1 without logging; a bad factor
    // 100 + 12 + 0 = 112; a missing base 0 + 12 + 308 = 320; and 7.9 with 0.5 gives 7 + 12 + 0 =
    // 19, where fractions are numeric and log no error.
    const Case cases[] = {
        {"100", "250", CellAction::kFixedStrikeModel, 1.0f, 0},
        {"100", "x", 951, 112.0f, 1},
        {nullptr, "250", 951, 320.0f, 1},
        {"7.9", "0.5", 951, 19.0f, 0},
    };
    ModelTable* table = ModelTable::get_Instance();
    for (const Case& c : cases)
    {
        GameTests::Errors().clear();
        model->key = c.model;
        // The table keeps its rows between rounds, so each round sets or removes the base and sets
        // the factor anew; the last row thereby brings back the base removed before it.
        if (c.base == nullptr)
            table->get_Values()->Remove(RowText(&MasterTexts::kParamStrikeBase));
        else
            table->Set(RowText(&MasterTexts::kParamStrikeBase), cv::Str(c.base));
        table->Set(RowText(&MasterTexts::kParamStrikeFactor), cv::Str(c.factor));
        // The value is asked for directly, without marking an entry, so each round counts just the
        // errors of this one calculation.
        EXPECT_EQ(CellAction::StrikeValue(holder), c.value) << c.base << " " << c.factor << " " << c.model;
        EXPECT_EQ(GameTests::Errors().size(), c.errors) << c.base << " " << c.factor;
    }
    GameLog::SetSink(nullptr);

    CellAction* ownerless = CellAction::Make({2, 3}, CellAction::kReachable);
    ownerless->Mark(CellAction::kNear, nullptr, false);
    EXPECT_EQ(ownerless->attached, nullptr);
    CellAction* swap = CellAction::Make({2, 4}, CellAction::kSwap);
    // The swap entry does get an owner, so the missing attachment below is due to its kind and not
    // to the ownerless case just tested.
    swap->owner = holder;
    swap->Mark(CellAction::kNear, nullptr, false);
    EXPECT_EQ(swap->kind, CellAction::kSwap);
    EXPECT_EQ(swap->attached, nullptr);
}
}  // namespace
