/*
 * Copies outgoing bytes into one locked block at a time and asks the cacher for the next when it
 * fills. InitWrite must come first, the writes follow, and FinishWriting hands back the last block
 * and tells the cacher the total size.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Core/Startup/Log.h"

CacheWriterBase::~CacheWriterBase() = default;

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetBlockSize();
    m_Block = 0;
    cacher.LockBlock(0, m_BlockStart, m_BlockEnd);
    m_Cur = m_BlockStart;
}

bool CachedWriter::FinishWriting()
{
    if (m_Cacher == nullptr)
        return false;
    // Taken while the block pointers are still set, because clearing them below destroys the
    // position.
    const uint64_t position = GetPosition();
    m_Cacher->UnlockBlock(m_Block);
    CacheWriterBase* cacher = m_Cacher;
    m_Cacher = nullptr;
    m_Cur = m_BlockStart = m_BlockEnd = nullptr;
    return cacher->FinishWriting(position);
}

void CachedWriter::Write(const void* source, size_t size)
{
    // The strict comparison sends a write that ends exactly at the block end to WriteSlow, which
    // changes blocks, so the cursor is left with room after a write.
    if (m_Cur + size < m_BlockEnd)
    {
        std::memcpy(m_Cur, source, size);
        m_Cur += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(size, m_BlockSize));
        WriteSlow(in, part);
        in += part;
        size -= part;
    }
}

void CachedWriter::WriteSlow(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (true)
    {
        // With 16-byte blocks and the cursor at 12, 8 bytes go 4 into this block and 4 into the
        // next.
        const size_t available = static_cast<size_t>(m_BlockEnd - m_Cur);
        const size_t part = std::min(available, size);
        if (part > 0)
            std::memcpy(m_Cur, in, part);
        m_Cur += part;
        in += part;
        size -= part;
        // A write that ends exactly at a block's end moves on to the next block.
        if (m_Cur == m_BlockEnd)
        {
            m_Cacher->UnlockBlock(m_Block);
            ++m_Block;
            m_Cacher->LockBlock(m_Block, m_BlockStart, m_BlockEnd);
            m_Cur = m_BlockStart;
        }
        if (size == 0)
            return;
    }
}

void CachedWriter::Align()
{
    static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
    const uint32_t misalignment = static_cast<uint32_t>(GetPosition()) & 3u;
    if (misalignment != 0)
        Write(kZeros, 4u - misalignment);
}
