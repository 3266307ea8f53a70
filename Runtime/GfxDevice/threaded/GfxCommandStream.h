#pragma once
// The byte encoding of the threaded device's command stream, over the core's ThreadedStreamBuffer:
// the client writes with GfxCommandWriter, the worker reads with GfxCommandReader.
//
//     writer.WriteId(kGfxCommandClear);
//     writer.WriteValue(flags);              // one 4-byte unit
//     writer.WritePointer(state);            // one 8-aligned 8-byte unit
//     writer.WriteDataBlock(bytes, n, false);
//     writer.Submit();
//
// Rules both sides share: positions are multiples of 4; every value is one unit of its size
// rounded up to 4, starting at the current position (8-aligned units first round it up to 8); a
// unit whose end would pass the ring's end starts at offset 0 instead (the core's wrap rule, the
// same on both sides). A flag is one byte in a 4-byte unit, a string a u32 length + 1 followed by
// the bytes with their terminating zero. Unwritten bytes of a unit are zero.
//
// Data blocks (upload contents) take one of three forms: by pointer (the caller keeps the memory
// until the command ran); inline (an empty block, and every block while a display list records):
// submit, one unit of the bytes, submit; streamed (every other block): u32 size, then per piece of
// at most 4,096 bytes the piece padded to 4 and the marker 1234 (the pieces published every 64 KiB). An empty
// block therefore costs exactly two submits, its own trailing submit being the second.
//
// The reader never trusts the stream: a unit larger than the ring, a read past the data of a
// read-only view, a streamed block whose size field or markers are wrong all make it fail, with
// its first error kept; after a failure every read answers null.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

class ThreadedStreamBuffer;

enum : uint32_t
{
    kGfxStreamChunkSize = 4096,
    kGfxStreamRingSize = 8388608,
};

class GfxCommandWriter
{
public:
    explicit GfxCommandWriter(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}
    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }
    // While a display list records, every data block that is not passed by pointer goes inline.
    void SetInlineBlocks(bool inlineBlocks) { m_InlineBlocks = inlineBlocks; }

    // A unit of size bytes (size rounded up to 4, the rounding bytes zeroed); where to store them.
    void* WriteUnit(uint32_t size, bool align8);
    void WriteBytes(const void* data, uint32_t size, bool align8)
    {
        void* destination = WriteUnit(size, align8);
        if (size != 0)
            std::memcpy(destination, data, size);
    }
    void WriteId(uint32_t id) { WriteBytes(&id, 4, false); }
    template <class T>
    void WriteValue(const T& value)
    {
        WriteBytes(&value, sizeof(T), alignof(T) >= 8);
    }
    void WritePointer(const void* pointer) { WriteBytes(&pointer, sizeof(pointer), true); }
    void WriteFlag(bool flag)
    {
        const uint8_t byte = flag ? 1 : 0;
        WriteBytes(&byte, 1, false);
    }
    // Null is written as the empty string.
    void WriteString(const char* text);
    void WriteDataBlock(const void* data, size_t size, bool byPointer);
    // Publishes everything written and wakes the reader.
    void Submit();
    // Submits when what is written but not submitted reaches a quarter of the ring, so that a long
    // run of commands that do not submit never leaves both sides waiting for each other.
    void SubmitIfFar();
    uint64_t GetSubmitCount() const { return m_Submits; }

private:
    ThreadedStreamBuffer* m_Stream;
    uint64_t m_Submits = 0;
    bool m_InlineBlocks = false;
};

class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}
    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }
    // Blocks go inline (display-list playback).
    void SetInlineBlocks(bool inlineBlocks) { m_InlineBlocks = inlineBlocks; }

    // The next unit of size bytes in the stream's memory, valid until the next Release; null when
    // the stream cannot give it (the reader has failed).
    const void* ReadUnit(uint32_t size, bool align8);
    bool ReadBytes(void* destination, uint32_t size, bool align8)
    {
        const void* source = ReadUnit(size, align8);
        if (source == nullptr)
        {
            std::memset(destination, 0, size);
            return false;
        }
        if (size != 0)
            std::memcpy(destination, source, size);
        return true;
    }
    template <class T>
    bool ReadValue(T& value)
    {
        return ReadBytes(&value, sizeof(T), alignof(T) >= 8);
    }
    bool ReadFlag()
    {
        uint8_t byte = 0;
        ReadBytes(&byte, 1, false);
        return byte != 0;
    }
    template <class T>
    T* ReadPointer()
    {
        void* pointer = nullptr;
        ReadBytes(&pointer, sizeof(pointer), true);
        return static_cast<T*>(pointer);
    }
    // The string's bytes in the stream (terminated), or null on failure.
    const char* ReadString();
    // size bytes of a data block: the caller's memory (by pointer), the stream's (inline) or
    // temporary's (streamed). Null for a failed read; an empty block gives a non-null pointer.
    const void* ReadDataBlock(size_t size, bool byPointer, dynamic_array<uint8_t>& temporary);
    // Hands the bytes read back to the writer.
    void Release();
    // Releases first when the writer has published nothing more: the worker calls it before it
    // waits for the next command, so that a writer waiting for room always gets it.
    void ReleaseIfIdle();

    // Fails the reader with message (the first one is kept).
    void Fail(const char* message);
    bool HasFailed() const { return m_Failed; }
    const core::string& GetError() const { return m_Error; }
    // The read position over the stream's life (laps included).
    uint32_t GetPosition() const;

private:
    ThreadedStreamBuffer* m_Stream;
    bool m_Failed = false;
    bool m_InlineBlocks = false;
    core::string m_Error;
};
