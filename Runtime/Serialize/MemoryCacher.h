#pragma once
// Cachers over memory: the same CachedReader / CachedWriter cursors work over plain byte arrays
// and block lists.
//
// - MemoryCacheReader: 256-byte windows of a caller's byte array.
// - MemoryCacheWriter: 256-byte windows of a caller's byte array, grown as blocks are locked;
//   FinishWriting sets its length to what was written.
// - MemoryCacherReadBlocks: a caller's list of blocks and a total length.
// - BlockMemoryCacheWriter: a list of 256-byte blocks it owns (object cloning writes into it and
//   reads back through MemoryCacherReadBlocks).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"

inline constexpr uint64_t kMemoryCacheBlockSize = 256;

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data.data()), m_Size(data.size()) {}
    MemoryCacheReader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
    ~MemoryCacheReader() override;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void LockBlock(int block, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int block) override;
    uint64_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPath() const override { return core::string("MemoryStream"); }
    uint64_t GetLength() const override { return m_Size; }
    const uint8_t* GetAddressOfMemory() override { return m_Data; }

    int GetLockedBlockCount() const { return m_LockCount; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    int m_LockCount = 0;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheWriter() override;

    bool FinishWriting(uint64_t finalSize) override;
    void LockBlock(int block, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int block) override;
    uint64_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPath() const override { return core::string("MemoryStream"); }
    uint64_t GetFileLength() const override { return m_Data.size(); }

    int GetLockedBlockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks[i] holds bytes [i * blockSize, (i + 1) * blockSize) of a stream of length bytes.
    MemoryCacherReadBlocks(uint8_t* const* blocks, uint64_t length, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}
    ~MemoryCacherReadBlocks() override;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void LockBlock(int block, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int) override {}
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetPath() const override { return core::string("none"); }
    uint64_t GetLength() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() override { return m_Length > 0 ? m_Blocks[0] : nullptr; }

private:
    uint8_t* const* m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemoryLabel label = MemLabel::Serialization);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool FinishWriting(uint64_t finalSize) override;
    void LockBlock(int block, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int) override {}
    uint64_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPath() const override { return core::string("MemoryStream"); }
    uint64_t GetFileLength() const override { return m_Size; }

    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    // The final size given to FinishWriting.
    uint64_t GetSize() const { return m_Size; }
    // Frees every block.
    void Clear();

private:
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
};
