// The REST client against a loopback collection service: the real status of every answer, 0 only
// without one, bounded answers and requests that cannot be made.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/CloudWebService/DispatchRules.h"
#include "Runtime/Networking/CloudWebService/WWWRestClient.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

using namespace VexraEngine::CloudWebService;

namespace
{
struct ResultListener : IRestDownloaderListener
{
    void OnDownloadDone(const RestResult& result) override
    {
        last = result;
        ++calls;
    }
    RestResult last;
    int calls = 0;
};

bool PollUntilDone(WWWRestClient& client, ResultListener& listener)
{
    for (int i = 0; i < 5000 && listener.calls == 0; ++i)
    {
        client.Poll();
        if (listener.calls == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return listener.calls == 1;
}

class RestClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Server = new LoopbackServer();
        for (int status : {200, 400, 404, 500})
        {
            s_Server->server().Post("/v1/events/" + std::to_string(status), [status](const httplib::Request& request, httplib::Response& response) {
                s_Server->Record(request);
                response.status = status;
                response.set_content("answer " + std::to_string(status), "text/plain");
            });
        }
        s_Server->server().Post("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(WWWRestClient::kMaxResponseBodyBytes + 1, 'b'), "text/plain");
        });
        // A header block past the bound (the connection refuses it first), in lines of 1000 bytes.
        s_Server->server().Post("/huge-header", [](const httplib::Request&, httplib::Response& response) {
            for (size_t i = 0; i * 1000 <= WWWRestClient::kMaxResponseHeaderBytes; ++i)
                response.set_header("X-Padding-" + std::to_string(i), std::string(1000, 'h'));
            response.set_content("{}", "application/json");
        });
        s_Server->server().Get("/config", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("ETag", "\"v7\"");
            if (request.get_header_value("If-None-Match") == "\"v7\"")
            {
                response.status = 304;
                return;
            }
            response.set_content("{\"connect\":{}}", "application/json");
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
LoopbackServer* RestClientTest::s_Server = nullptr;
}  // namespace

TEST_F(RestClientTest, EveryAnswerCarriesItsRealStatusAndClientErrorsDropTheBatch)
{
    const struct
    {
        int status;
        bool failed;
        BatchVerdict verdict;
    } cases[] = {
        {200, false, BatchVerdict::kDone},
        {400, true, BatchVerdict::kDone},
        {404, true, BatchVerdict::kDone},
        {500, true, BatchVerdict::kRetry},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        s_Server->ClearSeen();
        WWWRestClient client;
        client.SetUrl(core::string(s_Server->Url("/v1/events/" + std::to_string(c.status)).c_str()));
        client.GetRequestHeaders()[core::string("Content-Type")] = core::string("application/json");
        client.GetRequestHeaders()[core::string("event_count")] = core::string("1");
        ResultListener listener;
        ASSERT_TRUE(client.Post("{\"a\":1}\n", 8, &listener));
        EXPECT_FALSE(client.Post("x", 1, &listener));  // one at a time
        ASSERT_TRUE(PollUntilDone(client, listener)) << c.status;
        EXPECT_EQ(listener.last.status, c.status);
        EXPECT_EQ(listener.last.failed, c.failed) << c.status;
        EXPECT_EQ(std::string(listener.last.body.c_str()), "answer " + std::to_string(c.status));
        EXPECT_EQ(JudgeBatchResponse(listener.last.failed, listener.last.status), c.verdict) << c.status;
        const std::vector<SeenRequest> seen = s_Server->Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].body, "{\"a\":1}\n");
        EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
        EXPECT_EQ(seen[0].Header("event_count"), "1");
        EXPECT_FALSE(client.IsBusy());
    }
}

TEST_F(RestClientTest, NoAnswerIsStatusZeroAndEveryFailureCompletes)
{
    LogCapture log;
    // Nobody listens on the port: a transport failure, retried.
    sockaddr_in address{};
    const int unused = BoundLoopbackSocket(address);
    const int port = ntohs(address.sin_port);
    close(unused);
    const struct
    {
        std::string url;
        const char* logged;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(port) + "/v1/events", nullptr},
        {"not a url", "Request to 'not a url' failed: Cannot create the request to 'not a url'"},
        {"ftp://127.0.0.1/v1/events", nullptr},
        {s_Server->Url("/big"), nullptr},
        {s_Server->Url("/huge-header"), " failed: The server's response could not be read. (-1011)"},
    };
    for (const auto& c : cases)
    {
        WWWRestClient client;
        client.SetUrl(core::string(c.url.c_str()));
        ResultListener listener;
        ASSERT_TRUE(client.Post("{}", 2, &listener));
        ASSERT_TRUE(PollUntilDone(client, listener)) << c.url;
        EXPECT_TRUE(listener.last.failed) << c.url;
        EXPECT_EQ(listener.last.status, c.url == s_Server->Url("/big") ? 200 : 0) << c.url;
        EXPECT_FALSE(listener.last.error.empty()) << c.url;
        if (c.logged != nullptr)
        {
            const std::string logged = c.logged[0] == ' ' ? "Request to '" + c.url + "'" + c.logged : std::string(c.logged);
            EXPECT_TRUE(log.Contains(logged)) << log.Console();
        }
        // The client is free for the next request.
        EXPECT_FALSE(client.IsBusy());
    }
}

TEST_F(RestClientTest, ConfigurationDownloadKeepsItsETagAndAnUnchangedOneAnswers304)
{
    WWWRestClient client;
    client.SetUrl(core::string(s_Server->Url("/config").c_str()));
    ResultListener first;
    ASSERT_TRUE(client.Get(core::string(), &first));
    ASSERT_TRUE(PollUntilDone(client, first));
    EXPECT_FALSE(first.last.failed);
    EXPECT_EQ(first.last.status, 200);
    EXPECT_EQ(std::string(first.last.body.c_str()), "{\"connect\":{}}");
    EXPECT_EQ(std::string(first.last.etag.c_str()), "\"v7\"");

    ResultListener second;
    ASSERT_TRUE(client.Get(first.last.etag, &second));
    ASSERT_TRUE(PollUntilDone(client, second));
    EXPECT_FALSE(second.last.failed);
    EXPECT_EQ(second.last.status, 304);
    EXPECT_TRUE(second.last.body.empty());
    // The ETag travelled only with the second request.
    const std::vector<SeenRequest> seen = s_Server->Seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FALSE(seen[seen.size() - 2].HasHeader("If-None-Match"));
    EXPECT_EQ(seen.back().Header("If-None-Match"), "\"v7\"");
}

TEST(RestHeaders, FindResponseHeaderMatchesNamesWithoutCase)
{
    const char* text = "Status: HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\netag:  \"x\" \r\nX-Last: 1";
    EXPECT_EQ(std::string(FindResponseHeader(text, "ETag").c_str()), "\"x\"");
    EXPECT_EQ(std::string(FindResponseHeader(text, "content-type").c_str()), "text/plain");
    EXPECT_EQ(std::string(FindResponseHeader(text, "X-Last").c_str()), "1");
    EXPECT_TRUE(FindResponseHeader(text, "Content").empty());
    EXPECT_TRUE(FindResponseHeader(nullptr, "ETag").empty());
}
