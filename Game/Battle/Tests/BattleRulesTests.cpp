// The battle's effect components that answer a unit's queries: their shares on fixture units, the
// once flag, hooking and unhooking, and their saved state restored onto the same unit (hostile
// saves logged and left detached).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::TestUnitController;

class BattleRulesTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        BattleUnitList::get_Instance()->Clear();
    }

    // A player unit over a test model, listed so that saved keys find it.
    BattleUnit* Unit()
    {
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(TestUnitController::Make(1, ++keys, 100, 100));
        BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        return unit;
    }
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
        modifier->Remove(unit);
        EXPECT_EQ(unit->OnModifyEvasion, nullptr);
    }

    // Two raises add up; a once modifier answers the first query only.
    auto* five = cv::New<EvasionModifierComponent>(5, false, false);
    auto* seven = cv::New<EvasionModifierComponent>(7, false, true);
    seven->ApplyOnce = true;
    five->Apply(unit);
    seven->Apply(unit);
    EXPECT_EQ(Evasion(unit, 40), 12.0f);
    EXPECT_EQ(Evasion(unit, 40), 5.0f);
    EXPECT_EQ(seven->ApplyCount, 1);

    // The texts: one for a percent raise and a flat lowering.
    auto text = [](int32_t amount, bool negative, bool percent) {
        return Utf8(cv::New<EvasionModifierComponent>(amount, negative, percent)->DisplayText());
    };
    EXPECT_EQ(text(4, false, true), text(4, true, false));
    EXPECT_NE(text(4, true, true), text(4, false, false));
    EXPECT_NE(text(4, true, true), text(4, true, false));
}

TEST_F(BattleRulesTest, EvasionModifierSavedAndRestoredOntoItsUnit)
{
    BattleUnit* unit = Unit();
    Unit();
    auto* modifier = cv::New<EvasionModifierComponent>(20, true, true);
    modifier->ApplyOnce = true;
    modifier->Apply(unit);
    const cv::Str saved = modifier->Save();
    modifier->Remove(unit);

    auto* restored = cv::New<EvasionModifierComponent>();
    restored->Load(saved);
    EXPECT_EQ(restored->Amount, 20.0f);
    EXPECT_TRUE(restored->IsDebuff);
    EXPECT_TRUE(restored->IsPercent);
    EXPECT_TRUE(restored->ApplyOnce);
    EXPECT_EQ(restored->ApplyCount, 0);
    restored->Reattach();
    EXPECT_EQ(Evasion(unit, 50), -10.0f) << "hooked onto the saved unit";
    EXPECT_EQ(Evasion(unit, 50), 0.0f) << "and still once";
    EXPECT_TRUE(GameTests::Errors().empty());

    // Hostile saves: logged, the effect keeps its values and stays off every unit.
    auto* attack = cv::New<StatModifierComponent>(false, false, false, 9.0f);
    attack->Apply(unit);
    const std::string otherKind = Utf8(attack->Save());  // the same members, another component's
    attack->Remove(unit);
    const std::string hostile[] = {
        R"({"OwnerKey":1,"Amount":20,"IsDeb)",  // cut short
        otherKind,
        R"({"OwnerKey":1,"Amount":1e30,"IsDebuff":false,"Kind":"EvasionModifierComponent"})",  // beyond the 32-bit range
        "null",
    };
    for (const std::string& text : hostile)
    {
        GameTests::Errors().clear();
        auto* broken = cv::New<EvasionModifierComponent>(3, false, false);
        broken->Load(cv::Str(text.c_str()));
        EXPECT_EQ(GameTests::Errors().size(), 1u) << text;
        EXPECT_EQ(broken->Amount, 3.0f) << text;
        broken->Reattach();
        EXPECT_EQ(Evasion(unit, 50), 0.0f) << text;
    }
}

// One row per query modifier kind: how it is made, which query it answers, the query's input and
// the answer while it is hooked.
struct QueryCase
{
    const char* name;
    SavedDescriptor* (*make)();
    SavedDescriptor* (*fresh)();
    float (*query)(BattleUnit*, float);
    float input, answer;
};
float DefenceDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyDefense, base); }
float MagicDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyMagicDefense, base); }
float AttackDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifyAttack, base); }
float SkillPowerDelta(BattleUnit* u, float base) { return BattleUnit::HookDelta(u->OnModifySkillPower, base); }
float AttackBonus(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyAttackBonus, v); }
float MeleeDamage(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyMeleeDamage, v); }
float DamageTaken(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyDamageTaken, v); }
float Penetration(BattleUnit* u, float v) { return BattleUnit::RunHook(u->OnModifyPenetration, v); }
template <class T>
SavedDescriptor* Fresh()
{
    return cv::New<T>();
}
const QueryCase kQueryCases[] = {
    // 10 % of 5 is 0.5: a percent change is at least one point.
    {"rate, percent, event", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(0, 1, 1, 10.0f); },
     &Fresh<PercentRateModifier>, &DefenceDelta, 5, 1},
    {"rate, negative, second event", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(1, 1, 0, 10.0f); },
     &Fresh<PercentRateModifier>, &MagicDelta, 80, -8},
    // Without the percent flag the rate changes nothing (the query still counts).
    {"rate, flat", []() -> SavedDescriptor* { return cv::New<PercentRateModifier>(0, 0, 1, 10.0f); },
     &Fresh<PercentRateModifier>, &DefenceDelta, 80, 0},
    {"stat, attack", []() -> SavedDescriptor* { return cv::New<StatModifierComponent>(true, false, true, 6.0f); },
     &Fresh<StatModifierComponent>, &AttackDelta, 80, -6},
    {"stat, skill power", []() -> SavedDescriptor* { return cv::New<StatModifierComponent>(false, true, false, 10.0f); },
     &Fresh<StatModifierComponent>, &SkillPowerDelta, 5, 1},
    {"flat bonus", []() -> SavedDescriptor* { return cv::New<FlatBonusModifier>(7); }, &Fresh<FlatBonusModifier>,
     &AttackBonus, 2, 9},
    {"signed A, negative", []() -> SavedDescriptor* {
         auto* m = cv::New<SignedModifierA>(5);
         m->IsDebuff = true;
         return m;
     },
     &Fresh<SignedModifierA>, &MeleeDamage, 20, 15},
    {"signed B", []() -> SavedDescriptor* { return cv::New<SignedModifierB>(3.5f); }, &Fresh<SignedModifierB>,
     &DamageTaken, 10, 13.5f},
    {"override", []() -> SavedDescriptor* { return cv::New<ValueOverrideModifier>(2.5f); },
     &Fresh<ValueOverrideModifier>, &Penetration, 9, 2.5f},
};

TEST_F(BattleRulesTest, QueryModifiersHookAnswerUnhookAndComeBackFromTheirSave)
{
    for (const QueryCase& c : kQueryCases)
    {
        SCOPED_TRACE(c.name);
        BattleUnit* unit = Unit();
        SavedDescriptor* modifier = c.make();
        const float unhooked = c.query(unit, c.input);
        modifier->Apply(unit);
        EXPECT_EQ(c.query(unit, c.input), c.answer);
        EXPECT_EQ(modifier->ApplyCount, c.query == &Penetration ? 0 : 1) << "the override passes no gate";

        // Saved while hooked, restored into a fresh object of the kind: the same unit answers the same.
        const cv::Str saved = modifier->Save();
        modifier->Remove(unit);
        EXPECT_EQ(c.query(unit, c.input), unhooked) << "unhooked";
        SavedDescriptor* restored = c.fresh();
        restored->Load(saved);
        EXPECT_EQ(restored->Amount, modifier->Amount);
        EXPECT_EQ(restored->IsDebuff, modifier->IsDebuff);
        EXPECT_EQ(restored->IsPercent, modifier->IsPercent);
        EXPECT_EQ(restored->EventFlag, modifier->EventFlag);
        EXPECT_EQ(restored->ApplyCount, modifier->ApplyCount);
        restored->Reattach();
        EXPECT_EQ(c.query(unit, c.input), c.answer) << "rebound onto the saved unit";
        restored->Remove(unit);
        EXPECT_EQ(c.query(unit, c.input), unhooked) << "and unhooked again";

        // A once-flagged modifier answers its first query only.
        SavedDescriptor* once = c.make();
        once->ApplyOnce = true;
        once->Apply(unit);
        EXPECT_EQ(c.query(unit, c.input), c.answer);
        if (c.query != &Penetration)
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
    for (int32_t event : {0, 1})
        for (int32_t percent : {0, 1})
            for (int32_t negative : {0, 1})
                rates.insert(Utf8(cv::New<PercentRateModifier>(negative, percent, event, 1.0f)->DisplayText()));
    EXPECT_EQ(rates.size(), 8u);
    // The two signed kinds share their two texts the other way round.
    auto a = cv::New<SignedModifierA>(1);
    auto b = cv::New<SignedModifierB>(1.0f);
    const std::string aUp = Utf8(a->DisplayText()), bUp = Utf8(b->DisplayText());
    a->IsDebuff = b->IsDebuff = true;
    EXPECT_EQ(Utf8(a->DisplayText()), bUp);
    EXPECT_EQ(Utf8(b->DisplayText()), aUp);
    EXPECT_NE(aUp, bUp);
    EXPECT_EQ(Utf8(cv::New<ValueOverrideModifier>(1.0f)->DisplayText()), "");
}
}  // namespace
