#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

namespace
{
// What a connection reported, in order.
struct Record
{
    std::vector<std::string> events;
    std::string body;
    std::string headerText;
    int64_t status = 0;
    int64_t errorCode = 0;
    uint64_t estimate = 0;
    bool refuseData = false;
};

constexpr WWWConnectionCallbacks kCallbacks = {
    [](void* udata, int64_t code, const char*) {
        Record& record = *static_cast<Record*>(udata);
        record.events.push_back("error " + std::to_string(code));
        record.errorCode = code;
    },
    [](void* udata, int64_t status, uint64_t estimate, const char* headerText) {
        Record& record = *static_cast<Record*>(udata);
        record.events.push_back("response " + std::to_string(status));
        record.status = status;
        record.estimate = estimate;
        record.headerText = headerText != nullptr ? headerText : "";
    },
    [](void* udata, const void* bytes, int32_t length, uint64_t) {
        Record& record = *static_cast<Record*>(udata);
        if (record.refuseData)
            return false;
        record.body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    },
    [](void*, uint64_t) {},
    [](void* udata) { static_cast<Record*>(udata)->events.push_back("finish"); },
};

void Fetch(Record& record, const std::string& url, const char* method = "GET", const std::string& body = std::string(),
           uint64_t timeoutSeconds = ~0ull)
{
    WWWHeaderField fields[] = {{"X-Test", "yes"}};
    WWWConnectionHandle connection = WWWCreateConnection(url.c_str(), method, fields, 1, &kCallbacks, &record);
    WWWStartConnection(connection, body.data(), static_cast<uint32_t>(body.size()), 1, timeoutSeconds);
    EXPECT_TRUE(WWWIsConnectionDone(connection));
    WWWWaitForConnection(connection);   // done: returns at once
    WWWDestroyConnection(connection);
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        server.Get("/text", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content("hello", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("nothing here", "text/plain");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/text", 301);
            response.set_content("moved body", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content(request.body, "application/octet-stream");
        });
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    static LoopbackServer* s_Server;
};
LoopbackServer* WWWConnectionTest::s_Server = nullptr;
}  // namespace

TEST_F(WWWConnectionTest, ReportsStatusRawHeadersAndBodyThenFinishes)
{
    s_Server->ClearSeen();
    Record record;
    Fetch(record, s_Server->Url("/text"));
    EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events);
    EXPECT_EQ("hello", record.body);
    EXPECT_EQ(5u, record.estimate);
    EXPECT_EQ(0u, record.headerText.rfind("HTTP/1.1 200 OK\r\n", 0)) << record.headerText;
    EXPECT_NE(std::string::npos, record.headerText.find("Content-Type: text/plain\r\n"));
    ASSERT_EQ(1u, s_Server->Seen().size());
    EXPECT_EQ("yes", s_Server->Seen()[0].Header("X-Test"));
    EXPECT_FALSE(s_Server->Seen()[0].HasHeader("Expect"));
}

TEST_F(WWWConnectionTest, HttpErrorIsReportedBeforeTheResponseAndTheBodyStillArrives)
{
    Record record;
    Fetch(record, s_Server->Url("/missing"));
    EXPECT_EQ((std::vector<std::string>{"error 404", "response 404", "finish"}), record.events);
    EXPECT_EQ("nothing here", record.body);
}

TEST_F(WWWConnectionTest, ManualRedirectEndsAtTheRedirectWithoutItsLength)
{
    Record record;
    Fetch(record, s_Server->Url("/moved"));
    EXPECT_EQ((std::vector<std::string>{"response 301", "finish"}), record.events);
    EXPECT_EQ(0u, record.estimate);
    EXPECT_NE(std::string::npos, record.headerText.find("Location: /text\r\n"));
}

TEST_F(WWWConnectionTest, PostSendsTheBodyCopy)
{
    s_Server->ClearSeen();
    Record record;
    const std::string body(5000, 'b');   // above the size at which a 100-continue would be awaited
    Fetch(record, s_Server->Url("/echo"), "POST", body);
    EXPECT_EQ(body, record.body);
    ASSERT_EQ(1u, s_Server->Seen().size());
    EXPECT_EQ(body, s_Server->Seen()[0].body);
}

TEST_F(WWWConnectionTest, FailuresBecomePlatformCodes)
{
    RawPeer longHeader([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nX-Long: ");
        std::string chunk(8192, 'a');
        for (int i = 0; i < 64 && send(chunk); ++i)
        {
        }
    });
    RawPeer manyHeaders([](const RawPeer::Send& send) {
        std::string block = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < 2000; ++i)
            block += "X-H" + std::to_string(i) + ": " + std::string(40, 'v') + "\r\n";
        send(block + "\r\n");
    });
    RawPeer closesMidBody([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes!"); });
    const struct
    {
        std::string url;
        int64_t code;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", kWWWErrorCannotConnectToHost},
        {"http://no-such-host.invalid/", kWWWErrorCannotFindHost},
        {"ftp://127.0.0.1/file", kWWWErrorUnsupportedURL},
        {longHeader.Url("/"), kWWWErrorBadServerResponse},
        {manyHeaders.Url("/"), kWWWErrorBadServerResponse},
        {closesMidBody.Url("/"), kWWWErrorBadServerResponse},
    };
    for (const auto& c : cases)
    {
        Record record;
        Fetch(record, c.url);
        EXPECT_EQ(c.code, record.errorCode) << c.url;
        ASSERT_FALSE(record.events.empty()) << c.url;
        EXPECT_EQ("finish", record.events.back()) << c.url;
    }
}

TEST_F(WWWConnectionTest, ARecordThatRefusesDataStopsTheTransferWithoutAnError)
{
    Record record;
    record.refuseData = true;
    Fetch(record, s_Server->Url("/text"));
    EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events);
}

TEST_F(WWWConnectionTest, CancelBeforeStartNeverStartsAndWaitsReturn)
{
    s_Server->ClearSeen();
    Record record;
    WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url("/text").c_str(), "GET", nullptr, 0, &kCallbacks, &record);
    WWWCancelConnection(connection);
    EXPECT_TRUE(WWWIsConnectionDone(connection));
    WWWStartConnection(connection, nullptr, 0, 1, ~0ull);
    WWWWaitForConnection(connection);
    WWWDestroyConnection(connection);
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(s_Server->Seen().empty());
}

TEST_F(WWWConnectionTest, WithoutTheManualFlagTheTransferRunsOnTheBackgroundWorkerAndFollowsRedirects)
{
    CreateJobQueue(2);
    Record record;
    WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url("/moved").c_str(), "GET", nullptr, 0, &kCallbacks, &record);
    WWWStartConnection(connection, nullptr, 0, 0, ~0ull);
    WWWWaitForConnection(connection);
    WWWDestroyConnection(connection);
    DestroyJobQueue();
    EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events);
    EXPECT_EQ("hello", record.body);
}

TEST(WWWConnectionURL, CheckAndLogForm)
{
    const struct
    {
        const char* url;
        int64_t check;
        const char* logged;
    } cases[] = {
        {"http://user:secret@example.test:8080/a/b?c=1#frag", 0, "http://example.test:8080/a/b?c=1#frag"},
        {"HTTPS://example.test/", 0, "https://example.test/"},
        {"file:///etc/passwd", kWWWErrorUnsupportedURL, "file:///etc/passwd"},
        {"", kWWWErrorBadURL, ""},
        {"http://", kWWWErrorBadURL, "http://"},
        {"not a url at all", kWWWErrorBadURL, "not a url at all"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.check, WWWCheckURL(c.url)) << c.url;
        EXPECT_STREQ(c.logged, WWWURLWithoutUserInfo(c.url).c_str()) << c.url;
    }
}
