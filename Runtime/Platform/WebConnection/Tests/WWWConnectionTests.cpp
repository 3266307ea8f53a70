#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Tests/TaskList.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Platform/WebConnection/WWWConnectionDelegate.h"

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
    std::thread::id finishThread;
    std::chrono::steady_clock::time_point errorAt;
    std::chrono::steady_clock::time_point lastDataAt;
};

constexpr WWWConnectionCallbacks kCallbacks = {
    [](void* udata, int64_t code, const char*) {
        Record& record = *static_cast<Record*>(udata);
        record.events.push_back("error " + std::to_string(code));
        record.errorCode = code;
        record.errorAt = std::chrono::steady_clock::now();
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
        record.lastDataAt = std::chrono::steady_clock::now();
        return true;
    },
    [](void*, uint64_t) {},
    [](void* udata) {
        Record& record = *static_cast<Record*>(udata);
        record.events.push_back("finish");
        record.finishThread = std::this_thread::get_id();
    },
};

// The blocking start, from a thread of its own (the main thread never blocks on a transfer).
void FetchWith(Record& record, const std::string& url, const WWWHeaderField* fields, int32_t fieldCount,
               const char* method = "GET", const std::string& body = std::string(), uint64_t timeoutSeconds = ~0ull)
{
    std::thread([&] {
        WWWConnectionHandle connection = WWWCreateConnection(url.c_str(), method, fields, fieldCount, &kCallbacks, &record);
        WWWStartConnection(connection, body.data(), static_cast<uint32_t>(body.size()), 1, timeoutSeconds);
        EXPECT_TRUE(WWWIsConnectionDone(connection));
        WWWWaitForConnection(connection);   // done: returns at once
        WWWDestroyConnection(connection);
    }).join();
}

void Fetch(Record& record, const std::string& url, const char* method = "GET", const std::string& body = std::string(),
           uint64_t timeoutSeconds = ~0ull)
{
    WWWHeaderField fields[] = {{"X-Test", "yes"}};
    FetchWith(record, url, fields, 1, method, body, timeoutSeconds);
}

// Collects the platform log lines while it lives.
struct PlatformLogLines
{
    PlatformLogLines()
    {
        Lines().clear();
        WWWSetPlatformLogSink([](const char* line) {
            std::lock_guard<std::mutex> lock(Mutex());
            Lines().push_back(line);
        });
    }
    ~PlatformLogLines() { WWWSetPlatformLogSink(nullptr); }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
};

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
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop", 302); });
        server.Get("/tofile", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname", 302);
        });
        server.Get("/private", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            if (request.get_header_value("Authorization") != "Basic dXNlcjpzZWNyZXQ=")
            {
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"test\"");
                return;
            }
            response.set_content("welcome", "text/plain");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset < 30000)
                    sink.write(std::string(10000, 'c').data(), 10000);
                else
                    sink.done();
                return true;
            });
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(1u << 20, 'b'), "application/octet-stream");
        });
        server.Get("/unchanged", [](const httplib::Request&, httplib::Response& response) { response.status = 304; });
        s_Server->AddStallRoute("/stall");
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
    EXPECT_EQ(0u, record.headerText.rfind("Status: HTTP/1.1 200 OK\r\n", 0)) << record.headerText;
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
    EXPECT_NE(std::string::npos, record.headerText.find("Location: " + s_Server->Url("/text") + "\r\n")) << record.headerText;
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
    std::thread([&] { WWWStartConnection(connection, nullptr, 0, 1, ~0ull); }).join();   // blocking starts stay off the main thread
    WWWWaitForConnection(connection);
    WWWDestroyConnection(connection);
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(s_Server->Seen().empty());
}

TEST_F(WWWConnectionTest, WithoutTheManualFlagTheStartReturnsAtOnceAndTheConnectionFollowsRedirects)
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

TEST_F(WWWConnectionTest, TheReturningManualStartLeavesRedirectsToTheCallerAndReportsOnThePool)
{
    Record record;
    WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url("/moved").c_str(), "GET", nullptr, 0, &kCallbacks, &record);
    WWWStartConnection(connection, nullptr, 0, kWWWManualRedirectReturning, ~0ull);   // also on the main thread
    WWWWaitForConnection(connection);
    WWWDestroyConnection(connection);
    EXPECT_EQ((std::vector<std::string>{"response 301", "finish"}), record.events);
    EXPECT_NE(std::string::npos, record.headerText.find("Location: " + s_Server->Url("/text") + "\r\n")) << record.headerText;
    EXPECT_NE(std::this_thread::get_id(), record.finishThread);
}

// A record that lets the I/O thread deliver a small transfer's last reports gets them whole and in
// order, as from the pool; a larger body still arrives complete.
TEST_F(WWWConnectionTest, ReportsAllowedOnTheIOThreadKeepTheirOrderAndBytes)
{
    const struct
    {
        const char* path;
        std::vector<std::string> events;
        size_t bodyBytes;
    } cases[] = {
        {"/text", {"response 200", "finish"}, 5},
        {"/missing", {"error 404", "response 404", "finish"}, 12},
        {"/moved", {"response 301", "finish"}, 0},
        {"/big", {"response 200", "finish"}, 1u << 20},
    };
    for (const auto& c : cases)
    {
        Record record;
        WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url(c.path).c_str(), "GET", nullptr, 0, &kCallbacks, &record);
        WWWAllowReportsOnIOThread(connection);
        WWWStartConnection(connection, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
        WWWWaitForConnection(connection);
        WWWDestroyConnection(connection);
        EXPECT_EQ(c.events, record.events) << c.path;
        EXPECT_EQ(c.bodyBytes, record.body.size()) << c.path;
        EXPECT_NE(std::this_thread::get_id(), record.finishThread) << c.path;
    }
}

// A finish delivered on the I/O thread may destroy its connection and start the next one: the
// I/O thread picks that up in its next round instead of waiting for itself.
TEST_F(WWWConnectionTest, AFinishOnTheIOThreadMayStartTheNextTransfer)
{
    struct Chain
    {
        std::string url;
        WWWConnectionHandle current = nullptr;
        std::mutex mutex;
        std::condition_variable wake;
        int finished = 0;
    };
    static constexpr int kLength = 3;
    static WWWConnectionCallbacks callbacks = {nullptr, nullptr, nullptr, nullptr, nullptr};
    callbacks.finish = [](void* udata) {
        Chain& chain = *static_cast<Chain*>(udata);
        std::lock_guard<std::mutex> lock(chain.mutex);
        WWWDestroyConnection(chain.current);   // its own, from inside its callback
        chain.current = nullptr;
        if (++chain.finished < kLength)
        {
            chain.current = WWWCreateConnection(chain.url.c_str(), "GET", nullptr, 0, &callbacks, &chain);
            WWWAllowReportsOnIOThread(chain.current);
            WWWStartConnection(chain.current, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
        }
        chain.wake.notify_all();
    };
    Chain chain;
    chain.url = s_Server->Url("/text");
    {
        std::lock_guard<std::mutex> lock(chain.mutex);
        chain.current = WWWCreateConnection(chain.url.c_str(), "GET", nullptr, 0, &callbacks, &chain);
        WWWAllowReportsOnIOThread(chain.current);
        WWWStartConnection(chain.current, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
    }
    std::unique_lock<std::mutex> lock(chain.mutex);
    EXPECT_TRUE(chain.wake.wait_for(lock, std::chrono::seconds(60), [&] { return chain.finished == kLength; }))
        << chain.finished << " of " << kLength << " transfers finished";
}

namespace
{
// How many threads of this process carry the name (the connection names its I/O thread "WebIO",
// the web pool's threads "WebPool" and the file pool's "WebFiles"), once a shutdown joined them.
int ThreadsNamedOnceJoined(const char* name)
{
    return CountOnceJoined([name] { return CountTasksNamed(name); });
}

// Its finish starts a follow-up connection of its own, reported into follower.
struct LeadingRecord
{
    Record record;
    std::string followUrl;
    Record follower;
};
}  // namespace

// The shutdown ends every transfer still running as cancelled, delivers their last reports (a
// start from one of them ends at once as cancelled) and joins the I/O thread and both pools; a
// later connection starts them again.
TEST_F(WWWConnectionTest, ShutdownEndsTheTransfersAndJoinsEveryThread)
{
    const char* const kNames[] = {"WebIO", "WebPool", "WebFiles"};
    WWWShutdownConnections();   // what earlier tests started
    for (const char* name : kNames)
        EXPECT_EQ(0, ThreadsNamedOnceJoined(name)) << name;

    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("wwwjoin-" + std::to_string(::getpid()));
    {
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        std::fputs("local", out);
        std::fclose(out);
    }
    std::vector<Record> quick(4);
    std::vector<WWWConnectionHandle> connections;
    for (size_t i = 0; i < quick.size(); ++i)
    {
        const std::string url = i == 0 ? "file://" + file.string() : s_Server->Url("/text");
        connections.push_back(WWWCreateConnection(url.c_str(), "GET", nullptr, 0, &kCallbacks, &quick[i]));
        WWWStartConnection(connections.back(), nullptr, 0, kWWWManualRedirectReturning, ~0ull);
    }
    for (WWWConnectionHandle connection : connections)
    {
        WWWWaitForConnection(connection);
        WWWDestroyConnection(connection);
    }
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ(i == 0 ? "local" : "hello", quick[i].body) << i;
    std::filesystem::remove(file);

    static constexpr WWWConnectionCallbacks kLeading = {
        kCallbacks.reportError, kCallbacks.reportResponse, kCallbacks.receiveData, nullptr,
        [](void* udata) {
            LeadingRecord& leading = *static_cast<LeadingRecord*>(udata);
            kCallbacks.finish(&leading.record);
            WWWConnectionHandle next =
                WWWCreateConnection(leading.followUrl.c_str(), "GET", nullptr, 0, &kCallbacks, &leading.follower);
            WWWStartConnection(next, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
            WWWDestroyConnection(next);
        }};
    LeadingRecord stalled;
    stalled.followUrl = s_Server->Url("/text");
    s_Server->ClearSeen();
    WWWConnectionHandle running = WWWCreateConnection(s_Server->Url("/stall").c_str(), "GET", nullptr, 0, &kLeading, &stalled);
    WWWStartConnection(running, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
    while (s_Server->Seen().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A pool thread the I/O thread has just started carries the I/O thread's name until its own
    // first step renames it: count once the names have settled.
    for (int i = 0; i < 200 && CountTasksNamed("WebIO") != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1, CountTasksNamed("WebIO"));
    EXPECT_LE(1, CountTasksNamed("WebPool"));
    EXPECT_LE(1, CountTasksNamed("WebFiles"));

    WWWShutdownConnections();
    EXPECT_TRUE(WWWIsConnectionDone(running));   // its finish came before the shutdown returned
    WWWWaitForConnection(running);
    WWWDestroyConnection(running);
    ASSERT_GE(stalled.record.events.size(), 2u);
    EXPECT_EQ("error " + std::to_string(kWWWErrorCancelled), stalled.record.events[stalled.record.events.size() - 2]);
    EXPECT_EQ("finish", stalled.record.events.back());
    EXPECT_EQ((std::vector<std::string>{"error " + std::to_string(kWWWErrorCancelled), "finish"}), stalled.follower.events);
    for (const char* name : kNames)
        EXPECT_EQ(0, ThreadsNamedOnceJoined(name)) << name;

    Record later;
    WWWConnectionHandle again = WWWCreateConnection(s_Server->Url("/text").c_str(), "GET", nullptr, 0, &kCallbacks, &later);
    WWWStartConnection(again, nullptr, 0, kWWWManualRedirectReturning, ~0ull);
    WWWWaitForConnection(again);
    WWWDestroyConnection(again);
    EXPECT_EQ("hello", later.body);
    EXPECT_EQ(1, CountTasksNamed("WebIO"));
    WWWShutdownConnections();
    for (const char* name : kNames)
        EXPECT_EQ(0, ThreadsNamedOnceJoined(name)) << name;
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

TEST_F(WWWConnectionTest, RepeatedFieldsAreJoinedAndFoldedLinesContinueTheirField)
{
    RawPeer peer([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 Fine Here\r\nSet-Cookie: a=1\r\nX-Folded: first\r\n  second\r\nset-cookie: b=2\r\n"
             "Content-Length: 2\r\n\r\nok");
    });
    Record record;
    Fetch(record, peer.Url("/"));
    EXPECT_EQ("Status: HTTP/1.1 200 Fine Here\r\nSet-Cookie: a=1, b=2\r\nX-Folded: first second\r\nContent-Length: 2\r\n",
              record.headerText);
    EXPECT_EQ("ok", record.body);
}

TEST_F(WWWConnectionTest, ResponsesReachTheRecordWithTheirEstimatesAndBytes)
{
    RawPeer lengthlessRedirect([](const RawPeer::Send& send) {
        send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/next\r\nContent-Length: 4\r\n\r\nbody");
    });
    RawPeer untilClose([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it"); });
    WWWSetIdleTimeoutSeconds(1);
    const struct
    {
        std::string url;
        std::vector<std::string> events;
        uint64_t estimate;
        std::string body;
    } cases[] = {
        {s_Server->Url("/text"), {"response 200", "finish"}, 5, "hello"},
        {untilClose.Url("/"), {"response 200", "finish"}, 0, "all of it"},
        {s_Server->Url("/chunked"), {"response 200", "finish"}, 0, std::string(30000, 'c')},
        {s_Server->Url("/unchanged"), {"response 304", "finish"}, 0, ""},
        {lengthlessRedirect.Url("/"), {"response 302", "finish"}, 0, ""},
        {s_Server->Url("/stall"), {"response 200", "error " + std::to_string(kWWWErrorTimedOut), "finish"}, 0, "x"},
    };
    for (const auto& c : cases)
    {
        Record record;
        Fetch(record, c.url);
        EXPECT_EQ(c.events, record.events) << c.url;
        EXPECT_EQ(c.estimate, record.estimate) << c.url;
        EXPECT_EQ(c.body, record.body) << c.url;
    }
    WWWSetIdleTimeoutSeconds(60);
}

namespace
{
// Waits up to the limit for the connection; cancels it when it is still running then.
bool EndsWithin(WWWConnectionHandle connection, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!WWWIsConnectionDone(connection) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool ended = WWWIsConnectionDone(connection);
    WWWCancelConnection(connection);
    WWWWaitForConnection(connection);
    return ended;
}
}  // namespace

// Idle means no byte moved: a transfer that stalls for the idle time, in its set-up (TCP or TLS),
// before its headers, in its body or between the bytes of a slow drip, ends with the time-out
// within a second of the last byte; a drip faster than the idle time is never cut.
TEST_F(WWWConnectionTest, NoByteForTheIdleTimeEndsTheTransferWhereverItStalls)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    constexpr milliseconds kIdle{1000};
    // A peer's moment (nanoseconds of the steady clock): just before it sent its last bytes (no
    // later than the client got them), or once it had the client's request (no earlier than the
    // client sent it).
    struct LastByte
    {
        std::atomic<int64_t> at{0};
        void Now() { at = Clock::now().time_since_epoch().count(); }
        Clock::time_point Get() const { return Clock::time_point(Clock::duration(at.load())); }
    };
    LastByte silentAt, midBodyAt, slowDripAt;
    const auto waitWhile = [](const RawPeer& peer, milliseconds span) {
        const auto until = Clock::now() + span;
        while (!peer.Stopping() && Clock::now() < until)
            std::this_thread::sleep_for(milliseconds(5));
    };
    RawPeer* silentPeer = nullptr;
    RawPeer* midBodyPeer = nullptr;
    RawPeer* slowDripPeer = nullptr;
    RawPeer* fastDripPeer = nullptr;
    RawPeer silent([&](const RawPeer::Send&) {
        silentAt.Now();
        waitWhile(*silentPeer, milliseconds(4000));
    });
    RawPeer midBody([&](const RawPeer::Send& send) {
        midBodyAt.Now();
        send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        waitWhile(*midBodyPeer, milliseconds(4000));
    });
    // A byte every 1.5 s: slower than the idle time.
    RawPeer slowDrip([&](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n");
        for (const char* byte : {"a", "b", "c"})
        {
            slowDripAt.Now();
            if (!send(byte))
                return;
            waitWhile(*slowDripPeer, milliseconds(1500));
        }
    });
    // A byte every 0.4 s: faster than the idle time, for twice the idle time.
    RawPeer fastDrip([&](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
        for (const char* byte : {"a", "b", "c", "d", "e", "f"})
        {
            waitWhile(*fastDripPeer, milliseconds(400));
            if (!send(byte))
                return;
        }
    });
    RawPeer noHandshake([](const RawPeer::Send&) {});   // reads the client's hello and never answers
    silentPeer = &silent;
    midBodyPeer = &midBody;
    slowDripPeer = &slowDrip;
    fastDripPeer = &fastDrip;
    FullListener full;

    WWWSetIdleTimeoutSeconds(1);
    const Clock::time_point start = Clock::now();
    const struct
    {
        const char* name;
        std::string url;
        // The client's last byte moved no earlier than notAfter (null: the transfer's start) and no
        // later than notBefore (null: when the record got its last data, or the start).
        const LastByte* notAfter;
        const LastByte* notBefore;
        bool cut;
        const char* body;
    } cases[] = {
        {"TCP set-up", "http://127.0.0.1:" + std::to_string(full.port) + "/", nullptr, nullptr, true, ""},
        {"TLS handshake", "https://127.0.0.1:" + std::to_string(noHandshake.Port()) + "/", nullptr, nullptr, true, ""},
        {"before the headers", silent.Url("/"), nullptr, &silentAt, true, ""},
        {"in the body", midBody.Url("/"), &midBodyAt, nullptr, true, "abc"},
        {"slow drip", slowDrip.Url("/"), &slowDripAt, nullptr, true, "a"},
        {"fast drip", fastDrip.Url("/"), nullptr, nullptr, false, "abcdef"},
    };
    std::vector<Record> records(std::size(cases));
    std::vector<WWWConnectionHandle> connections;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        connections.push_back(WWWCreateConnection(cases[i].url.c_str(), "GET", nullptr, 0, &kCallbacks, &records[i]));
        WWWStartConnection(connections.back(), nullptr, 0, kWWWManualRedirectReturning, ~0ull);
    }
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const Record& record = records[i];
        EXPECT_TRUE(EndsWithin(connections[i], milliseconds(6000))) << c.name;
        WWWDestroyConnection(connections[i]);
        EXPECT_EQ(c.body, record.body) << c.name;
        if (!c.cut)
        {
            EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events) << c.name;
            continue;
        }
        if (record.events.size() < 2)
        {
            ADD_FAILURE() << c.name << ": no error and finish";
            continue;   // every connection still goes
        }
        EXPECT_EQ("error " + std::to_string(kWWWErrorTimedOut), record.events[record.events.size() - 2]) << c.name;
        EXPECT_EQ("finish", record.events.back()) << c.name;
        const Clock::time_point earliest = c.notAfter != nullptr ? c.notAfter->Get() : start;
        const Clock::time_point latest = c.notBefore != nullptr                 ? c.notBefore->Get()
                                         : record.lastDataAt != Clock::time_point() ? record.lastDataAt
                                                                                   : start;
        const auto since = [&](Clock::time_point at) {
            return std::chrono::duration_cast<milliseconds>(record.errorAt - at).count();
        };
        EXPECT_GE(since(earliest), (kIdle - milliseconds(50)).count()) << c.name;   // not before the idle time
        EXPECT_LE(since(latest), (kIdle + milliseconds(1000)).count()) << c.name;   // within a second of it
    }
    WWWSetIdleTimeoutSeconds(60);
}

TEST_F(WWWConnectionTest, ALineBreakInARequestHeaderIsRefusedBeforeConnecting)
{
    const WWWHeaderField cases[][1] = {
        {{"X-Injected", "a\r\nX-Evil: 1"}},
        {{"X-Injected", "a\nb"}},
        {{"X-Bad\r\nName", "a"}},
    };
    for (const auto& fields : cases)
    {
        s_Server->ClearSeen();
        Record record;
        FetchWith(record, s_Server->Url("/text"), fields, 1);
        EXPECT_EQ((std::vector<std::string>{"error " + std::to_string(kWWWErrorBadURL), "finish"}), record.events) << fields[0].name;
        EXPECT_TRUE(s_Server->Seen().empty()) << fields[0].name;
    }
}

// A request method goes into the request line as it is: only an HTTP token (letters, digits and
// "!#$%&'*+-.^_`|~") goes out; anything else is refused as a header with a line break is.
TEST_F(WWWConnectionTest, ARequestMethodThatIsNoTokenIsRefusedBeforeConnecting)
{
    RawPeer peer([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    const struct
    {
        const char* method;
        bool sent;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: elsewhere\r\n\r\nDELETE", false},
        {"PUT\r\nX-Injected: 1", false},
        {"GE\rT", false},
        {"GE\nT", false},
        {"GET /admin", false},
        {"X:Y", false},
        {"GET\t", false},
        {"GET\x7f", false},
        {"G\xc3\x89T", false},
        {"(GET)", false},
        {"PROPFIND", true},
        {"x-Custom_1.2~!#$%&'*+^`|", true},
    };
    size_t connections = 0;
    for (const auto& c : cases)
    {
        Record record;
        FetchWith(record, peer.Url("/"), nullptr, 0, c.method);
        const std::vector<std::string> requests = peer.Requests();
        if (c.sent)
        {
            EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events) << c.method;
            ASSERT_EQ(++connections, requests.size()) << c.method;
            EXPECT_EQ(0u, requests.back().rfind(std::string(c.method) + " / HTTP/1.1\r\n", 0)) << requests.back();
        }
        else
        {
            EXPECT_EQ((std::vector<std::string>{"error " + std::to_string(kWWWErrorBadURL), "finish"}), record.events)
                << c.method;
            EXPECT_EQ(connections, requests.size()) << c.method;   // nothing connected
        }
    }
}

TEST_F(WWWConnectionTest, FollowedRedirectsEndAtTheLimitAndNeverReachAFileURL)
{
    CreateJobQueue(2);
    const struct
    {
        const char* path;
        int64_t code;
    } cases[] = {
        {"/loop", kWWWErrorTooManyRedirects},
        {"/tofile", kWWWErrorUnsupportedURL},
    };
    for (const auto& c : cases)
    {
        Record record;
        WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url(c.path).c_str(), "GET", nullptr, 0, &kCallbacks, &record);
        WWWStartConnection(connection, nullptr, 0, 0, ~0ull);
        WWWWaitForConnection(connection);
        WWWDestroyConnection(connection);
        EXPECT_EQ(c.code, record.errorCode) << c.path;
        EXPECT_TRUE(record.body.empty()) << c.path;
    }
    DestroyJobQueue();
}

TEST_F(WWWConnectionTest, CredentialsInAPlainHttpURLAreNeverSentAndTheNoticeIsLogged)
{
    PlatformLogLines log;
    s_Server->ClearSeen();
    Record record;
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(s_Server->Port()) + "/private";
    Fetch(record, url);
    EXPECT_EQ(401, record.status);
    const std::vector<SeenRequest> seen = s_Server->Seen();
    ASSERT_FALSE(seen.empty());
    for (const SeenRequest& request : seen)
        EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_EQ(std::vector<std::string>{kWWWPlainHTTPNotice}, log.Get());
}

namespace
{
// A CA, a server certificate for 127.0.0.1 signed by it, and a second CA that signed nothing,
// made with the openssl tool in a temporary folder.
struct TestCertificates
{
    std::filesystem::path folder;
    bool made = false;
    TestCertificates()
    {
        folder = std::filesystem::temp_directory_path() / ("wwwtls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string f = folder.string();
        const std::string quiet = " >/dev/null 2>&1";
        const std::string commands[] = {
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + f + "/ca.key -out " + f + "/ca.pem -days 1 -subj /CN=TestCA" + quiet,
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + f + "/other.key -out " + f + "/other.pem -days 1 -subj /CN=OtherCA" + quiet,
            "openssl req -newkey rsa:2048 -nodes -keyout " + f + "/server.key -out " + f + "/server.csr -subj /CN=127.0.0.1" + quiet,
            "printf 'subjectAltName=IP:127.0.0.1\\n' > " + f + "/ext",
            "openssl x509 -req -in " + f + "/server.csr -CA " + f + "/ca.pem -CAkey " + f + "/ca.key -CAcreateserial -out " + f +
                "/server.pem -days 1 -extfile " + f + "/ext" + quiet,
        };
        for (const std::string& command : commands)
            if (std::system(command.c_str()) != 0)
                return;
        made = true;
    }
    ~TestCertificates() { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }
};

// 1 MB whose bytes depend on the seed.
std::string Block(int seed)
{
    std::string bytes(1u << 20, '\0');
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed);
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

class HttpsServer
{
public:
    explicit HttpsServer(const TestCertificates& certificates)
        : m_Server(certificates.Path("server.pem").c_str(), certificates.Path("server.key").c_str())
    {
        m_Server.Get("/private", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Authorizations.push_back(request.get_header_value("Authorization"));
            }
            if (request.get_header_value("Authorization") != "Basic dXNlcjpzZWNyZXQ=")
            {
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"test\"");
                return;
            }
            response.set_content("welcome", "text/plain");
        });
        m_Server.Get(R"(/block/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(Block(std::stoi(request.matches[1].str())), "application/octet-stream");
        });
        // Handshakes under the thread sanitizer on a loaded machine take seconds: the server's
        // own read and write limits (5 s by default) must not end them before the client does.
        m_Server.set_read_timeout(60, 0);
        m_Server.set_write_timeout(60, 0);
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpsServer()
    {
        m_Server.stop();
        m_Thread.join();
    }
    std::string Url(const std::string& userInfo, const std::string& path) const
    {
        return "https://" + userInfo + "127.0.0.1:" + std::to_string(m_Port) + path;
    }
    std::vector<std::string> Authorizations()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Authorizations;
    }

private:
    httplib::SSLServer m_Server;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_Authorizations;
    int m_Port = 0;
};
}  // namespace

class WWWConnectionTLS : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Certificates = new TestCertificates();
        if (s_Certificates->made)
            s_Server = new HttpsServer(*s_Certificates);
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        delete s_Certificates;
        s_Server = nullptr;
        s_Certificates = nullptr;
    }
    void SetUp() override { ASSERT_NE(nullptr, s_Server) << "the openssl tool could not make the certificates"; }
    static TestCertificates* s_Certificates;
    static HttpsServer* s_Server;
};
TestCertificates* WWWConnectionTLS::s_Certificates = nullptr;
HttpsServer* WWWConnectionTLS::s_Server = nullptr;

TEST_F(WWWConnectionTLS, ParallelDownloadsArriveWhole)
{
    WWWSetTrustedCAFile(s_Certificates->Path("ca.pem").c_str());
    CreateJobQueue(4);
    constexpr int kDownloads = 100;
    std::vector<Record> records(kDownloads);
    std::vector<WWWConnectionHandle> connections;
    for (int i = 0; i < kDownloads; ++i)
    {
        const std::string url = s_Server->Url("", "/block/" + std::to_string(i));
        connections.push_back(WWWCreateConnection(url.c_str(), "GET", nullptr, 0, &kCallbacks, &records[i]));
        WWWStartConnection(connections.back(), nullptr, 0, 0, ~0ull);
    }
    for (WWWConnectionHandle connection : connections)
    {
        WWWWaitForConnection(connection);
        WWWDestroyConnection(connection);
    }
    DestroyJobQueue();
    WWWSetTrustedCAFile(nullptr);
    for (int i = 0; i < kDownloads; ++i)
    {
        EXPECT_EQ(0, records[i].errorCode) << i;
        EXPECT_TRUE(records[i].body == Block(i)) << i;
    }
}

TEST_F(WWWConnectionTLS, TheTrustedCAAloneDecidesAndCredentialsAnswerTheFirstChallenge)
{
    const TestCertificates& certificates = *s_Certificates;
    HttpsServer& server = *s_Server;
    PlatformLogLines log;
    const struct
    {
        const char* name;
        const char* caFile;
        std::string userInfo;
        int64_t errorCode;
        int64_t status;
        const char* body;
        std::vector<std::string> authorizations;   // what the server saw, in order
    } cases[] = {
        {"trusted, right password", "ca.pem", "user:secret@", 0, 200, "welcome", {"", "Basic dXNlcjpzZWNyZXQ="}},
        {"trusted, wrong password", "ca.pem", "user:wrong@", 401, 401, "", {"", "Basic dXNlcjp3cm9uZw=="}},
        {"trusted, empty password", "ca.pem", "user:@", 401, 401, "", {""}},
        {"untrusted", "other.pem", "user:secret@", kWWWErrorServerCertificateUntrusted, 0, "", {}},
    };
    for (const auto& c : cases)
    {
        WWWSetTrustedCAFile(certificates.Path(c.caFile).c_str());
        const size_t before = server.Authorizations().size();
        Record record;
        FetchWith(record, server.Url(c.userInfo, "/private"), nullptr, 0);
        EXPECT_EQ(c.errorCode, record.errorCode) << c.name;
        EXPECT_EQ(c.status, record.status) << c.name;
        EXPECT_EQ(c.body, record.body) << c.name;
        const std::vector<std::string> seen = server.Authorizations();
        EXPECT_EQ(c.authorizations, std::vector<std::string>(seen.begin() + static_cast<long>(before), seen.end())) << c.name;
    }
    WWWSetTrustedCAFile(nullptr);
    EXPECT_TRUE(log.Get().empty());   // https: no plain-HTTP notice
}

TEST_F(WWWConnectionTLS, TheSelfSignedCertDelegateTrustsItsExtraAuthorityOnly)
{
    const TestCertificates& certificates = *s_Certificates;
    const struct
    {
        const char* name;
        const char* delegateClass;
        const char* extraCAFile;   // the delegate's setting (empty: none)
        int64_t errorCode;
        const char* body;
    } cases[] = {
        {"default delegate, system trust", nullptr, "ca.pem", kWWWErrorServerCertificateUntrusted, ""},
        {"self-signed delegate, its authority", "VexraWWWConnectionSelfSignedCertDelegate", "ca.pem", 0, "block"},
        {"self-signed delegate, another authority", "VexraWWWConnectionSelfSignedCertDelegate", "other.pem",
         kWWWErrorServerCertificateUntrusted, ""},
        {"self-signed delegate, no setting", "VexraWWWConnectionSelfSignedCertDelegate", "",
         kWWWErrorServerCertificateUntrusted, ""},
    };
    for (const auto& c : cases)
    {
        WWWSetConnectionDelegateClassName(c.delegateClass);
        WWWSetSelfSignedCertCAFile(c.extraCAFile[0] != 0 ? certificates.Path(c.extraCAFile).c_str() : "");
        Record record;
        FetchWith(record, s_Server->Url("", "/block/1"), nullptr, 0);
        EXPECT_EQ(c.errorCode, record.errorCode) << c.name;
        EXPECT_EQ(c.errorCode == 0, record.body == Block(1)) << c.name;
    }
    WWWSetConnectionDelegateClassName(nullptr);
    WWWSetSelfSignedCertCAFile(nullptr);
}

TEST_F(WWWConnectionTest, HostilePeersEndWithAnErrorAndHoldNoMemory)
{
    // A 10 GB announcement, ten bytes, then the end; 96 MB sent as fast as the socket takes them
    // to a record that takes 2 ms a block: the transfer waits for the record rather than queueing
    // the body, so the peer is never further ahead of what the record has than the queue and the
    // sockets' buffers (the receiving one may grow to 32 MB here).
    RawPeer hugeLength([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n0123456789");
    });
    static std::atomic<uint64_t> sent{0};
    sent = 0;
    RawPeer flood([](const RawPeer::Send& send) {
        const std::string block(1u << 20, 'f');
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 100663296\r\n\r\n"))
            return;
        for (int i = 0; i < 96 && send(block); ++i)
            sent += block.size();
    });

    Record huge;
    Fetch(huge, hugeLength.Url("/"));
    EXPECT_EQ((std::vector<std::string>{"response 200", "error " + std::to_string(kWWWErrorBadServerResponse), "finish"}),
              huge.events);
    EXPECT_EQ(uint64_t(10737418240ull), huge.estimate);
    EXPECT_EQ("0123456789", huge.body);

    struct SlowRecord
    {
        uint64_t received = 0;
        uint64_t mostAhead = 0;   // how far the peer was ahead of the record at most
    } slow;
    static constexpr WWWConnectionCallbacks kSlowCallbacks = {
        nullptr, nullptr,
        [](void* udata, const void*, int32_t length, uint64_t) {
            SlowRecord& record = *static_cast<SlowRecord*>(udata);
            // The peer counts a block once its send returns, so the record may already hold part
            // of a block the peer has not counted yet: that is no lead.
            const uint64_t peer = sent.load();
            const uint64_t ahead = peer > record.received ? peer - record.received : 0;
            record.mostAhead = ahead > record.mostAhead ? ahead : record.mostAhead;
            record.received += static_cast<uint64_t>(length);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        },
        nullptr, nullptr};
    std::thread([&] {
        WWWConnectionHandle connection = WWWCreateConnection(flood.Url("/").c_str(), "GET", nullptr, 0, &kSlowCallbacks, &slow);
        WWWStartConnection(connection, nullptr, 0, 1, ~0ull);
        WWWDestroyConnection(connection);
    }).join();
    EXPECT_EQ(uint64_t(96u << 20), slow.received);
    // An unbounded queue lets the peer finish while the record has a fifth.
    EXPECT_LT(slow.mostAhead, uint64_t(56u << 20));
}

TEST_F(WWWConnectionTest, ADestroyFromInsideACallbackEndsABlockingStartWithNoFurtherCallbacks)
{
    // A blocking start delivers its reports itself: the record's destroy from inside one of them
    // releases the last outside reference while the start still waits for the transfer's end.
    struct DestroyingRecord
    {
        WWWConnectionHandle connection = nullptr;
        std::vector<std::string> events;
    } record;
    static constexpr WWWConnectionCallbacks kDestroyingCallbacks = {
        [](void* udata, int64_t, const char*) { static_cast<DestroyingRecord*>(udata)->events.push_back("error"); },
        [](void* udata, int64_t, uint64_t, const char*) {
            DestroyingRecord& r = *static_cast<DestroyingRecord*>(udata);
            r.events.push_back("response");
            WWWDestroyConnection(r.connection);
        },
        [](void* udata, const void*, int32_t, uint64_t) {
            static_cast<DestroyingRecord*>(udata)->events.push_back("data");
            return true;
        },
        nullptr, [](void* udata) { static_cast<DestroyingRecord*>(udata)->events.push_back("finish"); }};
    std::thread([&] {
        record.connection =
            WWWCreateConnection(s_Server->Url("/text").c_str(), "GET", nullptr, 0, &kDestroyingCallbacks, &record);
        WWWStartConnection(record.connection, nullptr, 0, 1, ~0ull);
    }).join();
    EXPECT_EQ(std::vector<std::string>{"response"}, record.events);
}

TEST_F(WWWConnectionTest, ACancelInFlightEndsWithTheCancelCodeBeforeTheStartReturns)
{
    Record record;
    WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url("/stall").c_str(), "GET", nullptr, 0, &kCallbacks, &record);
    std::thread canceller([&] {
        while (!WWWIsConnectionDone(connection) && s_Server->Seen().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WWWCancelConnection(connection);
        EXPECT_TRUE(WWWIsConnectionDone(connection));   // done at once
    });
    s_Server->ClearSeen();
    std::thread([&] { WWWStartConnection(connection, nullptr, 0, 1, ~0ull); }).join();
    canceller.join();
    WWWDestroyConnection(connection);
    ASSERT_FALSE(record.events.empty());
    EXPECT_EQ("error " + std::to_string(kWWWErrorCancelled), record.events[record.events.size() - 2]);
    EXPECT_EQ("finish", record.events.back());
}

// The player's scripted frames wait on the connections in flight: a wait returns once the finish
// has reached the record; one that expires on a stalled transfer gives it up, so the next wait
// returns at once while the transfer still counts in flight until it ends.
TEST_F(WWWConnectionTest, TheSettleWaitEndsWithTheFinishAndGivesAStalledTransferUpOnce)
{
    auto deadline = [](int milliseconds) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         (std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
                                             .time_since_epoch())
                                         .count());
    };
    CreateJobQueue(2);
    const int32_t before = WWWInFlightCount();
    Record record;
    WWWConnectionHandle connection = WWWCreateConnection(s_Server->Url("/text").c_str(), "GET", nullptr, 0, &kCallbacks, &record);
    WWWStartConnection(connection, nullptr, 0, 0, ~0ull);
    EXPECT_TRUE(WWWWaitUntilSettled(deadline(10000)));
    EXPECT_EQ(WWWInFlightCount(), before);
    EXPECT_EQ((std::vector<std::string>{"response 200", "finish"}), record.events);
    WWWDestroyConnection(connection);

    Record stalled;
    WWWConnectionHandle stalling = WWWCreateConnection(s_Server->Url("/stall").c_str(), "GET", nullptr, 0, &kCallbacks, &stalled);
    WWWStartConnection(stalling, nullptr, 0, 0, ~0ull);
    EXPECT_FALSE(WWWWaitUntilSettled(deadline(50)));
    EXPECT_EQ(WWWInFlightCount(), before + 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WWWWaitUntilSettled(deadline(10000))) << "the stalled transfer is not waited for again";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    WWWDestroyConnection(stalling);
    // The shutdown delivers the cancel's finish: nothing is in flight any more.
    WWWShutdownConnections();
    EXPECT_EQ(WWWInFlightCount(), before);
    DestroyJobQueue();
}

TEST_F(WWWConnectionTest, FileURLsAreReadByTheFilePoolWithoutHeaders)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wwwfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string large;
    for (int i = 0; large.size() < 700000; ++i)
        large += std::to_string(i) + ",";
    {
        FILE* file = std::fopen((folder / "large file.bin").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(large.data(), 1, large.size(), file);
        std::fclose(file);
        file = std::fopen((folder / "empty").c_str(), "wb");
        std::fclose(file);
    }
    const std::string base = "file://" + folder.string();
    const struct
    {
        std::string url;
        std::vector<std::string> events;
        std::string body;
    } cases[] = {
        {base + "/large%20file.bin", {"response 200", "finish"}, large},
        {"file://localhost" + folder.string() + "/empty", {"response 200", "finish"}, ""},
        {base + "/missing", {"error " + std::to_string(kWWWErrorFileDoesNotExist), "finish"}, ""},
        {base, {"error " + std::to_string(kWWWErrorNoPermissionsToReadFile), "finish"}, ""},   // a folder
        {"file://elsewhere.test" + folder.string() + "/empty", {"error " + std::to_string(kWWWErrorFileDoesNotExist), "finish"}, ""},
    };
    for (const auto& c : cases)
    {
        Record record;
        record.headerText = "unset";
        Fetch(record, c.url);
        EXPECT_EQ(c.events, record.events) << c.url;
        EXPECT_TRUE(c.body == record.body) << c.url;
        if (record.status == 200)
        {
            EXPECT_EQ("", record.headerText) << c.url;   // no header text
            EXPECT_EQ(0u, record.estimate) << c.url;
        }
    }
    std::filesystem::remove_all(folder);
}

namespace
{
std::vector<std::string>& FailedAssertions()
{
    static std::vector<std::string> texts;
    return texts;
}

// Adds a header of its own to every request.
class TaggingProvider final : public VexraWWWRequestProvider
{
public:
    WWWURLRequest AllocRequest(const char* method, const char* url,
                               const std::vector<std::pair<std::string, std::string>>& headers) override
    {
        WWWURLRequest request = VexraWWWRequestDefaultProvider().AllocRequest(method, url, headers);
        request.headers.emplace_back("X-Provider", "tagging");
        return request;
    }
};
}  // namespace

TEST_F(WWWConnectionTest, TheDelegateAndProviderClassesComeFromTheRegistryByName)
{
    const AssertionHook previous = GetAssertionHook();
    SetAssertionHook([](const char* text, const char*, int32_t) { FailedAssertions().push_back(text); });
    WWWRegisterRequestProviderClass("TaggingProvider", []() -> VexraWWWRequestProvider* {
        return VEXRA_NEW(TaggingProvider, MemLabel::WebRequest)();
    });
    const struct
    {
        const char* delegateClass;
        const char* providerClass;
        const char* failure;   // the assertion's message, or null
        const char* tag;       // what the server saw in "X-Provider"
    } cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {"VexraWWWConnectionSelfSignedCertDelegate", "TaggingProvider", nullptr, "tagging"},
        {"NoSuchDelegate", nullptr, "You MUST subclass VexraWWWConnectionDelegate", ""},
        {nullptr, "NoSuchProvider", "You MUST implement VexraWWWRequestProvider protocol", ""},
    };
    for (const auto& c : cases)
    {
        FailedAssertions().clear();
        s_Server->ClearSeen();
        WWWSetConnectionDelegateClassName(c.delegateClass);
        WWWSetRequestProviderClassName(c.providerClass);
        Record record;
        Fetch(record, s_Server->Url("/text"));
        EXPECT_EQ("hello", record.body) << c.delegateClass << " " << c.providerClass;   // the default goes on
        ASSERT_EQ(c.failure != nullptr ? 1u : 0u, FailedAssertions().size()) << c.delegateClass << " " << c.providerClass;
        if (c.failure != nullptr)
        {
            EXPECT_NE(std::string::npos, FailedAssertions()[0].find(c.failure)) << FailedAssertions()[0];
        }
        const std::vector<SeenRequest> seen = s_Server->Seen();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.tag, seen[0].Header("X-Provider"));
        EXPECT_EQ("yes", seen[0].Header("X-Test"));
    }
    WWWSetConnectionDelegateClassName(nullptr);
    WWWSetRequestProviderClassName(nullptr);
    SetAssertionHook(previous);
}
