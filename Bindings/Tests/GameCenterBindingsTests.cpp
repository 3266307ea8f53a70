// The social gaming classes as scripts use them, over the framework stand-in's service files: in
// both of the service's states, results come back through GameCenterPlatform's callback methods
// on the main thread, one a frame; callback objects live through their strong handles until the
// service calls back (or until it shuts down); a throwing callback is logged and the rest still
// arrive; platform texts of any content become managed strings.
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/GameKit/Tests/ServiceFixture.h"
#include "Runtime/GameCenter/GameCenterPlatform.h"
#include "Runtime/GameCenter/GameCenterResults.h"

namespace
{
using VexraEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using VexraEngine::SocialPlatforms::GameCenter::GcLeaderboard;
using BoolCallback = GameCenterPlatform::BoolCallback;

// What the script callbacks saw, in order.
std::vector<std::string> g_Seen;
bool g_OffMainThread = false;
std::thread::id g_MainThread;

// A callback that records `name(result)`; it captures nothing managed, so only its handle keeps it.
BoolCallback* Recorder(const char* name)
{
    return BoolCallback::FromLambda([name](bool result) {
        if (std::this_thread::get_id() != g_MainThread)
            g_OffMainThread = true;
        g_Seen.push_back(std::string(name) + (result ? "(true)" : "(false)"));
    });
}

class GameCenterBindings : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        g_Seen.clear();
        g_OffMainThread = false;
        g_MainThread = std::this_thread::get_id();
        ResetGameCenterPlatform();
        ClearGameCenterResults();
        SetGameCenterResultInvoker(nullptr);
        InstallGameCenterScriptInvoker();
        GameCenterPlatform::ClearState();
        setenv("VEXRA_GAMEKIT_FRAMEWORK", "/nonexistent/GameKit.framework", 1);
    }
    void TearDown() override
    {
        ResetGameCenterPlatform();
        ClearGameCenterResults();
        GameCenterPlatform::ClearState();
        unsetenv("VEXRA_GAMEKIT_FRAMEWORK");
        BindingsTest::TearDown();
    }

    void UseService(const uikit::PropertyValue& service)
    {
        const std::string folder = m_Framework.Make(service);
        ASSERT_FALSE(folder.empty());
        setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);
        ResetGameCenterPlatform();
        ASSERT_TRUE(IsGameCenterSupported());
    }

    // Waits for the service, then runs frames until the queue is empty: what each frame's scripts
    // saw.
    static std::vector<std::vector<std::string>> Frames()
    {
        std::vector<std::vector<std::string>> frames;
        for (;;)
        {
            gamekit::WaitUntilIdle();
            if (GetQueuedGameCenterResultCount() == 0)
                return frames;
            g_Seen.clear();
            DeliverOneGameCenterResult();
            frames.push_back(g_Seen);
        }
    }

    static std::string Text(const cv::Str& text)
    {
        ScriptingStringPtr string = text.Get();
        if (string == nullptr)
            return "null";
        const core::string converted = ScriptingStringToCoreString(&string);
        return std::string(converted.data(), converted.size());
    }

    gamekit::TemporaryFramework m_Framework;
};

[[gnu::noinline]] void RequestFriendsAndScore()
{
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    GameCenterPlatform::Internal_ReportScore(2, cv::Str("board"), Recorder("score"));
}

using FrameList = std::vector<std::vector<std::string>>;
using Seen = std::vector<std::string>;

TEST_F(GameCenterBindings, WithoutTheServiceAuthenticationFailsAtOnceAndTheUserIsEmpty)
{
    GameCenterPlatform::Authenticate(Recorder("authenticated"));
    EXPECT_EQ(g_Seen, (Seen{"authenticated(false)"}));
    EXPECT_EQ(Text(GameCenterPlatform::s_LastAuthenticationError), "GameCenter is not supported");
    EXPECT_FALSE(GameCenterPlatform::Internal_Authenticated());
    EXPECT_EQ(Text(GameCenterPlatform::Internal_UserName()), "");
    EXPECT_EQ(Text(GameCenterPlatform::Internal_UserID()), "");
    g_Seen.clear();
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    GameCenterPlatform::Internal_ReportScore(5, cv::Str("board"), Recorder("score"));
    EXPECT_EQ(g_Seen, (Seen{"friends(false)", "score(false)"}));
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
}

TEST_F(GameCenterBindings, FriendsAScoreAndProgressComeBackOneAFrameOnTheMainThread)
{
    UseService(gamekit::ExampleService());
    GameCenterPlatform::Authenticate(Recorder("authenticated"));
    EXPECT_EQ(Frames(), (FrameList{{"authenticated(true)"}}));
    EXPECT_EQ(Text(GameCenterPlatform::Internal_UserName()), "Me");
    EXPECT_EQ(Text(GameCenterPlatform::Internal_UserID()), "G:1");
    EXPECT_TRUE(GameCenterPlatform::Internal_Underage());
    g_Seen.clear();
    GameCenterPlatform::Authenticate(Recorder("again"));
    EXPECT_EQ(g_Seen, (Seen{"again(true)"})) << "already authenticated: at once";

    g_Seen.clear();
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    GameCenterPlatform::Internal_ReportScore(77, cv::Str("board"), Recorder("score"));
    GameCenterPlatform::Internal_ReportProgress(cv::Str("first"), 80.0, Recorder("progress"));
    EXPECT_TRUE(g_Seen.empty()) << "nothing before a frame";
    // In the order the service answered: the friends wait for their photos.
    EXPECT_EQ(Frames(), (FrameList{{"score(true)"}, {"progress(true)"}, {"friends(true)"}}));
    EXPECT_FALSE(g_OffMainThread);
    auto* friends = GameCenterPlatform::s_Friends;
    ASSERT_NE(friends, nullptr);
    ASSERT_EQ(friends->Length(), 3);
    const char* names[] = {"Ann", "Bo", "Cy"};
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE((*friends)[i], nullptr);
        EXPECT_EQ(Text((*friends)[i]->userName), names[i]);
        EXPECT_EQ((*friends)[i]->isFriend, 1);
        EXPECT_NE((*friends)[i]->image, nullptr);
    }
}

TEST_F(GameCenterBindings, CallbacksSurviveCollectionsUntilCalledAndUncalledOnesGoAtShutdown)
{
    UseService(gamekit::ExampleService());
    // Made in frames of their own, so that no stack slot of this one keeps them.
    RequestFriendsAndScore();
    for (int i = 0; i < 3; ++i)
        Scripting::CollectGarbage();
    EXPECT_EQ(Frames(), (FrameList{{"score(true)"}, {"friends(true)"}}));
    g_Seen.clear();

    // A request the service never answers (the queue is dropped at shut-down): its handle goes
    // with it, so nothing keeps the callback.
    GameCenterPlatform::Internal_ReportScore(1, cv::Str("board"), Recorder("never"));
    gamekit::WaitUntilIdle();
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1u);
    ResetGameCenterPlatform();
    ClearGameCenterResults();
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
    EXPECT_TRUE(g_Seen.empty()) << "a dropped request calls nothing";
}

TEST_F(GameCenterBindings, AThrowingCallbackIsLoggedAndTheOthersStillArrive)
{
    UseService(gamekit::ExampleService());
    LogCapture log;
    auto* throwing = BoolCallback::FromLambda([](bool) {
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "score callback failed"));
    });
    GameCenterPlatform::Internal_ReportScore(3, cv::Str("board"), throwing);
    GameCenterPlatform::Internal_ReportProgress(cv::Str("first"), 90.0, Recorder("progress"));
    EXPECT_EQ(Frames(), (FrameList{{}, {"progress(true)"}}));
    bool logged = false;
    for (const CapturedMessage& message : log.Messages())
        logged = logged || message.message.find("score callback failed") != std::string::npos;
    EXPECT_TRUE(logged) << log.Console();
}

TEST_F(GameCenterBindings, PlatformTextsOfAnyContentBecomeManagedStrings)
{
    uikit::PropertyValue service = gamekit::ExampleService();
    auto& players = service.GetDictionary()["Players"].GetArray();
    const std::string invalid("\xff\xfe\xc3(\xed\xa0\x80 ok", 10);
    const std::string longName(100000, 'x');
    players[0].GetDictionary()["Alias"] = uikit::PropertyValue::String(invalid);
    players[1].GetDictionary()["Alias"] = uikit::PropertyValue::String(longName);
    players[2].GetDictionary()["Alias"] = uikit::PropertyValue::String("\xf0\x9f\x8e\xae");
    UseService(service);
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    EXPECT_EQ(Frames(), (FrameList{{"friends(true)"}}));
    auto* friends = GameCenterPlatform::s_Friends;
    ASSERT_NE(friends, nullptr);
    ASSERT_EQ(friends->Length(), 3);
    EXPECT_NE((*friends)[0]->userName.Get(), nullptr);
    EXPECT_EQ((*friends)[1]->userName.Get()->Length(), 100000);
    EXPECT_EQ((*friends)[2]->userName.Get()->Length(), 2) << "one character outside the basic plane";
}

TEST_F(GameCenterBindings, ALeaderboardLoadsAndDisposingTwiceIsHarmless)
{
    UseService(gamekit::ExampleService());
    auto* board = cv::New<GcLeaderboard>();
    board->Internal_LoadScores(cv::Str("board"), 1, 10, nullptr, 0, 2, Recorder("leaderboard"));
    EXPECT_NE(board->m_InternalLeaderboard, nullptr);
    const FrameList frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (Seen{"leaderboard(true)"}));
    EXPECT_FALSE(board->Loading());
    ASSERT_NE(board->m_Scores, nullptr);
    EXPECT_EQ(board->m_Scores->Length(), 3);
    EXPECT_EQ(Text(board->m_Title), "Board");
    board->Dispose();
    EXPECT_EQ(board->m_InternalLeaderboard, nullptr);
    board->Dispose();
    EXPECT_FALSE(board->Loading());
}
TEST_F(GameCenterBindings, ClearingToTheSameSizeKeepsTheCacheAndNullRecordsAnswerEmpty)
{
    using namespace VexraEngine::SocialPlatforms::GameCenter;
    GameCenterPlatform::ClearFriends(3);
    cv::Array<GcUserProfileData*>* first = GameCenterPlatform::s_Friends;
    GcUserProfileData* friendData = cv::New<GcUserProfileData>();
    GameCenterPlatform::SetFriends(friendData, 1);
    GameCenterPlatform::ClearFriends(3);
    EXPECT_EQ(GameCenterPlatform::s_Friends, first) << "the first array and what it holds stay";
    EXPECT_EQ((*GameCenterPlatform::s_Friends)[1], friendData);
    GameCenterPlatform::ClearFriends(2);
    ASSERT_NE(GameCenterPlatform::s_Friends, first);
    EXPECT_EQ(GameCenterPlatform::s_Friends->Length(), 2);
    EXPECT_EQ((*GameCenterPlatform::s_Friends)[0], nullptr);

    int32_t achievements = -1, scores = -1;
    auto* onAchievements = GameCenterPlatform::AchievementsCallback::FromLambda(
        [&](cv::Array<GcAchievementData*>* list) { achievements = list->Length(); });
    auto* onScores = GameCenterPlatform::ScoresCallback::FromLambda([&](cv::Array<GcScoreData*>* list) { scores = list->Length(); });
    LogCapture log;
    GameCenterPlatform::AchievementCallbackWrapper(onAchievements, nullptr);
    GameCenterPlatform::ScoreLoaderCallbackWrapper(onScores, nullptr);
    EXPECT_EQ(achievements, 0);
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(log.Count(), 2u) << "each null array is logged";
    GameCenterPlatform::ClearState();
}
}  // namespace

namespace
{
TEST_F(GameCenterBindings, EveryMethodTheServiceCallsByNameIsFound)
{
    // The names the service's queue and requests pass as strings (Runtime/GameCenter).
    static constexpr const char* kStatic[] = {
        "AuthenticateCallbackWrapper", "ClearFriends", "SetFriends", "SetFriendImage", "TriggerFriendsCallbackWrapper",
        "ClearUsers", "SetUser", "SetUserImage", "TriggerUsersCallbackWrapper", "ClearAchievementDescriptions",
        "SetAchievementDescription", "SetAchievementDescriptionImage", "TriggerAchievementDescriptionCallback",
        "AchievementCallbackWrapper", "ProgressCallbackWrapper", "ScoreCallbackWrapper", "ScoreLoaderCallbackWrapper",
        "LeaderboardCallbackWrapper", "TriggerResetAchievementCallback", "PopulateLocalUser", "SafeSetUserImage"};
    for (const char* name : kStatic)
    {
        ScriptingInvocation invocation;
        invocation.InitForClassAndName(GameCenterPlatform::StaticClass(), name);
        EXPECT_NE(invocation.method, nullptr) << name;
    }
    auto* board = cv::New<GcLeaderboard>();
    for (const char* name : {"SetScores", "SetLocalScore", "SetMaxRange", "SetTitle"})
    {
        ScriptingInvocation invocation;
        invocation.InitForObjectAndName(board, name);
        EXPECT_NE(invocation.method, nullptr) << name;
    }
}
}  // namespace
