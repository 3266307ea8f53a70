// The game's request pipeline end to end: server messages sent by the request client through the
// managed WWW object to a loopback server of the test's own, which checks each body's signature
// with its own MD5 and answers with JSON envelopes (plain or gzip-deflated), errors, or broken
// replies from a raw peer. The time-out runs on a clock the test advances.
#include <openssl/evp.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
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

std::string Md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string GzipOf(const std::string& bytes)
{
    std::string out;
    Game::Gzip::Deflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

// The server's side of a request text: the fields before "&sig=", the digest after it.
struct CheckedRequest
{
    bool signatureOk = false;
    std::string fields;
    std::string Field(const std::string& key) const
    {
        const std::string marker = "&" + key + "=";
        const size_t at = fields.find(marker);
        if (at == std::string::npos)
            return "";
        const size_t start = at + marker.size();
        return fields.substr(start, fields.find('&', start) - start);
    }
};

CheckedRequest Check(const std::string& text)
{
    CheckedRequest checked;
    const size_t at = text.rfind("&sig=");
    if (at == std::string::npos)
        return checked;
    checked.fields = text.substr(0, at);
    checked.signatureOk = text.substr(at + 5) == Md5Hex(checked.fields + kSigningValue);
    return checked;
}

std::string EchoEnvelope(const CheckedRequest& request)
{
    if (!request.signatureOk)
        return R"({"code":9,"message":"bad signature"})";
    return R"({"code":0,"message":"","data":{"echoed":)" + request.Field("mainArg") +
           R"(,"stamp":1099511627776,"note":")" + request.Field("note") + R"("}})";
}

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
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        server.Post("/api", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content(EchoEnvelope(Check(request.body)), "application/json");
        });
        server.Get("/api", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            // The query is the body text, URL-escaped once more by nothing: take it raw.
            const size_t at = request.target.find('?');
            response.set_content(EchoEnvelope(Check(at == std::string::npos ? "" : request.target.substr(at + 1))),
                                 "application/json");
        });
        server.Post("/gzip", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("Content-Encoding", "gzip");
            response.set_content(GzipOf(EchoEnvelope(Check(request.body))), "application/json");
        });
        server.Post("/nested", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            std::string body = EchoEnvelope(Check(request.body));
            for (int i = 0; i < 50; ++i)
                body = GzipOf(body);
            response.set_header("Content-Encoding", "gzip");
            response.set_content(body, "application/json");
        });
        server.Post("/bomb", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("Content-Encoding", "gzip");
            // Compressed once: 64 MiB through zlib on every request is seconds under the sanitizers.
            static const std::string bomb = GzipOf(std::string((size_t{64} << 20) + 1, ' '));
            response.set_content(bomb, "application/json");
        });
        server.Post("/badjson", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content("{\"code\":0,\"data\":", "application/json");
        });
        server.Post("/code1", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content(R"({"code":1,"message":"one"})", "application/json");
        });
        server.Post("/status500", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.status = 500;
            response.set_content(R"({"code":0,"data":{"echoed":1}})", "application/json");
        });
        server.Post("/login", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            const CheckedRequest checked = Check(request.body);
            const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch()).count();
            // The server's clock runs an hour ahead of this machine's.
            response.set_content(
                std::string(R"({"code":0,"message":"","data":{"loginType":)") + checked.Field("loginType") +
                    R"(,"accountState":2,"sessionText":"s%20t","sessionTime":4,"sessionNumber":5,"f101a":6,)"
                    R"("f101b":"b","accountText":"acc","f101c":"c","serverTime":)" + std::to_string(now + 3600000) +
                    R"(,"f101d":11,"f101e":"e","f101f":13,"f101g":"g"}})",
                "application/json");
        });
        s_Server->AddStallRoute("/stall");
        s_Server->Start();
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

    static LoopbackServer* s_Server;
    Game::GameSceneManager* m_Manager = nullptr;
};
LoopbackServer* ServerRequestLoopbackTest::s_Server = nullptr;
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
            ASSERT_TRUE(Send(s_Server->Url(path), useGet));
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
            const std::vector<SeenRequest> seen = s_Server->Seen();
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().method, useGet ? "GET" : "POST");
        }
    }
}

// A text parameter is escaped once, by the request text's writer: the server finds it so in the
// POST body and in the GET address (curl and the WWW pass an escaped address on as it is), and
// its echo, unescaped once, is the text that was sent.
TEST_F(ServerRequestLoopbackTest, TextParametersReachTheServerEscapedOnce)
{
    LogCapture quiet;
    const char* note = "100% a+b \xC3\xA9\xE4\xB8\xAD";
    const std::string escapedOnce = "100%25+a%2Bb+%C3%A9%E4%B8%AD";
    for (bool useGet : {false, true})
    {
        gOutcome = Outcome();
        s_Server->ClearSeen();
        ASSERT_TRUE(Send(s_Server->Url("/api"), useGet, 5, note));
        FramesUntil(&Finished);
        EXPECT_EQ(gOutcome.completed, std::vector<int32_t>{0}) << (useGet ? "GET" : "POST");
        EXPECT_EQ(gOutcome.note, note) << (useGet ? "GET" : "POST");
        const std::vector<SeenRequest> seen = s_Server->Seen();
        ASSERT_EQ(seen.size(), 1u);
        if (!useGet)
        {
            EXPECT_EQ(Check(seen.back().body).Field("note"), escapedOnce);
        }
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
        const std::string url = peer != nullptr ? peer->Url("/api") : resetting != nullptr ? resetting->Url("/api") : s_Server->Url(c.path);
        ASSERT_TRUE(Send(url)) << c.what;
        FramesUntil(&Finished);
        delete peer;
        delete resetting;
        EXPECT_EQ(gOutcome.failed, std::vector<int32_t>{c.expected}) << c.what;
        EXPECT_TRUE(gOutcome.completed.empty()) << c.what;
        EXPECT_EQ(log.CountOf("Server request 9101 failed with result " + std::to_string(c.expected)), 1u) << c.what;
        EXPECT_EQ(Game::ServerClient::get_Instance()->loadingHolds, 0) << c.what;
    }
}

TEST_F(ServerRequestLoopbackTest, AStallIsAbortedAfterTheTimeout)
{
    LogCapture log;
    ASSERT_TRUE(Send(s_Server->Url("/stall")));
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
    const std::string url = s_Server->Url("/login");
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
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::llabs(Game::ServerClock::NowUnixMillis() - (now + 3600000)), 1000);
    cv::FreeHandle(answeredHandle);
}
