/*
 * Serves short-lived blocks to several threads by bumping an atomic offset inside a current block,
 * and sends what does not fit to label TempOverflow. Each block counts its live allocations; space
 * is not reused piece by piece, a block starts over from offset 0 once its count has dropped to
 * zero. The bump takes no lock, while switching the current block happens under m_Mutex. The
 * header word written by Allocate is what Deallocate later uses to validate a pointer, find its
 * frame slot and recover the raw address. FrameMaintenance advances a four-slot frame index and
 * warns about allocations that outlive it.
 */
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/TempAllocatorSupport.h"
#include "Runtime/Core/Startup/Log.h"

// Every allocation has 16 bytes in front of it: the requested size (64 bits), then the header
// word:
//   bits 0-7    index of the block holding the allocation (0 for an overflow allocation)
//   bit 8       set for an allocation placed under TempOverflow
//   bits 9-31   distance from the start of the raw region to the allocation
//   bits 32-59  guard: kGuardLive while live, kGuardFreed once freed
//   bits 60-63  frame index at the time of allocation
namespace
{
constexpr uint64_t kGuardLive = 0xD06F00D;
constexpr uint64_t kGuardFreed = 0xDCDCDCD;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr unsigned kDistanceShift = 9;
constexpr uint64_t kDistanceMask = (uint64_t(1) << 23) - 1;
constexpr unsigned kGuardShift = 32;
constexpr uint64_t kGuardMask = (uint64_t(1) << 28) - 1;
constexpr unsigned kFrameShift = 60;
// The distance field holds at most 23 bits; the distance never exceeds the alignment.
constexpr size_t kMaxAlignment = size_t(1) << 22;
// The block index has 8 bits in the header word, so indices run from 0 to 255.
constexpr int32_t kMaxBlockIndexCount = 256;

const char* const kInvalidPointer = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
const char* const kOldAllocations =
    "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char* const kRemainingAllocations =
    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

// Only computes an address. The word may be read once the pointer is known to belong to this
// allocator, since for a foreign pointer the bytes in front may not be readable.
inline uint64_t* HeaderWordOf(const void* block)
{
    return reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}
inline uint64_t* StoredSizeOf(const void* block)
{
    return reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(block))) - 2;
}
inline uint64_t GuardOf(uint64_t word) { return (word >> kGuardShift) & kGuardMask; }
inline size_t DistanceOf(uint64_t word) { return size_t((word >> kDistanceShift) & kDistanceMask); }
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlockCount, const char* name)
    : BaseAllocator(name),
      m_Blocks(nullptr),
      m_CurrentBlock(-1),
      m_BlockCount(0),
      m_OverflowCount(0),
      m_BlockSize(blockSize > 0 ? blockSize : 0),
      m_MaxBlockCount(maxBlockCount < 0 ? 0 : (maxBlockCount > kMaxBlockIndexCount ? kMaxBlockIndexCount : maxBlockCount)),
      m_FrameIndex(0),
      m_FrameLiveCounts{}
{
    if (m_MaxBlockCount > 0 && m_BlockSize > 0)
        m_Blocks = static_cast<Block*>(LowLevelAllocator::AllocateAligned(sizeof(Block) * size_t(m_MaxBlockCount), alignof(Block)));
    if (m_Blocks == nullptr)
    {
        // No records: every request is served under TempOverflow.
        m_MaxBlockCount = 0;
        return;
    }
    // All records are constructed up front, with or without memory, so the destructor can destroy
    // m_MaxBlockCount of them while freeing memory for only the first m_BlockCount.
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
    {
        Block* block = new (&m_Blocks[i]) Block;
        block->memory = nullptr;
        block->usedOffset.store(0, std::memory_order_relaxed);
        block->liveCount.store(0, std::memory_order_relaxed);
    }
    Mutex::AutoLock lock(m_Mutex);
    // If this first block cannot be obtained, m_CurrentBlock stays -1 and requests go to
    // TempOverflow.
    AcquireBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Blocks != nullptr)
    {
        const int32_t count = m_BlockCount.load();
        for (int32_t i = 0; i < count; ++i)
            LowLevelAllocator::Free(m_Blocks[i].memory);
        for (int32_t i = 0; i < m_MaxBlockCount; ++i)
            m_Blocks[i].~Block();
        LowLevelAllocator::Free(m_Blocks);
        m_Blocks = nullptr;
    }
    m_BlockCount.store(0);
    m_CurrentBlock.store(-1);
}

// Makes another block current: first the lowest-numbered one without live allocations, otherwise a
// newly allocated one. The present current block is skipped because the caller has just found it
// too full. False means that all records are in use or the system heap gave nothing;
// m_CurrentBlock is then unchanged.
bool ThreadsafeLinearAllocator::AcquireBlock()
{
    // The mutex is held (or the object is being constructed).
    const int32_t current = m_CurrentBlock.load();
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i == current || m_Blocks[i].liveCount.load() != 0)
            continue;
        // The offset is reset before the index is published; the other way round, a thread could
        // bump the old offset of a block that is already current.
        m_Blocks[i].usedOffset.store(0);
        int32_t expected = m_CurrentBlock.load();
        while (!m_CurrentBlock.compare_exchange_weak(expected, i))
        {
        }
        return true;
    }
    if (count >= m_MaxBlockCount)
        return false;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(size_t(m_BlockSize)));
    if (memory == nullptr)
        return false;
    Block& block = m_Blocks[count];
    block.memory = memory;
    block.usedOffset.store(0);
    block.liveCount.store(0);
    // FindBlockHolding reads the records without the mutex, up to this count, so the count rises
    // only after the record is filled in. The index follows last, so that a block handing out
    // memory is already within the count.
    m_BlockCount.fetch_add(1);
    m_CurrentBlock.store(count);
    return true;
}

int32_t ThreadsafeLinearAllocator::FindBlockHolding(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if (p >= memory && p < memory + m_BlockSize)
            return i;
    }
    return -1;
}

// An index out of range gives 0, the same answer as an empty block.
int32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int32_t index) const
{
    if (index < 0 || index >= m_BlockCount.load())
        return 0;
    return m_Blocks[index].liveCount.load();
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = TempAllocatorAlignment(alignment);
    if (alignment < 16)
        alignment = 16;
    // The distance field cannot describe a larger alignment; such a request (and one whose
    // size cannot be represented) fails.
    if (alignment > kMaxAlignment || size > SIZE_MAX - alignment - 15)
        return nullptr;
    // Room for the worst case: the result lies between 16 and alignment + 15 bytes after raw. With
    // size 100 and alignment 16, need is 131; a raw address ending in 0x03 gives a result 29 bytes
    // further on, and the block ends at byte 129.
    const size_t need = size + alignment + 15;

    char* raw = nullptr;
    int32_t blockIndex = -1;
    if (need < size_t(m_BlockSize))
    {
        for (;;)
        {
            const int32_t index = m_CurrentBlock.load();
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            // The live count goes up before the offset, so that AcquireBlock does not take the
            // block for an empty one while this thread is carving from it.
            block.liveCount.fetch_add(1);
            const int64_t offset = block.usedOffset.fetch_add(int64_t(need)) + int64_t(need);
            if (offset <= m_BlockSize)
            {
                raw = block.memory + offset - int64_t(need);
                blockIndex = index;
                break;
            }
            // Only the count is taken back. The offset stays past the end, so later requests on
            // this block fail too until it is reset.
            block.liveCount.fetch_sub(1);
            Mutex::AutoLock lock(m_Mutex);
            // Another thread may have switched blocks while this one waited for the mutex; then
            // the loop simply retries with the new current block.
            if (m_CurrentBlock.load() == index && !AcquireBlock())
            {
                // With no block to be had, -1 sends this and later requests straight to
                // TempOverflow, until Deallocate empties a block and makes it current again.
                // Leaving the loop also releases the mutex before the memory manager is called.
                int32_t expected = index;
                if (m_CurrentBlock.compare_exchange_strong(expected, -1))
                    break;
            }
        }
    }

    uint64_t location;
    if (raw == nullptr)
    {
        // Raised before the map entry exists and lowered after it is gone, so a count of zero lets
        // Owns and Deallocate skip the map lookup.
        m_OverflowCount.fetch_add(1);
        raw = static_cast<char*>(MemoryAllocate(need, 16, MemLabel::TempOverflow, 0, __FILE__, __LINE__));
        if (raw == nullptr)
        {
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
        location = kOverflowBit;
    }
    else
        location = uint64_t(blockIndex);

    const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
    char* result = reinterpret_cast<char*>((rawAddress + 16 + alignment - 1) & ~uintptr_t(alignment - 1));
    const uint64_t distance = uint64_t(result - raw);
    const int32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    *StoredSizeOf(result) = size;
    // The release store makes the size written above visible to a thread that reads this word with
    // acquire. Block 2, distance 32 and frame 1 give 0x4002 in the low half (2 plus 32 << 9) and
    // 0x1D06F00D in the high half.
    __atomic_store_n(HeaderWordOf(result),
                     location | (distance << kDistanceShift) | (kGuardLive << kGuardShift) | (uint64_t(frame) << kFrameShift),
                     __ATOMIC_RELEASE);
    m_FrameLiveCounts[frame].fetch_add(1);
    if (location == kOverflowBit && !m_OverflowAllocations.Insert(result))
    {
        // The ownership map could not record the block: it is given back rather than handed out
        // as a block that could never be freed.
        m_FrameLiveCounts[frame].fetch_sub(1);
        MemoryFreeWithLabel(raw, MemLabel::TempOverflow);
        m_OverflowCount.fetch_sub(1);
        return nullptr;
    }
    return result;
}

void ThreadsafeLinearAllocator::ReportInvalidPointer()
{
    ErrorString(kInvalidPointer);
}

void ThreadsafeLinearAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    uint64_t* headerWord = HeaderWordOf(block);
    const int32_t blockIndex = FindBlockHolding(block);
    uint64_t word;
    if (blockIndex >= 0)
    {
        // Inside one of the blocks: the header is ours to read. It must describe a live
        // allocation of this very block.
        const char* memory = m_Blocks[blockIndex].memory;
        // This close to the start, the header would lie in front of the block's memory.
        if (static_cast<const char*>(block) < memory + 16)
        {
            ReportInvalidPointer();
            return;
        }
        word = __atomic_load_n(headerWord, __ATOMIC_ACQUIRE);
        const size_t distance = DistanceOf(word);
        if (GuardOf(word) != kGuardLive || (word & kOverflowBit) != 0 || int32_t(word & 0xFF) != blockIndex ||
            distance < 16 || size_t(static_cast<const char*>(block) - memory) < distance)
        {
            ReportInvalidPointer();
            return;
        }
        // One atomic step from live to freed: of two racing frees of the same block only one
        // gets past here.
        const uint64_t freed = (word & ~(kGuardMask << kGuardShift)) | (kGuardFreed << kGuardShift);
        if (!__atomic_compare_exchange_n(headerWord, &word, freed, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        {
            ReportInvalidPointer();
            return;
        }
    }
    else
    {
        // Not in a block: only a live overflow allocation of ours is accepted, and it is taken
        // out of the map (atomically) before anything in front of it is read.
        if (m_OverflowCount.load() <= 0 || !m_OverflowAllocations.Remove(block))
        {
            ReportInvalidPointer();
            return;
        }
        // Remove succeeds for one caller only, so a plain store is enough here where the block
        // path needs a compare-and-swap.
        word = __atomic_load_n(headerWord, __ATOMIC_ACQUIRE);
        const uint64_t freed = (word & ~(kGuardMask << kGuardShift)) | (kGuardFreed << kGuardShift);
        __atomic_store_n(headerWord, freed, __ATOMIC_RELEASE);
    }

    // The slot comes from the header, not from m_FrameIndex, because the block may be freed in a
    // later frame than the one it was counted in.
    m_FrameLiveCounts[(word >> kFrameShift) & 3].fetch_sub(1);

    if (blockIndex < 0)
    {
        // Stepping back by the distance gives the raw address that MemoryAllocate returned. It
        // uses the copy of the word taken earlier.
        MemoryFreeWithLabel(static_cast<char*>(block) - DistanceOf(word), MemLabel::TempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }

    Block& record = m_Blocks[blockIndex];
    // An old value of 1 means this was the last live allocation. The block is revived here only
    // when there is no current block; otherwise it waits for AcquireBlock to pick it up.
    if (record.liveCount.fetch_sub(1) == 1 && m_CurrentBlock.load() < 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        // Checked again under the mutex: two threads may empty different blocks at once, and only
        // the first may set the current block.
        if (m_CurrentBlock.load() < 0)
        {
            record.usedOffset.store(0);
            m_CurrentBlock.store(blockIndex);
        }
    }
}

// Answers true for null and for pointers that Deallocate has reported as well, so the result is no
// test of ownership; Owns is.
bool ThreadsafeLinearAllocator::DeallocateIfOwned(void* block)
{
    Deallocate(block);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    // Only a live allocation of ours is read or moved.
    if (!Owns(block) || GuardOf(__atomic_load_n(HeaderWordOf(block), __ATOMIC_ACQUIRE)) != kGuardLive)
    {
        ReportInvalidPointer();
        return nullptr;
    }
    alignment = TempAllocatorAlignment(alignment);
    const size_t oldSize = size_t(*StoredSizeOf(block));
    // The stored size is left alone when a block shrinks in place, so 100 bytes cut to 40 can grow
    // back to 80 without moving. Growing beyond the stored size means a move, even for the last
    // allocation in a block.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0)
        return block;
    void* moved = Allocate(size, alignment);
    // On failure the old block stays live and still belongs to the caller.
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return moved;
}

// Inside a block any address counts, including freed allocations and interior pointers; outside,
// only the exact start of a recorded overflow allocation does.
bool ThreadsafeLinearAllocator::Owns(const void* block) const
{
    if (block == nullptr)
        return false;
    if (FindBlockHolding(block) >= 0)
        return true;
    return m_OverflowCount.load() > 0 && m_OverflowAllocations.Contains(block);
}

// Gives the size passed to Allocate, without header or padding. Nothing is checked, so the pointer
// must be one that Allocate returned.
size_t ThreadsafeLinearAllocator::BlockSize(const void* block) const
{
    return size_t(*StoredSizeOf(block));
}

// Counts the consumed part of each block that has live allocations, including headers, padding and
// allocations already freed. Overflow allocations are left out.
size_t ThreadsafeLinearAllocator::UsedBytes() const
{
    size_t used = 0;
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveCount.load() <= 0)
            continue;
        const int64_t offset = m_Blocks[i].usedOffset.load();
        // Failed bumps push the offset past the end: in a block of 1000 bytes, offset 980 plus a
        // need of 131 gives 1111, counted as 1000.
        used += size_t(offset < m_BlockSize ? offset : m_BlockSize);
    }
    return used;
}

size_t ThreadsafeLinearAllocator::ReservedBytes() const
{
    return size_t(m_BlockSize) * size_t(m_BlockCount.load());
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int32_t next = (m_FrameIndex.load() + 1) & 3;
    // The slot about to be reused still holds the count from its previous turn. An allocation made
    // at index 0 is noticed on the fourth call, when the index goes from 3 back to 0. Clearing the
    // slot before the index is stored lets the new frame count from zero.
    if (m_FrameLiveCounts[next].exchange(0) > 0)
        WarningString(kOldAllocations);
    m_FrameIndex.store(next);
    if (!cleanup)
        return;
    // Cleanup only looks for leaks: it warns once, at the first block with live allocations, and
    // gives no memory back.
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveCount.load() != 0)
        {
            WarningString(kRemainingAllocations);
            return;
        }
    }
}
