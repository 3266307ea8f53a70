// Web requests and WWW driven by a test script's managed calls against the loopback server and
// hostile raw peers: the script's coroutine yields the request's operation (or the WWW) and
// records what it sees once it resumes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace Net = VexraEngine::Networking;

namespace
{
// One request of the table, as the script makes it.
struct RequestCase
{
    // The name is only a label in the failure messages; it takes no part in the request.
    const char* name;
    std::string url;
    const char* method;
    // An empty string is not the same as null: Send then still makes an upload handler, over an
    // array of length zero.
    const char* body;          // null: no upload handler
    bool download;             // a buffer download handler
    const char* contentType;   // a "Content-Type" request header, or null
    // Handed unchanged to the native request. Only the stall row sets it, to 1000, and expects
    // error 14; that is well inside the 20 seconds for which FramesUntil keeps waiting.
    uint64_t timeoutMilliseconds;
    // Makes Run abort once body bytes have arrived. Such a row needs a download handler, since Run
    // asks it for the byte count, and a route that delivers some bytes and then stays open.
    bool abortInFlight;
};

// What the script saw once its coroutine resumed.
struct ScriptOutcome
{
    // The defaults match no row of the table: none expects error -1 or state 0, so an outcome that
    // was never filled in cannot pass for a real one.
    bool resumed = false;
    int32_t error = -1;
    int32_t state = 0;
    bool isError = false;
    int64_t responseCode = 0;
    std::string text;
};

// Points at the argument of Run. Send reads it only before its yield, so the case has to live at
// least until the request has been sent.
const RequestCase* gCase = nullptr;
ScriptOutcome gScriptOutcome;
// The native request that Send has sent, published so that Run can abort it from outside the
// coroutine. It is a plain pointer without a reference of its own, so it must not be used once
// Send has disposed of the request.
VexraWebRequest* gInFlight = nullptr;

// Net::VexraWebRequest is the managed wrapper, and the unqualified name is the native class its
// m_Ptr points to. The wrapper must still have its native object, because the pointer is
// dereferenced without a check.
VexraWebRequest& NativeRequest(Net::VexraWebRequest* request)
{
    return *static_cast<VexraWebRequest*>(request->m_Ptr);
}

// Filled by Download after its yield. The tests wait on the resumed flag, so a leftover true would
// end the next wait at once; that is why SetUp and the archive test's loop both assign a fresh
// value.
struct WWWOutcome
{
    bool resumed = false;
    std::string error;
    size_t byteCount = 0;
    std::string text;
    std::string headers;
    bool archive = false;
};
WWWOutcome gWWW;
// What the Exchange coroutine read of each download, one line each, the frame it read it in and
// the frame it made its request in.
std::vector<std::string> gExchange;
// Index i means the same download in gExchange and in both frame vectors: Exchange pushes one
// request frame after each Create, and note pushes the line and the answer frame together. A
// download added to Exchange has to keep these pushes paired.
std::vector<uint32_t> gExchangeFrames;
std::vector<uint32_t> gExchangeRequestFrames;
bool gExchangeDone = false;
// Declared ahead because Client needs it while the clock it reads is defined further down. Both
// unnamed namespaces are the same one within this translation unit, so the later definition
// matches.
uint32_t CurrentRequestFrame();
// The download of the last Download coroutine, with a reference of the test's.
WWW* gNativeWWW = nullptr;
}  // namespace

namespace Web
{
CV_NAMESPACE("Web");

// The test script. A coroutine has no way to return a value to the test that started it, so each
// one leaves its findings in the globals above, and the test runs frames until the matching flag
// is set.
class Client final : public VexraEngine::MonoBehaviour
{
public:
    // Builds the request from gCase, sends it, yields the operation and copies the outcome into
    // gScriptOutcome. Everything is copied into plain values, so the checks do not depend on the
    // request or its handlers, which are disposed of at the end.
    cv::Coroutine Send()
    {
        const RequestCase& c = *gCase;
        Net::VexraWebRequest* request = Net::VexraWebRequest::Create(cv::Str(c.url.c_str()), cv::Str(c.method));
        if (c.body != nullptr)
        {
            const size_t length = std::strlen(c.body);
            auto* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(length));
            std::memcpy(bytes->Elements(), c.body, length);
            request->set_uploadHandler(Net::UploadHandlerRaw::Create(bytes));
        }
        if (c.download)
            request->set_downloadHandler(Net::DownloadHandlerBuffer::Create());
        // What the bindings do not offer yet is set on the native request.
        if (c.contentType != nullptr)
            NativeRequest(request).SetRequestHeader("Content-Type", c.contentType);
        // The timeout and the header are set before SendWebRequest, as are both handlers; setting
        // a handler on a sent request raises an InvalidOperationException.
        NativeRequest(request).SetTimeoutMilliseconds(c.timeoutMilliseconds);
        Net::VexraWebRequestAsyncOperation* operation = request->SendWebRequest();
        // Published only after SendWebRequest, so a non-null pointer tells Run that this request
        // has been sent.
        gInFlight = &NativeRequest(request);
        co_yield operation;
        // Nothing is yielded after this line, so the remaining fields are filled in the same
        // resume that sets the flag.
        gScriptOutcome.resumed = true;
        ::VexraWebRequest& native = static_cast<::VexraWebRequestAsyncOperation*>(operation->m_Ptr)->GetRequest();
        // These three values come from the request the operation refers to, not through the
        // managed wrapper, so they are read even if the wrapper no longer has its native object.
        gScriptOutcome.error = native.GetError();
        gScriptOutcome.state = native.GetState();
        gScriptOutcome.responseCode = native.GetResponseCode();
        // Without a native object the getters of the wrapper would raise, so isError and text then
        // keep their defaults.
        if (request->m_Ptr != nullptr)
        {
            gScriptOutcome.isError = request->get_isError();
            // There is no handler when the case has download false, and text stays empty, as the
            // "302 after POST" row expects. The cast below holds because Send attaches no other
            // kind than a DownloadHandlerBuffer.
            if (Net::DownloadHandler* handler = request->get_downloadHandler())
            {
                gScriptOutcome.text =
                    Scripting::StringToCoreString(static_cast<Net::DownloadHandlerBuffer*>(handler)->get_text().Get()).c_str();
                // The text is copied out first, since get_text raises a NullReferenceException on
                // a disposed handler.
                handler->Dispose();
            }
            request->Dispose();
        }
    }

    // Yields a WWW itself and then copies what the script can read of it into gWWW. The native
    // object is also kept in gNativeWWW, where a test can look at it even if this coroutine is
    // never resumed.
    cv::Coroutine Download(cv::Str url)
    {
        VexraEngine::WWW* www = VexraEngine::WWW::Create(url);
        // The archive test runs this coroutine twice within one test, so the reference from the
        // former run is dropped before the pointer is overwritten. TearDown drops the last one.
        if (gNativeWWW != nullptr)
            gNativeWWW->Release();
        gNativeWWW = static_cast<WWW*>(www->m_Ptr);
        // This reference keeps the native object alive independently of the managed wrapper and of
        // the coroutine, so IsDone and GetError can still be asked after the behaviour has been
        // destroyed.
        gNativeWWW->AddRef();
        co_yield www;
        gWWW.resumed = true;
        // A download without an error gives a null string, not an empty one. It is mapped to ""
        // here so that the test can compare plain strings.
        cv::Str error = www->get_error();
        gWWW.error = error.IsNull() ? "" : Scripting::StringToCoreString(error.Get()).c_str();
        gWWW.byteCount = static_cast<size_t>(www->get_bytes()->Length());
        gWWW.text = Scripting::StringToCoreString(www->get_text().Get()).c_str();
        gWWW.headers = Scripting::StringToCoreString(www->get_responseHeadersString().Get()).c_str();
        gWWW.archive = static_cast<WWW*>(www->m_Ptr)->IsArchiveDetected();
        www->Dispose();
    }

    // The game's road: each download is made, then polled once a frame (or yielded on) until done,
    // then its error, bytes, headers and text are read. A line per download goes to gExchange.
    cv::Coroutine Exchange(cv::Str base)
    {
        using VexraEngine::WWW;
        // Captures base by reference, which stays valid across the yields because a by-value
        // coroutine parameter is copied into the coroutine's frame.
        const auto url = [&](const char* path) { return cv::Concat({base, cv::Str(path)}); };
        // Writes name, error ("-" for null), raw bytes, content type and decoded text, separated
        // by bars. The Latin-1 answer shows why both forms are kept: its last byte is E9 in the
        // raw part and C3 A9 in the decoded one. The WWW is disposed of at the end, so callers
        // must not use it afterwards.
        const auto note = [](const char* what, WWW* www) {
            cv::Str error = www->get_error();
            cv::Array<uint8_t>* bytes = www->get_bytes();
            std::string line = std::string(what) + "|" + (error.IsNull() ? "-" : Utf8Of(error)) + "|" +
                               std::string(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->Length())) +
                               "|" + Utf8Of(WWW::FindHeader(www->ParsedHeaders(), cv::Str("content-type"))) + "|" +
                               Utf8Of(www->DecodedText());
            gExchange.push_back(line);
            gExchangeFrames.push_back(CurrentRequestFrame());
            www->Dispose();
        };
        // The "=" of the charset is written as %3D and the blank as %20, so the server reads the
        // one parameter type as "text/plain; charset=ISO-8859-1" and sends it back as the content
        // type.
        WWW* latin = WWW::Create(url("/charset?type=text/plain;%20charset%3DISO-8859-1"));
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        while (!latin->get_isDone())
            co_yield nullptr;  // polled every frame, as the game's request coroutine does
        note("latin", latin);

        // Yields the WWW where the download before it was polled, so that both ways of waiting are
        // covered.
        WWW* utf8 = WWW::Create(url("/utf8"));
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        co_yield utf8;
        note("utf8", utf8);

        // No decoder goes by this charset name. The lone byte E9 is not valid UTF-8 either, so the
        // expected text ends in the replacement character EF BF BD, while the raw bytes stay as
        // they were sent.
        WWW* unknown = WWW::Create(url("/charset?type=text/plain;%20charset%3Dx-no-such-set"));
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        co_yield unknown;
        note("unknown", unknown);

        VexraEngine::WebForm* form = VexraEngine::WebForm::Create();
        // The value holds a blank and an ampersand on purpose: in the URL-encoded body it has to
        // become "a+b%26c", or the ampersand would split the field in two.
        form->AppendTextField(cv::Str("who"), cv::Str("a b&c"));
        WWW* encoded = WWW::Create(url("/echo"), form);
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        co_yield encoded;
        note("form", encoded);

        auto* file = cv::Array<uint8_t>::New(3);
        std::memcpy(file->Elements(), "BIN", 3);
        // The same form is used again, now with a file added, which changes its encoding to
        // multipart. The field "who" is still in it and this time arrives unescaped, as "a b&c".
        // The first post has been read by now, so changing the form cannot affect it.
        form->AppendFileField(cv::Str("up"), file, cv::Str("up.bin"), cv::Str("application/x-test"));
        WWW* multipart = WWW::Create(url("/echo"), form);
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        co_yield multipart;
        note("multipart", multipart);

        auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
        // The caller's own header decides the content type here; the server echoes
        // "application/json" for these raw bytes.
        headers->set_Item(cv::Str("Content-Type"), cv::Str("application/json"));
        auto* raw = cv::Array<uint8_t>::New(7);
        // Seven bytes are exactly {"k":1}; the terminating zero of the literal is left out.
        std::memcpy(raw->Elements(), "{\"k\":1}", 7);
        WWW* posted = WWW::Create(url("/echo"), raw, headers);
        gExchangeRequestFrames.push_back(CurrentRequestFrame());
        while (!posted->get_isDone())
            co_yield nullptr;
        note("raw", posted);
        // Set after the last note, so a test that sees it true finds all six lines and their
        // frames in place.
        gExchangeDone = true;
    }

    CV_CLASS(Client, VexraEngine::MonoBehaviour);
};
}  // namespace Web

// Stands outside the unnamed namespaces to have external linkage, so that code in another
// translation unit can register the script class with its image.
void RegisterWebRequestTestScripts(cv::Image* image)
{
    cv::RegisterClass<Web::Client>(image);
}

namespace
{
// A clock moved by hand: Frame advances frameCount and the other values stay at zero. It is not
// reset between tests, so frame numbers mean something only relative to one another.
DelayedCallClock gRequestClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadRequestClock()
{
    return gRequestClock;
}
uint32_t CurrentRequestFrame()
{
    return static_cast<uint32_t>(gRequestClock.frameCount);
}

// The server and the job queue are shared by the whole suite, while the host object, the script
// and the outcome globals are set up anew for each test. Requests recorded by an earlier test
// therefore remain until a test calls ClearSeen.
class WebRequestBindingsTest : public BindingsTest
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        InitializeWebRequestModule();
        // Assigned before the routes are added and the server starts, because the handlers capture
        // nothing and reach the recorder through this static pointer.
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        // Answers with the method and body it received, which makes a redirect's effect visible to
        // the script: a POST of "body" comes back as "POST:body" after a 307 but as "GET:" after a
        // 301.
        const auto echo = [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content(request.method + ":" + request.body, "text/plain");
        };
        server.Get("/seen", echo);
        server.Post("/seen", echo);
        server.Get("/sized", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content("sized body", "text/plain");
        });
        server.Get("/unsized", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            // The provider is called repeatedly with the number of bytes sent so far: at offset 0
            // it writes 12 bytes, and at offset 12 it ends the body. The client gets no
            // Content-Length and has to find the end from the chunks.
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write("chunked body", 12);
                else
                    sink.done();
                return true;
            });
        });
        const auto redirect = [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            // The status is taken from the path, so /r307 answers 307. One handler thus serves
            // every redirect row of the table, for GET and POST alike.
            response.status = std::stoi(request.matches[1]);
            response.set_header("Location", "/seen");
        };
        server.Get(R"(/r(\d+))", redirect);
        server.Post(R"(/r(\d+))", redirect);
        server.Get(R"(/loop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.status = 302;
            // Each answer points to the next number, /loop/0 to /loop/1 and so on without end, so
            // only the client's own limit on redirects can stop the chain.
            response.set_header("Location", "/loop/" + std::to_string(std::stoi(request.matches[1]) + 1));
        });
        server.Get("/noloc", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.status = 302;
        });
        server.Get("/badlocation", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.status = 302;
            // The bracket opens an IPv6 host and is never closed, so no valid host can be parsed
            // from this Location.
            response.set_header("Location", "http://[not-a-host/");
        });
        server.Get("/tofile", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.status = 302;
            response.set_header("Location", "file:///etc/hostname");
        });
        // Serves the timeout row, the abort row and the test that destroys the waiting behaviour.
        // The abort row waits for received bytes, so it relies on this route sending some of a
        // body before it stalls.
        s_Server->AddStallRoute("/stall");
        // "caf" and e-acute in ISO-8859-1 under the content type the query names.
        server.Get("/charset", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("caf\xE9", request.get_param_value("type"));
        });
        server.Get("/utf8", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("caf\xC3\xA9", "text/plain; charset=utf-8");
        });
        // What the server read of a POST: its content type and the body or the form's parts.
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // Nineteen characters are just "multipart/form-data", which cuts off the boundary that
            // differs between requests. The same cut turns the URL-encoded type into
            // "application/x-www-f", and "application/json" fits whole.
            std::string seen = request.get_header_value("Content-Type").substr(0, 19) + ":";
            if (request.is_multipart_form_data())
                for (const auto& [name, file] : request.files)
                    seen += name + "=" + file.content + "(" + file.filename + ");";
            else
                seen += request.body;
            response.set_content(seen, "text/plain; charset=us-ascii");
        });
        server.Get("/megabyte", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("X-Served-By", "loopback");
            response.set_content(std::string(1 << 20, 'm'), "application/octet-stream");
        });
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
        // Made only if there is none yet and then kept for later tests, which is why TearDown
        // clears its pending calls and does not destroy it.
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        // Delayed calls now take their time from gRequestClock, so nothing moves on unless a test
        // calls Frame.
        SetDelayedCallClockSource(&ReadRequestClock);
        GameObject* host = MakeGameObject("WebHost");
        m_Native = Object::Produce<MonoBehaviour>();
        m_Native->Reset();
        host->AddComponentInternal(m_Native);
        m_Native->SetScriptClass(Web::Client::StaticClass());
        // m_Native is the engine component that runs the coroutines, and m_Script is its managed
        // object, whose methods create them. The instance is fetched after the script class has
        // been set, which is what makes the cast to Client valid.
        m_Script = static_cast<Web::Client*>(m_Native->GetInstance());
        // These globals outlive a test, so each test begins with empty results and cleared flags.
        gScriptOutcome = ScriptOutcome();
        gWWW = WWWOutcome();
        gInFlight = nullptr;
        gExchange.clear();
        gExchangeFrames.clear();
        gExchangeRequestFrames.clear();
        gExchangeDone = false;
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        if (gNativeWWW != nullptr)
            gNativeWWW->Release();
        // Without this the next Download, or the next TearDown, would release the same reference a
        // second time.
        gNativeWWW = nullptr;
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
    }

    // One frame's share: the job stage (main-thread work of the background jobs), then the
    // delayed calls.
    static void Frame()
    {
        // The count goes up first, so whatever runs in this frame already sees its number.
        // Main-thread jobs come before the delayed calls, which can then act in the same frame on
        // what those jobs have finished.
        gRequestClock.frameCount += 1;
        GetBackgroundWorker()->ExecuteMainThreadJobs();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    template <class Done>
    static void FramesUntil(Done done)
    {
        // The deadline turns a hang into a failed check. Nothing is returned to tell success from
        // a timeout, so callers test the condition again themselves. If it already holds on entry,
        // no frame is run at all.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            // Gives the server and background threads time to work between frames instead of
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Starts Send for one case and runs frames until it has resumed. The caller must clear
    // gScriptOutcome between cases, or the wait would end on the flag of the case before.
    void Run(const RequestCase& c)
    {
        gCase = &c;
        m_Native->StartCoroutine(cv::ObjectOf(m_Script->Send().AsEnumerator()), nullptr, nullptr);
        if (c.abortInFlight)
        {
            // The null test comes first because the pointer is not set until Send has sent its
            // request. Waiting for received bytes ensures the abort hits a transfer that is really
            // under way.
            FramesUntil([] { return gInFlight != nullptr && gInFlight->GetDownloadHandler()->GetBytesReceived() != 0; });
            gInFlight->Abort();
        }
        FramesUntil([] { return gScriptOutcome.resumed; });
        EXPECT_TRUE(gScriptOutcome.resumed) << c.name;
    }

    static LoopbackServer* s_Server;
    MonoBehaviour* m_Native = nullptr;
    Web::Client* m_Script = nullptr;
};
LoopbackServer* WebRequestBindingsTest::s_Server = nullptr;
}  // namespace

TEST_F(WebRequestBindingsTest, RequestsThroughTheScriptingInterface)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x";
    // The exact text expected in the log. It names the redirect's target, so it is built from the
    // server's address at run time.
    const std::string redirectWarning = "Redirect to " + s_Server->Url("/seen") + " expects a GET, but DownloadHandler is not set";
    const struct
    {
        RequestCase request;
        // Error 0 goes with state 3 in every row and any other error with state 4; the loop
        // derives the expected isError from the state instead of listing it.
        int32_t error;
        int32_t state;
        // When the client gives up on an answer it did receive, as with too many redirects or no
        // Location, the server's 302 is kept. The rows for a file target, a timeout, a refused
        // port, an unknown name and an abort expect negative numbers.
        int64_t responseCode;
        const char* text;            // the body the script read
        const char* seenMethod;      // what the server saw last (null: nothing checked)
        const char* seenBody;
        // Null means the type is not compared. The default row shows that a raw upload without a
        // type of its own is sent as "application/octet-stream".
        const char* seenContentType;
        // True only for the 302 row, the one case without a download handler. The 301 and 303 rows
        // also turn into a GET but have a handler, so the same message must be absent there.
        bool warning;                // the redirect's GET warning
    } cases[] = {
        {{"GET with a length", s_Server->Url("/sized"), "GET", nullptr, true, nullptr, 0, false}, 0, 3, 200, "sized body", "GET", "", nullptr, false},
        {{"GET without a length", s_Server->Url("/unsized"), "GET", nullptr, true, nullptr, 0, false}, 0, 3, 200, "chunked body", "GET", "", nullptr, false},
        {{"POST, default type", s_Server->Url("/seen"), "POST", "raw", true, nullptr, 0, false}, 0, 3, 200, "POST:raw", "POST", "raw", "application/octet-stream", false},
        {{"POST, own type", s_Server->Url("/seen"), "POST", "{}", true, "application/json", 0, false}, 0, 3, 200, "POST:{}", "POST", "{}", "application/json", false},
        {{"302 after POST", s_Server->Url("/r302"), "POST", "body", false, nullptr, 0, false}, 0, 3, 200, "", "GET", "", nullptr, true},
        {{"301 after POST", s_Server->Url("/r301"), "POST", "body", true, nullptr, 0, false}, 0, 3, 200, "GET:", "GET", "", nullptr, false},
        {{"303 after POST", s_Server->Url("/r303"), "POST", "body", true, nullptr, 0, false}, 0, 3, 200, "GET:", "GET", "", nullptr, false},
        {{"307 after POST", s_Server->Url("/r307"), "POST", "body", true, nullptr, 0, false}, 0, 3, 200, "POST:body", "POST", "body", nullptr, false},
        {{"308 after POST", s_Server->Url("/r308"), "POST", "body", true, nullptr, 0, false}, 0, 3, 200, "POST:body", "POST", "body", nullptr, false},
        {{"the 33rd redirect", s_Server->Url("/loop/0"), "GET", nullptr, true, nullptr, 0, false}, 18, 4, 302, "", "GET", "", nullptr, false},
        {{"no Location", s_Server->Url("/noloc"), "GET", nullptr, true, nullptr, 0, false}, 30, 4, 302, "", "GET", "", nullptr, false},
        {{"a redirect to a file", s_Server->Url("/tofile"), "GET", nullptr, true, nullptr, 0, false}, 4, 4, -1, "", nullptr, nullptr, nullptr, false},
        {{"a stall", s_Server->Url("/stall"), "GET", nullptr, true, nullptr, 1000, false}, 14, 4, -1001, "", nullptr, nullptr, nullptr, false},
        {{"a refused port", refused, "GET", nullptr, true, nullptr, 0, false}, 8, 4, -1004, "", nullptr, nullptr, nullptr, false},
        {{"a name that does not resolve", "http://no-such-host.invalid/x", "GET", nullptr, true, nullptr, 0, false}, 7, 4, -1003, "", nullptr, nullptr, nullptr, false},
        {{"abort in flight", s_Server->Url("/stall"), "GET", nullptr, true, nullptr, 0, true}, 17, 4, -999, "", nullptr, nullptr, nullptr, false},
    };
    for (const auto& c : cases)
    {
        // Done for every row, so that seen.back() is the last request of this row and, after a
        // redirect, the one that reached the target.
        s_Server->ClearSeen();
        gScriptOutcome = ScriptOutcome();
        LogCapture log;
        Run(c.request);
        EXPECT_EQ(c.error, gScriptOutcome.error) << c.request.name;
        EXPECT_EQ(c.state, gScriptOutcome.state) << c.request.name;
        EXPECT_EQ(c.state == 4, gScriptOutcome.isError) << c.request.name;
        EXPECT_EQ(c.responseCode, gScriptOutcome.responseCode) << c.request.name;
        EXPECT_EQ(c.text, gScriptOutcome.text) << c.request.name;
        EXPECT_EQ(c.warning ? 1u : 0u, log.CountOf(redirectWarning)) << c.request.name;
        const std::vector<SeenRequest> seen = s_Server->Seen();
        // Checks every recorded request and not just the last, so the version header must also be
        // present on the request that follows a redirect.
        for (const SeenRequest& request : seen)
            EXPECT_EQ(GetEngineVersionString(), request.Header("X-Vexra-Version")) << c.request.name << " " << request.path;
        if (c.seenMethod != nullptr)
        {
            // Guards the calls to back() below, which are undefined on an empty vector.
            ASSERT_FALSE(seen.empty()) << c.request.name;
            EXPECT_EQ(c.seenMethod, seen.back().method) << c.request.name;
            EXPECT_EQ(c.seenBody, seen.back().body) << c.request.name;
            if (c.seenContentType != nullptr)
            {
                EXPECT_EQ(c.seenContentType, seen.back().Header("Content-Type")) << c.request.name;
            }
        }
    }
}

TEST_F(WebRequestBindingsTest, ALocationTheResolverRefusesIsLoggedAndEndsAsAMalformedUrl)
{
    LogCapture log;
    const RequestCase request = {"bad Location", s_Server->Url("/badlocation"), "GET", nullptr, true, nullptr, 0, false};
    Run(request);
    EXPECT_EQ(kWebErrorMalformedUrl, gScriptOutcome.error);
    EXPECT_EQ(kWebRequestDoneWithError, gScriptOutcome.state);
    size_t prefixed = 0;
    for (const CapturedMessage& message : log.Messages())
        prefixed += message.message.rfind("VexraWebRequest redirect failed: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1u, prefixed);
}

// The engine assembly has the resolver but no script-written download handler methods: those
// entries stay empty; a forgotten record is built again with the same resolver.
TEST_F(WebRequestBindingsTest, TheScriptMethodRecordHoldsTheResolverAndIsBuiltAgainAfterItsCleanup)
{
    const WebRequestScriptingMethods& methods = GetWebRequestScriptingMethods();
    // Copied out of the record because methods is a reference to shared storage: after the cleanup
    // the same reference reads null, and the copy is what the rebuilt record is compared with.
    const ScriptingMethodPtr resolver = methods.redirectTo;
    ASSERT_NE(nullptr, resolver);
    EXPECT_EQ(nullptr, methods.receiveData);
    EXPECT_EQ(nullptr, methods.getProgress);
    EXPECT_EQ(nullptr, methods.completeContent);
    EXPECT_EQ(nullptr, methods.receiveContentLength);
    CleanupWebRequestScriptingMethods();
    EXPECT_EQ(nullptr, methods.redirectTo);
    EXPECT_EQ(resolver, GetWebRequestScriptingMethods().redirectTo);
}

TEST_F(WebRequestBindingsTest, BeginningTwiceAndChangingASentRequestRaise)
{
    Net::VexraWebRequest* request = Net::VexraWebRequest::Get(cv::Str(s_Server->Url("/sized").c_str()));
    // The request is marked as sent by this call, not by its completion, so the calls below must
    // raise even though no frame has run yet.
    Net::VexraWebRequestAsyncOperation* operation = request->SendWebRequest();
    ASSERT_NE(nullptr, operation);
    EXPECT_MANAGED_THROW(request->SendWebRequest(), System::InvalidOperationException,
                         "VexraWebRequest has already been sent; cannot begin sending the request again");
    EXPECT_MANAGED_THROW(request->set_url(cv::Str("http://127.0.0.1/")), System::InvalidOperationException,
                         "VexraWebRequest has already been sent and its URL cannot be altered");
    EXPECT_MANAGED_THROW(request->set_method(cv::Str("PUT")), System::InvalidOperationException,
                         "VexraWebRequest has already been sent and its request method can no longer be altered");
    EXPECT_MANAGED_THROW(request->set_downloadHandler(nullptr), System::InvalidOperationException,
                         "VexraWebRequest has already been sent; cannot modify the download handler");
    EXPECT_MANAGED_THROW(request->set_uploadHandler(nullptr), System::InvalidOperationException,
                         "VexraWebRequest has already been sent; cannot modify the upload handler");
    FramesUntil([&] { return operation->get_isDone(); });
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(1.0f, operation->get_progress());
    // Get attaches no download handler, and the refused setters above must not have changed that.
    EXPECT_EQ(nullptr, request->get_downloadHandler());
    request->Dispose();
    request->Dispose();   // a second time does nothing
    EXPECT_MANAGED_THROW(request->get_isError(), System::NullReferenceException, "VexraWebRequest has already been destroyed");
    operation->InternalDestroy();

    Net::DownloadHandlerBuffer* handler = Net::DownloadHandlerBuffer::Create();
    // A handler that never took part in a request gives an empty array and an empty string, not
    // null.
    EXPECT_EQ(0, handler->get_data()->Length());
    EXPECT_TRUE(handler->get_text() == cv::Str(""));
    handler->Dispose();
    EXPECT_MANAGED_THROW(handler->get_text(), System::NullReferenceException, "DownloadHandlerBuffer has already been destroyed");
}

TEST_F(WebRequestBindingsTest, AScriptsWWWDownloadsAMegabyteWithItsHeaders)
{
    s_Server->ClearSeen();
    m_Native->StartCoroutine(cv::ObjectOf(m_Script->Download(cv::Str(s_Server->Url("/megabyte").c_str())).AsEnumerator()),
                             nullptr, nullptr);
    FramesUntil([] { return gWWW.resumed; });
    ASSERT_TRUE(gWWW.resumed);
    EXPECT_EQ("", gWWW.error);
    EXPECT_EQ(size_t(1) << 20, gWWW.byteCount);
    EXPECT_EQ(std::string(1 << 20, 'm'), gWWW.text);
    EXPECT_NE(std::string::npos, gWWW.headers.find("X-Served-By: loopback\r\n")) << gWWW.headers;
    EXPECT_FALSE(gWWW.archive);
    // Exactly one request may reach the server for one WWW; this also makes the index 0 below
    // valid.
    ASSERT_EQ(1u, s_Server->Seen().size());
    EXPECT_EQ(GetEngineVersionString(), s_Server->Seen()[0].Header("X-Vexra-Version"));
}

TEST_F(WebRequestBindingsTest, TheArchiveTestWaitsForTheSignatureAcrossSmallFirstChunks)
{
    // An archive as the project's writer makes it.
    const std::string path = testing::TempDir() + "web-archive-fixture-" + std::to_string(getpid()) + ".vexra";
    // The writer needs a file system. One is created only if none exists, and only that one is
    // destroyed again, so a file system set up elsewhere is left alone.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    {
        // The inner scope destroys the writer before the file system may be taken down.
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), 0));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionNone, 0, 131072));
        ASSERT_TRUE(writer.AddData("payload", 7));
        ASSERT_TRUE(writer.EndBlock(true));
        ASSERT_TRUE(writer.AddNode("node", 4, 0, 7));
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Finish(&crc));
    }
    if (ownFileSystem)
        DestroyFileSystem();
    std::ifstream file(path, std::ios::binary);
    const std::string archive((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // The small pieces cover the first 15 bytes, so the archive has to be longer for a rest to
    // remain.
    ASSERT_GT(archive.size(), 16u);

    const struct
    {
        std::string body;
        bool archive;
    } cases[] = {{archive, true}, {"plain text, no archive at all", false}};
    for (const auto& c : cases)
    {
        // Declared before the peer, whose callback holds it by reference, so it is destroyed after
        // the peer.
        const std::string body = c.body;
        RawPeer peer([&body](const RawPeer::Send& send) {
            send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
            // Three-byte pieces first, each on its own: the first blocks are shorter than any signature.
            size_t at = 0;
            // Sends offsets 0, 3, 6, 9 and 12, then everything from 15 on in one piece. Both
            // bodies are longer than 15 bytes, so the final substr starts inside them; a position
            // past the end would throw.
            for (; at < 15 && at < body.size(); at += 3)
            {
                send(body.substr(at, 3));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            send(body.substr(at));
        });
        gWWW = WWWOutcome();
        m_Native->StartCoroutine(cv::ObjectOf(m_Script->Download(cv::Str(peer.Url("/a").c_str())).AsEnumerator()), nullptr,
                                 nullptr);
        FramesUntil([] { return gWWW.resumed; });
        ASSERT_TRUE(gWWW.resumed);
        EXPECT_EQ(c.archive, gWWW.archive) << c.body.substr(0, 12);
        EXPECT_EQ(c.body.size(), gWWW.byteCount);
    }
}

TEST_F(WebRequestBindingsTest, AScriptsCoroutineGetsAndPostsThroughWWWAndReadsEachAnswerOnceItIsDone)
{
    LogCapture log;
    // Taken before the coroutine starts, as the lower bound for the first request's frame, since
    // earlier tests have already advanced the clock.
    const uint32_t start = CurrentRequestFrame();
    m_Native->StartCoroutine(cv::ObjectOf(m_Script->Exchange(cv::Str(s_Server->Url("").c_str())).AsEnumerator()), nullptr,
                             nullptr);
    FramesUntil([] { return gExchangeDone; });
    ASSERT_TRUE(gExchangeDone) << gExchange.size() << " downloads read";
    const std::vector<std::string> expected = {
        "latin|-|caf\xE9|text/plain; charset=ISO-8859-1|caf\xC3\xA9",
        "utf8|-|caf\xC3\xA9|text/plain; charset=utf-8|caf\xC3\xA9",
        "unknown|-|caf\xE9|text/plain; charset=x-no-such-set|caf\xEF\xBF\xBD",
        "form|-|application/x-www-f:who=a+b%26c|text/plain; charset=us-ascii|application/x-www-f:who=a+b%26c",
        "multipart|-|multipart/form-data:up=BIN(up.bin);who=a b&c();|text/plain; charset=us-ascii|"
        "multipart/form-data:up=BIN(up.bin);who=a b&c();",
        "raw|-|application/json:{\"k\":1}|text/plain; charset=us-ascii|application/json:{\"k\":1}",
    };
    EXPECT_EQ(gExchange, expected);
    // Each answer is read once its download is done: in the frame its request was made in at the
    // earliest (a download that finished before its coroutine yielded on it goes on at once), and
    // the answers in the order of their requests.
    ASSERT_EQ(gExchangeFrames.size(), expected.size());
    ASSERT_EQ(gExchangeRequestFrames.size(), expected.size());
    // Carries the frame of the last answer forward, so each request must be made no earlier than
    // the previous answer was read. Equal frames are allowed throughout.
    uint32_t previous = start;
    for (size_t i = 0; i < gExchangeFrames.size(); ++i)
    {
        EXPECT_GE(gExchangeRequestFrames[i], previous) << expected[i];
        EXPECT_GE(gExchangeFrames[i], gExchangeRequestFrames[i]) << expected[i];
        previous = gExchangeFrames[i];
    }
    size_t charsetLogs = 0;
    for (const CapturedMessage& message : log.Messages())
        charsetLogs += message.message.find("x-no-such-set") != std::string::npos;
    EXPECT_EQ(charsetLogs, 1u) << log.Console();
}

TEST_F(WebRequestBindingsTest, ACoroutineWaitingForAWWWWhoseBehaviourGoesFirstIsNotResumedAndTheDownloadStops)
{
    // Other tests use the stall route too; without clearing, their recorded requests would end the
    // wait below before this download had reached the server.
    s_Server->ClearSeen();
    m_Native->StartCoroutine(cv::ObjectOf(m_Script->Download(cv::Str(s_Server->Url("/stall").c_str())).AsEnumerator()),
                             nullptr, nullptr);
    FramesUntil([] { return !s_Server->Seen().empty(); });
    GameObject* host = m_Native->GetGameObjectPtr();
    // The test destroys the host itself, so its id is taken off the fixture's list of objects
    // made. From the destruction on, m_Native must not be used.
    m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), host->GetInstanceID()), m_Made.end());
    DestroyObject(host);
    FramesUntil([] { return gNativeWWW->IsDone(); });
    // A few more frames after the download has ended, so that a resume that was wrongly still
    // pending would have a chance to run and show up in gWWW.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(gWWW.resumed);
    // Asserted again because FramesUntil also returns when its deadline passes.
    ASSERT_TRUE(gNativeWWW->IsDone());
    EXPECT_STREQ("Request aborted", gNativeWWW->GetError());
}
