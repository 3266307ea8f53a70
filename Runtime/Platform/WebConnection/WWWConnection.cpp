#include "Runtime/Platform/WebConnection/WWWConnection.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Platform/WebConnection/CurlEntryPoints.h"
#include "Runtime/Platform/WebConnection/WWWConnectionDelegate.h"

namespace
{
// One report waiting for its turn on the web pool.
struct PendingEvent
{
    enum Kind : uint8_t
    {
        kError,
        kResponse,
        kData,
        kUpload,
        kFinish,
    };
    explicit PendingEvent(Kind what) : kind(what) {}
    Kind kind;
    int64_t code = 0;         // error code or status
    uint64_t value = 0;       // estimated length or bytes written
    std::string text;         // error text or header text
    bool hasText = false;
    std::vector<char> bytes;  // body bytes
};
}  // namespace

struct WWWConnection
{
    std::atomic<int32_t> refCount{1};
    std::string url;   // without user information
    std::string method;
    std::string user;
    std::string password;
    bool secure = false;          // an "https" URL: only then are the credentials sent
    bool fileURL = false;         // read by the file pool's reader, never by curl
    bool refusedHeader = false;   // a header field held CR or LF
    bool refusedMethod = false;   // the method is no HTTP token
    bool answersChallenge = false;   // the credentials go to the first challenge
    int32_t challenges = 0;
    curl_slist* headers = nullptr;
    VexraWWWConnectionDelegate* delegate = nullptr;
    WWWConnectionCallbacks callbacks{};
    void* udata = nullptr;

    // Held around every callback; a destroy sets detached under it, so no callback starts after.
    std::recursive_mutex callbackMutex;
    bool detached = false;

    // Guards done, finished and started.
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool finished = false;   // the transfer's last report (finish) was delivered
    bool started = false;
    bool transferEnded = false;   // the I/O thread let go of the transfer: a cancel need not wake it
    // The settle round (gSettle) the start counted the connection in; 0 when not counted.
    uint64_t settleRound = 0;
    std::atomic<bool> cancelled{false};
    // The record refused data: the I/O thread ends the transfer without a further error.
    std::atomic<bool> stoppedByRecord{false};

    std::vector<char> body;
    size_t bodyPosition = 0;
    uint8_t manualRedirect = 0;
    uint64_t timeoutSeconds = ~0ull;
    std::string caBlob;   // the authorities of a widened server trust, as PEM text

    // The reports in order, delivered by at most one web-pool task at a time, or, for a blocking
    // start, by the starting thread while it waits (drainReady wakes it).
    std::mutex eventMutex;
    std::deque<PendingEvent> events;
    bool draining = false;
    bool starterDrains = false;   // set before the transfer starts
    // The record lets the I/O thread deliver a small transfer's last reports (set before the start).
    bool reportsOnIOThread = false;
    bool drainReady = false;
    std::condition_variable drainWake;
    uint64_t queuedBytes = 0;
    bool paused = false;   // the I/O thread paused the transfer until the queue drains

    // The response being read (I/O thread only).
    CURL* easy = nullptr;
    // When the transfer went to the multi handle and when a byte last moved (the idle clock).
    std::chrono::steady_clock::time_point addedAt;
    std::chrono::steady_clock::time_point lastActivity;
    std::chrono::steady_clock::duration idleLimit{};
    std::string headerText;
    std::vector<std::pair<std::string, std::string>> fields;   // the response's, repeated ones joined
    uint32_t headerBytes = 0;
    int64_t status = 200;
    std::string reason;
    bool headersComplete = false;
    bool skipBody = false;
    bool badResponse = false;
    uint64_t uploaded = 0;
};

namespace
{
std::atomic<WWWPlatformLogSink> gPlatformLogSink{nullptr};
std::atomic<uint32_t> gIdleTimeoutSeconds{60};

void PlatformLog(const char* line)
{
    if (WWWPlatformLogSink sink = gPlatformLogSink.load(std::memory_order_acquire))
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && StrEndsWithCaseInsensitive(a.data(), a.size(), b.data(), b.size());
}

bool HoldsLineBreak(const char* text)
{
    return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

// A method goes into the request line as it is: it must be an HTTP token (one or more of the
// letters, digits and "!#$%&'*+-.^_`|~"), so that no space, colon or line break reaches the line.
bool IsHTTPToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
    {
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alphanumeric && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr)
            return false;
    }
    return true;
}

// Takes user and password out of the URL (percent-decoded) and keeps the URL without them.
void SplitCredentials(WWWConnection* connection, const char* url)
{
    connection->url = url;
    CURLU* parsed = Curl().url();
    if (parsed == nullptr)
        return;
    if (Curl().url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* scheme = nullptr;
        if (Curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
            connection->secure = std::strcmp(scheme, "https") == 0;
        Curl().free(scheme);
        char* user = nullptr;
        char* password = nullptr;
        if (Curl().url_get(parsed, CURLUPART_USER, &user, CURLU_URLDECODE) == CURLUE_OK)
        {
            connection->user = user;
            if (Curl().url_get(parsed, CURLUPART_PASSWORD, &password, CURLU_URLDECODE) == CURLUE_OK)
                connection->password = password;
            char* rebuilt = nullptr;
            if (Curl().url_set(parsed, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
                Curl().url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
                Curl().url_get(parsed, CURLUPART_URL, &rebuilt, 0) == CURLUE_OK)
                connection->url = rebuilt;
            Curl().free(rebuilt);
        }
        Curl().free(user);
        Curl().free(password);
    }
    Curl().url_cleanup(parsed);
}

void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

void Retain(WWWConnection* connection)
{
    connection->refCount.fetch_add(1, std::memory_order_relaxed);
}

void Release(WWWConnection* connection)
{
    if (connection->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Curl().slist_free_all(connection->headers);
        if (connection->delegate != nullptr)
            VEXRA_DELETE(connection->delegate, MemLabel::WebRequest);
        VEXRA_DELETE(connection, MemLabel::WebRequest);
    }
}

// The connections in flight for WWWInFlightCount and WWWWaitUntilSettled: a start counts its
// connection in the current round, its finish takes it out again; a wait that expires opens a new
// round, so what was in flight then is no longer waited for (it still counts in flight).
struct SettleState
{
    std::mutex mutex;
    std::condition_variable finished;
    uint64_t round = 1;
    int32_t inFlight = 0;
    int32_t awaited = 0;   // the connections counted in the current round
};

// Never destroyed: the I/O thread and the pools may still finish a connection while the process
// runs its exit handlers.
SettleState& Settle()
{
    static SettleState* const state = new SettleState;
    return *state;
}

void CountInFlight(WWWConnection* connection)
{
    SettleState& settle = Settle();
    std::lock_guard<std::mutex> lock(settle.mutex);
    connection->settleRound = settle.round;
    ++settle.inFlight;
    ++settle.awaited;
}

void UncountInFlight(WWWConnection* connection)
{
    SettleState& settle = Settle();
    {
        std::lock_guard<std::mutex> lock(settle.mutex);
        if (connection->settleRound == 0)
            return;
        --settle.inFlight;
        if (connection->settleRound == settle.round)
            --settle.awaited;
        connection->settleRound = 0;
    }
    settle.finished.notify_all();
}

bool IsFollowedRedirect(int64_t status)
{
    return status >= 300 && status <= 308 && status != 304 && status != 306;
}

void MarkDone(WWWConnection* connection, bool finished = false)
{
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->done = true;
        connection->finished = connection->finished || finished;
    }
    connection->condition.notify_all();
    if (finished)
        UncountInFlight(connection);
}

// Callbacks into the record, one at a time and never after a destroy.
template <class Call>
void ToRecord(WWWConnection* connection, Call call)
{
    std::lock_guard<std::recursive_mutex> lock(connection->callbackMutex);
    if (!connection->detached)
        call(connection->udata);
}

void ReportErrorNow(WWWConnection* connection, int64_t code, const char* text)
{
    if (connection->callbacks.reportError != nullptr)
        ToRecord(connection, [&](void* udata) { connection->callbacks.reportError(udata, code, text); });
}

void FinishNow(WWWConnection* connection)
{
    if (connection->callbacks.finish != nullptr)
        ToRecord(connection, [&](void* udata) { connection->callbacks.finish(udata); });
    MarkDone(connection, true);
}

// --- The pools ----------------------------------------------------------------------------------

// Up to width threads, started as tasks need them and kept until the pool stops; tasks run in
// the order they were scheduled, several at once.
class WorkerPool
{
public:
    using Task = void (*)(void*);
    WorkerPool(int32_t width, const char* name) : m_Width(width > 0 ? width : 1), m_Name(name) {}

    void Schedule(Task task, void* data)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.emplace_back(task, data);
        if (m_Idle > 0)
            m_Wake.notify_one();
        else if (m_Running < m_Width)
        {
            ++m_Running;
            m_Threads.emplace_back([this] { Run(); });
        }
    }

    // Runs the tasks still queued, then lets every thread end and joins it (also one started by a
    // task meanwhile). Later tasks start threads again.
    void Stop()
    {
        VEXRA_ASSERT_MSG(t_Pool != this, "a web pool stopped from one of its own threads");
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_Wake.notify_all();
        while (!m_Threads.empty())
        {
            std::vector<std::thread> threads;
            threads.swap(m_Threads);
            lock.unlock();
            for (std::thread& thread : threads)
                thread.join();
            lock.lock();
        }
        m_Stopping = false;
    }

private:
    void Run()
    {
        pthread_setname_np(pthread_self(), m_Name);
        t_Pool = this;
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            while (m_Tasks.empty())
            {
                if (m_Stopping)
                {
                    --m_Running;
                    return;
                }
                ++m_Idle;
                m_Wake.wait(lock);
                --m_Idle;
            }
            const std::pair<Task, void*> next = m_Tasks.front();
            m_Tasks.pop_front();
            lock.unlock();
            next.first(next.second);
            lock.lock();
        }
    }

    static thread_local WorkerPool* t_Pool;
    const int32_t m_Width;
    const char* const m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::pair<Task, void*>> m_Tasks;
    std::vector<std::thread> m_Threads;   // started and not yet joined
    int32_t m_Running = 0;
    int32_t m_Idle = 0;
    bool m_Stopping = false;
};
thread_local WorkerPool* WorkerPool::t_Pool = nullptr;

// The process's web pool (the record's callbacks of network transfers: processors x 5) and file
// pool (the reader of "file:" URLs: processors). The objects live as long as the process; their
// threads until WWWShutdownConnections.
WorkerPool& WebPool()
{
    static WorkerPool* pool = new WorkerPool(GetProcessorCount() * 5, "WebPool");
    return *pool;
}

WorkerPool& FilePool()
{
    static WorkerPool* pool = new WorkerPool(GetProcessorCount(), "WebFiles");
    return *pool;
}

// --- Reports in order, on the web pool ------------------------------------------------------

// A body block bigger than this many queued bytes pauses the transfer until the record caught up.
constexpr uint64_t kMaxQueuedBytes = 2u << 20;
constexpr size_t kBodyBlockBytes = 256u * 1024u;

void Drain(void* userData);
void ResumeTransfer(WWWConnection* connection);

// Body blocks for reuse across connections: a block just given back is still in the cache and
// its pages are mapped, so the next copy into it costs no fault.
class BlockCache
{
public:
    std::vector<char> Take()
    {
        std::vector<char> block;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Blocks.empty())
            {
                block = std::move(m_Blocks.back());
                m_Blocks.pop_back();
            }
        }
        block.reserve(kBodyBlockBytes);
        return block;
    }
    void Give(std::vector<char>&& block)
    {
        if (block.capacity() != kBodyBlockBytes)
            return;
        block.clear();
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Blocks.size() < kMaxCachedBlocks)
            m_Blocks.push_back(std::move(block));
    }

private:
    static constexpr size_t kMaxCachedBlocks = 32;
    std::mutex m_Mutex;
    std::vector<std::vector<char>> m_Blocks;
};

BlockCache& GetBlockCache()
{
    static BlockCache* cache = new BlockCache();   // lives as long as the process
    return *cache;
}

// Connections whose delivery task starts once the I/O thread's current round is over: the
// reports of one round (a small response's headers, body and end) wake one pool thread, not one
// each. Only the I/O thread posts reports.
std::vector<WWWConnection*>& PendingDrains()
{
    static thread_local std::vector<WWWConnection*> pending;
    return pending;
}

// A record that allows it has the transfer's last reports delivered by the I/O thread itself when
// they are few: the round holds the finish and little body. A pool thread woken for them would
// cost more than the reports.
constexpr uint64_t kMaxIOThreadReportBytes = 64u * 1024u;

bool DeliversOnIOThread(WWWConnection* connection)
{
    if (!connection->reportsOnIOThread || connection->starterDrains)
        return false;
    std::lock_guard<std::mutex> lock(connection->eventMutex);
    return !connection->events.empty() && connection->events.back().kind == PendingEvent::kFinish &&
           connection->queuedBytes <= kMaxIOThreadReportBytes;
}

void StartPendingDrains()
{
    for (WWWConnection* connection : PendingDrains())
    {
        if (DeliversOnIOThread(connection))
            Drain(connection);   // with the reference taken when it was queued
        else if (connection->starterDrains)
        {
            {
                std::lock_guard<std::mutex> lock(connection->eventMutex);
                connection->drainReady = true;
            }
            connection->drainWake.notify_one();
            Release(connection);   // the starter holds its own
        }
        else
            WebPool().Schedule(&Drain, connection);   // with the reference taken when it was queued
    }
    PendingDrains().clear();
}

// Called with eventMutex held: queues the connection's delivery task unless one runs or waits.
void ScheduleDrainLocked(WWWConnection* connection)
{
    if (connection->draining)
        return;
    connection->draining = true;
    Retain(connection);
    PendingDrains().push_back(connection);
}

void Post(WWWConnection* connection, PendingEvent&& event)
{
    std::lock_guard<std::mutex> lock(connection->eventMutex);
    connection->events.push_back(std::move(event));
    ScheduleDrainLocked(connection);
}

void PostError(WWWConnection* connection, int64_t code, const char* text)
{
    PendingEvent event{PendingEvent::kError};
    event.code = code;
    event.text = text != nullptr ? text : "";
    Post(connection, std::move(event));
}

void Deliver(WWWConnection* connection, PendingEvent& event)
{
    const WWWConnectionCallbacks& callbacks = connection->callbacks;
    switch (event.kind)
    {
        case PendingEvent::kError: ReportErrorNow(connection, event.code, event.text.c_str()); break;
        case PendingEvent::kResponse:
            if (callbacks.reportResponse != nullptr)
                ToRecord(connection, [&](void* udata) {
                    callbacks.reportResponse(udata, event.code, event.value, event.hasText ? event.text.c_str() : nullptr);
                });
            break;
        case PendingEvent::kData:
        {
            if (connection->stoppedByRecord.load(std::memory_order_acquire) || callbacks.receiveData == nullptr)
                break;
            bool keep = true;
            ToRecord(connection, [&](void* udata) {
                keep = callbacks.receiveData(udata, event.bytes.data(), static_cast<int32_t>(event.bytes.size()), event.value);
            });
            if (!keep)
            {
                connection->stoppedByRecord.store(true, std::memory_order_release);
                ResumeTransfer(connection);   // the I/O thread ends it
            }
            break;
        }
        case PendingEvent::kUpload:
            if (callbacks.reportUploadProgress != nullptr)
                ToRecord(connection, [&](void* udata) { callbacks.reportUploadProgress(udata, event.value); });
            break;
        case PendingEvent::kFinish: FinishNow(connection); break;
    }
}

// Delivers the queued reports until none is left.
void DeliverPending(WWWConnection* connection)
{
    for (;;)
    {
        PendingEvent event{PendingEvent::kFinish};
        {
            std::lock_guard<std::mutex> lock(connection->eventMutex);
            if (connection->events.empty())
            {
                connection->draining = false;
                break;
            }
            event = std::move(connection->events.front());
            connection->events.pop_front();
        }
        Deliver(connection, event);
        if (event.kind == PendingEvent::kData)
        {
            const size_t delivered = event.bytes.size();
            GetBlockCache().Give(std::move(event.bytes));
            bool resume = false;
            {
                std::lock_guard<std::mutex> lock(connection->eventMutex);
                connection->queuedBytes -= delivered;
                if (connection->paused && connection->queuedBytes <= kMaxQueuedBytes / 2)
                {
                    connection->paused = false;
                    resume = true;
                }
            }
            if (resume)
                ResumeTransfer(connection);
        }
    }
}

void Drain(void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    DeliverPending(connection);
    Release(connection);
}

// A blocking start delivers its own reports while it waits for the last: one thread woken per
// I/O round instead of a pool thread and then the starter.
void DrainUntilFinished(WWWConnection* connection)
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(connection->eventMutex);
            connection->drainWake.wait(lock, [&] { return connection->drainReady; });
            connection->drainReady = false;
        }
        DeliverPending(connection);
        std::lock_guard<std::mutex> lock(connection->mutex);
        if (connection->finished)
            return;
    }
}

// --- The I/O thread ------------------------------------------------------------------------

// One thread drives every network transfer through one multi handle. Other threads hand it
// connections to add and wake it for cancels and resumes; it alone touches the easy handles.
class IOThread
{
public:
    IOThread()
    {
        m_Multi = Curl().multi_init();
        m_Thread = std::thread([this] { Run(); });
    }
    // After Stop: the wakes that came too late let go of their references.
    ~IOThread()
    {
        for (WWWConnection* connection : m_Woken)
            Release(connection);
        Curl().multi_cleanup(m_Multi);
    }

    void Add(WWWConnection* connection)
    {
        Retain(connection);   // the I/O thread's reference, until the transfer ended
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Added.push_back(connection);
        }
        Curl().multi_wakeup(m_Multi);
    }

    // Looks at the connection again: a cancel or the record's refusal ends it, a pause ends.
    void Wake(WWWConnection* connection)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Woken.push_back(connection);
            Retain(connection);
        }
        Curl().multi_wakeup(m_Multi);
    }

    // Ends every transfer as cancelled, hands their last reports on and joins the thread.
    void Stop()
    {
        VEXRA_ASSERT_MSG(m_Thread.get_id() != std::this_thread::get_id(), "the I/O thread stopped from itself");
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        Curl().multi_wakeup(m_Multi);
        m_Thread.join();
    }

private:
    void Run();
    void Complete(WWWConnection* connection, CURLcode result);
    // Ends the transfers on which no byte moved for their idle time; answers how long the next
    // one may still wait.
    std::chrono::milliseconds EndIdleTransfers();

    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<WWWConnection*> m_Added;
    std::vector<WWWConnection*> m_Woken;
    bool m_Stopping = false;
    std::vector<WWWConnection*> m_Active;   // I/O thread only
};

// The I/O thread, started by the first transfer and joined by WWWShutdownConnections; a shutdown
// under way refuses new transfers. The lock is held around every hand-over, so that a shutdown
// sees each one either done or refused.
std::mutex gIOThreadMutex;
IOThread* gIOThread = nullptr;
bool gShuttingDown = false;

bool IsShuttingDown()
{
    std::lock_guard<std::mutex> lock(gIOThreadMutex);
    return gShuttingDown;
}

// False while the connections shut down: the transfer never starts.
bool AddTransfer(WWWConnection* connection)
{
    std::lock_guard<std::mutex> lock(gIOThreadMutex);
    if (gShuttingDown)
        return false;
    if (gIOThread == nullptr)
        gIOThread = new IOThread();
    gIOThread->Add(connection);
    return true;
}

// Without an I/O thread no transfer runs: nothing to wake.
void WakeTransfer(WWWConnection* connection)
{
    std::lock_guard<std::mutex> lock(gIOThreadMutex);
    if (gIOThread != nullptr)
        gIOThread->Wake(connection);
}

void ResumeTransfer(WWWConnection* connection)
{
    WakeTransfer(connection);
}

struct PlatformError
{
    int64_t code;
    const char* text;
};

PlatformError PlatformErrorFor(WWWConnection* connection, CURLcode result)
{
    if (connection->badResponse)
        return {kWWWErrorBadServerResponse, "The server's response could not be read."};
    if (connection->cancelled.load(std::memory_order_acquire) || result == CURLE_ABORTED_BY_CALLBACK)
        return {kWWWErrorCancelled, "cancelled"};
    switch (result)
    {
        case CURLE_OPERATION_TIMEDOUT: return {kWWWErrorTimedOut, "The request timed out."};
        case CURLE_TOO_MANY_REDIRECTS: return {kWWWErrorTooManyRedirects, "too many HTTP redirects"};
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return {kWWWErrorServerCertificateUntrusted, "The certificate for this server is invalid."};
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return {kWWWErrorSecureConnectionFailed, "An SSL error has occurred and a secure connection to the server cannot be made."};
        case CURLE_COULDNT_RESOLVE_HOST: return {kWWWErrorCannotFindHost, "A server with the specified hostname could not be found."};
        case CURLE_COULDNT_CONNECT: return {kWWWErrorCannotConnectToHost, "Could not connect to the server."};
        case CURLE_UNSUPPORTED_PROTOCOL: return {kWWWErrorUnsupportedURL, "unsupported URL"};
        case CURLE_URL_MALFORMAT: return {kWWWErrorBadURL, "bad URL"};
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            return {kWWWErrorBadServerResponse, "The server's response could not be read."};
        case CURLE_OUT_OF_MEMORY:
            // curl's own bound on one header line
            if (!connection->headersComplete)
                return {kWWWErrorBadServerResponse, "The server's response could not be read."};
            break;
        default: break;
    }
    return {kWWWErrorNetworkConnectionLost, Curl().easy_strerror(result)};
}

void IOThread::Complete(WWWConnection* connection, CURLcode result)
{
    Curl().multi_remove_handle(m_Multi, connection->easy);
    Curl().easy_cleanup(connection->easy);
    connection->easy = nullptr;
    m_Active.erase(std::find(m_Active.begin(), m_Active.end(), connection));
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->transferEnded = true;
    }
    // A peer that closes before its header block ends leaves curl with nothing to complain of;
    // without a complete response there is nothing to report as a success.
    if (result == CURLE_OK && !connection->headersComplete)
        result = CURLE_WEIRD_SERVER_REPLY;
    if (result != CURLE_OK && !connection->stoppedByRecord.load(std::memory_order_acquire))
    {
        const PlatformError error = PlatformErrorFor(connection, result);
        PostError(connection, error.code, error.text);
    }
    Post(connection, PendingEvent{PendingEvent::kFinish});
    Release(connection);
}

std::chrono::milliseconds IOThread::EndIdleTransfers()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    Clock::duration wait = std::chrono::seconds(1);
    std::vector<WWWConnection*> idle;
    for (WWWConnection* connection : m_Active)
    {
        {
            // A transfer paused for a slow record waits for the record, not for the peer.
            std::lock_guard<std::mutex> lock(connection->eventMutex);
            if (connection->paused)
                continue;
        }
        // The set-up's steps (connected, TLS handshake done, request about to go) moved bytes too.
        curl_off_t since = 0;
        for (const CURLINFO step : {CURLINFO_CONNECT_TIME_T, CURLINFO_APPCONNECT_TIME_T, CURLINFO_PRETRANSFER_TIME_T})
        {
            curl_off_t at = 0;
            if (Curl().easy_getinfo(connection->easy, step, &at) == CURLE_OK && at > since)
                since = at;
        }
        const Clock::time_point stepAt = connection->addedAt + std::chrono::microseconds(since);
        if (stepAt > connection->lastActivity)
            connection->lastActivity = stepAt;
        const Clock::duration left = connection->lastActivity + connection->idleLimit - now;
        if (left <= Clock::duration::zero())
            idle.push_back(connection);
        else if (left < wait)
            wait = left;
    }
    for (WWWConnection* connection : idle)
        Complete(connection, CURLE_OPERATION_TIMEDOUT);
    // Rounded up: a wake just before the limit would only wait again.
    return std::chrono::ceil<std::chrono::milliseconds>(wait);
}

void IOThread::Run()
{
    pthread_setname_np(pthread_self(), "WebIO");
    std::vector<WWWConnection*> added;
    std::vector<WWWConnection*> woken;
    for (;;)
    {
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            added.swap(m_Added);
            woken.swap(m_Woken);
            stopping = m_Stopping;
        }
        for (WWWConnection* connection : added)
        {
            m_Active.push_back(connection);
            if (connection->cancelled.load(std::memory_order_acquire) || stopping)
                Complete(connection, CURLE_ABORTED_BY_CALLBACK);
            else
            {
                connection->addedAt = connection->lastActivity = std::chrono::steady_clock::now();
                Curl().multi_add_handle(m_Multi, connection->easy);
            }
        }
        added.clear();
        for (WWWConnection* connection : woken)
        {
            if (std::find(m_Active.begin(), m_Active.end(), connection) != m_Active.end())
            {
                if (connection->cancelled.load(std::memory_order_acquire) || stopping)
                    Complete(connection, CURLE_ABORTED_BY_CALLBACK);
                else if (connection->stoppedByRecord.load(std::memory_order_acquire))
                    Complete(connection, CURLE_WRITE_ERROR);
                else
                {
                    connection->lastActivity = std::chrono::steady_clock::now();   // the idle clock restarts
                    Curl().easy_pause(connection->easy, CURLPAUSE_CONT);
                }
            }
            Release(connection);
        }
        woken.clear();
        if (stopping)
        {
            while (!m_Active.empty())
                Complete(m_Active.back(), CURLE_ABORTED_BY_CALLBACK);
            StartPendingDrains();
            return;
        }
        int running = 0;
        Curl().multi_perform(m_Multi, &running);
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(m_Multi, &left))
            if (message->msg == CURLMSG_DONE)
            {
                WWWConnection* connection = nullptr;
                Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
                const CURLcode result = message->data.result;
                Complete(connection, result);
            }
        const std::chrono::milliseconds wait = EndIdleTransfers();
        StartPendingDrains();
        Curl().multi_poll(m_Multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

// --- Responses, read on the I/O thread ----------------------------------------------------

// The redirect target resolved against the URL that answered (unchanged when it does not parse).
std::string AbsoluteLocation(WWWConnection* connection, const std::string& location)
{
    char* effective = nullptr;
    if (Curl().easy_getinfo(connection->easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || effective == nullptr)
        return location;
    std::string result = location;
    if (CURLU* parsed = Curl().url())
    {
        char* text = nullptr;
        if (Curl().url_set(parsed, CURLUPART_URL, effective, 0) == CURLUE_OK &&
            Curl().url_set(parsed, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            Curl().url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        Curl().free(text);
        Curl().url_cleanup(parsed);
    }
    return result;
}

uint64_t EstimatedLength(WWWConnection* connection)
{
    curl_off_t length = -1;
    if (Curl().easy_getinfo(connection->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 1 &&
        !(connection->status >= 300 && connection->status <= 399))
        return static_cast<uint64_t>(length);
    return 0;
}

void CompleteHeaders(WWWConnection* connection)
{
    connection->headersComplete = true;
    connection->skipBody = connection->manualRedirect == 0 && IsFollowedRedirect(connection->status);
    if ((connection->status == 401 || connection->status == 407) && connection->answersChallenge &&
        connection->challenges++ == 0)
        connection->skipBody = true;   // answered with the credentials: the next response is the real one
    if (connection->skipBody)
        return;   // the connection follows it: only the final response reaches the record
    std::string text;
    text.reserve(1024);
    text += "Status: HTTP/1.1 " + std::to_string(connection->status) + " " + connection->reason + "\r\n";
    const bool absoluteLocation = connection->manualRedirect != 0 && connection->status >= 300 && connection->status <= 399;
    for (const auto& field : connection->fields)
    {
        const bool isLocation = absoluteLocation && EqualsIgnoringCase(field.first, "Location");
        text += field.first + ": " + (isLocation ? AbsoluteLocation(connection, field.second) : field.second) + "\r\n";
    }
    if (connection->status >= 400)
        PostError(connection, connection->status, connection->reason.c_str());
    PendingEvent response{PendingEvent::kResponse};
    response.code = connection->status;
    response.value = EstimatedLength(connection);
    response.text = std::move(text);
    response.hasText = true;
    Post(connection, std::move(response));
    // A redirect left to the engine ends here: its body is not the resource's.
    if (connection->manualRedirect != 0 && IsFollowedRedirect(connection->status))
        connection->skipBody = true;
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t length = size * count;
    connection->lastActivity = std::chrono::steady_clock::now();
    if (length >= 5 && std::memcmp(buffer, "HTTP/", 5) == 0)
    {
        // A new response (an interim one, or the next hop of a followed redirect).
        connection->fields.clear();
        connection->headerBytes = 0;
        connection->headersComplete = false;
        connection->status = 0;
        connection->reason.clear();
        const char* end = buffer + length;
        const char* at = static_cast<const char*>(std::memchr(buffer, ' ', length));
        if (at != nullptr)
        {
            ++at;
            while (at < end && *at >= '0' && *at <= '9' && connection->status < 1000)
                connection->status = connection->status * 10 + (*at++ - '0');
            while (at < end && *at == ' ')
                ++at;
            const char* stop = end;
            while (stop > at && (stop[-1] == '\r' || stop[-1] == '\n'))
                --stop;
            connection->reason.assign(at, stop);
        }
    }
    connection->headerBytes += static_cast<uint32_t>(length < kWWWMaxResponseHeaderBytes ? length : kWWWMaxResponseHeaderBytes);
    if (connection->headerBytes > kWWWMaxResponseHeaderBytes)
    {
        connection->badResponse = true;
        return 0;
    }
    const bool blank = (length == 2 && buffer[0] == '\r' && buffer[1] == '\n') || (length == 1 && buffer[0] == '\n');
    if (!blank)
    {
        if (length >= 5 && std::memcmp(buffer, "HTTP/", 5) == 0)
            return length;
        const char* end = buffer + length;
        while (end > buffer && (end[-1] == '\r' || end[-1] == '\n'))
            --end;
        if (buffer[0] == ' ' || buffer[0] == '\t')
        {
            // a folded line continues the previous field's value
            const char* at = buffer;
            while (at < end && (*at == ' ' || *at == '\t'))
                ++at;
            if (!connection->fields.empty())
                connection->fields.back().second.append(" ").append(at, end);
            return length;
        }
        const char* colon = static_cast<const char*>(std::memchr(buffer, ':', static_cast<size_t>(end - buffer)));
        if (colon == nullptr)
            return length;
        std::string name(static_cast<const char*>(buffer), colon);
        const char* value = colon + 1;
        while (value < end && (*value == ' ' || *value == '\t'))
            ++value;
        for (auto& field : connection->fields)
            if (EqualsIgnoringCase(field.first, name))
            {
                field.second.append(", ").append(value, end);
                return length;
            }
        connection->fields.emplace_back(std::move(name), std::string(value, end));
        return length;
    }
    if (connection->status >= 100 && connection->status <= 199)
        return length;   // an interim response: the real one follows
    CompleteHeaders(connection);
    return length;
}

// Queues a copy of the block for the record (curl reuses its buffer); a full queue pauses the
// transfer, and curl hands the same block again once the record caught up.
size_t OnBody(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t length = size * count;
    connection->lastActivity = std::chrono::steady_clock::now();
    if (connection->stoppedByRecord.load(std::memory_order_acquire) || connection->cancelled.load(std::memory_order_acquire))
        return 0;
    if (connection->skipBody || connection->callbacks.receiveData == nullptr || length == 0)
        return length;
    const uint64_t estimate = EstimatedLength(connection);
    std::lock_guard<std::mutex> lock(connection->eventMutex);
    if (connection->queuedBytes >= kMaxQueuedBytes)
    {
        connection->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    connection->queuedBytes += length;
    // The last queued block takes more while it has room: fewer, larger reports.
    PendingEvent* last = connection->events.empty() ? nullptr : &connection->events.back();
    if (last != nullptr && last->kind == PendingEvent::kData && last->value == estimate &&
        last->bytes.capacity() - last->bytes.size() >= length)
    {
        last->bytes.insert(last->bytes.end(), buffer, buffer + length);
        return length;
    }
    PendingEvent event{PendingEvent::kData};
    event.value = estimate;
    if (length <= kBodyBlockBytes)
        event.bytes = GetBlockCache().Take();
    event.bytes.assign(buffer, buffer + length);
    connection->events.push_back(std::move(event));
    ScheduleDrainLocked(connection);
    return length;
}

size_t OnReadBody(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t room = size * count;
    const size_t left = connection->body.size() - connection->bodyPosition;
    const size_t copied = left < room ? left : room;
    if (copied != 0)
    {
        std::memcpy(buffer, connection->body.data() + connection->bodyPosition, copied);
        connection->lastActivity = std::chrono::steady_clock::now();
    }
    connection->bodyPosition += copied;
    return copied;
}

int OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    if (connection->cancelled.load(std::memory_order_acquire) || connection->stoppedByRecord.load(std::memory_order_acquire))
        return 1;
    if (uploadNow > 0 && static_cast<uint64_t>(uploadNow) > connection->uploaded)
    {
        connection->uploaded = static_cast<uint64_t>(uploadNow);
        connection->lastActivity = std::chrono::steady_clock::now();
        if (connection->callbacks.reportUploadProgress != nullptr)
        {
            PendingEvent event{PendingEvent::kUpload};
            event.value = connection->uploaded;
            Post(connection, std::move(event));
        }
    }
    return 0;
}

void ConfigureMethod(WWWConnection* connection, CURL* easy)
{
    const std::string& method = connection->method;
    const bool hasBody = !connection->body.empty();
    if (method == "HEAD")
        Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method == "PUT")
    {
        Curl().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        Curl().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(connection->body.size()));
    }
    else if (method == "POST" || hasBody)
    {
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(connection->body.size()));
        if (method != "POST")
            Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (method != "GET")
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    Curl().easy_setopt(easy, CURLOPT_READFUNCTION, &OnReadBody);
    Curl().easy_setopt(easy, CURLOPT_READDATA, connection);
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char block[16384];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof(block), file)) > 0)
        out.append(block, read);
    std::fclose(file);
    return true;
}

// The authorities a widened trust checks against: those curl would use (the trusted CA file, or
// the system's bundle) and the hook's extra file, as one PEM text.
std::string TrustBlob(const std::string& extraCAFile)
{
    std::string blob;
    std::string base = WWWGetTrustedCAFile();
    if (base.empty())
    {
        const curl_version_info_data* info = Curl().version_info(CURLVERSION_NOW);
        base = info != nullptr && info->cainfo != nullptr ? info->cainfo : "/etc/ssl/certs/ca-certificates.crt";
    }
    ReadWholeFile(base, blob);
    blob += "\n";
    ReadWholeFile(extraCAFile, blob);
    return blob;
}

// Builds the easy handle on the starting thread; the I/O thread adds it.
void ConfigureTransfer(WWWConnection* connection)
{
    CURL* easy = Curl().easy_init();
    connection->easy = easy;
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, connection);
    Curl().easy_setopt(easy, CURLOPT_URL, connection->url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Each transfer on a connection of its own, closed at its end: none is held idle between
    // requests (the multi handle would otherwise keep them for reuse).
    Curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // Larger receive blocks: fewer reads and fewer reports to the record on big bodies.
    Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kBodyBlockBytes));
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    WWWServerTrust trust;
    if (connection->secure && connection->delegate != nullptr && connection->delegate->HandleServerTrustChallenge(trust) &&
        !trust.extraCAFile.empty())
    {
        connection->caBlob = TrustBlob(trust.extraCAFile);
        curl_blob blob{connection->caBlob.data(), connection->caBlob.size(), CURL_BLOB_NOCOPY};
        Curl().easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    else
    {
        const std::string caFile = WWWGetTrustedCAFile();
        if (!caFile.empty())
            Curl().easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());   // copied by curl
    }
    if (connection->secure && !connection->user.empty() && !connection->password.empty())
    {
        // Sent only in answer to the server's challenge (curl probes first), and once: a second
        // challenge is the failed login's 401.
        Curl().easy_setopt(easy, CURLOPT_USERNAME, connection->user.c_str());
        Curl().easy_setopt(easy, CURLOPT_PASSWORD, connection->password.c_str());
        Curl().easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        connection->answersChallenge = true;
    }
    if (connection->manualRedirect == 0)
    {
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    }
    else
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // No byte moved for the idle time: the I/O thread ends the transfer (EndIdleTransfers). The
    // set-up (the TCP connection and the TLS handshake) gets the idle time as a whole.
    const uint32_t idleSeconds = WWWGetIdleTimeoutSeconds();
    connection->idleLimit = std::chrono::seconds(idleSeconds);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(idleSeconds) * 1000L);
    if (connection->timeoutSeconds != ~0ull)
        Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(connection->timeoutSeconds * 1000));
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, connection->headers);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, connection);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, connection);
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, connection);
    ConfigureMethod(connection, easy);
}

// --- "file:" URLs, read on the file pool ------------------------------------------------------

// The local path a "file:" URL names (percent-decoded); empty when it names another host.
std::string FilePathOf(const std::string& url)
{
    std::string path;
    if (CURLU* parsed = Curl().url())
    {
        char* host = nullptr;
        char* text = nullptr;
        if (Curl().url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
        {
            const bool hostOK = Curl().url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr ||
                                host[0] == 0 || std::strcmp(host, "localhost") == 0;
            if (hostOK && Curl().url_get(parsed, CURLUPART_PATH, &text, CURLU_URLDECODE) == CURLUE_OK && text != nullptr)
                path = text;
        }
        Curl().free(host);
        Curl().free(text);
        Curl().url_cleanup(parsed);
    }
    return path;
}

void ReadFileURL(void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const std::string path = FilePathOf(connection->url);
    const int descriptor = path.empty() || path.find('\0') != std::string::npos ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info = {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        const bool missing = descriptor < 0 && (errno == ENOENT || errno == ENOTDIR);
        if (missing || path.empty())
            ReportErrorNow(connection, kWWWErrorFileDoesNotExist, "The requested URL was not found on this server.");
        else
            ReportErrorNow(connection, kWWWErrorNoPermissionsToReadFile, "The file could not be read.");
        if (descriptor >= 0)
            ::close(descriptor);
        FinishNow(connection);
        Release(connection);
        return;
    }
    // Not an HTTP response: status 200, no estimate and no header text.
    if (connection->callbacks.reportResponse != nullptr)
        ToRecord(connection, [&](void* udata) { connection->callbacks.reportResponse(udata, 200, 0, nullptr); });
    std::vector<char> block(kBodyBlockBytes);
    for (;;)
    {
        // A shutdown waits for the file pool: a long read ends as a cancelled one.
        if (connection->cancelled.load(std::memory_order_acquire) || IsShuttingDown())
        {
            ReportErrorNow(connection, kWWWErrorCancelled, "cancelled");
            break;
        }
        const ssize_t read = ::read(descriptor, block.data(), block.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
        {
            ReportErrorNow(connection, kWWWErrorNoPermissionsToReadFile, "The file could not be read.");
            break;
        }
        if (read == 0)
            break;
        bool keep = true;
        if (connection->callbacks.receiveData != nullptr)
            ToRecord(connection, [&](void* udata) {
                keep = connection->callbacks.receiveData(udata, block.data(), static_cast<int32_t>(read), 0);
            });
        if (!keep)
            break;
    }
    ::close(descriptor);
    FinishNow(connection);
    Release(connection);
}
}  // namespace

WWWConnectionHandle WWWCreateConnection(const char* url, const char* method, const WWWHeaderField* fields,
                                        int32_t fieldCount, const WWWConnectionCallbacks* callbacks, void* udata)
{
    InitializeCurlOnce();
    WWWConnection* connection = VEXRA_NEW(WWWConnection, MemLabel::WebRequest)();
    connection->delegate = WWWNewConnectionDelegate();
    SplitCredentials(connection, url != nullptr ? url : "");
    connection->fileURL = StrBeginsWithCaseInsensitive(connection->url.c_str(), "file:");
    if (StrBeginsWithCaseInsensitive(connection->url.c_str(), "http:"))
        PlatformLog(kWWWPlainHTTPNotice);
    if (callbacks != nullptr)
        connection->callbacks = *callbacks;
    connection->udata = udata;

    std::vector<std::pair<std::string, std::string>> given;
    given.reserve(fieldCount > 0 ? static_cast<size_t>(fieldCount) : 0);
    for (int32_t i = 0; i < fieldCount; ++i)
    {
        if (fields[i].name == nullptr || HoldsLineBreak(fields[i].name) || HoldsLineBreak(fields[i].value))
        {
            // A line break would end the field early and let the rest be read as more of the request.
            connection->refusedHeader = true;
            continue;
        }
        given.emplace_back(fields[i].name, fields[i].value != nullptr ? fields[i].value : "");
    }
    VexraWWWRequestProvider* provider = WWWNewRequestProvider();
    const WWWURLRequest request =
        provider->AllocRequest(method != nullptr && method[0] != 0 ? method : "GET", connection->url.c_str(), given);
    VEXRA_DELETE(provider, MemLabel::WebRequest);
    connection->method = request.method.empty() ? "GET" : request.method;
    connection->refusedMethod = !IsHTTPToken(connection->method);
    connection->url = request.url;

    // curl adds an "Expect: 100-continue" to larger bodies and waits for the answer: not wanted.
    connection->headers = Curl().slist_append(connection->headers, "Expect:");
    std::string line;
    for (const auto& field : request.headers)
    {
        if (HoldsLineBreak(field.first.c_str()) || HoldsLineBreak(field.second.c_str()) || field.first.empty())
        {
            connection->refusedHeader = true;
            continue;
        }
        line.assign(field.first);
        if (field.second.empty())
            line += ";";   // curl's form for a header with an empty value
        else
        {
            line += ": ";
            line += field.second;
        }
        connection->headers = Curl().slist_append(connection->headers, line.c_str());
    }
    return connection;
}

void WWWStartConnection(WWWConnectionHandle connection, const void* body, uint32_t length, uint8_t manualRedirect,
                        uint64_t timeoutSeconds)
{
    if (body != nullptr && length != 0)
        connection->body.assign(static_cast<const char*>(body), static_cast<const char*>(body) + length);
    connection->manualRedirect = manualRedirect;
    connection->timeoutSeconds = timeoutSeconds;
    // The blocking start would stall the frame.
    const bool blocking = manualRedirect == kWWWManualRedirectBlocking;
    VEXRA_ASSERT_MSG(!blocking || !CurrentThreadIsMainThread(), "a blocking web transfer on the main thread");
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->started = true;
        if (connection->cancelled.load(std::memory_order_acquire))
            return;   // cancelled before its start: never started
    }
    CountInFlight(connection);
    if (connection->refusedHeader || connection->refusedMethod)
    {
        ReportErrorNow(connection, kWWWErrorBadURL,
                       connection->refusedHeader ? "A request header holds a line break." : "The request method is no HTTP token.");
        FinishNow(connection);
        return;
    }
    if (IsShuttingDown())
    {
        ReportErrorNow(connection, kWWWErrorCancelled, "cancelled");
        FinishNow(connection);
        return;
    }
    if (!connection->fileURL && !CurlAvailable())
    {
        // The error naming what failed went to the log when the library was looked for.
        ReportErrorNow(connection, kWWWErrorCannotConnectToHost, "The network library could not be loaded.");
        FinishNow(connection);
        return;
    }
    if (connection->fileURL)
    {
        Retain(connection);   // the reader's reference
        FilePool().Schedule(&ReadFileURL, connection);
    }
    else
    {
        ConfigureTransfer(connection);
        connection->starterDrains = blocking;
        if (connection->starterDrains)
            Retain(connection);   // held while this thread delivers the reports
        if (!AddTransfer(connection))
        {
            // The shutdown began meanwhile.
            Curl().easy_cleanup(connection->easy);
            connection->easy = nullptr;
            {
                std::lock_guard<std::mutex> lock(connection->mutex);
                connection->transferEnded = true;
            }
            if (connection->starterDrains)
                Release(connection);
            ReportErrorNow(connection, kWWWErrorCancelled, "cancelled");
            FinishNow(connection);
            return;
        }
        if (connection->starterDrains)
        {
            DrainUntilFinished(connection);
            Release(connection);
            return;
        }
    }
    if (blocking)
    {
        // Until the transfer's own end, also after a cancel: its reports (the cancel's error
        // among them) have all reached the record when the start returns.
        std::unique_lock<std::mutex> lock(connection->mutex);
        connection->condition.wait(lock, [&] { return connection->finished; });
    }
}

void WWWAllowReportsOnIOThread(WWWConnectionHandle connection)
{
    connection->reportsOnIOThread = true;
}

void WWWWaitForConnection(WWWConnectionHandle connection)
{
    std::unique_lock<std::mutex> lock(connection->mutex);
    connection->condition.wait(lock, [&] { return connection->done; });
}

bool WWWIsConnectionDone(WWWConnectionHandle connection)
{
    std::lock_guard<std::mutex> lock(connection->mutex);
    return connection->done;
}

int32_t WWWInFlightCount()
{
    SettleState& settle = Settle();
    std::lock_guard<std::mutex> lock(settle.mutex);
    return settle.inFlight;
}

bool WWWWaitUntilSettled(uint64_t deadlineNanoseconds)
{
    SettleState& settle = Settle();
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadlineNanoseconds)};
    std::unique_lock<std::mutex> lock(settle.mutex);
    if (settle.finished.wait_until(lock, deadline, [&] { return settle.awaited == 0; }))
        return true;
    ++settle.round;
    settle.awaited = 0;
    return false;
}

void WWWCancelConnection(WWWConnectionHandle connection)
{
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->cancelled.store(true, std::memory_order_release);
        running = connection->started && !connection->done && !connection->transferEnded && !connection->fileURL;
        connection->done = true;
    }
    connection->condition.notify_all();
    if (running)
        WakeTransfer(connection);
}

void WWWDestroyConnection(WWWConnectionHandle connection)
{
    if (connection == nullptr)
        return;
    WWWCancelConnection(connection);
    {
        std::lock_guard<std::recursive_mutex> lock(connection->callbackMutex);
        connection->detached = true;
    }
    Release(connection);
}


core::string WWWURLWithoutUserInfo(const char* url)
{
    if (url == nullptr)
        return core::string();
    core::string result;
    if (CURLU* parsed = Curl().url())
    {
        char* text = nullptr;
        if (Curl().url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            Curl().url_set(parsed, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
            Curl().url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
            Curl().url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        Curl().free(text);
        Curl().url_cleanup(parsed);
        if (!result.empty())
            return result;
    }
    const char* schemeEnd = std::strstr(url, "://");
    const char* authority = schemeEnd != nullptr ? schemeEnd + 3 : url;
    const char* pathStart = authority + std::strcspn(authority, "/?#");
    const char* at = nullptr;
    for (const char* p = authority; p < pathStart; ++p)
        if (*p == '@')
            at = p;
    if (at == nullptr)
        return core::string(url);
    result.assign(url, static_cast<size_t>(authority - url));
    result.append(at + 1);
    return result;
}

int64_t WWWCheckURL(const char* url)
{
    if (url == nullptr || url[0] == 0)
        return kWWWErrorBadURL;
    int64_t result = kWWWErrorBadURL;
    if (CURLU* parsed = Curl().url())
    {
        char* scheme = nullptr;
        if (Curl().url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            Curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
            result = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) ? int64_t(0) : int64_t(kWWWErrorUnsupportedURL);
        Curl().free(scheme);
        Curl().url_cleanup(parsed);
    }
    return result;
}

void WWWShutdownConnections()
{
    IOThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(gIOThreadMutex);
        gShuttingDown = true;
        thread = gIOThread;
    }
    // The transfers end and their last reports go to the web pool (or to their blocking starters).
    if (thread != nullptr)
        thread->Stop();
    {
        std::lock_guard<std::mutex> lock(gIOThreadMutex);
        gIOThread = nullptr;
    }
    delete thread;
    WebPool().Stop();
    FilePool().Stop();
    std::lock_guard<std::mutex> lock(gIOThreadMutex);
    gShuttingDown = false;
}

void WWWSetPlatformLogSink(WWWPlatformLogSink sink)
{
    gPlatformLogSink.store(sink, std::memory_order_release);
}

namespace
{
std::mutex gTrustedCAMutex;
std::string gTrustedCAFile;
}  // namespace

void WWWSetTrustedCAFile(const char* path)
{
    std::lock_guard<std::mutex> lock(gTrustedCAMutex);
    gTrustedCAFile = path != nullptr ? path : "";
}

std::string WWWGetTrustedCAFile()
{
    std::lock_guard<std::mutex> lock(gTrustedCAMutex);
    return gTrustedCAFile;
}

void WWWSetIdleTimeoutSeconds(uint32_t seconds)
{
    gIdleTimeoutSeconds.store(seconds != 0 ? seconds : 1, std::memory_order_release);
}

uint32_t WWWGetIdleTimeoutSeconds()
{
    return gIdleTimeoutSeconds.load(std::memory_order_acquire);
}
