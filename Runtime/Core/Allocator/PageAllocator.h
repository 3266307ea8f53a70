#pragma once
// Bulk allocation for per-frame producers: a PageAllocator hands out pages under one memory
// label and releases them all at once; a PageBuffer is a bump buffer over the current page of a
// page allocator.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"

class PageAllocator
{
public:
    enum : int32_t
    {
        kMaxPages = 8192,
        kDefaultPageSize = 32768,
        kPageAlignment = 128,
    };
    // 8192 pages of 32768 bytes: the designed maximum, stated in the out-of-memory message.
    static constexpr int64_t kMaxMemory = int64_t(kMaxPages) * kDefaultPageSize;

    // name: used in the out-of-memory message (for example "RenderNodeQueue").
    PageAllocator(const char* name, MemoryLabel label);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A 128-byte-aligned page of size bytes, or null (more than kMaxPages pages, or no memory).
    // Any thread may call it.
    void* AllocatePage(size_t size);
    // Frees every stored page under the label; the page count becomes 0. Not synchronised with
    // AllocatePage: the owner calls it.
    void ReleasePages();

    // Pages requested since the last release, refused requests included.
    int32_t GetPageCount() const { return m_PageCount.load(std::memory_order_relaxed); }
    MemoryLabel GetLabel() const { return m_Label; }
    const char* GetName() const { return m_Name; }

private:
    MemoryLabel m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<int32_t> m_PageCount;
};

// A bump buffer over the current page of a page allocator. Producers take bytes with Append;
// a full page is left with the page allocator (until its ReleasePages) and a new one taken.
struct PageBuffer
{
    PageBuffer() { Clear(); }
    // Takes a first page of 32768 bytes.
    explicit PageBuffer(PageAllocator& allocator) { Init(allocator); }
    // The same initialisation for an already constructed buffer.
    void Init(PageAllocator& allocator);
    // Page and allocator null, both sizes 0.
    void Clear();
    // A new page of size bytes; used bytes 0. When the page allocator has no page to give, the
    // buffer is left with no page and no capacity.
    void Reset(uint32_t size);
    // n bytes at the end of the buffer, taking a new page (of max(n, 32768) bytes) when they
    // do not fit; null when no page can be had.
    void* Append(uint32_t n);

    char* currentPage;
    uint32_t usedBytes;
    uint32_t capacity;
    PageAllocator* pageAllocator;
};
