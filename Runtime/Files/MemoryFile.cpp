/*
 * Keeps file content in memory behind the IFile interface, using three kinds of storage.
 * MemoryFile holds one reference on a storage and turns reads and writes at a position into calls
 * on it, adding the mode checks and the current position. The two block storages guard their
 * content with one mutex each. The ring passes filled blocks from writer to reader through m_Full
 * and back through m_Free, each list under its own lock and paired with a semaphore.
 * CreateMemoryFileEntry chains storage, file, adapter and entry; closing the entry through the
 * adapter takes that chain apart again.
 */
#include "Runtime/Files/MemoryFile.h"

#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

// ---------------------------------------------------------------------------------------------
// SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // Wrapping needs both bytes and a size. With a size but no bytes the constructor merely
    // reserves: m_Capacity becomes size while m_Size stays 0, which is the state Clone starts
    // from. A failed reservation leaves m_Bytes null.
    if (bytes != nullptr && size > 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size > 0)
        Reserve(size);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        VEXRA_FREE(GetMemoryLabel(), m_Bytes);
}

// Moves the content into a new owned block. The capacity must be at least m_Size, because that
// many bytes are copied. The old block is let go only after the copy, so a failed allocation
// leaves the storage as it was. Methods that call this already hold m_Mutex.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    // Capacity alone is not enough to return early: a buffer that is not owned is replaced by an
    // owned copy even when it is large enough, which SetSize relies on.
    if (capacity <= m_Capacity && m_Owned)
        return true;
    uint8_t* bytes = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(GetMemoryLabel(), capacity, 16));
    if (bytes == nullptr)
        return false;
    if (m_Size > 0)
        std::memcpy(bytes, m_Bytes, m_Size);
    if (m_Owned && m_Bytes != nullptr)
        VEXRA_FREE(GetMemoryLabel(), m_Bytes);
    m_Bytes = bytes;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::Lock(void** outPointer)
{
    // Locked by hand instead of with an AutoLock, because the mutex has to stay held after this
    // method returns.
    m_Mutex.Lock();
    *outPointer = m_Size > 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    // Testing the position first keeps m_Size - position from wrapping around. With 100 bytes
    // stored, a read of 50 at position 80 gives the 20 bytes that are left.
    if (position >= m_Size)
        return 0;
    const uint64_t count = size < m_Size - position ? size : m_Size - position;
    std::memcpy(buffer, m_Bytes + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    // Refuses a range whose end does not fit in 64 bits, so that position + size can be computed
    // below without wrapping.
    if (size == 0 || position > UINT64_MAX - size)
        return 0;
    if (!m_Owned && position + size > m_Capacity)
    {
        // A wrapped buffer is written in place and never grows.
        if (position >= m_Capacity)
            return 0;
        // With a capacity of 100, a write of 20 bytes at position 90 is cut to 10; the caller
        // learns this from the returned count.
        size = m_Capacity - position;
    }
    if (position + size > m_Capacity)
    {
        // Doubling keeps a series of small appends from copying the content each time. From a
        // capacity of 100, a write ending at 120 reserves 200, and one ending at 250 reserves
        // exactly 250.
        const uint64_t doubled = m_Capacity * 2;
        if (!Reserve(doubled > position + size ? doubled : position + size))
            return 0;
    }
    // A write that starts past the end leaves a gap, which is cleared because the reserved bytes
    // there are uninitialized or left over from before a shrink.
    if (position > m_Size)
        std::memset(m_Bytes + m_Size, 0, position - m_Size);
    std::memcpy(m_Bytes + position, data, size);
    if (position + size > m_Size)
        m_Size = position + size;
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Growing a wrapped buffer, even within its capacity, first moves the content to an owned
    // block. From then on the caller's buffer no longer follows the file, and the zeros below do
    // not land in it. If the reservation fails, the size stays unchanged.
    if (size > m_Capacity || (!m_Owned && size > m_Size))
    {
        if (!Reserve(size > m_Capacity ? size : m_Capacity))
            return;
    }
    if (size > m_Size)
        std::memset(m_Bytes + m_Size, 0, size - m_Size);
    // Shrinking changes nothing but this number. The block keeps its capacity, and old bytes past
    // the end are cleared or overwritten when the file grows over them again.
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    // Passing null bytes with a size makes the constructor reserve an owned block, so the copy
    // never shares memory with this storage, even when this one wraps a caller's buffer. An empty
    // storage reserves nothing, and its null m_Bytes is no failure.
    SingleBlockMemoryFileData* copy = VEXRA_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, nullptr, m_Size, false);
    if (m_Size > 0)
    {
        if (copy->m_Bytes == nullptr)
        {
            copy->Release();
            return nullptr;
        }
        std::memcpy(copy->m_Bytes, m_Bytes, m_Size);
        copy->m_Size = m_Size;
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : 8192), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
    {
        if (block != nullptr)
            VEXRA_FREE(GetMemoryLabel(), block);
    }
}

size_t MultiBlocksMemoryFileData::CountAllocatedBlocks()
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (uint8_t* block : m_Blocks)
        count += block != nullptr ? 1 : 0;
    return count;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    if (size > m_Size - position)
        size = m_Size - position;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        // Each round handles the part of the range that lies in one block. The division is valid
        // because the constructor replaces a block size of zero with 8192.
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        uint64_t count = m_BlockSize - offset;
        if (count > size - done)
            count = size - done;
        // A slot may be null, or missing altogether: SetSize can raise m_Size without adding
        // slots. Both cases read as zeros.
        if (index < m_Blocks.size() && m_Blocks[index] != nullptr)
            std::memcpy(out + done, m_Blocks[index] + offset, count);
        else
            std::memset(out + done, 0, count);
        done += count;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0 || position > UINT64_MAX - size)
        return 0;
    // Gives at least one slot for each block touched. A write that ends exactly on a block
    // boundary gets one slot more, which stays null: 8192 bytes at position 0 with blocks of 8192
    // give 2 slots.
    const uint64_t slots = (position + size) / m_BlockSize + 1;
    if (slots > m_Blocks.size())
    {
        const size_t old = m_Blocks.size();
        m_Blocks.resize_uninitialized(static_cast<size_t>(slots));
        // The resize leaves the new slots undefined. Null is what marks a block as unwritten for
        // the other methods, so it has to be set before anything looks at them.
        for (size_t i = old; i < m_Blocks.size(); ++i)
            m_Blocks[i] = nullptr;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    // With blocks of 8192, writing 500 bytes at position 8000 takes two rounds: 192 bytes at
    // offset 8000 of block 0, then 308 bytes at the start of block 1.
    while (done < size)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        uint64_t count = m_BlockSize - offset;
        if (count > size - done)
            count = size - done;
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(GetMemoryLabel(), m_BlockSize, 16));
            // Running out of memory ends the write early; the bytes copied into earlier blocks
            // stay and are reported in the returned count.
            if (m_Blocks[index] == nullptr)
                break;
            // The whole block is cleared because this write may cover only part of it, and the
            // rest has to read as zeros.
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + offset, in + done, count);
        done += count;
    }
    if (position + done > m_Size)
        m_Size = position + done;
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Rounds up to the blocks the new size needs: 10000 bytes in blocks of 8192 keep 2. Blocks
    // beyond those are freed. When the file grows, no slot is added here; Write adds slots when it
    // needs them.
    const uint64_t keep = (size + m_BlockSize - 1) / m_BlockSize;
    for (size_t i = static_cast<size_t>(keep); i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            VEXRA_FREE(GetMemoryLabel(), m_Blocks[i]);
        m_Blocks[i] = nullptr;
    }
    if (keep < m_Blocks.size())
        m_Blocks.resize_uninitialized(static_cast<size_t>(keep));
    // Bytes past the new end of the last kept block read as zeros when the file grows again.
    if (size < m_Size && size % m_BlockSize != 0 && keep > 0 && m_Blocks[keep - 1] != nullptr)
        std::memset(m_Blocks[keep - 1] + size % m_BlockSize, 0, m_BlockSize - size % m_BlockSize);
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

// Content that fits in an allocated first block is handed out directly, without a copy. Otherwise
// the blocks are gathered into one temporary range, and changes made to that range do not reach
// the blocks.
bool MultiBlocksMemoryFileData::Lock(void** outPointer)
{
    m_Mutex.Lock();
    if (m_Size == 0)
    {
        *outPointer = nullptr;
        return true;
    }
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *outPointer = m_Blocks[0];
        return true;
    }
    void* copy = VEXRA_MALLOC_NULL(GetMemoryLabel(), m_Size, 16);
    if (copy == nullptr)
    {
        *outPointer = nullptr;
        return false;
    }
    // Read locks m_Mutex again on the same thread, so this call depends on a mutex that its holder
    // may lock a second time.
    Read(0, m_Size, copy);
    *outPointer = copy;
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* pointer)
{
    // A pointer other than the first block is the temporary copy made by Lock and is freed here.
    // This has to happen before the mutex is released, since the test reads m_Blocks.
    if (pointer != nullptr && (m_Blocks.empty() || pointer != m_Blocks[0]))
        VEXRA_FREE(GetMemoryLabel(), pointer);
    m_Mutex.Unlock();
}

// Copies allocated blocks in full and leaves unwritten ones null, so they take no memory in the
// copy either. The clone gets the same block size, which keeps the indexes equal.
MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = VEXRA_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, m_BlockSize);
    copy->m_Blocks.resize_uninitialized(m_Blocks.size());
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        copy->m_Blocks[i] = nullptr;
        if (m_Blocks[i] != nullptr)
        {
            copy->m_Blocks[i] = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::File, m_BlockSize));
            std::memcpy(copy->m_Blocks[i], m_Blocks[i], m_BlockSize);
        }
    }
    copy->m_Size = m_Size;
    return copy;
}

// ---------------------------------------------------------------------------------------------
// RingBufferMemoryFileData

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label)
    : MemoryFileData(label), m_Full(label), m_Free(label), m_Current(nullptr), m_CurrentFill(0), m_Released(0),
      m_Available(0), m_MaxBlocks(4), m_Allocated(0), m_Unbounded(true), m_Finished(false), m_DataStop(false),
      m_FreeStop(false), m_DataStopPermanent(false), m_FreeStopPermanent(false)
{
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    // The stop flags are set before the signals, so that a thread woken from its wait finds them
    // set and returns. The permanent flags keep SetWaiting(true) from clearing them again.
    m_DataStop = true;
    m_FreeStop = true;
    m_DataStopPermanent = true;
    m_FreeStopPermanent = true;
    m_DataSemaphore.Signal();
    m_FreeSemaphore.Signal();
    if (m_Current != nullptr)
        VEXRA_FREE(GetMemoryLabel(), m_Current);
    for (uint8_t* block : m_Full)
        VEXRA_FREE(GetMemoryLabel(), block);
    for (uint8_t* block : m_Free)
        VEXRA_FREE(GetMemoryLabel(), block);
}

void RingBufferMemoryFileData::SetUnbounded(bool unbounded)
{
    Mutex::AutoLock lock(m_FreeLock);
    m_Unbounded = unbounded;
}

void RingBufferMemoryFileData::SetMaxBlocks(uint32_t count)
{
    Mutex::AutoLock lock(m_FreeLock);
    // The limit can only rise: it starts at 4, and a smaller count is ignored.
    if (count > m_MaxBlocks)
        m_MaxBlocks = count;
}

void RingBufferMemoryFileData::SetWaiting(bool enabled)
{
    if (!enabled)
    {
        // Flags come before signals: a woken thread loops back and tests its flag, and would wait
        // again if the flag were not yet visible. The release stores pair with the acquire loads
        // in the waiting loops.
        __atomic_store_n(&m_DataStop, true, __ATOMIC_RELEASE);
        __atomic_store_n(&m_FreeStop, true, __ATOMIC_RELEASE);
        m_DataSemaphore.Signal();
        m_FreeSemaphore.Signal();
        return;
    }
    // The semaphores are reset while the stop flags are still set, before waiting is allowed
    // again.
    m_DataSemaphore.Reset();
    m_FreeSemaphore.Reset();
    if (!m_DataStopPermanent)
        __atomic_store_n(&m_DataStop, false, __ATOMIC_RELEASE);
    if (!m_FreeStopPermanent)
        __atomic_store_n(&m_FreeStop, false, __ATOMIC_RELEASE);
}

// Prefers a recycled block, then a new one while the limit allows it, and otherwise waits for
// ReleaseUpTo. Null means that the allocation failed or that waiting is switched off. The lock is
// dropped before the wait, because ReleaseUpTo needs it to hand blocks back.
uint8_t* RingBufferMemoryFileData::AcquireBlock()
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FreeLock);
            if (!m_Free.empty())
            {
                uint8_t* block = m_Free.back();
                m_Free.pop_back();
                return block;
            }
            if (m_Unbounded || m_Allocated < m_MaxBlocks)
            {
                uint8_t* block = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(GetMemoryLabel(), kBlockSize, 16));
                // Counts the blocks allocated so far. A recycled block is not counted again, and
                // none is freed before the destructor, so this is also the number of blocks in
                // existence.
                if (block != nullptr)
                    ++m_Allocated;
                return block;
            }
        }
        if (__atomic_load_n(&m_FreeStop, __ATOMIC_ACQUIRE))
            return nullptr;
        m_FreeSemaphore.WaitForSignal();
    }
}

// Appends to the stream; the position argument is ignored. m_Current and m_CurrentFill are used
// without a lock, so this method and Finish belong to the writer thread. A count below size means
// that no further block could be had.
uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* data)
{
    if (m_Finished || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        if (m_Current == nullptr)
        {
            m_Current = AcquireBlock();
            m_CurrentFill = 0;
            if (m_Current == nullptr)
                break;
        }
        uint64_t count = kBlockSize - m_CurrentFill;
        if (count > size - done)
            count = size - done;
        std::memcpy(m_Current + m_CurrentFill, in + done, count);
        m_CurrentFill += count;
        done += count;
        // The reader sees a block only once it is full or Finish hands it over. After a write of
        // 40000 bytes, 32768 are readable and 7232 still sit in m_Current.
        if (m_CurrentFill == kBlockSize)
        {
            {
                Mutex::AutoLock lock(m_FullLock);
                m_Full.push_back(m_Current);
                m_Available += kBlockSize;
            }
            m_Current = nullptr;
            m_CurrentFill = 0;
            if (!__atomic_load_n(&m_DataStop, __ATOMIC_ACQUIRE))
                m_DataSemaphore.Signal();
        }
    }
    return done;
}

// Publishes the partly filled block, the only one in m_Full that may hold fewer than kBlockSize
// bytes. No data may follow it, because Read finds blocks by dividing positions by kBlockSize;
// m_Finished makes later writes return 0.
void RingBufferMemoryFileData::Finish()
{
    {
        Mutex::AutoLock lock(m_FullLock);
        if (m_Current != nullptr && m_CurrentFill > 0)
        {
            m_Full.push_back(m_Current);
            m_Available += m_CurrentFill;
            m_Current = nullptr;
        }
        // Set under the same lock as the last block, so that a reader which sees the flag also
        // sees all the data.
        m_Finished = true;
    }
    if (m_Current != nullptr)
    {
        Mutex::AutoLock lock(m_FreeLock);
        m_Free.push_back(m_Current);
        m_Current = nullptr;
    }
    m_CurrentFill = 0;
    // Wakes a reader that is waiting for more bytes than will come; it then returns what it has.
    if (!__atomic_load_n(&m_DataStop, __ATOMIC_ACQUIRE))
        m_DataSemaphore.Signal();
}

// Copies what is available and waits for the rest, keeping its progress in read across the waits.
// It returns fewer bytes than asked once the stream is finished or waiting is off. Bytes before
// m_Released are gone, so asking for them gives 0.
uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t read = 0;
    for (;;)
    {
        bool finished;
        {
            Mutex::AutoLock lock(m_FullLock);
            if (position < m_Released || size == 0)
                return 0;
            while (read < size)
            {
                // m_Released is a multiple of kBlockSize, so the distance from it gives the block
                // directly. With 32768 bytes released, position 70000 is 37232 bytes in: block 1,
                // offset 4464.
                const uint64_t relative = position + read - m_Released;
                if (relative >= m_Available)
                    break;
                const uint64_t index = relative / kBlockSize;
                const uint64_t offset = relative % kBlockSize;
                uint64_t count = kBlockSize - offset;
                if (count > m_Available - relative)
                    count = m_Available - relative;
                if (count > size - read)
                    count = size - read;
                std::memcpy(out + read, m_Full[index] + offset, count);
                read += count;
            }
            // Taken under the lock together with the data, so that true means no bytes can arrive
            // after the ones just copied.
            finished = m_Finished;
        }
        if (read == size || finished || __atomic_load_n(&m_DataStop, __ATOMIC_ACQUIRE))
            return read;
        m_DataSemaphore.WaitForSignal();
    }
}

void RingBufferMemoryFileData::ReleaseUpTo(uint64_t position)
{
    dynamic_array<uint8_t*> released(GetMemoryLabel());
    {
        Mutex::AutoLock lock(m_FullLock);
        // Only whole blocks that end at or before the position are released: position 70000 frees
        // the first two blocks, up to 65536. A short last block stays until the destructor, which
        // keeps m_Released on a block boundary.
        while (!m_Full.empty() && position >= m_Released + kBlockSize && m_Available >= kBlockSize)
        {
            released.push_back(m_Full.front());
            m_Full.erase(m_Full.begin());
            m_Released += kBlockSize;
            m_Available -= kBlockSize;
        }
    }
    if (released.empty())
        return;
    {
        // m_FullLock is already released here, so the two locks are never held together and their
        // order cannot matter. The blocks go on the free list before the signal, so that the woken
        // writer finds them.
        Mutex::AutoLock lock(m_FreeLock);
        for (uint8_t* block : released)
            m_Free.push_back(block);
    }
    if (!__atomic_load_n(&m_FreeStop, __ATOMIC_ACQUIRE))
        m_FreeSemaphore.Signal();
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_FullLock);
    // Counts the bytes published since the start, including those already released, but not those
    // still in m_Current.
    return m_Released + m_Available;
}

// ---------------------------------------------------------------------------------------------
// MemoryFile

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* storage, FileOpenMode mode)
    : m_Storage(storage), m_Mode(mode), m_Position(0)
{
    // A storage passed in keeps the caller's own reference too, which the caller still has to
    // release. A storage made here starts with the one reference that Close gives back.
    if (m_Storage != nullptr)
        m_Storage->Retain();
    else
        m_Storage = VEXRA_NEW(MultiBlocksMemoryFileData, label)(label, 8192);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Storage != nullptr)
    {
        m_Storage->Release();
        m_Storage = nullptr;
    }
    return true;
}

bool MemoryFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead)
{
    VEXRA_ASSERT(buffer != nullptr || size == 0);
    // Reading needs Read or ReadWrite; a file opened for Write or Append refuses it.
    if (m_Storage == nullptr || (m_Mode != FileOpenMode::Read && m_Mode != FileOpenMode::ReadWrite))
        return false;
    if (outRead != nullptr)
        *outRead = 0;
    // Reading at or past the end succeeds with 0 bytes and leaves the current position alone.
    if (position >= m_Storage->GetSize())
        return true;
    const uint64_t count = m_Storage->Read(position, size, buffer);
    m_Position = position + count;
    if (outRead != nullptr)
        *outRead = count;
    return true;
}

bool MemoryFile::Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten)
{
    VEXRA_ASSERT(data != nullptr || size == 0);
    if (m_Storage == nullptr || m_Mode == FileOpenMode::Read)
        return false;
    const uint64_t count = m_Storage->Write(position, size, data);
    // The position moves by what was stored, which can be less than size. The method still returns
    // true then, so a caller that cares has to compare outWritten.
    m_Position = position + count;
    if (outWritten != nullptr)
        *outWritten = count;
    return true;
}

bool MemoryFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    if (m_Storage == nullptr)
        return false;
    const uint64_t size = m_Storage->GetSize();
    uint64_t target;
    switch (origin)
    {
    case FileSeekOrigin::End:
        // From the end the offset counts backwards and must not be negative: in a file of 100
        // bytes, offset 10 leads to position 90.
        if (offset < 0 || static_cast<uint64_t>(offset) > size)
            return false;
        target = size - static_cast<uint64_t>(offset);
        break;
    case FileSeekOrigin::Current:
        if (offset < 0 && static_cast<uint64_t>(-offset) > m_Position)
            return false;
        // A negative offset becomes a large unsigned value, and the sum wraps to the right result:
        // position 50 with offset -20 gives 30. The test above has ruled out going below zero.
        target = m_Position + static_cast<uint64_t>(offset);
        break;
    default:
        if (offset < 0)
            return false;
        target = static_cast<uint64_t>(offset);
        break;
    }
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetFileLength(uint64_t size)
{
    if (m_Storage == nullptr || m_Mode == FileOpenMode::Read)
        return false;
    m_Storage->SetSize(size);
    return true;
}

// ---------------------------------------------------------------------------------------------
// IFileAdapter

bool IFileAdapter::Open(FileEntryData& entry, FileOpenMode, uint32_t)
{
    entry.m_File = m_File;
    return true;
}

// Works from m_File and not from the entry, so an entry that was never opened can be closed as
// well, and its adapter is freed too.
bool IFileAdapter::Close(FileEntryData& entry)
{
    bool result = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        VEXRA_DELETE(m_File, m_Label);
    }
    // Copied to a local because the member is gone once the adapter deletes itself. Nothing may
    // touch a member after that.
    const MemoryLabel label = m_Label;
    entry.m_File = nullptr;
    entry.m_Accessor = nullptr;
    VEXRA_DELETE(this, label);
    return result;
}

uint64_t IFileAdapter::Size(FileEntryData& entry)
{
    IFile* file = FileOf(entry);
    // Not opened yet: the wrapped file answers for itself.
    if (file == nullptr)
        file = m_File;
    return file != nullptr ? file->Size() : 0;
}

FileEntryData CreateFileEntryForFile(MemoryLabel label, IFile* file, bool ownsFile)
{
    FileEntryData entry;
    entry.m_Accessor = VEXRA_NEW(IFileAdapter, label)(file, label, ownsFile);
    return entry;
}

FileEntryData CreateMemoryFileEntry(MemoryLabel label, FileOpenMode mode, void* bytes, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* storage = VEXRA_NEW(SingleBlockMemoryFileData, label)(label, bytes, size, takeOwnership);
    MemoryFile* file = VEXRA_NEW(MemoryFile, label)(label, storage, mode);
    // The file has taken its own reference, so dropping the creator's leaves it as the sole
    // holder, and closing the file frees the storage.
    storage->Release();
    return CreateFileEntryForFile(label, file, true);
}
