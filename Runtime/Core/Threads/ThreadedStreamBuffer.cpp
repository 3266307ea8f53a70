#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
// Room the ring offers in the current lap: min(size, max(0, size + difference)), where the
// difference of two lap counters is taken modulo 2^32 as a signed value.
uint32_t ClampedEnd(int64_t value, uint32_t size)
{
    if (value < 0)
        return 0;
    return value > static_cast<int64_t>(size) ? size : static_cast<uint32_t>(value);
}

uint32_t RoundUp(uint32_t value, uint32_t granule)
{
    return (value + granule - 1) / granule * granule;
}
}

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    m_OwnedBuffer = nullptr;
    m_Label = MemLabel::Default;
    ThreadedStreamBuffer::ResetState();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemoryLabel label)
{
    m_OwnedBuffer = nullptr;
    m_Label = label;
    ThreadedStreamBuffer::ResetState();
    Create(mode, size, label);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Release();
}

void ThreadedStreamBuffer::ResetState()
{
    m_Mode = kModeReadOnly;
    m_OwnedBuffer = nullptr;
    m_InlineSize = 0;
    m_ReservedTail = 0;
    m_GrowMinimum = kDefaultGrowMinimum;
    m_SpinCount = kDefaultSpinCount;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_ReaderBlockedTime = 0.0;
    m_WriterBlockedTime = 0.0;
    m_ReadTotal.value = 0;
    m_WriteTotal.value = 0;
    m_Reader = SideState{};
    m_Writer = SideState{};
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size, MemoryLabel label)
{
    // Re-creating must not leak the previous storage.
    if (m_OwnedBuffer != nullptr)
        Release();

    m_Mode = mode;
    m_Label = label;
    if (size != 0)
        m_OwnedBuffer = static_cast<char*>(VEXRA_MALLOC_ALIGNED(label, size, 64));
    m_ReadTotal.value = 0;
    m_WriteTotal.value = 0;
    m_Reader = SideState{0, 0, 0, size, m_OwnedBuffer, false};
    m_Writer = SideState{0, size, 0, size, m_OwnedBuffer, false};
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore.Reset();
        m_ReaderSemaphore.Reset();
    }
}

void ThreadedStreamBuffer::Release()
{
    // Ownership follows the storage, not the mode: a view made by InitForReading owns none.
    if (m_OwnedBuffer != nullptr)
        VEXRA_FREE(m_Label, m_OwnedBuffer);
    m_OwnedBuffer = nullptr;
    ResetState();
}

void ThreadedStreamBuffer::InitForReading(const void* data, uint32_t size)
{
    if (m_OwnedBuffer != nullptr)
        Release();
    ResetState();
    m_Mode = kModeReadOnly;
    m_Reader.buffer = static_cast<char*>(const_cast<void*>(data));
    m_Reader.bufferSize = size;
    m_Reader.end = size;
    m_WriteTotal.value = size;
}

void ThreadedStreamBuffer::Rewind()
{
    m_Reader.pos = m_Reader.base = m_Reader.end = 0;
    m_Writer.pos = m_Writer.base = 0;
    m_Writer.end = m_Writer.bufferSize;
    __atomic_store_n(&m_ReadTotal.value, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&m_WriteTotal.value, 0, __ATOMIC_SEQ_CST);
}

uint32_t ThreadedStreamBuffer::GetWrittenSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.pos : m_InlineSize;
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    return GetPublishedWriteTotal() != m_Reader.base + m_Reader.pos;
}

void ThreadedStreamBuffer::WakeIfWaiting(int32_t& flag, Semaphore& semaphore)
{
    // Only the side that turns the flag from 1 to 0 signals, so one sleep gets one signal.
    if (__atomic_load_n(&flag, __ATOMIC_SEQ_CST) != 1)
        return;
    int32_t expected = 1;
    if (__atomic_compare_exchange_n(&flag, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        semaphore.Signal();
}

void ThreadedStreamBuffer::SubmitWrites()
{
    AtomicMemoryBarrier();
    __atomic_store_n(&m_WriteTotal.value, m_Writer.base + m_Writer.pos, __ATOMIC_SEQ_CST);
    AtomicMemoryBarrier();
    if (m_Mode == kModeThreaded)
        WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
}

void ThreadedStreamBuffer::SubmitReads()
{
    AtomicMemoryBarrier();
    __atomic_store_n(&m_ReadTotal.value, m_Reader.base + m_Reader.pos, __ATOMIC_SEQ_CST);
    AtomicMemoryBarrier();
    if (m_Mode == kModeThreaded)
        WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);
}

void ThreadedStreamBuffer::RequestTooLarge(uint32_t size) const
{
    // No amount of reading can make room: waiting would hang both threads for good.
    char message[160];
    snprintf(message, sizeof(message), "ThreadedStreamBuffer: a request of %u bytes does not fit in a buffer of %u bytes",
             size, m_Writer.bufferSize);
    ErrorString(message);
    abort();
}

void ThreadedStreamBuffer::GrowStorage(uint32_t bytes)
{
    const uint64_t newSize = static_cast<uint64_t>(m_Writer.bufferSize) + bytes;
    if (newSize > 0xFFFFFFFFull)
        RequestTooLarge(bytes);
    m_OwnedBuffer = static_cast<char*>(VEXRA_REALLOC(m_Label, m_OwnedBuffer, newSize, 64));
    m_Writer.buffer = m_Reader.buffer = m_OwnedBuffer;
    m_Writer.bufferSize = m_Reader.bufferSize = static_cast<uint32_t>(newSize);
    m_Writer.end = static_cast<uint32_t>(newSize);
}

void ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& pos, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // Grow by the request, at least the grow minimum, and at least the current size: the
        // storage doubles while it is small next to what is recorded, so a long recording
        // costs a logarithmic number of copies instead of one per grow-minimum step.
        uint32_t grow = end - pos;
        if (grow < m_GrowMinimum)
            grow = m_GrowMinimum;
        if (grow < m_Writer.bufferSize)
            grow = m_Writer.bufferSize;
        GrowStorage(grow);
        return;
    }
    if (m_Mode != kModeThreaded)
    {
        OnUnusedWriteOverflowMode();
        ErrorString("ThreadedStreamBuffer: writing past the end of a read-only buffer");
        abort();
    }

    const uint32_t size = m_Writer.bufferSize;
    if (end < pos || end - pos > size)
        RequestTooLarge(end - pos);
    // While streaming, everything written so far is complete: publish it before waiting. A
    // piece that waits for room at the start of the next lap needs the reader to move past
    // bytes it could not reach while they were unpublished.
    if (m_Writer.streaming)
        SubmitWrites();
    if (end > size)
    {
        // The request moves to the start of the next lap; the tail of this lap is skipped.
        end -= pos;
        pos = 0;
        m_Writer.pos = 0;
        m_Writer.base += size;
    }

    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t readTotal = __atomic_load_n(&m_ReadTotal.value, __ATOMIC_ACQUIRE);
        const int32_t lapDifference = static_cast<int32_t>(readTotal - m_Writer.base);
        m_Writer.end = ClampedEnd(static_cast<int64_t>(size) + lapDifference, size);
        if (end <= m_Writer.end)
            return;
        if (spins < m_SpinCount)
        {
            ++spins;
            CpuYield();
            continue;
        }

        // Sleep until the reader hands bytes back. Raise the flag, then look once more: a
        // reader that published before seeing the flag must not be missed.
        __atomic_store_n(&m_WriterWaiting, 1, __ATOMIC_SEQ_CST);
        if (__atomic_load_n(&m_ReadTotal.value, __ATOMIC_SEQ_CST) != readTotal)
        {
            int32_t expected = 1;
            if (__atomic_compare_exchange_n(&m_WriterWaiting, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
                continue;   // took the flag back ourselves: no signal is on its way
            // The reader took the flag and signals: consume that signal below.
        }
        else
        {
            WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
        }
        const int64_t start = GetMonotonicNanoseconds();
        m_WriterSemaphore.WaitForSignal();
        m_WriterBlockedTime += static_cast<double>(GetMonotonicNanoseconds() - start) * 1.0e-9;
        spins = 0;
    }
}

bool ThreadedStreamBuffer::HandleReadOverflow(uint32_t& pos, uint32_t& end)
{
    const uint32_t size = m_Reader.bufferSize;
    if (m_Mode != kModeThreaded)
    {
        // Single-threaded: nobody will add data while we wait.
        const int32_t available = static_cast<int32_t>(GetPublishedWriteTotal() - m_Reader.base);
        m_Reader.end = ClampedEnd(available, size);
        if (end >= pos && end <= m_Reader.end)
            return true;
        ErrorString("ThreadedStreamBuffer: reading past the end of the data");
        return false;
    }

    if (end < pos || end - pos > size)
        RequestTooLarge(end - pos);
    if (end > size)
    {
        end -= pos;
        pos = 0;
        m_Reader.pos = 0;
        m_Reader.base += size;
        // While streaming, what was read has been copied out: hand the rest of the old lap
        // back before waiting, since the writer may need exactly that room to write this piece.
        if (m_Reader.streaming)
            SubmitReads();
    }

    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t writeTotal = __atomic_load_n(&m_WriteTotal.value, __ATOMIC_ACQUIRE);
        const int32_t available = static_cast<int32_t>(writeTotal - m_Reader.base);
        m_Reader.end = ClampedEnd(available, size);
        if (end <= m_Reader.end)
            return true;
        if (spins < m_SpinCount)
        {
            ++spins;
            CpuYield();
            continue;
        }

        // While streaming, the pieces copied out but not yet handed back go back before the
        // reader sleeps: the writer may be waiting for exactly that room.
        if (m_Reader.streaming)
            SubmitReads();
        __atomic_store_n(&m_ReaderWaiting, 1, __ATOMIC_SEQ_CST);
        if (__atomic_load_n(&m_WriteTotal.value, __ATOMIC_SEQ_CST) != writeTotal)
        {
            int32_t expected = 1;
            if (__atomic_compare_exchange_n(&m_ReaderWaiting, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
                continue;
        }
        else
        {
            WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);
        }
        const int64_t start = GetMonotonicNanoseconds();
        m_ReaderSemaphore.WaitForSignal();
        m_ReaderBlockedTime += static_cast<double>(GetMonotonicNanoseconds() - start) * 1.0e-9;
        spins = 0;
    }
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    const char* source = static_cast<const char*>(data);
    const uint32_t granule = alignment > 4 ? alignment : 4;
    const uint32_t placement = alignment > 4 ? alignment : 1;
    if (chunkSize == 0)
        chunkSize = size;   // one piece
    m_Writer.streaming = true;
    WriteValueType<uint32_t>(size);
    uint32_t sinceSubmit = 0;
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t piece = size - offset < chunkSize ? size - offset : chunkSize;
        void* destination = GetWriteDataPointer(RoundUp(piece, granule), placement);
        memcpy(destination, source + offset, piece);
        WriteValueType<uint32_t>(kStreamingMarker);
        offset += piece;
        // Publishing is batched: a submit per small piece costs more than its copy. A piece that
        // waits for room publishes everything before it anyway (HandleWriteOverflow).
        sinceSubmit += piece;
        if (sinceSubmit >= kStreamingSubmitBytes || offset >= size)
        {
            SubmitWrites();
            sinceSubmit = 0;
        }
    }
    SubmitWrites();
    m_Writer.streaming = false;
}

bool ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    char* target = static_cast<char*>(destination);
    const uint32_t granule = alignment > 4 ? alignment : 4;
    const uint32_t placement = alignment > 4 ? alignment : 1;
    if (chunkSize == 0)
        chunkSize = size;
    m_Reader.streaming = true;
    uint32_t offset = 0;
    uint32_t sinceSubmit = 0;
    bool intact = false;
    const void* header = GetReadDataPointer(sizeof(uint32_t), 1);
    uint32_t announced = 0;
    if (header != nullptr)
        memcpy(&announced, header, sizeof(announced));
    if (header != nullptr && announced == size)
    {
        intact = true;
        while (offset < size)
        {
            const uint32_t piece = size - offset < chunkSize ? size - offset : chunkSize;
            const void* source = GetReadDataPointer(RoundUp(piece, granule), placement);
            if (source == nullptr)
            {
                intact = false;
                break;
            }
            memcpy(target + offset, source, piece);
            const void* marker = GetReadDataPointer(sizeof(uint32_t), 1);
            uint32_t markerValue = 0;
            if (marker != nullptr)
                memcpy(&markerValue, marker, sizeof(markerValue));
            offset += piece;
            sinceSubmit += piece;
            if (sinceSubmit >= kStreamingSubmitBytes || offset >= size || markerValue != kStreamingMarker)
            {
                SubmitReads();
                sinceSubmit = 0;
            }
            if (markerValue != kStreamingMarker)
            {
                intact = false;
                break;
            }
        }
    }
    if (sinceSubmit != 0)
        SubmitReads();
    if (offset < size)
        memset(target + offset, 0, size - offset);
    m_Reader.streaming = false;
    return intact;
}
