/*
 * Collects a response body as it arrives and hands out a request body in pieces, with the
 * reference counts that end a handler's life. An announced length reserves room through Grow;
 * ReceiveData then appends each block, growing the storage first when the block would not fit. The
 * writer works on plain size and capacity fields and publishes copies with release stores, so
 * download progress reads atomics alone. For uploads, one atomic position drives reading, the
 * remaining count and progress.
 */
#include "Runtime/Networking/WebRequestHandlers.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

DownloadHandler::~DownloadHandler()
{
    ScriptingGCHandle::Release(m_ManagedHandle);
}

void DownloadHandler::Release()
{
    // fetch_sub returns the old count, so the caller that sees 1 dropped the last reference.
    // Acquire-release ordering makes the other owners' earlier writes visible before destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        VEXRA_DELETE(this, MemLabel::WebRequest);
}

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    if (m_Data != nullptr)
        VEXRA_FREE(MemLabel::WebRequest, m_Data);
}

namespace
{
// A large body is written once, front to back, by the transport thread: backed by huge pages
// where the system offers them, its first writes take one fault per 2 MB instead of one per page.
void PreferHugePages(void* block, uint64_t size)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // Rounds inwards to whole 2 MB spans, leaving neighbouring memory alone: a 6 MB block at
    // address 3 MB gives 4 to 8 MB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}
}  // namespace

bool DownloadHandlerBuffer::Grow(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    if (capacity > (uint64_t(1) << 47))
        return false;   // no block of that size can be had
    // Grown in place where the allocator can (large blocks are remapped, not copied).
    void* block = MemoryReallocate(m_Data, capacity, 16, MemLabel::WebRequest, kAllocateOptionReturnNullOnFailure,
                                   __FILE__, __LINE__);
    // Members change only after success, so a refusal leaves pointer, size and capacity intact for
    // a smaller try.
    if (block == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(block);
    PreferHugePages(m_Data + m_Size, capacity - m_Size);
    m_Capacity = capacity;
    m_PublishedCapacity.store(capacity, std::memory_order_release);
    return true;
}

size_t DownloadHandlerBuffer::ReceiveData(const void* bytes, size_t length)
{
    if (length == 0)
        return 0;
    const uint64_t newSize = m_Size + length;
    if (newSize > m_Capacity)
    {
        const uint64_t doubled = m_Capacity * 2;
        // With 90 of 100 bytes used, a 20-byte block asks for 200, a 200-byte block for 290. If
        // doubling is refused, the exact size is tried.
        if (!Grow(doubled > newSize ? doubled : newSize) && !Grow(newSize))
            return 0;
    }
    std::memcpy(m_Data + m_Size, bytes, length);
    m_Size = newSize;
    // Stored after the copy, so the published size never counts bytes still being written.
    m_PublishedSize.store(newSize, std::memory_order_release);
    AddBytesReceived(length);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    if (length <= m_Size)
        return;
    // Publishes the full length although the reservation is capped: for 1 GB, 64 MB is reserved
    // but progress is measured against 1 GB.
    m_Announced.store(length, std::memory_order_release);
    // An allocation refused here is not an error yet: the data may still fit as it comes.
    Grow(length < kMaxReservation ? length : kMaxReservation);
}

uint64_t DownloadHandlerBuffer::GetContentLength() const
{
    const uint64_t announced = m_Announced.load(std::memory_order_acquire);
    const uint64_t capacity = GetCapacity();
    return announced > capacity ? announced : capacity;
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    // Without an announced length the capacity stands in, so progress can drop: 90 of 100 is 0.9,
    // then 110 of 200 is 0.55.
    const uint64_t expected = GetContentLength();
    if (expected == 0)
        return 0.0f;
    const float progress = static_cast<float>(static_cast<double>(GetDataSize()) / static_cast<double>(expected));
    // The size is loaded after the expected length and may have passed it meanwhile.
    return progress < 1.0f ? progress : 1.0f;
}

UploadHandler::~UploadHandler()
{
    ScriptingGCHandle::Release(m_ManagedHandle);
}

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        VEXRA_DELETE(this, MemLabel::WebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(VEXRA_MALLOC_ALIGNED(MemLabel::WebRequest, static_cast<size_t>(length), 16));
    std::memcpy(m_Data, bytes, static_cast<size_t>(length));
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        VEXRA_FREE(MemLabel::WebRequest, m_Data);
    m_Data = nullptr;
    m_Length = 0;
    m_Position.store(0, std::memory_order_relaxed);
}

size_t UploadHandlerRaw::Read(void* destination, size_t elementSize, size_t count)
{
    // An empty handler answers kNoData; 0 means a body has been read to its end.
    if (m_Data == nullptr || m_Length == 0)
        return kNoData;
    const uint64_t position = m_Position.load(std::memory_order_acquire);
    if (position >= m_Length)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
    const uint64_t left = m_Length - position;
    // With 10 bytes, position 8 and 4 wanted, 2 are copied and the next call returns 0.
    const uint64_t copied = wanted < left ? wanted : left;
    std::memcpy(destination, m_Data + position, static_cast<size_t>(copied));
    m_Position.store(position + copied, std::memory_order_release);
    return static_cast<size_t>(copied);
}

uint64_t UploadHandlerRaw::GetRemaining() const
{
    const uint64_t position = m_Position.load(std::memory_order_acquire);
    return position < m_Length ? m_Length - position : 0;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Length == 0)
        return 1.0f;
    return static_cast<float>(static_cast<double>(GetBytesSent()) / static_cast<double>(m_Length));
}
