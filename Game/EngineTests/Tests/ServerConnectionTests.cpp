// The connection the request manager keeps against the tests' loopback game server: the sequence
// from login to on-line, the guarded send's rules, the watchdog giving up on unanswered requests
// (their callers hear 102) and the reconnects, the version comparison and the play-time
// bookkeeping with its heartbeats and logs. The clock is the session's injected one. The account
// requests and text downloads go over HTTP to the tests' loopback account server, so the request
// layer is a live behaviour and each pumped frame runs the web jobs and coroutines.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/Localization.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "ScriptingAPI/YieldInstructions.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackAccountServer.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Kits/UIKit/UserDefaults.h"

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Battle/BattleUnitRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/PlayStores.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/UI/Account/SaveData.h"
#include "Game/UI/UiHooks.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Session/LoginController.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerErrorHandler.h"
#include "Game/Server/Transport/SceneLoading.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Session/AccountInfo.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Runtime.h"

namespace ServerConnectionTests
{
using namespace Game;
using GameTests::gNow;
using GameTests::LoopbackGameServer;
using GameTests::LogCount;
using GameTests::LogText;

std::vector<int32_t> gFailed;  // the result code of each failure callback
std::vector<int32_t> gAnswered;
RequestListener* RecordFailure()
{
    return RequestListener::FromLambda([](ServerRequest* request) { gFailed.push_back(request->resultCode); });
}
ResultHandler* RecordAnswer()
{
    return ResultHandler::FromLambda([](int32_t kind, RequestCallbacks*) { gAnswered.push_back(kind); });
}

struct Dialogs
{
    std::vector<std::string> texts;
    cv::Delegate<void()>* lastConfirm = nullptr;
    cv::Delegate<void()>* lastSecond = nullptr;
    uint32_t handle = 0;
    uint32_t secondHandle = 0;
};
Dialogs& Shown()
{
    static Dialogs dialogs;
    return dialogs;
}
System::Object* RecordDialog(int32_t, cv::Str text, cv::Delegate<void()>* onConfirm, cv::Delegate<void()>* onSecond,
                             cv::Str, cv::Str, cv::Str, cv::Str)
{
    char* bytes = cv::StringToUTF8Malloc(text);
    Shown().texts.emplace_back(bytes);
    std::free(bytes);
    if (Shown().handle != 0)
        cv::FreeHandle(Shown().handle);
    Shown().lastConfirm = onConfirm;
    Shown().handle = onConfirm != nullptr ? cv::NewStrongHandle(cv::ObjectOf(onConfirm)) : 0;
    if (Shown().secondHandle != 0)
        cv::FreeHandle(Shown().secondHandle);
    Shown().lastSecond = onSecond;
    Shown().secondHandle = onSecond != nullptr ? cv::NewStrongHandle(cv::ObjectOf(onSecond)) : 0;
    return nullptr;
}

std::vector<std::string> gKeys;  // the per-code boxes
void RecordKey(cv::Str key)
{
    char* bytes = cv::StringToUTF8Malloc(key);
    gKeys.emplace_back(bytes);
    std::free(bytes);
}

std::string Text(cv::Str text)
{
    if (text.IsNull())
        return "<null>";
    char* bytes = cv::StringToUTF8Malloc(text);
    std::string out = bytes;
    std::free(bytes);
    return out;
}

std::vector<bool> gReturns;  // the forgetSession flag of each return to the title
void RecordReturn(bool forget) { gReturns.push_back(forget); }

bool gTitle = false;
bool TitleActive() { return gTitle; }
bool NoLoading() { return false; }
void SetLoading(bool) {}
const SceneLoading kScenes{&NoLoading, &SetLoading, &TitleActive};

std::vector<int32_t> gStates;
int32_t gNewPlayers = 0;  // grants without a player
void RecordNewPlayer() { ++gNewPlayers; }
int32_t gProgress = 2;
int32_t Progress() { return gProgress; }

// A loading indicator that takes its time to show: it holds the main thread inside the send until
// the account server has answered, so the transfer has ended before the request layer first looks.
GameTests::LoopbackAccountServer* gSlowServer = nullptr;
size_t gSeenBefore = 0;
void ShowLoadingSlowly(bool visible)
{
    if (!visible || gSlowServer == nullptr)
        return;
    GameTests::WaitFor([] { return gSlowServer->Seen().size() > gSeenBefore; }, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
const SceneLoading kSlowScenes{&NoLoading, &ShowLoadingSlowly, &TitleActive};

DelayedCallClock gFrameClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadFrameClock() { return gFrameClock; }

// Reads a fixture file of the loopback servers.
std::string FixtureFile(const char* name)
{
    std::string text;
    EXPECT_TRUE(GameTests::FixtureText::ReadFile(std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/" + name, text))
        << name;
    return text;
}

// The session answer of the fixtures: granted, with a user id and a token and no player yet.
std::string GrantPayload()
{
    const GameTests::FixtureResult grant =
        GameTests::LoadAnswerFixture(std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/answer-1001.txt");
    EXPECT_TRUE(grant.ok) << grant.error;
    return grant.payload;
}

class ConnectionTest : public BindingsTest, public GameTests::LoopbackSession
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        InitializeWebRequestModule();
    }
    static void TearDownTestSuite() { DestroyJobQueue(); }

    void SetUp() override
    {
        BindingsTest::SetUp();
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, ::Object::Produce<DelayedCallManager>());
        SetDelayedCallClockSource(&ReadFrameClock);
        m_Frame = [] {
            gFrameClock.frameCount += 1;
            GetBackgroundWorker()->ExecuteMainThreadJobs();
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        };
        char pattern[] = "/tmp/server-connection-XXXXXX";
        m_Folder = mkdtemp(pattern);
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        ResetSingletonsForTests();
        MessageFactory::SetScriptAssembly("Game.dll");
        // The request layer as a live behaviour (its HTTP sends run as its coroutines).
        m_ClientObject = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(m_ClientObject, CV_LIT(u"ServerClient"));
        m_ClientObjectHandle = cv::NewStrongHandle(cv::ObjectOf(m_ClientObject));
        StartSession(nullptr, cv::Cast<ServerClient>(m_ClientObject->Internal_AddComponentWithType(
                                  cv::TypeObjectForClass(ServerClient::StaticClass()))));
        m_Account = std::make_unique<GameTests::LoopbackAccountServer>();
        m_Account->SetGameServerAddress(m_Server->Address());
        // The session is granted (a user id and a token, no player yet) unless a test says otherwise.
        m_Server->SetPayload(1001, GrantPayload());
        m_Account->SetAnswer(101, FixtureFile("account-101.json"));
        m_Account->SetAnswer(102, FixtureFile("account-102.json"));
        gFailed.clear();
        gAnswered.clear();
        Shown().texts.clear();
        gReturns.clear();
        gStates.clear();
        gTitle = false;
        gProgress = 2;
        gSlowServer = nullptr;
        SetMessageDialogShower(&RecordDialog);
        SetMessageBoxKeyShower(&RecordKey);
        gKeys.clear();
        ServerErrorHandler::ResetForTests();
        ServerRequestManager::SetReturnToTitleHook(&RecordReturn);
        SceneLoading::SetCurrent(&kScenes);
        GameSessionController::SetProgressSource(&Progress);
        GameSessionController::SetNewPlayerPath(&RecordNewPlayer);
        gNewPlayers = 0;
        m_Manager = ServerRequestManager::GetInstance();
        m_Manager->SetStateChangedHandler(
            cv::Delegate<void(int32_t)>::FromLambda([](int32_t state) { gStates.push_back(state); }));
        ServerSession::get_Instance()->SetLogin(1, CV_LIT(u"device-account"), false);
        m_Manager->login->baseUrl = cv::Str(m_Account->BaseUrl().c_str());
    }
    void TearDown() override
    {
        // The game's own hooks again, for the suites that run after this one.
        InstallUiHooks();
        GameSceneManager::InstallConnectionHooks();
        if (Shown().handle != 0)
            cv::FreeHandle(Shown().handle);
        if (Shown().secondHandle != 0)
            cv::FreeHandle(Shown().secondHandle);
        Shown() = Dialogs();
        StopSession();
        m_Account.reset();
        VexraEngine::Object::DestroyImmediate(m_ClientObject);
        cv::FreeHandle(m_ClientObjectHandle);
        // The stopped routines' records go with their managed handles' finalizers.
        for (int pass = 0; pass < 2; ++pass)
        {
            cv::CollectGarbage();
            cv::RunPendingFinalizers();
        }
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        m_Frame = nullptr;
        ResetSingletonsForTests();
        ServerRequestManager::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // Ticks once after moving the clock on.
    void TickAfter(double seconds)
    {
        gNow = gNow.load() + seconds;
        m_Manager->Tick();
    }
    // The account server's login answer, taken by the login controller on the title scene (where
    // the server list is applied and a game server chosen).
    void AcceptLogin(size_t loginsBefore)
    {
        const bool title = gTitle;
        gTitle = true;
        const bool answered = PumpUntil([&] { return AccountSeen("account 101") > loginsBefore && m_Manager->GetState() != 2; });
        // The title holds the sequence at 3 until the player starts (the title screen's start).
        m_Manager->SetAutoConnect(true);
        gTitle = title;
        ASSERT_TRUE(answered) << LogText();
    }
    size_t AccountSeen(const std::string& line)
    {
        size_t n = 0;
        for (const std::string& seen : m_Account->Seen())
            n += seen == line;
        return n;
    }
    size_t SeenCode(int32_t code)
    {
        size_t n = 0;
        for (const GameTests::SeenFrame& frame : m_Server->Seen())
            n += frame.Int("code") == code;
        return n;
    }
    // The last frame of the code the server read (an empty frame without one).
    GameTests::SeenFrame LastOf(int32_t code)
    {
        GameTests::SeenFrame last;
        for (const GameTests::SeenFrame& frame : m_Server->Seen())
            if (frame.Int("code") == code)
                last = frame;
        return last;
    }
    // Runs the sequence from a reconnect to on-line against the server's answers.
    void Connect()
    {
        const size_t logins = AccountSeen("account 101");
        m_Manager->Reconnect();
        m_Manager->Tick();
        ASSERT_NO_FATAL_FAILURE(AcceptLogin(logins));
        ASSERT_EQ(m_Manager->GetState(), 3);
        m_Manager->Tick();
        ASSERT_TRUE(PumpUntil([&] { return m_Manager->GetState() == 5; })) << LogText();
        m_Manager->Tick();
        ASSERT_EQ(m_Manager->GetState(), 100);
    }
    // A blocking test request the server will not answer, with its failure recorded.
    void SendUnanswered()
    {
        ASSERT_TRUE(ServerCallGate::Send(kTracked, nullptr, true, RecordAnswer(), nullptr, RecordFailure(), nullptr));
    }
    // A code of the table whose answer changes nothing the tests look at.
    static constexpr int32_t kTracked = 1303;
    // A session answer as the 1001 reader leaves it.
    static RequestCallbacks* SessionAnswer(int32_t userId, const char* token, const char* profileText)
    {
        auto* message = cv::New<ServerMessage>();
        message->resultBag = cv::New<ResponseBag>();
        message->resultBag->Set(CV_LIT(WireKeys::grantedUserId), cv::BoxValue<int32_t>(userId));
        message->resultBag->Set(CV_LIT(WireKeys::sessionText), cv::Str(token).Get());
        message->resultBag->Set(CV_LIT(WireKeys::sessionTime), cv::BoxValue<int64_t>(1774746000000));
        message->resultBag->Set(CV_LIT(WireKeys::grantedProfileText), cv::Str(profileText).Get());
        return message;
    }

    std::string SeenTexts()
    {
        std::string all;
        for (const GameTests::SeenFrame& frame : m_Server->Seen())
            all += frame.text + "\n";
        return all;
    }

    // The connection scenario's answers and faults given to both servers.
    void UseConnectionScenario()
    {
        m_Scenario =
            GameTests::LoadScenario(std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/connection.scenario");
        ASSERT_TRUE(m_Scenario.ok) << m_Scenario.error;
        GameTests::ApplyScenario(m_Scenario, *m_Server, m_Account.get());
    }
    GameTests::Scenario m_Scenario;
    ServerRequestManager* m_Manager = nullptr;
    std::string m_Folder;
    std::unique_ptr<GameTests::LoopbackAccountServer> m_Account;
    VexraEngine::GameObject* m_ClientObject = nullptr;
    uint32_t m_ClientObjectHandle = 0;
};

TEST_F(ConnectionTest, TheSequenceRunsFromLoginToOnline)
{
    // The title's sign-in starts the sequence through the account information record.
    Game::AccountInfo::BeginServerSession();
    EXPECT_TRUE(m_Manager->connectionRequired);
    EXPECT_EQ(m_Manager->GetState(), 1);
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 2) << "the login is issued";
    ASSERT_NO_FATAL_FAILURE(AcceptLogin(0));
    EXPECT_EQ(m_Manager->GetState(), 3);
    EXPECT_EQ(ServerSession::get_Instance()->GetServerId(), 1) << "a game server is chosen";
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 4) << "the session request is issued";
    ASSERT_TRUE(PumpUntil([&] { return m_Manager->GetState() == 5; })) << LogText();
    EXPECT_TRUE(m_Manager->connectedOnce);
    EXPECT_EQ(m_Manager->connectionCount, 1);
    EXPECT_FALSE(m_Manager->reconnecting);
    // The same state again calls back but does not connect a second time.
    m_Manager->SetState(5);
    EXPECT_EQ(m_Manager->connectionCount, 1);
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 100);
    EXPECT_EQ(gStates, (std::vector<int32_t>{1, 2, 3, 4, 5, 5})) << "100 is reached without a callback";
    std::vector<int32_t> codes;
    for (const GameTests::SeenFrame& frame : m_Server->Seen())
        codes.push_back(frame.Int("code"));
    EXPECT_EQ(codes, (std::vector<int32_t>{1001})) << "the login goes to the account server";
    EXPECT_EQ(m_Account->Seen(), std::vector<std::string>{"account 101"});
    // The session answer into the session: its token replaces the login's, and the grant names the
    // chosen server, its address, the user id and (here) no player yet.
    ServerSession* stored = ServerSession::get_Instance();
    EXPECT_EQ(Text(stored->GetRecordText()), "session-text-1") << "the session's token is stored";
    EXPECT_EQ(stored->GetRecordTimeMillis(), INT64_C(1774746000000));
    SessionGrantRecord* grant = stored->GetSessionGrant();
    EXPECT_EQ(grant->serverId, 1);
    EXPECT_EQ(Text(grant->serverAddress), m_Server->Address());
    EXPECT_EQ(grant->userId, 4242);
    EXPECT_EQ(Text(grant->profileText), "");
    EXPECT_FALSE(stored->HasAccount()) << "a user id without a profile text is a new player";
    EXPECT_EQ(gNewPlayers, 1) << "the new player's path";
}

// The session request goes to the game server the login chose, and every later request with it
// (also after an account request has switched the request layer to HTTP); an address from the list
// that is not host:port is logged and refused, and nothing is sent.
TEST_F(ConnectionTest, TheSessionAndEveryLaterRequestGoToTheChosenGameServer)
{
    LoopbackGameServer chosen;
    chosen.SetPayload(1001, GrantPayload());
    m_Account->SetAnswer(101, R"({"token":"token-c","maintenance":0,"requiredVersion":"1.0","clientAllowed":1,)"
                              R"("serverList":"[{\"id\":3,\"status\":1,\"address\":\")" +
                                  chosen.Address() + R"(\",\"order\":1}]"})");
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(m_Manager->session->serverId, 3);
    EXPECT_EQ(Text(ServerSession::get_Instance()->GetSessionGrant()->serverAddress), chosen.Address());
    m_Manager->playerStateReady = true;
    m_Manager->session->SendHeartbeat(false, true);
    // An account request in between (the request layer switches to HTTP and back).
    const int32_t completed = m_Client->completedCount;
    ASSERT_TRUE(m_Manager->login->Logout());
    ASSERT_TRUE(PumpUntil([&] { return m_Client->completedCount > completed; })) << LogText();
    m_Manager->session->SendHeartbeat(false, true);
    auto codesOf = [](LoopbackGameServer& server) {
        std::vector<int32_t> codes;
        for (const GameTests::SeenFrame& frame : server.Seen())
            codes.push_back(frame.Int("code"));
        return codes;
    };
    ASSERT_TRUE(PumpUntil([&] { return chosen.Seen().size() >= 3 && m_Client->PendingCount() == 0; })) << LogText();
    EXPECT_EQ(codesOf(chosen), (std::vector<int32_t>{1001, 1105, 1105}));
    EXPECT_TRUE(m_Server->Seen().empty()) << "the configured server hears nothing";

    const std::string longHost(10000, 'x');
    const struct
    {
        std::string address;
        const char* log;
    } refused[] = {
        {"", "Session request: no game server chosen (server 3); not sent"},
        {"127.0.0.1:port", "Session request: the address of game server 3 is not host:port (127.0.0.1:port); not sent"},
        {"127.0.0.1:70000", "Session request: the address of game server 3 is not host:port (127.0.0.1:70000); not sent"},
        {"127.0.0.1", "Session request: the address of game server 3 is not host:port (127.0.0.1); not sent"},
        {"a:1:2", "Session request: the address of game server 3 is not host:port (a:1:2); not sent"},
        {"bad host:1", "Session request: the address of game server 3 is not host:port (bad host:1); not sent"},
        {longHost + ":1", nullptr},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.address.substr(0, 20));
        GameTests::ClearLog();
        m_Manager->session->serverId = 3;
        m_Manager->session->address = cv::Str(c.address.c_str());
        EXPECT_FALSE(m_Manager->session->Connect());
        const std::string logged = c.log != nullptr ? std::string(c.log)
                                                    : "Session request: the address of game server 3 is not host:port (" +
                                                          std::string(64, 'x') + "...); not sent";
        EXPECT_EQ(LogCount(logged), 1u) << LogText();
    }
    EXPECT_EQ(codesOf(chosen).size(), 3u) << "nothing more was sent";
}

// A session that cannot be had (an answer without its user id or its token, a chosen server whose
// address is not host:port) is logged and retried: the sequence waits in 4 for a reconnect, which
// starts it again from the login after the interval, and past the reconnect limit the
// failed-reconnects box leaves for the title; no case waits in 4 for good.
TEST_F(ConnectionTest, AnUnusableSessionIsRetriedAndPastTheLimitEndsInTheFailedReconnectsBox)
{
    std::string grant = FixtureFile("answer-1001.txt");
    auto answerWithout = [&](const std::string& line, const std::string& replacement) {
        std::string text = grant;
        text.replace(text.find(line), line.size(), replacement);
        const GameTests::FixtureResult answer = GameTests::ParseAnswerFixture(text, "answer-1001");
        EXPECT_TRUE(answer.ok) << answer.error;
        return answer.payload;
    };
    auto loginNaming = [](const std::string& address) {
        return R"({"token":"token-c","maintenance":0,"requiredVersion":"1.0","clientAllowed":1,)"
               R"("serverList":"[{\"id\":3,\"status\":1,\"address\":\")" +
               address + R"(\",\"order\":1}]"})";
    };
    const std::string notGranted = "Session answer: not granted (no user id or no token); nothing stored";
    auto badAddress = [](const std::string& address) {
        return "Session request: the address of game server 3 is not host:port (" + address + "); not sent";
    };
    const std::string good = m_Server->Address();
    const struct
    {
        const char* name;
        std::string payload;  // the session answer
        std::string login;    // the account server's login answer
        std::string log;      // the line of each failed try
    } cases[] = {
        {"no user id", answerWithout("int 4242", "int 0"), FixtureFile("account-101.json"), notGranted},
        {"no token", answerWithout("text session-text-1", "text"), FixtureFile("account-101.json"), notGranted},
        {"negative port", GrantPayload(), loginNaming("127.0.0.1:-1"), badAddress("127.0.0.1:-1")},
        {"port past 16 bits", GrantPayload(), loginNaming("127.0.0.1:99999999999"), badAddress("127.0.0.1:99999999999")},
        {"trailing slash", GrantPayload(), loginNaming(good + "/"), badAddress(good + "/")},
    };
    // One try: from a reconnect through the login to the session's failure, which asks for the next.
    auto tryOnce = [&] {
        const size_t logins = AccountSeen("account 101");
        gNow = gNow.load() + 3.5;
        m_Manager->Tick();
        ASSERT_EQ(m_Manager->GetState(), 1);
        m_Manager->Tick();
        ASSERT_NO_FATAL_FAILURE(AcceptLogin(logins));
        ASSERT_EQ(m_Manager->GetState(), 3) << LogText();
        m_Manager->Tick();
        ASSERT_TRUE(PumpUntil([&] { return m_Manager->IsReconnectPending(); })) << LogText();
        EXPECT_EQ(m_Manager->GetState(), 4);
        EXPECT_EQ(ServerSession::get_Instance()->GetUserId(), 0) << "nothing is granted";
        EXPECT_TRUE(Shown().texts.empty());
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameTests::ClearLog();
        Shown().texts.clear();
        gReturns.clear();
        m_Server->SetPayload(1001, c.payload);
        m_Account->SetAnswer(101, c.login);
        m_Manager->SetReconnectPending(true);
        m_Manager->consecutiveReconnects = 0;
        for (size_t attempt = 1; attempt <= 2; ++attempt)
        {
            ASSERT_NO_FATAL_FAILURE(tryOnce());
            EXPECT_EQ(LogCount(c.log), attempt) << LogText();
            EXPECT_EQ(m_Manager->consecutiveReconnects, int32_t(attempt)) << "a retry";
        }
        // The last retry's failure: the box, whose OK returns to the title.
        m_Manager->consecutiveReconnects = m_Manager->reconnectLimit;
        TickAfter(3.5);
        EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.reconnect_failed"});
        EXPECT_EQ(m_Manager->GetState(), 4);
        ASSERT_NE(Shown().lastConfirm, nullptr);
        Shown().lastConfirm->Invoke();
        EXPECT_EQ(gReturns.size(), 1u);
        EXPECT_FALSE(m_Manager->halted);
    }
}

// The granted session is on disk by the time the game acts on it (the new player's path): a
// process stopped there starts again with the account and the token it had, the preference file
// read afresh holding the session's three entries as the store in memory holds them.
std::string gPrefsFolder;
std::vector<std::string> gSessionKeysOnDisk;  // the session's entries the file holds as the memory does
void CompareTheDiskOnTheNewPlayersPath()
{
    ++gNewPlayers;
    const uikit::UserDefaults disk(gPrefsFolder, "com.example.game");
    const uikit::UserDefaults& memory = uikit::UserDefaults::Standard();
    auto endsWith = [](const std::string& key, const std::string& end) {
        return key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0;
    };
    for (const std::string& key : memory.ApplicationKeys())
    {
        if (key != "vexra.server.session" && !endsWith(key, ".server.session.credential") &&
            !endsWith(key, ".server.session.token"))
            continue;
        std::string inMemory, onDisk;
        if (memory.CopyString(key, inMemory) && disk.CopyString(key, onDisk) && onDisk == inMemory)
            gSessionKeysOnDisk.push_back(key);
    }
}

TEST_F(ConnectionTest, TheGrantedSessionIsOnDiskWhenTheGameActsOnIt)
{
    gPrefsFolder = m_Folder;
    gSessionKeysOnDisk.clear();
    GameSessionController::SetNewPlayerPath(&CompareTheDiskOnTheNewPlayersPath);
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(gNewPlayers, 1);
    EXPECT_EQ(gSessionKeysOnDisk.size(), 3u) << ::testing::PrintToString(gSessionKeysOnDisk);
}

// Once the session is granted (its user id known) a player's requests go out: the start-up data
// a new player asks for after the registration is not held back by a flag nobody sets.
TEST_F(ConnectionTest, AGrantedSessionAdmitsThePlayersRequests)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(ServerSession::get_Instance()->GetUserId(), 0);
    ASSERT_FALSE(m_Manager->playerStateReady);
    EXPECT_TRUE(ServerCallGate::Send(kTracked, nullptr, true, RecordAnswer(), nullptr, RecordFailure(), nullptr));
    EXPECT_TRUE(PumpUntil([&] { return SeenCode(kTracked) == 1; })) << LogText();
}

bool gProfileLoaded = false;
bool ProfileLoaded() { return gProfileLoaded; }

TEST_F(ConnectionTest, AGrantedSessionWithAPlayerAsksForTheStartState)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(SeenCode(1102), 0u) << "no player known: the new player's path, no start request";
    const struct
    {
        bool hook;
        bool loaded;
        int32_t kind;
    } cases[] = {{false, false, 1}, {true, false, 1}, {true, true, 3}};
    m_Manager->playerStateReady = true;
    for (const auto& c : cases)
    {
        gProfileLoaded = c.loaded;
        GameSessionController::SetProfileLoadedSource(c.hook ? &ProfileLoaded : nullptr);
        const size_t before = SeenCode(1102);
        m_Manager->session->OnConnected(1, SessionAnswer(77, "session-77", "Aster"));
        ASSERT_TRUE(PumpUntil([&] { return SeenCode(1102) > before; })) << SeenTexts() << LogText();
        EXPECT_EQ(LastOf(1102).Int("mainArg"), c.kind) << c.hook << c.loaded;
        EXPECT_TRUE(ServerSession::get_Instance()->HasAccount());
        EXPECT_EQ(ServerSession::get_Instance()->GetUserId(), 77);
    }
    GameSessionController::SetProfileLoadedSource(nullptr);
    EXPECT_EQ(m_Manager->GetState(), 100) << "a grant outside state 4 moves nothing";
    // Answers that grant nothing (no user id, no token, no values) leave the session as it was.
    const size_t starts = SeenCode(1102);
    for (RequestCallbacks* answer : {SessionAnswer(0, "session-0", "Aster"), SessionAnswer(78, "", "Aster"),
                                     static_cast<RequestCallbacks*>(nullptr)})
        m_Manager->session->OnConnected(1, answer);
    EXPECT_EQ(Text(ServerSession::get_Instance()->GetRecordText()), "session-77");
    EXPECT_EQ(ServerSession::get_Instance()->GetUserId(), 77);
    EXPECT_EQ(LogCount("Session answer: not granted (no user id or no token); nothing stored"), 3u);
    // A grant of a new player (no profile text): no start request.
    m_Manager->session->OnConnected(1, SessionAnswer(79, "session-79", ""));
    EXPECT_FALSE(ServerSession::get_Instance()->HasAccount());
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
    EXPECT_EQ(SeenCode(1102), starts);
}

// A grant naming a player reads the player's stored profile before the start request, as a new
// process finds it (nothing read yet): the screens that follow have its record, and the start
// request tells a loaded player.
TEST_F(ConnectionTest, AGrantNamingAPlayerReadsItsStoredProfileBeforeTheStartRequest)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    GameSceneManager::InstallConnectionHooks();
    UserProfile* profile = UserProfile::get_Instance();
    profile->Reset();
    profile->SetCurrencyA(120);
    profile->Save();
    profile->levelInfo = nullptr;
    const size_t before = SeenCode(1102);
    m_Manager->session->OnConnected(1, SessionAnswer(77, "session-77", "Aster"));
    ASSERT_TRUE(profile->get_IsLoaded());
    EXPECT_EQ(profile->GetCurrencyA(), 120);
    ASSERT_TRUE(PumpUntil([&] { return SeenCode(1102) > before; })) << SeenTexts() << LogText();
    EXPECT_EQ(LastOf(1102).Int("mainArg"), 3) << "the start kind of a loaded player";
}

// A returning player's start asks for the master-data patches after its start request, with the
// set and revision a new player's start-up data names; a grant without a player asks for none
// (the registration's start-up data does).
TEST_F(ConnectionTest, AReturningPlayersStartAsksForTheMasterDataPatchesAsANewPlayersDoes)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    m_Manager->session->OnConnected(1, SessionAnswer(79, "session-79", ""));
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; })) << LogText();
    EXPECT_EQ(SeenCode(1402), 0u) << "a new player's patches come with its registration";

    m_Manager->session->OnConnected(1, SessionAnswer(77, "session-77", "Aster"));
    ASSERT_TRUE(PumpUntil([&] { return SeenCode(1402) == 1; })) << SeenTexts() << LogText();
    const std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2].Int("code"), 1102) << SeenTexts();
    const GameTests::SeenFrame& patches = seen.back();
    ASSERT_EQ(patches.Int("code"), 1402) << SeenTexts();
    EXPECT_EQ(patches.Int("leadNumber"), 1);
    EXPECT_EQ(patches.fields.count("firstText") ? patches.fields.at("firstText") : "", Text(CV_LIT(GameSessionController::kMasterPatchSet)));
    EXPECT_EQ(patches.Int("secondText"), GameSessionController::kMasterPatchRevision);
}

TextDownload* gDownload = nullptr;
std::string gDownloadUrl;
TextDownload* StartDownload(cv::Str url)
{
    gDownloadUrl = Text(url);
    return gDownload;
}

TEST_F(ConnectionTest, TextDownloadsCompleteOrFailWithTheirCodes)
{
    ServerRequestManager::SetTextDownloadStarter(&StartDownload);
    std::vector<std::string> heard;
    auto* onText = TrackerText::FromLambda([&](cv::Str text) { heard.push_back("text " + Text(text)); });
    auto* onFail = TrackerError::FromLambda(
        [&](int32_t code, cv::Str text) { heard.push_back(std::to_string(code) + " " + Text(text)); });
    LoginController* login = m_Manager->login;
    // No account-server address: the download waits, then fails with 2009 past 10 s.
    login->baseUrl = cv::EmptyString();
    ASSERT_TRUE(m_Manager->FetchText(CV_LIT(u"terms"), onText, onFail));
    EXPECT_FALSE(m_Manager->FetchText(CV_LIT(u"other"), onText, onFail)) << "one download at a time";
    TickAfter(9.5);
    EXPECT_TRUE(heard.empty());
    TickAfter(1.0);
    EXPECT_EQ(heard, std::vector<std::string>{"2009 no account server address"});
    EXPECT_FALSE(m_Manager->FetchText(cv::EmptyString(), onText, onFail)) << "an empty key";

    // The address arrives while waiting; a download that never ends fails with 2007.
    const struct
    {
        bool finish;
        const char* error;
        double after;
        std::string expected;
    } cases[] = {
        {true, "", 0.1, "text body"},
        {true, "404 Not Found", 0.1, "2008 the download failed"},  // an error is never a text
        {false, "", 30.5, "2007 the download did not end in time"},
    };
    for (const auto& c : cases)
    {
        heard.clear();
        gDownload = cv::New<TextDownload>();
        login->baseUrl = cv::EmptyString();
        ASSERT_TRUE(m_Manager->FetchText(CV_LIT(u"terms"), onText, onFail));
        login->baseUrl = CV_LIT(u"http://127.0.0.1:9/account");
        TickAfter(0.1);
        EXPECT_EQ(gDownloadUrl.rfind("http://127.0.0.1:9/account/text/terms?t=", 0), 0u) << gDownloadUrl;
        gDownload->finished = c.finish;
        gDownload->error = cv::Str(c.error);
        gDownload->text = CV_LIT(u"body");
        m_Manager->halted = true;  // the download goes on behind the connection-lost dialog
        TickAfter(c.after);
        m_Manager->halted = false;
        EXPECT_EQ(heard, std::vector<std::string>{c.expected}) << c.expected;
    }
    // A starter that gives nothing fails at once with 2007.
    heard.clear();
    gDownload = nullptr;
    ASSERT_TRUE(m_Manager->FetchText(CV_LIT(u"terms"), onText, onFail));
    EXPECT_EQ(heard, std::vector<std::string>{"2007 the download could not start"});
    ServerRequestManager::SetTextDownloadStarter(nullptr);
}

TEST_F(ConnectionTest, TheTickRoutineTicksEveryTenthOfASecondUntilStopped)
{
    m_Manager->Reconnect();
    m_Manager->ticking = true;
    cv::Coroutine routine = m_Manager->TickRoutine();
    cv::CoroutineEnumerator* steps = routine.Enumerator();
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(m_Manager->GetState(), 2) << "the first step ticks: the login is issued";
    auto* wait = cv::As<VexraEngine::WaitForSeconds>(steps->get_Current());
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->delay, 0.1f);
    // Each step also keeps the play time (progress 2 here, connected before): the first step
    // of six steps starts the count, the five after it add 0.1 s each.
    m_Manager->connectedOnce = true;
    for (int i = 0; i < 6; ++i)
    {
        gNow = gNow.load() + 0.1;
        ASSERT_TRUE(steps->MoveNext());
    }
    EXPECT_NEAR(m_Manager->session->playTime, 0.5, 1e-6);
    m_Manager->StopTicking();
    EXPECT_FALSE(steps->MoveNext()) << "stopped: the routine ends";
    m_Manager->ticking = true;
    EXPECT_FALSE(m_Manager->StartTicking()) << "one routine at a time";
    m_Manager->StopTicking();
}

TEST_F(ConnectionTest, AnswersOutsideTheirStateMoveNothing)
{
    // No account stored: state 1 waits.
    ServerSession::get_Instance()->SetLogin(0, CV_LIT(u""), false);
    m_Manager->Reconnect();
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 1);
    // A login answer outside state 2 and a session answer outside state 4.
    m_Manager->login->OnLogin(1, nullptr);
    EXPECT_EQ(m_Manager->GetState(), 1);
    m_Manager->SetState(2);
    m_Manager->session->OnConnected(1, SessionAnswer(5, "session-5", ""));
    EXPECT_EQ(m_Manager->GetState(), 2);
    EXPECT_EQ(m_Manager->session->connectStage, 3) << "the session is stored all the same";
    EXPECT_EQ(Text(ServerSession::get_Instance()->GetRecordText()), "session-5");
    // State 3 waits for a chosen game server.
    m_Manager->SetState(3);
    ServerSession::get_Instance()->SetServerId(0);
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 3);
}

// An HTTP answer that is complete before the send returns is still handed out on a later frame,
// never from inside the send: the caller has not finished its own step yet (the manager moves to 2
// only after issuing the login, so a login answer taken inside the send came in state 1, was
// dropped as outside its state, and left the sequence waiting in 2 for good).
TEST_F(ConnectionTest, AnAnswerReadyWithinTheSendArrivesOnALaterFrame)
{
    gSlowServer = m_Account.get();
    SceneLoading::SetCurrent(&kSlowScenes);
    // The request layer alone.
    gSeenBefore = m_Account->Seen().size();
    const cv::Str address((m_Account->BaseUrl() + "/api").c_str());
    ASSERT_TRUE(m_Client->SendHttpTo(address, 101, cv::New<ParamBag>(), true, RecordAnswer(), nullptr, RecordFailure(), nullptr));
    EXPECT_TRUE(gAnswered.empty()) << "the answer was handed out inside the send";
    ASSERT_TRUE(PumpUntil([] { return !gAnswered.empty() || !gFailed.empty(); })) << LogText();
    EXPECT_EQ(gAnswered.size(), 1u);
    EXPECT_TRUE(gFailed.empty());
    // The connection sequence: the login answer moves it on.
    const size_t logins = AccountSeen("account 101");
    gSeenBefore = m_Account->Seen().size();
    m_Manager->Reconnect();
    m_Manager->Tick();
    EXPECT_EQ(m_Manager->GetState(), 2) << "login issued";
    ASSERT_NO_FATAL_FAILURE(AcceptLogin(logins));
    EXPECT_EQ(m_Manager->GetState(), 3);
    gSlowServer = nullptr;
}

TEST_F(ConnectionTest, TheGuardedSendRules)
{
    // Codes below 1100 go out even while reconnecting and with no session.
    m_Manager->reconnecting = true;
    EXPECT_TRUE(m_Manager->Send(1001, nullptr, false, RecordAnswer(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !gAnswered.empty(); })) << LogText();
    // Blocked before the first connection: refused, but a tracked record stays for the resend.
    m_Manager->reconnecting = false;
    m_Manager->playerStateReady = true;
    m_Manager->connectionRequired = true;
    EXPECT_TRUE(m_Manager->IsBlocked());
    EXPECT_FALSE(m_Manager->Send(kTracked, nullptr, true, RecordAnswer(), nullptr, nullptr, nullptr));
    EXPECT_EQ(m_Client->PendingCount(), 1);
    EXPECT_FALSE(m_Manager->ResendPending());
    EXPECT_FALSE(m_Manager->IsReconnectPending());
    // Once connected a reconnect under way refuses and asks for a reconnect.
    m_Manager->connectedOnce = true;
    m_Manager->reconnecting = true;
    EXPECT_FALSE(m_Manager->Send(kTracked, nullptr, true, RecordAnswer(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(m_Manager->IsReconnectPending());
    // The account kind 100 is never blocked.
    m_Manager->connectedOnce = false;
    ServerSession::get_Instance()->SetLogin(100, CV_LIT(u"x"), false);
    EXPECT_FALSE(m_Manager->IsBlocked());
}

TEST_F(ConnectionTest, TheWatchdogAsksForReconnectsThenDropsEveryRequestWithItsFailure)
{
    const struct
    {
        const char* name;
        bool title;
        int32_t environment;
        bool halts;
        std::vector<bool> returns;
    } cases[] = {
        {"in the game", false, 1, true, {}},
        {"restricted environment: OK returns to the title", false, 501, true, {false}},
        {"on the title scene: no dialog", true, 1, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->Reset();
        gFailed.clear();
        Shown().texts.clear();
        gReturns.clear();
        gTitle = c.title;
        ASSERT_TRUE(m_Manager->SetEnvironment(c.environment));
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_Manager->playerStateReady = true;
        m_Server->SetMode(LoopbackGameServer::Mode::Drop);
        SendUnanswered();
        SendUnanswered();
        ASSERT_EQ(m_Client->PendingCount(), 2);
        ASSERT_GE(m_Client->loadingHolds, 1);
        m_Manager->Tick();  // arms the watchdog
        EXPECT_TRUE(m_Manager->watchdogArmed);
        const int32_t attemptsBefore = m_Manager->reconnectAttempts;
        for (int32_t timeout = 1; timeout <= m_Manager->requestRetryLimit; ++timeout)
        {
            TickAfter(10.5);
            EXPECT_EQ(m_Manager->watchdogTimeouts, timeout);
            EXPECT_EQ(m_Client->PendingCount(), 2) << "kept while within the limit";
        }
        EXPECT_GT(m_Manager->reconnectAttempts, attemptsBefore) << "time-outs schedule reconnects";
        EXPECT_TRUE(gFailed.empty());
        TickAfter(10.5);
        EXPECT_EQ(m_Client->PendingCount(), 0);
        EXPECT_EQ(m_Client->loadingHolds, 0);
        EXPECT_EQ(m_Manager->watchdogTimeouts, 0);
        EXPECT_EQ(gFailed, (std::vector<int32_t>{102, 102})) << "every waiting caller hears the time-out";
        EXPECT_EQ(LogCount("Server connection lost: 2 outstanding requests dropped"), 1u) << LogText();
        EXPECT_EQ(m_Manager->halted, c.halts);
        EXPECT_EQ(Shown().texts.size(), c.halts ? 1u : 0u);
        if (c.halts)
        {
            const int32_t state = m_Manager->GetState();
            TickAfter(10.5);
            EXPECT_EQ(m_Manager->GetState(), state) << "a halted manager does nothing";
            ASSERT_NE(Shown().lastConfirm, nullptr);
            Shown().lastConfirm->Invoke();
            EXPECT_FALSE(m_Manager->halted);
        }
        EXPECT_EQ(gReturns, c.returns);
        m_Server->SetMode(LoopbackGameServer::Mode::Answer);
        GameTests::ClearLog();
    }
}

TEST_F(ConnectionTest, ATrackedRequestThatTimesOutIsHeardOnceWhateverComesOfItsResends)
{
    const struct
    {
        const char* name;
        bool answersTheResend;
    } cases[] = {
        {"the server stays silent: the failure once, when the watchdog gives up", false},
        {"the resend is answered: the answer alone", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->Reset();
        gFailed.clear();
        gAnswered.clear();
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_Manager->playerStateReady = true;
        m_Server->SetMode(LoopbackGameServer::Mode::Drop);
        SendUnanswered();
        m_Manager->Tick();  // arms the watchdog
        if (c.answersTheResend)
            m_Server->SetMode(LoopbackGameServer::Mode::Answer);
        // The socket's own time-out: the request stays in the table and goes out again.
        gNow = gNow.load() + 10.5;
        m_Client->Update();
        EXPECT_EQ(m_Client->PendingCount(), 1);
        EXPECT_TRUE(gFailed.empty()) << "a time-out that is sent again is no outcome yet";
        if (c.answersTheResend)
        {
            ASSERT_TRUE(PumpUntil([] { return !gAnswered.empty(); })) << LogText();
            EXPECT_EQ(m_Client->PendingCount(), 0);
        }
        else
            for (int32_t timeout = 1; timeout <= m_Manager->requestRetryLimit + 1; ++timeout)
            {
                TickAfter(10.5);
                m_Client->Update();
            }
        EXPECT_EQ(gFailed, c.answersTheResend ? std::vector<int32_t>{} : std::vector<int32_t>{102});
        EXPECT_EQ(gAnswered.size(), c.answersTheResend ? 1u : 0u);
        m_Server->SetMode(LoopbackGameServer::Mode::Answer);
        if (m_Manager->halted && Shown().lastConfirm != nullptr)
            Shown().lastConfirm->Invoke();
        GameTests::ClearLog();
    }
}

// The connection's own boxes show the language table's text of their keys, never the key itself
// (the override stands in for the bundle's table here).
TEST_F(ConnectionTest, TheFailedReconnectsBoxShowsItsTextNotItsKey)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    Game::Localization::SetOverride(CV_LIT(u"server.reconnect_failed"), CV_LIT(u"The server cannot be reached."));
    m_Manager->consecutiveReconnects = m_Manager->reconnectLimit;
    m_Manager->SetState(2);
    m_Manager->SetReconnectPending(true);
    TickAfter(3.5);
    Game::Localization::ClearOverrides();
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"The server cannot be reached."});
    ASSERT_NE(Shown().lastConfirm, nullptr) << "its OK leaves for the title";
}

// Past the reconnect limit the failed-reconnects box is the last word: while it waits no attempt
// restarts the sequence (so no failure brings another box), and its OK returns to the title.
TEST_F(ConnectionTest, PastTheReconnectLimitNothingRetriesWhileTheBoxWaitsAndItsOkReturnsToTheTitle)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    static int32_t returns = 0;
    returns = 0;
    ServerRequestManager::SetReturnToTitleHook([](bool) { ++returns; });
    m_Manager->consecutiveReconnects = m_Manager->reconnectLimit;
    m_Manager->SetState(2);
    m_Manager->SetReconnectPending(true);
    TickAfter(3.5);
    ASSERT_EQ(Shown().texts.size(), 1u);
    const int32_t attempts = m_Manager->reconnectAttempts;
    for (int32_t failure = 0; failure < 5; ++failure)
    {
        m_Manager->SetReconnectPending(true);  // as each failed request asks
        TickAfter(3.5);
    }
    EXPECT_EQ(m_Manager->reconnectAttempts, attempts);
    EXPECT_EQ(m_Manager->GetState(), 2);
    EXPECT_EQ(Shown().texts.size(), 1u);
    EXPECT_EQ(returns, 0);
    ASSERT_NE(Shown().lastConfirm, nullptr);
    Shown().lastConfirm->Invoke();
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(m_Manager->halted);
    ServerRequestManager::SetReturnToTitleHook(&GameSceneManager::ReturnToTitle);
}

TEST_F(ConnectionTest, ReconnectsKeepTheirIntervalResetTheNetworkAndGiveUpPastTheLimit)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(m_Client->IsConnected());
    // Within the interval nothing restarts.
    m_Manager->SetReconnectPending(true);
    m_Manager->Reconnect();
    EXPECT_EQ(m_Manager->GetState(), 100);
    EXPECT_TRUE(m_Manager->reconnecting);
    for (int32_t attempt = 1; attempt <= m_Manager->reconnectLimit; ++attempt)
    {
        gNow = gNow.load() + 3.5;
        m_Manager->SetState(100);
        m_Manager->SetReconnectPending(true);
        gNow = gNow.load() + 3.5;
        m_Manager->Tick();
        EXPECT_EQ(m_Manager->GetState(), 1) << "attempt " << attempt;
        EXPECT_EQ(m_Manager->consecutiveReconnects, attempt);
        if (attempt == 5)
        {
            EXPECT_FALSE(m_Client->IsConnected()) << "the fifth attempt resets the network";
        }
    }
    EXPECT_TRUE(Shown().texts.empty());
    m_Manager->SetState(2);
    m_Manager->SetReconnectPending(true);
    TickAfter(3.5);
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.reconnect_failed"});
    EXPECT_EQ(m_Manager->consecutiveReconnects, 0);
    EXPECT_EQ(m_Manager->GetState(), 2) << "the state stays";
}

TEST_F(ConnectionTest, TheTunablesComeFromTheParameterTable)
{
    ModelTable* table = ModelTable::get_Instance();
    table->Set(cv::Str("reconnectIntervalSeconds"), cv::Str("4"));
    table->Set(cv::Str("requestTimeoutSeconds"), cv::Str("12"));
    table->Set(cv::Str("pendingRequestLimit"), cv::Str("100"));
    table->Set(cv::Str("reconnectLimit"), cv::Str("7"));
    table->Set(cv::Str("requestRetryLimit"), cv::Str("2"));
    m_Manager->LoadTunables();
    EXPECT_EQ(m_Manager->reconnectIntervalSeconds, 4);
    EXPECT_EQ(m_Manager->requestTimeoutSeconds, 12);
    EXPECT_EQ(m_Manager->pendingLimit, 100);
    EXPECT_EQ(m_Manager->reconnectLimit, 7);
    EXPECT_EQ(m_Manager->requestRetryLimit, 2);
    // Absent names give the defaults.
    table->Clear();
    m_Manager->LoadTunables();
    EXPECT_EQ(m_Manager->reconnectIntervalSeconds, 3);
    EXPECT_EQ(m_Manager->requestTimeoutSeconds, 10);
    EXPECT_EQ(m_Manager->pendingLimit, 10);
    EXPECT_EQ(m_Manager->reconnectLimit, 10);
    EXPECT_EQ(m_Manager->requestRetryLimit, 5);
}

TEST_F(ConnectionTest, EnvironmentsByNumberAndName)
{
    EXPECT_TRUE(m_Manager->SetEnvironmentByName(CV_LIT(u"review-closed")));
    EXPECT_EQ(m_Manager->environment, 501);
    EXPECT_FALSE(m_Manager->IsUnrestricted());
    m_Manager->restrictionLifted = 1;
    EXPECT_TRUE(m_Manager->IsUnrestricted());
    // Unknown names and numbers are refused and change nothing.
    EXPECT_FALSE(m_Manager->SetEnvironmentByName(CV_LIT(u"nowhere")));
    EXPECT_FALSE(m_Manager->SetEnvironment(77));
    EXPECT_EQ(m_Manager->environment, 501);
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(ServerRequestManager::EnvironmentName(77)));
    EXPECT_EQ(ServerRequestManager::EnvironmentFromName(cv::Str()), 0);
}

TEST_F(ConnectionTest, ClientVersionsCompareByDottedComponents)
{
    const struct
    {
        const char* a;
        const char* b;
        int32_t order;
    } ordered[] = {
        {"1.10", "1.9.9", 1},  // joined digits would give 110 < 199
        {"2", "2.0", 0},
        {"2.0.0", "2", 0},
        {"1.2.3", "1.2.4", -1},
        {"10.0", "9.99.99", 1},
        {"0.0.1", "0.0.1", 0},
    };
    for (const auto& c : ordered)
    {
        int32_t order = 99;
        ASSERT_TRUE(LoginController::CompareVersions(cv::Str(c.a), cv::Str(c.b), &order)) << c.a << " " << c.b;
        EXPECT_EQ(order, c.order) << c.a << " vs " << c.b;
    }
    EXPECT_FALSE(LoginController::IsClientTooOld(CV_LIT(u"1.10"), CV_LIT(u"1.9.9")));
    EXPECT_TRUE(LoginController::IsClientTooOld(CV_LIT(u"1.9"), CV_LIT(u"1.10")));

    const std::string dots(10000, '.');
    const std::string manyParts = "1.2.3.4.5.6.7.8.9";
    const char* refused[] = {"", "1..2", "1.", ".1", "1.a", "1234567890", "-1", dots.c_str(), manyParts.c_str()};
    for (const char* text : refused)
    {
        int32_t order = 99;
        EXPECT_FALSE(LoginController::CompareVersions(cv::Str(text), CV_LIT(u"1.0"), &order)) << text;
        EXPECT_FALSE(LoginController::IsClientTooOld(cv::Str(text), CV_LIT(u"1.0"))) << "a refused text is not too old";
    }
    int32_t order = 0;
    EXPECT_FALSE(LoginController::CompareVersions(cv::Str(), CV_LIT(u"1.0"), &order));
}

TEST_F(ConnectionTest, PlayTimeGrowsAtMostASecondPerStepAndSendsHeartbeatsAndLogs)
{
    GameSessionController* session = m_Manager->session;
    // Below progress 2 nothing is counted.
    gProgress = 1;
    for (int i = 0; i < 5; ++i)
    {
        gNow = gNow.load() + 1.0;
        session->UpdatePlayTime();
    }
    EXPECT_EQ(session->GetPlayTimeSeconds(), 0);
    gProgress = 2;
    session->UpdatePlayTime();  // the first step only starts the clock
    gNow = gNow.load() + 5.0;
    session->UpdatePlayTime();
    EXPECT_EQ(session->GetPlayTimeSeconds(), 1) << "a frame gap of 5 s adds 1 s";

    // Not ready: heartbeats every 30 s of play time, no play-time log.
    std::vector<int32_t> beatsAt;
    int32_t beats = session->heartbeatCount;
    while (session->GetPlayTimeSeconds() < 95)
    {
        gNow = gNow.load() + 0.25;
        session->UpdatePlayTime();
        if (session->heartbeatCount != beats)
        {
            beats = session->heartbeatCount;
            beatsAt.push_back(session->GetPlayTimeSeconds());
        }
    }
    EXPECT_EQ(beatsAt, (std::vector<int32_t>{30, 60, 90}));

    // The three tracked heartbeats waited for the connection and go out with its resend.
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Answered too, before the clock jumps: one still waiting for its answer then is due again
    // and goes out a second time.
    ASSERT_TRUE(PumpUntil([&] { return SeenCode(1105) == 3 && m_Client->PendingCount() == 0; })) << SeenTexts();
    const size_t before = m_Server->Seen().size();
    // Ready and on-line: one heartbeat at 60 s (the ready period) and a log at the minute.
    session->Reset();
    m_Manager->playerStateReady = true;
    ServerSession::get_Instance()->SetPlayerId(7);
    session->UpdatePlayTime();
    for (int i = 0; i < 60; ++i)
    {
        gNow = gNow.load() + 1.0;
        session->UpdatePlayTime();
    }
    ASSERT_TRUE(PumpUntil([&] { return m_Server->Seen().size() >= before + 2; })) << LogText();
    std::vector<std::string> sent;
    const std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
    for (size_t i = before; i < seen.size(); ++i)
    {
        const GameTests::SeenFrame& frame = seen[i];
        if (frame.Int("code") == 1105)
            sent.push_back("1105 " + frame.fields.at("mainArg"));
        else if (frame.Int("code") == 1302)
            sent.push_back("1302 " + frame.fields.at("leadNumber") + " " + frame.fields.at("firstText") + " " +
                           frame.fields.at("secondText"));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"1105 1", "1302 2 1 1"}));
}

TEST_F(ConnectionTest, TheErrorHandlerReactsByErrorGroup)
{
    const struct
    {
        int32_t requestCode;
        int32_t code;
        bool blocked;  // before the first connection, with an account kind that is not 100
        std::vector<std::string> dialogs;
        std::vector<std::string> keys;
        int32_t counted;
        bool reconnect;
    } cases[] = {
        {1303, 10092, false, {}, {}, 0, false},
        {1303, 10003, false, {}, {}, 0, false},  // left to the request's own callback
        {1303, 10003, true, {"server.session_error"}, {}, 0, false},
        {1303, 10007, false, {"server.session_error"}, {"server.error.10007"}, 0, false},
        {101, 102, false, {}, {"server.error.102"}, 0, true},
        {1303, 10000, false, {}, {"server.error.10000"}, 0, false},
        {1303, 10016, false, {}, {"server.error.10016"}, 0, false},
        {1303, 10015, false, {}, {"server.error.10015"}, 1, false},
        {1105, 1003, false, {}, {"server.error.1003"}, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.requestCode) + " failing with " + std::to_string(c.code));
        Shown().texts.clear();
        gKeys.clear();
        ServerErrorHandler::ResetForTests();
        m_Manager->SetReconnectPending(false);
        m_Manager->connectionRequired = c.blocked;
        m_Manager->connectedOnce = !c.blocked;
        auto* request = cv::New<ServerRequest>();
        request->requestCode = c.requestCode;
        ServerErrorHandler::OnError(request, c.code, cv::EmptyString());
        EXPECT_EQ(Shown().texts, c.dialogs);
        EXPECT_EQ(gKeys, c.keys);
        EXPECT_EQ(ServerErrorHandler::CountedErrors(), c.counted);
        EXPECT_EQ(m_Manager->IsReconnectPending(), c.reconnect);
    }
    // Installed as the request layer's listener it runs before the request's own callback, and the
    // counted errors reaching the limit while logged in reset the session and go to the title.
    ServerErrorHandler::ResetForTests();
    ModelTable::get_Instance()->Set(cv::Str("errorCountLimit"), cv::Str("2"));
    ServerSession::get_Instance()->SetPlayerId(9);
    ServerErrorHandler::Install(m_Client);
    auto* request = cv::New<ServerRequest>();
    request->requestCode = 1303;
    m_Client->OnError(request, 10015, cv::EmptyString());
    EXPECT_TRUE(gReturns.empty());
    m_Client->OnError(request, 10018, cv::EmptyString());
    EXPECT_EQ(gReturns, std::vector<bool>{false});
    EXPECT_EQ(ServerSession::get_Instance()->GetAccountKind(), 0) << "the session was reset";
}

TEST_F(ConnectionTest, TheParameterStoreSendsSynchronisedWritesOnlyWhenReady)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    ParameterStore* store = ParameterStore::get_Instance();
    auto* fixed = cv::New<ParameterEntry>();
    fixed->key = CV_LIT(u"fixed");
    fixed->value = CV_LIT(u"1");
    fixed->writable = 0;
    store->Put(fixed);

    // Not ready: a missing name is added and nothing is sent.
    ServerSession::get_Instance()->SetPlayerId(0);
    EXPECT_EQ(Text(ParameterStore::GetChecked(CV_LIT(u"quiet"), cv::BoxValue<int32_t>(4))), "4");
    EXPECT_TRUE(ParameterStore::Has(CV_LIT(u"quiet")));
    // Ready: a non-writable entry refuses, a missing name is added and sent once.
    ServerSession::get_Instance()->SetPlayerId(7);
    EXPECT_FALSE(ParameterStore::SetChecked(CV_LIT(u"fixed"), cv::BoxValue<int32_t>(2)));
    EXPECT_EQ(Text(fixed->value), "1");
    EXPECT_EQ(Text(ParameterStore::GetChecked(CV_LIT(u"tutorial"), cv::BoxValue<int32_t>(3))), "3");
    ParameterEntry* added = nullptr;
    ASSERT_TRUE(store->entries->TryGetValue(CV_LIT(u"tutorial"), added));
    EXPECT_EQ(added->writable, 1);
    EXPECT_EQ(Text(ParameterStore::GetChecked(CV_LIT(u"tutorial"), cv::BoxValue<int32_t>(5))), "3") << "stored once";
    // Empty names are refused by every form.
    EXPECT_FALSE(ParameterStore::SetChecked(CV_LIT(u""), cv::BoxValue<int32_t>(1)));
    EXPECT_EQ(Text(ParameterStore::GetChecked(CV_LIT(u""), cv::BoxValue<int32_t>(6))), "6");
    EXPECT_FALSE(ParameterStore::Has(CV_LIT(u"")));
    // An unsynchronised write changes even the fixed entry.
    EXPECT_TRUE(ParameterStore::Set(CV_LIT(u"fixed"), cv::BoxValue<int32_t>(2)));
    EXPECT_EQ(Text(fixed->value), "2");

    ASSERT_TRUE(PumpUntil([&] { return SeenCode(1319) >= 1; })) << LogText();
    std::vector<std::string> synced;
    for (const GameTests::SeenFrame& frame : m_Server->Seen())
        if (frame.Int("code") == 1319)
            synced.push_back(frame.text.substr(frame.text.find("code=")));
    ASSERT_EQ(synced.size(), 1u) << SeenTexts();
    EXPECT_EQ(synced[0].substr(0, synced[0].find("&sig=")), "code=1319&leadNumber=0&pickA=tutorial&pickB=3");
}

TEST_F(ConnectionTest, TheStoredAccountKeepsItsTokenInTheEncryptedStore)
{
    ServerSession* session = ServerSession::get_Instance();
    session->SetLogin(2, CV_LIT(u"credential-text-1"), false);
    session->record->recordText = CV_LIT(u"token-text-1");
    session->record->accountState = 3;
    session->Save();
    VexraEngine::PlayerPrefs::Save();
    const std::string plain = Text(VexraEngine::PlayerPrefs::GetString(CV_LIT(ServerSession::kPrefsKey), cv::EmptyString()));
    EXPECT_EQ(plain.find("token-text-1"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("credential-text-1"), std::string::npos) << plain;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("token-text-1"), std::string::npos) << entry.path();
    }
    // A new start reads the whole account back.
    ResetSingletonsForTests();
    session = ServerSession::get_Instance();
    EXPECT_EQ(session->GetAccountKind(), 2);
    EXPECT_EQ(session->GetAccountState(), 3);
    EXPECT_EQ(Text(session->GetLoginId()), "credential-text-1");
    EXPECT_EQ(Text(session->GetRecordText()), "token-text-1");
    // An account text that is not JSON starts a fresh account of kind 0, every start.
    VexraEngine::PlayerPrefs::SetString(CV_LIT(ServerSession::kPrefsKey), CV_LIT(u"{not json"));
    for (int start = 0; start < 2; ++start)
    {
        ResetSingletonsForTests();
        EXPECT_EQ(ServerSession::get_Instance()->GetAccountKind(), 0);
    }
}

TEST_F(ConnectionTest, TheLocalDictionaryStartsEmptyFromAnythingButAnObject)
{
    PrefsDictionary::Set(CV_LIT(u"tab"), cv::BoxValue<int32_t>(2), true);
    ResetSingletonsForTests();
    EXPECT_EQ(Text(PrefsDictionary::Get(CV_LIT(u"tab"), cv::BoxValue<int32_t>(0), false)), "2");
    EXPECT_TRUE(PrefsDictionary::get_Instance()->built);
    const char* stored[] = {"[1,2]", "\"text\"", "{broken", "42"};
    for (const char* text : stored)
    {
        SCOPED_TRACE(text);
        VexraEngine::PlayerPrefs::SetString(CV_LIT(PrefsDictionary::kPrefsKey), cv::Str(text));
        ResetSingletonsForTests();
        EXPECT_FALSE(PrefsDictionary::Has(CV_LIT(u"tab")));
        EXPECT_FALSE(PrefsDictionary::get_Instance()->built);
        PrefsDictionary::Set(CV_LIT(u"tab"), cv::BoxValue<int32_t>(5), false);
        EXPECT_EQ(Text(PrefsDictionary::Get(CV_LIT(u"tab"), cv::BoxValue<int32_t>(0), false)), "5");
    }
    PrefsDictionary::Set(CV_LIT(u""), cv::BoxValue<int32_t>(1), false);
    EXPECT_FALSE(PrefsDictionary::Has(CV_LIT(u"")));
}

LoginAnswer* Answer(const char* serverList)
{
    auto* answer = cv::New<LoginAnswer>();
    answer->token = CV_LIT(u"token-7");
    answer->tokenTimeMillis = 1774746000000;
    answer->serverList = cv::Str(serverList);
    answer->requiredVersion = CV_LIT(u"1.9.9");
    return answer;
}

std::vector<int32_t> ServerIds(LoginController* login)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < login->servers->get_Count(); ++i)
        ids.push_back(login->servers->get_Item(i)->id);
    return ids;
}

constexpr const char* kThreeServers =
    R"([{"id":5,"status":1,"order":3},{"id":7,"status":9,"order":1},{"id":8,"status":0,"order":0}])";

TEST_F(ConnectionTest, TheLoginAnswerIsCheckedInOrder)
{
    gTitle = true;
    LoginController* login = m_Manager->login;
    login->clientVersion = CV_LIT(u"1.10");
    const auto start = [&] {
        Shown().texts.clear();
        gKeys.clear();
        m_Manager->SetState(2);
        ServerSession::get_Instance()->record->recordText = cv::EmptyString();
    };
    // Maintenance shows its box only: no version check, no server list, no token.
    start();
    LoginAnswer* maintenance = Answer(kThreeServers);
    maintenance->maintenance = 1;
    maintenance->maintenanceText = CV_LIT(u"back at noon");
    maintenance->requiredVersion = CV_LIT(u"9.0");
    EXPECT_FALSE(login->AcceptLogin(maintenance));
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"back at noon"});
    EXPECT_TRUE(gKeys.empty());
    EXPECT_EQ(m_Manager->GetState(), 2);
    EXPECT_EQ(Text(ServerSession::get_Instance()->GetRecordText()), "");
    // A client older than the required version stops at the update box; 1.10 is newer than 1.9.9.
    start();
    LoginAnswer* old = Answer(kThreeServers);
    old->requiredVersion = CV_LIT(u"1.11");
    EXPECT_FALSE(login->AcceptLogin(old));
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.update_required"});
    EXPECT_EQ(m_Manager->GetState(), 2);
    // A refused notice stops with the error exit; with the restriction lifted it is shown and the
    // login goes on.
    start();
    LoginAnswer* notice = Answer(kThreeServers);
    notice->clientAllowed = 0;
    EXPECT_FALSE(login->AcceptLogin(notice));
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.notice_default"});
    // An empty list: the no-server box, no token, the state stays.
    start();
    EXPECT_FALSE(login->AcceptLogin(Answer("[]")));
    EXPECT_EQ(gKeys, std::vector<std::string>{"server.no_server"});
    EXPECT_EQ(m_Manager->GetState(), 2);
    // Accepted: the token stored (in the encrypted store) and the state moves on.
    start();
    EXPECT_TRUE(login->AcceptLogin(Answer(kThreeServers)));
    EXPECT_TRUE(Shown().texts.empty());
    EXPECT_EQ(m_Manager->GetState(), 3);
    EXPECT_EQ(Text(ServerSession::get_Instance()->GetRecordText()), "token-7");
    EXPECT_EQ(Text(SecurePrefs::GetString(CV_LIT(ServerSession::kTokenKey))), "token-7");
}

TEST_F(ConnectionTest, TheVersionDocumentIsReadWholeOrNotAtAll)
{
    LoginController* login = m_Manager->login;
    login->clientVersion = CV_LIT(u"1.10");
    login->baseUrl = CV_LIT(u"http://127.0.0.1:1/account");
    EXPECT_EQ(Text(login->GetRequiredVersion()), "1.0.0") << "the built-in version before the document";
    const std::string tooLong(LoginController::kMaxVersionDocument + 1, ' ');
    const char* refused[] = {
        "",
        "not json",
        "[1,2]",
        R"({"required_version":"1.0","latest_version":"1.0","notice":"","notice_extra":"","environment":""})",
        R"({"required_version":1,"latest_version":"1.0","notice":"","notice_extra":"","environment":"","address":""})",
        tooLong.c_str(),
    };
    for (const char* text : refused)
    {
        Shown().texts.clear();
        EXPECT_FALSE(login->OnVersionInfo(cv::Str(text))) << text;
        EXPECT_EQ(login->versionState, 0) << text;
        EXPECT_EQ(Text(login->GetBaseUrl()), "http://127.0.0.1:1/account") << text;
        EXPECT_TRUE(Shown().texts.empty()) << text;
    }
    // Whole: stored, the environment selected by name, the address taking over; 1.10 is not older
    // than 1.9.9, so no box.
    Shown().texts.clear();
    const std::string name = Text(ServerRequestManager::EnvironmentName(2));
    const std::string whole = R"({"required_version":"1.9.9","latest_version":"2.0","notice":"n1","notice_extra":"n2",)"
                              R"("environment":")" + name + R"(","address":"http://127.0.0.1:2/account"})";
    ASSERT_TRUE(login->OnVersionInfo(cv::Str(whole.c_str()))) << LogText();
    EXPECT_EQ(login->versionState, 1);
    EXPECT_EQ(Text(login->GetRequiredVersion()), "1.9.9");
    EXPECT_EQ(Text(login->versionText) + "/" + Text(login->versionText2), "n1/n2");
    EXPECT_EQ(m_Manager->environment, 2);
    EXPECT_EQ(Text(login->GetBaseUrl()), "http://127.0.0.1:2/account");
    EXPECT_TRUE(Shown().texts.empty());
    // A newer required version asks for the update; an empty address keeps the override.
    ASSERT_TRUE(login->OnVersionInfo(
        CV_LIT(u"{\"required_version\":\"1.11\",\"latest_version\":\"\",\"notice\":\"\",\"notice_extra\":\"\","
               u"\"environment\":\"\",\"address\":\"\"}")));
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.update_required"});
    EXPECT_EQ(Text(login->GetBaseUrl()), "http://127.0.0.1:2/account");
}

TEST_F(ConnectionTest, TheServerListIsFilteredSortedAndBounded)
{
    LoginController* login = m_Manager->login;
    const struct
    {
        const char* name;
        int32_t environment;
        const char* characters;
        int32_t preferred;
        int32_t defaultId;
        std::vector<int32_t> servers;
        int32_t selected;
    } cases[] = {
        {"open environment", 1, "", 0, 0, {7, 5}, 5},
        {"restricted, no character on 7", 501, "", 0, 0, {5}, 5},
        {"restricted, a character on 7", 502, R"([{"serverId":7}])", 0, 0, {7, 5}, 5},
        {"preferred id", 1, "", 7, 0, {7, 5}, 7},
        {"the default server replaces the first", 1, "", 0, 7, {7, 5}, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        login->Reset();
        m_Manager->restrictionLifted = 0;
        ASSERT_TRUE(m_Manager->SetEnvironment(c.environment));
        if (*c.characters != 0)
            login->serverCharacters = JsonUtil::Deserialize<cv::List<ServerCharacterEntry*>>(cv::Str(c.characters));
        login->defaultServerId = c.defaultId;
        ASSERT_TRUE(login->ApplyServerList(c.preferred, cv::Str(kThreeServers)));
        EXPECT_EQ(ServerIds(login), c.servers);
        ASSERT_NE(login->selectedServer, nullptr);
        EXPECT_EQ(login->selectedServer->id, c.selected);
        EXPECT_EQ(ServerSession::get_Instance()->GetServerId(), c.selected);
    }
    // The special mode text sets the manager's server mode.
    login->Reset();
    ASSERT_TRUE(login->ApplyServerList(0, CV_LIT(u"[{\"id\":3,\"status\":1,\"modeText\":\"special\"}]")));
    EXPECT_EQ(m_Manager->serverMode, 10);

    // Outside input that is not a bounded list is refused with the no-server box.
    std::string many = "[";
    for (int i = 0; i < 10000; ++i)
        many += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i + 1) + ",\"status\":1}";
    many += "]";
    const std::string longText(LoginController::kMaxListText + 1, ' ');
    const std::string refused[] = {"{broken", "{\"id\":5}", "42", many, longText};
    for (const std::string& text : refused)
    {
        gKeys.clear();
        EXPECT_FALSE(login->ApplyServerList(0, cv::Str(text.c_str()))) << text.substr(0, 40);
        EXPECT_EQ(gKeys, std::vector<std::string>{"server.no_server"});
    }
}

std::vector<int32_t> gResetKinds;
void RecordReset(int32_t kind) { gResetKinds.push_back(kind); }

TEST_F(ConnectionTest, TheAccountLinkStoresOnlyAGrantedAccountAndAsksBeforeATakeOver)
{
    GameSessionController::SetSavedEntryReset(&RecordReset);
    gResetKinds.clear();
    GameSessionController* session = m_Manager->session;
    ServerSession* stored = ServerSession::get_Instance();
    const auto answer = [](int32_t kind, const char* token) {
        auto* message = cv::New<ServerMessage>(1104, nullptr);
        message->resultBag = cv::New<ResponseBag>();
        message->resultBag->Set(CV_LIT(u"optionNumber"), cv::BoxValue<int32_t>(kind));
        message->resultBag->Set(CV_LIT(u"optionText"), cv::Str("linked-credential").Get());
        message->resultBag->Set(CV_LIT(u"sessionText"), cv::Str(token).Get());
        message->resultBag->Set(CV_LIT(u"sessionTime"), cv::BoxValue<int64_t>(5));
        return message;
    };
    // Kind 0 (or no token) changes nothing and shows nothing.
    session->OnAccountLinked(1, answer(0, "t"));
    session->OnAccountLinked(1, answer(2, ""));
    EXPECT_EQ(stored->GetAccountKind(), 1);
    EXPECT_TRUE(Shown().texts.empty());
    session->OnAccountLinked(1, answer(2, "token-2"));
    EXPECT_EQ(stored->GetAccountKind(), 2);
    EXPECT_EQ(Text(stored->GetLoginId()), "linked-credential");
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.account_linked"});

    // Over the wire: the link goes out with its kind and credential; failing with 10092 it asks.
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    Shown().texts.clear();
    m_Server->SetMode(LoopbackGameServer::Mode::Drop);
    ASSERT_TRUE(session->LinkAccount(3, CV_LIT(u"other-account")));
    ASSERT_TRUE(PumpUntil([&] { return SeenCode(1104) == 1; }));
    ServerRequest* pending = m_Client->FindPendingByCode(1104)->get_Item(0);
    m_Client->RemovePending(static_cast<SocketRequest*>(pending)->pendingKey);
    m_Client->OnError(pending, 10092, cv::EmptyString());
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.account_take_over"});
    EXPECT_TRUE(gResetKinds.empty()) << "nothing is reset before the answer";
    // Cancel resets the saved entry of the requested kind; any other failure does so at once.
    ASSERT_NE(Shown().lastSecond, nullptr);
    Shown().lastSecond->Invoke();
    EXPECT_EQ(gResetKinds, std::vector<int32_t>{3});
    m_Client->OnError(pending, 10050, cv::EmptyString());
    EXPECT_EQ(gResetKinds, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(stored->GetAccountKind(), 2) << "a failed link keeps the account";
    // Taking over stores the requested account and returns to the title keeping the session.
    m_Client->OnError(pending, 10092, cv::EmptyString());
    ASSERT_NE(Shown().lastConfirm, nullptr);
    Shown().lastConfirm->Invoke();
    EXPECT_EQ(stored->GetAccountKind(), 3);
    EXPECT_EQ(Text(stored->GetLoginId()), "other-account");
    EXPECT_EQ(gReturns, std::vector<bool>{false});
    GameSessionController::SetSavedEntryReset(nullptr);
}

TEST_F(ConnectionTest, TheConnectionScenarioAnswersAndItsScriptedFaults)
{
    ASSERT_NO_FATAL_FAILURE(UseConnectionScenario());
    ServerErrorHandler::Install(m_Client);
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    ServerSession::get_Instance()->SetPlayerId(4242);

    // The fatal error: two boxes before the request's own callback hears it.
    ASSERT_TRUE(ServerCallGate::Send(1303, nullptr, true, RecordAnswer(), nullptr, RecordFailure(), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !gFailed.empty(); })) << LogText();
    EXPECT_EQ(gFailed, std::vector<int32_t>{10007});
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.session_error"});
    EXPECT_EQ(gKeys, std::vector<std::string>{"server.error.10007"});
    // The synchronised parameter write, the start request and the late heartbeat are answered
    // from their fixtures.
    ParameterStore::SetChecked(CV_LIT(u"tutorial"), cv::BoxValue<int32_t>(3));
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; })) << LogText();
    ASSERT_TRUE(m_Manager->session->SendStart());
    m_Manager->session->SendHeartbeat(false, true);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; })) << LogText();
    EXPECT_EQ(m_Scenario.delays, (std::map<int32_t, int32_t>{{1105, 200}}));
    // The dropped request stays outstanding until the watchdog gives up on it with 102.
    gFailed.clear();
    ASSERT_TRUE(ServerCallGate::Send(1218, nullptr, true, RecordAnswer(), nullptr, RecordFailure(), nullptr));
    m_Manager->Tick();
    for (int32_t timeout = 0; timeout <= m_Manager->requestRetryLimit; ++timeout)
        TickAfter(10.5);
    EXPECT_EQ(gFailed, std::vector<int32_t>{102});
    EXPECT_TRUE(gAnswered.empty());

    // The server reads on its own thread: the dropped request may not have been read yet.
    EXPECT_TRUE(GameTests::WaitFor([&] { return SeenCode(1218) == 1; })) << SeenTexts();
    std::string log;
    for (const GameTests::SeenFrame& frame : m_Server->Seen())
        log += std::to_string(frame.Int("code")) + "\n";
    EXPECT_EQ(log.substr(0, log.find("1218\n") + 5), "1001\n1303\n1319\n1102\n1105\n1218\n");
}
}  // namespace ServerConnectionTests

namespace ServerConnectionTests
{
std::vector<int32_t> OfferedIds(LoginController* login)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < login->servers->get_Count(); ++i)
        ids.push_back(login->servers->get_Item(i)->id);
    return ids;
}

// The account server's JSON answers over HTTP, each read by the 101 reader and checked by the
// login controller on the title scene, as the fixtures and scripted faults give them.
TEST_F(ConnectionTest, TheAccountServersLoginAnswersGoThroughTheChecks)
{
    ServerErrorHandler::Install(m_Client);
    gTitle = true;
    LoginController* login = m_Manager->login;
    const struct
    {
        const char* name;
        const char* fixture;
        int32_t result;      // scripted result code of the answer
        int32_t environment;
        bool blocked;        // before the first connection
        int32_t state;
        std::vector<std::string> dialogs;
        std::vector<std::string> keys;
        std::string token;
        std::vector<int32_t> offered;
        int32_t selected;
    } cases[] = {
        {"accepted", "account-101.json", 0, 1, false, 3, {}, {}, "token-7", {7, 1, 5}, 1},
        {"maintenance only", "account-101-maintenance.json", 0, 1, false, 2, {"back at noon"}, {}, "", {}, 0},
        {"too old a client", "account-101-old-client.json", 0, 1, false, 2, {"server.update_required"}, {}, "", {}, 0},
        {"an empty server list", "account-101-no-server.json", 0, 1, false, 2, {}, {"server.no_server"}, "", {}, 0},
        {"the filter, open", "account-101-filter.json", 0, 1, false, 3, {}, {}, "token-f", {7, 5}, 5},
        {"the filter, restricted", "account-101-filter.json", 0, 501, false, 3, {}, {}, "token-f", {5}, 5},
        {"10003 before the first connection", "account-101.json", 10003, 1, true, 2, {"server.session_error"}, {}, "", {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        login->Reset();
        login->clientVersion = CV_LIT(u"1.10");
        Shown().texts.clear();
        gKeys.clear();
        ASSERT_TRUE(m_Manager->SetEnvironment(c.environment));
        m_Manager->restrictionLifted = 0;
        m_Manager->connectionRequired = c.blocked;
        m_Manager->connectedOnce = !c.blocked;
        ServerSession::get_Instance()->record->recordText = cv::EmptyString();
        ServerSession::get_Instance()->SetServerId(0);
        m_Account->SetAnswer(101, FixtureFile(c.fixture));
        m_Account->SetResult(101, c.result);
        m_Manager->SetState(2);
        const int32_t completed = m_Client->completedCount;
        ASSERT_TRUE(login->Login(cv::EmptyString(), 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return m_Client->completedCount > completed; })) << LogText();
        EXPECT_EQ(m_Manager->GetState(), c.state);
        EXPECT_EQ(Shown().texts, c.dialogs);
        EXPECT_EQ(gKeys, c.keys);
        EXPECT_EQ(Text(ServerSession::get_Instance()->GetRecordText()), c.token);
        EXPECT_EQ(OfferedIds(login), c.offered);
        EXPECT_EQ(login->selectedServer != nullptr ? login->selectedServer->id : 0, c.selected);
    }
    const std::vector<GameTests::SeenFrame> requests = m_Account->SeenRequests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests.back().fields.at("loginId"), "device-account") << "the stored credential goes out";
    // The check (102) goes to the same server; without an address nothing goes out.
    const int32_t completed = m_Client->completedCount;
    ASSERT_TRUE(login->Logout());
    ASSERT_TRUE(PumpUntil([&] { return m_Client->completedCount > completed; })) << LogText();
    EXPECT_EQ(m_Account->Seen().back(), "account 102");
    login->baseUrl = cv::EmptyString();
    EXPECT_FALSE(login->Login(cv::EmptyString(), 0, 0));
    EXPECT_EQ(LogCount("Account request 101: no account-server address, not sent"), 1u);
}

// The scenario's text downloads from the account server: the version document read whole, an
// error status failing with 2008 and a download that never ends failing with 2007.
TEST_F(ConnectionTest, TheAccountServersTextsAndTheirFailures)
{
    ASSERT_NO_FATAL_FAILURE(UseConnectionScenario());
    LoginController* login = m_Manager->login;
    login->clientVersion = CV_LIT(u"1.10");
    ASSERT_TRUE(login->FetchVersionInfo());
    ASSERT_TRUE(PumpUntil([&] {
        m_Manager->AdvanceTextDownload();
        return m_Manager->textState == 0;
    })) << LogText();
    EXPECT_EQ(login->versionState, 1) << LogText();
    EXPECT_EQ(Text(login->GetRequiredVersion()), "1.9.9");
    EXPECT_EQ(Text(login->versionText), "welcome");
    EXPECT_TRUE(Shown().texts.empty()) << "1.10 is not older than 1.9.9";

    std::vector<std::string> heard;
    auto* onText = TrackerText::FromLambda([&](cv::Str text) { heard.push_back("text " + Text(text)); });
    auto* onFail = TrackerError::FromLambda([&](int32_t code, cv::Str) { heard.push_back(std::to_string(code)); });
    ASSERT_TRUE(m_Manager->FetchText(CV_LIT(u"terms"), onText, onFail));
    ASSERT_TRUE(PumpUntil([&] {
        m_Manager->AdvanceTextDownload();
        return !heard.empty();
    }));
    EXPECT_EQ(heard, std::vector<std::string>{"2008"}) << "an error page is never the text";
    heard.clear();
    ASSERT_TRUE(m_Manager->FetchText(CV_LIT(u"notes"), onText, onFail));
    ASSERT_TRUE(PumpUntil([&] { return AccountSeen("text notes") == 1; }));
    TickAfter(10);
    EXPECT_TRUE(heard.empty());
    TickAfter(20.5);
    EXPECT_EQ(heard, std::vector<std::string>{"2007"});
    EXPECT_EQ(m_Account->Seen(), (std::vector<std::string>{"text version", "text terms", "text notes"}));
}
}  // namespace ServerConnectionTests

namespace ServerConnectionTests
{
// The folder whose preferences the child run reads (set only in the child).
constexpr const char* kAccountChildFolder = "VEXRA_ACCOUNT_CHILD_FOLDER";

std::string StoredAccount()
{
    ServerSession* session = ServerSession::get_Instance();
    return "kind=" + std::to_string(session->GetAccountKind()) + " credential=" + Text(session->GetLoginId()) +
           " token=" + Text(session->GetRecordText());
}

TEST_F(ConnectionTest, ReturnToTitleKeepsOrForgetsTheStoredAccountAndAlwaysLoadsTheTitle)
{
    ServerSession* session = ServerSession::get_Instance();
    session->SetLogin(2, CV_LIT(u"credential-text-2"), false);
    session->Save();
    ASSERT_NO_FATAL_FAILURE(Connect());  // the session stores its answer's token, "session-text-1"
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    // Keeping the session: the stored account untouched in memory and in the preferences; the
    // connection closed and the request manager back at its start.
    scenes->currentSceneName = CV_LIT(u"Home");
    GameSceneManager::ReturnToTitle(false);
    EXPECT_EQ(StoredAccount(), "kind=2 credential=credential-text-2 token=session-text-1");
    EXPECT_FALSE(m_Client->IsConnected());
    EXPECT_EQ(m_Manager->GetState(), 0);
    EXPECT_EQ(Text(scenes->currentSceneName), "Title");
    VexraEngine::PlayerPrefs::Save();
    EXPECT_EQ(GameEngineTests::RunChildTest("ConnectionTest.ChildFindsTheStoredAccount", kAccountChildFolder, m_Folder),
              "kind=2 credential=credential-text-2 token=session-text-1")
        << "a second process finds it as stored";

    // Forgetting it: the empty account is written, so a second process finds none, and no file of
    // the preferences holds the token.
    GameSceneManager::ReturnToTitle(true);
    EXPECT_EQ(StoredAccount(), "kind=0 credential= token=");
    VexraEngine::PlayerPrefs::Save();
    EXPECT_EQ(GameEngineTests::RunChildTest("ConnectionTest.ChildFindsTheStoredAccount", kAccountChildFolder, m_Folder),
              "kind=0 credential= token=");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("token-7"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("session-text-1"), std::string::npos) << entry.path();
    }

    // A step that raises (the session has lost its record) is logged; the others run and the
    // title still loads.
    ServerSession::get_Instance()->SetLogin(1, CV_LIT(u"device-account"), false);
    SceneLoading::SetCurrent(&kScenes);  // the title the test switches (this one has no scenes to load)
    ASSERT_NO_FATAL_FAILURE(Connect());
    scenes->currentSceneName = CV_LIT(u"Home");
    ServerSession::get_Instance()->record = nullptr;
    GameSceneManager::ReturnToTitle(true);
    EXPECT_EQ(LogCount("Return to title: forgetting the stored account failed (Object reference not set to an instance "
                       "of an object); the other steps go on"),
              1u)
        << LogText();
    EXPECT_EQ(m_Manager->GetState(), 0) << "the request manager was reset";
    EXPECT_EQ(Text(scenes->currentSceneName), "Title");
}

TEST_F(ConnectionTest, ChildFindsTheStoredAccount)
{
    const char* folder = std::getenv(kAccountChildFolder);
    if (folder == nullptr)
        GTEST_SKIP() << "run by the return-to-title test in a process of its own";
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    SecurePrefs::ResetKeyPrefix();
    ResetSingletonsForTests();
    std::printf("<<<%s>>>\n", StoredAccount().c_str());
}

TEST_F(ConnectionTest, ReturnHomeAndTheStatusChangesThatGoHomeOnEitherOutcome)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    // During a running scene change the home scene is the one stored.
    scenes->ChangeScene(CV_LIT(u"Field"), false, nullptr);
    // The roster's units recompute their effects on the way home (an empty place is passed over).
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    auto* unit = cv::New<CharacterUnitModel>();
    unit->recomputed = false;
    roster->mainUnits->Add(unit);
    roster->mainUnits->Add(nullptr);
    GameSceneManager::ReturnHomeKeepData();
    EXPECT_EQ(Text(scenes->currentSceneName), "Home");
    EXPECT_TRUE(unit->recomputed);
    roster->mainUnits->Clear();
    // The status change goes home on its answer and on its failure; the marked one stores its
    // parameter before the request is queued and sends its mark.
    const struct
    {
        bool marked;
        int32_t result;
        const char* mark;
    } cases[] = {{false, 0, ""}, {false, 10050, ""}, {true, 10050, "marked"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.marked) + " answered with " + std::to_string(c.result));
        m_Server->SetResult(1309, c.result);
        scenes->currentSceneName = CV_LIT(u"Field");
        const size_t before = SeenCode(1309);
        ASSERT_TRUE(c.marked ? GameSceneManager::SendRequest1309MarkedThenHome() : GameSceneManager::SendRequest1309ThenHome());
        if (c.marked)
        {
            EXPECT_EQ(Text(ParameterStore::Get(CV_LIT(GameSceneManager::kHomeMarkParameter), nullptr)), "2");
        }
        EXPECT_EQ(Text(scenes->currentSceneName), "Field") << "the scene stays until the answer";
        ASSERT_TRUE(PumpUntil([&] { return Text(scenes->currentSceneName) == "Home"; })) << LogText();
        ASSERT_EQ(SeenCode(1309), before + 1);
        const GameTests::SeenFrame sent = m_Server->Seen().back();  // Seen gives a copy
        EXPECT_EQ(sent.Int("leadNumber"), 3);
        EXPECT_EQ(sent.fields.at("firstText"), "3");
        EXPECT_EQ(sent.fields.count("secondText") ? sent.fields.at("secondText") : "", c.mark);
    }
}

// A play controller on a new object of its own, held by the strong handle (freed by the caller).
PlayController* NewPlayController(uint32_t& handle)
{
    auto* body = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(body, CV_LIT(u"PlayController"));
    handle = cv::NewStrongHandle(cv::ObjectOf(body));
    return cv::Cast<PlayController>(
        body->Internal_AddComponentWithType(cv::TypeObjectForClass(PlayController::StaticClass())));
}

// A lost play's end-of-play report (request 1309: action 3, kind 2) and a won battle's stage result
// through the UI's hook (1309: action 3, kind 1) reach the server: the report's answer or refusal
// ends the play, the result's answer opens the closing popup 77 and its refusal finishes the stage
// (play mode 1: popup 32).
TEST_F(ConnectionTest, ALostPlaysReportAndAWonBattlesResultGoOutAndTheirOutcomesEndThePlay)
{
    InstallUiHooks();
    static std::vector<std::string> popups;
    popups.clear();
    const PlayStageLink saved = PlayStageLink::Get();
    PlayStageLink stage = saved;
    stage.showResultPopup = [](int32_t popup, int32_t number, PlayController*) {
        popups.push_back(std::to_string(popup) + ":" + std::to_string(number));
    };
    stage.showNotice = nullptr;
    stage.clearStage = nullptr;
    PlayStageLink::Set(stage);
    uint32_t bodyHandle = 0;
    PlayController* controller = NewPlayController(bodyHandle);
    ASSERT_NE(controller, nullptr);
    UserProfile* profile = UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    ASSERT_TRUE(profile->SetModeCode(1));
    const int64_t player = ServerSession::get_Instance()->GetPlayerId();
    for (const int32_t result : {0, 10050})
    {
        SCOPED_TRACE(result);
        m_Manager->Reset();
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_Manager->playerStateReady = true;
        if (!ServerSession::get_Instance()->IsReady())
            ServerSession::get_Instance()->SetPlayerId(7);
        m_Server->SetResult(1309, result);
        controller->playLost = false;
        controller->lossReports = controller->playEnds = 0;
        controller->turns.LosePlay();
        ASSERT_EQ(controller->lossReports, 1) << LogText();
        EXPECT_EQ(controller->playEnds, 0) << "until the report's outcome";
        ASSERT_TRUE(PumpUntil([&] { return controller->playEnds > 0; })) << LogText();
        EXPECT_EQ(controller->playEnds, 1);
        GameTests::SeenFrame sent = m_Server->Seen().back();
        EXPECT_EQ(sent.Int("code"), 1309);
        EXPECT_EQ(sent.Int("leadNumber"), 3);
        EXPECT_EQ(sent.fields.at("firstText"), "2");
        if (m_Manager->halted && Shown().lastConfirm != nullptr)
            Shown().lastConfirm->Invoke();

        popups.clear();
        const size_t before = m_Server->SeenCount();
        PlayStageLink::Get().sendStageResult(1, controller);
        ASSERT_TRUE(PumpUntil([&] { return !popups.empty(); })) << LogText();
        ASSERT_TRUE(GameTests::WaitFor([&] { return m_Server->SeenCount() > before; }));
        sent = m_Server->Seen().back();
        EXPECT_EQ(sent.Int("code"), 1309);
        EXPECT_EQ(sent.fields.at("firstText"), "1");
        EXPECT_EQ(popups[0], result == 0 ? "77:1" : "32:0");
        if (m_Manager->halted && Shown().lastConfirm != nullptr)
            Shown().lastConfirm->Invoke();
        m_Server->SetResult(1309, 0);
        GameTests::ClearLog();
    }
    ServerSession::get_Instance()->SetPlayerId(player);
    profile->Reset();
    PlayStageLink::Set(saved);
    cv::FreeHandle(bodyHandle);
}

std::vector<std::string> gSteps;  // the returns' steps as they start

// Each return runs its steps in its order, and each step reaches its store: the play's stores
// going home (with the pending records and the current record when full), the saved service data
// when the title return forgets the account.
TEST_F(ConnectionTest, TheReturnsResetTheirStoresStepByStepInOrder)
{
    InstallUiHooks();  // the saved data's reset, as the game's registration sets it
    GameSceneManager::SetReturnStepObserver(
        [](const char* operation, const char* step) { gSteps.push_back(std::string(operation) + ": " + step); });
    const std::vector<std::string> playSteps = {
        "Return home: resetting the stage run's context", "Return home: resetting the story triggers",
        "Return home: clearing the weekly event",         "Return home: clearing the battle units",
        "Return home: resetting the roster's unit states", "Return home: setting the user state's mode",
        "Return home: changing to the home scene"};
    std::vector<std::string> fullHome = {"Return home: dropping the play's current record",
                                         "Return home: emptying and writing the pending records"};
    fullHome.insert(fullHome.end(), playSteps.begin(), playSteps.end());
    const std::vector<std::string> title = {"Return to title: closing the connection",
                                            "Return to title: resetting the player data",
                                            "Return to title: resetting the request manager",
                                            "Return to title: loading the title"};
    std::vector<std::string> wipingTitle = title;
    wipingTitle.insert(wipingTitle.end() - 1, {"Return to title: resetting the saved service data",
                                               "Return to title: forgetting the stored account"});
    const struct
    {
        const char* name;
        void (*run)();
        std::vector<std::string> steps;
        bool home, full, wipe;
    } cases[] = {
        {"home, full", [] { GameSceneManager::ReturnHome(true); }, fullHome, true, true, false},
        {"home keeping the data", &GameSceneManager::ReturnHomeKeepData, playSteps, true, false, false},
        {"title forgetting the account", [] { GameSceneManager::ReturnToTitle(true); }, wipingTitle, false, false, true},
        {"title keeping the account", [] { GameSceneManager::ReturnToTitle(false); }, title, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // What a play and the account services left behind.
        PendingRecordSet* pending = PendingRecordSet::get_Instance();
        pending->recordIds->Add(7);
        pending->recordIds->Add(9);
        pending->thirdList->Add(cv::New<PlayEntryContext>());
        pending->flag = true;
        pending->flushedText = CV_LIT(u"unchanged");
        StageRunManager* run = StageRunManager::get_Instance();
        run->Context->state->position = 3;
        run->Enemies->Add(nullptr);
        StoryTriggerList* triggers = StoryTriggerList::get_Instance();
        triggers->entries->Add(cv::New<PlayEntryContext>());
        triggers->selected = cv::New<PlayEntryContext>();
        WeeklyEventManager* weekly = WeeklyEventManager::get_Instance();
        weekly->currentOpponent = TeamSnapshot::Create(1, CV_LIT(u"left behind"));
        weekly->eventListF->Add(cv::New<PlayEntryContext>());
        weekly->eventFlag = true;
        BattleUnitRegistry* battle = BattleUnitRegistry::get_Instance();
        battle->fallenUnits->Add(nullptr);
        battle->count = 1;
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        auto* unit = cv::New<CharacterUnitModel>();
        unit->recomputed = false;
        unit->temporaryState = cv::New<PlayEntryContext>();
        roster->mainUnits->Clear();
        roster->mainUnits->Add(unit);
        UserStateHelperA::get_Instance()->mode = 0;
        SaveData* saved = SaveData::GetInstance();
        saved->table->Clear();
        saved->table->Add(4, cv::New<PlayEntryContext>());
        static int entryResets;
        entryResets = 0;
        saved->RegisterEntry(2, cv::Delegate<void()>::FromLambda([] { ++entryResets; }));
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(SaveData::kFlagKey), 5);
        gSteps.clear();

        c.run();
        EXPECT_EQ(gSteps, c.steps);
        EXPECT_EQ(pending->recordIds->get_Count(), c.full ? 0 : 2);
        EXPECT_EQ(pending->thirdList->get_Count(), c.full ? 0 : 1);
        EXPECT_EQ(pending->flag, !c.full);
        EXPECT_EQ(Text(pending->flushedText), c.full ? "[]" : "unchanged") << "the emptied list is written";
        EXPECT_EQ(run->Context->state->position, c.home ? 0 : 3);
        EXPECT_EQ(run->Enemies->get_Count(), c.home ? 0 : 1);
        EXPECT_EQ(triggers->entries->get_Count(), c.home ? 0 : 1);
        EXPECT_EQ(triggers->selected == nullptr, c.home);
        EXPECT_EQ(weekly->currentOpponent == nullptr, c.home);
        EXPECT_EQ(weekly->eventListF->get_Count(), c.home ? 0 : 1);
        EXPECT_EQ(weekly->eventFlag, !c.home);
        EXPECT_EQ(battle->fallenUnits->get_Count(), c.home ? 0 : 1);
        EXPECT_EQ(battle->count, c.home ? 0 : 1);
        EXPECT_EQ(unit->recomputed, c.home);
        EXPECT_EQ(unit->temporaryState == nullptr, c.home);
        EXPECT_EQ(UserStateHelperA::get_Instance()->mode, c.home ? 1 : 0);
        EXPECT_EQ(saved->table->get_Count(), c.wipe ? 0 : 1);
        EXPECT_EQ(entryResets, c.wipe ? 1 : 0);
        EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(CV_LIT(SaveData::kFlagKey), -1), c.wipe ? 0 : 5);
        roster->mainUnits->Clear();
        pending->ClearLists();
        run->ResetContext();
        triggers->Reset();
        weekly->ClearAll();
        battle->Clear();
    }
    GameSceneManager::SetReturnStepObserver(nullptr);
}

// The player's registration sets the connection's hooks into the flow, and the flow's start
// installs the error handler and starts the tick.
TEST_F(ConnectionTest, TheFlowInstallsTheConnectionsHooksAndStartsIt)
{
    GameSceneManager::InstallConnectionHooks();
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    const int32_t returns = scenes->titleReturns;
    ServerRequestManager::ReturnToTitle(false);
    EXPECT_EQ(scenes->titleReturns, returns + 1) << "the manager's return reaches the flow's";
    // The play time counts from the loaded profile's progress: none before the profile loads.
    m_Manager->Reconnect();
    m_Manager->playerStateReady = true;
    const int32_t heartbeats = m_Manager->session->heartbeatCount;
    for (int i = 0; i < 40; ++i)
        TickAfter(1.0);
    EXPECT_EQ(m_Manager->session->heartbeatCount, heartbeats) << "no profile, no play time";
    m_Client->errorListener = nullptr;
    GameSceneManager::StartConnection();
    EXPECT_NE(m_Client->errorListener, nullptr);
    EXPECT_TRUE(m_Manager->ticking);
    EXPECT_FALSE(m_Manager->StartTicking()) << "one tick routine";
    m_Manager->StopTicking();
    // A grant without a player takes the flow's new-player path: the preferences reset keeping the
    // stored account (no title here to leave).
    ServerSession::get_Instance()->Save();
    VexraEngine::PlayerPrefs::SetString(CV_LIT(u"some.setting"), CV_LIT(u"on"));
    m_Manager->session->OnConnected(1, SessionAnswer(9, "session-9", ""));
    EXPECT_FALSE(VexraEngine::PlayerPrefs::HasKey(CV_LIT(u"some.setting")));
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(VexraEngine::PlayerPrefs::GetString(CV_LIT(ServerSession::kPrefsKey), cv::EmptyString())));
    EXPECT_EQ(LogCount("Session granted without a player: the start request waits for the new player"), 0u);
}
}  // namespace ServerConnectionTests

namespace ServerConnectionTests
{
// The connection as the game runs it, against both loopback servers on the connection scenario:
// from the title with a stored device account to on-line, home, a minute of play (its heartbeat
// and play-time log), then every answer dropped past the time-outs: reconnects are asked for, the
// connection-lost dialog halts the manager outside the title, and its OK (environment 501) goes
// back to the title. The two servers' request logs match the golden text.
TEST_F(ConnectionTest, TheGameRunsFromTheTitleToALostConnectionAndBack)
{
    ASSERT_NO_FATAL_FAILURE(UseConnectionScenario());
    ServerErrorHandler::Install(m_Client);
    ServerRequestManager::SetReturnToTitleHook(&GameSceneManager::ReturnToTitle);
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    SceneLoading::SetCurrent(&kScenes);  // the scenes the test switches (the manager's own view is not)
    ASSERT_TRUE(m_Manager->SetEnvironment(501));
    gTitle = true;

    // The title: the login over HTTP, the server chosen, the title's start, the session.
    m_Manager->Reconnect();
    TickAfter(0.1);
    ASSERT_TRUE(PumpUntil([&] { return m_Manager->GetState() == 3; })) << LogText();
    m_Manager->SetAutoConnect(true);
    TickAfter(0.1);
    ASSERT_EQ(m_Manager->GetState(), 4);
    ASSERT_TRUE(PumpUntil([&] { return m_Manager->GetState() == 5; })) << LogText();
    TickAfter(0.1);
    ASSERT_EQ(m_Manager->GetState(), 100);
    ServerSession::get_Instance()->SetPlayerId(4242);
    m_Manager->playerStateReady = true;

    // Home, and a minute of play in steps of a second.
    GameSceneManager::ReturnHomeKeepData();
    EXPECT_EQ(Text(scenes->currentSceneName), "Home");
    gTitle = false;
    for (int second = 0; second <= 61; ++second)
    {
        gNow = gNow.load() + 1.0;
        m_Manager->session->UpdatePlayTime();
        m_Manager->Tick();
        m_Client->Update();
    }
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0 && SeenCode(1302) == 1; })) << LogText();
    EXPECT_EQ(SeenCode(1105), 1u) << "the heartbeat at 60 s";

    // Every answer dropped: the time-outs ask for reconnects, then the dialog halts the manager.
    m_Server->SetMode(LoopbackGameServer::Mode::Drop);
    SendUnanswered();
    m_Manager->Tick();
    const int32_t attempts = m_Manager->reconnectAttempts;
    for (int32_t timeout = 1; timeout <= m_Manager->requestRetryLimit; ++timeout)
        TickAfter(10.5);
    EXPECT_GT(m_Manager->reconnectAttempts, attempts);
    EXPECT_TRUE(Shown().texts.empty());
    TickAfter(10.5);
    // Each reconnect logs in again (the account server still answers).
    const size_t logins = static_cast<size_t>(m_Manager->login->loginsSent);
    EXPECT_GT(logins, 1u);
    EXPECT_TRUE(GameTests::WaitFor([&] { return m_Account->Seen().size() == logins; }));
    EXPECT_EQ(gFailed, std::vector<int32_t>{102}) << "the waiting caller hears the time-out";
    EXPECT_TRUE(m_Manager->halted);
    EXPECT_EQ(Shown().texts, std::vector<std::string>{"server.connection_lost"});

    // OK: back to the title, keeping the stored account; the manager starts over.
    ASSERT_NE(Shown().lastConfirm, nullptr);
    Shown().lastConfirm->Invoke();
    EXPECT_FALSE(m_Manager->halted);
    EXPECT_EQ(Text(scenes->currentSceneName), "Title");
    EXPECT_EQ(m_Manager->GetState(), 0);
    EXPECT_EQ(ServerSession::get_Instance()->GetAccountKind(), 1);

    // The server reads on its own thread: the unanswered request may not have been read yet.
    EXPECT_TRUE(GameTests::WaitFor([&] { return SeenCode(kTracked) == 1; })) << SeenTexts();
    std::string log = "account server:\n";
    for (const std::string& line : m_Account->Seen())
        log += line + "\n";
    log += "game server:\n";
    for (const GameTests::SeenFrame& frame : m_Server->Seen())
        log += std::to_string(frame.Int("code")) + "\n";
    std::string golden;
    ASSERT_TRUE(GameTests::FixtureText::ReadFile(
        std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/connection-run.golden", golden));
    EXPECT_EQ(log, golden);
}
}  // namespace ServerConnectionTests

namespace ServerConnectionTests
{
// The turn report (request 1400 of kind 4) returns control to the player however it ends: its
// answer, a refusal, an answer the server never sends, and a server that closes the connection
// once it has read the report; the watchdog fails the last two with 102 (a turn that waited for
// them would leave the player without control for good), once, and the connection-lost box holds
// the manager until its OK.
TEST_F(ConnectionTest, ATurnReportsAnswerRefusalOrSilenceReturnsControlToThePlayer)
{
    const struct
    {
        const char* name;
        int32_t result;
        bool dropped;
        bool closed;  // the server closes the connection after reading the report
    } cases[] = {
        {"answered", 0, false, false},
        {"refused by the server", 3, false, false},
        {"never answered", 0, true, false},
        {"the connection closed by the server", 0, true, true},
    };
    uint32_t bodyHandle = 0;
    PlayController* controller = NewPlayController(bodyHandle);
    ASSERT_NE(controller, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->Reset();
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_Manager->playerStateReady = true;
        m_Server->SetPayload(1400, GameTests::ReplyWriter()
                                       .Int32(4)
                                       .Text(R"({"stageValue":"3","startParameter":"0","unitResults":""})")
                                       .Get());
        m_Server->SetResult(1400, c.result);
        m_Server->DropCode(1400, c.dropped);
        StageEnemyManager* enemies = StageEnemyManager::get_Instance();
        enemies->Reset();
        enemies->AddNewEnemy(501, 414001);
        enemies->RemoveAndSave(501, false);
        controller->enemyRoster = cv::New<cv::List<int64_t>>();
        controller->enemyRoster->Add(501);
        controller->controlReturns = controller->turnReports = 0;
        const size_t reportsSeen = SeenCode(1400);
        controller->turns.EndTurn();
        EXPECT_EQ(controller->turnReports, 1);
        EXPECT_TRUE(controller->inputLocked) << "until the report's outcome";
        if (c.closed)
        {
            ASSERT_TRUE(GameTests::WaitFor([&] { return SeenCode(1400) > reportsSeen; }));
            m_Server->DropClient();
        }
        if (c.dropped)
        {
            m_Manager->Tick();  // arms the watchdog
            for (int32_t timeout = 0; timeout <= m_Manager->requestRetryLimit && controller->controlReturns == 0; ++timeout)
                TickAfter(10.5);
            EXPECT_TRUE(m_Manager->halted);
            ASSERT_FALSE(Shown().texts.empty());
            EXPECT_EQ(Shown().texts.back(), "server.connection_lost");
            TickAfter(10.5);
            EXPECT_EQ(controller->controlReturns, 1) << "the give-up fails the report once";
        }
        else
            ASSERT_TRUE(PumpUntil([&] { return controller->controlReturns > 0; })) << LogText();
        EXPECT_EQ(controller->controlReturns, 1);
        EXPECT_FALSE(controller->inputLocked);
        EXPECT_TRUE(GameTests::WaitFor([&] { return m_Server->SeenCount() > 0 && m_Server->Seen().back().Int("code") == 1400; }));
        EXPECT_EQ(GameTests::Unescape(m_Server->Seen().back().fields.at("f1400a")),
                  R"({"code":4,"entries":[],"text1":"[{\"uid\":501,\"flag\":0}]","text2":"0","text3":"[]","text4":"0","number":0})");
        m_Server->DropCode(1400, false);
        m_Server->SetResult(1400, 0);
        if (m_Manager->halted && Shown().lastConfirm != nullptr)
            Shown().lastConfirm->Invoke();
        GameTests::ClearLog();
    }
    cv::FreeHandle(bodyHandle);
}
}  // namespace ServerConnectionTests

// stage goal and party exit
namespace ServerConnectionTests
{
// A stage record pending at the goal while the server account is not ready (the connection lost,
// no player yet) is not dropped: the request layer keeps it, the stage is left, and the next
// connection sends it once; its answer is logged as delivered.
TEST_F(ConnectionTest, AGoalRecordPendingWithoutAReadyAccountGoesOutOnceOnTheNextConnection)
{
    uint32_t bodyHandle = 0;
    PlayController* controller = NewPlayController(bodyHandle);
    ASSERT_NE(controller, nullptr);
    ServerSession* session = ServerSession::get_Instance();
    const int64_t player = session->GetPlayerId();
    m_Manager->Reset();
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    m_Server->SetPayload(1400, GameTests::ReplyWriter().Int32(6).Text(R"({"entryA":"4","entryB":"5"})").Get());

    // The connection is lost and the account not ready when the goal reports.
    m_Client->CloseConnection();
    session->SetPlayerId(0);
    DataRecordSet::get_Instance()->SetPendingRecord(6);
    GameTests::ClearLog();
    controller->stage.ReportGoalResult();
    EXPECT_EQ(controller->goalRecordsKept, 1);
    EXPECT_EQ(controller->goalExits, 1) << "the stage is left without waiting";
    EXPECT_FALSE(DataRecordSet::get_Instance()->HasPendingRecord());
    EXPECT_NE(LogText().find("the stage record of kind 6 goes out on the next connection"), std::string::npos) << LogText();
    EXPECT_EQ(m_Client->PendingCount(), 1) << "held by the request layer";
    EXPECT_EQ(SeenCode(1400), 0u);

    // The next connection (past the reconnect interval) sends it, once.
    session->SetPlayerId(7);
    gNow = gNow.load() + m_Manager->reconnectIntervalSeconds + 1.0;
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return LogText().find("was delivered") != std::string::npos; })) << LogText();
    for (int i = 0; i < 5; ++i)
        TickAfter(1.0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
    EXPECT_EQ(SeenCode(1400), 1u) << SeenTexts();
    GameTests::SeenFrame sent;
    for (const GameTests::SeenFrame& frame : m_Server->Seen())
        if (frame.Int("code") == 1400)
            sent = frame;
    EXPECT_EQ(sent.Int("mainArg"), 6);
    EXPECT_EQ(UserCollectionModel::get_Instance()->GetEntryValue(1), UserCollectionModel::get_Instance()->HasEntry(1) ? 4 : -1);
    session->SetPlayerId(player);
    cv::FreeHandle(bodyHandle);
}

std::vector<std::string> gGoalPopups;  // the goal's result popups: number and badge

// In play mode 1 with a ready account the goal's result goes out (request 1309: action 3, value
// "1") and only its answer opens popup 32, with the badge of the answer's area; a refusal opens it
// with badge 0. A pending record goes out instead (request 1400 of its kind) and its answer leaves
// the stage.
TEST_F(ConnectionTest, TheGoalsResultGoesOutBeforeItsPopupAndAPendingRecordInsteadOfIt)
{
    InstallUiHooks();
    PlayController::GoalLink goal = PlayStage::GetGoalLink();
    goal.showResultPopup = [](int32_t number, int32_t badge, PlayController*) {
        gGoalPopups.push_back(std::to_string(number) + ":" + std::to_string(badge));
    };
    PlayStage::SetGoalLink(goal);
    UserProfile* profile = UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    ASSERT_TRUE(profile->SetModeCode(1));
    const int64_t player = ServerSession::get_Instance()->GetPlayerId();
    uint32_t bodyHandle = 0;
    PlayController* controller = NewPlayController(bodyHandle);
    ASSERT_NE(controller, nullptr);
    for (const int32_t result : {0, 10050})
    {
        SCOPED_TRACE(result);
        gGoalPopups.clear();
        m_Manager->Reset();
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_Manager->playerStateReady = true;
        ServerSession::get_Instance()->SetPlayerId(7);
        m_Server->SetPayload(1309, GameTests::ReplyWriter().Int32(3).Text("490011").Text("40").Text("").Text("").Text("").Text("").Get());
        m_Server->SetResult(1309, result);
        controller->resultRequested = false;
        const size_t before = m_Server->SeenCount();
        controller->stage.ReportGoalResult();
        EXPECT_TRUE(gGoalPopups.empty()) << "not before the answer";
        ASSERT_TRUE(PumpUntil([&] { return !gGoalPopups.empty(); })) << LogText();
        ASSERT_TRUE(GameTests::WaitFor([&] { return m_Server->SeenCount() > before; }));
        const GameTests::SeenFrame sent = m_Server->Seen().back();
        EXPECT_EQ(sent.Int("code"), 1309);
        EXPECT_EQ(sent.Int("leadNumber"), 3);
        EXPECT_EQ(sent.fields.at("firstText"), "1");
        EXPECT_EQ(gGoalPopups, std::vector<std::string>{result == 0 ? "0:2" : "0:0"});
        if (m_Manager->halted && Shown().lastConfirm != nullptr)
            Shown().lastConfirm->Invoke();
        m_Server->SetResult(1309, 0);
    }

    // A pending record: request 1400 of its kind, whose answer leaves the stage.
    m_Manager->Reset();
    ASSERT_NO_FATAL_FAILURE(Connect());
    m_Manager->playerStateReady = true;
    m_Server->SetPayload(1400, GameTests::ReplyWriter().Int32(6).Text(R"({"popupText":"none"})").Get());
    DataRecordSet::get_Instance()->SetPendingRecord(6);
    controller->goalExits = 0;
    controller->stage.ReportGoalResult();
    ASSERT_TRUE(PumpUntil([&] { return controller->goalExits > 0; })) << LogText();
    EXPECT_EQ(SeenCode(1400), 1u);
    EXPECT_EQ(controller->goalRecordsSent, 1);
    DataRecordSet::get_Instance()->DropRecord();
    ServerSession::get_Instance()->SetPlayerId(player);
    profile->Reset();
    cv::FreeHandle(bodyHandle);
}
}  // namespace ServerConnectionTests
