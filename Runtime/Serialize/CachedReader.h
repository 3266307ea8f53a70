#pragma once
// Reading through fixed-size blocks.
//
// CacheReaderBase owns the storage and lends one block at a time; CachedReader is the cursor that
// every reading transfer embeds: values that lie inside the current block are copied directly,
// everything else goes through the slow path, which changes blocks and checks the bounds.
//
// Bounds: a reader is attached to a range [start, start + size) of the stream. A read, seek or end
// outside the range or beyond the cacher's length reports the stream as corrupted (once per
// reader), marks the reader out of bounds and yields zero bytes from then on (also for the rest of
// the block it is in).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();
    // Copies bytes of the stream, bypassing the blocks.
    virtual void ReadDirect(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes a block available; end - start is its valid length (0 for a block past the end).
    virtual void LockBlock(int block, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockBlock(int block) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual core::string GetPath() const = 0;
    // Bytes readable.
    virtual uint64_t GetLength() const = 0;
    // The data when it lies in one piece of memory, else null (with an error).
    virtual const uint8_t* GetAddressOfMemory();
};

// Copies [position, position + size) block by block through LockBlock.
void ReadFromCacher(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size);

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader();

    // Attaches to [start, start + size) of the cacher and positions at start.
    void InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t size);
    // Checks the end position, returns the block; returns the position.
    uint64_t End();
    bool IsAttached() const { return m_Block >= 0; }

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cur - m_BlockStart) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    uint64_t GetRangeStart() const { return m_RangeStart; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the position and the end of the range (0 past it).
    uint64_t GetRemaining() const
    {
        const uint64_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // One value of 1, 2, 4 or 8 bytes. The fast paths compare what is left of the block rather
    // than form a pointer past it: an empty stream's block is null, and an alignment may have
    // moved the cursor past a short block's end (then the difference is negative).
    template <class T>
    void Read(T& value)
    {
        if (m_BlockEnd - m_Cur >= static_cast<std::ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&value, m_Cur, sizeof(T));
            m_Cur += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // Any number of bytes.
    void Read(void* destination, size_t size)
    {
        if (m_Cur <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_Cur))
        {
            std::memcpy(destination, m_Cur, size);
            m_Cur += size;
        }
        else
            ReadLarge(destination, size);
    }
    // Reads at an absolute position and continues after it.
    void ReadAt(uint64_t position, void* destination, size_t size);
    // The read across one block boundary; size is at most one block.
    void ReadSlow(void* destination, size_t size);
    void Skip(uint64_t size);
    // Moves up to the next multiple of 4 (no bounds check; the next read checks).
    void Align()
    {
        const uint32_t misalignment = static_cast<uint32_t>(GetPosition()) & 3u;
        if (misalignment != 0)
            m_Cur += 4u - misalignment;
    }
    void Seek(uint64_t position);

    // True when size more bytes lie inside the range and the stream. Otherwise reports the
    // stream as corrupted (once), marks the reader out of bounds and returns false. Readers ask
    // this before a stored length or count drives an allocation or a loop.
    bool CheckRemaining(uint64_t size);
    // Reports the stream as corrupted and marks the reader out of bounds (once).
    void ReportCorrupted();

private:
    void ReadLarge(void* destination, size_t size);
    // Runs the three bounds tests; each failing one reports. False once out of bounds.
    bool CheckBounds(uint64_t position, uint64_t size);
    void LockCurrentBlock(int block);

    uint8_t* m_Cur = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
};
