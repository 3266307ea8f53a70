#pragma once
// Writing through fixed-size blocks: CacheWriterBase owns the storage and lends one block at a
// time; CachedWriter is the cursor that every writing transfer embeds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();
    // Fixes the final size of what was written.
    virtual bool FinishWriting(uint64_t finalSize) = 0;
    // Reserved; every writer answers false.
    virtual bool WriteHeaderAndCloseFile() { return false; }
    // Makes a block writable; end - start is the block size.
    virtual void LockBlock(int block, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockBlock(int block) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual core::string GetPath() const = 0;
    // Writers do not expose their data in one piece: reports an error and returns null.
    virtual uint8_t* GetAddressOfMemory();
    virtual uint64_t GetFileLength() const { return 0; }
};

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Starts writing at position 0 (locks block 0).
    void InitWrite(CacheWriterBase& cacher);
    // Returns the current block and fixes the cacher's final size; false when the cacher fails
    // or nothing is attached.
    bool FinishWriting();
    bool IsAttached() const { return m_Cacher != nullptr; }
    CacheWriterBase* GetCacher() const { return m_Cacher; }

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cur - m_BlockStart) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }

    template <class T>
    void Write(const T& value)
    {
        if (m_Cur + sizeof(T) < m_BlockEnd)
        {
            std::memcpy(m_Cur, &value, sizeof(T));
            m_Cur += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }
    void Write(const void* source, size_t size);
    // Writes bytes that do not fit in the current block (size at most one block).
    void WriteSlow(const void* source, size_t size);
    // Writes zero bytes up to the next multiple of 4.
    void Align();

private:
    uint8_t* m_Cur = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int m_Block = 0;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Cacher = nullptr;
};
