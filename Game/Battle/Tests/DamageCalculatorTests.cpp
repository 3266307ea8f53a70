// The per-unit damage calculator: its steps on hand-computed cases (single precision, every
// conversion truncated), the evasion roll's bounds, the history, and a seeded run of attacks of
// every kind against a checked-in table of their results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "Game/Battle/Tests/GoldenText.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Scene/Effects/DamageCalculator.h"
#include "Game/Server/Stores/ModelTable.h"

namespace
{
using namespace Game;

// Draws come from a script (then 0.99: no chance passes); every draw is counted.
class DrawScript final : public RandomSource
{
public:
    // Consumed from the front. The tests assign a fresh list for each case, so a draw left over by
    // a kind that doesn't roll can't leak into the next case.
    std::deque<double> draws;
    int32_t count = 0;
    double NextDouble() override
    {
        ++count;
        if (draws.empty())
            return 0.99;
        const double d = draws.front();
        draws.pop_front();
        return d;
    }
    int32_t Next(int32_t low, int32_t) override
    {
        // An integer draw is counted but takes nothing from the script, and it gives the lowest
        // value of its range.
        ++count;
        return low;
    }
};

// A small fixed generator for the seeded run.
class SeededDraws final : public RandomSource
{
public:
    // The seed is the whole state, so equal seeds give equal sequences and a copy of the object
    // replays the draws still to come.
    explicit SeededDraws(uint64_t seed) : state(seed) {}
    uint64_t state;
    double NextDouble() override
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor is 1
        // / 2^53. The result is therefore at least 0 and strictly below 1.
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    int32_t Next(int32_t low, int32_t high) override
    {
        // The upper bound is exclusive: for 0 to 400, a draw of 0.999 gives 399. One call advances
        // the state by exactly one step, even when low equals high.
        return low + int32_t(NextDouble() * double(high - low));
    }
};

// Gives each test a new calculator, one attack and one defence, with the global random source
// pointed at the script. The tests change the two records in place between calls, so a field not
// set again keeps its value from the case before.
class DamageCalculatorTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&script);
        Set("reduction_cap_a", "0.8");
        Set("reduction_cap_b", "0.8");
        Set("reduction_cap_c", "0.8");
        calculator = cv::New<DamageCalculator>();
        attack = cv::New<AttackInfo>();
        defense = cv::New<DefenseInfo>();
        attack->Key = 11;
        defense->Key = 22;
        attack->Side = 1;
    }
    // The random source is global and holds a pointer to a member of this fixture, or to a local
    // of the seeded test. It has to be cleared here, before the fixture goes away, or later draws
    // would go through a dangling pointer.
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    void Set(const char* key, const char* value)
    {
        ModelTable::get_Instance()->SetValue(cv::Str(key), cv::Str(value).Get());
    }
    DrawScript script;
    DamageCalculator* calculator = nullptr;
    AttackInfo* attack = nullptr;
    DefenseInfo* defense = nullptr;
};

// Each row sets the inputs and checks the whole result. The percentage part is truncated on its
// own and then added: 20 % of 85 is 17, giving 102, while -15 % of 10 is -1.5, cut to -1, giving 9
// and not 8.
TEST_F(DamageCalculatorTest, StepsOnHandComputedCases)
{
    struct Case
    {
        const char* name;
        int32_t kind, power;
        float defence, penetration, bonus, cut, attributeBonus, attributeResist;
        float criticalRate, criticalDamage;
        int32_t criticalGuard;
        // The roll passes when the draw is strictly below the chance: at 50 %, 0.49 is a critical
        // and 0.5 is not. With guard 5 the chance is 33 %, so 0.4 fails where it would have passed
        // at guard 0.
        double draw;  // the critical roll's draw
        int32_t amount;
        // The amount before the critical and before the minimum of 1, with the attribute part
        // included: 102 for a critical of 153, and 0 where the amount was raised to 1. It is a
        // float, and INT32_MAX has no exact float, which is why the saturated case expects
        // 2147483648.
        float baseAmount;
        bool critical;
        // Keeps its fraction, unlike the amounts: 10 % of 85 is recorded as 8.5 while the amount
        // goes from 85 to 93.
        float attributeDelta;
    };
    const Case cases[] = {
        // (1 - 0.8) * 100 is 19.999998 in single precision.
        {"equal power and defence at cap 0.8", 1, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 19, 19, false, 0},
        {"penetration 50 halves the defence", 1, 100, 30, 50, 0, 0, 0, 0, 0, 0, 0, 0.99, 85, 85, false, 0},
        {"damage bonus 20 on 85", 1, 100, 30, 50, 20, 0, 0, 0, 0, 0, 0, 0.99, 102, 102, false, 0},
        {"bonus less cut", 1, 100, 30, 50, 30, 10, 0, 0, 0, 0, 0, 0.99, 102, 102, false, 0},
        {"a cut below zero", 4, 10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0.99, 9, 9, false, 0},
        {"attribute 10 over 85", 1, 100, 30, 50, 0, 0, 10, 0, 0, 0, 0, 0.99, 93, 93, false, 8.5f},
        {"attribute bonus and resist even out", 1, 100, 30, 50, 0, 0, 10, 10, 0, 0, 0, 0.99, 85, 85, false, 0},
        {"critical 150 on 102", 1, 100, 30, 50, 20, 0, 0, 0, 50, 150, 0, 0.0, 153, 102, true, 0},
        // Rate 50 against guard 0: 50 / (10 * 5 + 50) is 50 %.
        {"critical chance 50: draw 0.49 passes", 1, 100, 30, 50, 0, 0, 0, 0, 50, 200, 0, 0.49, 170, 85, true, 0},
        {"critical chance 50: draw 0.5 fails", 1, 100, 30, 50, 0, 0, 0, 0, 50, 200, 0, 0.5, 85, 85, false, 0},
        // Guard 5: 50 / (10 * 10 + 50) is 33 %.
        {"critical guard lowers the chance", 1, 100, 30, 50, 0, 0, 0, 0, 50, 200, 5, 0.4, 85, 85, false, 0},
        {"kind 2 is never critical", 2, 100, 100, 50, 0, 0, 0, 0, 50, 200, 0, 0.0, 19, 19, false, 0},
        {"kind 2 ignores penetration", 2, 100, 30, 50, 0, 0, 0, 0, 0, 0, 0, 0.99, 70, 70, false, 0},
        // (1 - 0.6) * 100 is 39.999996.
        {"kind 3", 3, 100, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 39, 39, false, 0},
        {"kind 3 floors at 0 then the amount at 1", 3, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 1, 0, false, 0},
        {"kind 5 penetrates but is never critical", 5, 100, 30, 50, 0, 0, 0, 0, 50, 200, 0, 0.0, 85, 85, false, 0},
        {"kind 6 as kind 2", 6, 100, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 70, 70, false, 0},
        {"kind 4 is the power", 4, 37, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 37, 37, false, 0},
        {"kind 4 of power 0 deals the minimum", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 1, 0, false, 0},
        {"kind 7 as kind 4", 7, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 12, 12, false, 0},
        {"an unknown kind gives 0 then 1", 9, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 1, 0, false, 0},
        {"a large defence floors kind 1 at 1", 1, 100, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0.99, 19, 19, false, 0},
        {"a cut of everything", 1, 100, 30, 50, 0, 100, 0, 0, 0, 0, 0, 0.99, 1, 0, false, 0},
        // Mended: a huge bonus wrapped to a negative amount; it saturates.
        {"a huge bonus saturates", 4, 100, 0, 0, 1e30f, 0, 0, 0, 0, 0, 0, 0.99, INT32_MAX, 2147483648.0f, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        attack->Kind = c.kind;
        attack->Power = c.power;
        attack->Penetration = c.penetration;
        // Has to be set again for each case, since Calculate can write to this field when the
        // attack has a callback.
        attack->BonusPercent = c.bonus;
        attack->AttributeBonus = c.attributeBonus;
        attack->CriticalRate = c.criticalRate;
        attack->CriticalDamage = c.criticalDamage;
        defense->Defense = c.defence;
        defense->Guard = c.cut;
        defense->AttributeResist = c.attributeResist;
        defense->CriticalGuard = c.criticalGuard;
        script.draws = {c.draw};
        script.count = 0;
        DamageResult* r = calculator->Calculate(attack, defense);
        EXPECT_EQ(r->amount, c.amount);
        EXPECT_EQ(r->baseAmount, c.baseAmount);
        EXPECT_EQ(r->critical, c.critical);
        EXPECT_EQ(r->attributeDelta, c.attributeDelta);
        // Kind 1 takes its draw even at a critical rate of 0, so the number of draws depends on
        // the kind alone. The seeded table relies on this: one draw more or less would shift the
        // inputs of the rows after it.
        EXPECT_EQ(script.count, c.kind == 1 ? 1 : 0) << "only kind 1 rolls a critical";
        EXPECT_EQ(r->power, float(c.power));
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_FALSE(r->extraFlag);
        EXPECT_EQ(r->extraValue, 0.0f);
        EXPECT_EQ(r->extraCode, 0);
    }
}

// Both callbacks are asked on each call and their answers are added to the records' own
// BonusPercent. The defender's total is then subtracted from the attacker's: 20 - 10 leaves 10 %
// of 50, which is 5.
TEST_F(DamageCalculatorTest, CallbacksSerialsAndHistory)
{
    attack->Kind = 4;
    attack->Power = 50;
    attack->OnAgainst = AttackInfo::Against::FromLambda([](DefenseInfo*) { return 20.0f; });
    defense->OnAgainst = DefenseInfo::Against::FromLambda([](AttackInfo*) { return 10.0f; });
    DamageResult* first = calculator->Calculate(attack, defense);
    EXPECT_EQ(first->amount, 55) << "50 + trunc(0.1 * 50)";
    EXPECT_EQ(attack->BonusPercent, 20.0f) << "the records keep the callbacks' answers";
    EXPECT_EQ(defense->BonusPercent, 10.0f);
    EXPECT_EQ(first->serial, 1);
    EXPECT_EQ(first->attackerKey, 11);
    EXPECT_EQ(first->defenderKey, 22);
    EXPECT_EQ(first->attackerSide, 1);
    EXPECT_GT(first->time.get_Ticks(), 0);
    // The local time of the computation (the zone's offset is cached for the minute).
    EXPECT_EQ(first->time.get_Kind(), System::DateTimeKind::Local);
    // Now is read after the calculation, so the difference shouldn't be negative. A tick is 100
    // nanoseconds, which makes 10000000 ticks one second.
    const int64_t off = System::DateTime::get_Now().get_Ticks() - first->time.get_Ticks();
    EXPECT_GE(off, 0);
    EXPECT_LT(off, 10000000) << "within a second of now";

    // The same two records again, without a reset: the bonuses are now 20 + 20 and 10 + 10, so 20
    // % of 50 adds 10.
    DamageResult* second = calculator->Calculate(attack, defense);
    EXPECT_EQ(second->serial, 2);
    EXPECT_EQ(second->amount, 60) << "each call adds the answers again: 40 - 20 on 50";

    // A null attack still gives a result object, but a blank one: it takes no serial and changes
    // neither the count, the last result nor the history, as the checks below show.
    DamageResult* empty = calculator->Calculate(nullptr, defense);
    EXPECT_EQ(empty->serial, 0);
    EXPECT_EQ(empty->amount, 0);
    EXPECT_EQ(calculator->resultCount, 2);
    EXPECT_EQ(calculator->lastResult, second);
    ASSERT_EQ(calculator->history->get_Count(), 2);
    // The same object that was returned, not a copy, and the oldest comes first.
    EXPECT_EQ(calculator->history->get_Item(0), first);
    EXPECT_NE(calculator->history->get_Item(0), calculator->history->get_Item(1)) << "a new record each time";
}

// The evasion chance is 0.4 of the miss percentage in these cases: 20 gives 8 %, 5 gives 2 %, 80
// gives 32 %. Each bound is tested with one draw just below it and one exactly on it, because the
// comparison is strict.
TEST_F(DamageCalculatorTest, EvasionRollBounds)
{
    struct Case
    {
        const char* name;
        int32_t kind, accuracy, evasion;
        // Kept as text because the model table takes strings. In the crossed case the miss of 5 is
        // held between 50 and 30, and the minimum of 50 wins, giving 20 %.
        const char *shareFactor, *shareMax, *missMin, *missMax;
        double draw;
        bool evaded;
        int32_t draws;
    };
    const Case cases[] = {
        {"kind 2 never rolls", 2, 0, 100, "2", "80", "20", "80", 0.0, false, 0},
        {"kind 7 never rolls", 7, 0, 100, "2", "80", "20", "80", 0.0, false, 0},
        // The defaults: rate 100 is bounded at 80, miss 20, chance 8.
        {"defaults: draw below 8 %", 1, 100, 100, "2", "80", "20", "80", 0.079, true, 1},
        {"defaults: draw at 8 %", 1, 100, 100, "2", "80", "20", "80", 0.08, false, 1},
        // The shipped values: rate 95, miss 5, chance 2.
        {"shipped: even accuracy evades 2 %", 1, 100, 100, "1.9", "99", "1", "80", 0.019, true, 1},
        {"shipped: not at 2 %", 1, 100, 100, "1.9", "99", "1", "80", 0.02, false, 1},
        // No accuracy: rate 20 (the lower bound), miss 80, chance 32: the most there is.
        {"no accuracy: 32 %", 1, 0, 100, "1.9", "99", "1", "80", 0.319, true, 1},
        {"no accuracy: not at 32 %", 1, 0, 100, "1.9", "99", "1", "80", 0.32, false, 1},
        {"crossed bounds: the lower wins", 1, 100, 100, "1.9", "99", "50", "30", 0.199, true, 1},
        {"crossed bounds: chance 20", 1, 100, 100, "1.9", "99", "50", "30", 0.2, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The calculator already exists at this point, yet the cases expect different chances from
        // the same accuracy and evasion. The roll must therefore go by the table's current values,
        // not by ones kept from construction.
        Set("share_factor", c.shareFactor);
        Set("share_max_percent", c.shareMax);
        Set("check_chance_min", c.missMin);
        Set("check_chance_max", c.missMax);
        attack->Kind = c.kind;
        attack->Accuracy = c.accuracy;
        defense->Evasion = c.evasion;
        script.draws = {c.draw};
        script.count = 0;
        EXPECT_EQ(calculator->RollEvasion(attack, defense), c.evaded);
        EXPECT_EQ(script.count, c.draws);
    }
    // A null attack counts as not evaded.
    EXPECT_FALSE(calculator->RollEvasion(nullptr, defense));
}

// The seeded run's golden table (Tests/Golden/seeded-attacks.txt; VEXRA_UPDATE_GOLDENS=1 rewrites
// it): one row an attack, its inputs, the critical chance and draw, and the calculator's amount,
// base amount and critical flag.
std::string SeededAttackText(float value)
{
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so a change in the last bit
    // shows up in the table.
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

// The order and number of the Range calls below are part of the table: adding, removing or moving
// one changes the inputs that follow, and the golden file then has to be rewritten.
TEST_F(DamageCalculatorTest, SeededAttacksMatchTheirCheckedInTable)
{
    SeededDraws draws(20270101);
    int32_t criticals = 0, minimums = 0;
    std::string text =
        "# i kind power penetration bonus damageBonus attributeBonus criticalRate criticalDamage | defense guard "
        "attributeResist criticalGuard | chance draw | amount base critical\n";
    for (int32_t i = 0; i < 200; ++i)
    {
        RandomUtil::SetSource(&draws);
        // Kinds 1 to 7 in turn. Seven shares no factor with the 3, 4, 5 and 6 used below, so over
        // 200 rows each optional input meets each kind. Kind 1 comes up 29 times.
        attack->Kind = 1 + i % 7;
        attack->Power = RandomUtil::Range(0, 400);
        // When the condition is false no draw is taken, so the number of draws differs from row to
        // row.
        attack->Penetration = i % 3 == 0 ? float(RandomUtil::Range(0, 80)) : 0.0f;
        attack->BonusPercent = float(RandomUtil::Range(0, 60)) * 0.5f;
        attack->DamageBonus = i % 4 == 0 ? float(RandomUtil::Range(0, 30)) : 0.0f;
        attack->AttributeBonus = i % 5 == 0 ? float(RandomUtil::Range(0, 25)) + 0.25f : 0.0f;
        // The added fraction exercises truncation: a rate of 50.7 counts as 50 in the chance.
        attack->CriticalRate = float(RandomUtil::Range(0, 120)) + 0.7f;
        attack->CriticalDamage = float(RandomUtil::Range(100, 250)) + 0.5f;
        defense->Defense = float(RandomUtil::Range(0, 500)) + 0.3f;
        defense->Guard = i % 6 == 0 ? float(RandomUtil::Range(0, 120)) : 0.0f;
        defense->AttributeResist = i % 5 == 1 ? float(RandomUtil::Range(0, 25)) : 0.0f;
        defense->CriticalGuard = RandomUtil::Range(0, 10);
        // The critical chance and the draw the calculator will take, read ahead on a copy of the
        // generator, for the table's reader.
        SeededDraws ahead = draws;
        const int32_t chance =
            StatFormula::CriticalPercent(StatFormula::Trunc(attack->CriticalRate), defense->CriticalGuard);
        char draw[16];
        // Rounded to four places for reading, so a draw very close to the chance can look equal to
        // it. For kinds other than 1 the calculator takes no draw, and the number shown is the one
        // the next row's power will use.
        std::snprintf(draw, sizeof(draw), "%.4f", ahead.NextDouble());
        DamageResult* r = calculator->Calculate(attack, defense);
        // The columns follow the order of the header line, with the bars separating attack,
        // defence, roll and result.
        text += std::to_string(i) + " " + std::to_string(attack->Kind) + " " + std::to_string(attack->Power) + " " +
                SeededAttackText(attack->Penetration) + " " + SeededAttackText(attack->BonusPercent) + " " +
                SeededAttackText(attack->DamageBonus) + " " + SeededAttackText(attack->AttributeBonus) + " " +
                SeededAttackText(attack->CriticalRate) + " " + SeededAttackText(attack->CriticalDamage) + " | " +
                SeededAttackText(defense->Defense) + " " + SeededAttackText(defense->Guard) + " " +
                SeededAttackText(defense->AttributeResist) + " " + std::to_string(defense->CriticalGuard) + " | " +
                std::to_string(chance) + " " + draw + " | " + std::to_string(r->amount) + " " +
                SeededAttackText(r->baseAmount) + " " + (r->critical ? "1" : "0") + "\n";
        criticals += r->critical ? 1 : 0;
        minimums += r->amount == 1 ? 1 : 0;
    }
    GameTests::ExpectGoldenText(std::string(VEXRA_SOURCE_DIR) + "/Game/Battle/Tests/Golden/seeded-attacks.txt", text);
    // Guards the table's worth: after a change of seed or ranges, the golden text could be
    // rewritten and still match while hardly any row reached these branches.
    EXPECT_GT(criticals, 5) << "the run covers critical hits";
    EXPECT_GT(minimums, 3) << "and the minimum";
    EXPECT_EQ(calculator->resultCount, 200);
}
}  // namespace
