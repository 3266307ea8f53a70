// The seven stat formulas over the parameter store: the edge values of each formula, tunables that
// the server sets between two calls, tunables far out of range, and the defaults a store without
// the names receives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// The store names and their built-in defaults' texts.
struct Tunable
{
    const char* key;
    const char* defaultText;
};
// These thirteen names are what the seven formulas read between them. ForgetTunables removes only
// these, so a new tunable must be added here or its value would carry over between rows.
constexpr Tunable kTunables[] = {
    {"class_stat1_growth", "1"},   {"class_stat1_factor", "1"},   {"class_stat2_growth", "1"},
    {"class_stat2_factor", "1"},   {"reduction_cap_a", "0.5"},    {"reduction_cap_b", "0.5"},
    {"reduction_cap_c", "0.5"},    {"critical_weight", "10"},     {"critical_min_percent", "0"},
    {"critical_max_percent", "50"}, {"share_factor", "2"},         {"share_min_percent", "20"},
    {"share_max_percent", "80"},
};

// The store is the shared ModelTable, so a value set by one row stays until ForgetTunables removes
// it. RecordErrors collects log lines for the tests that ask whether a call logged.
class StatFormulaTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        store = ModelTable::get_Instance();
        ForgetTunables();
    }
    // The shipped character parameters set the growth names; the formulas' own defaults are what
    // a store without the names gives. The names leave the dictionary straight away: the next
    // call sees that too.
    void ForgetTunables()
    {
        // The recorded errors go too, so a row that checks logging sees only its own lines.
        GameTests::Errors().clear();
        for (const Tunable& t : kTunables)
            store->values->Remove(cv::Str(t.key));
    }
    void TearDown() override { GameLog::SetSink(nullptr); }
    // What a parameter answer does with each of its values.
    void Set(const char* key, const char* value) { store->SetValue(cv::Str(key), cv::Str(value).Get()); }
    ModelTable* store = nullptr;
};

using Formula = std::function<int32_t(int32_t, int32_t)>;
// The results fit b + b * (l - 1) * growth + extra * factor: 100 at level 0 gives 100 - 100 = 0.
// The extra term is fixed at 0 so that one table can drive all formulas.
const Formula kGrow = [](int32_t b, int32_t l) { return StatFormula::GrowStat(b, l, 0); };
// The results fit v * (1 - min(cap, r / v)): 30 of 100 gives 70, and 90 of 100 is held at the cap
// of 0.5 and gives 50. This one ends at 1 or more; the other two may reach 0.
const Formula kReduce = [](int32_t v, int32_t r) { return StatFormula::ReduceByRatio(v, r); };
const Formula kReduce2 = [](int32_t v, int32_t r) { return StatFormula::ReduceByRatioSecond(v, r); };
const Formula kReduce3 = [](int32_t v, int32_t r) { return StatFormula::ReduceByRatioThird(v, r); };
// The results fit 100 * v / (v + (s + 5) * weight), truncated and clamped: 10 at scale 5 is 1000 /
// 110, so 9.
const Formula kCritical = [](int32_t v, int32_t s) { return StatFormula::CriticalPercent(v, s); };
// The results fit 100 * factor * o / (o + t), then clamped: 30 and 70 with factor 2 give 60; 5 and
// 95 give 10, raised to 20.
const Formula kShare = [](int32_t o, int32_t t) { return StatFormula::SharePercent(o, t); };

TEST_F(StatFormulaTest, FormulasWithTheDefaultTunables)
{
    struct Case
    {
        const char* name;
        const Formula* formula;
        int32_t a, b, expected;
    };
    // NaN from 0 / 0 counts as 0 before the bounds apply, while 10 / 0 is infinite and ends at the
    // maximum. Integer sums wrap at 32 bits: INT32_MAX + 1 becomes INT32_MIN, so that share turns
    // negative and is raised to 20.
    const Case cases[] = {
        {"grow at level 1", &kGrow, 100, 1, 100},
        {"grow at level 0 loses one step", &kGrow, 100, 0, 0},
        {"grow saturates", &kGrow, 2000000000, 3, INT32_MAX},
        {"grow of the lowest level wraps its step", &kGrow, 1, INT32_MIN, INT32_MAX},
        {"reduce 30 of 100", &kReduce, 100, 30, 70},
        {"reduce caps at half", &kReduce, 100, 90, 50},
        {"reduce never below 1", &kReduce, 1, 1, 1},
        {"reduce a negative reducer adds", &kReduce, 100, -50, 150},
        {"reduce 0 by 0: NaN stays, gives 1", &kReduce, 0, 0, 1},
        {"reduce 0 by 5: capped, gives 1", &kReduce, 0, 5, 1},
        {"second reduce may reach 0", &kReduce2, 1, 1, 0},
        {"second reduce of 0", &kReduce2, 0, 5, 0},
        {"third reduce 30 of 100", &kReduce3, 100, 30, 70},
        {"third reduce of 0 by 0", &kReduce3, 0, 0, 0},
        {"critical at its maximum", &kCritical, 100, 5, 50},
        {"critical of 0", &kCritical, 0, 5, 0},
        {"critical 10 at scale 5", &kCritical, 10, 5, 9},
        {"critical 0 / 0 is NaN: 0", &kCritical, 0, -5, 0},
        {"critical over 0 is infinite: the maximum", &kCritical, 10, -6, 50},
        {"critical scale + 5 wraps", &kCritical, 100, INT32_MAX, 0},
        {"share clamped to its maximum", &kShare, 50, 50, 80},
        {"share clamped to its minimum", &kShare, 5, 95, 20},
        {"share in range", &kShare, 30, 70, 60},
        {"share of nothing is NaN: the minimum", &kShare, 0, 0, 20},
        {"share over 0 is infinite", &kShare, 10, -10, 80},
        {"share of minus infinity", &kShare, -10, 10, 20},
        {"share sum wraps", &kShare, INT32_MAX, 1, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ((*c.formula)(c.a, c.b), c.expected) << c.name;

    // Growth with its extra term, and the second growth formula with its own names.
    EXPECT_EQ(StatFormula::GrowStat(100, 10, 7), 1007);
    // Both growths give 100 + 100 * 9 + 7 = 1007, since the class_stat2 defaults are 1 as well.
    EXPECT_EQ(StatFormula::GrowStatSecond(100, 10, 7), 1007);
    EXPECT_EQ(StatFormula::GrowStat(INT32_MAX, 2, INT32_MAX), INT32_MAX);
    EXPECT_EQ(StatFormula::GrowStat(INT32_MIN, 2, INT32_MIN), INT32_MIN);
    // A missing name is no error: its default is used without a log line.
    EXPECT_TRUE(GameTests::Errors().empty());
}

TEST_F(StatFormulaTest, MissingTunablesAreStoredWithTheirDefaults)
{
    for (const Tunable& t : kTunables)
        ASSERT_FALSE(store->Contains(cv::Str(t.key))) << t.key;
    // The results are ignored. Each call is made for the defaults it stores, and together the
    // calls must reach every name in kTunables.
    StatFormula::GrowStat(1, 1, 1);
    StatFormula::GrowStatSecond(1, 1, 1);
    StatFormula::ReduceByRatio(1, 1);
    StatFormula::ReduceByRatioSecond(1, 1);
    StatFormula::ReduceByRatioThird(1, 1);
    StatFormula::CriticalPercent(1, 1);
    StatFormula::SharePercent(1, 1);
    for (const Tunable& t : kTunables)
    {
        cv::Str value;
        ASSERT_TRUE(store->values->TryGetValue(cv::Str(t.key), value)) << t.key;
        EXPECT_EQ(Utf8(value), t.defaultText) << t.key;
    }
}

// The first call of a row has already stored the defaults, so the second shows that the formula
// reads the store again instead of keeping an old value.
TEST_F(StatFormulaTest, ServerSetTunablesTakeEffectAtTheNextCall)
{
    // What a parameter answer does: it sets the store's texts between two calls.
    struct Case
    {
        const char* name;
        std::function<int32_t()> call;
        int32_t before;
        std::vector<std::pair<const char*, const char*>> set;
        int32_t after;
    };
    // A growth of 0.5 gives 10 + 10 * 3 * 0.5 + 3 = 28. A cap of 0.8 gives 19, not 20, because 1 -
    // 0.8 in float falls just under 0.2 and the product is truncated.
    const Case cases[] = {
        {"growth rate a half", [] { return StatFormula::GrowStat(10, 4, 3); }, 43, {{"class_stat1_growth", "0.5"}}, 28},
        {"extra factor", [] { return StatFormula::GrowStat(10, 1, 7); }, 17, {{"class_stat1_factor", "0.25"}}, 11},
        {"second growth", [] { return StatFormula::GrowStatSecond(10, 3, 0); }, 30,
         {{"class_stat2_growth", "2"}, {"class_stat2_factor", "0"}}, 50},
        {"cap a", [] { return StatFormula::ReduceByRatio(100, 90); }, 50, {{"reduction_cap_a", "0.8"}}, 19},
        {"cap b", [] { return StatFormula::ReduceByRatioSecond(100, 90); }, 50, {{"reduction_cap_b", "1"}}, 10},
        {"cap c", [] { return StatFormula::ReduceByRatioThird(100, 100); }, 50, {{"reduction_cap_c", "1"}}, 0},
        {"critical weight", [] { return StatFormula::CriticalPercent(10, 5); }, 9, {{"critical_weight", "1"}}, 50},
        {"critical bounds", [] { return StatFormula::CriticalPercent(10, 5); }, 9,
         {{"critical_min_percent", "12"}, {"critical_max_percent", "40"}}, 12},
        {"share factor", [] { return StatFormula::SharePercent(30, 70); }, 60, {{"share_factor", "1"}}, 30},
        {"share bounds", [] { return StatFormula::SharePercent(50, 50); }, 80,
         {{"share_min_percent", "0"}, {"share_max_percent", "100"}}, 100},
    };
    for (const Case& c : cases)
    {
        // Without this, a critical_weight left at 1 would make the next row's first result 50
        // instead of 9.
        ForgetTunables();
        EXPECT_EQ(c.call(), c.before) << c.name;
        for (const auto& [key, value] : c.set)
            Set(key, value);
        EXPECT_EQ(c.call(), c.after) << c.name;
    }
}

TEST_F(StatFormulaTest, OutOfRangeTunablesGiveBoundedResults)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        std::function<int32_t()> call;
        int32_t expected;
        // True where the text can't be used and the default takes its place; a usable but extreme
        // number is not logged.
        bool logged;
    };
    // A cap of -1e30 turns the reduction into a huge gain, which saturates. A cap of 1e30 lets 300
    // of 100 count as ratio 3, and 100 * (1 - 3) = -200 ends at 0.
    const Case cases[] = {
        {"huge growth saturates", "class_stat1_growth", "1e30", [] { return StatFormula::GrowStat(100, 3, 0); }, INT32_MAX,
         false},
        {"huge negative factor saturates", "class_stat1_factor", "-1e30",
         [] { return StatFormula::GrowStat(0, 1, 5); }, INT32_MIN, false},
        {"huge negative cap", "reduction_cap_a", "-1e30", [] { return StatFormula::ReduceByRatio(100, 30); }, INT32_MAX,
         false},
        {"huge cap of the second", "reduction_cap_b", "1e30", [] { return StatFormula::ReduceByRatioSecond(100, 300); },
         0, false},
        {"huge critical weight", "critical_weight", "1e30", [] { return StatFormula::CriticalPercent(100, 5); }, 0,
         false},
        {"zero critical weight", "critical_weight", "0", [] { return StatFormula::CriticalPercent(100, 5); }, 50, false},
        {"a minimum above the maximum wins", "critical_min_percent", "60",
         [] { return StatFormula::CriticalPercent(0, 5); }, 60, false},
        {"huge share factor", "share_factor", "1e30", [] { return StatFormula::SharePercent(30, 70); }, 80, false},
        {"an int bound beyond 32 bits: the default", "share_max_percent", "1e12",
         [] { return StatFormula::SharePercent(50, 50); }, 80, true},
        {"an infinite text: the default", "critical_weight", "Infinity",
         [] { return StatFormula::CriticalPercent(100, 5); }, 50, true},
        {"not a number: the default", "share_factor", "abc", [] { return StatFormula::SharePercent(30, 70); }, 60, true},
    };
    for (const Case& c : cases)
    {
        ForgetTunables();
        Set(c.key, c.value);
        EXPECT_EQ(c.call(), c.expected) << c.name;
        EXPECT_EQ(!GameTests::Errors().empty(), c.logged) << c.name;
        // EXPECT does not stop the test, so this guard keeps Errors()[0] from being read when
        // nothing was logged.
        if (c.logged && !GameTests::Errors().empty())
        {
            EXPECT_NE(GameTests::Errors()[0].find(c.key), std::string::npos) << GameTests::Errors()[0];
        }
    }
}

TEST_F(StatFormulaTest, TruncationAndClampRules)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    // 3e9 is beyond INT32_MAX and saturates; 2147483520 is the largest float below 2^31 and must
    // come through unchanged.
    const Case cases[] = {{2.9f, 2},           {-2.9f, -2},           {NAN, 0},
                          {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}, {3e9f, INT32_MAX},
                          {-3e9f, INT32_MIN},  {2147483520.0f, 2147483520}};
    for (const Case& c : cases)
        EXPECT_EQ(StatFormula::Trunc(c.value), c.expected) << c.value;
    // The arguments are value, minimum, maximum. The critical_min_percent row above, 60 against a
    // maximum of 50, expects the same order of tests.
    EXPECT_EQ(StatFormula::Clamp(5, 10, 1), 10) << "the minimum is tested first";
    EXPECT_EQ(StatFormula::Clamp(5, 1, 3), 3);
    EXPECT_EQ(StatFormula::Clamp(2, 1, 3), 2);
}
}  // namespace
