/*
 * Presents memory as numbered blocks: LockBlock hands out the start and end of one block for a
 * cursor to work in. The readers cut the end at the stream's length, while the writers hand out
 * whole blocks and learn the true length in FinishWriting. Growing the contiguous array can move
 * it, which invalidates pointers from earlier locks; blocks in the list keep their addresses.
 */
#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

MemoryCacheReader::~MemoryCacheReader() = default;

void MemoryCacheReader::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    // Bytes past the array read as zeros.
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The position is tested first because the unsigned subtraction would wrap past the end.
    // Reading 10 bytes at 96 of 100 copies 4 and zeroes 6.
    uint64_t available = position < m_Size ? std::min<uint64_t>(size, m_Size - position) : 0;
    if (available > 0)
        std::memcpy(out, m_Data + position, available);
    if (available < size)
        std::memset(out + available, 0, size - available);
}

void MemoryCacheReader::LockBlock(int block, uint8_t*& start, uint8_t*& end)
{
    // The cursors never write through a reader's block.
    uint8_t* data = const_cast<uint8_t*>(m_Data);
    // Clamping makes a block past the end empty. Of 300 bytes, block 1 has 44 and block 2 none.
    const uint64_t begin = std::min<uint64_t>(static_cast<uint64_t>(block) * kMemoryCacheBlockSize, m_Size);
    start = data + begin;
    end = start + std::min<uint64_t>(m_Size - begin, kMemoryCacheBlockSize);
    ++m_LockCount;
}

void MemoryCacheReader::UnlockBlock(int)
{
    --m_LockCount;
}

MemoryCacheWriter::~MemoryCacheWriter() = default;

void MemoryCacheWriter::LockBlock(int block, uint8_t*& start, uint8_t*& end)
{
    const size_t needed = (static_cast<size_t>(block) + 1) * kMemoryCacheBlockSize;
    if (m_Data.size() < needed)
    {
        // Doubling the capacity keeps a long run of one-block steps from reallocating each time.
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize_uninitialized(needed);
    }
    start = m_Data.data() + static_cast<size_t>(block) * kMemoryCacheBlockSize;
    end = start + kMemoryCacheBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::UnlockBlock(int)
{
    --m_LockCount;
}

bool MemoryCacheWriter::FinishWriting(uint64_t finalSize)
{
    // Cuts the unused tail of the last block: 300 bytes written occupy 512 until here.
    m_Data.resize_uninitialized(static_cast<size_t>(finalSize));
    if (m_Data.owns_data())
        m_Data.shrink_to_fit();
    return true;
}

MemoryCacherReadBlocks::~MemoryCacherReadBlocks() = default;

void MemoryCacherReadBlocks::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    ReadFromCacher(*this, destination, position, size);
}

void MemoryCacherReadBlocks::LockBlock(int block, uint8_t*& start, uint8_t*& end)
{
    const uint64_t begin = static_cast<uint64_t>(block) * m_BlockSize;
    // This must come before m_Blocks is indexed, as the list need not have an entry there.
    if (begin >= m_Length)
    {
        // Past the end: an empty block (the reader's bounds checks report the access).
        static uint8_t empty[1];
        start = end = empty;
        return;
    }
    start = m_Blocks[block];
    end = start + std::min(m_BlockSize, m_Length - begin);
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label) {}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    Clear();
}

void BlockMemoryCacheWriter::Clear()
{
    for (uint8_t* block : m_Blocks)
        VEXRA_FREE(m_Label, block);
    m_Blocks.clear_dealloc();
    m_Size = 0;
}

void BlockMemoryCacheWriter::LockBlock(int block, uint8_t*& start, uint8_t*& end)
{
    // Skipped blocks are allocated too, so locking block 3 first creates 0 to 3.
    while (m_Blocks.size() <= static_cast<size_t>(block))
        m_Blocks.push_back(static_cast<uint8_t*>(VEXRA_MALLOC(m_Label, kMemoryCacheBlockSize)));
    start = m_Blocks[block];
    end = start + kMemoryCacheBlockSize;
}

bool BlockMemoryCacheWriter::FinishWriting(uint64_t finalSize)
{
    m_Size = finalSize;
    return true;
}
