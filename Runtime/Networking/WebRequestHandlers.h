#pragma once
// The handlers of a web request: an upload handler supplies the body, a download handler takes
// the response body. Both are reference counted and shared between the request, the transport
// and the managed wrapper scripts hold (which keeps a strong GC handle while it is attached).
//
//     DownloadHandlerBuffer* download = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
//     request->SetDownloadHandler(download);   // the request adds its own reference
//     download->Release();                      // ... and the creator lets go of its one
//
// Threads: the transport calls ReceiveContentLength, ReceiveData and the upload reads on its own
// thread while the main thread reads progress. Without a lock: the byte counts and the expected
// length are published atomically (progress reads only those), and the body itself is read only
// once CompleteContent has been published.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/ScriptingAPI.h"

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    // Releases the managed wrapper's handle.
    virtual ~DownloadHandler();

    virtual void DetachManagedObject(ScriptingObject*) {}
    virtual void AttachManagedObject(ScriptingObject*) {}
    // Bytes accepted: fewer than length stops the transfer.
    virtual size_t ReceiveData(const void* bytes, size_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void PrepareCompletion() {}
    virtual void CompleteContent() = 0;
    virtual bool NeedsMainThreadToComplete() const { return false; }
    // The body; valid once the content is complete (null while empty).
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetContentLength() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual float GetProgress() const = 0;
    // 1, or 2 and above, stops the request before it is sent.
    virtual int32_t Prepare() { return 0; }
    virtual void OnAbort() {}
    virtual bool IsDone() const { return m_ContentComplete.load(std::memory_order_acquire); }
    // Non-zero replaces a successful result.
    virtual int32_t GetErrorCode() const { return 0; }
    // Completion waits while this is true.
    virtual bool IsBusy() const { return false; }

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero destroys the handler and frees it with the web-request label.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    void SetHeadersReceived() { m_HeadersReceived.store(true, std::memory_order_release); }
    bool GetHeadersReceived() const { return m_HeadersReceived.load(std::memory_order_acquire); }
    uint64_t GetBytesReceived() const { return m_BytesReceived.load(std::memory_order_acquire); }

    // The managed wrapper: a strong handle while attached.
    ScriptingGCHandle& GetManagedHandle() { return m_ManagedHandle; }

protected:
    void AddBytesReceived(uint64_t count) { m_BytesReceived.fetch_add(count, std::memory_order_release); }
    void MarkContentComplete() { m_ContentComplete.store(true, std::memory_order_release); }

private:
    ScriptingGCHandle m_ManagedHandle;
    std::atomic<bool> m_HeadersReceived{false};
    std::atomic<bool> m_ContentComplete{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_BytesReceived{0};
};

// Keeps the whole body in one growable block under the web-request label. An announced length
// reserves at most kMaxReservation bytes up front (a hostile "Content-Length" gets no more, and
// pages not yet written hold no memory; a body up to that size lands without a copy); the
// block grows with the data (to the larger of twice its capacity and the new size), and a block
// that cannot be had makes ReceiveData accept nothing (the request then fails with 13). The
// block's whole 2 MB spans are backed by huge pages where the system offers them (a 64 MB body
// then faults 32 times, not 16,384; an unwritten span still holds no memory). Progress
// is the size over the larger of the announced length and the capacity.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static constexpr uint64_t kMaxReservation = 64u << 20;

    DownloadHandlerBuffer() = default;
    ~DownloadHandlerBuffer() override;

    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { MarkContentComplete(); }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetContentLength() const override;
    uint64_t GetDataSize() const override { return m_PublishedSize.load(std::memory_order_acquire); }
    float GetProgress() const override;

    uint64_t GetCapacity() const { return m_PublishedCapacity.load(std::memory_order_acquire); }

protected:
    // The writer's view (transport thread); the bytes received so far (held under the caller's
    // own lock when read before completion).
    const uint8_t* GetPartialData() const { return m_Data; }

private:
    bool Grow(uint64_t capacity);

    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    std::atomic<uint64_t> m_PublishedSize{0};
    std::atomic<uint64_t> m_PublishedCapacity{0};
    std::atomic<uint64_t> m_Announced{0};
};

class UploadHandler
{
public:
    // read() when the handler has no data.
    static constexpr size_t kNoData = 4294967295u;

    UploadHandler() : m_ContentType(MemLabel::WebRequest) {}
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;
    virtual ~UploadHandler();

    virtual void DetachManagedObject(ScriptingObject*) {}
    virtual void AttachManagedObject(ScriptingObject*) {}
    // Starts again from the first byte (before every send).
    virtual void Rewind() = 0;
    // Bytes copied into destination (at most elementSize * count), or kNoData.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetBytesSent() const = 0;
    virtual float GetProgress() const = 0;
    // The transport wrote this many bytes of the body so far.
    virtual void OnBytesWritten(uint64_t) {}

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }
    ScriptingGCHandle& GetManagedHandle() { return m_ManagedHandle; }

private:
    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_ManagedHandle;
    core::string m_ContentType;
};

// Serves a copy of a block of bytes (none when the pointer is null or the length 0).
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw(const void* bytes, uint64_t length);
    ~UploadHandlerRaw() override;

    void Rewind() override { m_Position.store(0, std::memory_order_release); }
    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetRemaining() const override;
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetBytesSent() const override { return m_Position.load(std::memory_order_acquire); }
    float GetProgress() const override;
    uint64_t GetLength() const { return m_Length; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Length = 0;
    std::atomic<uint64_t> m_Position{0};
};
