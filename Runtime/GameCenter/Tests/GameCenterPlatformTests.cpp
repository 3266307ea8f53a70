// The social gaming service over the framework's stand-in: the "not supported" road, sign-in,
// users and friends, achievements through the cache, scores and leaderboards, the views; every
// script call reaches the scripts on the main thread through the result queue, one result a frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/GameKit/GameKit.h"
#include "Kits/GameKit/Tests/ServiceFixture.h"
#include "Kits/UIKit/PropertyList.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GameCenter/GameCenterPlatform.h"
#include "Runtime/GameCenter/GameCenterResults.h"

namespace
{
using uikit::PropertyValue;


std::mutex g_Mutex;
// The recorders append one line per script call or focus change, so the order of the lines is the
// order in which the calls were made, whichever recorder took them.
std::vector<std::string> g_Calls;

void Record(std::string line)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Calls.push_back(std::move(line));
}

// Real text is quoted, so an empty string prints as a pair of quotes and cannot be taken for null.
std::string TextOf(const GameCenterText& text) { return text.isNull ? "null" : "\"" + text.text + "\""; }

// Reads as player, shown value, rank and leaderboard: "G:3:70:2@board" is player G:3 with 70 at
// rank 2 on "board". The first colon belongs to the player's identifier.
std::string ScoreText(const GcScoreRecord& score)
{
    return score.playerID + ":" + score.formattedValue + ":" + std::to_string(score.rank) + "@" + score.leaderboardID;
}

// std::visit needs an overload for each alternative of GameCenterArgument, so an alternative added
// to that variant must get its text form here as well.
struct ArgumentText
{
    std::string operator()(int32_t value) const { return std::to_string(value); }
    std::string operator()(const GameCenterText& text) const { return TextOf(text); }
    std::string operator()(const GcUserProfileRecord& user) const
    {
        return "{" + TextOf(user.userName) + " " + TextOf(user.userID) + " " + std::to_string(user.isFriend) + "}";
    }
    std::string operator()(const GcImageRecord& image) const
    {
        return image.IsBlank() ? "blank" : std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    std::string operator()(const GcAchievementDescriptionRecord& description) const
    {
        return "{" + description.identifier + " " + description.title + " " + std::to_string(description.points) + "}";
    }
    std::string operator()(const std::vector<GcAchievementRecord>& achievements) const
    {
        std::string text = "[";
        // Before the first entry the text holds just the bracket, so the size test puts a space
        // between entries but none in front. The percentage is cut to a whole number: 62.5 would
        // print as 62.
        for (const GcAchievementRecord& achievement : achievements)
            text += (text.size() > 1 ? " " : "") + achievement.identifier + ":" +
                    std::to_string(static_cast<int>(achievement.percentCompleted)) + ":" + std::to_string(achievement.completed);
        return text + "]";
    }
    std::string operator()(const std::vector<GcScoreRecord>& scores) const
    {
        std::string text = "[";
        for (const GcScoreRecord& score : scores)
            text += (text.size() > 1 ? " " : "") + ScoreText(score);
        return text + "]";
    }
    std::string operator()(const GcScoreRecord& score) const { return ScoreText(score); }
};

// Stands in for the default invoker and writes the method with just the arguments the delivery
// has. The callback shows as "cb" or "nocb" because only its presence can be compared, not its
// address.
void RecordResult(const GameCenterDelivery& delivery)
{
    std::string line = std::string(delivery.method) + "(";
    std::string separator;
    if (delivery.hasCallback)
    {
        line += delivery.callback != nullptr ? "cb" : "nocb";
        separator = ", ";
    }
    if (delivery.hasInt)
    {
        line += separator + std::to_string(delivery.value);
        separator = ", ";
    }
    if (delivery.hasText)
        line += separator + (delivery.text != nullptr ? "\"" + std::string(delivery.text) + "\"" : "null");
    Record(line + ")");
}

// Stands in for the script side of the platform calls. A leaderboard call starts with "board." or
// "noboard.", which shows whether the managed leaderboard was still found when the call was made.
void RecordCall(const GameCenterScriptCall& call, ScriptingObject* target, ScriptingObject* callback)
{
    std::string line = std::string(call.onLeaderboard ? (target != nullptr ? "board." : "noboard.") : "") + call.method + "(";
    std::string separator;
    if (call.hasCallback)
    {
        line += callback != nullptr ? "cb" : "nocb";
        separator = ", ";
    }
    for (const GameCenterArgument& argument : call.arguments)
    {
        line += separator + std::visit(ArgumentText(), argument);
        separator = ", ";
    }
    Record(line + ")");
}

void RecordFocus(bool focused) { Record(focused ? "focus true" : "focus false"); }

class GameCenterPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The managed runtime is started once for the whole test program, by whichever test of
        // this fixture runs first.
        static std::once_flag s_Runtime;
        std::call_once(s_Runtime, [] {
            cv::SetModules(nullptr, 0);
            ASSERT_TRUE(cv::Initialize("GameCenterTests"));
        });
        g_Calls.clear();
        SetGameCenterResultInvoker(&RecordResult);
        SetGameCenterScriptInvoker(&RecordCall);
        SetGameCenterFocusHandler(&RecordFocus);
        // The framework is looked for once, on first use. Forgetting the former test's state and
        // then naming a path that does not exist makes "not supported" the starting point; a test
        // that wants the service calls UseService.
        ResetGameCenterPlatform();
        setenv("VEXRA_GAMEKIT_FRAMEWORK", "/nonexistent/GameKit.framework", 1);
    }
    void TearDown() override
    {
        // The framework's thread is stopped before the queue is cleared; in the other order a late
        // answer could still be queued after the clear and reach the next test.
        ResetGameCenterPlatform();
        ClearGameCenterResults();
        SetGameCenterResultInvoker(nullptr);
        SetGameCenterScriptInvoker(nullptr);
        SetGameCenterFocusHandler(nullptr);
        unsetenv("VEXRA_GAMEKIT_FRAMEWORK");
    }

    // Makes a framework folder for the described service, points the path at it and loads it at
    // once through IsGameCenterSupported. It has to run before anything else looks for the
    // framework, or after a reset, because a later change of the path has no effect.
    void UseService(const PropertyValue& service)
    {
        const std::string folder = m_Framework.Make(service);
        ASSERT_FALSE(folder.empty());
        setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);
        ASSERT_TRUE(IsGameCenterSupported());
    }

    // A strong handle on a fresh managed object: a script's callback.
    static ScriptingGCHandle Callback()
    {
        ScriptingGCHandle handle;
        // Any managed object will do, since the recorders only look at whether the callback is
        // null. The tests never release this handle: the request it is passed to owns it.
        ScriptingGCHandle::AcquireStrong(handle, Scripting::NewString("script object"));
        return handle;
    }

    // Hands over the recorded lines and leaves the list empty, so each check sees only what was
    // called since the one before.
    static std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        std::vector<std::string> calls;
        calls.swap(g_Calls);
        return calls;
    }

    // Waits for the service, then runs frames until the queue is empty: what each frame delivered.
    static std::vector<std::vector<std::string>> Frames()
    {
        std::vector<std::vector<std::string>> frames;
        for (;;)
        {
            // Waiting again before every frame lets answers set off by the last delivery arrive
            // before the queue is judged empty.
            gamekit::WaitUntilIdle();
            if (GetQueuedGameCenterResultCount() == 0)
                return frames;
            // The return value is not needed: a delivery that ran steps but no result is still
            // listed as a frame, so stray steps at the end would show up as an extra entry.
            DeliverOneGameCenterResult();
            frames.push_back(TakeCalls());
        }
    }

    // TearDown resets the service before this member is destroyed, so the framework is no longer
    // in use by then.
    gamekit::TemporaryFramework m_Framework;
};

using FrameList = std::vector<std::vector<std::string>>;
using Calls = std::vector<std::string>;
}  // namespace

TEST_F(GameCenterPlatformTest, WithoutTheFrameworkEveryCallAnswersNotSupportedAtOnce)
{
    EXPECT_FALSE(IsGameCenterSupported());
    GameCenterAuthenticate();
    GameCenterLoadFriends(Callback());
    GameCenterLoadUsers({"G:2"}, Callback());
    GameCenterLoadAchievements(Callback());
    GameCenterReportProgress("first", 10, Callback());
    GameCenterResetAllAchievements();
    GameCenterReportScore(5, "board", Callback());
    GameCenterLoadScores("board", Callback());
    GameCenterShowAchievementsUI();
    // TakeCalls without a frame in between proves that the answers came during the requests
    // themselves. Nine requests give eight lines, because showing the achievements view has no
    // answer and must not move the focus either.
    EXPECT_EQ(TakeCalls(), (Calls{"AuthenticateCallbackWrapper(0, \"GameCenter is not supported\")",
                                  "TriggerFriendsCallbackWrapper(cb, 0)", "TriggerUsersCallbackWrapper(cb)",
                                  "AchievementCallbackWrapper(cb, [])", "ProgressCallbackWrapper(cb, 0)",
                                  "TriggerResetAchievementCallback(0)", "ScoreCallbackWrapper(cb, 0)",
                                  "ScoreLoaderCallbackWrapper(cb, [])"}));
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
    EXPECT_FALSE(GameCenterAuthenticated());
    EXPECT_EQ(GameCenterUserName(), "");
    EXPECT_EQ(GameCenterUserID(), "");
    EXPECT_FALSE(GameCenterUnderage());
    const GcImageRecord image = GameCenterUserImage();
    EXPECT_TRUE(image.IsBlank());
    EXPECT_EQ(image.width, 76);
    EXPECT_EQ(image.height, 76);
    EXPECT_EQ(GetPresentedGameCenterView(), nullptr);
}

TEST_F(GameCenterPlatformTest, SignInViewThenOneQueuedResult)
{
    PropertyValue service = gamekit::ExampleService();
    service.GetDictionary()["LocalPlayer"].GetDictionary()["SignInView"] = PropertyValue::Boolean(true);
    UseService(std::move(service));
    EXPECT_TRUE(GameCenterUserImage().IsBlank()) << "before authentication";
    GameCenterAuthenticate();
    // The focus changes do not count as results, so they share the frame of the one result that
    // ends the sign-in. The null text means that there was no error.
    EXPECT_EQ(Frames(), (FrameList{{"focus false", "focus true", "AuthenticateCallbackWrapper(1, null)"}}));
    EXPECT_TRUE(GameCenterAuthenticated());
    EXPECT_EQ(GameCenterUserName(), "Me");
    EXPECT_EQ(GameCenterUserID(), "G:1");
    const GcImageRecord image = GameCenterUserImage();
    // A blank image is 76 wide, so 96 can only come from the player's own photo.
    EXPECT_EQ(image.width, 96);
    EXPECT_FALSE(image.IsBlank());
    GameCenterAuthenticate();
    EXPECT_EQ(TakeCalls(), (Calls{"AuthenticateCallbackWrapper(1, null)"})) << "already authenticated: at once";
}

TEST_F(GameCenterPlatformTest, AFailedSignInReportsTheServiceText)
{
    PropertyValue service = gamekit::ExampleService();
    // Failures maps a selector to the error text it answers with. The failure sits on the older
    // sign-in call, so the newer setAuthenticateHandler: is taken away below to make the service
    // fall back to it.
    service.GetDictionary()["Failures"] =
        PropertyValue::Dictionary({{"authenticateWithCompletionHandler:", PropertyValue::String("Not now")}});
    service.GetDictionary()["Unavailable"] = PropertyValue::Array({PropertyValue::String("setAuthenticateHandler:")});
    UseService(std::move(service));
    GameCenterAuthenticate();
    EXPECT_EQ(Frames(), (FrameList{{"AuthenticateCallbackWrapper(0, \"Not now\")"}}));
}

TEST_F(GameCenterPlatformTest, FriendsWithTheirPhotosInArrivalOrder)
{
    UseService(gamekit::ExampleService());
    GameCenterLoadFriends(Callback());
    // The photos arrive for indices 1, 2 and 0, so the index in the call, not its position, ties a
    // photo to its friend. Cy at index 2 has a blank one, which still counts as an answer: the
    // request ends after three photo calls, not after two.
    EXPECT_EQ(Frames(), (FrameList{{"ClearFriends(3)", "SetFriends({\"Ann\" \"G:2\" 1}, 0)", "SetFriends({\"Bo\" \"G:3\" 1}, 1)",
                                 "SetFriends({\"Cy\" \"G:4\" 1}, 2)", "SetFriendImage(48x48, 1)", "SetFriendImage(blank, 2)",
                                 "SetFriendImage(48x48, 0)", "TriggerFriendsCallbackWrapper(cb, 1)"}}));
}

TEST_F(GameCenterPlatformTest, UsersByIdentifier)
{
    // Each case runs against a fresh service, with the selector in `unavailable` missing from it.
    // Users come in the order asked for, G:5 before G:3, and the last number inside the braces is
    // the friend flag: 0 for Dee, 1 for Bo. When no user is found, ClearUsers is left out and just
    // the callback comes.
    const struct
    {
        const char* name;
        std::vector<std::string> ids;
        const char* unavailable;
        FrameList expected;
    } cases[] = {
        {"a friend among them", {"G:5", "G:3"}, nullptr,
         {{"ClearUsers(2)", "SetUser({\"Dee\" \"G:5\" 0}, 0)", "SetUser({\"Bo\" \"G:3\" 1}, 1)", "SetUserImage(48x48, 0)",
           "SetUserImage(48x48, 1)", "TriggerUsersCallbackWrapper(cb)"}}},
        {"older system: the player's own flag", {"G:3"}, "loadFriendPlayersWithCompletionHandler:",
         {{"ClearUsers(1)", "SetUser({\"Bo\" \"G:3\" 1}, 0)", "SetUserImage(48x48, 0)", "TriggerUsersCallbackWrapper(cb)"}}},
        {"none asked", {}, nullptr, {{"TriggerUsersCallbackWrapper(cb)"}}},
        {"none known", {"nobody"}, nullptr, {{"TriggerUsersCallbackWrapper(cb)"}}},
    };
    for (const auto& c : cases)
    {
        PropertyValue service = gamekit::ExampleService();
        if (c.unavailable != nullptr)
            service.GetDictionary()["Unavailable"] = PropertyValue::Array({PropertyValue::String(c.unavailable)});
        // The reset in SetUp only serves the first case. Without this one the service loaded there
        // would stay in use, and the later cases would never see their own.
        ResetGameCenterPlatform();
        UseService(std::move(service));
        GameCenterLoadUsers(c.ids, Callback());
        EXPECT_EQ(Frames(), c.expected) << c.name;
    }
}

// Requests that overlap keep their own counts: each ends once, after its own photos.
TEST_F(GameCenterPlatformTest, OverlappingRequestsCountTheirOwnPhotos)
{
    UseService(gamekit::ExampleService());
    GameCenterLoadFriends(Callback());
    GameCenterLoadUsers({"G:5"}, Callback());
    size_t friendsDone = 0, usersDone = 0, friendImages = 0;
    for (const std::vector<std::string>& frame : Frames())
        for (const std::string& call : frame)
        {
            // rfind with position 0 matches only at the start of the line, and the comparison adds
            // 0 or 1. The test counts calls instead of comparing whole frames, because the answers
            // of two overlapping requests may mix in any order.
            friendImages += call.rfind("SetFriendImage", 0) == 0;
            if (call == "TriggerFriendsCallbackWrapper(cb, 1)")
            {
                ++friendsDone;
                EXPECT_EQ(friendImages, 3u) << "the friends end after their three photos";
            }
            usersDone += call == "TriggerUsersCallbackWrapper(cb)";
        }
    EXPECT_EQ(friendsDone, 1u);
    EXPECT_EQ(usersDone, 1u);
}

TEST_F(GameCenterPlatformTest, ThreeResultsQueuedTogetherArriveOverThreeFrames)
{
    UseService(gamekit::ExampleService());
    GameCenterReportScore(10, "board", Callback());
    GameCenterReportScore(20, "other", Callback());
    GameCenterReportScore(30, "missing", Callback());
    // Frames waits for the service first, so all three results are queued before the first
    // delivery. Each ends its own request and therefore takes a frame of its own; the 0 is the
    // report to a leaderboard the service does not have.
    EXPECT_EQ(Frames(), (FrameList{{"ScoreCallbackWrapper(cb, 1)"}, {"ScoreCallbackWrapper(cb, 1)"}, {"ScoreCallbackWrapper(cb, 0)"}}));
}

TEST_F(GameCenterPlatformTest, ProgressGoesThroughTheCache)
{
    UseService(gamekit::ExampleService());
    // The rows run in order against one service and build on each other. 50 is below the cached 60
    // and gets 0, 80 is above it and gets 1. The first 100 for "second" completes it, so the same
    // report again gets 0.
    const struct
    {
        const char* id;
        double progress;
        int32_t answer;
    } reports[] = {
        {"first", 50, 0},    // the first report loads the player's achievements: cached at 60
        {"first", 80, 1},
        {"second", 100, 1},  // not cached yet: made and reported
        {"second", 100, 0},  // complete
        {"unknown", 10, 0},  // the service refuses it
    };
    for (const auto& report : reports)
    {
        GameCenterReportProgress(report.id, report.progress, Callback());
        EXPECT_EQ(Frames(), (FrameList{{"ProgressCallbackWrapper(cb, " + std::to_string(report.answer) + ")"}}))
            << report.id << " " << report.progress;
    }
    LogCapture log;
    GameCenterLoadAchievements(Callback());
    const FrameList loaded = Frames();
    ASSERT_EQ(loaded.size(), 1u);
    // "first" holds the accepted 80 and is not complete, "second" holds 100 with its completed
    // flag set. "unknown" is absent, so the refused report left nothing behind.
    EXPECT_EQ(loaded[0], (Calls{"AchievementCallbackWrapper(cb, [first:80:0 second:100:1])"}));
    // The log counts from 0, so Nr 1 is the second achievement of the list.
    EXPECT_NE(log.Console().find("Nr 1: second - 1 - "), std::string::npos) << log.Console();

    // After a reset the cached progress is gone: a lower report is taken again.
    GameCenterResetAllAchievements();
    EXPECT_EQ(Frames(), (FrameList{{"TriggerResetAchievementCallback(1)"}}));
    // 30 is below the 100 accepted earlier, so the answer 1 is possible only if the reset also
    // emptied the cache.
    GameCenterReportProgress("second", 30, Callback());
    EXPECT_EQ(Frames(), (FrameList{{"ProgressCallbackWrapper(cb, 1)"}}));
}

TEST_F(GameCenterPlatformTest, AchievementDescriptionsWithTheirImages)
{
    UseService(gamekit::ExampleService());
    GameCenterLoadAchievementDescriptions(Callback());
    // Two descriptions are announced, but an image call comes only for index 0. Unlike a friend
    // without a photo, the second description gets no blank image, and the request still ends.
    EXPECT_EQ(Frames(), (FrameList{{"ClearAchievementDescriptions(2)", "SetAchievementDescription({first First 10}, 0)",
                                 "SetAchievementDescription({second Second 0}, 1)",
                                 "SetAchievementDescriptionImage(8x8, 0)", "TriggerAchievementDescriptionCallback(cb)"}}));

    PropertyValue failing = gamekit::ExampleService();
    failing.GetDictionary()["Failures"] = PropertyValue::Dictionary(
        {{"loadAchievementDescriptionsWithCompletionHandler:", PropertyValue::String("Offline")}});
    ResetGameCenterPlatform();
    UseService(std::move(failing));
    LogCapture log;
    GameCenterLoadAchievementDescriptions(Callback());
    // A failed load still reports a count of 0 and then calls the callback, so the script is not
    // left waiting. The reason reaches the log only, as the callback carries no status.
    EXPECT_EQ(Frames(), (FrameList{{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(cb)"}}));
    EXPECT_EQ(log.Console(), "Failed to load achievement descriptions Offline\n");
}

TEST_F(GameCenterPlatformTest, ScoresReportedAndLoadedBack)
{
    UseService(gamekit::ExampleService());
    GameCenterReportScore(95, "board", Callback());
    EXPECT_EQ(Frames(), (FrameList{{"ScoreCallbackWrapper(cb, 1)"}}));
    // One leaderboard's scores: all time, the first rank only.
    GameCenterLoadScores("board", Callback());
    // The 95 reported above beats the 90 that G:5 has in the example service, so G:1 takes rank 1
    // and is the one score returned.
    EXPECT_EQ(Frames(), (FrameList{{"ScoreLoaderCallbackWrapper(cb, [G:1:95:1@board])"}}));
    GameCenterLoadScores("missing", Callback());
    EXPECT_EQ(Frames(), (FrameList{{"ScoreLoaderCallbackWrapper(cb, [])"}})) << "also after an error";
}

TEST_F(GameCenterPlatformTest, LeaderboardObjectQueries)
{
    UseService(gamekit::ExampleService());
    ScriptingObject* managed = Scripting::NewString("script object");
    ScriptingGCHandle self;
    ScriptingGCHandle::Acquire(self, managed, 1);
    // The record owns the weak handle from here on and releases it when it is disposed, so the
    // test does not.
    GameCenterLeaderboard* record = GameCenterCreateLeaderboard(self);
    EXPECT_FALSE(GameCenterLeaderboardLoading(record));

    // Start 2 and count 2 ask for ranks 2 and 3. The maximum range of 3 is the number of scores on
    // the whole leaderboard, not of those returned.
    GameCenterLeaderboardLoadScores(record, "board", 2, 2, {}, gamekit::kPlayerScopeGlobal, gamekit::kTimeScopeAllTime, Callback());
    EXPECT_EQ(Frames(), (FrameList{{"board.SetScores([G:3:70:2@board G:2:50:3@board])", "board.SetMaxRange(3)",
                                 "board.SetTitle(\"Board\")", "LeaderboardCallbackWrapper(cb, 1)"}}));
    // With user identifiers given, ranks count among those users alone: G:2 moves from rank 3 to
    // rank 2, and the maximum range drops to 2. Asking for 10 when there are fewer is no error.
    GameCenterLeaderboardLoadScores(record, "board", 1, 10, {"G:5", "G:2"}, gamekit::kPlayerScopeGlobal,
                                    gamekit::kTimeScopeAllTime, Callback());
    EXPECT_EQ(Frames(), (FrameList{{"board.SetScores([G:5:90:1@board G:2:50:2@board])", "board.SetMaxRange(2)",
                                 "board.SetTitle(\"Board\")", "LeaderboardCallbackWrapper(cb, 1)"}}));
    // A failed load makes no call on the leaderboard object; only the callback comes, with 0.
    GameCenterLeaderboardLoadScores(record, "missing", 1, 10, {}, 0, 2, Callback());
    EXPECT_EQ(Frames(), (FrameList{{"LeaderboardCallbackWrapper(cb, 0)"}}));

    // Disposed before its answers arrive: the board's calls are dropped, the callback still comes.
    GameCenterLeaderboardLoadScores(record, "board", 1, 1, {}, 0, 2, Callback());
    // Waiting without running a frame puts the answers in the queue before the record is disposed,
    // which is the order this case needs. The queued calls then find no object and leave no line,
    // not even one starting with "noboard.".
    gamekit::WaitUntilIdle();
    GameCenterDisposeLeaderboard(record);
    EXPECT_EQ(Frames(), (FrameList{{"LeaderboardCallbackWrapper(cb, 1)"}}));
}

TEST_F(GameCenterPlatformTest, ViewsTakeAndGiveBackFocus)
{
    UseService(gamekit::ExampleService());
    GameCenterShowAchievementsUI();
    std::shared_ptr<gamekit::GameCenterViewController> view = GetPresentedGameCenterView();
    // Stops the test here if no view was presented, since the lines below go through the pointer.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewState, gamekit::kViewStateAchievements);
    // Finish on the main thread gives the focus back at once, without a frame; the check on the
    // recorded calls further down relies on this.
    view->Finish();
    EXPECT_EQ(GetPresentedGameCenterView(), nullptr);

    GameCenterShowSpecificLeaderboardUI("board", gamekit::kTimeScopeWeek);
    view = GetPresentedGameCenterView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewState, gamekit::kViewStateLeaderboards);
    EXPECT_EQ(view->leaderboardIdentifier, "board");
    EXPECT_EQ(view->leaderboardTimeScope, gamekit::kTimeScopeWeek);
    // The user closes it on another thread: the focus comes back on the main thread.
    std::thread([view] { view->Finish(); }).join();
    // The first two lines belong to the first view. The second view has only taken the focus so
    // far: it was closed on another thread, so its "focus true" waits in the queue until the next
    // delivery.
    EXPECT_EQ(TakeCalls(), (Calls{"focus false", "focus true", "focus false"}));
    DeliverOneGameCenterResult();
    EXPECT_EQ(TakeCalls(), (Calls{"focus true"}));
    EXPECT_EQ(GetPresentedGameCenterView(), nullptr);
}
