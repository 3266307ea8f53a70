/*
 * Serves a file as fixed-size blocks from two in-memory slots. Locking a block looks for it in the
 * slots, reads it through FillSlot on a miss and hands out a pointer range that ends at the last
 * byte read. Unlocking keeps the data, so locking the same block again needs no read while it is
 * still in its slot. Direct reads go straight to the file and leave the slots alone.
 */
#include "Runtime/Serialize/FileCacher.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileSystem.h"

FileCacherRead::FileCacherRead(MemoryLabel label, const core::string& path, uint64_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize > 0 ? blockSize : 1), m_ReadAhead(readAhead)
{
    FileSystem* fileSystem = GetFileSystem();
    m_Path = fileSystem != nullptr ? fileSystem->ResolvePath(path) : path;
    // If the file does not open, its size stays 0 and each block comes out empty.
    if (m_File.Open(m_Path, FileOpenMode::Read))
        m_FileSize = m_File.GetFileLength();
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(MemoryAllocate(static_cast<size_t>(m_BlockSize), 16, m_Label, 0, __FILE__, __LINE__));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        VEXRA_FREE(m_Label, slot.buffer);
    m_File.Close();
}

void FileCacherRead::FillSlot(Slot& slot, int block)
{
    slot.block = block;
    // Cleared first, so that the early return below leaves an empty block and not the previous
    // block's length.
    slot.valid = 0;
    const uint64_t offset = static_cast<uint64_t>(block) * m_BlockSize;
    if (offset >= m_FileSize || !m_File.IsValid())
        return;
    // The last block is cut at the end of the file: with 10 bytes and blocks of 4, block 2 starts
    // at 8 and wants 2.
    const uint64_t wanted = std::min(m_BlockSize, m_FileSize - offset);
    const size_t read = m_File.ReadAt(offset, slot.buffer, static_cast<size_t>(wanted));
    // A short read exposes only what was read.
    slot.valid = std::min<uint64_t>(read, wanted);
}

void FileCacherRead::LockBlock(int block, uint8_t*& start, uint8_t*& end)
{
    Slot* slot = nullptr;
    for (Slot& s : m_Slots)
        if (s.block == block)
            slot = &s;
    if (slot == nullptr)
    {
        // The higher-numbered slot that is not locked; the cursors lock one block at a time.
        slot = !m_Slots[1].locked ? &m_Slots[1] : &m_Slots[0];
        FillSlot(*slot, block);
    }
    slot->locked = true;
    start = slot->buffer;
    end = slot->buffer + slot->valid;
    // Read-ahead has no asynchronous reader to run on here: the next block is read when it is
    // locked.
    (void)m_ReadAhead;
}

void FileCacherRead::UnlockBlock(int block)
{
    for (Slot& s : m_Slots)
        if (s.block == block && s.locked)
        {
            s.locked = false;
            return;
        }
}

void FileCacherRead::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportMessage("m_FileSize - position < size", 0, __FILE__, __LINE__, 0x8011, 0);
    const size_t read = m_File.IsValid() ? m_File.ReadAt(position, destination, static_cast<size_t>(size)) : 0;
    // What could not be read is zeroed, so the destination is filled up to size.
    if (read < size)
        std::memset(static_cast<uint8_t*>(destination) + read, 0, static_cast<size_t>(size - read));
}
