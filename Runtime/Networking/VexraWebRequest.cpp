/*
 * Runs web requests from start to completion over the platform's connection, following redirects
 * itself. Each request keeps a small stack of steps: prepare, send, evaluate the answer, finish. A
 * runner pops and executes them, pausing while the network or the main thread has work to do, and
 * whichever thread ends that wait resumes it. The transport turns connection reports into status,
 * error and handler calls, with the first failure deciding the outcome. Reference counts keep a
 * request alive while its steps are pending, and a global list of live requests lets module
 * shutdown abort those in flight.
 */
#include "Runtime/Networking/VexraWebRequest.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

// --- The transport ------------------------------------------------------------------------------

namespace
{
// These five functions forward the connection's C-style reports to the transport given as user
// data in Send. The transport must therefore outlive its connection, which its destructor ensures
// by destroying the connection first.
void OnConnectionError(void* udata, int64_t code, const char* text)
{
    static_cast<TransportiPhone*>(udata)->ReportError(code, text);
}
void OnConnectionResponse(void* udata, int64_t status, uint64_t estimate, const char* headerText)
{
    static_cast<TransportiPhone*>(udata)->OnResponse(status, estimate, headerText);
}
bool OnConnectionData(void* udata, const void* bytes, int32_t length, uint64_t estimate)
{
    return static_cast<TransportiPhone*>(udata)->ReceiveData(bytes, length, estimate);
}
void OnConnectionUpload(void* udata, uint64_t total)
{
    static_cast<TransportiPhone*>(udata)->ReportUploadProgress(total);
}
void OnConnectionFinish(void* udata)
{
    static_cast<TransportiPhone*>(udata)->Finish();
}
constexpr WWWConnectionCallbacks kTransportCallbacks = {&OnConnectionError, &OnConnectionResponse, &OnConnectionData,
                                                        &OnConnectionUpload, &OnConnectionFinish};

// Indexed directly by the method number, so the order must match the method constants below
// kWebRequestCustom.
const char* const kMethodTexts[] = {"GET", "POST", "PUT", "HEAD"};
}  // namespace

TransportiPhone::~TransportiPhone()
{
    Cleanup();
}

int32_t TransportiPhone::CheckURL(const char* url)
{
    const int64_t check = WWWCheckURL(url);
    return check == 0 ? 0 : ErrorCodeForPlatformCode(check);
}

// Translates platform codes to the engine's web error codes. Several causes can share one result:
// kWWWErrorTimedOut and -72007 both give 14. A code not listed becomes 2, so a failure can never
// turn into 0, which means no error.
int32_t TransportiPhone::ErrorCodeForPlatformCode(int64_t code)
{
    switch (code)
    {
        case 300: return 20;
        case 301:
        case 302:
        case 304: return 2;
        case 303: return 32;
        case 305: return 5;
        case 306: return 6;
        case kWWWErrorCancelled: return 17;
        case kWWWErrorBadURL: return 5;
        case kWWWErrorTimedOut: return 14;
        case kWWWErrorUnsupportedURL: return 4;
        case kWWWErrorCannotFindHost: return 7;
        case kWWWErrorCannotConnectToHost: return 8;
        case -1007: return 18;
        case -1009: return 38;
        case -1010: return 30;
        case kWWWErrorBadServerResponse: return 22;
        case -1015:
        case -1016: return 26;
        case -1102: return 12;
        case -1200: return 16;
        case -1201:
        case -1202:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return 23;
        case -3003: return 11;
        case -72007: return 14;
        case 122: return 27;
        default: return 2;
    }
}

// Succeeds only while the code is still 0, and returns whether this call recorded the outcome.
// ReportError uses the answer to decide whether its text belongs to the failure that counts.
bool TransportiPhone::SetError(int32_t code)
{
    // The first failure decides: a cancel that follows a time-out or a refused block keeps it.
    int32_t expected = 0;
    return m_ErrorCode.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
}

void TransportiPhone::SetErrorMessage(const char* text)
{
    Mutex::AutoLock lock(m_MessageMutex);
    m_ErrorMessage = text != nullptr ? text : "";
}

// Returns a copy made under the mutex, because a report on another thread may replace the text at
// the same moment.
core::string TransportiPhone::GetErrorMessage() const
{
    Mutex::AutoLock lock(m_MessageMutex);
    return m_ErrorMessage;
}

// The custom text counts only for kWebRequestCustom; numbers outside the known range give
// "unknown" instead of reading past the table.
const char* TransportiPhone::MethodText(int32_t method, const char* customMethod)
{
    if (method >= 0 && method < kWebRequestCustom)
        return kMethodTexts[method];
    if (method == kWebRequestCustom)
        return customMethod != nullptr ? customMethod : "";
    return "unknown";
}

// Rounds up so that the platform's limit is never shorter than the requested one: 2000 ms gives 2
// and 1500 ms gives 1 + 1 = 2. Zero means no limit and becomes the largest 64-bit value.
uint64_t TransportiPhone::PlatformTimeoutSeconds(uint64_t timeoutMilliseconds)
{
    if (timeoutMilliseconds == 0)
        return ~0ull;
    return timeoutMilliseconds / 1000 + (timeoutMilliseconds % 1000 != 0 ? 1 : 0);
}

void TransportiPhone::DestroyConnection()
{
    // Taken under the mutex (an abort then no longer sees it), freed outside it: the free waits
    // for a report still running, whose thread may want this mutex or the request's.
    WWWConnection* connection = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        connection = m_Connection;
        m_Connection = nullptr;
    }
    if (connection != nullptr)
        WWWDestroyConnection(connection);
}

// Starts one exchange, a single hop of a redirect chain. True means the connection was started and
// its reports will follow. On false the end function is not called, so the caller has to carry on
// by itself and read the error from GetFinalStatus.
bool TransportiPhone::Send(uint64_t timeoutMilliseconds, const char* url, int32_t method, const char* customMethod,
                           const HeaderMap& headers, UploadHandler* upload, DownloadHandler* download,
                           WebResponse* response, EndFunc ended, void* userData)
{
    // The previous hop's connection must be gone before the fields below are reset, or one of its
    // late reports could write into the new exchange.
    DestroyConnection();
    if (IsAborted())
        return FailBeforeSending(kWebErrorAborted);
    // -1 stands for "no response head yet"; Finish tests for it to recognise an exchange that
    // ended without an answer.
    m_Status.store(-1, std::memory_order_release);
    m_ErrorCode.store(0, std::memory_order_release);
    m_HttpError.store(0, std::memory_order_release);
    m_StatusFromFailure.store(false, std::memory_order_release);
    SetErrorMessage(nullptr);
    m_Ended.store(false, std::memory_order_release);
    const int32_t urlCheck = CheckURL(url);
    if (urlCheck != 0)
        return FailBeforeSending(urlCheck);
    m_StartTime = GetTimeSinceStartup();
    // Kept in seconds for TimedOut, which compares it with the time since this send: 1500 ms is
    // stored as 1.5.
    m_Timeout = static_cast<double>(timeoutMilliseconds) / 1000.0;
    m_Upload = upload;
    m_Download = download;
    m_Response = response;
    // Lets the transport's Finish complete the body itself, but only for a request that has a
    // download handler and no time limit.
    m_CompleteOnFinish = download != nullptr && timeoutMilliseconds == 0;

    std::vector<core::string> values;
    std::vector<WWWHeaderField> fields;
    // The reservation is needed for correctness: fields holds pointers into the strings in values,
    // and a reallocation while the loop runs could move those strings and leave the pointers
    // dangling.
    values.reserve(headers.size());
    fields.reserve(headers.size());
    for (const auto& header : headers)
    {
        values.push_back(HeaderHelper::UnfoldHeaderValue(header.second));
        fields.push_back({header.first.c_str(), values.back().c_str()});
    }
    const char* methodText = MethodText(method, customMethod);

    std::vector<uint8_t> body;
    if (upload != nullptr)
    {
        const uint64_t remaining = upload->GetRemaining();
        // The connection takes the body length as 32 bits, so a larger body is refused here
        // instead of being truncated by the cast below.
        if (remaining > 0xFFFFFFFFull)
            return FailBeforeSending(kWebErrorOutOfMemory);
        body.resize(static_cast<size_t>(remaining));
        size_t filled = 0;
        while (filled < body.size())
        {
            const size_t read = upload->Read(body.data() + filled, 1, body.size() - filled);
            // kNoData is a marker and not a byte count, so it must be caught before it is added to
            // filled.
            if (read == UploadHandler::kNoData)
                return FailBeforeSending(kWebErrorAborted);
            if (read == 0)
                break;
            filled += read;
        }
        // The handler may deliver less than it announced; the body is then cut to what was
        // actually read, so no zero padding is sent.
        body.resize(filled);
    }

    WWWConnection* connection =
        WWWCreateConnection(url, methodText, fields.data(), static_cast<int32_t>(fields.size()), &kTransportCallbacks, this);
    m_EndFunc = ended;
    m_EndData = userData;
    // Two sides meet at the end: the connection's last report and the code that called Send. The
    // count is set before the start because a fast connection can reach Finish before Send has
    // returned.
    m_EndParties.store(2, std::memory_order_release);
    // The start happens under the mutex, so that an abort either comes first (nothing starts and
    // no report will come) or cancels a started connection (which then ends with its reports).
    Mutex::AutoLock lock(m_Mutex);
    m_Connection = connection;
    if (IsAborted())
    {
        WWWCancelConnection(connection);   // never started: done at once
        return FailBeforeSending(kWebErrorAborted);
    }
    // The reports and the steps after the end (see WebRequestSteps) never wait, so a small
    // response is finished on the connection's I/O thread without waking another thread.
    WWWAllowReportsOnIOThread(connection);
    const uint64_t seconds = PlatformTimeoutSeconds(timeoutMilliseconds);
    WWWStartConnection(connection, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()),
                       kWWWManualRedirectReturning, seconds);
    return true;
}

// Marks the exchange as ended, so that GetFinalStatus returns the code at once instead of waiting
// for a connection that never started. An error recorded earlier is kept.
bool TransportiPhone::FailBeforeSending(int32_t code)
{
    SetError(code);
    m_Ended.store(true, std::memory_order_release);
    return false;
}

// Waits only while the exchange is still running. The ended flag has to be tested first because
// the steps call this from inside the connection's last report, where waiting for the connection
// would mean waiting for itself.
int32_t TransportiPhone::GetFinalStatus()
{
    if (m_Ended.load(std::memory_order_acquire))
        return m_ErrorCode.load(std::memory_order_acquire);
    Mutex::AutoLock lock(m_Mutex);
    if (m_Connection != nullptr)
        WWWWaitForConnection(m_Connection);
    return m_ErrorCode.load(std::memory_order_acquire);
}

void TransportiPhone::Cleanup()
{
    DestroyConnection();
}

// Also works with no connection: the flag stays set, and a Send that comes later fails before it
// starts anything.
void TransportiPhone::Abort()
{
    // The outcome first: the cancel's own failure report then finds it taken and leaves no text.
    SetError(kWebErrorAborted);
    Mutex::AutoLock lock(m_Mutex);
    m_Aborted.store(true, std::memory_order_release);
    if (m_Connection != nullptr)
        WWWCancelConnection(m_Connection);
}

// Measures the whole time since Send, not the gap between blocks, so a slow but steady transfer
// ends too. It is checked as data or upload progress arrives; a silent connection is left to the
// platform's own limit passed in Send. A limit of 0 disables the check.
bool TransportiPhone::TimedOut()
{
    if (m_Timeout <= 0.0 || GetTimeSinceStartup() - m_StartTime < m_Timeout)
        return false;
    // The outcome first: whoever the cancel wakes reads 14, not the cancel's 17.
    ReportError(kWWWErrorTimedOut, "The connection timed out.");
    Mutex::AutoLock lock(m_Mutex);
    m_Aborted.store(true, std::memory_order_release);
    if (m_Connection != nullptr)
        WWWCancelConnection(m_Connection);
    return true;
}

// Takes two kinds of failure. An HTTP verdict such as 404 sets m_HttpError and the text but leaves
// m_ErrorCode at 0; everything else goes through the platform code table and becomes the
// exchange's outcome.
void TransportiPhone::ReportError(int64_t code, const char* text)
{
    // An HTTP status of 400 and above is the answer's own verdict: the transport's code becomes 2
    // with the status text, while the transfer itself went well (GetFinalStatus stays 0) and the
    // answer's body is still delivered.
    if (code >= 100 && code <= 599)
    {
        int32_t none = 0;
        if (m_ErrorCode.load(std::memory_order_acquire) == 0 &&
            m_HttpError.compare_exchange_strong(none, kWebErrorUnknown, std::memory_order_acq_rel))
            SetErrorMessage(text);
        return;
    }
    // The first failure decides its code, text and status: the cancel that follows a time-out
    // reports its own code too, which must not replace the time-out's -1001.
    const bool first = SetError(ErrorCodeForPlatformCode(code));
    // After an Abort the outcome is already set but no failure has supplied a status. The cancel's
    // report may then fill in the status once, without its text; further reports stop here.
    if (!first && m_StatusFromFailure.exchange(true, std::memory_order_acq_rel))
        return;
    m_StatusFromFailure.store(true, std::memory_order_release);
    m_Status.store(code, std::memory_order_release);
    if (m_Response != nullptr)
        m_Response->status.SetResponseCode(code);
    if (first && text != nullptr)
        SetErrorMessage(text);
}

// Headers are parsed before the download handler is told of them, so they are complete when it
// reacts. The length of a redirect's body is not announced, since ReceiveData discards that body.
void TransportiPhone::OnResponse(int64_t status, uint64_t estimatedLength, const char* headerText)
{
    m_Status.store(status, std::memory_order_release);
    if (m_Response != nullptr)
    {
        m_Response->status.SetResponseCode(status);
        if (headerText != nullptr)
            HeaderHelper::ParseHeaders(m_Response->headers, headerText);
    }
    if (m_Download != nullptr)
    {
        if (headerText != nullptr)
            m_Download->SetHeadersReceived();
        if (estimatedLength != 0 && !StatusHelper::IsRedirectCode(status))
            m_Download->ReceiveContentLength(estimatedLength);
    }
}

// False is returned for an abort, a time-out or a block the handler did not take in full. Blocks
// nobody wants, such as a redirect's body or data without a handler, count as accepted so that the
// transfer can run to its normal end.
bool TransportiPhone::ReceiveData(const void* bytes, int32_t length, uint64_t estimatedLength)
{
    if (IsAborted())
        return false;
    if (TimedOut())
        return false;
    if (StatusHelper::IsRedirectCode(GetResponseCode()) || m_Download == nullptr || length <= 0)
        return true;
    // The estimate is passed on before the bytes, so the handler knows the expected length when it
    // stores the block.
    if (estimatedLength != 0)
        m_Download->ReceiveContentLength(estimatedLength);
    if (m_Download->ReceiveData(bytes, static_cast<size_t>(length)) < static_cast<size_t>(length))
    {
        SetError(kWebErrorOutOfMemory);
        return false;
    }
    return true;
}

void TransportiPhone::ReportUploadProgress(uint64_t totalBytesWritten)
{
    if (TimedOut())
        return;
    if (m_Upload != nullptr)
        m_Upload->OnBytesWritten(totalBytesWritten);
}

// The connection's last report. The order matters: settle the outcome, complete the body, publish
// the ended flag, and only then hand over to the step program.
void TransportiPhone::Finish()
{
    // A connection closed before a whole response head came ends with no failure from the
    // connection: without a head nothing was answered, and the exchange fails as unreadable.
    if (!IsAborted() && m_ErrorCode.load(std::memory_order_acquire) == 0 && GetResponseCode() == -1)
        ReportError(kWWWErrorBadServerResponse, "The server's response could not be read.");
    // Only a final, successful response completes the body here; a redirect hop leaves it open.
    if (m_CompleteOnFinish && m_Download != nullptr && m_ErrorCode.load(std::memory_order_acquire) == 0 &&
        !StatusHelper::IsRedirectCode(GetResponseCode()))
    {
        m_CompleteOnFinish = false;
        m_Download->CompleteContent();
    }
    // The transport is done with the handler here; clearing the pointer keeps it from using a
    // handler that the request may release.
    m_Download = nullptr;
    if (IsAborted())
        SetError(kWebErrorAborted);
    // Set before the end function runs, because the steps resumed by it ask GetFinalStatus for the
    // result and must not wait.
    m_Ended.store(true, std::memory_order_release);
    // Copied to locals because the fetch_sub below may let the other side continue, and it can
    // reuse or free this object immediately.
    const EndFunc ended = m_EndFunc;
    void* const userData = m_EndData;
    // Last: the end function may free this record (a destroy from inside a callback is allowed).
    if (m_EndParties.fetch_sub(1, std::memory_order_acq_rel) == 1 && ended != nullptr)
        ended(userData);
}

// --- The module and the live-request registry ---------------------------------------------------

namespace
{
std::atomic<bool> g_ModuleInitialized{false};
// Bodies up to this size are copied for the connection on the thread that begins the request.
constexpr uint64_t kCallerThreadBodyBytes = 64 * 1024;
// Set while the background worker runs a request's steps (the one thread where they may wait).
thread_local bool t_RunningOnWorker = false;

// Doubly linked through the requests themselves, so linking and unlinking need no allocation and
// no search. The mutex guards the links, both ends and the count.
struct LiveRequests
{
    Mutex mutex;
    VexraWebRequest* first = nullptr;
    VexraWebRequest* last = nullptr;
    int32_t count = 0;
};
LiveRequests& GetLiveRequests()
{
    // Never destroyed: a request can be freed after static destruction has begun (a finalizer run
    // by the managed runtime's shut-down at process exit), and it still unlinks itself.
    static LiveRequests* live = new LiveRequests;
    return *live;
}
}  // namespace

// The step program of a request. Steps form a stack: the last one pushed runs first, so a sequence
// is pushed in reverse. A null step is a pause, at which the runner leaves and something else must
// start it again. One runner at a time works on a request, holding m_StepsMutex while steps run
// and one reference to the request until the stack is empty.
struct WebRequestSteps
{
    static void Link(VexraWebRequest& request)
    {
        LiveRequests& live = GetLiveRequests();
        Mutex::AutoLock lock(live.mutex);
        request.m_PreviousLive = live.last;
        request.m_NextLive = nullptr;
        if (live.last != nullptr)
            live.last->m_NextLive = &request;
        else
            live.first = &request;
        live.last = &request;
        ++live.count;
    }
    // A missing neighbour means the request stood at that end of the list, so the list's own
    // pointer moves instead.
    static void Unlink(VexraWebRequest& request)
    {
        LiveRequests& live = GetLiveRequests();
        Mutex::AutoLock lock(live.mutex);
        if (request.m_PreviousLive != nullptr)
            request.m_PreviousLive->m_NextLive = request.m_NextLive;
        else if (live.first == &request)
            live.first = request.m_NextLive;
        if (request.m_NextLive != nullptr)
            request.m_NextLive->m_PreviousLive = request.m_PreviousLive;
        else if (live.last == &request)
            live.last = request.m_PreviousLive;
        request.m_PreviousLive = request.m_NextLive = nullptr;
        --live.count;
    }
    // The registry's mutex is held during the whole walk. A request being destroyed must pass
    // through Unlink first, and blocks there, so each entry visited still has its handlers.
    static void AbortInFlight()
    {
        LiveRequests& live = GetLiveRequests();
        Mutex::AutoLock lock(live.mutex);
        for (VexraWebRequest* request = live.first; request != nullptr; request = request->m_NextLive)
            if (request->GetState() == kWebRequestInFlight)
                request->Abort();
    }

    // --- The step program ---
    static void Push(VexraWebRequest& request, WebRequestStep step) { request.m_Steps.push_back(step); }
    static void ScheduleRunner(VexraWebRequest& request)
    {
        BackgroundWorker* worker = GetBackgroundWorker();
        VEXRA_ASSERT_MSG(worker != nullptr, "web requests run on the background worker");
        request.m_RunnerFence = worker->ScheduleJob(&RunStepsOnWorker, &request);
    }
    static void RunStepsOnWorker(void* userData)
    {
        // Marks this thread for the duration of the run only. It is reset afterwards without
        // touching the request, which RunSteps may already have freed.
        t_RunningOnWorker = true;
        RunSteps(userData);
        t_RunningOnWorker = false;
    }
    static void QueueOnMainThread(JobFunc function, void* userData)
    {
        GetBackgroundWorker()->ScheduleMainThreadJob(function, userData);
    }

    // Runs steps until the stack is empty or a pause is popped. Each step is taken off before it
    // is called, so it can push its own successors.
    static void RunSteps(void* userData)
    {
        VexraWebRequest& request = *static_cast<VexraWebRequest*>(userData);
        request.m_StepsMutex.Lock();
        for (;;)
        {
            if (request.m_Steps.empty())
            {
                // Unlocked before the release, since dropping the last reference destroys the
                // request together with this mutex.
                request.m_StepsMutex.Unlock();
                request.Release();   // the runner's reference
                return;
            }
            WebRequestStep step = request.m_Steps.back();
            request.m_Steps.pop_back();
            // The runner's reference is not released at a pause: it passes to whoever resumes the
            // program.
            if (step == nullptr)
            {
                request.m_StepsMutex.Unlock();   // a main-thread step reschedules the runner
                return;
            }
            step(request);
        }
    }

    static void SetResult(VexraWebRequest& request, int32_t code) { request.m_Error.store(code, std::memory_order_release); }
    // Covers a plain success and the cached one; every code above kWebErrorOKCached is a failure.
    static bool ResultIsSuccess(const VexraWebRequest& request) { return request.GetError() <= kWebErrorOKCached; }

    // First step. A failure is only recorded as the result; Send then does nothing, and Finish
    // handles the error like one from the network.
    static void Prepare(VexraWebRequest& request)
    {
        if (request.m_Upload != nullptr)
        {
            request.m_Upload->Rewind();
            // A Content-Type set by the user wins. Otherwise the upload handler's type is used, or
            // "application/octet-stream" if it names none.
            if (HeaderHelper::GetHeader(request.m_Headers, "Content-Type") == nullptr &&
                request.GetState() == kWebRequestCreated)
            {
                const core::string& type = request.m_Upload->GetContentType();
                HeaderHelper::SetRequestHeader(request.m_Headers, "Content-Type",
                                               type.empty() ? "application/octet-stream" : type.c_str(), true);
            }
        }
        HeaderHelper::AddHeader(request.m_Headers, "X-Vexra-Version", GetEngineVersionString(), true);
        if (request.m_Download != nullptr)
        {
            const int32_t result = request.m_Download->Prepare();
            if (result != 0)
            {
                SetResult(request, result);
                return;
            }
        }
        SetResult(request, request.m_Transport.Prepare(request.m_Url.c_str()));
    }

    // Runs once per hop. It returns without effect if an earlier step failed or the last response
    // was already final, which lets the program fall through to Finish.
    static void Send(VexraWebRequest& request)
    {
        if (request.GetError() != 0)
            return;
        const bool first = request.m_Responses.empty();
        if (!first && request.m_Responses.back().status.IsFinal())
            return;
        if (request.m_Upload != nullptr)
            request.m_Upload->Rewind();
        // The body goes with the first send and again after a redirect that keeps method and body.
        const bool withBody =
            request.m_Upload != nullptr && (first || RedirectHelper::KeepsBody(request.m_Responses.back().status.GetResponseCode()));
        // The transport receives a pointer to this entry and writes to it during the exchange.
        // Another entry is added only for the next hop, after ApplyRedirect has destroyed this
        // hop's connection.
        request.m_Responses.emplace_back();
        request.m_State.store(kWebRequestInFlight, std::memory_order_release);
        // Runs once the exchange has ended: here at once when it failed before going out or ended
        // already, else on the thread of its last report, which resumes the runner.
        Push(request, &AfterSend);
        // If the exchange is still running, a pause is put on top of AfterSend and the runner
        // leaves. The last report then calls ResumeAfterSend, whose RunSteps waits for the steps'
        // mutex until that pause has been popped. If the send failed or the end came first, no
        // pause is pushed and AfterSend runs next on this thread.
        if (request.m_Transport.Send(request.m_TimeoutMilliseconds, request.m_Url.c_str(), request.m_Method,
                                     request.m_CustomMethod.c_str(), request.m_Headers,
                                     withBody ? request.m_Upload : nullptr, request.m_Download,
                                     &request.m_Responses.back(), &ResumeAfterSend, &request) &&
            !request.m_Transport.ClaimEnd())
            Push(request, nullptr);
    }

    // The exchange's end, on the thread of its last report: the runner goes on there.
    static void ResumeAfterSend(void* userData) { RunSteps(userData); }

    static void AfterSend(VexraWebRequest& request)
    {
        int32_t result = request.m_Transport.GetFinalStatus();
        if (result == 0 || result == 1)
            result = AfterResponse(request);
        SetResult(request, result);
    }

    // Decides between the end and another hop. A result other than a redirect returns the
    // transport's status; a refused redirect or one without a Location returns an error, and
    // Finish is then the next step.
    static int32_t AfterResponse(VexraWebRequest& request)
    {
        WebResponse& response = request.m_Responses.back();
        const int64_t code = request.m_Transport.GetResponseCode();
        response.status.SetResponseCode(code);
        if (!StatusHelper::IsRedirectCode(code))
            return request.m_Transport.GetFinalStatus();
        const int32_t verdict = request.m_Redirect.OnRedirectResponse(code);
        if (verdict >= 2)
            return verdict;
        if (HeaderHelper::GetHeader(response.headers, "Location") == nullptr)
            return kWebErrorInvalidRedirect;
        // Pushed in reverse: the runner pauses, ApplyRedirect works on the main thread, and then
        // RedirectMethod and Send run with Finish still waiting below them.
        Push(request, &Send);
        Push(request, &RedirectMethod);
        Push(request, nullptr);
        QueueOnMainThread(&ApplyRedirect, &request);
        return 0;
    }

    // Runs on the main thread because resolving the address calls a managed method. The program is
    // paused meanwhile, so the URL can be changed without the steps' mutex.
    static void ApplyRedirect(void* userData)
    {
        VexraWebRequest& request = *static_cast<VexraWebRequest*>(userData);
        const core::string* location = HeaderHelper::GetHeader(request.m_Responses.back().headers, "Location");
        request.m_Url = ResolveRedirectLocation(request.m_Url, location != nullptr ? *location : core::string());
        // The hop's connection goes here, outside the request's locks (its last report may still
        // be returning on the web pool; the next send would free it under the steps' mutex).
        request.m_Transport.Cleanup();
        ScheduleRunner(request);
    }

    // Applies the method change to the request itself, so later hops stay with GET as well.
    // Whether the body is sent again is decided separately in Send, from the same response code.
    static void RedirectMethod(VexraWebRequest& request)
    {
        const int64_t code = request.m_Responses.back().status.GetResponseCode();
        if (RedirectHelper::ChangesMethodToGet(code))
        {
            request.m_Method = kWebRequestGET;
            request.m_CustomMethod.clear();
            if (request.m_Download == nullptr)
            {
                core::string message = Format("Redirect to %s expects a GET, but DownloadHandler is not set",
                                              WWWURLWithoutUserInfo(request.m_Url.c_str()).c_str());
                WarningString(message.c_str());
            }
        }
        SetResult(request, request.m_Transport.GetFinalStatus());
    }

    // Completes or aborts the download handler and then marks the request done. It can run twice:
    // once on the thread that ended the exchange, and again on the worker if the handler is still
    // busy.
    static void Finish(VexraWebRequest& request)
    {
        // The exchange has ended; its connection goes with the next send or the request (freeing
        // it here, inside its last report, would only wake the I/O thread for nothing).
        if (DownloadHandler* download = request.m_Download)
        {
            if (download->IsBusy() && !t_RunningOnWorker)
            {
                // Waited for on the background worker: this thread may be the connection's I/O
                // thread, which must not stall.
                Push(request, &Finish);
                // The job is scheduled while this thread still holds the steps' mutex. The worker
                // therefore blocks until this runner has popped the pause and left, and then finds
                // Finish on top.
                Push(request, nullptr);
                ScheduleRunner(request);
                return;
            }
            while (download->IsBusy())
                Thread::Sleep(0.01);
            if (ResultIsSuccess(request))
            {
                download->PrepareCompletion();
                // Such a handler is completed by CompleteOnMainThread, which then schedules the
                // runner for MarkDone. The request does not count as done until that completion
                // has returned.
                if (download->NeedsMainThreadToComplete())
                {
                    Push(request, &MarkDone);
                    Push(request, nullptr);
                    QueueOnMainThread(&CompleteOnMainThread, &request);
                    return;
                }
                download->CompleteContent();
            }
            else
                download->OnAbort();
        }
        MarkDone(request);
    }

    // The download handler stays valid here because the paused program still holds its reference
    // to the request.
    static void CompleteOnMainThread(void* userData)
    {
        VexraWebRequest& request = *static_cast<VexraWebRequest*>(userData);
        request.m_Download->CompleteContent();
        ScheduleRunner(request);
    }

    static void MarkDone(VexraWebRequest& request)
    {
        // The handler may fail although the transfer succeeded, for instance while completing its
        // content, so its code becomes the result. After a failed transfer the earlier error
        // stays.
        if (request.m_Download != nullptr && ResultIsSuccess(request))
            SetResult(request, request.m_Download->GetErrorCode());
        const int32_t result = request.GetError();
        // An abort was asked for by the caller, so it produces no warning. User info is removed
        // from the URL before it is logged.
        if (result >= kWebErrorUnknown && result != kWebErrorAborted)
        {
            core::string message = Format("VexraWebRequest to %s failed: %s",
                                          WWWURLWithoutUserInfo(request.m_Url.c_str()).c_str(), GetWebErrorString(result));
            WarningString(message.c_str());
        }
        // The state is stored with release order after the result, so a thread that reads the
        // finished state with acquire also sees the final error code.
        request.m_State.store(result <= kWebErrorOKCached ? kWebRequestDone : kWebRequestDoneWithError,
                              std::memory_order_release);
        if (VexraWebRequestAsyncOperation* operation = request.m_Operation)
        {
            // The pointer is cleared before queueing: the operation's reference now belongs to
            // CompleteOperation, which releases it after the callback.
            request.m_Operation = nullptr;
            QueueOnMainThread(&CompleteOperation, operation);
        }
    }

    static void CompleteOperation(void* userData)
    {
        VexraWebRequestAsyncOperation* operation = static_cast<VexraWebRequestAsyncOperation*>(userData);
        operation->InvokeCompletionCallback();
        operation->Release();
    }
};

void InitializeWebRequestModule()
{
    InstallWWWCoroutineWait();
    g_ModuleInitialized.store(true, std::memory_order_release);
}

// Aborting comes first so that the shutdown of the connections does not wait for transfers to run
// their full length. The cached managed methods are dropped only after the last reports have been
// delivered.
void CleanupWebRequestModule()
{
    WebRequestSteps::AbortInFlight();
    CancelAllWWWDownloads();
    // The transfers end, their last reports are delivered and the connection's threads joined.
    WWWShutdownConnections();
    CleanupWebRequestScriptingMethods();
    g_ModuleInitialized.store(false, std::memory_order_release);
}

bool IsWebRequestModuleInitialized()
{
    return g_ModuleInitialized.load(std::memory_order_acquire);
}

VexraWebRequest* CreateWebRequest()
{
    if (!IsWebRequestModuleInitialized())
    {
        ErrorString("Cannot create web request without initializing the system");
        return nullptr;
    }
    return VEXRA_NEW(VexraWebRequest, MemLabel::WebRequest)();
}

int32_t GetLiveWebRequestCount()
{
    LiveRequests& live = GetLiveRequests();
    Mutex::AutoLock lock(live.mutex);
    return live.count;
}

// Starts the step program; 0 means only that it was started, and failures of the transfer appear
// later in the request's error and state. The operation may be null.
int32_t BeginWebRequest(VexraWebRequest& request, VexraWebRequestAsyncOperation* operation)
{
    // The state stays at created until Send runs, so it alone cannot stop two simultaneous calls.
    // The exchange on m_Begun lets exactly one of them through.
    if (request.GetState() != kWebRequestCreated || request.m_Begun.exchange(true, std::memory_order_acq_rel))
        return kWebErrorAlreadySent;
    if (GetBackgroundWorker() == nullptr)
    {
        // Taken back so that the request can be begun again once a worker exists.
        request.m_Begun.store(false, std::memory_order_release);
        ErrorString("VexraWebRequest cannot be sent without the job system's background worker");
        return kWebErrorSDKError;
    }
    {
        Mutex::AutoLock lock(request.m_StepsMutex);
        request.m_Operation = operation;
        // Pushed in reverse order of execution: Prepare runs first, then Send, then Finish.
        WebRequestSteps::Push(request, &WebRequestSteps::Finish);
        WebRequestSteps::Push(request, &WebRequestSteps::Send);
        WebRequestSteps::Push(request, &WebRequestSteps::Prepare);
        request.AddRef();   // the runner's
        // The steps up to the transfer's start take microseconds and never wait for the network,
        // so they run here instead of waking a background thread that would then wake the I/O
        // thread; only a large body, copied for the connection, is read on the background worker.
        if (request.m_Upload != nullptr && request.m_Upload->GetRemaining() > kCallerThreadBodyBytes)
        {
            WebRequestSteps::ScheduleRunner(request);
            return 0;
        }
    }
    // Must stay outside the scope above, because RunSteps locks the same mutex.
    WebRequestSteps::RunSteps(&request);
    return 0;
}

// --- The request ----------------------------------------------------------------------------------

VexraWebRequest::VexraWebRequest() : m_Url(MemLabel::WebRequest), m_CustomMethod(MemLabel::WebRequest)
{
    m_Redirect.SetRedirectLimit(RedirectHelper::kDefaultRedirectLimit);
    // Linked on construction, so the live count includes requests that were never begun.
    WebRequestSteps::Link(*this);
}

VexraWebRequest::~VexraWebRequest()
{
    // Leaves the list before the handlers are released, since AbortInFlight may still reach the
    // handlers of a listed request.
    WebRequestSteps::Unlink(*this);
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

// The runner holds a reference of its own, so the last one cannot disappear while steps are
// pending. The abort and the handler's notice therefore concern a request whose program has
// finished or was never begun.
void VexraWebRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    m_Transport.Abort();
    if (m_Download != nullptr)
        m_Download->OnAbort();
    VEXRA_DELETE(this, MemLabel::WebRequest);
}

// Does not set the request's state: a running program still goes through AfterSend and Finish, and
// MarkDone records the end. Before the begin, it makes the later send fail.
void VexraWebRequest::Abort()
{
    m_Transport.Abort();
    if (m_Download != nullptr)
        m_Download->OnAbort();
}

const char* VexraWebRequest::GetMethodText() const
{
    return m_Method >= 0 && m_Method < kWebRequestCustom ? kMethodTexts[m_Method] : m_CustomMethod.c_str();
}

// Reports the latest hop, so during a redirect chain the value changes with each response; -1
// means nothing has been sent yet or no head has arrived.
int64_t VexraWebRequest::GetResponseCode() const
{
    return m_Responses.empty() ? -1 : m_Responses.back().status.GetResponseCode();
}

const core::string* VexraWebRequest::GetResponseHeader(const char* name) const
{
    return m_Responses.empty() ? nullptr : HeaderHelper::GetHeader(m_Responses.back().headers, name);
}

// The new handler is referenced before the old one is released, so setting the same handler again
// cannot free it in between. Null removes the handler.
void VexraWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (handler != nullptr)
        handler->AddRef();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = handler;
}

void VexraWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (handler != nullptr)
        handler->AddRef();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = handler;
}

float VexraWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

uint64_t VexraWebRequest::GetDownloadedBytes() const
{
    return m_Download != nullptr ? m_Download->GetBytesReceived() : 0;
}

float VexraWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Upload != nullptr ? m_Upload->GetProgress() : 0.0f;
}

uint64_t VexraWebRequest::GetUploadedBytes() const
{
    return m_Upload != nullptr ? m_Upload->GetBytesSent() : 0;
}

// --- The operation ----------------------------------------------------------------------------------

VexraWebRequestAsyncOperation::VexraWebRequestAsyncOperation(VexraWebRequest& request)
    : AsyncOperation(MemLabel::WebRequest), m_Request(&request)
{
    // Keeps the request alive as long as the operation exists, so m_Request can be used without a
    // null test; the destructor returns the reference.
    request.AddRef();
}

VexraWebRequestAsyncOperation::~VexraWebRequestAsyncOperation()
{
    m_Request->Release();
}

// Averages over the handlers present: upload 1.0 and download 0.5 give 0.75, while a download
// handler alone at 0.5 gives 0.5. The result is clamped because a handler's value may lie outside
// 0 to 1.
float VexraWebRequestAsyncOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    const VexraWebRequest& request = *m_Request;
    const int32_t handlers = (request.GetUploadHandler() != nullptr ? 1 : 0) + (request.GetDownloadHandler() != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    const float upload = request.GetUploadHandler() != nullptr ? request.GetUploadHandler()->GetProgress() : 0.0f;
    const float download = request.GetDownloadHandler() != nullptr ? request.GetDownloadHandler()->GetProgress() : 0.0f;
    const float progress = (upload + download) / static_cast<float>(handlers);
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

// --- Redirect resolution ------------------------------------------------------------------------------

namespace
{
WebRequestScriptingMethods g_ScriptingMethods;   // main thread only
}

// Looks the managed methods up on first use. redirectTo is filled last and doubles as the mark
// that the lookup is done; while it is null, each call repeats the whole search.
const WebRequestScriptingMethods& GetWebRequestScriptingMethods()
{
    WebRequestScriptingMethods& methods = g_ScriptingMethods;
    if (methods.redirectTo != nullptr)
        return methods;
    const char* const assembly = "VexraEngine.dll";
    methods.receiveData = Scripting::FindMethodInAssembly(assembly, "VexraEngine.Networking", "DownloadHandler", "ReceiveData");
    methods.getProgress = Scripting::FindMethodInAssembly(assembly, "VexraEngine.Networking", "DownloadHandler", "GetProgress");
    methods.completeContent =
        Scripting::FindMethodInAssembly(assembly, "VexraEngine.Networking", "DownloadHandler", "CompleteContent");
    methods.receiveContentLength =
        Scripting::FindMethodInAssembly(assembly, "VexraEngine.Networking", "DownloadHandler", "ReceiveContentLength");
    methods.redirectTo = Scripting::FindMethodInAssembly(assembly, "VexraEngineInternal", "WebRequestUtils", "RedirectTo");
    return methods;
}

// Clearing redirectTo with the rest makes the next use look everything up again instead of using
// stale method pointers.
void CleanupWebRequestScriptingMethods()
{
    g_ScriptingMethods = WebRequestScriptingMethods();
}

// Passes the current URL and the Location value to the managed resolver. A missing method or an
// exception is logged and yields an empty string, so callers get no separate error code.
core::string ResolveRedirectLocation(const core::string& url, const core::string& location)
{
    ScriptingMethodPtr redirectTo = GetWebRequestScriptingMethods().redirectTo;
    if (redirectTo == nullptr)
    {
        ErrorString("VexraWebRequest redirect failed: VexraEngineInternal.WebRequestUtils.RedirectTo is not available");
        return core::string();
    }
    ScriptingInvocation invocation(redirectTo);
    invocation.AddString(url.c_str());
    invocation.AddString(location.c_str());
    ScriptingExceptionPtr exception = nullptr;
    ScriptingStringPtr next = invocation.InvokeString(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "VexraWebRequest redirect failed: ");
        return core::string();
    }
    return Scripting::StringToCoreString(next);
}
