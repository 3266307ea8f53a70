#pragma once
// Files that live only in memory. MemoryFile is the open file (IFile) over a shared storage; a
// storage (MemoryFileData) is one contiguous block (a wrapped caller's buffer), a list of
// fixed-size blocks (files of the "mem:" file system), or a bounded ring of blocks through which
// one thread streams data to another. Storages are reference counted; each has its own mutex.
//
// IFileAdapter serves one IFile through the accessor operations, so that code written against
// FileAccessor works on a memory file: CreateFileEntryForFile makes such an entry (no path, no
// owner), CreateMemoryFileEntry wraps a caller's buffer that way.
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Files/FileSystem.h"

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : ThreadSharedObject(label) {}

    // Locks the storage and gives its whole content as one range (null when empty); the mutex
    // stays locked until Unlock.
    virtual bool Lock(void** outPointer) = 0;
    virtual void Unlock(void* pointer) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    // A new storage with a copy of the content (count 1), or null.
    virtual MemoryFileData* Clone() = 0;
};

// One contiguous block. Over a caller's buffer it refers to the bytes without copying and never
// grows them: writes past the buffer's capacity are cut.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** outPointer) override;
    void Unlock(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

private:
    bool Reserve(uint64_t capacity);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;   // false for a wrapped buffer that was not handed over
    Mutex m_Mutex;
};

// Blocks of a fixed size allocated as they are first written; unwritten blocks read as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize = 8192);
    ~MultiBlocksMemoryFileData() override;

    bool Lock(void** outPointer) override;
    void Unlock(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }
    // Blocks that hold memory (tests: unwritten blocks are not allocated).
    size_t CountAllocatedBlocks();

private:
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};

// A bounded ring of 32 KiB blocks for one writer and one reader thread. The reader waits for
// bytes the writer has not produced yet; the writer waits for a free block when the maximum is
// reached (unless unbounded). Positions are absolute; ReleaseUpTo recycles the blocks before a
// position.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kBlockSize = 32768;

    explicit RingBufferMemoryFileData(MemoryLabel label);
    ~RingBufferMemoryFileData() override;

    bool Lock(void**) override { return false; }
    void Unlock(void*) override {}
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t) override {}
    uint64_t GetSize() override;
    MemoryFileData* Clone() override { return nullptr; }

    void SetUnbounded(bool unbounded);
    void SetMaxBlocks(uint32_t count);
    // Disabled: every waiter returns at once and no one waits until enabled again.
    void SetWaiting(bool enabled);
    // No more data: the reader gets the rest and then stops waiting.
    void Finish();
    void ReleaseUpTo(uint64_t position);

private:
    uint8_t* AcquireBlock();

    dynamic_array<uint8_t*> m_Full;   // oldest first
    dynamic_array<uint8_t*> m_Free;
    uint8_t* m_Current;
    uint64_t m_CurrentFill;
    uint64_t m_Released;
    uint64_t m_Available;
    uint32_t m_MaxBlocks;
    uint32_t m_Allocated;
    bool m_Unbounded;
    bool m_Finished;
    Mutex m_FullLock;
    Mutex m_FreeLock;
    Semaphore m_DataSemaphore;
    Semaphore m_FreeSemaphore;
    volatile bool m_DataStop;
    volatile bool m_FreeStop;
    bool m_DataStopPermanent;
    bool m_FreeStopPermanent;
};

class MemoryFile : public IFile
{
public:
    // Takes a reference on the storage; without one a new block storage is made for the file.
    MemoryFile(MemoryLabel label, MemoryFileData* storage, FileOpenMode mode);
    ~MemoryFile() override;

    using IFile::Read;
    using IFile::Write;
    bool IsOpen() override { return m_Storage != nullptr; }
    bool Close() override;
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) override;
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten) override;
    // The size itself is a valid target; beyond it fails.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetFileLength(uint64_t size) override;
    uint64_t Size() override { return m_Storage != nullptr ? m_Storage->GetSize() : 0; }

    MemoryFileData* GetStorage() { return m_Storage; }

private:
    MemoryFileData* m_Storage;
    FileOpenMode m_Mode;
    uint64_t m_Position;
};

// Serves one IFile through the accessor operations. Closing the entry ends the adapter's life
// (and the file's, when it owns it) and detaches the entry: it is opened once and closed once.
class IFileAdapter : public IFileForwardingHandler<FileAccessorHandler>
{
public:
    IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileEntryData& entry) override;
    uint64_t Size(FileEntryData& entry) override;

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// An entry without path or owner whose accessor is a new adapter over the file.
FileEntryData CreateFileEntryForFile(MemoryLabel label, IFile* file, bool ownsFile);
// A caller's buffer as a file entry: a single-block storage over the bytes (handed over when
// takeOwnership is set; freed then with the label) and an owned MemoryFile in the mode.
FileEntryData CreateMemoryFileEntry(MemoryLabel label, FileOpenMode mode, void* bytes, uint64_t size, bool takeOwnership);
