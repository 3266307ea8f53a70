// The unique-id facade, the download tracker and the grid placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Server/Records/SmallRecords.h"
#include "Game/Common/Tests/GameTestClasses.h"

using namespace Game;

namespace
{
// The kind is the id divided by 10^16, rounded down: 9999999999999999 still gives 0, one more
// gives 1, and 92233720368547758 gives 9.
TEST(UniqueIdGeneratorTest, KindsReadFromTheTopDigits)
{
    struct Case
    {
        int64_t id;
        int32_t kind;
    };
    for (const Case& c : {Case{0, 0}, Case{9999999999999999LL, 0}, Case{10000000000000000LL, 1},
                          Case{30000000000000000LL, 3}, Case{49999999999999999LL, 4}, Case{92233720368547758LL, 9}})
        EXPECT_EQ(UniqueIdGenerator::KindOf(c.id), c.kind) << c.id;
}

TEST(UniqueIdGeneratorTest, IdsNeverRepeatWithinAMillisecond)
{
    GameTests::EnsureRuntime();
    // More ids than a thousand-per-millisecond counter could tell apart.
    int64_t last = 0;
    for (int i = 0; i < 5000; ++i)
    {
        const int64_t id = UniqueIdGenerator::Next(3);
        // Comparing with the previous id alone is enough: if each id is greater than the one
        // before, no two of the 5000 can be equal. Starting from 0 also requires the first to be
        // positive.
        ASSERT_GT(id, last) << i;
        ASSERT_EQ(UniqueIdGenerator::KindOf(id), 3) << id;
        last = id;
    }
}

class RequestTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
    // Both callbacks append here, so one comparison checks which ran, with what arguments, in what
    // order and how often.
    std::vector<std::string> calls;
};

TEST_F(RequestTrackerTest, OneDownloadAtATime)
{
    auto* tracker = cv::New<RequestTracker>();
    EXPECT_FALSE(tracker->active);
    EXPECT_EQ(tracker->startedAt.get_Ticks(), System::DateTime::get_MinValue().get_Ticks());
    auto* onText = TrackerText::FromLambda([this](cv::Str t) { calls.push_back("text " + GameTests::Utf8(t)); });
    auto* onError = TrackerError::FromLambda(
        [this](int32_t code, cv::Str t) { calls.push_back("error " + std::to_string(code) + " " + GameTests::Utf8(t)); });

    // The cast gives both list elements the type const char*; a bare nullptr would stop the list's
    // type from being deduced.
    for (const char* refused : {"", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(tracker->Begin(cv::Str(refused), onText, onError));
    ASSERT_TRUE(tracker->Begin(cv::Str("notice"), onText, onError));
    EXPECT_EQ(tracker->startCount - tracker->finishCount, 1);
    // Null callbacks are passed so that a refused call that still overwrote the running download's
    // state would show in the next three checks.
    EXPECT_FALSE(tracker->Begin(cv::Str("other"), nullptr, nullptr)) << "a second download while one runs";
    EXPECT_EQ(GameTests::Utf8(tracker->key), "notice");
    EXPECT_EQ(tracker->onText, onText);
    EXPECT_EQ(tracker->onError, onError);
    tracker->Complete(cv::Str("body"));
    EXPECT_FALSE(tracker->active);
    // Equality is allowed because both times may fall on the same tick.
    EXPECT_GE(tracker->finishedAt.get_Ticks(), tracker->startedAt.get_Ticks());

    // A finished download leaves the tracker ready for the next Begin, with no Reset between.
    ASSERT_TRUE(tracker->Begin(cv::Str("banner"), onText, onError));
    tracker->Fail(404, cv::Str("missing"));
    EXPECT_EQ(calls, (std::vector<std::string>{"text body", "error 404 missing"}));
    // Two accepted starts; the three refused calls are not counted.
    EXPECT_EQ(tracker->startCount, 2);
    EXPECT_EQ(tracker->finishCount, 2);

    tracker->Reset();
    EXPECT_EQ(GameTests::Utf8(tracker->key), "");
    EXPECT_EQ(tracker->onText, nullptr);
    EXPECT_EQ(tracker->startCount + tracker->finishCount, 0);
}

TEST(UnitPlacementTest, SetCellSetsBothCoordinates)
{
    GameTests::EnsureRuntime();
    auto* placement = cv::New<UnitPlacement>();
    EXPECT_EQ(placement->get_Target(), nullptr);
    placement->SetCell(3, 7);
    // 3 * 10 + 7 is 37, while swapped coordinates would give 73.
    EXPECT_EQ(placement->get_X() * 10 + placement->get_Y(), 37);
}
}  // namespace
