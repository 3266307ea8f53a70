#pragma once
// A stream of variable-sized records carried from one writer thread to one reader thread
// without locks (mode kModeThreaded, a ring buffer); also a growable single-thread recording
// buffer (kModeGrowable) and a read-only view over existing memory (kModeReadOnly).
//
// Writer:                                    Reader:
//     buffer.WriteValueType<Header>(h);          Header h = buffer.ReadValueType<Header>();
//     buffer.WriteData(bytes, n);                buffer.ReadData(out, n);
//     buffer.SubmitWrites();                     buffer.SubmitReads();
//
// Both sides must issue the same sequence of request sizes and alignments: a request that does
// not fit before the end of the ring moves to the start of the next lap on both sides alike.
// In threaded mode a single request must not exceed the buffer size; larger payloads go
// through WriteStreamingData / ReadStreamingData, which move them in chunks. Written bytes
// become visible to the reader only at SubmitWrites, and read bytes return to the writer only
// at SubmitReads: each side submits often enough that what it holds unsubmitted stays well
// below the buffer size, or both sides can end up waiting for each other. The streaming
// functions publish on their own before they wait.
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Threads/Semaphore.h"

class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };
    enum : uint32_t
    {
        kDefaultGrowMinimum = 8192,
        kDefaultSpinCount = 10000,
        kStreamingMarker = 1234,
        kStreamingSubmitBytes = 65536,   // streamed bytes between two submits of either side
    };

    // Read-only mode, no storage.
    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size, MemoryLabel label);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Sets the mode and, when size is not 0, allocates the storage (alignment 64, the label).
    void Create(Mode mode, uint32_t size, MemoryLabel label);
    // Frees owned storage (a read-only view owns none) and returns to the constructed state.
    void Release();
    // A read-only view of size bytes at data; the reader may read all of them at once.
    void InitForReading(const void* data, uint32_t size);
    // Positions, bases and totals back to 0, for re-recording into a growable buffer.
    void Rewind();

    Mode GetMode() const { return m_Mode; }
    // Growable mode: the bytes written; otherwise the inline-size field.
    uint32_t GetWrittenSize() const;
    const void* GetBuffer() const { return m_Reader.buffer; }
    uint32_t GetBufferSize() const { return m_Reader.bufferSize; }
    uint32_t GetInlineSizeLimitHalf() const { return m_InlineSize / 2; }

    // ---- Writer side (one thread) ----
    // Reserves size bytes at the next position rounded up to alignment (a power of two; 1 or 4
    // for none) and returns where to store them.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t pos = AlignUp(m_Writer.pos, alignment);
        uint32_t end = pos + size;
        if (end > m_Writer.end - m_ReservedTail || end < pos)
            HandleWriteOverflow(pos, end);
        m_Writer.pos = end;
        return m_Writer.buffer + pos;
    }
    void WriteData(const void* data, uint32_t size)
    {
        void* destination = GetWriteDataPointer(size, 1);
        if (size != 0)
            memcpy(destination, data, size);
    }
    template <class T>
    void WriteValueType(const T& value)
    {
        memcpy(GetWriteDataPointer(sizeof(T), 1), &value, sizeof(T));
    }
    // Publishes every byte written so far and wakes a waiting reader.
    void SubmitWrites();
    // Moves size bytes in pieces of at most chunkSize: a 32-bit size, then per piece the bytes
    // (at the position rounded up to alignment when alignment > 4, reserved in multiples of
    // max(alignment, 4)) and the 32-bit marker. Pieces are published every kStreamingSubmitBytes
    // and after the last one, and before the writer waits for room.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);

    // ---- Reader side (one thread) ----
    // The next size bytes at the next position rounded up to alignment, waiting for the writer
    // in threaded mode. In the single-thread modes a read past the written data is reported and
    // gives null.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t pos = AlignUp(m_Reader.pos, alignment);
        uint32_t end = pos + size;
        if (end > m_Reader.end || end < pos)
        {
            if (!HandleReadOverflow(pos, end))
                return nullptr;
        }
        m_Reader.pos = end;
        return m_Reader.buffer + pos;
    }
    // Copies the next size bytes out (zeros when there are none, see GetReadDataPointer).
    bool ReadData(void* destination, uint32_t size)
    {
        const void* source = GetReadDataPointer(size, 1);
        if (source == nullptr)
        {
            memset(destination, 0, size);
            return false;
        }
        if (size != 0)
            memcpy(destination, source, size);
        return true;
    }
    template <class T>
    T ReadValueType()
    {
        T value;
        ReadData(&value, sizeof(T));
        return value;
    }
    // Hands the bytes read so far back to the writer and wakes it when it waits for room.
    void SubmitReads();
    // Mirrors WriteStreamingData, handing pieces back every kStreamingSubmitBytes, after the last
    // one and before it sleeps; size, alignment and chunk size must be the writer's. False, with
    // the rest of destination zeroed, when the stream's size field is not size, a piece's marker is
    // not kStreamingMarker or the data runs out: the reader stops at the first wrong value.
    bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);
    // Reader side: whether the writer has published bytes the reader has not reached yet.
    bool HasDataToRead() const;

    // Total seconds each side spent asleep waiting for the other; the owner reads and resets
    // them for statistics (reset from the side that owns the value, or while both are idle).
    double GetReaderBlockedTime() const { return m_ReaderBlockedTime; }
    double GetWriterBlockedTime() const { return m_WriterBlockedTime; }
    void ResetReaderBlockedTime() { m_ReaderBlockedTime = 0.0; }
    void ResetWriterBlockedTime() { m_WriterBlockedTime = 0.0; }

    // Bytes the reader has consumed / the writer has published over the buffer's life
    // (modulo 2^32).
    uint32_t GetPublishedReadTotal() const { return __atomic_load_n(&m_ReadTotal.value, __ATOMIC_ACQUIRE); }
    uint32_t GetPublishedWriteTotal() const { return __atomic_load_n(&m_WriteTotal.value, __ATOMIC_ACQUIRE); }
    // Positions within the current lap and the bytes of completed laps, per side.
    uint32_t GetWritePosition() const { return m_Writer.pos; }
    uint32_t GetReadPosition() const { return m_Reader.pos; }
    uint32_t GetWriteBase() const { return m_Writer.base; }
    uint32_t GetReadBase() const { return m_Reader.base; }

    void SetSpinCount(uint32_t count) { m_SpinCount = count; }
    void SetGrowMinimum(uint32_t bytes) { m_GrowMinimum = bytes; }

    // Returns every field to its constructed value (storage is not freed here).
    virtual void ResetState();

protected:
    // Write-overflow hook of a mode this system does not use.
    virtual void OnUnusedWriteOverflowMode() {}

private:
    struct alignas(64) SideState
    {
        uint32_t pos;
        uint32_t end;
        uint32_t base;
        uint32_t bufferSize;
        char* buffer;
        bool streaming;   // inside Write/ReadStreamingData on this side
    };
    struct alignas(64) PublishedTotal
    {
        uint32_t value;   // accessed atomically
    };

    static uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    void HandleWriteOverflow(uint32_t& pos, uint32_t& end);
    bool HandleReadOverflow(uint32_t& pos, uint32_t& end);
    void GrowStorage(uint32_t bytes);
    void RequestTooLarge(uint32_t size) const;
    void WakeIfWaiting(int32_t& flag, Semaphore& semaphore);

    Mode m_Mode;
    char* m_OwnedBuffer;
    MemoryLabel m_Label;
    uint32_t m_InlineSize;
    uint32_t m_ReservedTail;
    uint32_t m_GrowMinimum;
    uint32_t m_SpinCount;
    Semaphore m_WriterSemaphore;
    Semaphore m_ReaderSemaphore;
    int32_t m_WriterWaiting;   // accessed atomically
    int32_t m_ReaderWaiting;   // accessed atomically
    double m_ReaderBlockedTime;
    double m_WriterBlockedTime;
    PublishedTotal m_ReadTotal;
    PublishedTotal m_WriteTotal;
    SideState m_Reader;
    SideState m_Writer;
};
