// The game's request pipeline end to end: server messages sent by the request client through the
// managed WWW object to the loopback game server (vexra-loopback-server, a process of its own on
// Game/Server/Tests/Fixtures/web-pipeline.scenario), which checks each request's signature itself
// and answers with JSON envelopes (plain or gzip-wrapped), errors, or a stall; broken transfers
// come from raw peers of the test's own. The time-out runs on a clock the test advances.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Common/CommonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/GzipStream.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Game/Server/Tests/LoopbackServerProcess.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace Game
{
// Sends mainArg (bag or 0) and note (bag or absent); its JSON answer's data object carries
// echoed (int32), stamp (int64) and note (text).
class ServerMessage9101 final : public ServerMessage
{
public:
    ServerMessage9101() : ServerMessage(9101, nullptr) {}
    void WriteRequest(ServerUrlConfig* writer, ParamBag* params) override
    {
        ParamBag* bag = params != nullptr ? params : cv::New<ParamBag>();
        writer->WriteInt(CV_LIT(u"mainArg"), bag->GetIntOrDefault(CV_LIT(u"mainArg"), 0));
        writer->WriteString(CV_LIT(u"note"), bag->GetObjectOrDefault<System::String>(CV_LIT(u"note"), nullptr));
    }
    void ReadResponse(ResponseReader* reader) override;
    CV_CLASS(ServerMessage9101, ServerMessage);
};

class EchoAnswer final : public System::Object
{
public:
    int32_t echoed = 0;
    int64_t stamp = 0;
    cv::Str note;
    CV_CLASS(EchoAnswer, System::Object, CV_SERIALIZED(echoed, stamp, note));
};

void ServerMessage9101::ReadResponse(ResponseReader* reader)
{
    resultBag = cv::New<ResponseBag>();
    EchoAnswer* answer = reader->ReadJson<EchoAnswer>();
    resultBag->Set(CV_LIT(u"echoed"), cv::BoxValue<int32_t>(answer->echoed));
    resultBag->Set(CV_LIT(u"stamp"), cv::BoxValue<int64_t>(answer->stamp));
    resultBag->Set(CV_LIT(u"note"), VexraEngine::WWW::UnEscapeURL(answer->note).Get());
}
}  // namespace Game

void RegisterServerRequestTestScripts(cv::Image* image)
{
    // The game's assembly as the player registers it (the profile, storage and registry tests use
    // its data and player classes).
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<Game::ServerMessage9101>(image);
    cv::RegisterClass<Game::EchoAnswer>(image);
}

namespace
{
constexpr char kSigningValue[] = "loopback-signing-value";

// Answers one request with the head and part of the body, then resets the connection.
class ResetPeer
{
public:
    ResetPeer()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Listener, 4);
        m_Thread = std::thread([this] {
            const int peer = accept(m_Listener, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            const std::string partial = "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n{\"code\":0,";
            ::send(peer, partial.data(), partial.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            linger reset{1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(peer);
        });
    }
    ~ResetPeer()
    {
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        m_Thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

std::atomic<double> gNow{1000.0};
double ReadNow() { return gNow.load(); }
DelayedCallClock gFrameClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadFrameClock() { return gFrameClock; }

struct Outcome
{
    std::vector<int32_t> completed;
    std::vector<int32_t> failed;
    int32_t echoed = -1;
    int64_t stamp = 0;
    std::string note;
};
Outcome gOutcome;

std::string Describe(const Outcome& outcome)
{
    std::string text = "completed:";
    for (const int32_t code : outcome.completed)
        text += " " + std::to_string(code);
    text += " failed:";
    for (const int32_t code : outcome.failed)
        text += " " + std::to_string(code);
    return text;
}

class ServerRequestLoopbackTest : public BindingsTest
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        InitializeWebRequestModule();
        s_Server = new GameTests::LoopbackServerProcess();
        const bool started = s_Server->Start(VEXRA_LOOPBACK_SERVER_PROGRAM,
                                             VEXRA_SOURCE_DIR "/Game/Server/Tests/Fixtures/web-pipeline.scenario");
        // The content server's address is the web server's: the same port, another path.
        const std::string content = started ? s_Server->Address("content server on ") : "";
        s_WebRoot = content.empty() ? "" : content.substr(0, content.size() - std::string("/content").size()) + "/web";
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        DestroyJobQueue();
    }

    void SetUp() override
    {
        BindingsTest::SetUp();
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        SetDelayedCallClockSource(&ReadFrameClock);
        Game::MessageFactory::SetScriptAssembly("Game.dll");
        Game::ServerUrlConfig::ResetForTests();
        Game::ServerUrlConfig::SetSigningValue(cv::Str(kSigningValue));
        Game::ServerClient::SetClock(&ReadNow);
        m_Manager = cv::New<Game::GameSceneManager>();
        Game::GameSceneManager::SetInstance(m_Manager);
        gOutcome = Outcome();
    }
    void TearDown() override
    {
        Game::GameSceneManager::SetInstance(nullptr);
        Game::ServerClient::SetClock(nullptr);
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        BindingsTest::TearDown();
    }

    static void Frame()
    {
        gFrameClock.frameCount += 1;
        GetBackgroundWorker()->ExecuteMainThreadJobs();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    template <class Done>
    static void FramesUntil(Done done)
    {
        // Only a guard against a hang: inflating the 64 MiB bomb under TSan on a loaded machine
        // has taken more than 20 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool Finished() { return gOutcome.completed.size() + gOutcome.failed.size() > 0; }

    // Sends 9101 to the URL, blocking, and runs frames until it has an outcome.
    bool Send(const std::string& url, bool useGet = false, int32_t mainArg = 5, const char* note = "a b&c")
    {
        Game::ServerUrlConfig::Configure(cv::Str(url.c_str()), 1, useGet);
        Game::ServerRequestManager::GetInstance()->HttpEndpoint()->defaultAddress = cv::Str(url.c_str());
        auto* params = cv::New<Game::ParamBag>();
        params->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(mainArg));
        params->Set(CV_LIT(u"note"), cv::Str(note).Get());
        auto* handler = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks* message) {
            auto* bag = cv::Cast<Game::ResponseBag>(message->Result());
            gOutcome.echoed = bag->GetInt(CV_LIT(u"echoed"));
            gOutcome.stamp = bag->GetLong(CV_LIT(u"stamp"));
            gOutcome.note = Scripting::StringToCoreString(bag->GetString(CV_LIT(u"note")).Get()).c_str();
        });
        auto* completed = Game::RequestListener::FromLambda([](Game::ServerRequest* r) { gOutcome.completed.push_back(r->resultCode); });
        auto* failed = Game::RequestListener::FromLambda([](Game::ServerRequest* r) { gOutcome.failed.push_back(r->resultCode); });
        const bool sent = Game::ServerRequestManager::GetInstance()->SendHttpRequest(9101, params, true, handler, completed,
                                                                                      failed, nullptr);
        return sent;
    }

    // The web path's address on the loopback server.
    static std::string WebUrl(const std::string& path)
    {
        EXPECT_FALSE(s_WebRoot.empty()) << "the loopback server printed no address";
        return s_WebRoot + path;
    }
    // Waits for the server's line for the next request from `from` on (it prints it before its
    // answer leaves), then gives every line since.
    static std::vector<std::string> LinesOfRequest(size_t from)
    {
        s_Server->WaitForLine("request web ", from);
        const std::vector<std::string>& lines = s_Server->Lines();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
    }

    static GameTests::LoopbackServerProcess* s_Server;
    static std::string s_WebRoot;
    Game::GameSceneManager* m_Manager = nullptr;
};
GameTests::LoopbackServerProcess* ServerRequestLoopbackTest::s_Server = nullptr;
std::string ServerRequestLoopbackTest::s_WebRoot;
}  // namespace

TEST_F(ServerRequestLoopbackTest, JsonAnswersReachCompletedWithTheirTypedBag)
{
    LogCapture quiet;
    for (bool useGet : {false, true})
    {
        for (const char* path : {"/api", "/gzip"})
        {
            if (useGet && std::string(path) == "/gzip")
                continue;
            gOutcome = Outcome();
            const int32_t counter = Game::ServerUrlConfig::RequestCounter();
            const size_t from = s_Server->Lines().size();
            ASSERT_TRUE(Send(WebUrl(path), useGet));
            EXPECT_EQ(Game::ServerUrlConfig::RequestCounter(), counter + 1) << "the send resets the request text once";
            // A blocking send holds the indicator while the answer is out (a loopback answer can
            // already be in when the send returns, the hold then given back).
            EXPECT_EQ(Game::ServerClient::get_Instance()->loadingHolds, Finished() ? 0 : 1)
                << "a blocking send holds the indicator";
            FramesUntil(&Finished);
            EXPECT_EQ(gOutcome.completed, std::vector<int32_t>{0}) << path << (useGet ? " GET" : " POST");
            EXPECT_TRUE(gOutcome.failed.empty()) << path;
            EXPECT_EQ(gOutcome.echoed, 5) << path;
            EXPECT_EQ(gOutcome.stamp, 1LL << 40) << path;
            EXPECT_EQ(gOutcome.note, "a b&c") << path;
            EXPECT_EQ(Game::ServerClient::get_Instance()->loadingHolds, 0) << path;
            EXPECT_FALSE(m_Manager->IsLoadingVisible()) << path;
            EXPECT_EQ(s_Server->WaitForLine("request web ", from), std::string("request web ") + (path + 1) + (useGet ? " GET" : " POST"))
                << "the server found the signature good";
        }
    }
}

// A text parameter is escaped once, by the request text's writer: the server, unescaping the POST
// body and the GET address once (curl and the WWW pass an escaped address on as it is), reads the
// text that was sent, and its echo of the field as it came, unescaped once by the client, is that
// text again.
TEST_F(ServerRequestLoopbackTest, TextParametersReachTheServerEscapedOnce)
{
    LogCapture quiet;
    const char* note = "100% a+b \xC3\xA9\xE4\xB8\xAD";
    for (bool useGet : {false, true})
    {
        gOutcome = Outcome();
        const size_t from = s_Server->Lines().size();
        ASSERT_TRUE(Send(WebUrl("/api"), useGet, 5, note));
        FramesUntil(&Finished);
        EXPECT_EQ(gOutcome.completed, std::vector<int32_t>{0}) << (useGet ? "GET" : "POST");
        EXPECT_EQ(gOutcome.note, note) << (useGet ? "GET" : "POST");
        const std::vector<std::string> lines = LinesOfRequest(from);
        std::string printed;
        for (const std::string& line : lines)
            printed += "\n  " + line;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("body web api note=") + note), 1)
            << (useGet ? "GET" : "POST") << printed;
    }
}

TEST_F(ServerRequestLoopbackTest, HostileAnswersFailOnceAndReleaseTheirHold)
{
    // A raw peer for the broken transfers: what it writes after reading the request head.
    const auto rawPeer = [](const char* what) {
        return new RawPeer([what](const RawPeer::Send& send) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            const std::string body = R"({"code":0,"data":{"echoed":1}})";
            if (std::string(what) == "truncated")
                send(head + "Content-Length: 200\r\n\r\n" + body.substr(0, 10));
            else if (std::string(what) == "short length")
                send(head + "Content-Length: 12\r\n\r\n" + body);
        });
    };
    const struct
    {
        const char* what;
        const char* path;     // on the loopback server, or null for the raw peer
        const char* peer;
        int32_t expected;
    } cases[] = {
        {"a wrong signature", "/api", nullptr, 9},
        {"bad JSON", "/badjson", nullptr, 104},
        {"result code 1", "/code1", nullptr, 1},
        {"status 500", "/status500", nullptr, 102},
        {"a gzip bomb", "/bomb", nullptr, 104},
        {"50 nested gzip wrappers", "/nested", nullptr, 104},
        {"a truncated body", nullptr, "truncated", 102},
        {"a Content-Length shorter than the body", nullptr, "short length", 104},
        {"a reset mid-body", nullptr, "reset", 102},
    };
    for (const auto& c : cases)
    {
        gOutcome = Outcome();
        LogCapture log;
        const bool reset = c.peer != nullptr && std::string(c.peer) == "reset";
        RawPeer* peer = c.peer != nullptr && !reset ? rawPeer(c.peer) : nullptr;
        ResetPeer* resetting = reset ? new ResetPeer() : nullptr;
        const std::string url = peer != nullptr ? peer->Url("/api") : resetting != nullptr ? resetting->Url("/api") : WebUrl(c.path);
        // The server checks the signature with its own value: signed with another, the request is refused.
        const bool wrongSignature = c.expected == 9;
        if (wrongSignature)
            Game::ServerUrlConfig::SetSigningValue(cv::Str("another-signing-value"));
        const size_t from = s_Server->Lines().size();
        ASSERT_TRUE(Send(url)) << c.what;
        FramesUntil(&Finished);
        delete peer;
        delete resetting;
        Game::ServerUrlConfig::SetSigningValue(cv::Str(kSigningValue));
        if (c.path != nullptr)
        {
            EXPECT_EQ(s_Server->WaitForLine("request web ", from), std::string("request web ") + (c.path + 1) + " POST" +
                                                        (wrongSignature ? " bad signature" : ""))
                << c.what;
        }
        EXPECT_EQ(gOutcome.failed, std::vector<int32_t>{c.expected}) << c.what;
        EXPECT_TRUE(gOutcome.completed.empty()) << c.what;
        EXPECT_EQ(log.CountOf("Server request 9101 failed with result " + std::to_string(c.expected)), 1u) << c.what;
        EXPECT_EQ(Game::ServerClient::get_Instance()->loadingHolds, 0) << c.what;
    }
}

TEST_F(ServerRequestLoopbackTest, AStallIsAbortedAfterTheTimeout)
{
    LogCapture log;
    ASSERT_TRUE(Send(WebUrl("/stall")));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FALSE(Finished()) << Describe(gOutcome);
    gNow = gNow.load() + 30.9;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(Finished()) << "30.9 s is not past the limit";
    gNow = gNow.load() + 0.2;
    FramesUntil(&Finished);
    EXPECT_EQ(gOutcome.failed, std::vector<int32_t>{102});
    EXPECT_EQ(Game::ServerClient::get_Instance()->loadingHolds, 0);
    EXPECT_EQ(log.CountOf("Server request 9101 failed with result 102"), 1u);
}

TEST_F(ServerRequestLoopbackTest, TheLoginAnswersInJsonAndSetsTheServerClock)
{
    LogCapture quiet;
    Game::ServerClock::ResetForTests();
    const std::string url = WebUrl("/login");
    Game::ServerUrlConfig::Configure(cv::Str(url.c_str()), 1, false);
    Game::ServerRequestManager::GetInstance()->HttpEndpoint()->defaultAddress = cv::Str(url.c_str());
    auto* params = cv::New<Game::ParamBag>();
    params->Set(CV_LIT(u"loginType"), cv::BoxValue<int32_t>(1));
    params->Set(CV_LIT(u"loginId"), cv::Str("player").Get());
    params->Set(CV_LIT(u"accountState"), cv::BoxValue<int32_t>(0));
    // The answer is held through a handle: the test's statics are not the collector's roots.
    static uint32_t answeredHandle;
    answeredHandle = 0;
    auto* handler = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks* message) {
        answeredHandle = cv::NewStrongHandle(message->Result());
    });
    auto* completed = Game::RequestListener::FromLambda([](Game::ServerRequest* r) { gOutcome.completed.push_back(r->resultCode); });
    auto* failed = Game::RequestListener::FromLambda([](Game::ServerRequest* r) { gOutcome.failed.push_back(r->resultCode); });
    ASSERT_TRUE(Game::ServerRequestManager::GetInstance()->SendHttpRequest(101, params, true, handler, completed, failed, nullptr));
    FramesUntil(&Finished);
    ASSERT_EQ(gOutcome.completed, std::vector<int32_t>{0}) << Describe(gOutcome);
    ASSERT_NE(answeredHandle, 0u);
    auto* answered = cv::Cast<Game::ResponseBag>(cv::HandleTarget(answeredHandle));
    EXPECT_EQ(answered->get_Count(), 26) << "the account answer's 14 members and the login's own 12";
    EXPECT_EQ(answered->GetInt(CV_LIT(u"loginType")), 1) << "the server saw the bag's login type";
    EXPECT_EQ(Scripting::StringToCoreString(answered->GetString(CV_LIT(u"sessionText")).Get()), "s t");
    // The answer's server time (2030-01-01 00:00 UTC) and the moment since it came.
    EXPECT_LT(std::llabs(Game::ServerClock::NowUnixMillis() - 1893456000000LL), 1000);
    cv::FreeHandle(answeredHandle);
}
