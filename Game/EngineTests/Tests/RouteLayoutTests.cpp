// The route map's layout: the walk's placement, scale and centring, a walk that boxes itself in,
// a long route, and the stored layout in the encrypted preferences (read back, or replaced with a
// log line when it does not parse, has the wrong count, holds non-finite numbers or is too long).
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/RouteWalkScript.h"
#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/UI/Screens/Misc/RouteLayout.h"

namespace RouteLayoutTests
{
using Game::RouteGridPoint;
using Game::RouteLayout;
using Game::RoutePosition;

// Checks the route layout in two stages: Walk gives one grid cell per node, and Place turns the
// cells into map positions. Generate makes a layout and stores it, and Load reads it back for a
// given node count. The pure stages run as plain tests, while the stored ones use a fixture that
// can restart the game's state. Log lines arrive through a plain function, so they are collected
// in this global list, which has to be cleared before a test counts them.
std::vector<std::string> gRouteLines;
void RecordRouteLine(bool, cv::Str line) { gRouteLines.push_back(Utf8Of(line)); }

// The set refuses a pair it already holds, so a cell visited twice fails at its second visit and
// is named in the message.
void ExpectDistinct(const std::vector<RouteGridPoint>& path)
{
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const RouteGridPoint& cell : path)
        EXPECT_TRUE(seen.insert({cell.x, cell.y}).second) << cell.x << "," << cell.y;
}

TEST(RouteLayoutPlaceTest, ScalesAndCentresThePath)
{
    const std::vector<RoutePosition> three = RouteLayout::Place({{0, 0}, {0, 1}, {1, 1}});
    ASSERT_EQ(three.size(), 3u);
    // A plain centred grid with a pitch of 200 would give (-100, -100), (-100, 100) and (100,
    // 100). The expected values add 60 to x for the second node and 60 to both x and y for the
    // third, so these shifts are checked too.
    const float expected[3][2] = {{-100.0f, -100.0f}, {-40.0f, 100.0f}, {160.0f, 160.0f}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(three[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(three[i].y, expected[i][1], 1e-3f) << i;
        EXPECT_EQ(three[i].z, 0.0f);
    }
    // A single cell has no width or height to scale by; it must land exactly on the origin.
    const std::vector<RoutePosition> single = RouteLayout::Place(RouteLayout::Walk(1));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].x, 0.0f);
    EXPECT_EQ(single[0].y, 0.0f);
    EXPECT_TRUE(RouteLayout::Walk(0).empty());
    EXPECT_TRUE(RouteLayout::Place({}).empty());
}

TEST(RouteLayoutWalkTest, ABoxedInWalkWidensItsSearchAndEnds)
{
    // At (2, 0) every cell at distance 1 and 2 is taken: the walk goes on at distance 3.
    RouteWalkScript script = RouteWalkScript::BoxedIn();
    const std::vector<RouteGridPoint> path = RouteLayout::Walk(RouteWalkScript::kBoxedNodeCount, &RouteWalkScript::Pick, &script);
    // Has to hold before the loop, which indexes the path by the length of the script.
    ASSERT_EQ(path.size(), 18u);
    for (size_t i = 0; i < script.cells.size(); ++i)
        EXPECT_TRUE(path[i].x == script.cells[i].x && path[i].y == script.cells[i].y) << i;
    // Three cells up from (2, 0) is (2, 3), taken by the sixteenth node.
    EXPECT_EQ(path[15].x, 2);
    EXPECT_EQ(path[15].y, 3);  // the first free cell at distance 3 (up)
    ExpectDistinct(path);
}

class RouteLayoutStoreTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        gRouteLines.clear();
        Game::GameLog::SetSink(&RecordRouteLine);
        Restart();
    }
    void TearDown() override
    {
        // The sink is global too, so it is removed before the base fixture tears down.
        Game::GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    // Writes through SecurePrefs under the layout's own key, so Load can read the entry and has
    // only its text to object to.
    static void StoreText(const std::string& text)
    {
        Game::SecurePrefs::SetString(CV_LIT(RouteLayout::kStoreKey), cv::Str(text.c_str()));
    }
};

TEST_F(RouteLayoutStoreTest, ALongRandomRouteIsPlacedWithinTheMap)
{
    const std::vector<RouteGridPoint> path = RouteLayout::Walk(10000);
    ASSERT_EQ(path.size(), 10000u);
    ExpectDistinct(path);
    for (const RoutePosition& position : RouteLayout::Place(path))
    {
        // Half of the 600-unit map, with one unit of slack.
        EXPECT_LE(std::abs(position.x), 301.0f);
        EXPECT_LE(std::abs(position.y), 301.0f);
    }
}

TEST_F(RouteLayoutStoreTest, AStoredLayoutIsReadBackAfterARestart)
{
    std::vector<RoutePosition> loaded;
    EXPECT_FALSE(RouteLayout::Load(5, loaded));  // nothing stored: no log line
    EXPECT_TRUE(gRouteLines.empty());
    const std::vector<RoutePosition> made = RouteLayout::Generate(5);
    // The restart makes Load depend on the preferences and not on what Generate left in memory.
    Restart();
    ASSERT_TRUE(RouteLayout::Load(5, loaded));
    ASSERT_EQ(loaded.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i)
    {
        // Compared exactly: the stored text has to bring back the same float values, without
        // rounding.
        EXPECT_EQ(loaded[i].x, made[i].x) << i;
        EXPECT_EQ(loaded[i].y, made[i].y) << i;
        EXPECT_EQ(loaded[i].z, made[i].z) << i;
    }
    EXPECT_TRUE(gRouteLines.empty());
}

TEST_F(RouteLayoutStoreTest, AnUnsoundStoredLayoutIsReplacedWithALogLine)
{
    // Valid JSON for an empty array, 10,485,762 characters long. Without the length check it would
    // be reported as holding 0 positions instead.
    const std::string tooLong = "[" + std::string(10 * 1024 * 1024, ' ') + "]";
    const struct
    {
        std::string text;
        const char* line;
    } cases[] = {
        {R"([{"x":1,"y":2,"z":0},{"x":3,"y":4,"z":0}])", "holds 2 positions for 3 nodes"},
        {R"([{"x":1,"y":2,"z":0},{"x":3,"y":4,"z":0},{"x":5,)", "does not parse"},
        {R"([{"x":1,"y":2,"z":0},{"x":3,"y":4,"z":0},{"x":"a","y":0,"z":0}])", "does not parse"},
        {R"([{"x":1,"y":2,"z":0},{"x":3,"y":1e39,"z":0},{"x":5,"y":6,"z":0}])", "not a finite point"},
        {R"([{"x":1,"y":2,"z":0},null,{"x":5,"y":6,"z":0}])", "not a finite point"},
        {"null", "holds 0 positions"},
        {tooLong, "too long"},
    };
    for (const auto& c : cases)
    {
        gRouteLines.clear();
        StoreText(c.text);
        std::vector<RoutePosition> loaded;
        EXPECT_FALSE(RouteLayout::Load(3, loaded)) << c.line;
        // Holds even where the first entries are sound: a failed load hands out no partial layout.
        EXPECT_TRUE(loaded.empty()) << c.line;
        // Exactly one line for each load; it also guards the index below.
        ASSERT_EQ(gRouteLines.size(), 1u) << c.line;
        EXPECT_NE(gRouteLines[0].find(c.line), std::string::npos) << gRouteLines[0];
    }
    // The caller's replacement is stored and read back.
    RouteLayout::Generate(3);
    std::vector<RoutePosition> loaded;
    EXPECT_TRUE(RouteLayout::Load(3, loaded));
}
}  // namespace RouteLayoutTests
