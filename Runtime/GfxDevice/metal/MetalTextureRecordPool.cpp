/*
 * Hands out fixed-size records from a linked list of blocks, each with its own free list threaded
 * through the first byte of its unused records. Both allocation and release try the block used
 * last before walking the list. Blocks are kept when they empty and go back only with the pool, so
 * no record may be used after that.
 */
#include "Runtime/GfxDevice/metal/MetalTextureRecordPool.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

MetalTextureRecordPool::~MetalTextureRecordPool()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        VEXRA_FREE(MemLabel::GfxDevice, block);
        block = next;
    }
}

bool MetalTextureRecordPool::Contains(const Block& block, const void* record)
{
    const auto* at = static_cast<const uint8_t*>(record);
    return at >= &block.records[0][0] && at < &block.records[0][0] + sizeof(block.records);
}

void* MetalTextureRecordPool::Allocate()
{
    Block* block = m_Last != nullptr && m_Last->freeCount > 0 ? m_Last : nullptr;
    for (Block* candidate = m_First; block == nullptr && candidate != nullptr; candidate = candidate->next)
        if (candidate->freeCount > 0)
            block = candidate;
    if (block == nullptr)
    {
        block = static_cast<Block*>(VEXRA_MALLOC(MemLabel::GfxDevice, sizeof(Block)));
        // Each free record stores the index of the next one. The last link points past the end but
        // is not followed, as freeCount is 0 by then.
        for (int32_t i = 0; i < kRecordsPerBlock; ++i)
            block->records[i][0] = static_cast<uint8_t>(i + 1);
        block->next = nullptr;
        block->firstFree = 0;
        block->freeCount = kRecordsPerBlock;
        Block** tail = &m_First;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = block;
    }
    m_Last = block;
    uint8_t* record = block->records[block->firstFree];
    // In a new block the first allocation returns record 0 and moves the head to 1. That link byte
    // stays in the record, whose contents are otherwise not initialised.
    block->firstFree = record[0];
    --block->freeCount;
    return record;
}

void MetalTextureRecordPool::Free(void* record)
{
    if (record == nullptr)
        return;
    Block* block = m_Last != nullptr && Contains(*m_Last, record) ? m_Last : nullptr;
    for (Block* candidate = m_First; block == nullptr && candidate != nullptr; candidate = candidate->next)
        if (Contains(*candidate, record))
            block = candidate;
    // A pointer from no block is asserted on and then ignored.
    VEXRA_ASSERT(block != nullptr);
    if (block == nullptr)
        return;
    const auto index = static_cast<uint8_t>((static_cast<uint8_t*>(record) - &block->records[0][0]) / kRecordSize);
    // Overwrites the record's first byte with the old head, so the record freed last in a block is
    // the next one that block hands out.
    block->records[index][0] = block->firstFree;
    block->firstFree = index;
    ++block->freeCount;
    m_Last = block;
}

int32_t MetalTextureRecordPool::GetBlockCount() const
{
    int32_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}
