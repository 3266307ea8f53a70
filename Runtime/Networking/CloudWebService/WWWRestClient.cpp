/*
 * Runs one HTTP request at a time on a platform connection and hands the outcome to a listener
 * from Poll. The connection's callbacks fill a heap-allocated record under its mutex, and an
 * atomic flag set last tells Poll that the record is complete. A finished, cancelled or abandoned
 * request ends in Release, which destroys the connection before the record its callbacks write to.
 * The downloader further down drives such a client to replace a stored file.
 */
#include "Runtime/Networking/CloudWebService/WWWRestClient.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileCopy.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

namespace VexraEngine
{
namespace CloudWebService
{
struct WWWRestClient::Record
{
    Mutex mutex;
    RestResult result;       // under mutex
    bool responded = false;  // under mutex
    std::atomic<bool> done{false};

    static Record* Of(void* udata) { return static_cast<Record*>(udata); }

    static void ReportError(void* udata, int64_t code, const char* text)
    {
        Record* record = Of(udata);
        Mutex::AutoLock lock(record->mutex);
        if (record->result.failed)
            return;  // the first reason stands
        record->result.failed = true;
        record->result.error = Format("%s (%lld)", text != nullptr ? text : "", static_cast<long long>(code));
    }
    static void ReportResponse(void* udata, int64_t status, uint64_t, const char* headerText)
    {
        Record* record = Of(udata);
        Mutex::AutoLock lock(record->mutex);
        // A refused header block leaves responded false, so ReceiveData turns the body away and
        // Poll reports status 0.
        if (headerText != nullptr && std::strlen(headerText) > kMaxResponseHeaderBytes)
        {
            record->result.failed = true;
            record->result.error = "The response's header block is over its limit";
            return;
        }
        record->responded = true;
        record->result.etag = FindResponseHeader(headerText, "ETag");
        record->result.status = status > 0 && status < 1000 ? static_cast<int32_t>(status) : 0;
    }
    static bool ReceiveData(void* udata, const void* bytes, int32_t length, uint64_t)
    {
        Record* record = Of(udata);
        Mutex::AutoLock lock(record->mutex);
        if (!record->responded || length < 0)
            return false;
        // Checked before the append, so the body never grows past 1048576 bytes: with 1048570
        // held, 6 more are taken and 7 are refused. Negative lengths are gone by now, so the cast
        // cannot wrap.
        if (record->result.body.size() + static_cast<size_t>(length) > kMaxResponseBodyBytes)
        {
            record->result.failed = true;
            record->result.error = "The response's body is over its limit";
            return false;
        }
        record->result.body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    static void ReportUploadProgress(void*, uint64_t) {}
    // The release store pairs with the acquire load in Poll: once Poll sees true, it also sees
    // what was written to the record before.
    static void Finish(void* udata) { Of(udata)->done.store(true, std::memory_order_release); }
};

namespace
{
// The entries are matched by position, so their order must follow the fields of
// WWWConnectionCallbacks.
const WWWConnectionCallbacks kRestCallbacks = {&WWWRestClient::Record::ReportError, &WWWRestClient::Record::ReportResponse,
                                               &WWWRestClient::Record::ReceiveData, &WWWRestClient::Record::ReportUploadProgress,
                                               &WWWRestClient::Record::Finish};
}

WWWRestClient::WWWRestClient() = default;
WWWRestClient::~WWWRestClient() { Cancel(); }

core::string FindResponseHeader(const char* headerText, const char* name)
{
    core::string value(MemLabel::CloudService);
    if (headerText == nullptr)
        return value;
    const size_t nameLength = std::strlen(name);
    for (const char* line = headerText; *line != '\0';)
    {
        const char* end = std::strstr(line, "\r\n");
        const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        // For "ETag" the name length is 4, so "etag: x1" matches with its colon at index 4, while
        // "ETags: x1" does not. The length test keeps that index inside the line.
        if (length > nameLength && line[nameLength] == ':' && strncasecmp(line, name, nameLength) == 0)
        {
            const char* start = line + nameLength + 1;
            const char* stop = line + length;
            while (start < stop && (*start == ' ' || *start == '\t'))
                ++start;
            while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t'))
                --stop;
            value.assign(start, static_cast<size_t>(stop - start));
            return value;
        }
        if (end == nullptr)
            break;
        line = end + 2;
    }
    return value;
}

bool WWWRestClient::Post(const char* body, size_t length, IRestDownloaderListener* listener)
{
    return Send("POST", body, length, m_Headers, listener);
}

bool WWWRestClient::Get(const core::string& etag, IRestDownloaderListener* listener)
{
    // A copy, so the ETag of this one request does not stay in the stored headers. An empty ETag
    // leaves an "If-None-Match" that the caller put there in force.
    std::map<core::string, core::string> headers = m_Headers;
    if (!etag.empty())
        headers[core::string("If-None-Match")] = etag;
    return Send("GET", nullptr, 0, headers, listener);
}

bool WWWRestClient::Send(const char* method, const char* body, size_t length, const std::map<core::string, core::string>& headers,
                         IRestDownloaderListener* listener)
{
    // The listener doubles as the busy mark, so a null one could neither be told of the result nor
    // hold off a second request.
    if (IsBusy() || listener == nullptr)
        return false;
    m_Listener = listener;
    m_Record = VEXRA_NEW(Record, MemLabel::CloudService);
    std::vector<WWWHeaderField> fields;
    fields.reserve(headers.size());
    for (const auto& header : headers)
        fields.push_back(WWWHeaderField{header.first.c_str(), header.second.c_str()});
    // The connection takes a 32-bit length; without this test a body of 4294967296 bytes would be
    // announced as 0.
    if (WWWCheckURL(m_Url.c_str()) != 0 || length > UINT32_MAX)
    {
        // Never made: it completes as failed at the next poll.
        m_Record->result.failed = true;
        m_Record->result.error = Format("Cannot create the request to '%s'", WWWURLWithoutUserInfo(m_Url.c_str()).c_str());
        m_Record->done.store(true);
        return true;
    }
    m_Connection = WWWCreateConnection(m_Url.c_str(), method, fields.data(), static_cast<int32_t>(fields.size()), &kRestCallbacks, m_Record);
    if (m_Connection == nullptr)
    {
        m_Record->result.failed = true;
        m_Record->result.error = "Cannot create the request";
        // No connection exists to call Finish, so the flag is set here; otherwise Poll would wait
        // forever and the client would stay busy.
        m_Record->done.store(true);
        return true;
    }
    WWWStartConnection(m_Connection, body, static_cast<uint32_t>(length), 0, m_TimeoutSeconds);
    return true;
}

void WWWRestClient::Poll()
{
    if (m_Record == nullptr || !m_Record->done.load(std::memory_order_acquire))
        return;
    RestResult result;
    {
        Mutex::AutoLock lock(m_Record->mutex);
        result = m_Record->result;
        if (!m_Record->responded)
            result.status = 0;
        // An HTTP error keeps its status and gets no error text, so the warning below is logged
        // only for failures that carry a reason.
        if (!result.failed && result.status >= 400)
            result.failed = true;
    }
    // The listener is saved and the client released before the call, so the listener finds the
    // client idle and may start its next request from inside OnDownloadDone.
    IRestDownloaderListener* listener = m_Listener;
    Release();
    if (result.failed && !result.error.empty())
        WarningString(Format("Request to '%s' failed: %s", WWWURLWithoutUserInfo(m_Url.c_str()).c_str(), result.error.c_str()).c_str());
    listener->OnDownloadDone(result);
}

void WWWRestClient::Cancel() { Release(); }

void WWWRestClient::Release()
{
    if (m_Connection != nullptr)
    {
        WWWDestroyConnection(m_Connection);  // no report runs after this
        m_Connection = nullptr;
    }
    if (m_Record != nullptr)
    {
        VEXRA_DELETE(m_Record, MemLabel::CloudService);
        m_Record = nullptr;
    }
    m_Listener = nullptr;
}

WebFileDownloader::WebFileDownloader(const core::string& name, const core::string& path, const core::string& url)
    : m_Name(name), m_Path(path)
{
    m_Client.SetUrl(url);
}

void WebFileDownloader::Begin()
{
    // The GET passes no ETag of its own, which lets an "If-None-Match" set through GetClient reach
    // the server unchanged.
    const bool sent = m_Body.empty() ? m_Client.Get(core::string(), this) : m_Client.Post(m_Body.data(), m_Body.size(), this);
    if (!sent)
    {
        RestResult failed;
        failed.failed = true;
        OnDownloadDone(failed);
    }
}

void WebFileDownloader::OnDownloadDone(const RestResult& result)
{
    m_Done = true;
    m_Status = result.status;
    m_Etag = result.etag;
    const bool fresh = !result.failed && result.status >= 200 && result.status <= 204;
    m_Stored = fresh && Store(result.body);
    m_Changed = m_Stored;
    if (m_Stored && !m_Etag.empty())
    {
        // The client's header map still holds what was sent. If "a1" was sent and "a1" comes back
        // with a full body, the file is stored but does not count as changed; "b2" does.
        const auto sent = m_Client.GetRequestHeaders().find(core::string("If-None-Match"));
        if (sent != m_Client.GetRequestHeaders().end())
            m_Changed = sent->second != m_Etag;
    }
}

bool WebFileDownloader::Store(const core::string& body)
{
    core::string part = m_Path;
    part += ".part";
    if (!WriteBytesToFile(body.data(), body.size(), part))
    {
        ErrorString(Format("Cannot write the downloaded file '%s'", part.c_str()).c_str());
        return false;
    }
    FileEntryData from(part);
    FileEntryData to(m_Path);
    if (!MoveFileOrDirectory(from, to, 0))
    {
        ErrorString(Format("Cannot replace the file '%s' with its download", m_Path.c_str()).c_str());
        DeleteFileOrDirectory(part);
        return false;
    }
    return true;
}
}  // namespace CloudWebService
}  // namespace VexraEngine
