/*
 * Takes pages from the memory manager and records them in a fixed table, so that they are freed
 * together; PageBuffer carves byte ranges out of one page at a time. A buffer frees nothing:
 * moving to a new page or clearing only drops its pointer, and earlier ranges stay valid until
 * ReleasePages runs, at the latest in the allocator's destructor. After a release, a buffer needs
 * Init or Reset before it appends again.
 */
#include "Runtime/Core/Allocator/PageAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

PageAllocator::PageAllocator(const char* name, MemoryLabel label) : m_Label(label), m_Name(name), m_PageCount(0)
{
}

PageAllocator::~PageAllocator()
{
    ReleasePages();
}

void* PageAllocator::AllocatePage(size_t size)
{
    // The atomic increment gives each caller its own slot, so threads can fill the table without a
    // lock.
    const int32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    // The count keeps counting refused requests; should it ever wrap, a negative index is
    // refused like any index past the table.
    if (index < 0 || index >= kMaxPages)
    {
        const core::string maximum = FormatBytes(kMaxMemory);
        const core::string message =
            Format("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, maximum.c_str());
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeErrorWithFile, 0);
        return nullptr;
    }
    void* page = GetMemoryManager().Allocate(size, kPageAlignment, m_Label, 0, "", 0);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::ReleasePages()
{
    int32_t count = m_PageCount.load(std::memory_order_relaxed);
    // Refused requests raise the count too, so it can pass the table's end.
    if (count < 0 || count > kMaxPages)
        count = kMaxPages;
    for (int32_t i = 0; i < count; ++i)
    {
        GetMemoryManager().Deallocate(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}

void PageBuffer::Init(PageAllocator& allocator)
{
    pageAllocator = &allocator;
    currentPage = nullptr;
    usedBytes = 0;
    capacity = 0;
    Reset(PageAllocator::kDefaultPageSize);
}

void PageBuffer::Clear()
{
    currentPage = nullptr;
    usedBytes = 0;
    capacity = 0;
    pageAllocator = nullptr;
}

void PageBuffer::Reset(uint32_t size)
{
    usedBytes = 0;
    currentPage = pageAllocator != nullptr ? static_cast<char*>(pageAllocator->AllocatePage(size)) : nullptr;
    capacity = currentPage != nullptr ? size : 0;
}

void* PageBuffer::Append(uint32_t n)
{
    // The sum is taken in 64 bits so that a large n cannot wrap past the check. With 990 of 1000
    // bytes used, asking for 20 starts a new page and leaves 10 unused.
    if (currentPage == nullptr || uint64_t(usedBytes) + n > capacity)
    {
        Reset(n > uint32_t(PageAllocator::kDefaultPageSize) ? n : uint32_t(PageAllocator::kDefaultPageSize));
        if (currentPage == nullptr)
            return nullptr;
    }
    char* result = currentPage + usedBytes;
    usedBytes += n;
    return result;
}
