#pragma once
// System-heap primitives the heap allocators sit on, the block layout they share, and the
// ownership map they answer "is this my block?" with.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* block, size_t size);
    static void Free(void* block);
    // count x size zeroed bytes; an overflowing product logs "Overflow in memory allocator."
    // and answers null.
    static void* AllocateZeroed(size_t count, size_t size);
    // Exact-size aligned block (posix_memalign); null on failure.
    static void* AllocateAligned(size_t size, size_t alignment);
};

// A replaceable table of the system calls a heap allocator uses (tests inject failures).
struct LowLevelFunctions
{
    void* (*malloc)(size_t size);
    void* (*realloc)(void* block, size_t size);
    void (*free)(void* block);
};
extern const LowLevelFunctions kSystemLowLevelFunctions;

// Large-block layout: a system block of size + alignment + 7 bytes holds an alignment gap of p
// bytes (each 0xAA; the last 4 bytes of a non-empty gap hold p), an 8-byte header holding
// size * 2 plus 1 when p > 0, then the user block.
namespace LargeBlock
{
inline size_t SystemSize(size_t size, size_t alignment) { return size + alignment + 7; }
inline size_t Gap(const void* systemBlock, size_t alignment)
{
    return (alignment - 1) & (size_t(0) - reinterpret_cast<uintptr_t>(systemBlock) - 8);
}
// Writes gap and header into the system block and answers the user block.
void* Format(void* systemBlock, size_t size, size_t alignment);
inline uint64_t Header(const void* user) { return *(reinterpret_cast<const uint64_t*>(user) - 1); }
inline size_t Size(const void* user) { return size_t(Header(user) >> 1); }
inline size_t GapOf(const void* user)
{
    if ((Header(user) & 1) == 0)
        return 0;
    return *reinterpret_cast<const uint32_t*>(static_cast<const char*>(user) - 12);
}
inline void* SystemBlockOf(void* user) { return static_cast<char*>(user) - 8 - GapOf(user); }
}

// One bit per 16 bytes of the whole 48-bit user address space, in a lazily built radix tree:
// a 4096-entry root (address bits 36-47), 1024-entry middle and bottom tables (bits 26-35 and
// 16-25) and 512-byte leaves (bits 4-15). Tables are created on demand with a compare-and-swap
// and kept until the map is destroyed, so tests and updates take no lock and any pointer value
// (foreign, interior, misaligned, outside the user address space) can be asked about safely.
class AddressBitmap
{
public:
    constexpr AddressBitmap() = default;
    ~AddressBitmap() { Clear(); }
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // Set the block's bit; false when the address cannot be mapped (not 16-byte aligned, beyond
    // 48 bits) or a table could not be had.
    bool Insert(const void* block);
    // Clear the block's bit; answers whether it was set (test-and-clear in one atomic step).
    bool Remove(const void* block);
    bool Contains(const void* block) const;
    // Bytes held by the tables.
    size_t TableBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }
    // Frees every table (no concurrent use allowed).
    void Clear();

    enum : unsigned
    {
        kRootBits = 12, kMiddleBits = 10, kBottomBits = 10, kLeafBits = 12,
        kLeafWords = (1u << kLeafBits) / 64,
    };

private:
    struct Leaf { std::atomic<uint64_t> words[kLeafWords]; };
    struct Bottom { std::atomic<Leaf*> leaves[1u << kBottomBits]; };
    struct Middle { std::atomic<Bottom*> bottoms[1u << kMiddleBits]; };
    struct Root { std::atomic<Middle*> middles[1u << kRootBits]; };

    template <class T>
    T* GetOrCreate(std::atomic<T*>& slot);
    Leaf* CreateLeaf(uintptr_t address);
    Leaf* FindLeaf(uintptr_t address) const;

    std::atomic<Root*> m_Root{nullptr};
    std::atomic<size_t> m_TableBytes{0};
};
