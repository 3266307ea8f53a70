#include "Runtime/Core/Containers/MemoryPool.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// The link of a free block lives in its first bytes. Block sizes need not be multiples of the
// pointer size (a 12-byte block starts at a 4-byte boundary), so the link is copied, never read
// or written through a misaligned pointer.
inline void* LoadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
inline void StoreLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

// Rounds up to a multiple of the bubble granularity in 64 bits, so no intermediate overflows.
int64_t RoundUpToBubbleGranularity(int64_t size)
{
    const int64_t granularity = MemoryPool::kBubbleGranularity;
    return (size + granularity - 1) / granularity * granularity;
}
}  // namespace

MemoryPool::MemoryPool(MemoryLabel label, bool threadCheck, const char* name, int32_t blockSize, int32_t bubbleSize,
                       int32_t alignment)
    : m_BlockSize(blockSize < kMinBlockSize ? int32_t(kMinBlockSize) : blockSize),
      m_BubbleSize(0),
      m_BlocksPerBubble(0),
      m_Bubbles(label),
      m_FreeList(nullptr),
      m_MayGrow(1),
      m_Alignment(alignment > 0 ? alignment : int32_t(kDefaultAlignment)),
      m_Label(label)
{
    (void)threadCheck;
    (void)name;
    if (m_BlockSize > kMaxBubbleSize)
    {
        ErrorString(Format("MemoryPool: block size %d is larger than the largest bubble (%d bytes)", m_BlockSize,
                           int32_t(kMaxBubbleSize))
                        .c_str());
        m_MayGrow = 0;
        return;
    }
    // A bubble always holds at least one block: a bubble smaller than a block would put the
    // bubble's own start at the head of the free list without any block in it.
    int64_t size = bubbleSize > m_BlockSize ? int64_t(bubbleSize) : int64_t(m_BlockSize);
    size = RoundUpToBubbleGranularity(size);
    if (size > kMaxBubbleSize)
        size = kMaxBubbleSize;
    m_BubbleSize = static_cast<int32_t>(size);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(Format("requested larger amount than block size! requested: %llu, blocksize: %d",
                           static_cast<unsigned long long>(size), m_BlockSize)
                        .c_str());
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AllocNewBubble();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    void* block = m_FreeList;
    m_FreeList = LoadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    StoreLink(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        MemoryFree(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    m_FreeList = nullptr;
}

void MemoryPool::AllocNewBubble()
{
    if (m_MayGrow == 0 || m_BlocksPerBubble <= 0)
        return;
    void* bubble = MemoryAllocate(static_cast<uint64_t>(m_BubbleSize), static_cast<uint64_t>(m_Alignment), m_Label,
                                  kAllocateOptionReturnNullOnFailure, __FILE__, __LINE__);
    if (bubble == nullptr)
    {
        // Only real bubbles enter the list, so DeallocateAll never sees a null one.
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    // Chain the blocks in address order; the last one leads to the previous free list.
    char* first = static_cast<char*>(bubble);
    char* block = first;
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
    {
        char* next = block + m_BlockSize;
        StoreLink(block, next);
        block = next;
    }
    StoreLink(block, m_FreeList);
    m_FreeList = first;
}

// ----- The global pool list -----

namespace
{
using PoolVector = std::vector<MemoryPool*, stl_allocator<MemoryPool*>>;

std::mutex s_PoolListMutex;
constinit PoolVector* s_PoolList = nullptr;

void CreateMemoryPoolList(void*)
{
    std::lock_guard<std::mutex> lock(s_PoolListMutex);
    if (s_PoolList == nullptr)
        s_PoolList = VEXRA_NEW(PoolVector, MemLabel::PoolAlloc)(stl_allocator<MemoryPool*>(MemLabel::PoolAlloc));
}

void DestroyMemoryPoolList(void*)
{
    PoolVector* list;
    {
        std::lock_guard<std::mutex> lock(s_PoolListMutex);
        list = s_PoolList;
        s_PoolList = nullptr;
    }
    if (list == nullptr)
        return;
    for (MemoryPool* pool : *list)
        VEXRA_DELETE(pool, MemLabel::PoolAlloc);
    VEXRA_DELETE(list, MemLabel::PoolAlloc);
}
}  // namespace

bool RegisterMemoryPool(MemoryPool* pool)
{
    if (pool == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(s_PoolListMutex);
        if (s_PoolList != nullptr)
        {
            s_PoolList->push_back(pool);
            return true;
        }
    }
    ErrorString("RegisterMemoryPool: the memory pool list does not exist (outside start-up and clean-up)");
    return false;
}

size_t GetRegisteredMemoryPoolCount()
{
    std::lock_guard<std::mutex> lock(s_PoolListMutex);
    return s_PoolList != nullptr ? s_PoolList->size() : 0;
}

void RegisterMemoryPoolListStaticIn(InitCleanupList& list)
{
    list.Register(&CreateMemoryPoolList, &DestroyMemoryPoolList, 0, nullptr);
}

void RegisterMemoryPoolListStatic()
{
    RegisterMemoryPoolListStaticIn(GetInitCleanupList());
}
