/*
 * Serves reads from a cacher that lends fixed-size blocks, keeping one block locked under a
 * cursor. InitRead must come first: it fixes the range and locks the first block. Reads then
 * advance the cursor, Seek swaps the locked block, and End hands it back. Slow paths pass through
 * CheckBounds, whose failures go to ReportCorrupted; that sets the out-of-bounds flag and empties
 * the block, so the inline fast paths stop taking data.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// Error with file information, logged as a corrupt-data report.
constexpr uint32_t kCorruptStreamLogMode = 0x8011;
}

CacheReaderBase::~CacheReaderBase() = default;

const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

// Copies the overlap of the request with one block after another. With 16-byte blocks, position 10
// and size 12 give end 22: 6 bytes come from block 0 and 6 from block 1. Bytes beyond a block's
// valid length are left unwritten in the destination.
void ReadFromCacher(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size)
{
    if (size == 0)
        return;
    const uint64_t blockSize = cacher.GetBlockSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t end = position + size;
    for (uint64_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* blockEnd = nullptr;
        cacher.LockBlock(static_cast<int>(block), start, blockEnd);
        const uint64_t blockBegin = block * blockSize;
        const uint64_t from = std::max(position, blockBegin);
        const uint64_t to = std::min(end, blockBegin + static_cast<uint64_t>(blockEnd - start));
        if (to > from)
            std::memcpy(out + (from - position), start + (from - blockBegin), to - from);
        cacher.UnlockBlock(static_cast<int>(block));
    }
}

CachedReader::~CachedReader()
{
    if (m_Block >= 0 && m_Cacher != nullptr)
        m_Cacher->UnlockBlock(m_Block);
}

void CachedReader::LockCurrentBlock(int block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Cacher->LockBlock(block, start, end);
    m_Block = block;
    m_BlockStart = start;
    // The block ends at the range end too, so that every read past the range takes the checked
    // slow path.
    const uint64_t blockBegin = static_cast<uint64_t>(block) * m_BlockSize;
    const uint64_t valid = static_cast<uint64_t>(end - start);
    // A block wholly behind the range becomes empty, and one that straddles the range end is cut.
    // With 16-byte blocks and a range end of 40, block 2 keeps 40 - 32 = 8 bytes.
    if (blockBegin >= m_RangeEnd)
        end = start;
    else if (blockBegin + valid > m_RangeEnd)
        end = start + (m_RangeEnd - blockBegin);
    m_BlockEnd = end;
}

void CachedReader::InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t size)
{
    // A reader may be attached again without End, so the block still held goes back to the old
    // cacher before m_Cacher is replaced.
    if (m_Block >= 0 && m_Cacher != nullptr)
        m_Cacher->UnlockBlock(m_Block);
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetBlockSize();
    m_RangeStart = start;
    m_RangeEnd = size > UINT64_MAX - start ? UINT64_MAX : start + size;
    m_OutOfBounds = false;
    // The range must be set by now, since LockCurrentBlock cuts the block at m_RangeEnd. The Seek
    // below then runs the bounds check on start itself.
    LockCurrentBlock(static_cast<int>(start / m_BlockSize));
    m_Cur = m_BlockStart + (start - static_cast<uint64_t>(m_Block) * m_BlockSize);
    Seek(start);
}

uint64_t CachedReader::End()
{
    if (m_Block < 0)
        return 0;
    // The position depends on m_Block, so it is taken before the block is given up. A second End
    // finds -1 there and returns 0.
    const uint64_t position = GetPosition();
    CheckBounds(position, 0);
    m_Cacher->UnlockBlock(m_Block);
    m_Block = -1;
    return position;
}

void CachedReader::ReportCorrupted()
{
    const core::string path = m_Cacher != nullptr ? m_Cacher->GetPath() : core::string("none");
    const core::string message = Format(
        "The file '%s' is corrupted! Remove it and launch vexra again!\n[Position out of bounds!]", path.c_str());
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kCorruptStreamLogMode, 0);
    m_OutOfBounds = true;
    // From now on every read takes the slow path, which gives zeros: nothing more of the bad
    // data is taken, also not from the current block.
    m_BlockEnd = m_BlockStart;
}

bool CachedReader::CheckBounds(uint64_t position, uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    // A wrapped sum could look like a small, valid end, so an overflow fails both end tests
    // outright.
    const bool endOverflows = size > UINT64_MAX - position;
    const uint64_t end = endOverflows ? UINT64_MAX : position + size;
    bool inside = true;
    if (endOverflows || m_Cacher->GetLength() < end)
    {
        ReportCorrupted();
        inside = false;
    }
    if (endOverflows || m_RangeEnd < end)
    {
        ReportCorrupted();
        inside = false;
    }
    if (position < m_RangeStart)
    {
        ReportCorrupted();
        inside = false;
    }
    return inside;
}

bool CachedReader::CheckRemaining(uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    return CheckBounds(GetPosition(), size);
}

void CachedReader::Seek(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    const int block = static_cast<int>(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Cacher->UnlockBlock(m_Block);
        LockCurrentBlock(block);
    }
    m_Cur = m_BlockStart + (position - static_cast<uint64_t>(m_Block) * m_BlockSize);
}

// Copies piecewise, changing block through Seek when the current one runs out: with 16-byte
// blocks, 8 bytes at position 12 take 4 from block 0 and 4 from block 1. The whole size is checked
// first, so a read that fails the bounds gives zeros rather than a partial value.
void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    while (size > 0)
    {
        Seek(position);
        const size_t available = m_Cur < m_BlockEnd ? static_cast<size_t>(m_BlockEnd - m_Cur) : 0;
        if (available == 0 || m_OutOfBounds)
        {
            // The cacher gave less than its length promised.
            std::memset(out, 0, size);
            return;
        }
        const size_t part = std::min(available, size);
        std::memcpy(out, m_Cur, part);
        m_Cur += part;
        out += part;
        size -= part;
        position += part;
    }
}

// Splits the read into a head up to the block boundary, whole blocks and a tail. With 16-byte
// blocks, 40 bytes at position 10 become 6 through ReadSlow, 32 through ReadDirect and 2 more
// through ReadSlow.
void CachedReader::ReadLarge(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // Up to the next block boundary from the current block.
    if (position % m_BlockSize != 0)
    {
        Seek(position);
        const size_t head = static_cast<size_t>(std::min<uint64_t>(size, m_BlockSize - position % m_BlockSize));
        ReadSlow(out, head);
        out += head;
        size -= head;
        position += head;
    }
    // Whole blocks straight from the cacher.
    const uint64_t length = m_Cacher->GetLength();
    const uint64_t wholeEnd = std::min<uint64_t>(length, position + size);
    const uint64_t blocks = wholeEnd > position ? (wholeEnd - position) / m_BlockSize : 0;
    if (blocks > 0)
    {
        const uint64_t bytes = blocks * m_BlockSize;
        m_Cacher->ReadDirect(out, position, bytes);
        out += bytes;
        size -= static_cast<size_t>(bytes);
        position += bytes;
        // ReadDirect does not move the cursor, so it is moved here for the tail, which reads from
        // the cursor.
        Seek(position);
    }
    // The rest block by block.
    while (size > 0)
    {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(size, m_BlockSize));
        ReadSlow(out, part);
        out += part;
        size -= part;
    }
}

void CachedReader::ReadAt(uint64_t position, void* destination, size_t size)
{
    const uint64_t blockBegin = static_cast<uint64_t>(m_Block) * m_BlockSize;
    // The offset is compared with the block length before being subtracted from it; otherwise the
    // unsigned difference could wrap and admit a read past the block.
    if (position >= blockBegin && position >= m_RangeStart && position - blockBegin <= static_cast<uint64_t>(m_BlockEnd - m_BlockStart) &&
        size <= static_cast<size_t>(m_BlockEnd - m_BlockStart) - (position - blockBegin))
    {
        m_Cur = m_BlockStart + (position - blockBegin);
        std::memcpy(destination, m_Cur, size);
        m_Cur += size;
        return;
    }
    Seek(position);
    if (m_OutOfBounds)
    {
        std::memset(destination, 0, size);
        return;
    }
    Read(destination, size);
}

void CachedReader::Skip(uint64_t size)
{
    if (m_Cur <= m_BlockEnd && size <= static_cast<uint64_t>(m_BlockEnd - m_Cur))
    {
        m_Cur += size;
        return;
    }
    const uint64_t position = GetPosition();
    // The sum saturates, because a wrapped one could land back inside the range and pass as a
    // valid position.
    Seek(size > UINT64_MAX - position ? UINT64_MAX : position + size);
}
