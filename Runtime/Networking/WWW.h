#pragma once
// WWW: the engine's simple download object. Made from a URL, optional body bytes and request
// headers, it downloads in the background through its platform subclass (iPhoneWWW, over the
// shell's connection) and then offers the bytes, the error text, the response headers and
// progress; a coroutine may wait for it; an asset-bundle archive is recognised in its first bytes.
//
//     WWW* www = WWW::Create("http://127.0.0.1:8080/x", nullptr, -1, headers, false, 0, 0, 0);
//     ... www->IsDone() ...  www->GetData(), www->GetSize()
//     WWW::Dispose(www, true);   // cancels a download still running, then lets go (main thread)
//
// References (atomic): the creator's, each coroutine wait's, and the transfer's around its final
// report; the last release destroys the object. The transfer's thread writes the body and the
// response headers under the partial-data lock; the body is read only once the download is done.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/WebRequestHelpers.h"

class Object;
class Texture2D;

// The streamed asset-bundle load that a download recognised as an archive feeds while it
// arrives. The streamed-download record comes with the asset-bundle streaming; until it is
// installed the factory creates nothing.
class AssetBundleStreamReceiver
{
public:
    virtual ~AssetBundleStreamReceiver() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void FeedData(const uint8_t* bytes, size_t length, bool final) = 0;
    // The download failed or was cancelled: no more bytes come, and the stream fails with the
    // reason instead of ending (a cut-off archive is never a complete one).
    virtual void Abort(const char* reason) = 0;
    virtual bool IsDone() const = 0;
    virtual bool HasFailed() const = 0;
    virtual const char* GetError() const = 0;
    virtual bool IsCached() const = 0;
    virtual void SetPriority(int32_t priority) = 0;
    virtual uint32_t GetExpectedSize() const = 0;
};
// (url, version hash low and high, CRC, cached) -> a new receiver with one reference, or null.
using AssetBundleStreamReceiverFactory = AssetBundleStreamReceiver* (*)(const char* url, uint64_t hashLow,
                                                                        uint64_t hashHigh, uint32_t crc, bool cached);
void SetAssetBundleStreamReceiverFactory(AssetBundleStreamReceiverFactory factory);
// (url, version hash low and high, CRC) -> for a cached request whose bundle version the cache
// already holds, a receiver (one reference) that loads it from there without any download; else
// null, and the download starts. Set with the asset-bundle streaming.
using CachedAssetBundleSource = AssetBundleStreamReceiver* (*)(const char* url, uint64_t hashLow, uint64_t hashHigh,
                                                               uint32_t crc);
void SetCachedAssetBundleSource(CachedAssetBundleSource source);

class WWW
{
public:
    // Resumes the waiter once the download is done (owner, waiter); the clean-up takes the waiter.
    using ResumeFunction = int32_t (*)(Object* owner, void* waiter);
    using CleanupFunction = void (*)(void* waiter);

    WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // The whole body (null until the download is done) and its size.
    virtual const uint8_t* GetData() = 0;
    // What has arrived so far: read only between LockPartialData and UnlockPartialData.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    // Seconds until done, estimated after each received block.
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With an asset-bundle stream, whether that stream is done; else IsDownloadingDone.
    virtual bool IsDone() const;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // The stored text; else, after a failed stream, its text with " URL: " and the URL (composed
    // once); else null.
    virtual const char* GetError();
    virtual void SetError(const core::string& text);
    virtual const char* GetUrl() const = 0;
    virtual core::string GetResponseHeaders();
    virtual bool HasDownloadedEverything() const = 0;
    virtual void BlockUntilDone() = 0;
    // 2: cached data whose bytes may not be read directly.
    virtual int32_t GetType() const = 0;
    virtual AssetBundleStreamReceiver* GetAssetBundleStream() const { return m_Stream.load(std::memory_order_acquire); }
    virtual bool IsCached() const;
    virtual int32_t GetThreadPriority() const { return m_Priority.load(std::memory_order_acquire); }
    virtual void SetThreadPriority(int32_t priority);
    virtual void* GetUserPointer() const { return m_UserPointer; }
    virtual void SetUserPointer(void* pointer) { m_UserPointer = pointer; }
    virtual bool IsDownloadingDone() const = 0;
    virtual ~WWW();

    // A new download of url: the headers are copied; an URL starting with "http" gets
    // "X-Vexra-Version" (replacing a caller's). bodyLength -1: no body. The download starts;
    // except for a cached request that the cached-bundle source serves: that WWW (kind 2) has no
    // bytes of its own and is done when its bundle's stream is.
    static WWW* Create(const char* url, const void* body, int32_t bodyLength, const HeaderMap& headers, bool cached,
                       uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // A reference unless the last one is gone (the object is being destroyed): false then.
    bool TryAddRef()
    {
        int32_t count = m_RefCount.load(std::memory_order_acquire);
        while (count > 0 && !m_RefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
        {
        }
        return count > 0;
    }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // A request refused before anything was sent: done, without bytes, its error the text given.
    static WWW* CreateFailed(const char* url, const char* error);
    // Without cancel: releases now; with it, a delayed call on the main thread (after the next
    // script updates, or when the delayed calls are cleared) cancels the transfer, then releases;
    // without a delayed-call manager both happen at once. Main thread.
    static void Dispose(WWW* www, bool cancel);

    // After each received block (final false) and once at the end of a download that completed
    // (final true): the archive test once enough bytes for the longest signature have arrived (or
    // at the end), then the stream.
    void FeedAssetBundleData(bool final);
    // Instead of the final feed, at the end of a download that failed or was cancelled: its stream
    // (when the archive test made one) is aborted with the reason; no stream is made any more.
    void AbortAssetBundleData(const char* reason);
    // Whether the archive test found an asset-bundle archive (false before it ran).
    bool IsArchiveDetected() const { return m_ArchiveDetected.load(std::memory_order_acquire); }
    uint32_t GetAssetBundleExpectedSize() const;

    // The coroutine wait: a delayed call that resumes the waiter once the download is done; when
    // the owner goes first the download is cancelled and the waiter is not resumed.
    static void WaitUntilDone(WWW* www, ResumeFunction resume, Object* owner, void* waiter, CleanupFunction cleanup);
    // A new RGBA32 texture (2 x 2, no mips, before the load) holding the body decoded as PNG or
    // JPEG; without a body, or with one that does not decode, it holds the placeholder picture
    // (a warning says so). markNonReadable drops its CPU copy after the upload. Main thread.
    Texture2D* GetTexture(bool markNonReadable);
    static double EstimateTimeLeft(int32_t received, int32_t expected, double startTime);

protected:
    // A stream made before any data (a cached bundle); takes over the caller's reference.
    void AttachAssetBundleStream(AssetBundleStreamReceiver* stream);

private:
    // Made on the transfer's thread by the archive test, read by the main thread.
    std::atomic<AssetBundleStreamReceiver*> m_Stream{nullptr};
    bool m_ArchiveTestDone = false;
    int32_t m_BytesStreamed = 0;
    void* m_UserPointer = nullptr;
    core::string m_Error;
    Mutex m_Mutex;
    bool m_Cached;
    uint64_t m_HashLow;
    uint64_t m_HashHigh;
    uint32_t m_CRC;
    std::atomic<int32_t> m_Priority{2};
    core::string m_ResponseHeaders;
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<bool> m_ArchiveDetected{false};
};

// The coroutine wait's hook into the scripting core (set when the web-request module starts).
void InstallWWWCoroutineWait();
// Cancels every download still running (the module's clean-up).
void CancelAllWWWDownloads();
