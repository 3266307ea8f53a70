// The transport record on its own, one exchange at a time, against the loopback server and raw
// peers: the codes, texts, response codes and bytes each kind of answer ends with.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/Tests/WebLoopbackSuite.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace
{
// An upload whose read fails at once.
class FailingUpload : public UploadHandler
{
public:
    void Rewind() override {}
    size_t Read(void*, size_t, size_t) override { return kNoData; }
    // Claims 16 bytes still to send while Read delivers none, so the upload looks like a real body
    // until it is read.
    uint64_t GetRemaining() const override { return 16; }
    const uint8_t* GetData() const override { return nullptr; }
    uint64_t GetBytesSent() const override { return 0; }
    float GetProgress() const override { return 0.0f; }
};

// The order of what reaches the download handler: "h" headers seen (checked at the first other
// call), "l<n>" a content length, "d<n>" a block, "c" complete.
class RecordingDownload : public DownloadHandlerBuffer
{
public:
    // The overrides note the call before passing it on, so the record follows the order of arrival
    // and the base class still stores the body.
    size_t ReceiveData(const void* bytes, size_t length) override
    {
        Note("d" + std::to_string(length));
        return DownloadHandlerBuffer::ReceiveData(bytes, length);
    }
    void ReceiveContentLength(uint64_t length) override
    {
        Note("l" + std::to_string(length));
        DownloadHandlerBuffer::ReceiveContentLength(length);
    }
    void CompleteContent() override
    {
        Note("c");
        DownloadHandlerBuffer::CompleteContent();
    }
    // Returns a copy made under the lock, so the caller can compare it without sharing the vector
    // with a thread that calls Note.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }

private:
    void Note(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The headers are looked at only while the record is empty. If the first call came before
        // they were marked as received, "h" would be missing for good, and that is how a wrong
        // order shows.
        if (m_Calls.empty() && GetHeadersReceived())
            m_Calls.push_back("h");
        m_Calls.push_back(call);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
};

// One transfer with all it needs: the transport, the handler that collects the body, the response
// and the end flag. Its own address is given to the transport as callback data, so it has to stay
// in place until the exchange is over.
struct Exchange
{
    TransportiPhone transport;
    RecordingDownload* download = VEXRA_NEW(RecordingDownload, MemLabel::WebRequest)();
    WebResponse response;
    // Atomic because the end callback may set it on another thread while WaitForEnd polls it.
    std::atomic<bool> ended{false};

    ~Exchange()
    {
        // Cleanup comes before the release because the transport was given this handler as a raw
        // pointer in Send.
        transport.Cleanup();
        download->Release();
    }
    static void OnEnded(void* data) { static_cast<Exchange*>(data)->ended.store(true); }

    // Starts the exchange; true when it went out.
    bool Send(const std::string& url, uint64_t timeoutMilliseconds, UploadHandler* upload = nullptr)
    {
        const bool sent = transport.Send(timeoutMilliseconds, url.c_str(), kWebRequestGET, "", HeaderMap(), upload,
                                         download, &response, &OnEnded, this);
        // The flag is set here if the send was refused or if this thread claims the end; otherwise
        // OnEnded sets it. Without this, WaitForEnd would wait out its deadline for a callback
        // that is not coming.
        if (!sent || transport.ClaimEnd())
            ended.store(true);
        return sent;
    }
    void WaitForEnd()
    {
        // Eight seconds is a bound for failures, well above the 1.5 s time-out used below. An end
        // that is not reported fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A fatal assertion leaves this helper only, so the calling test goes on to its own
        // checks.
        ASSERT_TRUE(ended.load());
    }
    std::string Body() const
    {
        // A handler without data gives an empty string, as building one from a null pointer would
        // be invalid. The explicit size keeps zero bytes in the body.
        return download->GetData() != nullptr
                   ? std::string(reinterpret_cast<const char*>(download->GetData()), download->GetDataSize())
                   : std::string();
    }
};

class TransportTest : public ::testing::Test
{
protected:
    // The server is started once and shared by the tests of the suite, with its routes added
    // before Start.
    static void SetUpTestSuite()
    {
        s_Server = BeginWebLoopbackSuite();
        httplib::Server& server = s_Server->server();
        server.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(3000, 's'), "text/plain");
        });
        // Has both a valid target and a body of its own, so a redirect that was followed (3000
        // bytes) or a body that was passed on would each be noticed.
        server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "/ok");
            response.set_content("moved body", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        s_Server->AddStallRoute("/stall");
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        EndWebLoopbackSuite(s_Server);
    }
    static LoopbackServer* s_Server;
};
LoopbackServer* TransportTest::s_Server = nullptr;

TEST(TransportRules, MethodTextsAndTimeOuts)
{
    EXPECT_STREQ("GET", TransportiPhone::MethodText(kWebRequestGET, "X"));
    EXPECT_STREQ("HEAD", TransportiPhone::MethodText(kWebRequestHEAD, "X"));
    EXPECT_STREQ("PATCH", TransportiPhone::MethodText(kWebRequestCustom, "PATCH"));
    // A custom request without a method text gives an empty string, not null, so the result can be
    // used as a C string.
    EXPECT_STREQ("", TransportiPhone::MethodText(kWebRequestCustom, nullptr));
    EXPECT_STREQ("unknown", TransportiPhone::MethodText(7, "X"));
    EXPECT_STREQ("unknown", TransportiPhone::MethodText(-1, "X"));

    const struct
    {
        uint64_t milliseconds;
        uint64_t seconds;
    } cases[] = {{0, ~0ull}, {1, 1}, {1000, 1}, {1500, 2}, {2000, 2}, {60001, 61}};
    // Milliseconds are rounded up to whole seconds: 1 gives 1, 1500 gives 2 and 60001 gives 61, so
    // the platform's limit is not shorter than the one asked for. Zero, meaning no time-out,
    // becomes the largest 64-bit value.
    for (const auto& c : cases)
        EXPECT_EQ(c.seconds, TransportiPhone::PlatformTimeoutSeconds(c.milliseconds)) << c.milliseconds;
}

TEST_F(TransportTest, EachAnswerEndsWithItsCodeTextAndBytes)
{
    RawPeer notModified([](const RawPeer::Send& send) { send("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\n\r\n"); });
    RawPeer unused([](const RawPeer::Send& send) {
        send("HTTP/1.1 306 Unused\r\nContent-Length: 6\r\n\r\nunused");
    });
    RawPeer closesMidHeader([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Len"); });
    // A block every 400 ms: the 1.5 s time-out passes between the fourth block and the fifth.
    RawPeer slow([](const RawPeer::Send& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nb"))
            return;
        // Starts at 1 because the first byte went out with the head; nine more make up the
        // announced 10.
        for (int i = 1; i < 10; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // A failed send ends the peer's work early, since the client gives up before all ten
            // bytes are out.
            if (!send("b"))
                return;
        }
    });
    // The two codes differ for the 404: the transfer itself succeeded and its status is 0, while
    // the transport reports an error and still keeps the page. The 306 is no error. For a failed
    // transfer the response code is a negative error number, even where, as in the slow case, a
    // 200 head had arrived.
    const struct
    {
        std::string url;
        uint64_t timeoutMilliseconds;
        int32_t error;      // the transport's code
        int32_t transfer;   // the transfer's (GetFinalStatus)
        int64_t responseCode;
        const char* message;   // null: any non-empty text
        std::string body;
    } cases[] = {
        {s_Server->Url("/ok"), 0, 0, 0, 200, "", std::string(3000, 's')},
        {s_Server->Url("/moved"), 0, 0, 0, 302, "", ""},
        {notModified.Url("/etag"), 0, 0, 0, 304, "", ""},
        {unused.Url("/306"), 0, 0, 0, 306, "", "unused"},
        {s_Server->Url("/missing"), 0, kWebErrorUnknown, 0, 404, "Not Found", "no such page"},
        {slow.Url("/slow"), 1500, kWebErrorTimeout, kWebErrorTimeout, -1001, "The connection timed out.", "bbbb"},
        {closesMidHeader.Url("/cut"), 0, kWebErrorFailedToReceiveData, kWebErrorFailedToReceiveData, -1011, nullptr, ""},
    };
    for (const auto& c : cases)
    {
        // A new exchange for each case, because an ended transport keeps its codes and the handler
        // its body.
        Exchange exchange;
        ASSERT_TRUE(exchange.Send(c.url, c.timeoutMilliseconds)) << c.url;
        exchange.WaitForEnd();
        EXPECT_EQ(c.transfer, exchange.transport.GetFinalStatus()) << c.url;
        EXPECT_EQ(c.error, exchange.transport.GetErrorCode()) << c.url;
        EXPECT_EQ(c.responseCode, exchange.transport.GetResponseCode()) << c.url;
        if (c.message != nullptr)
            EXPECT_EQ(c.message, std::string(exchange.transport.GetErrorMessage().c_str())) << c.url;
        else
            EXPECT_FALSE(exchange.transport.GetErrorMessage().empty()) << c.url;
        EXPECT_EQ(c.body, exchange.Body()) << c.url;
    }
}

// The head comes first (headers seen, the announced length), then each block with the length
// announced again, then the completion, which only an exchange without a time-out gets (an owner
// with one completes the body itself); a 302 left to the caller announces nothing and gets nothing.
TEST_F(TransportTest, TheHandlerHearsTheReportsInOrder)
{
    RawPeer twoBlocks([](const RawPeer::Send& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"))
            return;
        // The pause keeps the two sends from arriving as one block, which would be recorded as a
        // single "d6".
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        send("def");
    });
    const struct
    {
        std::string url;
        uint64_t timeoutMilliseconds;
        std::vector<std::string> calls;
    } cases[] = {
        {twoBlocks.Url("/two"), 0, {"h", "l6", "l6", "d3", "l6", "d3", "c"}},
        {twoBlocks.Url("/two"), 5000, {"h", "l6", "l6", "d3", "l6", "d3"}},
        {s_Server->Url("/moved"), 0, {}},
    };
    for (const auto& c : cases)
    {
        Exchange exchange;
        ASSERT_TRUE(exchange.Send(c.url, c.timeoutMilliseconds)) << c.url;
        exchange.WaitForEnd();
        EXPECT_EQ(c.calls, exchange.download->Calls()) << c.url << " " << c.timeoutMilliseconds;
        // Checked apart from the record because "h" is noted only along with another call. The
        // redirect makes no call at all, yet its headers still count as received.
        EXPECT_TRUE(exchange.download->GetHeadersReceived()) << c.url;
    }
}

TEST_F(TransportTest, AnAbortMidBodyEndsWith17AndLaterSendsToo)
{
    Exchange exchange;
    ASSERT_TRUE(exchange.Send(s_Server->Url("/stall"), 0));
    // Waits for the first body byte, so the abort falls in the middle of the body and not before
    // the answer.
    while (exchange.download->GetBytesReceived() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    exchange.transport.Abort();
    exchange.WaitForEnd();
    EXPECT_EQ(kWebErrorAborted, exchange.transport.GetFinalStatus());
    EXPECT_EQ(kWebErrorAborted, exchange.transport.GetErrorCode());
    // The byte received before the abort stays readable.
    EXPECT_EQ("x", exchange.Body());
    EXPECT_TRUE(exchange.transport.GetErrorMessage().empty());

    // Cleared so that a flag left from the first exchange is not taken for the end of the second.
    exchange.ended.store(false);
    // The address is a good one, so the refusal comes from the earlier abort, which stays with the
    // transport. The handler is the same too, and its old body is left alone.
    EXPECT_FALSE(exchange.Send(s_Server->Url("/ok"), 0));
    EXPECT_EQ(kWebErrorAborted, exchange.transport.GetErrorCode());
    EXPECT_EQ("x", exchange.Body());
}

// The cancel that ends a timed-out or aborted transfer reports a failure of its own: it must not
// replace the time-out's code, text and status, and an abort keeps its 17 and no text.
TEST_F(TransportTest, TheCancelAfterATimeOutOrAnAbortKeepsTheFirstOutcome)
{
    TransportiPhone timedOut;
    // Nothing is sent here: the errors are reported by hand, which fixes their order without
    // relying on timing.
    timedOut.ReportError(kWWWErrorTimedOut, "The connection timed out.");
    timedOut.ReportError(kWWWErrorCancelled, "cancelled");
    EXPECT_EQ(-1001, timedOut.GetResponseCode());
    EXPECT_EQ(kWebErrorTimeout, timedOut.GetErrorCode());
    EXPECT_EQ("The connection timed out.", std::string(timedOut.GetErrorMessage().c_str()));

    TransportiPhone aborted;
    aborted.Abort();
    aborted.ReportError(kWWWErrorCancelled, "cancelled");
    // After an abort the cancel's number does become the response code, unlike after a time-out,
    // where the first number stays. The error code and the empty text are kept in both cases.
    EXPECT_EQ(kWWWErrorCancelled, aborted.GetResponseCode());
    EXPECT_EQ(kWebErrorAborted, aborted.GetErrorCode());
    EXPECT_TRUE(aborted.GetErrorMessage().empty());
}

TEST_F(TransportTest, AnUploadThatCannotBeReadEndsWith17WithoutConnecting)
{
    // This peer would answer properly, so a failure can come only from the upload.
    RawPeer peer([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    // Declared before the exchange and so destroyed after it, which keeps the upload alive through
    // the transport's Cleanup.
    FailingUpload upload;
    Exchange exchange;
    EXPECT_FALSE(exchange.Send(peer.Url("/up"), 0, &upload));
    EXPECT_EQ(kWebErrorAborted, exchange.transport.GetErrorCode());
    // No answer was received and no connection error reported, so the response code is -1.
    EXPECT_EQ(-1, exchange.transport.GetResponseCode());
    // Gives a connection that should not exist time to reach the peer; checking at once could pass
    // too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(peer.Requests().empty());
}
}  // namespace
