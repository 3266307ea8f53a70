#pragma once
// The pool the Metal device's texture records come from: a chain of 4096-byte blocks, each of 255
// records of 16 bytes followed by the next block, the index of its first free record and its
// count of free records; a free record's first byte holds the index of the next free one.
//
//     MetalTextureRecordPool pool;
//     void* record = pool.Allocate();   // 16 bytes, 8-byte aligned
//     pool.Free(record);
//
// Allocation takes the first free record of the block used last, else of the first block with
// one, else of a new block appended to the chain. Freeing finds the record's block (the block used
// last first, then the chain from its start) and pushes the record on its free list. The blocks
// go with the pool. One thread: the device's.
#include <cstdint>

class MetalTextureRecordPool
{
public:
    static constexpr int32_t kRecordSize = 16;
    static constexpr int32_t kRecordsPerBlock = 255;

    MetalTextureRecordPool() = default;
    ~MetalTextureRecordPool();
    MetalTextureRecordPool(const MetalTextureRecordPool&) = delete;
    MetalTextureRecordPool& operator=(const MetalTextureRecordPool&) = delete;

    void* Allocate();
    // A record not from this pool is a fault of the caller (asserted, then ignored).
    void Free(void* record);
    int32_t GetBlockCount() const;

private:
    struct Block
    {
        alignas(8) uint8_t records[kRecordsPerBlock][kRecordSize];
        Block* next;
        uint8_t firstFree;
        uint8_t freeCount;
    };
    static_assert(sizeof(Block) <= 4096, "a block is at most 4096 bytes");

    static bool Contains(const Block& block, const void* record);
    Block* m_First = nullptr;
    Block* m_Last = nullptr;   // the block used last
};
