// The support effect variants over test unit models: each variant's change on its event with its
// once gate, the labels, the key override and the triggers, the periodic action's period, and the
// saved state of every variant read back and hooked onto the unit of its key; a damaged saved text
// is logged and leaves the variant at its defaults.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/VariantEffects.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestTriggerStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/GameLog.h"
#include "Game/Battle/Tests/KeptObjectsTest.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::TestTriggerStage;
using GameTests::TestUnitController;

// Effects are made, applied to placed units and driven by raising the unit's events by hand; the
// tests then compare the returned values or what the units and the stage recorded. One test stage
// and one list of logged errors serve the whole fixture. Saved effects go through Save, Load and
// Reattach in that order, because Reattach looks among the listed units for the key that Load has
// read.
class VariantEffectTest : public GameTests::KeptObjectsTest
{
protected:
    void SetUp() override
    {
        KeptObjectsTest::SetUp();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
        stage = cv::New<TestTriggerStage>();
        handle = cv::NewStrongHandle(stage);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        cv::FreeHandle(handle);
        KeptObjectsTest::TearDown();
    }
    // Only an enemy is added to FieldEnemies here, so the tests that reattach an effect by key use
    // enemies.
    static BattleUnit* Unit(int32_t number, bool enemy, GridCell cell = {})
    {
        BattleUnit* unit = GameTests::PlacedUnit(number, enemy, cell);
        if (enemy)
            BattleUnitList::get_Instance()->FieldEnemies->Add(unit);
        return unit;
    }
    TestTriggerStage* stage = nullptr;
    uint32_t handle = 0;
};

// One raise of the event a variant hooks, on a running value (bonus events from 0).
float Raise(BattleUnit* unit, EffectComponent* variant, float base)
{
    // The event is chosen by the effect's type and not by what is hooked, so the call also works
    // after Remove. Events A and B take base as the stat to work on and return only the bonus.
    UnitVariantEvents* e = unit->GetVariantEvents();
    if (cv::As<ChanceModifier>(variant))
        return UnitVariantEvents::RaiseValue(e->ChanceBonus, 0.0f);
    if (cv::As<StatModifierA>(variant))
        return UnitVariantEvents::RaiseStat(e->StatBonusA, base);
    if (cv::As<StatModifierB>(variant))
        return UnitVariantEvents::RaiseStat(e->StatBonusB, base);
    if (cv::As<RateModifierEffect>(variant))
        return UnitVariantEvents::RaiseValue(e->RateModifier, base);
    if (cv::As<PercentModifierEffect>(variant))
        return UnitVariantEvents::RaiseValue(e->PercentModifier, base);
    return UnitVariantEvents::RaiseValue(e->StatBonus, base);
}

TEST_F(VariantEffectTest, EachModifierChangesItsEventAndAOnceModifierCountsOnce)
{
    // A percentage loses its fraction towards zero: 15 percent of 90 is 13.5 and gives 13, or -13
    // as a debuff. It still counts as at least 1, so 1 percent of 50 gives -1 as a debuff. The
    // rate, percent and stat bonus rows hold the changed running value: 10 becomes 15 with a rate
    // of 5.
    const struct
    {
        const char* name;
        std::function<VariantEffect*()> make;
        bool once;
        float base;
        std::vector<float> results;  // three raises in a row
    } cases[] = {
        {"chance", [] { return cv::New<ChanceModifier>(7.0f); }, false, 0, {7, 7, 7}},
        {"chance down", [] { auto* m = cv::New<ChanceModifier>(7.0f); m->IsDebuff = true; return m; }, false, 0, {-7, -7, -7}},
        {"chance once", [] { return cv::New<ChanceModifier>(7.0f); }, true, 0, {7, 0, 0}},
        {"A percent", [] { return cv::New<StatModifierA>(15, false, true); }, false, 90, {13, 13, 13}},
        {"A percent down", [] { return cv::New<StatModifierA>(15, true, true); }, false, 90, {-13, -13, -13}},
        {"A flat down", [] { return cv::New<StatModifierA>(5, true, false); }, false, 90, {-5, -5, -5}},
        {"A once", [] { return cv::New<StatModifierA>(5, false, false); }, true, 90, {5, 0, 0}},
        {"B flat", [] { return cv::New<StatModifierB>(4, false, false); }, false, 90, {4, 4, 4}},
        {"B percent least", [] { return cv::New<StatModifierB>(1, true, true); }, false, 50, {-1, -1, -1}},
        {"B percent", [] { return cv::New<StatModifierB>(20, false, true); }, false, 90, {18, 18, 18}},
        {"rate", [] { return cv::New<RateModifierEffect>(5.0f); }, false, 10, {15, 15, 15}},
        {"rate once", [] { return cv::New<RateModifierEffect>(5.0f); }, true, 10, {15, 10, 10}},
        {"percent down", [] { return cv::New<PercentModifierEffect>(true, 3.0f); }, false, 10, {7, 7, 7}},
        {"stat bonus", [] { return cv::New<StatBonusEffect>(6.0f); }, false, 10, {16, 16, 16}},
        {"stat bonus once", [] { return cv::New<StatBonusEffect>(6.0f); }, true, 10, {16, 10, 10}},
    };
    for (const auto& c : cases)
    {
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* unit = Unit(1, true);
        VariantEffect* variant = Keep(c.make());
        variant->ApplyOnce = c.once;
        variant->Apply(unit);
        // Apply records the unit's key and Remove sets it back to 0, so a removed effect names no
        // unit.
        EXPECT_EQ(variant->state->unitId, unit->GetControllerData()) << c.name;
        std::vector<float> seen;
        for (int32_t i = 0; i < 3; ++i)
            seen.push_back(Raise(unit, variant, c.base));
        EXPECT_EQ(seen, c.results) << c.name;
        // Refused raises are not counted: three raises leave 3 without the gate and 1 with it.
        EXPECT_EQ(variant->ApplyCount, c.once ? 1 : 3) << c.name << ": every change counts";
        variant->Remove(unit);
        EXPECT_EQ(variant->state->unitId, 0) << c.name;
        // With the handler gone, a bonus event returns 0 whatever base is given, while a running
        // value comes back as it went in.
        const bool bonus = cv::As<ChanceModifier>(variant) || cv::As<StatModifierA>(variant) || cv::As<StatModifierB>(variant);
        EXPECT_EQ(Raise(unit, variant, c.base), bonus ? 0.0f : c.base) << c.name << ": removed";
    }
}

// The text follows IsDebuff at the time of the call, so the flag may change after construction.
// The percent effect has a text only as a debuff.
TEST_F(VariantEffectTest, TheLabelsFollowTheFlags)
{
    auto* rate = Keep(cv::New<RateModifierEffect>(1.0f));
    const cv::Str up = rate->DisplayText();
    rate->IsDebuff = true;
    EXPECT_FALSE(cv::Str::Equals(up, rate->DisplayText()));
    auto* percent = Keep(cv::New<PercentModifierEffect>(false, 1.0f));
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(percent->DisplayText()));
    percent->IsDebuff = true;
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(percent->DisplayText()));
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(cv::New<StatModifierB>(1, false, false)->DisplayText()));
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(cv::New<Kind4TriggerEffect>(false, 1.0f)->DisplayText()));
}

TEST_F(VariantEffectTest, TheKeyOverrideSetsTheKeyWhileAppliedAndPutsTheOldOneBack)
{
    BattleUnit* unit = Unit(1, true);
    // 40 is put in first so that Remove has a value to restore. Apply moves it to savedKey and
    // writes 12; Remove writes 40 back and clears savedKey and Amount, so the removed effect no
    // longer holds its 12.
    unit->GetVariantEvents()->Key = 40;
    auto* override = Keep(cv::New<UnitKeyOverrideEffect>(12, false));
    override->Apply(unit);
    EXPECT_EQ(unit->GetVariantEvents()->Key, 12);
    EXPECT_EQ(override->savedKey, 40);
    override->Remove(unit);
    EXPECT_EQ(unit->GetVariantEvents()->Key, 40);
    EXPECT_EQ(override->Amount, 0.0f);
    EXPECT_EQ(override->savedKey, 0);
}

TEST_F(VariantEffectTest, TheTriggersHandTheirRecordsToTheUnitAndTheTurnEndGoesOn)
{
    BattleUnit* holder = Unit(1, true);
    BattleUnit* partner = Unit(2, true);
    auto* pair = Keep(cv::New<PairTriggerEffect>(77, partner, 4.0f));
    pair->Apply(holder);
    holder->RaiseKind9(partner, holder);
    ASSERT_EQ(partner->applied->get_Count(), 1);
    auto* given = cv::As<TriggerParams>((*partner->applied)[0]);
    EXPECT_EQ(given->target, partner);
    EXPECT_EQ(given->value, 4.0f);
    EXPECT_EQ(given->code, 0);
    pair->Remove(holder);
    holder->RaiseKind9(partner, holder);
    EXPECT_EQ(partner->applied->get_Count(), 1);

    auto* turnEnd = Keep(cv::New<Kind4TriggerEffect>(true, 9.0f));
    // The gate stops the second record but not the return value. The pair trigger's record went to
    // the partner, so the holder's list is still empty here.
    turnEnd->ApplyOnce = true;
    turnEnd->Apply(holder);
    EXPECT_TRUE(GameTests::RunTurnEnd(holder));
    EXPECT_TRUE(GameTests::RunTurnEnd(holder)) << "the chain goes on when the gate refuses too";
    ASSERT_EQ(holder->applied->get_Count(), 1);
    EXPECT_EQ(turnEnd->lastTrigger->flag, 1);
    EXPECT_EQ(turnEnd->lastTrigger->value, 9.0f);
    turnEnd->Remove(holder);
    EXPECT_EQ(holder->GetHandlerCounts()->get_Item(4), 0);
    EXPECT_EQ(turnEnd->unitCallback, nullptr);
}

TEST_F(VariantEffectTest, ThePeriodicActionActsOnEveryPeriodthEventOnTheOpponentsInItsArea)
{
    BattleUnit* owner = Unit(1, false, {0, 0});
    BattleUnit* near = Unit(2, true, {1, 0});
    // This enemy stands outside the area and must not be struck; the strike count at the end
    // relies on it.
    Unit(3, true, {6, 6});
    // The counter starts at 1, rises with each event and returns to 0 on acting. With period 3 it
    // goes from 1 to 2 and then to 3, so event 2 acts, and after three more events each time 5 and
    // 8 do. With period 1 no action is expected.
    const struct
    {
        int32_t period;
        std::vector<int32_t> acting;  // the events of 1 ... 9 that act
    } cases[] = {{3, {2, 5, 8}}, {2, {1, 3, 5, 7, 9}}, {1, {}}};
    for (const auto& c : cases)
    {
        auto* periodic = Keep(cv::New<PeriodicActionEffect>(stage, owner, 25, c.period, 3));
        std::vector<int32_t> acting;
        for (int32_t event = 1; event <= 9; ++event)
            if (periodic->OnEvent(near))
                acting.push_back(event);
        EXPECT_EQ(acting, c.acting) << "period " << c.period;
    }
    // The counter is saved: a periodic action saved right after acting (counter 0) and one saved
    // mid-period act on the same events as the uninterrupted one; a refused text starts afresh.
    for (int32_t savedAfter : {2, 3})
    {
        auto* first = Keep(cv::New<PeriodicActionEffect>(stage, owner, 25, 3, 3));
        for (int32_t event = 1; event <= savedAfter; ++event)
            first->OnEvent(near);
        // Saved after event 2 the counter is 0, and events 3, 4 and 5 bring it to 3; saved after
        // event 3 it is 1 and needs only 4 and 5. If the first case lost its counter and began at
        // 1, it would act at event 4.
        auto* resumed = Keep(cv::New<PeriodicActionEffect>(stage, owner, 25, 3, 3));
        resumed->Load(first->Save());
        for (int32_t event = savedAfter + 1; event <= 9; ++event)
            EXPECT_EQ(resumed->OnEvent(near), event == 5 || event == 8) << savedAfter << " " << event;
    }
    auto* damaged = Keep(cv::New<PeriodicActionEffect>(stage, owner, 25, 3, 3));
    damaged->Load(cv::Str("{"));
    EXPECT_EQ(damaged->GetCounter(), 1.0f);
    stage->kinds->Clear();
    stage->targets->Clear();
    // Both effects are new, and with period 2 the first event takes the counter from 1 to 2, so
    // each acts. Two strikes in all therefore mean one target per action.
    for (int32_t event = 1; event <= 2; ++event)
        cv::New<PeriodicActionEffect>(stage, owner, 25, 2, 3)->OnEvent(near);
    // Each action: the area marked, the opponent on it struck with kind 2.
    ASSERT_EQ(stage->kinds->get_Count(), 2);
    EXPECT_EQ(stage->kinds->get_Item(0), 2);
    EXPECT_EQ(stage->targets->get_Item(0), near);
    EXPECT_GT(stage->marked, 0);
}

// Every variant, configured, saved, read back into a new one and hooked onto the unit of its key.
TEST_F(VariantEffectTest, EverySavedVariantReadsBackItsFieldsAndReattachesByTheUnitsKey)
{
    // The key override is checked through the unit's Key, which equals its amount of 3 while it is
    // applied; the others are checked through their event or handler count.
    const struct
    {
        const char* name;
        std::function<VariantEffect*()> make;
        std::function<int32_t(BattleUnit*)> hooked;  // handlers of its event on the unit
    } cases[] = {
        {"chance", [] { return cv::New<ChanceModifier>(3.0f); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->ChanceBonus != nullptr); }},
        {"A", [] { return cv::New<StatModifierA>(3, true, true); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->StatBonusA != nullptr); }},
        {"B", [] { return cv::New<StatModifierB>(3, false, true); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->StatBonusB != nullptr); }},
        {"rate", [] { return cv::New<RateModifierEffect>(3.0f); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->RateModifier != nullptr); }},
        {"percent", [] { return cv::New<PercentModifierEffect>(true, 3.0f); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->PercentModifier != nullptr); }},
        {"stat bonus", [] { return cv::New<StatBonusEffect>(3.0f); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->StatBonus != nullptr); }},
        {"pair", [] { return cv::New<PairTriggerEffect>(5, nullptr, 3.0f); }, [](BattleUnit* u) { return u->GetHandlerCounts()->get_Item(9); }},
        {"kind 4", [] { return cv::New<Kind4TriggerEffect>(true, 3.0f); }, [](BattleUnit* u) { return u->GetHandlerCounts()->get_Item(4); }},
        {"key override", [] { return cv::New<UnitKeyOverrideEffect>(3, true); }, [](BattleUnit* u) { return int32_t(u->GetVariantEvents()->Key == 3); }},
    };
    for (const auto& c : cases)
    {
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* unit = Unit(5, true);
        VariantEffect* variant = Keep(c.make());
        variant->ApplyOnce = true;
        variant->ApplyCount = 1;
        variant->Apply(unit);
        // The text is saved while the effect is still applied: Remove clears the recorded key, and
        // the key override's Amount too, so a later text could not lead back to the unit.
        const cv::Str saved = variant->Save();
        variant->Remove(unit);
        // The first effect must be off the unit by now, or its hook would satisfy the check made
        // after Reattach.
        ASSERT_EQ(c.hooked(unit), 0) << c.name;
        VariantEffect* restored = Keep(c.make());
        // The maker already gives an Amount of 3, so 99 is put in to show that the 3 comes from
        // the text.
        restored->Amount = 99;
        restored->Load(saved);
        EXPECT_EQ(restored->Amount, 3.0f) << c.name;
        EXPECT_EQ(restored->IsDebuff, variant->IsDebuff) << c.name;
        EXPECT_EQ(restored->GetSavedFlag(), variant->GetSavedFlag()) << c.name;
        EXPECT_TRUE(restored->ApplyOnce) << c.name;
        EXPECT_EQ(restored->ApplyCount, 1) << c.name;
        // The key was recorded at Apply by every variant (the key override, the turn-end trigger
        // and the percent modifier included), so the restored one finds its unit.
        restored->Reattach();
        EXPECT_EQ(c.hooked(unit), 1) << c.name;
        // No unit of the key: nothing is hooked.
        VariantEffect* orphan = Keep(c.make());
        orphan->Load(saved);
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* other = Unit(6, true);
        orphan->Reattach();
        EXPECT_EQ(c.hooked(other), 0) << c.name;
    }
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(VariantEffectTest, ADamagedSavedTextIsLoggedAndTheVariantStartsFromItsDefaults)
{
    BattleUnit* unit = Unit(5, true);
    // Broken syntax, a value that is no object, a text in place of a number, a count of 70000 and
    // an array must all end the same way, with one logged error each.
    const char* texts[] = {"{not json", "null", "{\"amount\":\"many\"}", "{\"count\":70000}", "[1,2]"};
    for (const char* text : texts)
    {
        GameTests::Errors().clear();
        auto* rate = Keep(cv::New<RateModifierEffect>(2.0f));
        // Both fields are moved off their defaults first, since a refused text must reset them and
        // not just leave them alone. Amount goes back to the constructor's 2.
        rate->IsDebuff = true;
        rate->ApplyCount = 4;
        rate->Load(cv::Str(text));
        EXPECT_EQ(GameTests::Errors().size(), 1u);
        EXPECT_EQ(rate->Amount, 2.0f);
        EXPECT_FALSE(rate->IsDebuff);
        EXPECT_EQ(rate->ApplyCount, 0);
        // No key was read, so nothing is hooked although unit 5 is listed.
        rate->Reattach();
        EXPECT_EQ(unit->GetVariantEvents()->RateModifier, nullptr);
    }
    // The unit id variant keeps its key as decimal text.
    auto* id = Keep(cv::New<UnitIdEffect>());
    id->Apply(unit);
    auto* back = Keep(cv::New<UnitIdEffect>());
    back->Load(id->Save());
    EXPECT_EQ(back->unitId, unit->GetControllerData());
    GameTests::Errors().clear();
    // The last number is above the 64-bit maximum of 9223372036854775807. The effect holds a real
    // key from the load before, so the 0 shows that a refused text clears it.
    const char* badIds[] = {"", "12a", "-", "99999999999999999999"};
    for (const char* text : badIds)
    {
        back->Load(cv::Str(text));
        EXPECT_EQ(back->unitId, 0);
    }
    // The lowest 64-bit value must load without an error. Its digits alone are one above the
    // maximum, so reading them as a positive signed number before applying the sign would
    // overflow.
    back->Load(cv::Str("-9223372036854775808"));
    EXPECT_EQ(back->unitId, INT64_MIN);
    EXPECT_EQ(GameTests::Errors().size(), 4u);
}
TEST_F(VariantEffectTest, TheKindEffectsDropAnOpposingTargetAndStoreTheirRecords)
{
    BattleUnit* owner = Unit(1, false);
    BattleUnit* ally = Unit(2, false);
    BattleUnit* enemy = Unit(3, true);
    const struct
    {
        BattleUnit* target;
        bool dropped;
    } cases[] = {{enemy, true}, {ally, false}, {nullptr, false}};
    // Check clears Target only when it stands on the other side from Owner. It returns false in
    // all three cases, so the result does not tell whether a target was dropped.
    for (const auto& c : cases)
    {
        auto* drop = Keep(cv::New<TargetDropEffect>());
        drop->Owner = owner;
        owner->GetVariantEvents()->Target = c.target;
        EXPECT_FALSE(drop->Check());
        EXPECT_EQ(owner->GetVariantEvents()->Target, c.dropped ? nullptr : c.target);
    }
    auto* drop = Keep(cv::New<TargetDropEffect>());
    EXPECT_EQ(drop->Kind, 1);
    EXPECT_EQ(drop->KindFlag, 1);
    ally->GetVariantEvents()->Target = enemy;
    // ApplyTo runs the drop for the unit it is given, with no Owner set beforehand, and the record
    // it returns is also the unit's Descriptor. That record has kind 0, while the new effect has
    // kind 1.
    KindEffect* stored = drop->ApplyTo(ally);
    EXPECT_EQ(stored->Kind, 0);
    EXPECT_EQ(ally->GetVariantEvents()->Descriptor, stored);
    EXPECT_EQ(ally->GetVariantEvents()->Target, nullptr);
    EXPECT_EQ(cv::New<MarkerEffect>()->Kind, 2);
    EXPECT_EQ(cv::New<Kind5Effect>()->Kind, 5);
    auto* trigger = Keep(cv::New<Kind5TriggerEffect>(true, 6.0f));
    // The unit gets two things: a KindEffect in LinkedRecord and a trigger record that targets the
    // unit itself, with flag 1 from the true passed at construction.
    trigger->ApplyTo(enemy);
    EXPECT_NE(cv::As<KindEffect>(enemy->GetVariantEvents()->LinkedRecord), nullptr);
    ASSERT_EQ(enemy->applied->get_Count(), 1);
    auto* given = cv::As<TriggerParams>((*enemy->applied)[0]);
    EXPECT_EQ(given->target, enemy);
    EXPECT_EQ(given->value, 6.0f);
    EXPECT_EQ(given->flag, 1);
}
}  // namespace
