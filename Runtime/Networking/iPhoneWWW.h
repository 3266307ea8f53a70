#pragma once
// The platform's WWW: a DownloadHandlerBuffer and an UploadHandlerRaw subclass over the shell's
// connection, which follows redirects itself and runs the transfer on its I/O thread.
#include "Runtime/Networking/WWW.h"
#include "Runtime/Networking/WebRequestHandlers.h"

#include <map>

struct WWWConnection;
class iPhoneWWW;

namespace VexraEngine::CloudWebService
{
// The REST client's header map: ordered by the names' bytes (unsigned), shorter first on a tie.
using WWWRestHeaderMap = std::map<core::string, core::string>;
// The value stored under exactly this name (letter case counts), or null.
const core::string* FindHeaderValue(const WWWRestHeaderMap& headers, const core::string& name);
}  // namespace VexraEngine::CloudWebService

// The body buffer: each block goes on to the WWW (time-left estimate, archive test).
class WWWDownloadBuffer final : public DownloadHandlerBuffer
{
public:
    const uint8_t* GetReceivedBytes() const { return GetPartialData(); }
};

// The body: upload progress from the bytes the connection wrote.
class WWWUploadHandler final : public UploadHandler
{
public:
    WWWUploadHandler(const void* bytes, uint64_t length) : m_Raw(bytes, length), m_Length(length) {}
    void Rewind() override { m_Raw.Rewind(); }
    size_t Read(void* destination, size_t elementSize, size_t count) override { return m_Raw.Read(destination, elementSize, count); }
    uint64_t GetRemaining() const override { return m_Raw.GetRemaining(); }
    const uint8_t* GetData() const override { return m_Raw.GetData(); }
    uint64_t GetBytesSent() const override { return m_Raw.GetBytesSent(); }
    float GetProgress() const override;
    void OnBytesWritten(uint64_t count) override { m_Written.store(count, std::memory_order_release); }

private:
    UploadHandlerRaw m_Raw;
    uint64_t m_Length;
    std::atomic<uint64_t> m_Written{0};
};

class iPhoneWWW final : public WWW
{
public:
    iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const HeaderMap& headers, bool cached,
              uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    ~iPhoneWWW() override;
    // Starts the transfer (after construction, so that no report reaches a half-made object).
    void Start();

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override { return m_Download->GetReceivedBytes(); }
    size_t GetSize() override;
    size_t GetPartialSize() const override { return static_cast<size_t>(m_Download->GetDataSize()); }
    double GetETA() const override { return m_ETA.load(std::memory_order_acquire); }
    void LockPartialData() override { m_PartialLock.Lock(); }
    void UnlockPartialData() override { m_PartialLock.Unlock(); }
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    core::string GetResponseHeaders() override;
    bool HasDownloadedEverything() const override { return m_Download->IsDone(); }
    void BlockUntilDone() override;
    int32_t GetType() const override { return 1; }
    bool IsDownloadingDone() const override { return m_Done.load(std::memory_order_acquire); }
    // A cancelled download is done at once, also while its asset-bundle stream is unfinished.
    bool IsDone() const override { return m_Cancelled.load(std::memory_order_acquire) || WWW::IsDone(); }

private:
    static void OnError(void* udata, int64_t code, const char* text);
    static void OnResponse(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText);
    static bool OnData(void* udata, const void* bytes, int32_t length, uint64_t estimatedLength);
    static void OnUploadProgress(void* udata, uint64_t total);
    static void OnFinish(void* udata);

    core::string m_Url;
    HeaderMap m_RequestHeaders;
    HeaderMap m_ResponseHeaderMap;
    WWWDownloadBuffer* m_Download;
    WWWUploadHandler* m_Upload = nullptr;
    WWWConnection* m_Connection = nullptr;
    Mutex m_PartialLock;
    double m_StartTime = 0.0;
    std::atomic<double> m_ETA{0.0};
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Cancelled{false};
    // The transfer reported an error (an HTTP status of 400 or more among them) or the body did not
    // fit: the download did not complete.
    std::atomic<bool> m_Failed{false};
};
