#pragma once
// FileCacherRead: a cacher over a file that keeps two blocks in memory. Blocks are read on the
// calling thread through the engine's file layer; a block whose read fails or comes up short
// exposes only the bytes actually read (never what the buffer held before), and the reader's
// bounds checks report the rest.
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Files/File.h"
#include "Runtime/Serialize/CachedReader.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // The path is resolved with the file system; the file's size is taken when the cacher is made.
    FileCacherRead(MemoryLabel label, const core::string& path, uint64_t blockSize, bool readAhead);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void LockBlock(int block, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int block) override;
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetPath() const override { return m_Path; }
    uint64_t GetLength() const override { return m_FileSize; }
    // A file is not in memory: reports and returns null (the base's answer).

    bool IsOpen() const { return m_File.IsValid(); }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int block = -1;
        uint64_t valid = 0;
        bool locked = false;
    };
    // Reads block b into the slot; the slot's valid length is what was read.
    void FillSlot(Slot& slot, int block);

    MemoryLabel m_Label;
    uint64_t m_BlockSize;
    uint64_t m_FileSize = 0;
    core::string m_Path;
    bool m_ReadAhead;
    Slot m_Slots[2];
    File m_File;
};
