// The scene manager's colours by type, calendar days and the row, column and grid offsets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

using namespace Game;

namespace
{
// Checks the scene manager's layout, colour, date and text helpers against tables of expected
// values, then its stored instance. Vectors and colours are compared as text with six decimals, so
// smaller differences do not count, but a negative zero prints its sign and would differ from 0.
// The tests that create managed objects call EnsureRuntime first. The random name test swaps the
// process-wide random source for a fixed one, which the fixture takes out again afterwards.
std::string Text(Vector3f v)
{
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}
std::string Text(ColorRGBAf c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

TEST(SceneLayoutTest, OffsetsOfRowsColumnsAndGrids)
{
    struct Case
    {
        // Printed when the case fails, since the loop runs on through the remaining cases.
        const char* what;
        Vector3f got;
        Vector3f expected;
    };
    using M = GameSceneManager;
    // Centred offsets run from the middle: index 1 of 4 at spacing 10 is (1 - 1.5) * 10 = -5. An
    // odd spacing of 5 gives whole offsets 2 and -3, still 5 apart. RowOffset takes the start
    // before the spacing (5 + 3 * 10 = 35), ColumnOffset the spacing before the start. In the grid
    // of 5 items in 3 columns, item 4 is the second of two in the last row: centred it lies at x
    // 5, clamped it keeps the middle column's 0.
    const Case cases[] = {
        {"row first of 3", M::CenteredRowOffset(3, 0, 100), {-100, 0, 0}},
        {"row last of 3", M::CenteredRowOffset(3, 2, 100), {100, 0, 0}},
        {"row alone", M::CenteredRowOffset(1, 0, 50), {0, 0, 0}},
        {"row of 4 halves", M::CenteredRowOffset(4, 1, 10), {-5, 0, 0}},
        {"column top of 2, odd spacing", M::CenteredColumnOffset(2, 0, 5), {0, 2, 0}},
        {"column bottom of 2, odd spacing", M::CenteredColumnOffset(2, 1, 5), {0, -3, 0}},
        {"column of 3", M::CenteredColumnOffset(3, 2, 10), {0, -10, 0}},
        {"row from start", M::RowOffset(3, 5, 10), {35, 0, 0}},
        {"column down from start", M::ColumnOffset(3, 10, 5), {0, -35, 0}},
        {"depth", M::CenteredDepthOffset(3, 0, 4), {0, 0, -4}},
        {"grid short last row centred", M::GridItemOffset(5, 3, 4, 10, 20), {5, -10, 0}},
        {"grid short last row clamped", M::GridItemOffsetClamped(5, 3, 4, 10, 20), {0, -10, 0}},
        {"grid full row", M::GridItemOffset(5, 3, 0, 10, 20), {-10, 10, 0}},
        {"grid fewer than a row", M::GridItemOffset(2, 3, 1, 10, 20), {5, 0, 0}},
        {"grid fewer than a row clamped", M::GridItemOffsetClamped(2, 3, 1, 10, 20), {5, 0, 0}},
        {"grid of no columns counts one", M::GridItemOffset(2, 0, 1, 10, 20), {0, -10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.got), Text(c.expected)) << c.what;
}

TEST(SceneLayoutTest, ColoursByType)
{
    GameTests::EnsureRuntime();
    auto* manager = cv::New<GameSceneManager>();
    struct Case
    {
        int32_t type;
        ColorRGBAf color, tint;
    };
    // Types 7 and -1 both expect the same grey. The tint has half the colour's alpha and, for
    // types 2, 3 and 5, a different green as well.
    const Case cases[] = {
        {2, {0, 1, 0, 0.3f}, {0, 0.7f, 0, 0.15f}},
        {3, {0, 0, 1, 0.3f}, {0, 0.2f, 1, 0.15f}},
        {4, {1, 0, 1, 0.3f}, {1, 0, 1, 0.15f}},
        {5, {1, 0.92156863f, 0.015686275f, 0.3f}, {1, 0.4f, 0.015686275f, 0.15f}},
        {7, {0.5f, 0.5f, 0.5f, 0.3f}, {0.5f, 0.5f, 0.5f, 0.15f}},
        {-1, {0.5f, 0.5f, 0.5f, 0.3f}, {0.5f, 0.5f, 0.5f, 0.15f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(manager->GetTypeColor(c.type)), Text(c.color)) << c.type;
        EXPECT_EQ(Text(manager->GetTypeTint(c.type)), Text(c.tint)) << c.type;
    }
}

TEST(SceneLayoutTest, DaysCountCalendarDays)
{
    using System::DateTime;
    struct Case
    {
        DateTime a, b;
        int32_t days;
    };
    // The time of day is ignored: 40 minutes across midnight count as one day, 23 hours 59 minutes
    // within a date as none. The result is negative when the first date is the earlier one.
    const Case cases[] = {
        {DateTime(2026, 3, 2, 0, 30), DateTime(2026, 3, 1, 23, 50), 1},
        {DateTime(2026, 3, 1, 23, 50), DateTime(2026, 3, 2, 0, 30), -1},
        {DateTime(2026, 3, 1, 23, 59), DateTime(2026, 3, 1, 0, 0), 0},
        {DateTime(2027, 1, 1), DateTime(2026, 1, 1), 365},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSceneManager::DaysBetween(c.a, c.b), c.days) << c.a.get_Ticks();
}
}  // namespace

namespace
{
class SceneServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
    // The sources set by a test are its local variables, so the pointer must be cleared before
    // another test draws.
    void TearDown() override { RandomUtil::SetSource(nullptr); }
};

TEST_F(SceneServicesTest, PlaceholdersPickTheFormat)
{
    auto* manager = cv::New<GameSceneManager>();
    System::Object* a = cv::BoxValue<int32_t>(3);
    System::Object* b = cv::BoxValue<int32_t>(4);
    const cv::Str plain("no placeholder");
    // Compares pointers, not characters: a text without placeholders comes back without a copy.
    EXPECT_EQ(manager->FormatIfPlaceholders(plain, a, b).Get(), plain.Get()) << "the same text object";
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The highest placeholder need not come with the lower ones: "only {1}" still takes the second
    // value.
    for (const Case& c : {Case{"hits {0}", "hits 3"}, Case{"{0} of {1}", "3 of 4"}, Case{"only {1}", "only 4"}})
        EXPECT_EQ(GameTests::Utf8(manager->FormatIfPlaceholders(cv::Str(c.text), a, b)), c.expected) << c.text;
    EXPECT_THROW(manager->FormatIfPlaceholders(cv::Str(nullptr), a, b), System::NullReferenceException*);
}

TEST_F(SceneServicesTest, SmallTexts)
{
    // 0x1234 keeps 0x34, which is 52; -1 keeps 0xFF and reads as the unsigned 255.
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::LowByteText(0x1234)), "52");
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::LowByteText(-1)), "255");
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::GetEmptyText()), "");
    const std::string escaped = GameTests::Utf8(GameSceneManager::EscapeUrlText(cv::Str("a b&c")));
    // A space must become %20 and not the plus sign of form encoding.
    EXPECT_EQ(escaped.find('+'), std::string::npos) << escaped;
    EXPECT_NE(escaped.find("%20"), std::string::npos) << escaped;
    EXPECT_NE(escaped.find("%26"), std::string::npos) << escaped;
}

TEST_F(SceneServicesTest, RandomNamesAlternateTheirTables)
{
    GameTests::EdgeSource low;  // every draw its lower bound: start on the short table, piece 0
    RandomUtil::SetSource(&low);
    // The argument counts pieces, not letters: four pieces alternate "a" and "bar", and the first
    // is put in capitals.
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::MakeRandomName(4)), "Abarabar");
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::MakeRandomName(1)), "A");
    GameTests::EdgeSource high;
    high.high = true;  // upper bound less one: start on the long table, its last piece
    RandomUtil::SetSource(&high);
    // The whole first piece is in capitals, not just its first letter: BREN, u, bren.
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::MakeRandomName(3)), "BRENubren");
    // One draw of 0 or 1 picks the starting table, then the pieces alternate between the table of
    // 23 and the table of 5. Checked before the next call, which could add draws to the record.
    EXPECT_EQ(high.bounds, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 23}, {0, 5}, {0, 23}}));
    EXPECT_EQ(GameTests::Utf8(GameSceneManager::MakeRandomName(0)), "");
}
}  // namespace

namespace
{
TEST(SceneManagerInstanceTest, ClearInstanceForgetsTheStoredManager)
{
    GameTests::EnsureRuntime();
    auto* manager = cv::New<GameSceneManager>();
    GameSceneManager::SetInstance(manager);
    EXPECT_EQ(GameSceneManager::GetInstance(), manager);
    // The stored manager is static, so clearing it also keeps it from reaching later tests.
    GameSceneManager::ClearInstance();
    EXPECT_EQ(GameSceneManager::GetExisting(), nullptr);  // GetInstance would make one in a scene
}
}  // namespace
