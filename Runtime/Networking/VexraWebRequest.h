#pragma once
// The engine's HTTP request: a URL, a method, request headers, an optional upload handler for the
// body and an optional download handler for the response body, one response record per hop, the
// redirect rules, a result code and a state. Scripts create and drive requests through the
// managed interface; BeginWebRequest runs its steps (prepare, send, redirect, finish): the first
// ones on the calling thread up to the moment the transfer goes out (on the background worker
// instead when the body to send is large), the rest on the thread that delivers the transfer's
// last report, hopping to the main thread (the player loop's job stage drains that queue) for the
// redirect resolution, a main-thread completion and the operation's completion, and back to the
// background worker after those. No step waits for the network.
//
//     VexraWebRequest* request = CreateWebRequest();       // null before the module starts
//     request->SetUrl("http://127.0.0.1:8080/x");
//     VexraWebRequestAsyncOperation* operation = ...;     // BeginWebRequest attaches it
//     BeginWebRequest(*request, operation);                // 0, or 35 when already sent
//     request->Release();                                  // the steps and the operation keep it
//
// References (atomic): the creator's, the running steps' and each operation's; the last release
// aborts a transfer still in flight and tells the download handler. One step runner at a time,
// under the request's mutex. All requests are allocated under the web-request memory label.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/AsyncOperation.h"
#include "Runtime/Networking/WebRequestErrors.h"
#include "Runtime/Networking/WebRequestHandlers.h"
#include "Runtime/Networking/WebRequestHelpers.h"

struct WWWConnection;

// The record of one request's platform transfer, over the shell's connection (WWWConnection.h).
// A send starts the exchange and returns; the connection's callbacks arrive on the web pool (a
// small response's on the connection's I/O thread, which the record allows since none of them
// waits) and, once its last report is in, the send's end function runs there (or the starter
// sees the end first, see ClaimEnd). Abort may come from any thread.
class TransportiPhone
{
public:
    TransportiPhone() = default;
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // 0, or 5 for a URL that does not parse, 4 for a scheme other than "http" and "https".
    static int32_t CheckURL(const char* url);
    int32_t Prepare(const char* url) const { return CheckURL(url); }
    using EndFunc = void (*)(void* userData);
    // Starts one exchange (redirects are left to the caller); timeoutMilliseconds 0: none. False
    // when it failed before anything went out (its code is GetErrorCode(); ended is not called).
    // True: the exchange is under way and ends exactly once, seen either by ClaimEnd or by ended
    // (userData) on the thread of the last report; ended may free this record and must not wait.
    bool Send(uint64_t timeoutMilliseconds, const char* url, int32_t method, const char* customMethod,
              const HeaderMap& headers, UploadHandler* upload, DownloadHandler* download, WebResponse* response,
              EndFunc ended, void* userData);
    // The starter's half of the end: true when the exchange has already ended (ended will not be
    // called and the starter goes on itself), false when ended will come.
    bool ClaimEnd() { return m_EndParties.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    // The last response's code; -1 before a response; after a failure of the connection its
    // (negative) platform number, -1001 after the transport's own time-out.
    int64_t GetResponseCode() const { return m_Status.load(std::memory_order_acquire); }
    // The exchange's code once it ended (waits for a connection that has not): the failure of the
    // transfer itself, 0 for an answer of any status (the request reads that from its code).
    int32_t GetFinalStatus();
    // Frees the connection (also done by the next send and the destructor).
    void Cleanup();
    // Cancels the transfer (when there is one) and records 17.
    void Abort();
    // The transport's code: the transfer's failure, else 2 for an answer of 400 and above, else 0.
    int32_t GetErrorCode() const
    {
        const int32_t code = m_ErrorCode.load(std::memory_order_acquire);
        return code != 0 ? code : m_HttpError.load(std::memory_order_acquire);
    }
    // The first failure's text (the connection's, the status text of an answer of 400 and above,
    // or "The connection timed out."); empty without one or after an abort alone.
    core::string GetErrorMessage() const;
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }

    // The engine code of a platform failure code.
    static int32_t ErrorCodeForPlatformCode(int64_t code);
    // The method as it goes on the wire: "GET", "POST", "PUT", "HEAD", the custom text for 4 (""
    // when none), "unknown" for any other index.
    static const char* MethodText(int32_t method, const char* customMethod);
    // The connection's time-out in whole seconds for a time-out in milliseconds: none (all ones)
    // for 0, else rounded up (the connection's bound covers the whole transfer, so a shorter one
    // would end a request before its own time-out, which the transport checks between blocks).
    static uint64_t PlatformTimeoutSeconds(uint64_t timeoutMilliseconds);
    // The transport's own time-out in seconds (0: none).
    double GetTimeoutSeconds() const { return m_Timeout; }

    // The connection's reports.
    void ReportError(int64_t code, const char* text);
    void OnResponse(int64_t status, uint64_t estimatedLength, const char* headerText);
    bool ReceiveData(const void* bytes, int32_t length, uint64_t estimatedLength);
    void ReportUploadProgress(uint64_t totalBytesWritten);
    void Finish();

private:
    bool TimedOut();
    bool SetError(int32_t code);
    void SetErrorMessage(const char* text);
    bool FailBeforeSending(int32_t code);
    void DestroyConnection();

    Mutex m_Mutex;   // guards m_Connection against an Abort from another thread
    WWWConnection* m_Connection = nullptr;
    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    WebResponse* m_Response = nullptr;
    std::atomic<int64_t> m_Status{-1};
    std::atomic<int32_t> m_ErrorCode{0};
    std::atomic<int32_t> m_HttpError{0};
    // Whether a failure report set m_Status: a later one (the cancel after a time-out) leaves it.
    std::atomic<bool> m_StatusFromFailure{false};
    mutable Mutex m_MessageMutex;
    core::string m_ErrorMessage;   // under m_MessageMutex
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_Ended{false};
    // The two parties to an exchange's end (the starter and the last report): the second runs on.
    std::atomic<int32_t> m_EndParties{0};
    EndFunc m_EndFunc = nullptr;
    void* m_EndData = nullptr;
    bool m_CompleteOnFinish = false;
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};

class VexraWebRequest;
using WebRequestStep = void (*)(VexraWebRequest& request);

enum WebRequestMethod : int32_t
{
    kWebRequestGET = 0,
    kWebRequestPOST = 1,
    kWebRequestPUT = 2,
    kWebRequestHEAD = 3,
    kWebRequestCustom = 4,
};

enum WebRequestState : int32_t
{
    kWebRequestCreated = 1,
    kWebRequestInFlight = 2,
    kWebRequestDone = 3,
    kWebRequestDoneWithError = 4,
};

class VexraWebRequestAsyncOperation;

class VexraWebRequest
{
public:
    VexraWebRequest();
    virtual ~VexraWebRequest();
    VexraWebRequest(const VexraWebRequest&) = delete;
    VexraWebRequest& operator=(const VexraWebRequest&) = delete;

    virtual float GetDownloadProgress() const;
    virtual uint64_t GetDownloadedBytes() const;
    virtual float GetUploadProgress() const;
    virtual uint64_t GetUploadedBytes() const;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero: aborts the transfer, tells the download handler and frees the request.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    const core::string& GetUrl() const { return m_Url; }
    void SetUrl(const core::string& url) { m_Url = url; }
    int32_t GetMethod() const { return m_Method; }
    void SetMethod(int32_t method)
    {
        m_Method = method;
        m_CustomMethod.clear();
    }
    const core::string& GetCustomMethod() const { return m_CustomMethod; }
    void SetCustomMethod(const core::string& method)
    {
        m_CustomMethod = method;
        m_Method = kWebRequestCustom;
    }
    // The method as it goes on the wire.
    const char* GetMethodText() const;

    HeaderMap& GetRequestHeaders() { return m_Headers; }
    int32_t SetRequestHeader(const char* name, const char* value, bool replace = true)
    {
        return HeaderHelper::SetRequestHeader(m_Headers, name, value, replace);
    }
    const ResponseHelper& GetResponses() const { return m_Responses; }
    // The last response's code; -1 before a response.
    int64_t GetResponseCode() const;
    // A header of the last response, or null.
    const core::string* GetResponseHeader(const char* name) const;

    // The request adds its own reference (the old handler loses the request's).
    void SetDownloadHandler(DownloadHandler* handler);
    void SetUploadHandler(UploadHandler* handler);
    DownloadHandler* GetDownloadHandler() const { return m_Download; }
    UploadHandler* GetUploadHandler() const { return m_Upload; }

    RedirectHelper& GetRedirectHelper() { return m_Redirect; }
    int32_t SetRedirectLimit(int32_t limit) { return m_Redirect.SetRedirectLimit(limit); }

    int32_t GetError() const { return m_Error.load(std::memory_order_acquire); }
    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    // Whether method, URL, headers and handlers may still change: created and not yet begun.
    bool IsModifiable() const { return GetState() == kWebRequestCreated && !m_Begun.load(std::memory_order_acquire); }
    void SetTimeoutMilliseconds(uint64_t milliseconds) { m_TimeoutMilliseconds = milliseconds; }
    uint64_t GetTimeoutMilliseconds() const { return m_TimeoutMilliseconds; }

    // Cancels a transfer in flight (result 17) and tells the download handler.
    void Abort();
    TransportiPhone& GetTransport() { return m_Transport; }
    // The fence of the last step runner scheduled on the background worker (empty while none was).
    const JobFence& GetRunnerFence() const { return m_RunnerFence; }

private:
    friend struct WebRequestSteps;
    friend int32_t BeginWebRequest(VexraWebRequest& request, VexraWebRequestAsyncOperation* operation);
    friend void CleanupWebRequestModule();

    std::atomic<int32_t> m_RefCount{1};
    TransportiPhone m_Transport;
    RedirectHelper m_Redirect;
    HeaderMap m_Headers;
    ResponseHelper m_Responses;
    DownloadHandler* m_Download = nullptr;
    UploadHandler* m_Upload = nullptr;
    core::string m_Url;
    int32_t m_Method = kWebRequestGET;
    core::string m_CustomMethod;
    std::atomic<int32_t> m_Error{0};
    std::atomic<int32_t> m_State{kWebRequestCreated};
    // Set by the begin: the state stays 1 until the first send, and a second begin must not run
    // the steps again meanwhile.
    std::atomic<bool> m_Begun{false};
    std::vector<WebRequestStep> m_Steps;
    Mutex m_StepsMutex;
    VexraWebRequestAsyncOperation* m_Operation = nullptr;
    JobFence m_RunnerFence;
    uint64_t m_TimeoutMilliseconds = 0;

    // The live-request registry's links.
    VexraWebRequest* m_PreviousLive = nullptr;
    VexraWebRequest* m_NextLive = nullptr;
};

// What scripts wait on: done when the request is.
class VexraWebRequestAsyncOperation : public AsyncOperation
{
public:
    // Takes a reference on the request; its destruction releases it.
    explicit VexraWebRequestAsyncOperation(VexraWebRequest& request);
    ~VexraWebRequestAsyncOperation() override;
    bool IsDone() const override { return m_Request->IsDone(); }
    // 1 when done; else the mean of the handlers' progress (a missing one counts 0), clamped.
    float GetProgress() const override;
    VexraWebRequest& GetRequest() const { return *m_Request; }

private:
    VexraWebRequest* m_Request;
};

// The module: requests can be made only while it is initialised (the start also installs the
// coroutine wait on a WWW). Clean-up aborts every request in flight, cancels every WWW download and
// shuts the connection's threads down (WWWShutdownConnections: the last reports are delivered
// first; a later transfer starts them again).
void InitializeWebRequestModule();
void CleanupWebRequestModule();
bool IsWebRequestModuleInitialized();
// A new request, or null (with "Cannot create web request without initializing the system")
// while the module is not initialised.
VexraWebRequest* CreateWebRequest();
// Requests alive now (a snapshot).
int32_t GetLiveWebRequestCount();

// Begins execution: 35 unless the request is in state 1 and not begun yet. The operation (may be null) gets the
// request's reference and is completed on the main thread when the request is done. Needs the
// background worker of the job queue. A request that fails before sending (a refused URL, say) may
// be done when this returns; one that sends never waits here for the network.
int32_t BeginWebRequest(VexraWebRequest& request, VexraWebRequestAsyncOperation* operation);

// The managed methods the request core calls, all in "VexraEngine.dll": "ReceiveData",
// "GetProgress", "CompleteContent" and "ReceiveContentLength" of VexraEngine.Networking's
// DownloadHandler (for handlers written in script; optional, null when missing) and "RedirectTo"
// of VexraEngineInternal.WebRequestUtils. Built on first use, looked up again while "RedirectTo"
// is missing (the engine assembly may load later); main thread.
struct WebRequestScriptingMethods
{
    ScriptingMethodPtr receiveData = nullptr;
    ScriptingMethodPtr getProgress = nullptr;
    ScriptingMethodPtr completeContent = nullptr;
    ScriptingMethodPtr receiveContentLength = nullptr;
    ScriptingMethodPtr redirectTo = nullptr;
};
const WebRequestScriptingMethods& GetWebRequestScriptingMethods();
// Forgets the record (the methods of an unloaded assembly): the next use builds it again.
void CleanupWebRequestScriptingMethods();

// The managed URL resolver of redirects ("RedirectTo" of VexraEngineInternal.WebRequestUtils):
// the next URL, or the empty string after a failure (which is logged with the prefix
// "VexraWebRequest redirect failed: "). Main thread.
core::string ResolveRedirectLocation(const core::string& url, const core::string& location);
