// The social gaming classes as scripts use them, over the framework stand-in's service files: in
// both of the service's states, results come back through GameCenterPlatform's callback methods
// on the main thread, one a frame; callback objects live through their strong handles until the
// service calls back (or until it shuts down); a throwing callback is logged and the rest still
// arrive; platform texts of any content become managed strings.
#include <functional>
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
// Set by a recorded callback that runs on another thread, and put back to false in SetUp alone, so
// one stray call anywhere in a test still shows when the flag is checked at the test's end.
bool g_OffMainThread = false;
// Taken in SetUp, which runs on the same thread as the test body, so Recorder can compare the
// thread of a callback with the one that delivers the frames.
std::thread::id g_MainThread;

// A callback that records `name(result)`; it captures nothing managed, so only its handle keeps it.
BoolCallback* Recorder(const char* name)
{
    // The lambda copies the pointer and not the characters, so `name` must outlive the callback.
    // The string literals passed in this file do, even for a callback that runs many frames later.
    return BoolCallback::FromLambda([name](bool result) {
        if (std::this_thread::get_id() != g_MainThread)
            g_OffMainThread = true;
        g_Seen.push_back(std::string(name) + (result ? "(true)" : "(false)"));
    });
}

// The platform, its result queue, the static members of GameCenterPlatform and the environment
// variable are all process-wide, so the fixture clears them both before and after a test. A result
// left in the queue would otherwise turn up as an extra frame in the next test.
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
        // Removes a result invoker that another test may have left, such as one that ignores
        // results. With none set, results reach the callbacks through the script invoker installed
        // next.
        SetGameCenterResultInvoker(nullptr);
        InstallGameCenterScriptInvoker();
        GameCenterPlatform::ClearState();
        // A path that does not exist makes the service unsupported, which is the state a test
        // starts in until it calls UseService. The last argument replaces a value that is already
        // set.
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

    // Switches the test to the supported state by writing `service` out as a framework folder. The
    // variable has to be set before the reset, since it is after the reset that the platform looks
    // at the new folder. A failed ASSERT here leaves this helper but not the test that called it.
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
            // Waiting belongs inside the loop: delivering one result may start more work, and its
            // answer would be missed if the wait came once before the loop. An empty queue after a
            // wait therefore means that nothing more is coming.
            gamekit::WaitUntilIdle();
            if (GetQueuedGameCenterResultCount() == 0)
                return frames;
            // Cleared before each delivery, so an entry holds what that one result caused. A
            // result that calls no callback, or whose callback throws before recording, gives an
            // empty entry. The last frame's texts stay in g_Seen afterwards, which is why tests
            // clear it before checking for immediate calls.
            g_Seen.clear();
            DeliverOneGameCenterResult();
            frames.push_back(g_Seen);
        }
    }

    // A null managed string reads as "null" and an empty one as "", so comparisons can tell the
    // two apart.
    static std::string Text(const cv::Str& text)
    {
        ScriptingStringPtr string = text.Get();
        if (string == nullptr)
            return "null";
        const core::string converted = ScriptingStringToCoreString(&string);
        return std::string(converted.data(), converted.size());
    }

    // A member and not a local of UseService, because the environment variable names its folder
    // for the rest of the test.
    gamekit::TemporaryFramework m_Framework;
};

// If this were inlined, the callback pointers could sit in the test's own stack frame, where the
// collector may find them. The callbacks would then survive for the wrong reason and the test
// would prove nothing about the handles.
[[gnu::noinline]] void RequestFriendsAndScore()
{
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    GameCenterPlatform::Internal_ReportScore(2, cv::Str("board"), Recorder("score"));
}

using FrameList = std::vector<std::vector<std::string>>;
using Seen = std::vector<std::string>;

TEST_F(GameCenterBindings, WithoutTheServiceAuthenticationFailsAtOnceAndTheUserIsEmpty)
{
    // Without the service the answer comes inside the call itself, so g_Seen is checked with no
    // frame in between, and the error text is already stored in s_LastAuthenticationError.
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
    // The failures went straight to the callbacks. Had they been queued as well, a later frame
    // would call the callbacks a second time.
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
}

TEST_F(GameCenterBindings, FriendsAScoreAndProgressComeBackOneAFrameOnTheMainThread)
{
    UseService(gamekit::ExampleService());
    GameCenterPlatform::Authenticate(Recorder("authenticated"));
    // The request succeeds through the queue, so it needs a frame, unlike the failure without the
    // service. The name and id below are filled by the time that frame has run.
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
    // Checked after the last delivery, so it covers the sign-in as well as the three requests.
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
        // "Cy" has no photo in the example service, yet the image is still not null: a friend
        // without a photo gets a blank texture.
        EXPECT_NE((*friends)[i]->image, nullptr);
    }
}

TEST_F(GameCenterBindings, CallbacksSurviveCollectionsUntilCalledAndUncalledOnesGoAtShutdown)
{
    UseService(gamekit::ExampleService());
    // Made in frames of their own, so that no stack slot of this one keeps them.
    RequestFriendsAndScore();
    // Nothing in managed memory refers to the two callbacks here, so a callback without a strong
    // handle could be collected by now and the frames below would fail or come back empty.
    for (int i = 0; i < 3; ++i)
        Scripting::CollectGarbage();
    EXPECT_EQ(Frames(), (FrameList{{"score(true)"}, {"friends(true)"}}));
    g_Seen.clear();

    // A request the service never answers (the queue is dropped at shut-down): its handle goes
    // with it, so nothing keeps the callback.
    GameCenterPlatform::Internal_ReportScore(1, cv::Str("board"), Recorder("never"));
    // Waits without delivering: the result is now in the queue, as the count of 1 shows, but no
    // frame has handed it to its callback.
    gamekit::WaitUntilIdle();
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1u);
    ResetGameCenterPlatform();
    // Dropping the queued result must not run its callback. The count falls from 1 to 0 while
    // g_Seen, cleared above, stays empty.
    ClearGameCenterResults();
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
    EXPECT_TRUE(g_Seen.empty()) << "a dropped request calls nothing";
}

TEST_F(GameCenterBindings, AThrowingCallbackIsLoggedAndTheOthersStillArrive)
{
    UseService(gamekit::ExampleService());
    LogCapture log;
    // Throws before it records anything, so its frame is expected to be empty. The exception must
    // stop at the delivery: if it got out of Frames, the progress result would stay in the queue.
    auto* throwing = BoolCallback::FromLambda([](bool) {
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "score callback failed"));
    });
    GameCenterPlatform::Internal_ReportScore(3, cv::Str("board"), throwing);
    GameCenterPlatform::Internal_ReportProgress(cv::Str("first"), 90.0, Recorder("progress"));
    EXPECT_EQ(Frames(), (FrameList{{}, {"progress(true)"}}));
    // Looks for the text inside the messages instead of comparing whole ones, so the test does not
    // depend on what else the log puts around the exception's message or on how many messages
    // there are.
    bool logged = false;
    for (const CapturedMessage& message : log.Messages())
        logged = logged || message.message.find("score callback failed") != std::string::npos;
    EXPECT_TRUE(logged) << log.Console();
}

TEST_F(GameCenterBindings, PlatformTextsOfAnyContentBecomeManagedStrings)
{
    uikit::PropertyValue service = gamekit::ExampleService();
    // A reference, so that the edits below change `service` itself. They have to be made before
    // UseService, which writes the service out to the folder.
    auto& players = service.GetDictionary()["Players"].GetArray();
    // Several ways to break UTF-8 in one text: bytes that cannot occur in it, a lead byte followed
    // by "(" instead of a continuation byte, and an encoded surrogate. The trailing " ok" is
    // valid. The length is given explicitly and counts 10 bytes.
    const std::string invalid("\xff\xfe\xc3(\xed\xa0\x80 ok", 10);
    const std::string longName(100000, 'x');
    players[0].GetDictionary()["Alias"] = uikit::PropertyValue::String(invalid);
    players[1].GetDictionary()["Alias"] = uikit::PropertyValue::String(longName);
    // Four UTF-8 bytes that make one code point above U+FFFF. Managed strings hold UTF-16, where
    // it takes a surrogate pair, hence the Length() of 2 below.
    players[2].GetDictionary()["Alias"] = uikit::PropertyValue::String("\xf0\x9f\x8e\xae");
    UseService(service);
    GameCenterPlatform::Internal_LoadFriends(Recorder("friends"));
    EXPECT_EQ(Frames(), (FrameList{{"friends(true)"}}));
    auto* friends = GameCenterPlatform::s_Friends;
    ASSERT_NE(friends, nullptr);
    ASSERT_EQ(friends->Length(), 3);
    // What the invalid bytes turn into is left open; the test asks only that a string exists, so
    // the conversion may choose its own replacement.
    EXPECT_NE((*friends)[0]->userName.Get(), nullptr);
    EXPECT_EQ((*friends)[1]->userName.Get()->Length(), 100000);
    EXPECT_EQ((*friends)[2]->userName.Get()->Length(), 2) << "one character outside the basic plane";
}

TEST_F(GameCenterBindings, ALeaderboardLoadsAndDisposingTwiceIsHarmless)
{
    UseService(gamekit::ExampleService());
    auto* board = cv::New<GcLeaderboard>();
    board->Internal_LoadScores(cv::Str("board"), 1, 10, nullptr, 0, 2, Recorder("leaderboard"));
    // The native leaderboard exists as soon as the load has been asked for, before a result has
    // arrived. Dispose later sets this pointer back to null.
    EXPECT_NE(board->m_InternalLeaderboard, nullptr);
    const FrameList frames = Frames();
    // Guards frames.back(), which has no meaning on an empty list. The callback is looked for in
    // the last frame, without fixing how many frames the load takes, so by then the scores and
    // title must be in place.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (Seen{"leaderboard(true)"}));
    EXPECT_FALSE(board->Loading());
    ASSERT_NE(board->m_Scores, nullptr);
    EXPECT_EQ(board->m_Scores->Length(), 3);
    EXPECT_EQ(Text(board->m_Title), "Board");
    board->Dispose();
    EXPECT_EQ(board->m_InternalLeaderboard, nullptr);
    // The second call finds the pointer already null and must do nothing. Loading() is asked once
    // more to show that it, too, copes with a disposed board.
    board->Dispose();
    EXPECT_FALSE(board->Loading());
}
TEST_F(GameCenterBindings, ClearingToTheSameSizeKeepsTheCacheAndNullRecordsAnswerEmpty)
{
    using namespace VexraEngine::SocialPlatforms::GameCenter;
    GameCenterPlatform::ClearFriends(3);
    cv::Array<GcUserProfileData*>* first = GameCenterPlatform::s_Friends;
    GcUserProfileData* friendData = cv::New<GcUserProfileData>();
    // Puts a record into the middle slot, so that keeping the array can be told from making a new
    // one: a fresh array of 3 would have null in slot 1.
    GameCenterPlatform::SetFriends(friendData, 1);
    GameCenterPlatform::ClearFriends(3);
    EXPECT_EQ(GameCenterPlatform::s_Friends, first) << "the first array and what it holds stay";
    EXPECT_EQ((*GameCenterPlatform::s_Friends)[1], friendData);
    // A different size does replace the array, and the slots of the new one start as null.
    GameCenterPlatform::ClearFriends(2);
    ASSERT_NE(GameCenterPlatform::s_Friends, first);
    EXPECT_EQ(GameCenterPlatform::s_Friends->Length(), 2);
    EXPECT_EQ((*GameCenterPlatform::s_Friends)[0], nullptr);
    GameCenterPlatform::SetFriends(friendData, 0);
    auto* photo = Keep(cv::New<VexraEngine::Texture2D>());
    {
        LogCapture outsideLog;
        // The cache now holds 2 records, so 0 and 1 are valid and these are the nearest indexes
        // outside on either side.
        for (int32_t outside : {-1, 2})
            GameCenterPlatform::SetFriendImage(photo, outside);
        EXPECT_EQ(friendData->image, nullptr) << "an index outside the cache changes nothing";
        EXPECT_EQ(outsideLog.Count(), 2u) << "each logged";
    }
    GameCenterPlatform::SetFriendImage(photo, 0);
    EXPECT_EQ(friendData->image, photo);

    // Starting at -1 makes a 0 below proof that the callback ran. The lambdas read Length()
    // without a null check, so the wrappers must turn a null array into an empty one before they
    // call.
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
// The service names these methods in strings, so the compiler does not notice when one is renamed;
// the call would fail only when a result is delivered. The lists are kept by hand: a method that
// the service starts to call by name has to be added here too.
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
        // Found through an instance, since these methods belong to one leaderboard object, while
        // the names above are looked up on the class.
        invocation.InitForObjectAndName(board, name);
        EXPECT_NE(invocation.method, nullptr) << name;
    }
}
}  // namespace

// The social service facade and its records, over the same back end.
namespace
{
namespace Social = VexraEngine::SocialPlatforms;
using Social::SocialService;

TEST_F(GameCenterBindings, NotSignedInEveryRequestAnswersAtOnceWithOneLogAndNeverReachesThePlatform)
{
    EXPECT_EQ(SocialService::get_current(), SocialService::get_current()) << "one back end, made on first use";
    Social::LocalPlayerProfile* player = SocialService::get_localPlayer();
    EXPECT_EQ(Text(player->get_id()), Text(Social::SocialDefaults::Id()));
    EXPECT_FALSE(player->get_authenticated());
    EXPECT_FALSE(player->get_underage());
    ASSERT_NE(player->get_friends(), nullptr);
    // An empty array and not null, so scripts can loop over the friends before anyone has signed
    // in.
    EXPECT_EQ(player->get_friends()->Length(), 0);

    GameCenterPlatform* service = SocialService::get_current();
    Social::ScoreBoard* board = Keep(service->CreateScoreBoard());
    // One request with the answer expected from it. The function object delays the call until the
    // loop below runs it, after that case's LogCapture has begun, so the count of 1 covers this
    // request alone.
    struct Case
    {
        const char* what;
        std::function<std::string()> request;  // what the callback got, at once
        const char* answer;
    };
    const Case cases[] = {
        {"LoadAchievements", [&] {
             // Starts at -1 so that a callback which did not run gives "-1", while an empty list
             // gives "0". The other list requests below do the same.
             int32_t length = -1;
             service->LoadAchievements(GameCenterPlatform::EntriesCallback::FromLambda(
                 [&length](cv::Array<Social::AchievementEntry*>* list) { length = list->Length(); }));
             return std::to_string(length);
         }, "0"},
        {"ReportScore", [&] {
             service->ReportScore(10, cv::Str("board"), Recorder("score"));
             // The check for an empty list matters because this is the first case that reads
             // g_Seen. It is not cleared between cases, but the recorded names differ, so an
             // earlier answer cannot pass for a later one.
             return g_Seen.empty() ? std::string("none") : g_Seen.back();
         }, "score(false)"},
        {"ReportProgress", [&] {
             service->ReportProgress(cv::Str("a"), 50.0, Recorder("progress"));
             return g_Seen.back();
         }, "progress(false)"},
        {"LoadFriends", [&] {
             service->LoadFriends(player, Recorder("friends"));
             return g_Seen.back();
         }, "friends(false)"},
        {"LoadScores of a board", [&] {
             service->LoadScores(board, Recorder("board"));
             return g_Seen.back();
         }, "board(false)"},
        {"LoadScores by id", [&] {
             int32_t length = -1;
             service->LoadScores(cv::Str("board"), GameCenterPlatform::ScoreEntriesCallback::FromLambda(
                                                       [&length](cv::Array<Social::ScoreEntry*>* list) { length = list->Length(); }));
             return std::to_string(length);
         }, "0"},
        {"LoadAchievementDescriptions", [&] {
             int32_t length = -1;
             service->LoadAchievementDescriptions(GameCenterPlatform::InfosCallback::FromLambda(
                 [&length](cv::Array<Social::AchievementInfo*>* list) { length = list->Length(); }));
             return std::to_string(length);
         }, "0"},
        {"LoadUsers", [&] {
             int32_t length = -1;
             // Asks for one user, so the 0 that comes back is the refusal and not merely the size
             // of the request.
             service->LoadUsers(cv::Array<cv::Str>::New(1), GameCenterPlatform::ProfilesCallback::FromLambda(
                                                                [&length](cv::Array<Social::PlayerProfile*>* list) { length = list->Length(); }));
             return std::to_string(length);
         }, "0"},
        {"ShowAchievementsUI", [&] { service->ShowAchievementsUI(); return std::string("-"); }, "-"},
        {"ShowLeaderboardUI", [&] { service->ShowLeaderboardUI(); return std::string("-"); }, "-"},
        {"GetLoading", [&] { return std::string(service->GetLoading(board) ? "true" : "false"); }, "false"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.request(), c.answer) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what << ": " << log.Console();
    }
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
    // A callback may be null.
    service->ReportScore(1, cv::Str("board"), nullptr);
    // Nothing is checked after these two calls; returning without touching the null callback is
    // the whole test.
    service->LoadAchievements(nullptr);
}

TEST_F(GameCenterBindings, TheRecordsStartWithTheirDefaultsAndTheServicesRecordsConvert)
{
    Social::ScoreBoard* board = Social::ScoreBoard::Create();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), 0);
    EXPECT_EQ(board->get_timeScope(), 2);
    EXPECT_EQ(board->GetUserFilter()->Length(), 0);
    EXPECT_EQ(board->get_scores()->Length(), 0);
    EXPECT_EQ(board->get_localUserScore()->get_value(), 0);
    // The local user's score starts out with the id of the board it belongs to.
    EXPECT_EQ(Text(board->get_localUserScore()->get_leaderboardID()), Text(board->get_id()));
    EXPECT_NE(Text(board->ToString()).find("Range: [1,10]"), std::string::npos) << Text(board->ToString());
    // ToString needs the score array, so taking it away must raise a managed exception. Managed
    // exceptions are thrown as pointers here, which is why the expected type below is a pointer.
    board->SetScores(nullptr);
    EXPECT_THROW(board->ToString(), System::NullReferenceException*);

    // The earliest date when made from an id and a progress; a score takes the current time.
    Social::AchievementEntry* entry = Social::AchievementEntry::Create(cv::Str("a"), 12.5);
    // Ticks count from the start of year 1, so 0 is the 0001-01-01 00:00:00 printed by ToString
    // below.
    EXPECT_EQ(entry->get_lastReportedDate().get_Ticks(), 0);
    EXPECT_FALSE(entry->get_completed());
    EXPECT_EQ(Text(entry->ToString()), "a - 12.5 - False - False - 0001-01-01 00:00:00");
    const System::DateTime before = System::DateTime::get_Now();
    Social::ScoreEntry* score = Social::ScoreEntry::Create(cv::Str("b"), 5);
    // Not strictly later: the clock may not have moved on between the two readings.
    EXPECT_GE(score->get_date().get_Ticks(), before.get_Ticks());
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(Text(score->get_userID()), Text(Social::SocialDefaults::Id())) << "the shared default id";
    Social::PlayerProfile* profile = Social::PlayerProfile::Create();
    ASSERT_NE(profile->get_image(), nullptr);
    EXPECT_EQ(profile->get_image()->get_width(), 32);
    EXPECT_EQ(profile->get_state(), 3);

    using namespace VexraEngine::SocialPlatforms::GameCenter;
    auto* user = cv::New<GcUserProfileData>();
    user->userName = cv::Str("Di");
    user->userID = cv::Str("G:4");
    struct FriendCase
    {
        int32_t field;
        bool isFriend;
    };
    // The field is an integer and only 1 counts as a friend, so 2 gives false. The `completed`
    // field further down follows another rule, where 2 gives true.
    for (const FriendCase c : {FriendCase{1, true}, FriendCase{0, false}, FriendCase{2, false}})
    {
        user->isFriend = c.field;
        Social::PlayerProfile* converted = GameCenterPlatform::ToProfile(user);
        EXPECT_EQ(converted->get_isFriend(), c.isFriend) << c.field;
        EXPECT_EQ(converted->get_state(), 3);
        EXPECT_EQ(Text(converted->ToString()), std::string("G:4 - Di - ") + (c.isFriend ? "True" : "False") + " - 3");
    }
    auto* record = cv::New<GcScoreData>();
    record->leaderboardID = cv::Str("board");
    record->valueLow = -1;  // the low word is unsigned
    record->valueHigh = 1;
    // Seconds since 1970-01-01: 86400 is one day and 61 is a minute and a second, which gives the
    // 1970-01-02 00:01:01 in the text below.
    record->date = 86400 + 61;
    record->playerID = cv::Str("G:1");
    record->rank = 4;
    Social::ScoreEntry* scored = GameCenterPlatform::ToScore(record);
    // The high word 1 gives 4294967296 and the low word, read as unsigned, adds 4294967295, so the
    // value is 8589934591. If -1 were extended with its sign, the sum would be 4294967295 instead.
    EXPECT_EQ(scored->get_value(), (int64_t(1) << 32) + 0xFFFFFFFFll);
    EXPECT_EQ(Text(scored->ToString()), "Rank: '4' Value: '8589934591' Category: 'board' PlayerID: 'G:1' Date: '1970-01-02 00:01:01'");
    auto* achievement = cv::New<GcAchievementData>();
    achievement->identifier = cv::Str("first");
    achievement->completed = 2;
    achievement->lastReportedDate = 3600;
    Social::AchievementEntry* reported = GameCenterPlatform::ToEntry(achievement);
    EXPECT_TRUE(reported->get_completed()) << "any nonzero value";
    EXPECT_EQ(reported->get_lastReportedDate().get_Hour(), 1);
}

TEST_F(GameCenterBindings, AScriptedSignInScoreReportAndFriendsLoadArriveOneAFrameOnTheMainThread)
{
    UseService(gamekit::ExampleService());
    // Through the operation sets, as scripts hold them.
    Social::ISocialBackend* backend = SocialService::get_current();
    Social::ILocalPlayer* local = backend->get_localPlayer();
    Social::LocalPlayerProfile* player = SocialService::get_localPlayer();
    // The interface view and the class pointer must lead to the same object. The cast matters,
    // because an interface part may sit at another address than the object itself, and CvObject()
    // in the next check leads back from the part to the whole.
    EXPECT_EQ(local, static_cast<Social::ILocalPlayer*>(player));
    EXPECT_EQ(local->CvObject(), static_cast<System::Object*>(player));
    EXPECT_FALSE(local->get_authenticated());
    local->Authenticate(Recorder("signed-in"));
    EXPECT_TRUE(g_Seen.empty()) << "nothing before a frame";
    EXPECT_EQ(Frames(), (FrameList{{"signed-in(true)"}}));
    EXPECT_TRUE(local->get_authenticated());
    Social::IPlayerProfile* profile = player;
    EXPECT_EQ(Text(profile->get_userName()), "Me");
    EXPECT_EQ(Text(profile->get_id()), "G:1");
    EXPECT_TRUE(local->get_underage());
    // Sign-in fills the existing player in place, so a pointer that scripts took before it stays
    // good.
    EXPECT_EQ(SocialService::get_localPlayer(), player);

    GameCenterPlatform* service = SocialService::get_current();
    g_Seen.clear();
    service->ReportScore(120, cv::Str("board"), Recorder("score"));
    service->LoadFriends(player, Recorder("friends"));
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(Frames(), (FrameList{{"score(true)"}, {"friends(true)"}}));
    EXPECT_FALSE(g_OffMainThread);
    cv::Array<Social::PlayerProfile*>* friends = player->get_friends();
    ASSERT_EQ(friends->Length(), 3);
    const char* names[] = {"Ann", "Bo", "Cy"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Text((*friends)[i]->get_userName()), names[i]);
        EXPECT_TRUE((*friends)[i]->get_isFriend());
        EXPECT_NE((*friends)[i]->get_image(), nullptr);
    }

    // A board query fills the board through its companion; the earliest companion answers.
    Social::ScoreBoard* board = Keep(service->CreateScoreBoard());
    board->set_id(cv::Str("board"));
    Social::IScoreBoardQuery* query = board;
    EXPECT_EQ(query->get_range().count, 10);
    EXPECT_EQ(Text(query->get_id()), "board");
    service->LoadScores(board, Recorder("board"));
    const FrameList frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (Seen{"board(true)"}));
    cv::Array<Social::ScoreEntry*>* scores = board->get_scores();
    // The example service alone gives 3 scores, as the leaderboard test shows; the 120 reported
    // above makes the fourth.
    ASSERT_EQ(scores->Length(), 4) << "the service's three and the one reported above";
    // Searched for by value and user, so the test does not depend on where the service ranks the
    // new score.
    bool reported = false;
    for (int32_t i = 0; i < scores->Length(); ++i)
        reported = reported || ((*scores)[i]->get_value() == 120 && Text((*scores)[i]->get_userID()) == "G:1");
    EXPECT_TRUE(reported);
    EXPECT_EQ(Text(board->get_title()), "Board");
    EXPECT_FALSE(service->GetLoading(board));
}

TEST_F(GameCenterBindings, ASignInResultRefreshesTheLocalPlayerAndGoesToTheLatestCallbackOnce)
{
    UseService(gamekit::ExampleService());
    Social::LocalPlayerProfile* player = SocialService::get_localPlayer();
    // A good call adds 1 and a wrong one adds 100, so a final 1 means exactly one call, successful
    // and with a null error. Two good calls would give 2, and a failure at least 100.
    int32_t textCalls = 0;
    GameCenterPlatform* service = SocialService::get_current();
    service->Authenticate(player, Recorder("first"));
    service->Authenticate(player, GameCenterPlatform::BoolTextCallback::FromLambda([&textCalls](bool ok, cv::Str error) {
        textCalls += ok && error.IsNull() ? 1 : 100;
    }));
    // The first result goes to the second callback, which replaced the first; a later result
    // (the service may answer each request) finds none.
    const FrameList frames = Frames();
    EXPECT_FALSE(frames.empty());
    // A recorded text could only come from the replaced callback "first", so every frame must be
    // empty. The message reads front() only when the check fails, and then the frame has an entry.
    for (const Seen& frame : frames)
        EXPECT_TRUE(frame.empty()) << frame.front();
    EXPECT_EQ(textCalls, 1);
    // A name the platform does not have, so finding "Me" again afterwards proves that the result
    // rewrote the player.
    player->SetUserName(cv::Str("stale"));
    // Called directly to play a second successful answer, at a time when no callback is waiting.
    GameCenterPlatform::AuthenticateCallbackWrapper(1, cv::Str());
    EXPECT_EQ(textCalls, 1) << "cleared after one result";
    EXPECT_EQ(Text(player->get_userName()), "Me") << "a result without a callback still refreshes the local player";
    // Once filled, reading the local player does not ask the platform again.
    player->SetUserID(cv::Str("G:kept"));
    EXPECT_EQ(Text(SocialService::get_localPlayer()->get_id()), "G:kept");
}
}  // namespace
