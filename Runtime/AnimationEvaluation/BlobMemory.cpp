/*
 * Hands out aligned memory from the engine heap, from a growing chain of blocks, or from a
 * caller's buffer. The two arenas work alike: they round the current position up to the alignment,
 * check the room left and move the position past the request. The chained one opens a new block
 * when the room runs out and gives memory back only as a whole.
 */
#include "Runtime/AnimationEvaluation/BlobMemory.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace orvane::memory
{
namespace
{
constexpr uint64_t kHeaderSize = sizeof(ChainedAllocator::Block);

// Rounds up to a multiple of alignment, which must be a power of two for the mask to work: 24 with
// alignment 16 gives 32. An alignment of 0 would mask everything away, so the arenas raise it to 1
// first.
uintptr_t AlignUp(uintptr_t value, uint64_t alignment)
{
    return (value + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
}

uint64_t AlignUpSize(uint64_t value, uint64_t alignment)
{
    return (value + (alignment - 1)) & ~(alignment - 1);
}
}  // namespace

void* OrvaneAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return VEXRA_MALLOC_NULL(m_Label, static_cast<size_t>(size), static_cast<size_t>(alignment < 16 ? 16 : alignment));
}

void OrvaneAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        VEXRA_FREE(m_Label, pointer);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint64_t capacity, uint64_t alignment)
{
    const uint64_t a = alignment > 16 ? alignment : 16;
    const uint64_t request = AlignUpSize(kHeaderSize, a) + AlignUpSize(capacity, a);
    if (request < capacity)
        return nullptr;  // the size wrapped
    void* memory = VEXRA_MALLOC_NULL(m_Label, static_cast<size_t>(request), 16);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    // Behind the 24-byte header the data starts at offset 24 for alignments up to 8 and at 32 for
    // 16 or more. The request always reserves at least 32 bytes for the header, so the full
    // capacity fits either way.
    block->dataStart = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(memory) + kHeaderSize, alignment < 16 ? alignment : 16));
    if (block->dataStart < static_cast<uint8_t*>(memory) + kHeaderSize)
        block->dataStart = static_cast<uint8_t*>(memory) + kHeaderSize;
    block->capacity = capacity;
    return block;
}

void* ChainedAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (m_Last != nullptr)
    {
        const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(m_Current), alignment);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->dataStart) + m_Last->capacity;
        // Comparing the size with the room left, rather than adding it to candidate, keeps a huge
        // size from wrapping around and passing.
        if (candidate <= end && size <= end - candidate)
        {
            m_Current = reinterpret_cast<uint8_t*>(candidate + size);
            return reinterpret_cast<void*>(candidate);
        }
    }
    // A larger alignment than the data area's 16 bytes needs room for its padding.
    const uint64_t need = alignment > 16 ? size + alignment : size;
    if (need < size)
        return nullptr;
    Block* block = NewBlock(need > m_BlockSize ? need : m_BlockSize, alignment);
    if (block == nullptr)
        return nullptr;
    // The block is linked only after it was obtained, so a failed request leaves the chain and the
    // current position usable.
    if (m_Last == nullptr)
        m_First = block;
    else
        m_Last->next = block;
    m_Last = block;
    const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(block->dataStart), alignment);
    m_Current = reinterpret_cast<uint8_t*>(candidate + size);
    return reinterpret_cast<void*>(candidate);
}

bool ChainedAllocator::Reserve(uint64_t byteCount)
{
    if (byteCount == 0)
        return true;
    // The 32 bytes are the 24-byte header rounded up to 16, which puts the data on a 16-byte
    // boundary.
    const uint64_t request = AlignUpSize(byteCount, 16) + 32;
    if (request < byteCount)
        return false;
    void* memory = VEXRA_MALLOC_NULL(m_Label, static_cast<size_t>(request), 16);
    if (memory == nullptr)
        return false;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = static_cast<uint8_t*>(memory) + 32;
    block->capacity = byteCount;
    if (m_Last == nullptr)
        m_First = block;
    else
        m_Last->next = block;
    m_Last = block;
    m_Current = block->dataStart;
    return true;
}

void ChainedAllocator::Release()
{
    Block* block = m_First;
    while (block != nullptr)
    {
        // The link lives inside the block, so it must be read before the block is freed.
        Block* next = block->next;
        VEXRA_FREE(m_Label, block);
        block = next;
    }
    // Clearing the pointers lets the allocator be used again and makes a second call, such as the
    // destructor's, do nothing.
    m_First = nullptr;
    m_Last = nullptr;
    m_Current = nullptr;
}

void* InPlaceAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(m_Current), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
    // A refused request leaves the position alone, so a smaller one may still fit.
    if (candidate > end || size > end - candidate)
        return nullptr;
    m_Current = reinterpret_cast<uint8_t*>(candidate + size);
    return reinterpret_cast<void*>(candidate);
}
}  // namespace orvane::memory
