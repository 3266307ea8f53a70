// WWW downloads against the loopback server: the engine-version header, the error texts, the
// archive test with an installed stream factory, the time-left estimate and the defaults.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <chrono>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Networking/iPhoneWWW.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace
{
// A stream that fails at once, so that the WWW's error text is composed from its own. The
// transfer's thread feeds it while the test's thread asks whether it is done.
class FailingStream final : public AssetBundleStreamReceiver
{
public:
    void AddRef() override { ++references; }
    void Release() override
    {
        if (--references == 0)
            delete this;
    }
    void FeedData(const uint8_t*, size_t length, bool final) override
    {
        fed += length;
        finals += final ? 1 : 0;
    }
    void Abort(const char*) override { ++aborts; }
    bool IsDone() const override { return finals != 0; }
    bool HasFailed() const override { return true; }
    const char* GetError() const override { return "The bundle is broken."; }
    bool IsCached() const override { return true; }
    void SetPriority(int32_t value) override { priority = value; }
    uint32_t GetExpectedSize() const override { return 0; }

    std::atomic<int> references{1};
    std::atomic<size_t> fed{0};
    std::atomic<int> finals{0};
    std::atomic<int> aborts{0};
    std::atomic<int32_t> priority{-1};
};
FailingStream* gStream = nullptr;

class WWWTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        server.Get("/headers", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("X-Answer", "42");
            response.set_content("hello", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("gone", "text/plain");
        });
        server.Get("/archive", [](const httplib::Request&, httplib::Response& response) {
            std::string body(24, '\0');
            body.replace(0, 7, "VexraFS");
            response.set_content(body, "application/octet-stream");
        });
        s_Server->AddStallRoute("/stall");
        // The start of an archive, then nothing (for at most 3 s, or until the client goes).
        server.Get("/stallarchive", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                std::string head(24, '\0');
                head.replace(0, 7, "VexraFS");
                sink.write(head.data(), head.size());
                for (int i = 0; i < 300 && s_Server->Running() && sink.is_writable(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            });
        });
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        DestroyJobQueue();
    }
    static WWW* Fetch(const std::string& url, const HeaderMap& headers = HeaderMap())
    {
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, headers, false, 0, 0, 0);
        www->BlockUntilDone();
        return www;
    }
    static LoopbackServer* s_Server;
};
LoopbackServer* WWWTest::s_Server = nullptr;

TEST_F(WWWTest, OnlyHttpUrlsGetTheEngineVersionHeaderReplacingTheCallers)
{
    HeaderMap headers;
    HeaderHelper::AddHeader(headers, "X-Vexra-Version", "the caller's", true);
    HeaderHelper::AddHeader(headers, "X-Custom", "kept", true);
    const struct
    {
        std::string url;
        const char* expected;   // the header the server saw
    } cases[] = {
        {s_Server->Url("/headers"), GetEngineVersionString()},
        {"HTTP://127.0.0.1:" + std::to_string(s_Server->Port()) + "/headers", "the caller's"},
    };
    for (const auto& c : cases)
    {
        s_Server->ClearSeen();
        WWW* www = Fetch(c.url, headers);
        ASSERT_EQ(1u, s_Server->Seen().size()) << c.url;
        EXPECT_EQ(c.expected, s_Server->Seen()[0].Header("X-Vexra-Version")) << c.url;
        EXPECT_EQ("kept", s_Server->Seen()[0].Header("X-Custom"));
        EXPECT_EQ(nullptr, www->GetError());
        ASSERT_EQ(5u, www->GetSize());
        EXPECT_EQ(0, std::memcmp("hello", www->GetData(), 5));
        EXPECT_NE(std::string::npos, std::string(www->GetResponseHeaders().c_str()).find("X-Answer: 42\r\n"));
        EXPECT_EQ(1.0f, www->GetProgress());
        EXPECT_FALSE(www->IsArchiveDetected());
        WWW::Dispose(www, false);
    }
}

TEST_F(WWWTest, ErrorTexts)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/";
    const struct
    {
        std::string url;
        const char* error;
    } cases[] = {
        {s_Server->Url("/missing"), "404 Not Found"},
        {refused, "Could not connect to the server."},
        {"ftp://127.0.0.1/", "unsupported URL"},
    };
    for (const auto& c : cases)
    {
        WWW* www = Fetch(c.url);
        ASSERT_NE(nullptr, www->GetError()) << c.url;
        EXPECT_STREQ(c.error, www->GetError()) << c.url;
        WWW::Dispose(www, false);
    }
}

TEST_F(WWWTest, AnArchiveFeedsTheInstalledStreamWhoseFailureBecomesTheErrorText)
{
    SetAssetBundleStreamReceiverFactory([](const char*, uint64_t, uint64_t, uint32_t, bool) -> AssetBundleStreamReceiver* {
        gStream = new FailingStream();
        gStream->AddRef();   // the test's
        return gStream;
    });
    // The address carries user information, which the error text leaves out.
    const std::string url = s_Server->Url("/archive");
    WWW* www = Fetch("http://user:secret@" + url.substr(std::strlen("http://")));
    SetAssetBundleStreamReceiverFactory(nullptr);
    ASSERT_NE(nullptr, gStream);
    EXPECT_TRUE(www->IsArchiveDetected());
    EXPECT_EQ(gStream, www->GetAssetBundleStream());
    EXPECT_EQ(24u, gStream->fed);
    EXPECT_EQ(1, gStream->finals);
    EXPECT_EQ(2, gStream->priority);
    EXPECT_TRUE(www->IsCached());   // the stream's answer
    const std::string expected = "The bundle is broken. URL: " + url;
    EXPECT_EQ(expected, www->GetError());
    EXPECT_EQ(www->GetError(), www->GetError());   // composed once
    WWW::Dispose(www, false);
    EXPECT_EQ(1, gStream->references);
    gStream->Release();
    gStream = nullptr;
}

TEST_F(WWWTest, DefaultsAndCancel)
{
    WWW* www = WWW::Create("http://127.0.0.1:1/", nullptr, -1, HeaderMap(), true, 1, 2, 3);
    EXPECT_EQ(2, www->GetThreadPriority());
    EXPECT_EQ(1, www->GetRefCount());
    EXPECT_EQ(nullptr, www->GetUserPointer());
    EXPECT_TRUE(www->IsCached());   // no stream: the flag given
    int marker = 0;
    www->SetUserPointer(&marker);
    EXPECT_EQ(&marker, www->GetUserPointer());
    www->BlockUntilDone();
    WWW::Dispose(www, true);   // without delayed calls: cancelled and released at once
}

TEST_F(WWWTest, ADownloadThatIsNoArchiveMakesNoStream)
{
    static std::atomic<int> made{0};
    made = 0;
    SetAssetBundleStreamReceiverFactory([](const char*, uint64_t, uint64_t, uint32_t, bool) -> AssetBundleStreamReceiver* {
        ++made;
        return nullptr;
    });
    WWW* www = Fetch(s_Server->Url("/headers"));
    SetAssetBundleStreamReceiverFactory(nullptr);
    EXPECT_EQ(0, made.load());
    EXPECT_EQ(nullptr, www->GetAssetBundleStream());
    EXPECT_FALSE(www->IsArchiveDetected());
    ASSERT_EQ(5u, www->GetSize());
    WWW::Dispose(www, false);
}

TEST_F(WWWTest, AFileURLIsReadWithoutHeadersAndAMissingFileIsAnError)
{
    const std::string path = "/tmp/wwwfile-" + std::to_string(::getpid());
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fputs("local bytes", file);
        std::fclose(file);
    }
    WWW* www = Fetch("file://" + path);
    EXPECT_EQ(nullptr, www->GetError());
    ASSERT_EQ(11u, www->GetSize());
    EXPECT_EQ(0, std::memcmp("local bytes", www->GetData(), 11));
    EXPECT_EQ("", std::string(www->GetResponseHeaders().c_str()));
    WWW::Dispose(www, false);
    std::remove(path.c_str());

    www = Fetch("file://" + path);
    EXPECT_NE(nullptr, www->GetError());
    EXPECT_EQ(0u, www->GetSize());
    WWW::Dispose(www, false);
}

TEST_F(WWWTest, CancellingAStreamingDownloadMakesItDoneAtOnce)
{
    SetAssetBundleStreamReceiverFactory([](const char*, uint64_t, uint64_t, uint32_t, bool) -> AssetBundleStreamReceiver* {
        gStream = new FailingStream();
        return gStream;
    });
    WWW* www = WWW::Create(s_Server->Url("/stallarchive").c_str(), nullptr, -1, HeaderMap(), false, 0, 0, 0);
    while (www->GetAssetBundleStream() == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetAssetBundleStreamReceiverFactory(nullptr);
    EXPECT_FALSE(www->IsDone());
    www->Cancel();
    EXPECT_TRUE(www->IsDone());
    EXPECT_NE(nullptr, www->GetError());
    // The transfer's end aborts the stream: the bytes so far are no complete archive.
    for (int i = 0; i < 5000 && !www->IsDownloadingDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(www->IsDownloadingDone());
    EXPECT_EQ(0, gStream->finals);
    EXPECT_EQ(1, gStream->aborts);
    WWW::Dispose(www, false);
    gStream = nullptr;
}

TEST_F(WWWTest, ModuleCleanupCancelsDownloadsStillRunning)
{
    InitializeWebRequestModule();
    WWW* www = WWW::Create(s_Server->Url("/stall").c_str(), nullptr, -1, HeaderMap(), false, 0, 0, 0);
    while (www->GetPartialSize() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(www->IsDone());
    CleanupWebRequestModule();
    www->BlockUntilDone();
    EXPECT_STREQ("Request aborted", www->GetError());
    WWW::Dispose(www, false);
    InitializeWebRequestModule();
}

TEST_F(WWWTest, ResponseHeadersAreCRLFLinesWithTheStatusEntry)
{
    WWW* www = Fetch(s_Server->Url("/headers"), HeaderMap());
    const std::string text = www->GetResponseHeaders().c_str();
    EXPECT_NE(std::string::npos, text.find("Status: HTTP/1.1 200 OK\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("X-Answer: 42\r\n")) << text;
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
    WWW::Dispose(www, false);
}

TEST(WWWRestHeaders, FindHeaderValueIsExact)
{
    using namespace VexraEngine::CloudWebService;
    WWWRestHeaderMap headers;
    headers.emplace("CONTENT-TYPE", "text/plain");
    headers.emplace("X-A", "1");
    headers.emplace("X-AB", "2");
    const struct
    {
        const char* name;
        const char* value;   // null: not found
    } cases[] = {
        {"CONTENT-TYPE", "text/plain"}, {"content-type", nullptr}, {"X-A", "1"}, {"X-AB", "2"},
        {"X-", nullptr},                {"X-ABC", nullptr},        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        const core::string* found = FindHeaderValue(headers, c.name);
        if (c.value == nullptr)
            EXPECT_EQ(nullptr, found) << c.name;
        else
        {
            ASSERT_NE(nullptr, found) << c.name;
            EXPECT_STREQ(c.value, found->c_str()) << c.name;
        }
    }
    EXPECT_EQ(nullptr, FindHeaderValue(WWWRestHeaderMap(), "X-A"));
}

TEST(WWWEstimate, TimeLeft)
{
    const double now = GetTimeSinceStartup();
    EXPECT_EQ(std::numeric_limits<double>::infinity(), WWW::EstimateTimeLeft(0, 100, now));
    EXPECT_TRUE(std::isnan(WWW::EstimateTimeLeft(0, 0, now)));
    EXPECT_EQ(0.0, WWW::EstimateTimeLeft(300, 200, now - 5.0));
    // Under 0.1 s counts as 0.1 s: 100 bytes at 1000 a second leave 100 bytes for 0.1 s.
    EXPECT_DOUBLE_EQ(0.1, WWW::EstimateTimeLeft(100, 200, now + 1.0));
    EXPECT_NEAR(10.0, WWW::EstimateTimeLeft(100, 200, now - 10.0), 0.05);
    // 4,000 of 10,000 bytes after 2 s: 6,000 left at 2,000 a second.
    EXPECT_NEAR(3.0, WWW::EstimateTimeLeft(4000, 10000, now - 2.0), 0.01);
}
}  // namespace
