#pragma once
// The online services' REST client over the shell's connection: one POST at a time with a
// request header map kept in name order; the answer is judged on the main thread (Poll).
//
// The result carries the real HTTP status of the answer, failed or not, and 0 only when no answer
// came (a transport failure, a request that could not be made, an answer past its bounds), so a
// caller can tell a rejected request (400 to 499) from a server or network failure. A request
// that cannot be made completes as failed at the next Poll: nothing stays pending.
#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"

struct WWWConnection;

namespace VexraEngine
{
namespace CloudWebService
{
struct RestResult
{
    bool failed = false;
    int32_t status = 0;  // the HTTP status; 0 when no answer came
    core::string body{MemLabel::CloudService};
    core::string etag{MemLabel::CloudService};  // the answer's "ETag", empty when none
    core::string error{MemLabel::CloudService};
};

// The value of a field of the connection's header text ("Name: value" lines ending in CR LF),
// the name matched without regard to case; empty when absent.
core::string FindResponseHeader(const char* headerText, const char* name);

class IRestDownloaderListener
{
public:
    virtual void OnDownloadDone(const RestResult& result) = 0;
    virtual ~IRestDownloaderListener() = default;
};

class WWWRestClient
{
public:
    static constexpr size_t kMaxResponseBodyBytes = 1024 * 1024;
    static constexpr size_t kMaxResponseHeaderBytes = 64 * 1024;
    static constexpr uint64_t kDefaultTimeoutSeconds = 60;

    WWWRestClient();
    ~WWWRestClient();
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    std::map<core::string, core::string>& GetRequestHeaders() { return m_Headers; }
    void SetUrl(const core::string& url) { m_Url = url; }
    const core::string& GetUrl() const { return m_Url; }
    void SetTimeoutSeconds(uint64_t seconds) { m_TimeoutSeconds = seconds; }

    // Starts the POST of the body (copied). False while a request is in flight.
    bool Post(const char* body, size_t length, IRestDownloaderListener* listener);
    // Starts a GET; with an ETag it is sent as "If-None-Match", and an unchanged resource answers
    // 304 (not a failure, no body).
    bool Get(const core::string& etag, IRestDownloaderListener* listener);
    bool IsBusy() const { return m_Listener != nullptr; }
    // Main thread, once a frame: a finished request reports to its listener.
    void Poll();
    // Ends the request in flight without a report.
    void Cancel();

    // The connection's reports (any thread).
    struct Record;

private:
    void Release();
    bool Send(const char* method, const char* body, size_t length, const std::map<core::string, core::string>& headers,
              IRestDownloaderListener* listener);

    core::string m_Url{MemLabel::CloudService};
    std::map<core::string, core::string> m_Headers;
    uint64_t m_TimeoutSeconds = kDefaultTimeoutSeconds;
    IRestDownloaderListener* m_Listener = nullptr;
    WWWConnection* m_Connection = nullptr;
    Record* m_Record = nullptr;
};

// A file of a service's folder fetched over its own REST client: a POST when it has a body, else a
// GET, with the request headers given (an "If-None-Match" among them makes the answer's ETag tell
// whether the file changed). Only an answer of 200 to 204 replaces the file, written beside it
// first and then renamed over it, so a failed, cut-off or 304 answer keeps the stored file whole.
class WebFileDownloader : public IRestDownloaderListener
{
public:
    WebFileDownloader(const core::string& name, const core::string& path, const core::string& url);
    WebFileDownloader(const WebFileDownloader&) = delete;
    WebFileDownloader& operator=(const WebFileDownloader&) = delete;

    WWWRestClient& GetClient() { return m_Client; }
    void SetBody(const core::string& body) { m_Body = body; }
    // Sends the request; a request that cannot be sent is done at once, as failed.
    void Begin();
    // Main thread, once a frame, while it is the handler's current download.
    void Poll() { m_Client.Poll(); }
    bool IsDone() const { return m_Done; }

    const core::string& GetName() const { return m_Name; }
    const core::string& GetEtag() const { return m_Etag; }
    // True when the stored file was replaced and the ETag (if the request sent one to compare)
    // differs from the one sent.
    bool HasChanged() const { return m_Changed; }
    int32_t GetStatus() const { return m_Status; }
    bool IsStored() const { return m_Stored; }

    void OnDownloadDone(const RestResult& result) override;

private:
    bool Store(const core::string& body);

    WWWRestClient m_Client;
    core::string m_Name{MemLabel::CloudService};
    core::string m_Path{MemLabel::CloudService};
    core::string m_Body{MemLabel::CloudService};
    core::string m_Etag{MemLabel::CloudService};
    int32_t m_Status = 0;
    bool m_Done = false;
    bool m_Changed = false;
    bool m_Stored = false;
};
}  // namespace CloudWebService
}  // namespace VexraEngine
