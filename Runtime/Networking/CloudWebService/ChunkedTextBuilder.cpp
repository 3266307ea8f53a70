/*
 * Collects text in a linked chain of heap blocks and joins it on demand. Append fills the last
 * block and has NewBlock chain another when there is none or it is full; Produce walks the chain
 * from the first block and leaves it intact. The length comes from a running total, not from a
 * walk.
 */
#include "Runtime/Networking/CloudWebService/ChunkedTextBuilder.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

namespace VexraEngine
{
namespace CloudWebService
{
// A zero block size falls back to the default: blocks without room would keep Append looping
// forever.
ChunkedTextBuilder::ChunkedTextBuilder(MemoryLabel label, size_t blockSize)
    : m_Label(label), m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize)
{
}

ChunkedTextBuilder::~ChunkedTextBuilder() { Clear(); }

ChunkedTextBuilder::Block* ChunkedTextBuilder::NewBlock(size_t capacity)
{
    Block* block = static_cast<Block*>(VEXRA_MALLOC(m_Label, sizeof(Block) + capacity));
    block->next = nullptr;
    block->used = 0;
    block->capacity = capacity;
    if (m_Last != nullptr)
    {
        // A block's bytes join the total only when it stops being last, as GetLength adds the last
        // block's itself.
        m_FullBytes += m_Last->used;
        m_Last->next = block;
    }
    else
    {
        m_First = block;
    }
    m_Last = block;
    return block;
}

void ChunkedTextBuilder::Append(const char* text)
{
    if (text != nullptr)
        Append(text, std::strlen(text));
}

void ChunkedTextBuilder::Append(const char* data, size_t length)
{
    // With 500 of 512 bytes used, appending 600 copies 12, then 512, then 76.
    while (length != 0)
    {
        Block* block = m_Last;
        if (block == nullptr || block->used == block->capacity)
            block = NewBlock(m_BlockSize);
        const size_t room = block->capacity - block->used;
        const size_t take = length < room ? length : room;
        std::memcpy(block->Data() + block->used, data, take);
        block->used += take;
        data += take;
        length -= take;
    }
}

void ChunkedTextBuilder::Produce(core::string& out) const
{
    const size_t total = GetLength();
    out.resize(total);
    char* target = out.data();
    size_t at = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        std::memcpy(target + at, block->Data(), block->used);
        at += block->used;
    }
    VEXRA_ASSERT(at == total);
}

void ChunkedTextBuilder::Clear()
{
    Block* block = m_First;
    while (block != nullptr)
    {
        Block* next = block->next;
        VEXRA_FREE(m_Label, block);
        block = next;
    }
    m_First = m_Last = nullptr;
    m_FullBytes = 0;
}
}  // namespace CloudWebService
}  // namespace VexraEngine
