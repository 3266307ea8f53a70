// The social gaming framework's stand-in on its own: loading by path, the service file, the local
// player's sign-in, players and friends with their photos, achievements, scores and leaderboards,
// scripted delays, failures and selectors an older system lacks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/GameKit/GameKit.h"
#include "Kits/GameKit/Tests/ServiceFixture.h"
#include "Kits/UIKit/PropertyList.h"

namespace gamekit
{
namespace
{
using uikit::PropertyValue;


// The service is one per process while googletest builds a new fixture for each test, so a test
// gets its own framework folder but has to give the service back at the end.
class GameKitTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too. LoadFramework answers true without reading anything while
    // a framework is loaded, so without this the next test would go on with this test's service
    // file.
    void TearDown() override { UnloadFramework(); }
    std::string MakeFramework(const PropertyValue& service)
    {
        const std::string folder = m_Framework.Make(service);
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // this helper returns a string. An empty path still fails in Load, as LoadFramework
        // refuses "".
        EXPECT_FALSE(folder.empty());
        return folder;
    }
    void Load(const PropertyValue& service) { ASSERT_TRUE(LoadFramework(MakeFramework(service))); }

    TemporaryFramework m_Framework;
};

// At namespace scope because DiagnosticHandler is a plain function pointer: the lambda that fills
// it converts to one only while it captures nothing.
std::vector<std::string> g_Diagnostics;
}  // namespace

TEST_F(GameKitTest, AMissingOrDamagedFrameworkHasNoClasses)
{
    EXPECT_FALSE(LoadFramework("/nonexistent/GameKit.framework"));
    EXPECT_FALSE(LoadFramework(""));
    EXPECT_FALSE(HasClass("GKLocalPlayer"));

    const std::string folder = MakeFramework(PropertyValue::Dictionary());
    // The text starts with the binary property list signature but has no valid body, so the reader
    // has to reject the content. The unnamed stream closes at the end of this statement, which
    // puts the bytes in the file before LoadFramework opens it.
    std::ofstream(folder + "/Service.plist", std::ios::binary | std::ios::trunc) << "bplist00 garbage";
    g_Diagnostics.clear();
    SetDiagnosticHandler([](const char* text) { g_Diagnostics.push_back(text); });
    EXPECT_FALSE(LoadFramework(folder));
    SetDiagnosticHandler(nullptr);
    // ASSERT, since the next line indexes the first entry. Exactly one report is expected for one
    // failed load.
    ASSERT_EQ(g_Diagnostics.size(), 1u);
    EXPECT_NE(g_Diagnostics[0].find("Service.plist cannot be read"), std::string::npos) << g_Diagnostics[0];
    EXPECT_FALSE(IsFrameworkLoaded());
    // Local() must hand out an object even with nothing loaded; it just isn't signed in.
    EXPECT_FALSE(LocalPlayer::Local()->isAuthenticated());

    // A bundle without a service file is an empty service.
    std::remove((folder + "/Service.plist").c_str());
    // The same folder failed a moment ago, so this also shows that a failed load leaves no state
    // that blocks a later one.
    ASSERT_TRUE(LoadFramework(folder));
    for (const char* name : {"GKLocalPlayer", "GKPlayer", "GKScore", "GKAchievement", "GKAchievementDescription",
                             "GKLeaderboard", "GKGameCenterViewController"})
        EXPECT_TRUE(HasClass(name)) << name;
    EXPECT_FALSE(HasClass("GKMatchmaker"));
}

TEST_F(GameKitTest, SignInShowsTheViewThenAuthenticates)
{
    PropertyValue service = ExampleService();
    service.GetDictionary()["LocalPlayer"].GetDictionary()["SignInView"] = PropertyValue::Boolean(true);
    service.GetDictionary()["Delays"] = PropertyValue::Dictionary({{"signIn", PropertyValue::Integer(20)}});
    // The service file is written from this value, so every change to it has to come before Load.
    Load(std::move(service));
    std::shared_ptr<LocalPlayer> local = LocalPlayer::Local();
    EXPECT_EQ(local->playerID(), "G:1");
    EXPECT_EQ(local->alias(), "Me");
    EXPECT_TRUE(local->isUnderage());
    EXPECT_FALSE(local->isAuthenticated());

    std::mutex mutex;
    std::vector<std::string> calls;
    // Called twice for one sign-in, on the service's thread: first with the view, then without it.
    // Asking isAuthenticated inside the handler relies on the service not holding its lock during
    // the call.
    local->SetAuthenticateHandler([&](ViewControllerRef view, ErrorRef error) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(view != nullptr ? "view" : "no view") + (error != nullptr ? " error" : "") +
                        (LocalPlayer::Local()->isAuthenticated() ? " authenticated" : ""));
    });
    // Has to outlast both calls, including the scripted sign-in delay; returning after the first
    // would leave only "view" in the list.
    WaitUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "no view authenticated"}));
}

TEST_F(GameKitTest, FailuresAndOlderSelectors)
{
    PropertyValue service = ExampleService();
    service.GetDictionary()["Failures"] =
        PropertyValue::Dictionary({{"authenticateWithCompletionHandler:", PropertyValue::String("Cancelled")}});
    service.GetDictionary()["Unavailable"] = PropertyValue::Array({PropertyValue::String("setAuthenticateHandler:")});
    Load(std::move(service));
    EXPECT_FALSE(RespondsTo("setAuthenticateHandler:"));
    EXPECT_TRUE(RespondsTo("loadFriendPlayersWithCompletionHandler:"));
    // A start value no answer gives: success would write an empty text and the scripted failure
    // "Cancelled", so "none" at the end means the handler never ran.
    std::string text = "none";
    LocalPlayer::Local()->AuthenticateWithCompletionHandler([&](ErrorRef error) {
        text = error != nullptr ? error->localizedDescription : "";
    });
    WaitUntilIdle();
    EXPECT_EQ(text, "Cancelled");
    EXPECT_FALSE(LocalPlayer::Local()->isAuthenticated());
}

TEST_F(GameKitTest, FriendsPlayersAndPhotosInTheOrderTheyArrive)
{
    Load(ExampleService());
    std::vector<PlayerRef> friends;
    LocalPlayer::Local()->LoadFriendPlayers([&](std::vector<PlayerRef> players, ErrorRef) { friends = std::move(players); });
    std::vector<std::string> friendIDs;
    LocalPlayer::Local()->LoadFriends([&](std::vector<std::string> ids, ErrorRef) { friendIDs = std::move(ids); });
    WaitUntilIdle();
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friendIDs, (std::vector<std::string>{"G:2", "G:3", "G:4"}));

    std::mutex mutex;
    std::vector<std::string> photos;
    // The handler runs after the loop may have moved on, so it carries its own copy of the id.
    for (const PlayerRef& player : friends)
        player->LoadPhotoForSize(kPhotoSizeSmall, [&, id = player->playerID()](ImageRef photo, ErrorRef error) {
            std::lock_guard<std::mutex> lock(mutex);
            photos.push_back(id + (photo != nullptr ? " " + std::to_string(photo->width) + "x" + std::to_string(photo->height) : "") +
                             (error != nullptr ? " error" : ""));
        });
    WaitUntilIdle();
    // Asked for in the order G:2, G:3, G:4 but answered by delay: G:2 comes last without holding
    // up the others. G:4 has no photo and gets an error instead of an image.
    EXPECT_EQ(photos, (std::vector<std::string>{"G:3 48x48", "G:4 error", "G:2 48x48"}));

    // Unknown ids drop out silently while at least one is known, and the answer keeps the order
    // asked, G:5 before G:2. Only a request with no known id is an error.
    const struct
    {
        std::vector<std::string> ids;
        std::vector<std::string> found;
        bool error;
    } cases[] = {
        {{"G:5", "G:2", "nobody"}, {"G:5", "G:2"}, false},
        {{"G:1"}, {"G:1"}, false},
        {{"nobody"}, {}, true},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> found;
        // Starts as true so that the check below fails unless the handler really saw G:5 and
        // cleared it.
        bool failed = false, strangerIsFriend = true;
        Player::LoadPlayersForIdentifiers(c.ids, [&](std::vector<PlayerRef> players, ErrorRef error) {
            failed = error != nullptr;
            for (const PlayerRef& player : players)
            {
                found.push_back(player->playerID());
                if (player->playerID() == "G:5")
                    strangerIsFriend = player->isFriend();
            }
        });
        WaitUntilIdle();
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(failed, c.error);
        // Only the first case finds G:5 in front, so the others pass here; the empty test guards
        // the index when nobody was found.
        EXPECT_FALSE(strangerIsFriend && !found.empty() && found[0] == "G:5");
    }
}

TEST_F(GameKitTest, AchievementsReportLoadAndReset)
{
    Load(ExampleService());
    // The handler writes to a local by reference, so the wait must come before the return.
    auto loadProgress = [] {
        std::vector<std::string> progress;
        Achievement::LoadAchievements([&](std::vector<AchievementRef> achievements, ErrorRef) {
            for (const AchievementRef& achievement : achievements)
                progress.push_back(achievement->identifier + " " + std::to_string(static_cast<int>(achievement->percentComplete)) +
                                   (achievement->isCompleted() ? " done" : ""));
        });
        WaitUntilIdle();
        return progress;
    };
    EXPECT_EQ(loadProgress(), (std::vector<std::string>{"first 60"}));

    auto hidden = std::make_shared<Achievement>("second");
    // Above the range on purpose: the load below gives 100, so a report is capped when stored.
    hidden->percentComplete = 150;
    std::vector<std::string> answers;
    Achievement::ReportAchievements({hidden}, [&](ErrorRef error) { answers.push_back(error ? "error" : "ok"); });
    // This temporary is gone at the end of the statement, while its handler may run later, so the
    // pending report can't depend on the object.
    Achievement("unknown").Report([&](ErrorRef error) { answers.push_back(error ? "error" : "ok"); });
    WaitUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "error"}));
    EXPECT_EQ(loadProgress(), (std::vector<std::string>{"first 60", "second 100 done"}));

    std::vector<std::string> descriptions;
    AchievementDescription::LoadAchievementDescriptions([&](std::vector<AchievementDescriptionRef> all, ErrorRef) {
        // Image loads start from inside a handler, so the wait below must also cover work that
        // handlers schedule.
        for (const AchievementDescriptionRef& description : all)
            description->LoadImage([&, id = description->identifier](ImageRef image, ErrorRef error) {
                descriptions.push_back(id + (image ? " image" : "") + (error ? " error" : ""));
            });
    });
    WaitUntilIdle();
    EXPECT_EQ(descriptions, (std::vector<std::string>{"first image", "second error"}));

    bool reset = false;
    Achievement::ResetAchievements([&](ErrorRef error) { reset = error == nullptr; });
    WaitUntilIdle();
    EXPECT_TRUE(reset);
    EXPECT_TRUE(loadProgress().empty());
}

TEST_F(GameKitTest, ScoresAreRankedFilteredAndKeptAtTheBest)
{
    Load(ExampleService());
    auto report = [](const char* board, int64_t value) {
        auto score = std::make_shared<gamekit::Score>(board);
        score->value = value;
        bool ok = false;
        gamekit::Score::ReportScores({score}, [&](ErrorRef error) { ok = error == nullptr; });
        WaitUntilIdle();
        return ok;
    };
    EXPECT_TRUE(report("board", 60));
    EXPECT_TRUE(report("board", 40));  // lower than the player's best: kept at 60
    EXPECT_FALSE(report("nowhere", 1));

    // Filters come before ranking, the range after. All time ranks 90, 70, 60, 50 as 1 to 4; from
    // 2, count 2 keeps ranks 2 and 3 with maxRange still 4. This week drops G:3, so G:1 moves from
    // rank 3 to 2. Friends drops G:5 but keeps the local player G:1.
    const struct
    {
        const char* name;
        int32_t timeScope, playerScope, from, count;
        std::vector<std::string> players;  // empty: no restriction
        const char* expected;              // "id:value:rank ..."
        int32_t maxRange;
    } cases[] = {
        {"all time", kTimeScopeAllTime, kPlayerScopeGlobal, 1, 25, {}, "G:5:90:1 G:3:70:2 G:1:60:3 G:2:50:4", 4},
        {"range", kTimeScopeAllTime, kPlayerScopeGlobal, 2, 2, {}, "G:3:70:2 G:1:60:3", 4},
        {"this week", kTimeScopeWeek, kPlayerScopeGlobal, 1, 25, {}, "G:5:90:1 G:1:60:2 G:2:50:3", 3},
        {"friends", kTimeScopeAllTime, kPlayerScopeFriendsOnly, 1, 25, {}, "G:3:70:1 G:1:60:2 G:2:50:3", 3},
        {"players", kTimeScopeAllTime, kPlayerScopeGlobal, 1, 25, {"G:2", "G:5"}, "G:5:90:1 G:2:50:2", 2},
    };
    for (const auto& c : cases)
    {
        // The list constructor marks the leaderboard as restricted whatever the list holds, so "no
        // restriction" needs the default one.
        auto board = c.players.empty() ? std::make_shared<Leaderboard>() : std::make_shared<Leaderboard>(c.players);
        board->identifier = "board";
        board->timeScope = c.timeScope;
        board->playerScope = c.playerScope;
        board->rangeLocation = c.from;
        board->rangeLength = c.count;
        std::string got;
        board->LoadScores([&](std::vector<ScoreRef> scores, ErrorRef error) {
            EXPECT_EQ(error, nullptr);
            for (const ScoreRef& score : scores)
                got += (got.empty() ? "" : " ") + score->player->playerID() + ":" + score->formattedValue + ":" +
                       std::to_string(score->rank);
        });
        WaitUntilIdle();
        EXPECT_FALSE(board->isLoading()) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(board->maxRange, c.maxRange) << c.name;
        EXPECT_EQ(board->title, "Board") << c.name;
        // The restricted case leaves out G:1, so no local score is expected there; elsewhere it is
        // the best value, 60, not the later 40.
        const bool localKept = c.players.empty();
        ASSERT_EQ(board->localPlayerScore != nullptr, localKept) << c.name;
        if (localKept)
        {
            EXPECT_EQ(board->localPlayerScore->value, 60) << c.name;
        }
    }

    // A leaderboard its caller lets go during a load lives until the load answered.
    auto board = std::make_shared<Leaderboard>();
    board->identifier = "other";
    std::weak_ptr<Leaderboard> watched = board;
    // The handler captures nothing: a captured board would keep itself alive and hide whether the
    // load does.
    board->LoadScores([](std::vector<ScoreRef>, ErrorRef) {});
    board.reset();
    WaitUntilIdle();
    // Expiry shows that the load also lets go of the leaderboard once it has answered.
    EXPECT_TRUE(watched.expired());
}
}  // namespace gamekit
