// The battle's effect components that answer a unit's queries: their shares on fixture units, the
// once flag, hooking and unhooking, and their saved state restored onto the same unit (hostile
// saves logged and left detached).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Descriptors/FieldCellEffect.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestStrikePresenter.h"
#include "Game/Battle/Tests/TestTriggerStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::TestStrikePresenter;
using GameTests::TestTriggerStage;
using GameTests::TestUnitController;

// Hooks effect components onto units made over test models and compares what the units' queries,
// barriers and turn ends then yield. Data goes from a component through Save into text, through
// Load into a fresh object, and Reattach then finds the unit by its saved key in the shared
// BattleUnitList, so a unit must be listed before Reattach runs. Triggers report to a
// TestTriggerStage, which records their requests; the tests invoke its completions by hand to end
// a queued use. Errors raised on the way land in the shared error record, which SetUp empties.
class BattleRulesTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the steps after it already use the singletons and the
        // log. The unit list and the error record outlive a single test, so both are emptied here.
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override
    {
        // The sink is taken off before the list is cleared, so nothing logged from here on reaches
        // the recorder.
        GameLog::SetSink(nullptr);
        BattleUnitList::get_Instance()->Clear();
    }

    // A player unit over a test model, listed so that saved keys find it.
    BattleUnit* Unit()
    {
        auto* unit = cv::New<BattleUnit>();
        // Keys count up from 1 within a test, as gtest makes a new fixture object for each one.
        // The first unit made therefore has key 1, which the bad saves below name as their
        // OwnerKey.
        unit->SetController(TestUnitController::Make(1, ++keys, 100, 100));
        BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        return unit;
    }
    // An enemy-driven unit on the cell (active while it has hit points), on the field and engaged.
    BattleUnit* Enemy(GridCell cell, int32_t hp = 100)
    {
        auto* unit = cv::New<BattleUnit>();
        TestUnitController* model = TestUnitController::Make(2, ++keys, hp, 100);
        model->team = true;
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->set_CellRaw(cell);
        BattleUnitList::get_Instance()->FieldEnemies->Add(unit);
        // The engaged list is what the sweeps go by: a test takes an opponent out of a sweep by
        // removing it here, though it keeps its cell and its place among the field enemies.
        BattleUnitList::get_Instance()->EngagedEnemies->Add(unit);
        return unit;
    }
    // Ends the bearer's turn: its turn-end handlers run one by one; answers whether the chain
    // reached its end (every handler resumed it).
    static bool EndTurn(BattleUnit* bearer) { return GameTests::RunTurnEnd(bearer); }
    // Gives the test model behind a unit so that its hit points can be changed mid-test. The unit
    // must have been made over a TestUnitController, as the cast yields null for another class and
    // callers use the result directly.
    static TestUnitController* Model(BattleUnit* unit) { return cv::As<TestUnitController>(unit->get_Controller()->CvObject()); }
    // HookDelta yields the change the hooks make, not the changed value: a 10 % lowering at base
    // 55 gives -5, and a unit with nothing hooked gives 0.
    static float Evasion(BattleUnit* unit, float base) { return BattleUnit::HookDelta(unit->OnModifyEvasion, base); }

    int64_t keys = 0;
};

TEST_F(BattleRulesTest, EvasionModifierShares)
{
    struct Case
    {
        int32_t amount;
        bool negative, percent;
        float base, share;
    };
    // A lowering is taken as a percentage of the base whether or not the percent flag is set, and
    // is cut toward zero: 10 % of 55 is 5.5 and gives -5, while 1 % of 50 gives 0. A raise ignores
    // the base, so 15 stays 15 at 999 and at 3.
    const Case cases[] = {
        {10, true, true, 55, -5},  // trunc(-10 / 100 * 55)
        {1, true, false, 50, 0},   // trunc(-0.5): no least point
        {15, false, true, 999, 15},  // a raise adds its amount flat, percent or not
        {15, false, false, 3, 15},
        {50, true, true, -30, 15},   // a negative base turns the lowering into a raise
    };
    BattleUnit* unit = Unit();
    for (const Case& c : cases)
    {
        auto* modifier = cv::New<EvasionModifierComponent>(c.amount, c.negative, c.percent);
        modifier->Apply(unit);
        EXPECT_EQ(Evasion(unit, c.base), c.share) << c.amount << " on " << c.base;
        // One unit serves every row, so a modifier left hooked would add its share to the next
        // row's answer. Removing the last handler must leave the hook null again.
        modifier->Remove(unit);
        EXPECT_EQ(unit->OnModifyEvasion, nullptr);
    }

    // Two raises add up; a once modifier answers the first query only.
    auto* five = cv::New<EvasionModifierComponent>(5, false, false);
    // The percent flag makes no difference to a raise: at base 40 this adds 7, not 2.8. With the
    // other modifier the first query gives 5 + 7 = 12 and the second 5, as the once modifier is
    // spent.
    auto* seven = cv::New<EvasionModifierComponent>(7, false, true);
    seven->ApplyOnce = true;
    five->Apply(unit);
    seven->Apply(unit);
    EXPECT_EQ(Evasion(unit, 40), 12.0f);
    EXPECT_EQ(Evasion(unit, 40), 5.0f);
    // The count covers answered queries, so the second query, which the once flag turned away,
    // does not raise it.
    EXPECT_EQ(seven->ApplyCount, 1);

    // The texts: one for a percent raise and a flat lowering.
    auto text = [](int32_t amount, bool negative, bool percent) {
        return Utf8(cv::New<EvasionModifierComponent>(amount, negative, percent)->DisplayText());
    };
    EXPECT_EQ(text(4, false, true), text(4, true, false));
    // The percent lowering has a text of its own, different from the flat raise and from the flat
    // lowering.
    EXPECT_NE(text(4, true, true), text(4, false, false));
    EXPECT_NE(text(4, true, true), text(4, true, false));
}

TEST_F(BattleRulesTest, EvasionModifierSavedAndRestoredOntoItsUnit)
{
    BattleUnit* unit = Unit();
    // A second listed unit gives Reattach a wrong candidate. Were the effect hooked onto it, the
    // queries on the first unit would yield 0 instead of -10.
    Unit();
    auto* modifier = cv::New<EvasionModifierComponent>(20, true, true);
    modifier->ApplyOnce = true;
    modifier->Apply(unit);
    // Saved while hooked, so that the text can carry the unit's key, and before the first query,
    // so that the count is saved as 0 and the one use is still left after loading.
    const cv::Str saved = modifier->Save();
    modifier->Remove(unit);

    auto* restored = cv::New<EvasionModifierComponent>();
    restored->Load(saved);
    EXPECT_EQ(restored->Amount, 20.0f);
    EXPECT_TRUE(restored->IsDebuff);
    EXPECT_TRUE(restored->IsPercent);
    EXPECT_TRUE(restored->ApplyOnce);
    EXPECT_EQ(restored->ApplyCount, 0);
    // Load has filled the fields; the hook comes with this call, which goes by the loaded key. The
    // first query then gives 20 % of 50 as -10 and uses up the once flag.
    restored->Reattach();
    EXPECT_EQ(Evasion(unit, 50), -10.0f) << "hooked onto the saved unit";
    EXPECT_EQ(Evasion(unit, 50), 0.0f) << "and still once";
    EXPECT_TRUE(GameTests::Errors().empty());

    // Hostile saves: logged, the effect keeps its values and stays off every unit.
    auto* attack = cv::New<StatModifierComponent>(false, false, false, 9.0f);
    // Applied first so that its save names the same unit. With the same members in the text, the
    // Kind is what tells the two components apart.
    attack->Apply(unit);
    const std::string otherKind = Utf8(attack->Save());  // the same members, another component's
    attack->Remove(unit);
    // Key 1 is the unit queried below, so a text wrongly accepted with its key would show up as a
    // change in that unit's evasion.
    const std::string hostile[] = {
        R"({"OwnerKey":1,"Amount":20,"IsDeb)",  // cut short
        otherKind,
        R"({"OwnerKey":1,"Amount":1e30,"IsDebuff":false,"Kind":"EvasionModifierComponent"})",  // beyond the 32-bit range
        "null",
    };
    for (const std::string& text : hostile)
    {
        // Emptied for each text, so that the count of 1 means exactly one error from this Load and
        // not one left over from the text before.
        GameTests::Errors().clear();
        // The amount 3 differs from those in the texts, so a partly applied save would be noticed.
        // Hooked by mistake, this raise would answer 3 instead of 0.
        auto* broken = cv::New<EvasionModifierComponent>(3, false, false);
        broken->Load(cv::Str(text.c_str()));
        EXPECT_EQ(GameTests::Errors().size(), 1u) << text;
        EXPECT_EQ(broken->Amount, 3.0f) << text;
        // Called in spite of the failed Load: with no owner taken over from the text, it must hook
        // nothing.
        broken->Reattach();
        EXPECT_EQ(Evasion(unit, 50), 0.0f) << text;
    }
}

// One row per query modifier kind: how it is made, which query it answers, the query's input and
// the answer while it is hooked.
struct QueryCase
{
    const char* name;
    // Makers rather than objects, since the table is a namespace-scope constant set up before a
    // test runs. The test also calls this twice per row, once for the saved modifier and once for
    // the once-flagged one.
    SavedDescriptor* (*make)();
    // Makes the object that Load fills. It is default-made, so the values it shows afterwards must
    // have come from the save.
    SavedDescriptor* (*fresh)();
    float (*query)(BattleUnit*, float);
    // The answer is a change for the queries built on HookDelta and a whole value for those built
    // on RunHook.
    float input, answer;
};
float QueryDefenceDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyDefense, base); }
float QueryMagicDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyMagicDefense, base); }
float QueryAttackDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyAttack, base); }
float QuerySkillPowerDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifySkillPower, base); }
// RunHook passes the value through the hooks and yields the result itself: a bonus of 7 on an
// input of 2 answers 9. With nothing hooked the input comes back unchanged.
float QueryAttackBonus(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyAttackBonus, v); }
float QueryMeleeDamage(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyMeleeDamage, v); }
float QueryDamageTaken(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyDamageTaken, v); }
float QueryPenetration(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyPenetration, v); }
float QueryDefenceBonus(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyDefenseBonus, v); }
template <class T>
SavedDescriptor* Fresh()
{
    // A template function rather than a lambda per row, as its address fits the plain function
    // pointer in the table.
    return cv::New<T>();
}
const QueryCase kQueryCases[] = {
    // 10 % of 5 is 0.5: a percent change is at least one point.
    {"rate, percent, event", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(0, 1, 1, 10.0f); },
     &Fresh<PercentRateModifier>, &QueryDefenceDelta, 5, 1},
    {"rate, negative, second event", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(1, 1, 0, 10.0f); },
     &Fresh<PercentRateModifier>, &QueryMagicDelta, 80, -8},
    // Without the percent flag the rate changes nothing (the query still counts).
    {"rate, flat", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(0, 0, 1, 10.0f); },
     &Fresh<PercentRateModifier>, &QueryDefenceDelta, 80, 0},
    {"stat, attack", []() -> SavedDescriptor* { return cv::New<StatModifierComponent>(true, false, true, 6.0f); },
     &Fresh<StatModifierComponent>, &QueryAttackDelta, 80, -6},
    {"stat, skill power", []() -> SavedDescriptor* { return cv::New<StatModifierComponent>(false, true, false, 10.0f); },
     &Fresh<StatModifierComponent>, &QuerySkillPowerDelta, 5, 1},
    {"flat bonus", []() -> SavedDescriptor* { return cv::New<FlatBonusModifier>(7); }, &Fresh<FlatBonusModifier>,
     &QueryAttackBonus, 2, 9},
    {"signed A, negative", []() -> SavedDescriptor* {
         // The constructor takes the amount alone; the sign comes from IsDebuff, which turns the 5
         // into a subtraction, 20 - 5 = 15.
         auto* m = cv::New<SignedModifierA>(5);
         m->IsDebuff = true;
         return m;
     },
     &Fresh<SignedModifierA>, &QueryMeleeDamage, 20, 15},
    {"signed B", []() -> SavedDescriptor* { return cv::New<SignedModifierB>(3.5f); }, &Fresh<SignedModifierB>,
     &QueryDamageTaken, 10, 13.5f},
    {"override", []() -> SavedDescriptor* { return cv::New<ValueOverrideModifier>(2.5f); },
     &Fresh<ValueOverrideModifier>, &QueryPenetration, 9, 2.5f},
    {"flat query", []() -> SavedDescriptor* { return cv::New<FlatQueryModifier>(3); }, &Fresh<FlatQueryModifier>,
     &QueryDefenceBonus, 2, 5},
};

TEST_F(BattleRulesTest, QueryModifiersHookAnswerUnhookAndComeBackFromTheirSave)
{
    for (const QueryCase& c : kQueryCases)
    {
        SCOPED_TRACE(c.name);
        // A new unit per row, so no other row's modifier is hooked onto it and its key leads
        // Reattach to this unit alone.
        BattleUnit* unit = Unit();
        SavedDescriptor* modifier = c.make();
        // Taken before hooking because the neutral answer depends on the query: 0 where a change
        // is asked for, the input itself where a value is passed through.
        const float unhooked = c.query(unit, c.input);
        modifier->Apply(unit);
        EXPECT_EQ(c.query(unit, c.input), c.answer);
        // One query has been answered by now, so the count is 1. The override does not count its
        // answers and stays at 0.
        EXPECT_EQ(modifier->ApplyCount, c.query == &QueryPenetration ? 0 : 1) << "the override passes no gate";

        // Saved while hooked, restored into a fresh object of the kind: the same unit answers the same.
        const cv::Str saved = modifier->Save();
        // Unhooked before the restored one is bound. With both on the unit, a change of -8 would
        // come out as -16.
        modifier->Remove(unit);
        EXPECT_EQ(c.query(unit, c.input), unhooked) << "unhooked";
        SavedDescriptor* restored = c.fresh();
        restored->Load(saved);
        EXPECT_EQ(restored->Amount, modifier->Amount);
        EXPECT_EQ(restored->IsDebuff, modifier->IsDebuff);
        EXPECT_EQ(restored->IsPercent, modifier->IsPercent);
        EXPECT_EQ(restored->EventFlag, modifier->EventFlag);
        // The count was 1 when saved, apart from the override's 0, so this checks that uses
        // already made survive the save.
        EXPECT_EQ(restored->ApplyCount, modifier->ApplyCount);
        restored->Reattach();
        // Answers although its loaded count is already 1: without the once flag the count does not
        // stop it.
        EXPECT_EQ(c.query(unit, c.input), c.answer) << "rebound onto the saved unit";
        restored->Remove(unit);
        EXPECT_EQ(c.query(unit, c.input), unhooked) << "and unhooked again";

        // A once-flagged modifier answers its first query only.
        SavedDescriptor* once = c.make();
        once->ApplyOnce = true;
        once->Apply(unit);
        EXPECT_EQ(c.query(unit, c.input), c.answer);
        // The override is left out because its answer does not go through the once check, so its
        // second query is not expected to fall back to the unhooked value.
        if (c.query != &QueryPenetration)
        {
            EXPECT_EQ(c.query(unit, c.input), unhooked);
        }
        once->Remove(unit);
    }
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(BattleRulesTest, QueryModifierTexts)
{
    // By the event flag, then the percent and the negative flag: eight texts, no two alike.
    std::set<std::string> rates;
    // The rate is 1 for every combination, so the texts can differ by their flags alone. A set
    // drops duplicates, so two equal texts would leave fewer than the 2 x 2 x 2 = 8 entries.
    for (int32_t event : {0, 1})
        for (int32_t percent : {0, 1})
            for (int32_t negative : {0, 1})
                rates.insert(Utf8(cv::New<PercentRateModifier>(negative, percent, event, 1.0f)->DisplayText()));
    EXPECT_EQ(rates.size(), 8u);
    // The two signed kinds share their two texts the other way round.
    auto a = cv::New<SignedModifierA>(1);
    auto b = cv::New<SignedModifierB>(1.0f);
    const std::string aUp = Utf8(a->DisplayText()), bUp = Utf8(b->DisplayText());
    // The flag is changed on the same objects after their first texts were read, so DisplayText
    // has to go by the flag at the time of the call.
    a->IsDebuff = b->IsDebuff = true;
    EXPECT_EQ(Utf8(a->DisplayText()), bUp);
    EXPECT_EQ(Utf8(b->DisplayText()), aUp);
    EXPECT_NE(aUp, bUp);
    EXPECT_EQ(Utf8(cv::New<ValueOverrideModifier>(1.0f)->DisplayText()), "");
}

TEST_F(BattleRulesTest, HookedTriggersWorkAtTheTurnEndAndResume)
{
    // The stage records resolved actions in parallel lists: the same index in kinds, targets and
    // amounts belongs to one action.
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    source->set_CellRaw({5, 5});
    BattleUnit* bearer = Enemy({0, 0});

    // The action trigger resolves kind 7 on the unit and resumes; unhooked, the chain runs alone.
    auto* action = cv::New<HookedActionTrigger>(stage, source, 2, 15.0f);
    action->Apply(bearer);
    // True because this trigger resolves its action on the spot and resumes the chain within the
    // same call, unlike the sweep trigger, which waits for a queued use.
    EXPECT_TRUE(EndTurn(bearer));
    ASSERT_EQ(stage->kinds->get_Count(), 1);
    EXPECT_EQ(stage->kinds->get_Item(0), 7);
    EXPECT_EQ(stage->targets->get_Item(0), bearer);
    EXPECT_EQ(stage->amounts->get_Item(0), 15.0f);
    // Saved while hooked, restored and rebound: the same unit's turn end runs it again.
    const cv::Str saved = action->Save();
    action->Remove(bearer);
    // Remove also drops the continuation, so a removed trigger cannot carry on a turn end it no
    // longer belongs to.
    EXPECT_EQ(action->Resume, nullptr);
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(stage->kinds->get_Count(), 1) << "unhooked";
    // The stage and the source are handed over again by the constructor, while the amount is left
    // out, so the 15 can come from the save alone.
    auto* restored = cv::New<HookedActionTrigger>(stage, source, 2);
    restored->Load(saved);
    EXPECT_EQ(restored->Amount, 15.0f);
    restored->Reattach();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(stage->kinds->get_Count(), 2);
    // A unit that is not active: nothing resolved, the chain resumed.
    Model(bearer)->hp = 0;
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(stage->kinds->get_Count(), 2);
    restored->Remove(bearer);
    // Hit points are given back because the effect trigger below shares this bearer and should
    // meet an active unit.
    Model(bearer)->hp = 100;

    // The effect trigger applies its record, with or without a continuation; its save comes back too.
    auto* effect = cv::New<HookedEffectTrigger>(4, true);
    effect->Apply(bearer);
    const cv::Str effectSaved = effect->Save();
    effect->Remove(bearer);
    // Made with 0 where the saved one had 4, so the value 4 in the applied record shows that Load
    // brought it back.
    auto* effectBack = cv::New<HookedEffectTrigger>(0, true);
    effectBack->Load(effectSaved);
    effectBack->Reattach();
    EXPECT_TRUE(EndTurn(bearer));
    auto* params = cv::As<TriggerParams>(bearer->applied->get_Item(bearer->applied->get_Count() - 1));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->value, 4.0f);
    EXPECT_EQ(params->target, bearer);
    EXPECT_EQ(params->flag, 1);
    effectBack->Resume = nullptr;
    const int32_t applied = bearer->applied->get_Count();
    // Run is called directly, outside a turn end. With the continuation cleared it must still
    // apply its record and must not try to resume.
    effectBack->Run(bearer);
    EXPECT_EQ(bearer->applied->get_Count(), applied + 1) << "no continuation: applied all the same";
    effectBack->Remove(bearer);
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(BattleRulesTest, SweepTriggerQueuesTheOpponentsOfItsSweep)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    source->set_CellRaw({5, 5});
    // The cells come from the pattern itself, around the source's cell, so the opponents stand
    // inside the sweep whatever its shape. Two cells are needed, as the first two are used.
    cv::List<GridCell>* sweep = BattleCalc::get_Instance()->GetArea(HookedSweepTrigger::kSweepPattern, {5, 5});
    ASSERT_GE(sweep->get_Count(), 2);
    BattleUnit* first = Enemy(sweep->get_Item(0));
    BattleUnit* second = Enemy(sweep->get_Item(1));
    BattleUnit* bearer = Enemy({0, 0});

    auto* sweepTrigger = cv::New<HookedSweepTrigger>(stage, source, 700, 2, 9);
    sweepTrigger->Apply(bearer);
    EXPECT_FALSE(EndTurn(bearer)) << "waits for the queued use";
    ASSERT_EQ(stage->queued->get_Count(), 1);
    // Two targets, in the order of the sweep's cells; the bearer, engaged as well but standing at
    // 0,0, is not among them.
    ASSERT_EQ(stage->queued->get_Item(0)->get_Count(), 2);
    EXPECT_EQ(stage->queued->get_Item(0)->get_Item(0), first);
    EXPECT_EQ(stage->queued->get_Item(0)->get_Item(1), second);
    EXPECT_EQ(stage->kinds->get_Count(), 0) << "nothing resolved before the use is over";
    bool done = false;
    // The turn end call has already returned, so a handler set by hand is the way to see the chain
    // reach its end when the completion runs.
    bearer->TurnEndDone = BattleUnit::UnitHandler::FromLambda([&done](BattleUnit*) { done = true; });
    stage->completions->get_Item(0)->Invoke();
    bearer->TurnEndDone = nullptr;
    EXPECT_TRUE(done) << "the completion resumes the chain";
    ASSERT_EQ(stage->kinds->get_Count(), 2);
    EXPECT_EQ(stage->kinds->get_Item(0), 2);
    EXPECT_EQ(stage->targets->get_Item(1), second);
    EXPECT_EQ(stage->amounts->get_Item(0), 9.0f);
    // Counts completed uses, not targets: two opponents were struck, yet the count is 1.
    EXPECT_EQ(sweepTrigger->Resolutions, 1);

    // An inactive opponent later in the sweep stops it: nothing queued, even for the earlier one,
    // and the bearer's turn end goes on.
    Model(second)->hp = 0;
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(stage->queued->get_Count(), 1);
    const cv::Str saved = sweepTrigger->Save();
    sweepTrigger->Remove(bearer);

    // No opponent in the sweep: an empty use whose completion only resumes and counts.
    BattleUnitList::get_Instance()->EngagedEnemies->Remove(first);
    BattleUnitList::get_Instance()->EngagedEnemies->Remove(second);
    auto* restored = cv::New<HookedSweepTrigger>(stage, source, 700, 2, 0);
    restored->Load(saved);
    restored->Reattach();
    // Even a use without targets holds the turn end until its completion is invoked.
    EXPECT_FALSE(EndTurn(bearer));
    ASSERT_EQ(stage->queued->get_Count(), 2);
    EXPECT_EQ(stage->queued->get_Item(1)->get_Count(), 0);
    stage->completions->get_Item(1)->Invoke();
    // The saved trigger had already counted 1, and so does this one after its own first
    // completion: the count starts at 0 again after a restore.
    EXPECT_EQ(restored->Resolutions, 1);
    EXPECT_EQ(stage->kinds->get_Count(), 2);
    restored->Remove(bearer);
}

// A hooked trigger whose bearer has fallen (or whose sweep meets a fallen opponent) resolves
// nothing and queues nothing, and the bearer's turn end goes on to its end rather than waiting.
TEST_F(BattleRulesTest, AHookedTriggerOnAFallenBearerLetsTheTurnEnd)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    source->set_CellRaw({5, 5});
    cv::List<GridCell>* sweep = BattleCalc::get_Instance()->GetArea(HookedSweepTrigger::kSweepPattern, {5, 5});
    ASSERT_GE(sweep->get_Count(), 1);
    BattleUnit* fallenOpponent = Enemy(sweep->get_Item(0));
    // Falls before the cases run and stays on the sweep's first cell, so the sweep of the second
    // case meets it even though its bearer is in full health.
    Model(fallenOpponent)->hp = 0;
    struct Case
    {
        const char* name;
        HookedTrigger* trigger;
        int32_t bearerHp;
    };
    const Case cases[] = {
        {"an action trigger on a fallen bearer", cv::New<HookedActionTrigger>(stage, source, 2, 15.0f), 0},
        {"a sweep meeting a fallen opponent", cv::New<HookedSweepTrigger>(stage, source, 700, 2, 9), 100},
        {"a sweep without its stage", cv::New<HookedSweepTrigger>(nullptr, source, 700, 2, 9), 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleUnit* bearer = Enemy({0, 0});
        // Set before the trigger is applied and run; 0 makes the bearer itself the fallen unit,
        // 100 leaves the reason to stop elsewhere.
        Model(bearer)->hp = c.bearerHp;
        c.trigger->Apply(bearer);
        EXPECT_TRUE(EndTurn(bearer)) << "the turn end reached its end";
        EXPECT_EQ(stage->kinds->get_Count(), 0) << "nothing resolved";
        EXPECT_EQ(stage->queued->get_Count(), 0) << "nothing queued";
        c.trigger->Remove(bearer);
        // Each row makes a bearer of its own. Left engaged, it would be one more enemy for the
        // next row's trigger to consider.
        BattleUnitList::get_Instance()->EngagedEnemies->Remove(bearer);
    }
}

TEST_F(BattleRulesTest, BarriersAbsorbRefreshStackAndComeBackOntoTheirUnit)
{
    struct Case
    {
        float amount;
        int32_t damage, passed;
        float kept;
    };
    // Damage is negative, and Absorb returns the part that gets through: -15 against 10 leaves -5
    // and an empty barrier, -4 leaves 0 and 6 points kept. A blow of exactly the amount passes
    // nothing, and 0 changes nothing.
    for (const Case& c : {Case{10, -4, 0, 6}, Case{10, -15, -5, 0}, Case{10, -10, 0, 0}, Case{10, 0, 0, 10}})
    {
        auto* barrier = cv::New<Barrier>(1, c.amount);
        EXPECT_EQ(barrier->Absorb(c.damage), c.passed) << c.damage;
        EXPECT_EQ(barrier->GetAmount(), c.kept) << c.damage;
    }

    // The same id refreshes the held barrier; other ids stack and absorb in list order.
    BattleUnit* unit = Unit();
    auto* first = cv::New<Barrier>(7, 10.0f);
    first->Apply(unit);
    cv::New<Barrier>(7, 25.0f)->Apply(unit);
    ASSERT_EQ(unit->Barriers->get_Count(), 1);
    // The new amount replaces the old one, so it is 25 and not 10 + 25, and the list still holds
    // the first object.
    EXPECT_EQ(first->GetAmount(), 25.0f);
    auto* second = cv::New<Barrier>(8, 5.0f);
    second->Apply(unit);
    ASSERT_EQ(unit->Barriers->get_Count(), 2);
    // The first barrier takes 25 of the 28 and the second the remaining 3, which leaves it 2. The
    // next blow of 6 uses up those 2 and lets -4 through.
    EXPECT_EQ(unit->AbsorbDamage(-28), 0);
    EXPECT_EQ(first->GetAmount(), 0.0f);
    EXPECT_EQ(second->GetAmount(), 2.0f);
    ASSERT_EQ(unit->Barriers->get_Count(), 1) << "the emptied one left the list";
    EXPECT_EQ(unit->AbsorbDamage(-6), -4);

    // Saved while held, restored into a fresh unit of the same key: held again, with its amount.
    auto* held = cv::New<Barrier>(9, 12.0f);
    held->Apply(unit);
    const cv::Str saved = held->Save();
    const int64_t key = unit->GetControllerData();
    // The old unit has to leave the list before the fresh one with the same key joins it, or the
    // saved key would match two units.
    BattleUnitList::get_Instance()->Clear();
    auto* fresh = cv::New<BattleUnit>();
    fresh->SetController(TestUnitController::Make(1, key, 100, 100));
    BattleUnitList::get_Instance()->PlayerUnits->Add(fresh);
    // Made with the amount 0, so the 12 points found on the unit afterwards come from the save.
    auto* restored = cv::New<Barrier>(9, 0.0f);
    restored->Load(saved);
    restored->Reattach();
    ASSERT_EQ(fresh->Barriers->get_Count(), 1);
    EXPECT_EQ(fresh->Barriers->get_Item(0), restored);
    EXPECT_EQ(restored->GetAmount(), 12.0f);
    // 12 of the 20 are absorbed and 8 pass. This also empties the unit's list, so the count of 0
    // at the end proves that the broken barrier was not attached.
    EXPECT_EQ(fresh->AbsorbDamage(-20), -8);

    // A hostile save: logged, the barrier keeps its amount and stays off every unit.
    auto* broken = cv::New<Barrier>(9, 3.0f);
    broken->Load(cv::Str(R"({"OwnerKey":1,"Amount":1e30,"Kind":"Barrier"})"));
    broken->Reattach();
    EXPECT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_EQ(broken->GetAmount(), 3.0f);
    EXPECT_EQ(fresh->Barriers->get_Count(), 0);
}

TEST_F(BattleRulesTest, BarrierGrantRefillsItsBarrierAtEachTurnEnd)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    BattleUnit* bearer = Enemy({0, 0});
    auto* grant = cv::New<BarrierGrantDescriptor>(20, stage, source, 1, 4100);
    EXPECT_EQ(grant->SkillId, 4100);
    EXPECT_EQ(grant->Inner->SkillId, 4100);
    ASSERT_EQ(grant->Labels->get_Count(), 1);
    grant->Apply(bearer);
    EXPECT_EQ(bearer->Barriers->get_Count(), 0) << "granted at the turn end, not at once";

    // The barrier is on the bearer as soon as the turn end has run, while the rest of the chain
    // and the text effect wait for the completion.
    EXPECT_FALSE(EndTurn(bearer)) << "waits for the queued use";
    ASSERT_EQ(stage->queued->get_Count(), 1);
    EXPECT_EQ(stage->queued->get_Item(0)->get_Item(0), bearer);
    ASSERT_EQ(bearer->Barriers->get_Count(), 1);
    // 20 of the 25 are absorbed and -5 passes; the emptied barrier then leaves the list, which
    // sets up the refill below.
    EXPECT_EQ(bearer->AbsorbDamage(-25), -5);
    EXPECT_EQ(bearer->Barriers->get_Count(), 0);
    bool done = false;
    bearer->TurnEndDone = BattleUnit::UnitHandler::FromLambda([&done](BattleUnit*) { done = true; });
    stage->completions->get_Item(0)->Invoke();
    bearer->TurnEndDone = nullptr;
    EXPECT_TRUE(done);
    EXPECT_EQ(stage->texts, 1);

    // The emptied barrier comes back full at the next turn end.
    EndTurn(bearer);
    ASSERT_EQ(bearer->Barriers->get_Count(), 1);
    EXPECT_EQ(bearer->Barriers->get_Item(0)->GetAmount(), 20.0f);
    grant->Remove(bearer);
    // Removing the grant does not stand in for removing its Inner, so the two are taken off one
    // after the other.
    grant->Inner->Remove(bearer);
    EXPECT_EQ(grant->Resume, nullptr);
    // The second use was queued before the grant was removed, so its completion arrives late. It
    // must cope with the cleared continuation and start nothing.
    stage->completions->get_Item(1)->Invoke();
    EXPECT_EQ(stage->texts, 1) << "no continuation: no text effect";
}

TEST_F(BattleRulesTest, SweepStrikeStrikesTheSweepButNeverTheUnitThatRaisedIt)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    source->set_CellRaw({4, 4});
    BattleUnit* raiser = Enemy({0, 0});
    // This sweep is taken around the raiser's cell at 0,0, not around the source's, which stands
    // at 4,4.
    cv::List<GridCell>* sweep = BattleCalc::get_Instance()->GetArea(SweepStrikeTrigger::kSweepPattern, {0, 0});
    BattleUnit* struck = Enemy(sweep->get_Item(0));
    auto* strike = cv::New<SweepStrikeTrigger>(stage, source, 640, 0, 99, 50.0f);
    strike->Apply(raiser);
    raiser->RaiseTurnEvent(raiser, struck);
    // Every cell of the sweep is marked, including those where no target stands.
    EXPECT_EQ(stage->marked, sweep->get_Count());
    ASSERT_EQ(stage->queued->get_Count(), 1);
    ASSERT_EQ(stage->queued->get_Item(0)->get_Count(), 1);
    EXPECT_EQ(stage->queued->get_Item(0)->get_Item(0), struck) << "the raiser is never a target";
    stage->completions->get_Item(0)->Invoke();
    ASSERT_EQ(stage->kinds->get_Count(), 1);
    EXPECT_EQ(stage->kinds->get_Item(0), 2);
    // The expected amount is worked out from the source's own attack at its distance from the
    // raiser's cell, not from the struck unit's.
    const int32_t distance = GridCell::GridDistance({4, 4}, {0, 0});
    const float power = float(source->stats.BuildAttackInfo(source->skills.GetAttackKind(0), distance, 0, 1)->Power);
    // The strike's 50 is a percentage of the attack power, cut toward zero: a power of 33 would
    // give 16.
    EXPECT_EQ(stage->amounts->get_Item(0), float(TruncToInt32(power * 0.5f)));
    EXPECT_EQ(stage->stepsEnded, 1);

    // Saved, unhooked, restored and rebound onto the raiser.
    const cv::Str saved = strike->Save();
    strike->Remove(raiser);
    raiser->RaiseTurnEvent(raiser, struck);
    EXPECT_EQ(stage->queued->get_Count(), 1) << "unhooked";
    // Made with 0 in place of the 50, which Load must bring back before Reattach hooks it onto the
    // raiser.
    auto* restored = cv::New<SweepStrikeTrigger>(stage, source, 640, 0, 99, 0.0f);
    restored->Load(saved);
    EXPECT_EQ(restored->Amount, 50.0f);
    restored->Reattach();
    raiser->RaiseTurnEvent(raiser, struck);
    EXPECT_EQ(stage->queued->get_Count(), 2);
    restored->Remove(raiser);
}

TEST_F(BattleRulesTest, GuardedStrikeAnswersBlowsOnTheSourcesSide)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    BattleUnit* ally = Unit();
    BattleUnit* foe = Enemy({3, 3});
    auto* guard = cv::New<GuardedStrikeTrigger>(900001, stage, source, 50, true, 0);
    EXPECT_EQ(guard->ActionKind, 7);
    EXPECT_EQ(Utf8(guard->Status->TextKey), "guarded_strike_status");
    EXPECT_EQ(guard->Status->Subject, nullptr);
    EXPECT_EQ(guard->Status->State, 0);
    // Applied to the ally alone, yet blows on the source are answered as well further down: the
    // strike guards its source's side, not just the unit it is applied to.
    guard->Apply(ally);
    ally->RaiseKind8(foe, 30);
    // Counted when the blow is answered, before the queued use has completed or anything has been
    // resolved.
    EXPECT_EQ(guard->StrikeCount, 1);
    EXPECT_EQ(guard->StrikeAmount, 15.0f) << "50 % of 30";
    EXPECT_EQ(guard->LastTarget, foe);
    EXPECT_EQ(guard->Status->Subject, guard) << "the status points at the strike from the answered blow";
    EXPECT_EQ(guard->Status->State, GuardedStrikeTrigger::kStrikingState);
    EXPECT_EQ(guard->Status->Shows, 0) << "shown only once the use is over";
    ASSERT_EQ(stage->queued->get_Count(), 1);
    stage->completions->get_Item(0)->Invoke();
    EXPECT_EQ(guard->Status->Shows, 1);
    MaterialEffectManager* effects = MaterialEffectManager::get_Instance();
    // Taken first because the manager is shared and may already hold entries; the new one is then
    // looked for at this index.
    const int32_t started = effects->renderers->get_Count();
    guard->ShowStatusDisplay();
    ASSERT_EQ(effects->renderers->get_Count(), started + 1);
    EXPECT_EQ(effects->renderers->get_Item(started), guard->Status);
    EXPECT_EQ(effects->types->get_Item(started), GuardedStrikeTrigger::kStatusEffect);
    ASSERT_EQ(stage->kinds->get_Count(), 1);
    EXPECT_EQ(stage->kinds->get_Item(0), 7);
    EXPECT_EQ(stage->amounts->get_Item(0), 15.0f);
    // A unit of the source's own team: ignored and not counted.
    source->RaiseKind8(ally, 30);
    EXPECT_EQ(guard->StrikeCount, 1);
    EXPECT_EQ(stage->queued->get_Count(), 1);
    // A target no longer active by the completion is not struck.
    source->RaiseKind8(foe, 10);
    // The foe falls between the blow and the completion. The use is already queued, so whether the
    // target is still active has to be checked at the completion, which then resolves nothing but
    // still shows the status.
    Model(foe)->hp = 0;
    stage->completions->get_Item(1)->Invoke();
    EXPECT_EQ(stage->kinds->get_Count(), 1);
    EXPECT_EQ(guard->Status->Shows, 2) << "shown when not struck as well";

    const cv::Str saved = guard->Save();
    guard->Remove(ally);
    ally->RaiseKind8(foe, 30);
    EXPECT_EQ(stage->queued->get_Count(), 2) << "unhooked from every guarded unit";
    // Made with 0 and without the percent flag, so both the flag and the 50 have to come from the
    // save.
    auto* restored = cv::New<GuardedStrikeTrigger>(900001, stage, source, 0, false, 0);
    restored->Load(saved);
    EXPECT_TRUE(restored->IsPercent);
    restored->Reattach();
    source->RaiseKind8(foe, 40);
    // 50 % of 40. The foe still has no hit points here, but the amount is worked out at the blow,
    // before its state matters.
    EXPECT_EQ(restored->StrikeAmount, 20.0f);
    restored->Remove(ally);

    auto* marker = cv::New<FollowUpMarker>();
    marker->Apply(ally);
    EXPECT_TRUE(marker->IsAvailable());
    EXPECT_EQ(marker->MarkerValue, 10);
}

// A small battle for the save and restore check: a player unit bearing one descriptor of each kind
// and a barrier, and the turns it plays (every query answered, a blow on the barriers, the turn end
// with its hooked triggers). The descriptors are kept in a managed list held by a handle (the
// collector does not see the test's own memory); beside each, a maker of a fresh one of its kind.
struct SavedBattle
{
    BattleUnit* bearer = nullptr;
    // The index in this list matches the index in kSavedParts, which is how a saved text finds the
    // maker of its kind.
    cv::List<EffectComponent*>* parts = nullptr;
    uint32_t handle = 0;
};
using PartMaker = EffectComponent* (*)(TestTriggerStage*, BattleUnit*, bool fresh);

// Returns the object with its own type, so that a maker can set the flag and return the descriptor
// in one expression.
template <class T>
T* OnceFlagged(T* d)
{
    d->ApplyOnce = true;
    return d;
}

// With fresh set, a maker gives an object whose amounts are default or 0, ready for Load;
// otherwise it gives the configured one. The order counts: it pairs saves with makers and decides
// which barrier absorbs first.
const PartMaker kSavedParts[] = {
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<StatModifierComponent>() : cv::New<StatModifierComponent>(false, true, true, 10.0f);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        // Its single use falls in the first turn, before the save: 20 % of 50 gives 10 once and 0
        // afterwards. If the count were lost in the save, the first restored turn would show 10
        // again.
        return fresh ? cv::New<PercentRateModifier>() : OnceFlagged(cv::New<PercentRateModifier>(0, 1, 1, 20.0f));
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<FlatBonusModifier>() : cv::New<FlatBonusModifier>(4);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<SignedModifierA>() : cv::New<SignedModifierA>(3);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<SignedModifierB>() : cv::New<SignedModifierB>(2.5f);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<ValueOverrideModifier>() : cv::New<ValueOverrideModifier>(7.0f);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<FlatQueryModifier>() : cv::New<FlatQueryModifier>(6);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return fresh ? cv::New<EvasionModifierComponent>() : cv::New<EvasionModifierComponent>(10, true, true);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* { return cv::New<Barrier>(31, fresh ? 0.0f : 40.0f); },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* { return cv::New<Barrier>(32, fresh ? 0.0f : 9.0f); },
    [](TestTriggerStage* stage, BattleUnit* bearer, bool fresh) -> EffectComponent* {
        // The stage and the bearer are passed in the fresh case too; the amount alone is left at 0
        // for Load to fill.
        return cv::New<HookedActionTrigger>(stage, bearer, 2, fresh ? 0.0f : 5.0f);
    },
    [](TestTriggerStage*, BattleUnit*, bool fresh) -> EffectComponent* {
        return cv::New<HookedEffectTrigger>(fresh ? 0 : 3, false);
    },
};

TEST_F(BattleRulesTest, ARestoredBattlePlaysOnAsTheUnsavedOne)
{
    auto* stage = cv::New<TestTriggerStage>();
    const uint32_t stageHandle = cv::NewStrongHandle(stage);
    // The bearers of both battles and the fresh one share this key, so what is saved from one can
    // be rebound onto the next. The unit list must be cleared between them.
    const int64_t bearerKey = 500;
    auto build = [&](bool attach) {
        SavedBattle battle;
        battle.bearer = cv::New<BattleUnit>();
        // Listed as soon as it is made, since SavedBattle holds just a raw pointer to it and the
        // handle covers the parts alone.
        BattleUnitList::get_Instance()->FieldEnemies->Add(battle.bearer);
        BattleUnitList::get_Instance()->EngagedEnemies->Add(battle.bearer);
        TestUnitController* model = TestUnitController::Make(2, bearerKey, 100, 100);
        model->team = true;
        battle.bearer->SetController(model);
        battle.bearer->IsEnemy = true;
        battle.parts = cv::New<cv::List<EffectComponent*>>();
        battle.handle = cv::NewStrongHandle(battle.parts);
        if (attach)
            for (PartMaker make : kSavedParts)
            {
                EffectComponent* part = make(stage, battle.bearer, false);
                // Added to the managed list before Apply, so that the list behind the handle
                // already holds the part while it is being hooked.
                battle.parts->Add(part);
                part->Apply(battle.bearer);
            }
        return battle;
    };
    // One turn: every query the descriptors answer, a blow of 13, the turn end.
    auto turn = [&](BattleUnit* unit, std::vector<float>& seen) {
        seen.push_back(BattleUnit::HookDelta(unit->OnModifyAttack, 80.0f));
        seen.push_back(BattleUnit::HookDelta(unit->OnModifyDefense, 50.0f));
        seen.push_back(BattleUnit::RunHook(unit->OnModifyAttackBonus, 1.0f));
        seen.push_back(BattleUnit::RunHook(unit->OnModifyMeleeDamage, 1.0f));
        seen.push_back(BattleUnit::RunHook(unit->OnModifyDamageTaken, 10.0f));
        seen.push_back(BattleUnit::RunHook(unit->OnModifyPenetration, 0.0f));
        seen.push_back(BattleUnit::RunHook(unit->OnModifyDefenseBonus, 0.0f));
        seen.push_back(BattleUnit::HookDelta(unit->OnModifyEvasion, 55.0f));
        // The barriers start at 40 + 9 and lose 13 a turn: totals of 36 and 23 before the save,
        // then 10, then 0 with -3 passing, then -13 passing in full. The turns after the save thus
        // cover the first barrier running out and the second taking over.
        seen.push_back(float(unit->AbsorbDamage(-13)));
        seen.push_back(float(unit->GetBarrierTotal()));
        seen.push_back(EndTurn(unit) ? 1.0f : 0.0f);
        // These two are running totals of the lists and not counts for the turn, so a battle
        // compared with another has to start from the same totals.
        seen.push_back(float(stage->kinds->get_Count()));
        seen.push_back(float(unit->applied->get_Count()));
    };

    std::vector<float> unsaved, before, restored;
    {
        SavedBattle battle = build(true);
        // Turns one and two go into before and turns three to five into unsaved, all on one battle
        // that is never saved. The second battle saves at the same point.
        for (int32_t i = 0; i < 2; ++i)
            turn(battle.bearer, before);
        for (int32_t i = 0; i < 3; ++i)
            turn(battle.bearer, unsaved);
        cv::FreeHandle(battle.handle);
    }
    BattleUnitList::get_Instance()->Clear();
    // The stage serves both battles, so its record is emptied for the second one to count from 0
    // as the first did.
    stage->kinds->Clear();
    {
        SavedBattle battle = build(true);
        std::vector<float> again;
        for (int32_t i = 0; i < 2; ++i)
            turn(battle.bearer, again);
        // Shows that the same battle plays out the same way twice. Without this, a difference in
        // the last comparison could not be put down to the save.
        EXPECT_EQ(again, before);
        std::vector<std::string> saved;
        for (EffectComponent* part : *battle.parts)
            saved.push_back(Utf8(part->Save()));
        // Read while the old bearer is still listed and held, because the handle is freed and the
        // list cleared right after.
        const int32_t applied = battle.bearer->applied->get_Count();
        cv::FreeHandle(battle.handle);
        BattleUnitList::get_Instance()->Clear();

        // A fresh unit of the same key, the descriptors rebuilt from their saves and rebound.
        SavedBattle fresh = build(false);
        // The applied list belongs to the unit and does not come back with the descriptors. Empty
        // entries bring the fresh unit to the old total, so that the counts seen by each turn
        // continue from there.
        for (int32_t i = 0; i < applied; ++i)
            fresh.bearer->applied->Add(nullptr);
        // Goes through the table in its order, so the parts are hooked, and the two barriers
        // listed, in the order in which the first build did it.
        for (size_t i = 0; i < std::size(kSavedParts); ++i)
        {
            EffectComponent* rebuilt = kSavedParts[i](stage, fresh.bearer, true);
            fresh.parts->Add(rebuilt);
            rebuilt->Load(cv::Str(saved[i].c_str()));
            rebuilt->Reattach();
        }
        for (int32_t i = 0; i < 3; ++i)
            turn(fresh.bearer, restored);
        cv::FreeHandle(fresh.handle);
    }
    // Compares three turns of 13 values each, with exact equality: the restored numbers must match
    // to the last bit, not merely come close.
    EXPECT_EQ(restored, unsaved);
    EXPECT_TRUE(GameTests::Errors().empty());
    cv::FreeHandle(stageHandle);
}

TEST_F(BattleRulesTest, GuardedStrikePresentsOnTheSourceViewOfItsSide)
{
    auto* stage = cv::New<TestTriggerStage>();
    BattleUnit* source = Unit();
    BattleUnit* ally = Unit();
    BattleUnit* foe = Enemy({3, 3});
    auto* guard = cv::New<GuardedStrikeTrigger>(900001, stage, source, 50, true, 0);
    // Holds the guard for the length of the test, as the collector does not see the local pointer
    // and the calls below allocate further objects.
    const uint32_t guardHandle = cv::NewStrongHandle(guard);
    guard->Apply(ally);
    ally->RaiseKind8(foe, 30);
    ASSERT_EQ(guard->LastTarget, foe);
    // No views, a view array too short for the side, and a view that is no presenter: nothing.
    guard->PlayPresentation();
    source->Views = cv::New<cv::List<System::Object*>>();
    // One entry gives the list a length of 1, so the side's index 1 lies just past its end. The
    // next entry fills that index with an object of a class that is no presenter.
    source->Views->Add(nullptr);
    guard->PlayPresentation();
    source->Views->Add(cv::New<GuardedStrikeStatus>());
    ASSERT_EQ(guard->Side, 1);
    guard->PlayPresentation();
    // The view at the source side with a presenter: started once with the last target.
    auto* other = cv::New<TestStrikePresenter>();
    auto* presenter = cv::New<TestStrikePresenter>();
    // A valid presenter at index 0 shows that the view is picked by the side and not by being the
    // first presenter found.
    source->Views->set_Item(0, other);
    source->Views->set_Item(1, presenter);
    guard->PlayPresentation();
    EXPECT_EQ(other->started->get_Count(), 0);
    // One start, although PlayPresentation ran four times: the three calls without a usable view
    // left nothing pending for this one.
    ASSERT_EQ(presenter->started->get_Count(), 1);
    ASSERT_EQ(presenter->started->get_Item(0)->get_Count(), 1);
    EXPECT_EQ(presenter->started->get_Item(0)->get_Item(0), foe);
    source->Views = nullptr;
    guard->Remove(ally);
    cv::FreeHandle(guardHandle);
}
}  // namespace
