#include "Runtime/Core/Allocator/StackAllocator.h"

#include <atomic>
#include <cstring>
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/TempAllocatorSupport.h"
#include "Runtime/Core/Startup/Log.h"

// Every block is preceded by this header. The size word holds size x 2, bit 0 set once the
// block has been freed and accounted by the owning thread. The tag tells live blocks from
// freed ones and from pointers that are not block starts at all; a block freed by another
// thread is tagged so that its owner accounts for it when it pops it.
struct StackAllocator::Header
{
    char* previous;
    uint32_t sizeWord;
    uint32_t tag;
};

namespace
{
constexpr uint32_t kTagLive = 0x5AC1A11Eu;
constexpr uint32_t kTagFreed = 0x5AC1F4EEu;
constexpr uint32_t kTagFreedByOtherThread = 0x5AC1DEFEu;
constexpr size_t kHeaderSize = 16;
// The size word stores size x 2 in 32 bits.
constexpr size_t kMaxStackRequest = 0x7FFFFFFFu;

const char* const kInvalidStackPointer = "Invalid memory pointer was detected in StackAllocator::Deallocate!";

template <class T>
inline T LoadRelaxed(const T& value)
{
    return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
}
// Counters have one writer (the owning thread); readers on other threads load them relaxed.
template <class T>
inline void StoreRelaxed(T& value, T newValue)
{
    std::atomic_ref<T>(value).store(newValue, std::memory_order_relaxed);
}

inline uint32_t LoadTag(const uint32_t& tag)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(tag)).load(std::memory_order_acquire);
}
inline bool SwapTag(uint32_t& tag, uint32_t expected, uint32_t desired)
{
    return std::atomic_ref<uint32_t>(tag).compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
}
}

static_assert(sizeof(void*) == 8, "the stack header is laid out for 64-bit pointers");

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name)
    : BaseAllocator(name),
      m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(blockSize),
      m_WantedBlockSize(blockSize),
      m_FallbackLabel(fallbackLabel),
      m_Top(nullptr)
{
    // Without a stack block every request goes to the fallback label.
    if (m_Block == nullptr)
        m_BlockSize = m_WantedBlockSize = 0;
    m_ReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

StackAllocator::Header* StackAllocator::HeaderOf(const void* block)
{
    static_assert(sizeof(Header) == kHeaderSize, "the header is 16 bytes");
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
}

const void* StackAllocator::GetStackEnd() const
{
    if (m_Top == nullptr)
        return m_Block;
    return m_Top + (HeaderOf(m_Top)->sizeWord >> 1);
}

bool StackAllocator::IsLiveBlock(const void* block) const
{
    const char* p = static_cast<const char*>(block);
    if (p < m_Block + kHeaderSize || p >= m_Block + m_BlockSize || m_Top == nullptr)
        return false;
    // Every live block lies at or below the top block.
    if (p > m_Top)
        return false;
    return LoadTag(HeaderOf(block)->tag) == kTagLive;
}

BaseAllocator* StackAllocator::FallbackAllocator() const
{
    return TempAllocatorFallback(m_FallbackLabel);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = TempAllocatorAlignment(alignment);
    if (m_Block != nullptr && size <= kMaxStackRequest && alignment <= m_BlockSize)
    {
        const uintptr_t blockStart = reinterpret_cast<uintptr_t>(m_Block);
        const uintptr_t blockEnd = blockStart + m_BlockSize;
        const uintptr_t end = reinterpret_cast<uintptr_t>(GetStackEnd());
        const uintptr_t a = (end + alignment - 1) & ~(alignment - 1);
        const size_t headerSpace = (kHeaderSize + alignment - 1) & ~(alignment - 1);
        const size_t need = (size + headerSpace + alignment - 1) & ~(alignment - 1);
        if (a >= blockStart && a < blockEnd && blockEnd - a >= need)
        {
            char* block = reinterpret_cast<char*>(a + headerSpace);
            Header* header = HeaderOf(block);
            header->previous = m_Top;
            header->sizeWord = static_cast<uint32_t>(size) << 1;
            std::atomic_ref<uint32_t>(header->tag).store(kTagLive, std::memory_order_relaxed);
            m_Top = block;

            const size_t used = m_UsedBytes + size;
            StoreRelaxed(m_UsedBytes, used);
            StoreRelaxed(m_OverheadBytes, m_OverheadBytes + kHeaderSize);
            if (used > m_PeakUsedBytes)
                StoreRelaxed(m_PeakUsedBytes, used);
            StoreRelaxed(m_AllocationCount, m_AllocationCount + 1);
            return block;
        }
    }
    BaseAllocator* fallback = FallbackAllocator();
    if (fallback == nullptr)
        return nullptr;
    return fallback->Allocate(size, TempAllocatorWorkingAlignment(alignment));
}

void StackAllocator::PopFreedBlocks()
{
    while (m_Top != nullptr)
    {
        Header* header = HeaderOf(m_Top);
        const uint32_t tag = LoadTag(header->tag);
        if (tag == kTagFreedByOtherThread)
        {
            // Freed by another thread: its accounting happens here, on the owning thread.
            const size_t size = header->sizeWord >> 1;
            StoreRelaxed(m_UsedBytes, m_UsedBytes - size);
            StoreRelaxed(m_OverheadBytes, m_OverheadBytes - kHeaderSize);
            StoreRelaxed(m_AllocationCount, m_AllocationCount - 1);
            header->sizeWord |= 1;
        }
        else if (tag != kTagFreed)
            break;
        m_Top = header->previous;
    }
}

bool StackAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr)
        return true;
    if (InStackBlock(block))
    {
        Header* header = HeaderOf(block);
        // IsLiveBlock reads the tag with acquire; the owning thread then marks the block with a
        // plain release store rather than a locked swap: the only other writer is a free from
        // another thread of this same block, which is a double free either way.
        if (!IsLiveBlock(block))
        {
            // A freed block, or a pointer into the stack that is no block start: nothing is
            // touched, the stack stays as it is.
            ErrorString(kInvalidStackPointer);
            return true;
        }
        std::atomic_ref<uint32_t>(header->tag).store(kTagFreed, std::memory_order_release);
        const size_t size = header->sizeWord >> 1;
        StoreRelaxed(m_UsedBytes, m_UsedBytes - size);
        StoreRelaxed(m_OverheadBytes, m_OverheadBytes - kHeaderSize);
        StoreRelaxed(m_AllocationCount, m_AllocationCount - 1);
        header->sizeWord |= 1;
        if (block == m_Top)
            PopFreedBlocks();
        return true;
    }
    // Outside the stack: only a block the fallback allocator owns goes there. Anything else
    // (a block of another thread's stack, a foreign pointer) is refused.
    BaseAllocator* fallback = FallbackAllocator();
    if (fallback == nullptr || !fallback->Owns(block))
        return false;
    fallback->Deallocate(block);
    return true;
}

void StackAllocator::Deallocate(void* block)
{
    DeallocateIfOwned(block);
}

bool StackAllocator::DeallocateFromOtherThread(void* block)
{
    // The caller holds the thread table's lock, so this allocator cannot go away meanwhile.
    // The owning thread may be pushing and popping: only the live block's tag is changed, with
    // one atomic swap; m_Top is not read here.
    const char* p = static_cast<const char*>(block);
    if (p < m_Block + kHeaderSize || p >= m_Block + m_BlockSize)
        return false;
    return SwapTag(HeaderOf(block)->tag, kTagLive, kTagFreedByOtherThread);
}

void* StackAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    alignment = TempAllocatorAlignment(alignment);
    if (!InStackBlock(block))
    {
        BaseAllocator* fallback = FallbackAllocator();
        if (fallback == nullptr || !fallback->Owns(block))
            return nullptr;
        return fallback->Reallocate(block, size, TempAllocatorWorkingAlignment(alignment));
    }
    if (!IsLiveBlock(block))
    {
        ErrorString(kInvalidStackPointer);
        return nullptr;
    }
    Header* header = HeaderOf(block);
    const size_t oldSize = header->sizeWord >> 1;
    char* p = static_cast<char*>(block);
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
    const bool fits = size <= oldSize || (p == m_Top && size <= static_cast<size_t>(m_Block + m_BlockSize - p));
    if (aligned && fits && size <= kMaxStackRequest)
    {
        header->sizeWord = (static_cast<uint32_t>(size) << 1) | (header->sizeWord & 1u);
        const size_t used = m_UsedBytes - oldSize + size;
        StoreRelaxed(m_UsedBytes, used);
        if (used > m_PeakUsedBytes)
            StoreRelaxed(m_PeakUsedBytes, used);
        return block;
    }
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    DeallocateIfOwned(block);
    return moved;
}

bool StackAllocator::Owns(const void* block) const
{
    if (block != nullptr && block == m_Top)
        return true;
    if (InStackBlock(block) && m_Top != nullptr)
        return true;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr && fallback->Owns(block);
}

size_t StackAllocator::BlockSize(const void* block) const
{
    if (InStackBlock(block))
        return HeaderOf(block)->sizeWord >> 1;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr ? fallback->BlockSize(block) : 0;
}

void StackAllocator::FrameMaintenance(bool /*cleanup*/)
{
    // Blocks freed by other threads at the top of the stack are reclaimed once per frame too.
    PopFreedBlocks();
    if (m_WantedBlockSize == m_BlockSize || m_Top != nullptr || m_WantedBlockSize == 0)
        return;
    // Another thread may be checking a pointer against this stack's range: the range changes
    // under the same lock.
    TempAllocatorTableLock lock;
    char* resized = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, m_WantedBlockSize));
    if (resized == nullptr)
        return;
    m_Block = resized;
    m_BlockSize = m_WantedBlockSize;
    StoreRelaxed(m_ReservedBytes, m_BlockSize);
}

size_t StackAllocator::UsedBytes() const { return LoadRelaxed(m_UsedBytes); }
size_t StackAllocator::ReservedBytes() const { return LoadRelaxed(m_ReservedBytes); }
size_t StackAllocator::PeakUsedBytes() const { return LoadRelaxed(m_PeakUsedBytes); }
size_t StackAllocator::OverheadBytes() const { return LoadRelaxed(m_OverheadBytes); }
int32_t StackAllocator::AllocationCount() const { return LoadRelaxed(m_AllocationCount); }
