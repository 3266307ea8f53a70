// Requests run through their step program against the loopback server and hostile raw peers.
// Redirects resolve through the managed resolver: the bindings' tests run those.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/Tests/WebLoopbackSuite.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace
{
// Runs requests from start to finish against a loopback server and raw peers, and checks the
// result code, the state, the body, the log and what the server saw. The fixture starts one server
// for the suite, Make builds a request with its handlers, and Run begins it and pumps the main
// thread's queue until the clean-up callback sets the flag declared here. A test that counts what
// the server saw clears the shared record first. Make hands its caller a reference, which the test
// releases at its end.
struct Completion
{
    bool called = false;
};

// The server is static because gtest builds a new fixture object for each test, while starting a
// server and the job queue once is enough for the suite.
class WebRequestExecution : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Assigned before the routes are added: the route handlers capture nothing and read this
        // static when a request arrives.
        s_Server = BeginWebLoopbackSuite();
        httplib::Server& server = s_Server->server();
        // A body of known length: set_content lets the server announce 3000 bytes, unlike the
        // chunked route below. Recording comes before the answer is filled in, so a test whose
        // request has completed finds its entry in the record.
        server.Get("/sized", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content(std::string(3000, 's'), "text/plain");
        });
        server.Get("/chunked", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            // The provider is called again and again with the number of bytes written so far.
            // Offsets 0, 1000, 2000 and 3000 each write 1000 bytes, and offset 4000 ends the body,
            // so the client gets 4000 bytes with no length announced.
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 4000)
                {
                    sink.done();
                    return true;
                }
                std::string part(1000, 'c');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            // This type belongs to the response. The Content-Type that the tests compare is the
            // one in the recorded request.
            response.set_content(request.body, "application/octet-stream");
        });
        s_Server->AddStallRoute("/stall");
        // Comes last, since the routes have to be in place before the server starts to listen.
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        // Takes the pointer by reference and leaves it null after deleting the server.
        EndWebLoopbackSuite(s_Server);
    }

    // A request to url with a buffer download handler (and the body as an upload handler).
    static VexraWebRequest* Make(const std::string& url, int32_t method = kWebRequestGET, const char* body = nullptr,
                                 bool download = true)
    {
        VexraWebRequest* request = CreateWebRequest();
        request->SetUrl(url.c_str());
        request->SetMethod(method);
        // With download set to false the request gets no handler, so that a test can attach one of
        // its own.
        if (download)
        {
            DownloadHandlerBuffer* handler = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
            request->SetDownloadHandler(handler);
            // The request took its own reference in SetDownloadHandler, so giving up the creator's
            // leaves the request as the handler's owner. The upload handler below follows the same
            // pattern.
            handler->Release();
        }
        if (body != nullptr)
        {
            // The length comes from strlen, so a body passed to Make is text and ends at its first
            // zero byte.
            UploadHandlerRaw* upload = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)(body, std::strlen(body));
            request->SetUploadHandler(upload);
            upload->Release();
        }
        return request;
    }

    // Begins the request and runs the main thread's queue until its operation completes.
    static void Run(VexraWebRequest& request, const std::function<void()>& whileInFlight = nullptr)
    {
        // Made for this one request and handed to BeginWebRequest, which ties its completion to
        // the end of the request.
        VexraWebRequestAsyncOperation* operation = VEXRA_NEW(VexraWebRequestAsyncOperation, MemLabel::WebRequest)(request);
        Completion completion;
        // Bound to no object: only the clean-up runs when the operation completes.
        operation->SetCompletionCallback([](Object*, void*) {}, 0, &completion,
                                         [](void* data) { static_cast<Completion*>(data)->called = true; });
        // Keeps the operation valid for the IsDone check after the loop, however long the request
        // holds on to its own reference.
        operation->Retain();   // the test's, beside the request's
        // A failed ASSERT returns from Run, not from the test that called it, so the test's own
        // checks still execute.
        ASSERT_EQ(0, BeginWebRequest(request, operation));
        // A second begin is refused with its own code and must not disturb the first, which the
        // rest of Run still expects to complete.
        EXPECT_EQ(kWebErrorAlreadySent, BeginWebRequest(request, nullptr));
        // Called on this thread before the queue is pumped, so the callback can wait only for
        // things that need no main-thread job. The first received bytes are such a thing.
        if (whileInFlight)
            whileInFlight();
        // Turns a request that hangs into a failed expectation. The steady clock is used because
        // changes to the wall clock do not move it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!completion.called && std::chrono::steady_clock::now() < deadline)
        {
            // The completion is delivered from the jobs executed here. Without this call the loop
            // would sleep until the deadline.
            GetBackgroundWorker()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(completion.called);
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }

    // The stalling route has sent its first byte: the request is in flight.
    static void WaitForFirstBytes(VexraWebRequest& request)
    {
        // Needs a request that has begun and that has a download handler. The count is polled from
        // the test's thread while the transfer goes on elsewhere.
        while (request.GetDownloadHandler()->GetBytesReceived() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static std::string Body(VexraWebRequest& request)
    {
        DownloadHandler* download = request.GetDownloadHandler();
        // A handler without data gives an empty string, because std::string must not be built from
        // a null pointer. The explicit size keeps zero bytes inside a body.
        return download->GetData() != nullptr
                   ? std::string(reinterpret_cast<const char*>(download->GetData()), download->GetDataSize())
                   : std::string();
    }

    static LoopbackServer* s_Server;
};
LoopbackServer* WebRequestExecution::s_Server = nullptr;

// Covers a body with a length, a body in chunks, and two uploads, one with the default content
// type and one with a type set by the request.
TEST_F(WebRequestExecution, DownloadsAndUploadsWithTheEngineHeaders)
{
    const struct
    {
        const char* path;
        int32_t method;
        const char* body;
        const char* contentType;   // set by the request, or null
        std::string expectedBody;
        const char* expectedContentType;
    } cases[] = {
        {"/sized", kWebRequestGET, nullptr, nullptr, std::string(3000, 's'), nullptr},
        {"/chunked", kWebRequestGET, nullptr, nullptr, std::string(4000, 'c'), nullptr},
        {"/echo", kWebRequestPOST, "payload", nullptr, "payload", "application/octet-stream"},
        {"/echo", kWebRequestPOST, "{\"a\":1}", "application/json", "{\"a\":1}", "application/json"},
    };
    for (const auto& c : cases)
    {
        // The server is shared, so without this the check for exactly one seen request would also
        // count those of earlier rows.
        s_Server->ClearSeen();
        VexraWebRequest* request = Make(s_Server->Url(c.path), c.method, c.body);
        // When no type is set, the upload is expected to go out as application/octet-stream, as
        // the first /echo row shows.
        if (c.contentType != nullptr)
        {
            EXPECT_EQ(0, request->SetRequestHeader("Content-Type", c.contentType));
        }
        Run(*request);
        EXPECT_EQ(0, request->GetError()) << c.path;
        EXPECT_EQ(kWebRequestDone, request->GetState()) << c.path;
        EXPECT_EQ(200, request->GetResponseCode()) << c.path;
        EXPECT_EQ(c.expectedBody, Body(*request)) << c.path;
        EXPECT_TRUE(request->GetDownloadHandler()->IsDone());
        // Holds for the chunked row too, where no announced length exists to measure the 4000
        // bytes against.
        EXPECT_EQ(1.0f, request->GetDownloadProgress());
        ASSERT_EQ(1u, s_Server->Seen().size()) << c.path;
        const SeenRequest seen = s_Server->Seen()[0];
        // The test sets no such header: the engine adds it to the request. Scripts cannot set it,
        // since SetRequestHeader treats the name as reserved.
        EXPECT_EQ(GetEngineVersionString(), seen.Header("X-Vexra-Version")) << c.path;
        if (c.expectedContentType != nullptr)
        {
            EXPECT_EQ(c.expectedContentType, seen.Header("Content-Type")) << c.path;
            // The rows with an expected type are the ones with a body, so c.body is not null here.
            EXPECT_EQ(c.body, seen.body);
        }
        request->Release();
    }
}

// A line break followed by a blank is legal in a header value, but it must reach the server as one
// line: the break and the blank after it become a single space.
TEST_F(WebRequestExecution, AFoldedHeaderValueGoesOutUnfolded)
{
    s_Server->ClearSeen();
    VexraWebRequest* request = Make(s_Server->Url("/sized"));
    EXPECT_EQ(0, request->SetRequestHeader("X-Folded", "first\r\n second"));
    Run(*request);
    ASSERT_EQ(1u, s_Server->Seen().size());
    EXPECT_EQ("first second", s_Server->Seen()[0].Header("X-Folded"));
    request->Release();
}

TEST_F(WebRequestExecution, FailuresEndWithTheirCodeAndOneLogLine)
{
    // Announces 10737418240 bytes, which is 10 << 30, and sends ten. The request has to fail
    // without reserving the announced amount.
    RawPeer hugeLength([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n0123456789");
    });
    // A header line that does not end. The loop stops when send reports failure, or after 4096
    // chunks of 16384 bytes, which is 64 MiB, so the peer's thread finishes either way.
    RawPeer endlessHeader([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nX-Endless: ");
        const std::string chunk(16384, 'e');
        for (int i = 0; i < 4096 && send(chunk); ++i)
        {
        }
    });
    // Delivers 1000 of the 5000 announced bytes, so the body ends short and must not pass as
    // complete.
    RawPeer closesMidBody([](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(1000, 'm'));
    });
    const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x";
    const struct
    {
        std::string url;
        // Only the stall row sets one. Its 1000 milliseconds lie well inside the 20 seconds that
        // Run waits, so the request's own timeout is what ends it.
        uint64_t timeoutMilliseconds;
        int32_t error;
    } cases[] = {
        {hugeLength.Url("/huge"), 0, kWebErrorFailedToReceiveData},
        {endlessHeader.Url("/endless"), 0, kWebErrorFailedToReceiveData},
        {closesMidBody.Url("/close"), 0, kWebErrorFailedToReceiveData},
        {s_Server->Url("/stall"), 1000, kWebErrorTimeout},
        {refused, 0, kWebErrorCannotConnectToHost},
        {"http://no-such-host.invalid/x", 0, kWebErrorCannotResolveHost},
        {"file:///etc/hostname", 0, kWebErrorUnsupportedProtocol},
        {"http://", 0, kWebErrorMalformedUrl},
    };
    for (const auto& c : cases)
    {
        // Made anew for each row, so the counts below start at zero and cover this request alone.
        LogCapture log;
        VexraWebRequest* request = Make(c.url);
        request->SetTimeoutMilliseconds(c.timeoutMilliseconds);
        Run(*request);
        EXPECT_EQ(c.error, request->GetError()) << c.url;
        EXPECT_EQ(kWebRequestDoneWithError, request->GetState()) << c.url;
        const std::string expected = "VexraWebRequest to " + c.url + " failed: " + GetWebErrorString(c.error);
        // The total shows that nothing else was logged, and the next check that the one message is
        // the expected text.
        EXPECT_EQ(1u, log.Count()) << c.url;
        EXPECT_EQ(1u, log.CountOf(expected)) << expected;
        // A hostile length reserved only the capped block.
        EXPECT_LE(static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler())->GetCapacity(),
                  DownloadHandlerBuffer::kMaxReservation);
        request->Release();
    }
}

// A script's method goes into the request line as it is: one that is no HTTP token fails before
// anything connects, with the code the connection gives a header holding a line break.
TEST_F(WebRequestExecution, ACustomMethodThatIsNoTokenFailsBeforeConnecting)
{
    RawPeer peer([](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    // Line breaks, spaces and colons are no token characters, and each refused row holds at least
    // one of them. PATCH comes last and shows that the same peer does answer a valid method.
    const struct
    {
        const char* method;
        int32_t error;
    } cases[] = {
        {"GET /x HTTP/1.1\r\nHost: elsewhere\r\n\r\nDELETE", kWebErrorMalformedUrl},
        {"PATCH\nX-Injected: 1", kWebErrorMalformedUrl},
        {"PATCH /admin", kWebErrorMalformedUrl},
        {"X-Injected:1", kWebErrorMalformedUrl},
        {"PATCH", 0},
    };
    // The peer keeps the requests of all rows, so the expected total is carried along: it stays 0
    // through the four refused methods and becomes 1 with PATCH.
    size_t connections = 0;
    for (const auto& c : cases)
    {
        LogCapture log;
        VexraWebRequest* request = Make(peer.Url("/x"));
        request->SetCustomMethod(core::string(c.method));
        Run(*request);
        EXPECT_EQ(c.error, request->GetError()) << c.method;
        const std::vector<std::string> requests = peer.Requests();
        if (c.error == 0)
        {
            ASSERT_EQ(++connections, requests.size()) << c.method;
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // request begins with this exact line.
            EXPECT_EQ(0u, requests.back().rfind(std::string(c.method) + " /x HTTP/1.1\r\n", 0)) << requests.back();
            EXPECT_EQ("ok", Body(*request));
        }
        else
        {
            EXPECT_EQ(connections, requests.size()) << c.method;   // nothing connected
            EXPECT_EQ(1u, log.CountOf("VexraWebRequest to " + peer.Url("/x") + " failed: " + GetWebErrorString(c.error)));
        }
        request->Release();
    }
}

// A buffer that can hold nothing more: what a body too large for memory meets.
class FullBuffer final : public DownloadHandlerBuffer
{
public:
    // Taking 0 of the offered bytes is how a handler reports that it cannot store them. The
    // request then ends as out of memory.
    size_t ReceiveData(const void*, size_t) override { return 0; }
};

TEST_F(WebRequestExecution, ABodyThatDoesNotFitEndsWith13)
{
    LogCapture log;
    // The last argument keeps Make from attaching its own buffer, so that FullBuffer takes its
    // place.
    VexraWebRequest* request = Make(s_Server->Url("/sized"), kWebRequestGET, nullptr, false);
    FullBuffer* full = VEXRA_NEW(FullBuffer, MemLabel::WebRequest)();
    request->SetDownloadHandler(full);
    full->Release();
    Run(*request);
    EXPECT_EQ(kWebErrorOutOfMemory, request->GetError());
    EXPECT_EQ(kWebRequestDoneWithError, request->GetState());
    EXPECT_EQ(1u, log.CountOf("VexraWebRequest to " + s_Server->Url("/sized") + " failed: Out of memory"));
    request->Release();
}

TEST_F(WebRequestExecution, TheLogLineLeavesOutUserInformation)
{
    LogCapture log;
    // Kept without a scheme so that it can follow the user information in the URL and stand alone
    // in the expected log line.
    const std::string refused = "127.0.0.1:" + std::to_string(RefusedPort()) + "/x";
    VexraWebRequest* request = Make("http://user:secret@" + refused);
    Run(*request);
    EXPECT_EQ(kWebErrorCannotConnectToHost, request->GetError());
    EXPECT_EQ(1u, log.CountOf("VexraWebRequest to http://" + refused + " failed: Cannot connect to destination host"));
    request->Release();
}

TEST_F(WebRequestExecution, AbortInFlightEndsWith17)
{
    VexraWebRequest* request = Make(s_Server->Url("/stall"));
    // Waiting for a byte first makes sure that the abort meets a running transfer and not a
    // request that has yet to connect. Run then still expects the operation to complete.
    Run(*request, [&] {
        WaitForFirstBytes(*request);
        request->Abort();
    });
    EXPECT_EQ(kWebErrorAborted, request->GetError());
    EXPECT_EQ(kWebRequestDoneWithError, request->GetState());
    request->Release();
}

TEST_F(WebRequestExecution, ModuleCleanupAbortsRequestsInFlight)
{
    VexraWebRequest* request = Make(s_Server->Url("/stall"));
    Run(*request, [&] {
        WaitForFirstBytes(*request);
        CleanupWebRequestModule();
    });
    // The clean-up stopped the module, and CreateWebRequest returns null until it is started
    // again, so the tests that follow depend on this line.
    InitializeWebRequestModule();
    EXPECT_EQ(kWebErrorAborted, request->GetError());
    request->Release();
}

TEST_F(WebRequestExecution, AnAbortedRequestGoesAwayWithItsLastReference)
{
    // Taken before the request is created, so the count has to come back to exactly this value.
    const int32_t live = GetLiveWebRequestCount();
    VexraWebRequest* request = Make(s_Server->Url("/stall"));
    DownloadHandler* download = request->GetDownloadHandler();
    // The test's own reference lets it read the handler after the request is gone.
    download->AddRef();
    // No operation is passed and nothing here pumps the main thread's queue, so the request has to
    // go away without either.
    ASSERT_EQ(0, BeginWebRequest(*request, nullptr));
    while (download->GetBytesReceived() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request->Abort();      // the runner's reference ends with the steps
    request->Release();    // the creator's
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The runner drops its reference on another thread some time after Abort returns, so the count
    // is polled and not checked at once.
    while (GetLiveWebRequestCount() != live && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(live, GetLiveWebRequestCount());
    // The test's reference is the one left, which shows that the destroyed request gave up its
    // own.
    EXPECT_EQ(1, download->GetRefCount());
    download->Release();
}
}  // namespace
