// The random utilities against a scripted generator that fails on a draw it was not given, so
// each case pins which draws an operation makes and in which order; the clamped arithmetic and
// the saturating conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using Game::RandomUtil;

// Answers each draw from its script: a double for NextDouble, an offset into [low, high) for
// Next (checked against the bounds the operation asked for). A draw past the script fails the test.
class ScriptedSource final : public Game::RandomSource
{
public:
    // One scripted answer. The fields of the other kind of draw stay 0 and are not read when the
    // kinds match.
    struct Draw
    {
        bool isDouble;
        double value;              // NextDouble's result
        int32_t low, high, pick;   // Next's expected bounds and result
    };
    std::vector<Draw> script;
    // Index of the entry to hand out. Take advances it before the checks run, so the failure
    // messages count draws from 1.
    size_t next = 0;

    static Draw D(double value) { return {true, value, 0, 0, 0}; }
    static Draw N(int32_t low, int32_t high, int32_t pick) { return {false, 0, low, high, pick}; }

    // The entry is consumed before its kind is checked. On a mismatch the expectation only records
    // a failure and the operation goes on with the entry's value, which is 0 for an integer entry.
    double NextDouble() override
    {
        const Draw d = Take();
        EXPECT_TRUE(d.isDouble) << "draw " << next << " should be an integer draw";
        return d.value;
    }
    // The bounds are compared as well as the order, so a case fails when an operation asks for the
    // right number of draws over the wrong range. The pick is returned even then, to let the
    // operation finish.
    int32_t Next(int32_t low, int32_t high) override
    {
        const Draw d = Take();
        EXPECT_FALSE(d.isDouble) << "draw " << next << " should be a double draw";
        EXPECT_EQ(low, d.low) << "draw " << next;
        EXPECT_EQ(high, d.high) << "draw " << next;
        return d.pick;
    }
    // Catches too few draws, as Take catches too many; a case needs both to fix the exact number.
    bool Done() const { return next == script.size(); }

private:
    // An extra draw gets a zero double entry so that the operation can carry on, and leaves next
    // where it was. Done is therefore still true afterwards, and the recorded failure is what
    // fails the test. An extra integer draw also trips the kind check in Next.
    Draw Take()
    {
        if (next >= script.size())
        {
            ADD_FAILURE() << "an extra draw";
            return D(0);
        }
        return script[next++];
    }
};

class RandomUtilTest : public ::testing::Test
{
protected:
    // Installs the fixture's own generator in place of the default one. RandomUtil holds a pointer
    // to a member of this object, so TearDown has to take it out again before the fixture is
    // destroyed.
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        RandomUtil::SetSource(&source);
    }
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    // Replaces the script and rewinds it. Entries left over from the previous script vanish
    // without a failure, so check Done before calling this again.
    void Script(std::initializer_list<ScriptedSource::Draw> draws)
    {
        source.script = draws;
        source.next = 0;
    }
    ScriptedSource source;
};

using Scripted = ScriptedSource;

// Builds a managed array from literals; an empty list gives an array of length 0, which the picks
// treat differently from null.
cv::Array<double>* Doubles(std::initializer_list<double> values)
{
    auto* array = cv::Array<double>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (double v : values)
        (*array)[i++] = v;
    return array;
}
cv::Array<int32_t>* Ints(std::initializer_list<int32_t> values)
{
    auto* array = cv::Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}
// Puts a space after each element, the last one included, so the expected strings end in a space
// and an empty array gives an empty string.
std::string JoinInts(cv::Array<int32_t>* parts)
{
    std::string out;
    for (int32_t v : *parts)
        out += std::to_string(v) + " ";
    return out;
}

// Results are compared as int64_t so that one table serves both integer and bool operations; a
// bool becomes 0 or 1.
TEST_F(RandomUtilTest, RangesAndChances)
{
    struct Case
    {
        const char* what;
        std::vector<ScriptedSource::Draw> draws;
        std::function<int64_t()> call;
        int64_t expect;
    };
    // RangeInclusive(2, 5) asks for [2, 6), so 5 can come out. ChanceRatio(30, 50, 100) divides in
    // integers: both quotients are 0, and even a draw of 0.0 is not below 0. For ChanceScaled(0.1,
    // 2) a draw of 0.29 succeeds, so the limit is not the plain product 0.2; 0.1 * (1 + 2) = 0.3
    // fits. A chance that cannot succeed may still use up a draw, as -10 percent does, and leaving
    // that draw out would shift each later roll.
    const Case cases[] = {
        {"Range raises a negative low to 0", {Scripted::N(0, 3, 2)}, [] { return RandomUtil::Range(-5, 3); }, 2},
        {"Range of equal bounds draws nothing", {}, [] { return RandomUtil::Range(4, 4); }, 4},
        {"RangeInclusive of 0 and 0", {}, [] { return RandomUtil::RangeInclusive(0, 0); }, 0},
        {"RangeInclusive reaches high", {Scripted::N(2, 6, 5)}, [] { return RandomUtil::RangeInclusive(2, 5); }, 5},
        {"RollPercent", {Scripted::N(1, 101, 100)}, [] { return RandomUtil::RollPercent(); }, 100},
        {"ChancePercent caps at 100", {Scripted::D(0.999)}, [] { return int64_t{RandomUtil::ChancePercent(150)}; }, 1},
        {"ChancePercent of -10", {Scripted::D(0.0)}, [] { return int64_t{RandomUtil::ChancePercent(-10)}; }, 0},
        {"Chance is strictly below", {Scripted::D(0.5)}, [] { return int64_t{RandomUtil::Chance(0.5)}; }, 0},
        {"ChanceRatio of quotients 0", {Scripted::D(0.0)}, [] { return int64_t{RandomUtil::ChanceRatio(30, 50, 100)}; }, 0},
        {"ChanceRatio by 0 draws nothing", {}, [] { return int64_t{RandomUtil::ChanceRatio(1, 1, 0)}; }, 0},
        {"ChanceScaled", {Scripted::D(0.29)}, [] { return int64_t{RandomUtil::ChanceScaled(0.1, 2)}; }, 1},
    };
    for (const Case& c : cases)
    {
        // Set by hand because Script takes an initializer list and the table holds vectors.
        source.script = c.draws;
        source.next = 0;
        EXPECT_EQ(c.call(), c.expect) << c.what;
        EXPECT_TRUE(source.Done()) << c.what;
    }
    // The last case has used up its script, so a draw made before the throw would fail too.
    // Managed exceptions are thrown as pointers, hence the pointer type.
    EXPECT_THROW(RandomUtil::Range(5, 4), System::ArgumentOutOfRangeException*);
}

TEST_F(RandomUtilTest, WeightedPicks)
{
    struct Case
    {
        const char* what;
        std::vector<ScriptedSource::Draw> draws;
        std::function<int32_t()> call;
        int32_t expect;
    };
    // PickIndex walks a running sum: 0.25 is past 0.2 but within 0.5, giving index 1. Past the
    // total of 0.8 it falls back to the largest weight, and of two equal ones to the first.
    // PickIndexScaled works in units of 1/10000 and counts a negative weight by its size: 2000 +
    // 3000 gives [0, 5001), and 2001 is just past the first share. A draw equal to the running sum
    // counts as a hit, so where 0 can be drawn a leading weight of 0 can win. PickIndexPercent
    // starts at 1, and 61 lies past 30 + 30.
    const Case cases[] = {
        {"PickIndex hits the running sum", {Scripted::D(0.25)}, [] { return RandomUtil::PickIndex(Doubles({0.2, 0.3})); }, 1},
        {"PickIndex past the sum takes the largest", {Scripted::D(0.9)},
         [] { return RandomUtil::PickIndex(Doubles({0.2, 0.3, 0.3})); }, 1},
        {"PickIndex of an empty array", {Scripted::D(0.6)}, [] { return RandomUtil::PickIndex(Doubles({})); }, 0},
        {"PickIndexScaled draws in [0, 1 + sum)", {Scripted::N(0, 5001, 2001)},
         [] { return RandomUtil::PickIndexScaled(Doubles({0.2, -0.3})); }, 1},
        {"PickIndexScaled of 0 takes index 0", {Scripted::N(0, 3001, 0)},
         [] { return RandomUtil::PickIndexScaled(Doubles({0, 0.3})); }, 0},
        {"PickIndexScaled of null draws nothing", {}, [] { return RandomUtil::PickIndexScaled(nullptr); }, -1},
        {"PickIndexPercent leaves the rest unpicked", {Scripted::N(1, 101, 61)},
         [] { return RandomUtil::PickIndexPercent(Ints({30, 30})); }, -1},
        {"PickIndexPercent draws before the null test", {Scripted::N(1, 101, 5)},
         [] { return RandomUtil::PickIndexPercent(nullptr); }, -1},
        {"PickIndexPermille of 0 takes index 0", {Scripted::N(0, 1001, 0)},
         [] { return RandomUtil::PickIndexPermille(Ints({0, 500})); }, 0},
    };
    for (const Case& c : cases)
    {
        source.script = c.draws;
        source.next = 0;
        EXPECT_EQ(c.call(), c.expect) << c.what;
        EXPECT_TRUE(source.Done()) << c.what;
    }
    // Unlike the scaled and percent forms, which answer -1 for null, PickIndex throws, and does so
    // without a draw.
    EXPECT_THROW(RandomUtil::PickIndex(nullptr), System::NullReferenceException*);
}

TEST_F(RandomUtilTest, SplitsDrawInOrder)
{
    // Three parts of 5 to 10 summing to 21: each draw is of the rest left after the part.
    Script({Scripted::N(11, 17, 16), Scripted::N(6, 11, 10)});
    // After the first part the other two must hold 10 to 20, and 21 less a part of 5 to 10 leaves
    // 11 to 16, so the draw is over [11, 17). A rest of 16 makes the first part 5. Next the rest
    // must be 6 to 10; 10 makes the second part 6, and the last part takes the 10 without a draw.
    EXPECT_EQ(JoinInts(RandomUtil::Distribute(3, 5, 10, 21)), "5 6 10 ");
    EXPECT_TRUE(source.Done());
    Script({});
    // A single part takes the whole total with no draw, even though 21 is above the maximum of 10.
    EXPECT_EQ(JoinInts(RandomUtil::Distribute(1, 5, 10, 21)), "21 ");
    EXPECT_THROW(RandomUtil::Distribute(0, 5, 10, 21), System::IndexOutOfRangeException*);

    // Here the part itself is drawn, its top held down so that each later part can still get 2.
    // The first may be 2 to 5; with 5 left the second may be at most 3; the third has only 2 left,
    // yet is still drawn, over [2, 3).
    Script({Scripted::N(2, 6, 5), Scripted::N(2, 4, 3), Scripted::N(2, 3, 2)});
    EXPECT_EQ(JoinInts(RandomUtil::SplitRandom(3, 2, 5, 10)), "5 3 2 ");
    EXPECT_TRUE(source.Done());
    // A count of 0 gives an empty array here, where Distribute throws.
    EXPECT_EQ(RandomUtil::SplitRandom(0, 1, 2, 3)->Length(), 0);
    EXPECT_THROW(RandomUtil::SplitRandom(101, 1, 2, 3), System::ArgumentOutOfRangeException*);

    auto* first = cv::Array<cv::Str>::New(2);
    (*first)[0] = cv::Str("Red");
    (*first)[1] = cv::Str("Blue");
    auto* second = cv::Array<cv::Str>::New(2);
    (*second)[0] = cv::Str("");
    (*second)[1] = cv::Str("Xeno");
    // Four draws make one name: all of "Blue", then only the first letter of "Xeno". Both words
    // stand at index 1 of their arrays.
    Script({Scripted::N(0, 2, 1), Scripted::N(1, 3, 2), Scripted::N(0, 2, 1), Scripted::N(0, 2, 0)});
    EXPECT_EQ(GameTests::Utf8(RandomUtil::MakeName(first, second)), "BlueX");
    EXPECT_TRUE(source.Done());
    EXPECT_THROW(RandomUtil::MakeName(nullptr, second), System::ArgumentNullException*);
}

// The default generator follows the player's -random-seed: the option's value (its letters in any
// case) seeds it, so runs given the same seed draw the same rolls; without the option, without a
// value or with one that is no whole number from 0 to 4294967295 the clock seeds it.
TEST(RandomSeedTest, TheDefaultGeneratorTakesTheCommandLinesSeed)
{
    // The found flag is separate from the seed because 0 is a valid seed. When the option is
    // repeated the first one counts, so 0 wins over 9. 4294967296 is one past the largest 32-bit
    // value and is refused instead of wrapping to 0. The option must match as a whole, leading
    // dash included.
    const struct
    {
        std::vector<const char*> arguments;
        bool found;
        uint32_t seed;
    } cases[] = {
        {{"player", "-random-seed", "7"}, true, 7},
        {{"player", "-frames", "20", "-RANDOM-Seed", "4294967295"}, true, 4294967295u},
        {{"player", "-random-seed", "0", "-random-seed", "9"}, true, 0},
        {{"player", "-random-seed", "4294967296"}, false, 0},
        {{"player", "-random-seed", "-1"}, false, 0},
        {{"player", "-random-seed", "12x"}, false, 0},
        {{"player", "-random-seed", ""}, false, 0},
        {{"player", "-random-seed"}, false, 0},
        {{"player", "-random-seeds", "5"}, false, 0},
        {{"player", "random-seed", "5"}, false, 0},
        {{"player", "-frames", "3"}, false, 0},
        {{}, false, 0},
    };
    for (const auto& c : cases)
    {
        std::string joined;
        for (const char* a : c.arguments)
            joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        // A value that none of the cases expects, so a write on a failed parse shows up.
        uint32_t seed = 12345;
        EXPECT_EQ(RandomUtil::SeedOfArguments(static_cast<int32_t>(c.arguments.size()), c.arguments.data(), seed), c.found);
        EXPECT_EQ(seed, c.found ? c.seed : 12345u) << "no seed leaves the value as it was";
    }

    // The process's command line as the managed runtime holds it.
    std::vector<std::string> held;
    // Copied into strings of the test's own, because SetCommandLine below replaces the arguments
    // for the whole process.
    for (int i = 0; i < cv::GetCommandLineCount(); ++i)
        held.emplace_back(cv::GetCommandLineArguments()[i]);
    const char* const seeded[] = {"player", "-bundle", "b", "-random-seed", "7"};
    cv::SetCommandLine(5, seeded);
    EXPECT_EQ(RandomUtil::DefaultSeed(), 7u);
    // These pointers borrow from the strings in held, which must not be changed once they are
    // taken.
    std::vector<const char*> restored;
    for (const std::string& argument : held)
        restored.push_back(argument.c_str());
    // Puts the command line back so that later tests in the process do not see seed 7.
    cv::SetCommandLine(static_cast<int>(restored.size()), restored.data());
}

// The braced types choose the overload, and the width decides whether a result wraps before it is
// clamped.
TEST(ClampedArithmeticTest, Cases)
{
    using Game::CommonUtil;
    EXPECT_EQ(CommonUtil::AddClamped(int32_t{2147483647}, int32_t{1}), 2147483647);
    // A negative sum is taken as an overflow: -5 + 1 = -4 becomes the maximum, although nothing
    // overflowed.
    EXPECT_EQ(CommonUtil::AddClamped(int32_t{-5}, int32_t{1}), 2147483647);
    // Adding 0 gives the value back even when it is negative, so the rule above does not apply.
    EXPECT_EQ(CommonUtil::AddClamped(int32_t{-1}, int32_t{0}), -1);
    EXPECT_EQ(CommonUtil::AddClamped(int32_t{7}, int32_t{5}, int32_t{10}), 10);
    EXPECT_EQ(CommonUtil::AddClamped(int64_t{INT64_MAX}, int64_t{1}), INT64_MAX);
    EXPECT_EQ(CommonUtil::AddClamped(uint8_t{250}, uint8_t{10}), 4) << "the 8-bit form wraps first";
    EXPECT_EQ(CommonUtil::SubtractClamped(int32_t{3}, int32_t{5}), 0);
    // The third argument is the floor: 5 - 4 = 1 is raised to 2. In AddClamped it is the ceiling.
    EXPECT_EQ(CommonUtil::SubtractClamped(int32_t{5}, int32_t{4}, int32_t{2}), 2);
    // 3 - 5 = -2 wraps to 254 in 8 unsigned bits, so there is no negative result left to clamp to
    // 0.
    EXPECT_EQ(CommonUtil::SubtractClamped(uint8_t{3}, uint8_t{5}), 254);
    EXPECT_EQ(CommonUtil::SubtractClamped(int16_t{-32768}, int16_t{1}), 32767) << "wraps in 16 bits";
    EXPECT_EQ(CommonUtil::SubtractClamped(1.0f, 2.0f), 0.0f);
}

TEST(ConversionTest, TruncToInt32Saturates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double value;
        int32_t expect;
    };
    // The fraction is dropped before the range matters, so 2147483647.9 still fits. Beyond the
    // range both directions and NaN give INT32_MIN; a large positive value does not stop at the
    // maximum.
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {2147483647.9, 2147483647}, {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN}, {-1e300, INT32_MIN}, {nan, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::TruncToInt32(c.value), c.expect) << c.value;
    // Keeps the low 32 bits instead: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(Game::WrapToInt32(int64_t{3000000000}), -1294967296);
}
}  // namespace

namespace
{
TEST_F(RandomUtilTest, ShuffleMakesHalfAsManyTranspositionsAsElements)
{
    // Seven elements: three passes of two draws each; the middle pass draws a == b.
    Script({Scripted::N(0, 7, 0), Scripted::N(0, 7, 6), Scripted::N(0, 7, 2), Scripted::N(0, 7, 2), Scripted::N(0, 7, 1), Scripted::N(0, 7, 3)});
    cv::Array<int32_t>* array = Ints({0, 1, 2, 3, 4, 5, 6});
    // The shuffle works in place and returns its argument. Swapping 0 and 6, then 2 with itself,
    // then 1 and 3 gives the order below. The pass with equal positions still costs its two draws.
    EXPECT_EQ(RandomUtil::Shuffle(array), array);
    EXPECT_EQ(JoinInts(array), "6 3 2 1 4 5 0 ");
    EXPECT_TRUE(source.Done());

    Script({});
    EXPECT_EQ(JoinInts(RandomUtil::Shuffle(Ints({9}))), "9 ");  // below two elements: no draw

    // Three elements make one pass, 3 / 2 rounded down, which swaps positions 2 and 0.
    Script({Scripted::N(0, 3, 2), Scripted::N(0, 3, 0)});
    auto* list = cv::New<cv::List<cv::Str>>();
    list->Add(cv::Str("a"));
    list->Add(cv::Str("b"));
    list->Add(cv::Str("c"));
    RandomUtil::Shuffle(list);
    EXPECT_EQ(GameTests::Utf8(list->get_Item(0)) + GameTests::Utf8(list->get_Item(1)) + GameTests::Utf8(list->get_Item(2)),
              "cba");
    EXPECT_TRUE(source.Done());
    // The cast is needed because a bare nullptr does not tell the array and list forms apart.
    EXPECT_THROW(RandomUtil::Shuffle(static_cast<cv::Array<int32_t>*>(nullptr)), System::NullReferenceException*);

    // The facade's forwarders are the same shuffles, drawing from the same generator.
    Script({Scripted::N(0, 2, 1), Scripted::N(0, 2, 0), Scripted::N(0, 3, 0), Scripted::N(0, 3, 1)});
    cv::Array<int32_t>* pair = Ints({7, 8});
    EXPECT_EQ(Game::ValueConvert::Shuffle(pair), pair);
    EXPECT_EQ(JoinInts(pair), "8 7 ");
    // The list still holds "cba" from the shuffle above; swapping positions 0 and 1 gives "bca".
    EXPECT_EQ(Game::ValueConvert::Shuffle(list), list);
    EXPECT_EQ(GameTests::Utf8(list->get_Item(0)) + GameTests::Utf8(list->get_Item(1)), "bc");
    EXPECT_TRUE(source.Done());
}

TEST_F(RandomUtilTest, DecimalChanceDrawsOnceAgainstTheDouble)
{
    // 0.25 is exact in binary, so the first draw equals the chance and must fail: the comparison
    // is strict. The second is just above it. Each call uses one draw.
    Script({Scripted::D(0.25), Scripted::D(0.2500000001)});
    const System::Decimal quarter = System::Decimal::Parse(cv::Str("0.25"));
    EXPECT_FALSE(RandomUtil::Chance(quarter));
    EXPECT_FALSE(RandomUtil::Chance(quarter));
    Script({Scripted::D(0.2499)});
    EXPECT_TRUE(RandomUtil::Chance(quarter));
    EXPECT_TRUE(source.Done());
}
}  // namespace

namespace
{
// A pick of one candidate draws once over the whole list: the last candidate is reachable (a draw
// over count - 1 positions never gave it), an empty list draws nothing.
TEST_F(RandomUtilTest, PickOneDrawsOverEveryCandidateTheLastIncluded)
{
    auto* candidates = cv::New<cv::List<int32_t>>();
    for (int32_t v : {10, 11, 12})
        candidates->Add(v);
    const struct
    {
        int32_t drawn;
        int32_t picked;
    } cases[] = {{0, 10}, {1, 11}, {2, 12}};
    for (const auto& c : cases)
    {
        Script({Scripted::N(0, 3, c.drawn)});
        EXPECT_EQ(RandomUtil::PickOne(candidates), c.picked) << c.drawn;
        EXPECT_TRUE(source.Done());
    }
    // A single candidate still costs a draw, over [0, 1), whereas a shuffle of one element costs
    // none.
    Script({Scripted::N(0, 1, 0)});
    auto* single = cv::New<cv::List<int32_t>>();
    single->Add(7);
    EXPECT_EQ(RandomUtil::PickOne(single), 7);
    Script({});
    // An empty list gives 0, which for integers looks the same as a picked 0. PickPosition answers
    // -1 instead, so use it where the two must be told apart.
    EXPECT_EQ(RandomUtil::PickOne(cv::New<cv::List<int32_t>>()), 0);
    EXPECT_EQ(RandomUtil::PickPosition(0), -1);
    EXPECT_EQ(RandomUtil::PickPosition(-3), -1);
    EXPECT_TRUE(source.Done()) << "nothing to pick draws nothing";
}

TEST_F(RandomUtilTest, PickDistinctRedrawsTakenPositionsAndGivesNothingForAShortSource)
{
    // A draw that hits a taken position is thrown away and made again over the same full range, so
    // five picks cost seven draws in the first case: 4, 0, 4 again, 2, 0 again, 1, 3. A count
    // above the length gives an empty array and draws nothing; it is not cut down to what is
    // there.
    const struct
    {
        const char* name;
        std::vector<int32_t> source;
        int32_t count;
        std::vector<ScriptedSource::Draw> draws;
        const char* picked;
    } cases[] = {
        // Every element once, in the order drawn; positions 4 and 0 are drawn again.
        {"all five", {10, 11, 12, 13, 14}, 5,
         {Scripted::N(0, 5, 4), Scripted::N(0, 5, 0), Scripted::N(0, 5, 4), Scripted::N(0, 5, 2),
          Scripted::N(0, 5, 0), Scripted::N(0, 5, 1), Scripted::N(0, 5, 3)},
         "14 10 12 11 13 "},
        // Distinct by position: the value 7 stands twice and is picked twice.
        {"repeated value", {7, 7, 8}, 2, {Scripted::N(0, 3, 1), Scripted::N(0, 3, 0)}, "7 7 "},
        {"longer than the source", {1, 2, 3, 4, 5}, 6, {}, ""},
        {"none", {1, 2, 3, 4, 5}, 0, {}, ""},
        {"negative", {1, 2}, -1, {}, ""},
        {"empty source", {}, 1, {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        source.script = c.draws;
        source.next = 0;
        auto* array = cv::Array<int32_t>::New(static_cast<int32_t>(c.source.size()));
        for (size_t i = 0; i < c.source.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = c.source[i];
        cv::Array<int32_t>* picked = RandomUtil::PickDistinct(array, c.count);
        // Asserted, not just expected, because JoinInts reads through the pointer.
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(JoinInts(picked), c.picked);
        EXPECT_TRUE(source.Done()) << "every scripted draw was made, and no other";
        std::string unchanged;
        for (int32_t v : c.source)
            unchanged += std::to_string(v) + " ";
        EXPECT_EQ(JoinInts(array), unchanged) << "the source is left as it was";
    }
    Script({});
    // Caught by hand because the message is checked too, which EXPECT_THROW does not do.
    try
    {
        RandomUtil::PickDistinct(static_cast<cv::Array<cv::Str>*>(nullptr), 1);
        ADD_FAILURE() << "no exception";
    }
    catch (System::ArgumentNullException* e)
    {
        EXPECT_EQ(GameTests::Utf8(e->message), "Value cannot be null.\nParameter name: source");
    }
}
}  // namespace
