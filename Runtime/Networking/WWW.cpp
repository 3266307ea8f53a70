/*
 * Downloads a URL in the background and offers its bytes, headers, progress and errors. Create
 * either lets the cached-bundle source serve a cached request or starts a connection, whose
 * callbacks fill a buffer on the transfer's thread. There FeedAssetBundleData tests the first
 * bytes and passes an archive on to a stream, which from then on decides when the object is done.
 * OnFinish ends the stream and the buffer before it sets the done flag, so a reader that sees the
 * flag finds finished data. Coroutine waits poll through delayed calls and hold their own
 * reference, and a shared list lets running downloads be cancelled together.
 */
#include "Runtime/Networking/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Networking/iPhoneWWW.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// While this is null, a detected archive gets no stream and simply downloads as plain bytes.
constinit AssetBundleStreamReceiverFactory g_StreamFactory = nullptr;
constinit CachedAssetBundleSource g_CachedSource = nullptr;

// The platform downloads alive now, so that the module's clean-up can stop them (a peer that
// never ends its answer would otherwise hold a transfer, and the shutdown, forever). Kept for the
// whole process: the connection's last report (and with it a download's destruction) may still
// run on the web pool while the process exits.
struct LiveDownloads
{
    // Held for the whole walk in CancelAllWWWDownloads. A destructor has to take it to remove its
    // entry, so the pointers in the list stay valid during the walk.
    Mutex mutex;
    std::vector<iPhoneWWW*> downloads;
};
LiveDownloads& GetLiveDownloads()
{
    static LiveDownloads* live = new LiveDownloads();
    return *live;
}
// The archive test reads at most 12 signature bytes and their terminator.
constexpr size_t kArchiveTestBytes = 13;
}  // namespace

void SetAssetBundleStreamReceiverFactory(AssetBundleStreamReceiverFactory factory)
{
    g_StreamFactory = factory;
}

void SetCachedAssetBundleSource(CachedAssetBundleSource source)
{
    g_CachedSource = source;
}

namespace
{
// A request without a transfer, done from the start and without bytes: a cached request served
// from the cache (its stream loads the bundle), or a request refused before anything was sent
// (its error says why).
class CachedWWW final : public WWW
{
public:
    // Takes over the receiver's one reference; the base destructor gives it back.
    // IsDownloadingDone answers true from the start, but IsDone asks the stream, so the object is
    // done only once the bundle has loaded.
    CachedWWW(const char* url, AssetBundleStreamReceiver* stream, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
        : WWW(true, hashLow, hashHigh, crc), m_Url(MemLabel::WebRequest)
    {
        m_Url = url;
        AttachAssetBundleStream(stream);
    }
    // No stream is attached here, so IsDone falls back to IsDownloadingDone and is true at once,
    // with GetError returning the given text.
    CachedWWW(const char* url, const char* error) : WWW(false, 0, 0, 0), m_Url(MemLabel::WebRequest), m_Type(1)
    {
        m_Url = url != nullptr ? url : "";
        SetError(core::string(error));
    }
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() const override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() const override { return 0; }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return 1.0f; }
    float GetUploadProgress() const override { return 1.0f; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedEverything() const override { return true; }
    void BlockUntilDone() override {}
    int32_t GetType() const override { return m_Type; }
    bool IsDownloadingDone() const override { return true; }

private:
    core::string m_Url;
    int32_t m_Type = 2;
};
}  // namespace

// --- The base ------------------------------------------------------------------------------------

WWW::WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
    : m_Error(MemLabel::WebRequest), m_Cached(cached), m_HashLow(hashLow), m_HashHigh(hashHigh), m_CRC(crc),
      m_ResponseHeaders(MemLabel::WebRequest)
{
}

// Gives back the reference that came from the stream factory or through AttachAssetBundleStream.
// The iPhoneWWW destructor has run by now and has destroyed its connection, so no callback can
// still be feeding the stream.
WWW::~WWW()
{
    if (AssetBundleStreamReceiver* stream = GetAssetBundleStream())
        stream->Release();
}

// A stream may still be working after the last byte has arrived, so its answer replaces the
// download's. OnFinish makes any late stream before it sets the done flag, so there is no moment
// when the object looks done and then is not.
bool WWW::IsDone() const
{
    AssetBundleStreamReceiver* stream = GetAssetBundleStream();
    return stream != nullptr ? stream->IsDone() : IsDownloadingDone();
}

const char* WWW::GetError()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Error.empty())
        return m_Error.c_str();
    // A stream keeps its own error. It is copied into m_Error on the first request, so later calls
    // return the same text and the pointer handed out stays valid for the life of the object.
    AssetBundleStreamReceiver* stream = GetAssetBundleStream();
    if (stream != nullptr && stream->HasFailed())
    {
        m_Error = stream->GetError();
        // The address without its user information: the text reaches scripts and logs.
        m_Error.append(" URL: ");
        m_Error.append(WWWURLWithoutUserInfo(GetUrl()));
        return m_Error.c_str();
    }
    return nullptr;
}

void WWW::SetError(const core::string& text)
{
    // The first error is the cause and stays: a later report (the transport's abort after a
    // cancel) must not rewrite a text that GetError has already handed out.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Error.empty())
        m_Error = text;
}

core::string WWW::GetResponseHeaders()
{
    return core::string(m_ResponseHeaders.c_str(), m_ResponseHeaders.size(), m_ResponseHeaders.get_memory_label());
}

bool WWW::IsCached() const
{
    AssetBundleStreamReceiver* stream = GetAssetBundleStream();
    return stream != nullptr ? stream->IsCached() : m_Cached;
}

// The value is stored first because a stream made later reads it through GetThreadPriority; a
// stream that already exists is told directly.
void WWW::SetThreadPriority(int32_t priority)
{
    m_Priority.store(priority, std::memory_order_release);
    if (AssetBundleStreamReceiver* stream = GetAssetBundleStream())
        stream->SetPriority(priority);
}

WWW* WWW::Create(const char* url, const void* body, int32_t bodyLength, const HeaderMap& headers, bool cached,
                 uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
{
    // The source may answer null when it does not hold this bundle version; the request then goes
    // on as an ordinary download that still carries the cached flag and the hash.
    if (cached && url != nullptr && g_CachedSource != nullptr)
        if (AssetBundleStreamReceiver* stream = g_CachedSource(url, hashLow, hashHigh, crc))
            return VEXRA_NEW(CachedWWW, MemLabel::WebRequest)(url, stream, hashLow, hashHigh, crc);
    HeaderMap copy = headers;
    if (url != nullptr && std::strncmp(url, "http", 4) == 0)
        HeaderHelper::AddHeader(copy, "X-Vexra-Version", GetEngineVersionString(), true);
    iPhoneWWW* www = VEXRA_NEW(iPhoneWWW, MemLabel::WebRequest)(url, body, bodyLength, copy, cached, hashLow, hashHigh, crc);
    // Kept apart from the constructor because callbacks may arrive on another thread as soon as
    // the connection starts, and they need a fully built object.
    www->Start();
    return www;
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' writes visible to the thread that
    // destroys the object, which may be the transfer's own.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        VEXRA_DELETE(this, MemLabel::WebRequest);
}

WWW* WWW::CreateFailed(const char* url, const char* error)
{
    return VEXRA_NEW(CachedWWW, MemLabel::WebRequest)(url, error);
}

namespace
{
// The delayed dispose: the entry's clean-up cancels and lets go, whether the entry runs (its call
// answers 1, so the clean-up follows) or is cleared with the manager.
int32_t DisposeCancelledWWW(Object*, void*) { return 1; }
void CancelAndReleaseWWW(void* data)
{
    WWW* www = static_cast<WWW*>(data);
    // The cancel has to come first, since the release may destroy the object. The reference
    // dropped here is the one the caller of Dispose handed over.
    www->Cancel();
    www->Release();
}
}  // namespace

void WWW::Dispose(WWW* www, bool cancel)
{
    if (www == nullptr)
        return;
    DelayedCallManager* calls = cancel ? GetDelayedCallManager() : nullptr;
    if (calls == nullptr)
    {
        if (cancel)
            www->Cancel();
        www->Release();
        return;
    }
    // The caller's reference travels with the entry as its user data, and the clean-up drops it.
    // That is why this path does not release, and why the caller must not use the pointer after
    // Dispose.
    calls->CallDelayed(&DisposeCancelledWWW, 0, www, &CancelAndReleaseWWW, kRunDynamicFrameRate | kCallOnClearAll, 0.0f,
                       0.0f);
}

// Works in two phases: the archive test, which runs once, then the hand-over of bytes the stream
// has not seen. Until the test has run nothing is streamed, but nothing is lost either, because
// the first hand-over starts at offset 0.
void WWW::FeedAssetBundleData(bool final)
{
    if (!m_ArchiveTestDone)
    {
        LockPartialData();
        const size_t size = GetPartialSize();
        // With 12 bytes received the test waits; with 13 it runs. At the end of the download it
        // runs on whatever is there, so a body of 5 bytes is still decided.
        if (size < kArchiveTestBytes && !final)
        {
            UnlockPartialData();   // too few bytes to decide: wait for more
            return;
        }
        bool archive = false;
        // An empty body at the end is not an archive, and no memory file is opened over it.
        if (size != 0)
        {
            FileEntryData entry = CreateMemoryFileEntry(MemLabel::WebRequest, FileOpenMode::Read,
                                                        const_cast<uint8_t*>(GetPartialData()), size, false);
            FileAccessor file;
            if (file.Open(entry, FileOpenMode::Read))
            {
                archive = ArchiveStorageReader::IsArchiveSignature(file);
                file.Close();
            }
        }
        UnlockPartialData();
        m_ArchiveDetected.store(archive, std::memory_order_release);
        if (archive && g_StreamFactory != nullptr)
        {
            // The priority is set before the pointer is published, so another thread cannot see
            // the stream without it.
            AssetBundleStreamReceiver* stream = g_StreamFactory(GetUrl(), m_HashLow, m_HashHigh, m_CRC, m_Cached);
            if (stream != nullptr)
                stream->SetPriority(GetThreadPriority());
            m_Stream.store(stream, std::memory_order_release);
        }
        // Set even when no stream was made, so that a plain file, or an archive without a factory,
        // is not tested again for each block.
        m_ArchiveTestDone = true;
    }
    if (AssetBundleStreamReceiver* stream = GetAssetBundleStream())
    {
        LockPartialData();
        const size_t size = GetPartialSize();
        // Passes only the new part. If 20 bytes were streamed and 50 have arrived, the stream gets
        // 30 bytes from offset 20. The final feed may carry a length of 0 and still matters,
        // because it tells the stream that the archive is complete.
        stream->FeedData(GetPartialData() + m_BytesStreamed, size - static_cast<size_t>(m_BytesStreamed), final);
        m_BytesStreamed = static_cast<int32_t>(size);
        UnlockPartialData();
    }
}

void WWW::AttachAssetBundleStream(AssetBundleStreamReceiver* stream)
{
    // Marks the test as done so that FeedAssetBundleData cannot replace this stream. The receiver
    // must not be null, as it is used straight away.
    m_ArchiveTestDone = true;
    m_ArchiveDetected.store(true, std::memory_order_release);
    stream->SetPriority(GetThreadPriority());
    m_Stream.store(stream, std::memory_order_release);
}

void WWW::AbortAssetBundleData(const char* reason)
{
    // A body too short to have been tested must not produce a stream after the failure, so the
    // test is closed here.
    m_ArchiveTestDone = true;
    if (AssetBundleStreamReceiver* stream = GetAssetBundleStream())
        stream->Abort(reason);
}

uint32_t WWW::GetAssetBundleExpectedSize() const
{
    AssetBundleStreamReceiver* stream = GetAssetBundleStream();
    return stream != nullptr ? stream->GetExpectedSize() : 0;
}

// Divides the remaining bytes by the average rate since the start. With 250 of 1000 bytes after 5
// seconds the rate is 50 per second, and the 750 left give 15 seconds.
double WWW::EstimateTimeLeft(int32_t received, int32_t expected, double startTime)
{
    // The unsigned subtraction avoids signed overflow. An unknown size is passed as 0, so the
    // result is negative and becomes 0, which gives an estimate of 0 seconds.
    int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(expected) - static_cast<uint32_t>(received));
    if (remaining < 0)
        remaining = 0;
    double elapsed = GetTimeSinceStartup() - startTime;
    // A block that arrives almost at once would otherwise divide by a time near zero and give a
    // meaningless rate.
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(received) / elapsed;
    return static_cast<double>(remaining) / rate;
}

// --- The coroutine wait ----------------------------------------------------------------------------

namespace
{
struct WaitRecord
{
    WWW* www;
    WWW::ResumeFunction resume;
    // An ID instead of a pointer, so that a destroyed owner is noticed by a failed lookup and
    // never dereferenced. 0 stands for no owner.
    int32_t ownerID;
    void* waiter;
    WWW::CleanupFunction cleanup;
    bool resumed;
};

// Compares record addresses, so that ending one wait leaves other waits of the same owner in
// place.
bool SameRecord(void* entryUserData, void* userData)
{
    return entryUserData == userData;
}

// Looks once at the download and returns, leaving the entry in place while there is nothing to do.
// The owner is checked first: if it is gone, the download is cancelled and the waiter is not
// resumed, even if the body is complete. An owner ID of 0 counts as gone.
int32_t CheckWait(Object*, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    Object* owner = record->ownerID != 0 ? PPtr<Object>::FromInstanceID(record->ownerID).Get() : nullptr;
    if (owner == nullptr)
    {
        record->www->Cancel();
    }
    else if (!record->www->IsDone())
        return 0;
    else
    {
        record->resumed = true;
        record->resume(owner, record->waiter);
    }
    // Ends the polling by removing exactly this record's entry. The record is the clean-up's to
    // free, so nothing may read it after this call.
    GetDelayedCallManager()->CancelCallDelayed(record->ownerID, &CheckWait, &SameRecord, record);
    return 0;
}

void CleanupWait(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    // The owner went first (its delayed calls go with it): the download is not wanted any more.
    if (!record->resumed && !record->www->IsDone())
        record->www->Cancel();
    // The waiter is cleaned up whether or not it was resumed. The record goes last because the
    // waiter and its clean-up function are read from it.
    record->www->Release();
    record->cleanup(record->waiter);
    VEXRA_DELETE(record, MemLabel::WebRequest);
}

// Takes charge of the waiter in both outcomes: on false it has already been cleaned up, on true
// the wait record does so later. The caller must not clean it up again.
bool WaitForManagedWWW(ScriptingObject* managed, Object* owner, void* waiter, CoroutineWWWResume resume,
                       void (*cleanup)(void*))
{
    WWW* www = static_cast<WWW*>(Scripting::NativePointerOfWrapper(managed));
    if (www == nullptr || GetDelayedCallManager() == nullptr)
    {
        cleanup(waiter);
        return false;
    }
    WWW::WaitUntilDone(www, resume, owner, waiter, cleanup);
    return true;
}
}  // namespace

void WWW::WaitUntilDone(WWW* www, ResumeFunction resume, Object* owner, void* waiter, CleanupFunction cleanup)
{
    // Keeps the download alive while the coroutine waits, even if the script lets go of its own
    // reference meanwhile.
    www->AddRef();
    WaitRecord* record = VEXRA_NEW(WaitRecord, MemLabel::WebRequest)(
        WaitRecord{www, resume, owner != nullptr ? owner->GetInstanceID() : 0, waiter, cleanup, false});
    GetDelayedCallManager()->CallDelayed(&CheckWait, record->ownerID, record, &CleanupWait,
                                         kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, -1.0f);
}

void CancelAllWWWDownloads()
{
    LiveDownloads& live = GetLiveDownloads();
    Mutex::AutoLock lock(live.mutex);
    for (iPhoneWWW* www : live.downloads)
        www->Cancel();
}

void InstallWWWCoroutineWait()
{
    SetCoroutineWWWWait(&WaitForManagedWWW);
}

// --- The platform's WWW ------------------------------------------------------------------------------

float WWWUploadHandler::GetProgress() const
{
    // An empty body counts as fully sent, which also avoids a division by zero. Otherwise 512 of
    // 2048 bytes give 0.25, and the result is capped at 1.
    if (m_Length == 0)
        return 1.0f;
    const double written = static_cast<double>(m_Written.load(std::memory_order_acquire));
    const double progress = written / static_cast<double>(m_Length);
    return static_cast<float>(progress < 1.0 ? progress : 1.0);
}

iPhoneWWW::iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const HeaderMap& headers, bool cached,
                     uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
    : WWW(cached, hashLow, hashHigh, crc), m_Url(MemLabel::WebRequest), m_RequestHeaders(headers),
      m_Download(VEXRA_NEW(WWWDownloadBuffer, MemLabel::WebRequest)())
{
    m_Url = url != nullptr ? url : "";
    LiveDownloads& live = GetLiveDownloads();
    Mutex::AutoLock lock(live.mutex);
    live.downloads.push_back(this);
    // A body of length 0 still makes an upload handler, and Start then sends a POST. A null body
    // or a negative length makes none, and the request is a GET.
    if (body != nullptr && bodyLength >= 0)
        m_Upload = VEXRA_NEW(WWWUploadHandler, MemLabel::WebRequest)(body, static_cast<uint64_t>(bodyLength));
}

iPhoneWWW::~iPhoneWWW()
{
    {
        // Leaves the list before anything is torn down, so CancelAllWWWDownloads cannot reach an
        // object whose connection is already destroyed. The inner scope frees the lock before the
        // connection is stopped.
        LiveDownloads& live = GetLiveDownloads();
        Mutex::AutoLock lock(live.mutex);
        live.downloads.erase(std::find(live.downloads.begin(), live.downloads.end(), this));
    }
    if (m_Connection != nullptr)
        WWWDestroyConnection(m_Connection);   // no report arrives after this
    // The buffers go after the connection, because its callbacks write to both of them.
    m_Download->Release();
    if (m_Upload != nullptr)
        m_Upload->Release();
}

void iPhoneWWW::Start()
{
    static constexpr WWWConnectionCallbacks kCallbacks = {&OnError, &OnResponse, &OnData, &OnUploadProgress, &OnFinish};
    std::vector<core::string> values;
    std::vector<WWWHeaderField> fields;
    // The fields below keep pointers into these strings. Without the reserve, a growing vector
    // could move the strings and leave earlier pointers dangling.
    values.reserve(m_RequestHeaders.size());
    for (const auto& header : m_RequestHeaders)
    {
        values.push_back(HeaderHelper::UnfoldHeaderValue(header.second));
        fields.push_back({header.first.c_str(), values.back().c_str()});
    }
    // Set before the connection starts, since OnData measures the rate from it on the transfer's
    // thread.
    m_StartTime = GetTimeSinceStartup();
    m_Connection = WWWCreateConnection(m_Url.c_str(), m_Upload != nullptr ? "POST" : "GET", fields.data(),
                                       static_cast<int32_t>(fields.size()), &kCallbacks, this);
    const uint8_t* body = m_Upload != nullptr ? m_Upload->GetData() : nullptr;
    const uint64_t length = m_Upload != nullptr ? m_Upload->GetRemaining() : 0;
    WWWStartConnection(m_Connection, body, static_cast<uint32_t>(length), 0, ~0ull);
}

const uint8_t* iPhoneWWW::GetData()
{
    return IsDownloadingDone() && m_Download->IsDone() ? m_Download->GetData() : nullptr;
}

size_t iPhoneWWW::GetSize()
{
    return IsDownloadingDone() && m_Download->IsDone() ? static_cast<size_t>(m_Download->GetDataSize()) : 0;
}

void iPhoneWWW::Cancel()
{
    // Set before the connection is told, so that an OnFinish caused by the cancel already sees it
    // and aborts the stream instead of completing it.
    m_Cancelled.store(true, std::memory_order_release);
    if (m_Connection != nullptr)
        WWWCancelConnection(m_Connection);
    // A download that has already finished gets no error from a late cancel. GetError also picks
    // up the text of a failed stream, so that cause is kept rather than hidden behind the abort
    // text.
    if (!IsDownloadingDone() && GetError() == nullptr)
        SetError("Request aborted");
}

float iPhoneWWW::GetProgress() const
{
    return IsDownloadingDone() ? 1.0f : m_Download->GetProgress();
}

float iPhoneWWW::GetUploadProgress() const
{
    // Without a body there is nothing to measure, so the value jumps from 0 to 1 when the download
    // ends.
    if (m_Upload == nullptr)
        return IsDownloadingDone() ? 1.0f : 0.0f;
    return m_Upload->GetProgress();
}

core::string iPhoneWWW::GetResponseHeaders()
{
    // OnResponse clears and refills the map on the transfer's thread, so it is formatted under the
    // same lock.
    Mutex::AutoLock lock(m_PartialLock);
    return HeaderHelper::FormatHeaders(m_ResponseHeaderMap);
}

void iPhoneWWW::BlockUntilDone()
{
    // A cancel also ends the loop, possibly before the transfer has reported its end. A caller
    // therefore cannot take the return as proof that IsDone is true.
    while (!IsDone() && !m_Cancelled.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Records the failure but does not finish the download; OnFinish does that. Codes from 100 to 599
// are put before the text, so 404 with "Not Found" becomes "404 Not Found". A cancel gets the same
// wording as in Cancel, and other codes show just their text.
void iPhoneWWW::OnError(void* udata, int64_t code, const char* text)
{
    iPhoneWWW& www = *static_cast<iPhoneWWW*>(udata);
    www.m_Failed.store(true, std::memory_order_release);
    if (code >= 100 && code <= 599)
        www.SetError(Format("%lld %s", static_cast<long long>(code), text != nullptr ? text : ""));
    else if (code == kWWWErrorCancelled)
        www.SetError("Request aborted");
    else
        www.SetError(text != nullptr ? text : "Unknown Error");
}

void iPhoneWWW::OnResponse(void* udata, int64_t, uint64_t estimatedLength, const char* headerText)
{
    iPhoneWWW& www = *static_cast<iPhoneWWW*>(udata);
    Mutex::AutoLock lock(www.m_PartialLock);
    if (headerText != nullptr)
    {
        // Headers of an earlier response are dropped, so the map describes only the latest one.
        www.m_ResponseHeaderMap.clear();
        HeaderHelper::ParseHeaders(www.m_ResponseHeaderMap, headerText);
        www.m_Download->SetHeadersReceived();
    }
    // 0 means the length is not known. The buffer's length is then left alone, and OnData looks
    // for another source.
    if (estimatedLength != 0)
        www.m_Download->ReceiveContentLength(estimatedLength);
}

bool iPhoneWWW::OnData(void* udata, const void* bytes, int32_t length, uint64_t)
{
    iPhoneWWW& www = *static_cast<iPhoneWWW*>(udata);
    size_t accepted = 0;
    {
        // Covers only the write to the buffer; FeedAssetBundleData further down takes the
        // partial-data lock itself.
        Mutex::AutoLock lock(www.m_PartialLock);
        accepted = www.m_Download->ReceiveData(bytes, static_cast<size_t>(length));
    }
    // The buffer took less than it was offered, so the body would have a gap. The failure flag
    // makes OnFinish abort the stream, and false is returned to the connection.
    if (accepted < static_cast<size_t>(length))
    {
        www.m_Failed.store(true, std::memory_order_release);
        www.SetError("Out of memory");
        return false;
    }
    const uint64_t received = www.m_Download->GetDataSize();
    uint64_t expected = www.m_Download->GetContentLength();
    // Without a length from the server, a stream may know the archive's size. The stream is made
    // further down, so the first block usually has neither and gets an estimate of 0.
    if (expected == 0)
        expected = www.GetAssetBundleExpectedSize();
    // The estimate takes 32-bit signed values, so 3,000,000,000 bytes count as 2,147,483,647
    // rather than turning negative.
    const auto clamp = [](uint64_t value) { return static_cast<int32_t>(value < 0x7FFFFFFFu ? value : 0x7FFFFFFFu); };
    www.m_ETA.store(EstimateTimeLeft(clamp(received), clamp(expected), www.m_StartTime), std::memory_order_release);
    www.FeedAssetBundleData(false);
    return true;
}

void iPhoneWWW::OnUploadProgress(void* udata, uint64_t total)
{
    iPhoneWWW& www = *static_cast<iPhoneWWW*>(udata);
    if (www.m_Upload != nullptr)
        www.m_Upload->OnBytesWritten(total);
}

void iPhoneWWW::OnFinish(void* udata)
{
    iPhoneWWW& www = *static_cast<iPhoneWWW*>(udata);
    // Released by its owner meanwhile: the destructor waits for this report to end, and the
    // download is no longer anyone's to finish.
    if (!www.TryAddRef())
        return;
    // A download that failed or was cancelled ends its stream as failed, never as complete.
    if (www.m_Failed.load(std::memory_order_acquire) || www.m_Cancelled.load(std::memory_order_acquire))
    {
        // The text can still be null: Cancel raises its flag before it stores an error, and this
        // report may run in between.
        const char* error = www.GetError();
        www.AbortAssetBundleData(error != nullptr ? error : "Request aborted");
    }
    else
        www.FeedAssetBundleData(true);
    www.m_Download->CompleteContent();
    // Comes after the stream's end and the buffer's completion. The release order lets a thread
    // that sees the flag read the body without the lock.
    www.m_Done.store(true, std::memory_order_release);
    // May drop the last reference and destroy the object, so www must not be touched after it.
    www.Release();
}

// The result points into the map and is valid only while that entry stays there.
const core::string* VexraEngine::CloudWebService::FindHeaderValue(const WWWRestHeaderMap& headers, const core::string& name)
{
    const auto found = headers.find(name);
    return found != headers.end() ? &found->second : nullptr;
}

Texture2D* WWW::GetTexture(bool markNonReadable)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0);
    const uint8_t* data = GetData();
    // Without a body the loader gets null and size 0 and fills in the placeholder, so the caller
    // receives a texture in either case.
    LoadImageIntoTexture(*texture, data, data != nullptr ? GetSize() : 0, 0, markNonReadable);
    return texture;
}
