#include "Runtime/Platform/WebConnection/WWWConnection.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"

struct WWWConnection
{
    std::atomic<int32_t> refCount{1};
    std::string url;   // without user information
    std::string method;
    std::string user;
    std::string password;
    bool secure = false;          // an "https" URL: only then are the credentials sent
    bool refusedHeader = false;   // a header field held CR or LF
    bool answersChallenge = false;   // the credentials go to the first challenge
    int32_t challenges = 0;
    curl_slist* headers = nullptr;
    WWWConnectionCallbacks callbacks{};
    void* udata = nullptr;

    // Held around every callback; a destroy sets detached under it, so no callback starts after.
    std::recursive_mutex callbackMutex;
    bool detached = false;

    // Guards done, started and multi (the handle a cancel wakes).
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool started = false;
    CURLM* multi = nullptr;
    std::atomic<bool> cancelled{false};

    std::vector<char> body;
    size_t bodyPosition = 0;
    uint8_t manualRedirect = 0;
    uint64_t timeoutSeconds = ~0ull;

    // The response being read (transfer thread only).
    CURL* easy = nullptr;
    std::string headerText;
    std::vector<std::pair<std::string, std::string>> fields;   // the response's, repeated ones joined
    uint32_t headerBytes = 0;
    int64_t status = 200;
    std::string reason;
    bool headersComplete = false;
    bool skipBody = false;
    bool badResponse = false;
    bool stoppedByRecord = false;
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

// Takes user and password out of the URL (percent-decoded) and keeps the URL without them.
void SplitCredentials(WWWConnection* connection, const char* url)
{
    connection->url = url;
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return;
    if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* scheme = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
            connection->secure = std::strcmp(scheme, "https") == 0;
        curl_free(scheme);
        char* user = nullptr;
        char* password = nullptr;
        if (curl_url_get(parsed, CURLUPART_USER, &user, CURLU_URLDECODE) == CURLUE_OK)
        {
            connection->user = user;
            if (curl_url_get(parsed, CURLUPART_PASSWORD, &password, CURLU_URLDECODE) == CURLUE_OK)
                connection->password = password;
            char* rebuilt = nullptr;
            if (curl_url_set(parsed, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
                curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
                curl_url_get(parsed, CURLUPART_URL, &rebuilt, 0) == CURLUE_OK)
                connection->url = rebuilt;
            curl_free(rebuilt);
        }
        curl_free(user);
        curl_free(password);
    }
    curl_url_cleanup(parsed);
}

void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void Retain(WWWConnection* connection)
{
    connection->refCount.fetch_add(1, std::memory_order_relaxed);
}

void Release(WWWConnection* connection)
{
    if (connection->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        curl_slist_free_all(connection->headers);
        VEXRA_DELETE(connection, MemLabel::WebRequest);
    }
}

bool IsFollowedRedirect(int64_t status)
{
    return status >= 300 && status <= 308 && status != 304 && status != 306;
}

void MarkDone(WWWConnection* connection)
{
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->done = true;
    }
    connection->condition.notify_all();
}

// Callbacks into the record, one at a time and never after a destroy.
template <class Call>
void ToRecord(WWWConnection* connection, Call call)
{
    std::lock_guard<std::recursive_mutex> lock(connection->callbackMutex);
    if (!connection->detached)
        call(connection->udata);
}

void ReportError(WWWConnection* connection, int64_t code, const char* text)
{
    if (connection->callbacks.reportError != nullptr)
        ToRecord(connection, [&](void* udata) { connection->callbacks.reportError(udata, code, text); });
}

// The redirect target resolved against the URL that answered (unchanged when it does not parse).
std::string AbsoluteLocation(WWWConnection* connection, const std::string& location)
{
    char* effective = nullptr;
    if (curl_easy_getinfo(connection->easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || effective == nullptr)
        return location;
    std::string result = location;
    if (CURLU* parsed = curl_url())
    {
        char* text = nullptr;
        if (curl_url_set(parsed, CURLUPART_URL, effective, 0) == CURLUE_OK &&
            curl_url_set(parsed, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        curl_free(text);
        curl_url_cleanup(parsed);
    }
    return result;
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
    uint64_t estimate = 0;
    curl_off_t length = -1;
    if (curl_easy_getinfo(connection->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 1 &&
        !(connection->status >= 300 && connection->status <= 399))
        estimate = static_cast<uint64_t>(length);
    std::string& text = connection->headerText;
    text.clear();
    text.reserve(1024);
    text += "Status: HTTP/1.1 " + std::to_string(connection->status) + " " + connection->reason + "\r\n";
    const bool absoluteLocation = connection->manualRedirect != 0 && connection->status >= 300 && connection->status <= 399;
    for (const auto& field : connection->fields)
    {
        const bool isLocation = absoluteLocation && EqualsIgnoringCase(field.first, "Location");
        text += field.first + ": " + (isLocation ? AbsoluteLocation(connection, field.second) : field.second) + "\r\n";
    }
    if (connection->status >= 400)
        ReportError(connection, connection->status, connection->reason.c_str());
    if (connection->callbacks.reportResponse != nullptr)
        ToRecord(connection, [&](void* udata) {
            connection->callbacks.reportResponse(udata, connection->status, estimate, connection->headerText.c_str());
        });
    // A redirect left to the engine ends here: its body is not the resource's.
    if (connection->manualRedirect != 0 && IsFollowedRedirect(connection->status))
        connection->skipBody = true;
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t length = size * count;
    if (length >= 5 && std::memcmp(buffer, "HTTP/", 5) == 0)
    {
        // A new response (an interim one, or the next hop of a followed redirect).
        connection->headerText.clear();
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

size_t OnBody(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t length = size * count;
    if (connection->skipBody || connection->callbacks.receiveData == nullptr)
        return length;
    bool keep = true;
    uint64_t estimate = 0;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(connection->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced >= 1 && !(connection->status >= 300 && connection->status <= 399))
        estimate = static_cast<uint64_t>(announced);
    ToRecord(connection, [&](void* udata) {
        keep = connection->callbacks.receiveData(udata, buffer, static_cast<int32_t>(length), estimate);
    });
    if (!keep)
    {
        connection->stoppedByRecord = true;
        return 0;
    }
    return length;
}

size_t OnReadBody(char* buffer, size_t size, size_t count, void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    const size_t room = size * count;
    const size_t left = connection->body.size() - connection->bodyPosition;
    const size_t copied = left < room ? left : room;
    if (copied != 0)
        std::memcpy(buffer, connection->body.data() + connection->bodyPosition, copied);
    connection->bodyPosition += copied;
    return copied;
}

int OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    if (connection->cancelled.load(std::memory_order_acquire))
        return 1;
    if (uploadNow > 0 && static_cast<uint64_t>(uploadNow) > connection->uploaded)
    {
        connection->uploaded = static_cast<uint64_t>(uploadNow);
        if (connection->callbacks.reportUploadProgress != nullptr)
            ToRecord(connection, [&](void* udata) { connection->callbacks.reportUploadProgress(udata, connection->uploaded); });
    }
    return 0;
}

void ConfigureMethod(WWWConnection* connection, CURL* easy)
{
    const std::string& method = connection->method;
    const bool hasBody = !connection->body.empty();
    if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method == "PUT")
    {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(connection->body.size()));
    }
    else if (method == "POST" || hasBody)
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(connection->body.size()));
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &OnReadBody);
    curl_easy_setopt(easy, CURLOPT_READDATA, connection);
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
    return {kWWWErrorNetworkConnectionLost, curl_easy_strerror(result)};
}

void Perform(WWWConnection* connection)
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    connection->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, connection->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Larger receive blocks: fewer reads and fewer calls into the record on big bodies.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = WWWGetTrustedCAFile();
    if (!caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());   // copied by curl
    if (connection->secure && !connection->user.empty() && !connection->password.empty())
    {
        // Sent only in answer to the server's challenge (curl probes first), and once: a second
        // challenge is the failed login's 401.
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection->password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        connection->answersChallenge = true;
    }
    if (connection->manualRedirect == 0)
    {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    }
    else
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Less than a byte a second for the idle time: the peer has gone quiet.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(WWWGetIdleTimeoutSeconds()));
    if (connection->timeoutSeconds != ~0ull)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(connection->timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, connection->headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, connection);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, connection);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, connection);
    ConfigureMethod(connection, easy);
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->multi = multi;
    }

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;)
    {
        if (connection->cancelled.load(std::memory_order_acquire))
            break;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0)
        {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    connection->easy = nullptr;

    if (result != CURLE_OK && !connection->stoppedByRecord)
    {
        const PlatformError error = PlatformErrorFor(connection, result);
        ReportError(connection, error.code, error.text);
    }
    if (connection->callbacks.finish != nullptr)
        ToRecord(connection, [&](void* udata) { connection->callbacks.finish(udata); });
    MarkDone(connection);
}

void PerformJob(void* userData)
{
    WWWConnection* connection = static_cast<WWWConnection*>(userData);
    Perform(connection);
    Release(connection);
}
}  // namespace

WWWConnectionHandle WWWCreateConnection(const char* url, const char* method, const WWWHeaderField* fields,
                                        int32_t fieldCount, const WWWConnectionCallbacks* callbacks, void* udata)
{
    InitializeCurlOnce();
    WWWConnection* connection = VEXRA_NEW(WWWConnection, MemLabel::WebRequest)();
    SplitCredentials(connection, url != nullptr ? url : "");
    if (StrBeginsWithCaseInsensitive(connection->url.c_str(), "http:"))
        PlatformLog(kWWWPlainHTTPNotice);
    connection->method = method != nullptr && method[0] != 0 ? method : "GET";
    if (callbacks != nullptr)
        connection->callbacks = *callbacks;
    connection->udata = udata;
    // curl adds an "Expect: 100-continue" to larger bodies and waits for the answer: not wanted.
    connection->headers = curl_slist_append(connection->headers, "Expect:");
    std::string line;
    for (int32_t i = 0; i < fieldCount; ++i)
    {
        if (fields[i].name == nullptr || HoldsLineBreak(fields[i].name) || HoldsLineBreak(fields[i].value))
        {
            // A line break would end the field early and let the rest be read as more of the request.
            connection->refusedHeader = true;
            continue;
        }
        line.assign(fields[i].name);
        if (fields[i].value == nullptr || fields[i].value[0] == 0)
            line += ";";   // curl's form for a header with an empty value
        else
        {
            line += ": ";
            line += fields[i].value;
        }
        connection->headers = curl_slist_append(connection->headers, line.c_str());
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
    VEXRA_ASSERT_MSG(manualRedirect == 0 || !CurrentThreadIsMainThread(), "a blocking web transfer on the main thread");
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->started = true;
        if (connection->cancelled.load(std::memory_order_acquire))
            return;   // cancelled before its start: never started
    }
    if (connection->refusedHeader)
    {
        ReportError(connection, kWWWErrorBadURL, "A request header holds a line break.");
        if (connection->callbacks.finish != nullptr)
            ToRecord(connection, [&](void* udata) { connection->callbacks.finish(udata); });
        MarkDone(connection);
        return;
    }
    BackgroundWorker* worker = GetBackgroundWorker();
    if (manualRedirect != 0 || worker == nullptr)
    {
        Perform(connection);
        return;
    }
    Retain(connection);
    worker->ScheduleJob(&PerformJob, connection);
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

void WWWCancelConnection(WWWConnectionHandle connection)
{
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        connection->cancelled.store(true, std::memory_order_release);
        if (connection->multi != nullptr)
            curl_multi_wakeup(connection->multi);
        connection->done = true;
    }
    connection->condition.notify_all();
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
    if (CURLU* parsed = curl_url())
    {
        char* text = nullptr;
        if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            curl_url_set(parsed, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
            curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        curl_free(text);
        curl_url_cleanup(parsed);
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
    if (CURLU* parsed = curl_url())
    {
        char* scheme = nullptr;
        if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
            result = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) ? int64_t(0) : int64_t(kWWWErrorUnsupportedURL);
        curl_free(scheme);
        curl_url_cleanup(parsed);
    }
    return result;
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
