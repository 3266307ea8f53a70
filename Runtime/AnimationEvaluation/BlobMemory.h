#pragma once
// The memory of the animation constants. A constant (a clip's muscle clip, a controller, an
// avatar) is a blob: plain records linked by self-relative offsets (OffsetPtr.h) and carved from
// an allocator its owner chooses, so a blob laid out in one block can be moved or copied as bytes.
//
// - orvane::memory::Allocator: Allocate(size, alignment) → pointer or null; Deallocate(pointer).
// - OrvaneAllocator: the engine heap under one label; Deallocate frees.
// - ChainedAllocator: an arena of blocks (each a 24-byte header: next, data start, capacity,
//   then the data). A block holds max(block size, request) bytes; a request that does not fit the
//   last block opens a new one and abandons the rest. Deallocate does nothing; Release (and the
//   destructor) frees every block. Reserve(n) appends a block of exactly n bytes and makes it
//   current, so that a blob whose size is known lands in one block.
// - InPlaceAllocator: carves a caller's buffer; null when a request does not fit.
//
// No locks: an allocator belongs to the thread that builds its owner's data. Alignments above 16
// are not asked of a chained allocator (a new block aligns its data area to at most 16 bytes
// past its header; the rest of the alignment comes from the candidate's padding).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"

namespace orvane::memory
{
class Allocator
{
public:
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

class OrvaneAllocator final : public Allocator
{
public:
    explicit OrvaneAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

class ChainedAllocator final : public Allocator
{
public:
    struct Block
    {
        Block* next;
        uint8_t* dataStart;
        uint64_t capacity;
    };
    static_assert(sizeof(Block) == 24);

    explicit ChainedAllocator(MemoryLabel label, uint64_t blockSize = 4096) : m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    // Appends one block of exactly byteCount bytes and makes it current; 0 does nothing. False
    // when the block could not be had (nothing changes).
    bool Reserve(uint64_t byteCount);
    void Release();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetLastBlock() const { return m_Last; }
    uint8_t* GetCurrentPosition() const { return m_Current; }
    uint64_t GetBlockSize() const { return m_BlockSize; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    Block* NewBlock(uint64_t capacity, uint64_t alignment);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Current = nullptr;
    uint64_t m_BlockSize;
    MemoryLabel m_Label;
};

class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, uint64_t size)
        : m_Current(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    uint64_t GetUsed() const { return static_cast<uint64_t>(m_Current - m_Start); }

private:
    uint8_t* m_Current;
    uint8_t* m_Start;
    uint64_t m_Size;
};
}  // namespace orvane::memory
