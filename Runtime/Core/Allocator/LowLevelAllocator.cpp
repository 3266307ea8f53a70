/*
 * Wraps the system heap calls, writes the gap and header in front of large blocks, and implements
 * the bitmap that records which block addresses are live. The bitmap splits an address into four
 * indices and walks root, middle, bottom and leaf tables to a single bit. Insert builds missing
 * tables on the way, while Remove and Contains only follow existing ones and treat a missing table
 * as a clear bit. Tables are published atomically and stay in place until Clear, which is why
 * lookups can follow their pointers without a lock.
 */
#include "Runtime/Core/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Startup/Log.h"

void* LowLevelAllocator::Malloc(size_t size) { return malloc(size); }
void* LowLevelAllocator::Realloc(void* block, size_t size) { return realloc(block, size); }

void LowLevelAllocator::Free(void* block)
{
    if (block != nullptr)
        free(block);
}

void* LowLevelAllocator::AllocateZeroed(size_t count, size_t size)
{
    size_t bytes = 0;
    // The product is checked before malloc because a wrapped one would yield a block that is too
    // short: (2^32 + 1) x 2^32 would wrap to just 2^32 bytes.
    if (count != 0 && __builtin_mul_overflow(count, size, &bytes))
    {
        ReportMessage("Overflow in memory allocator.", 0, "", 0, kLogModeErrorWithFile, 0);
        return nullptr;
    }
    void* block = malloc(bytes);
    if (block != nullptr)
        memset(block, 0, bytes);
    return block;
}

void* LowLevelAllocator::AllocateAligned(size_t size, size_t alignment)
{
    // posix_memalign rejects alignments below the pointer size, so small ones are raised. The
    // value must still be a power of two.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}

const LowLevelFunctions kSystemLowLevelFunctions = {&malloc, &realloc, &free};

// For a system block at 0x1000, size 100 and alignment 16, the gap is 8, the header at 0x1008
// holds 201 and the user block starts at 0x1010.
void* LargeBlock::Format(void* systemBlock, size_t size, size_t alignment)
{
    char* base = static_cast<char*>(systemBlock);
    const size_t gap = Gap(systemBlock, alignment);
    if (gap > 0)
    {
        memset(base, 0xAA, gap);
        // When the system block is 8-byte aligned and the alignment a power of two, the gap is a
        // multiple of 8, so a non-empty gap has room for its length.
        if (gap >= 4)
        {
            const uint32_t value = uint32_t(gap);
            memcpy(base + gap - 4, &value, 4);
        }
    }
    // The low bit tells GapOf whether a length precedes the header. Without a gap, those four
    // bytes would lie outside the system block.
    const uint64_t header = uint64_t(size) * 2 + (gap > 0 ? 1 : 0);
    memcpy(base + gap, &header, 8);
    return base + gap + 8;
}

// ---------------------------------------------------------------------------------------------

namespace
{
constexpr unsigned kLeafShift = 4;
constexpr unsigned kBottomShift = kLeafShift + AddressBitmap::kLeafBits;         // 16
constexpr unsigned kMiddleShift = kBottomShift + AddressBitmap::kBottomBits;     // 26
constexpr unsigned kRootShift = kMiddleShift + AddressBitmap::kMiddleBits;       // 36
constexpr unsigned kAddressBits = kRootShift + AddressBitmap::kRootBits;         // 48
static_assert(kAddressBits == 48);

inline bool Mappable(uintptr_t address)
{
    return (address & 15) == 0 && (address >> kAddressBits) == 0 && address != 0;
}
// Address 0x7F1234567890 gives root 0x7F1, middle 0x8D, bottom 0x56 and leaf bit 0x789 (1929),
// which is bit 9 of word 30.
inline size_t Index(uintptr_t address, unsigned shift, unsigned bits)
{
    return (address >> shift) & ((uintptr_t(1) << bits) - 1);
}
}

template <class T>
T* AddressBitmap::GetOrCreate(std::atomic<T*>& slot)
{
    T* table = slot.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    // Zeroed memory is a valid table of null pointers / clear bits.
    T* fresh = static_cast<T*>(calloc(1, sizeof(T)));
    if (fresh == nullptr)
        return nullptr;
    // If another thread published its table first, the failed exchange loads that pointer into
    // table; the fresh copy is freed and the winner's used. Only the winner counts the bytes.
    if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        m_TableBytes.fetch_add(sizeof(T), std::memory_order_relaxed);
        return fresh;
    }
    free(fresh);
    return table;
}

AddressBitmap::Leaf* AddressBitmap::CreateLeaf(uintptr_t address)
{
    Root* root = m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
    {
        Root* fresh = static_cast<Root*>(calloc(1, sizeof(Root)));
        if (fresh == nullptr)
            return nullptr;
        if (m_Root.compare_exchange_strong(root, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            m_TableBytes.fetch_add(sizeof(Root), std::memory_order_relaxed);
            root = fresh;
        }
        else
            free(fresh);
    }
    // If a lower table cannot be allocated, the upper ones stay linked and serve later inserts.
    Middle* middle = GetOrCreate(root->middles[Index(address, kRootShift, kRootBits)]);
    if (middle == nullptr)
        return nullptr;
    Bottom* bottom = GetOrCreate(middle->bottoms[Index(address, kMiddleShift, kMiddleBits)]);
    if (bottom == nullptr)
        return nullptr;
    return GetOrCreate(bottom->leaves[Index(address, kBottomShift, kBottomBits)]);
}

AddressBitmap::Leaf* AddressBitmap::FindLeaf(uintptr_t address) const
{
    Root* root = m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    Middle* middle = root->middles[Index(address, kRootShift, kRootBits)].load(std::memory_order_acquire);
    if (middle == nullptr)
        return nullptr;
    Bottom* bottom = middle->bottoms[Index(address, kMiddleShift, kMiddleBits)].load(std::memory_order_acquire);
    if (bottom == nullptr)
        return nullptr;
    return bottom->leaves[Index(address, kBottomShift, kBottomBits)].load(std::memory_order_acquire);
}

bool AddressBitmap::Insert(const void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!Mappable(address))
        return false;
    Leaf* leaf = CreateLeaf(address);
    if (leaf == nullptr)
        return false;
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    // One word covers 64 neighbouring addresses (1 KB), so the update must be atomic to keep
    // concurrent changes to the other bits. Inserting an address twice also answers true.
    leaf->words[bit >> 6].fetch_or(uint64_t(1) << (bit & 63), std::memory_order_acq_rel);
    return true;
}

bool AddressBitmap::Remove(const void* block)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!Mappable(address))
        return false;
    Leaf* leaf = FindLeaf(address);
    if (leaf == nullptr)
        return false;
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    const uint64_t mask = uint64_t(1) << (bit & 63);
    // fetch_and returns the previous word, so of two racing removals only one sees the bit set and
    // gets true.
    return (leaf->words[bit >> 6].fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
}

bool AddressBitmap::Contains(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!Mappable(address))
        return false;
    Leaf* leaf = FindLeaf(address);
    if (leaf == nullptr)
        return false;
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    return (leaf->words[bit >> 6].load(std::memory_order_acquire) >> (bit & 63)) & 1;
}

void AddressBitmap::Clear()
{
    // Detaching the root leaves an empty map that a later Insert can rebuild. Children are freed
    // before the table that holds their pointers.
    Root* root = m_Root.exchange(nullptr, std::memory_order_acq_rel);
    if (root == nullptr)
        return;
    for (auto& m : root->middles)
    {
        Middle* middle = m.load(std::memory_order_relaxed);
        if (middle == nullptr)
            continue;
        for (auto& b : middle->bottoms)
        {
            Bottom* bottom = b.load(std::memory_order_relaxed);
            if (bottom == nullptr)
                continue;
            for (auto& l : bottom->leaves)
                free(l.load(std::memory_order_relaxed));
            free(bottom);
        }
        free(middle);
    }
    free(root);
    m_TableBytes.store(0, std::memory_order_relaxed);
}
