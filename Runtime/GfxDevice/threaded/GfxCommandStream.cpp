/*
 * Both ends of the command stream: the writer reserves, fills and publishes units, and the reader
 * takes them back in the same order. The two sides apply the same rounding and alignment, so a
 * size or alignment that differs between them shifts what is read afterwards. Written bytes become
 * visible to the reader at a submit, and their room returns to the writer at a release. The
 * reader's first failure sticks and turns its later reads into nulls.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <cstdio>

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

namespace
{
uint32_t RoundUp4(size_t size)
{
    // Adds 3 and clears the two low bits: 5 becomes 8, and 8 stays 8. With a 64-bit size_t a size
    // of 0xFFFFFFFE becomes 0 only in the cast, which ReadUnit detects as rounded < size.
    return static_cast<uint32_t>((size + 3) & ~static_cast<size_t>(3));
}
}  // namespace

void* GfxCommandWriter::WriteUnit(uint32_t size, bool align8)
{
    const uint32_t rounded = RoundUp4(size);
    char* destination = static_cast<char*>(m_Stream->GetWriteDataPointer(rounded, align8 ? 8 : 4));
    if (rounded != size)
        std::memset(destination + size, 0, rounded - size);
    return destination;
}

void GfxCommandWriter::WriteString(const char* text)
{
    if (text == nullptr)
        text = "";
    const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
    WriteValue(length);
    WriteBytes(text, length, false);
}

void GfxCommandWriter::WriteDataBlock(const void* data, size_t size, bool byPointer)
{
    if (byPointer)
        WritePointer(data);
    else if (size > 0 && !m_InlineBlocks)
        m_Stream->WriteStreamingData(data, static_cast<uint32_t>(size), 4, kGfxStreamChunkSize);
    else
    {
        Submit();
        WriteBytes(data, static_cast<uint32_t>(size), false);
    }
    Submit();
}

void GfxCommandWriter::Submit()
{
    m_Stream->SubmitWrites();
    ++m_Submits;
}

void GfxCommandWriter::SubmitIfFar()
{
    // Both totals run over the stream's life in 32 bits, and the unsigned difference stays right
    // when they wrap. With the 8,388,608-byte ring the submit comes at 2,097,152 unpublished
    // bytes.
    const uint32_t written = m_Stream->GetWriteBase() + m_Stream->GetWritePosition();
    if (written - m_Stream->GetPublishedWriteTotal() >= m_Stream->GetBufferSize() / 4)
        Submit();
}

const void* GfxCommandReader::ReadUnit(uint32_t size, bool align8)
{
    if (m_Failed)
        return nullptr;
    const uint32_t rounded = RoundUp4(size);
    if (rounded < size || rounded > m_Stream->GetBufferSize())
    {
        Fail("a unit larger than the command stream");
        return nullptr;
    }
    const void* source = m_Stream->GetReadDataPointer(rounded, align8 ? 8 : 4);
    if (source == nullptr)
        Fail("the command stream ends inside a command");
    return source;
}

const char* GfxCommandReader::ReadString()
{
    uint32_t length = 0;
    if (!ReadValue(length))
        return nullptr;
    if (length == 0)
    {
        Fail("a string without its terminating zero");
        return nullptr;
    }
    const char* text = static_cast<const char*>(ReadUnit(length, false));
    if (text == nullptr)
        return nullptr;
    if (text[length - 1] != 0)
    {
        Fail("a string without its terminating zero");
        return nullptr;
    }
    return text;
}

const void* GfxCommandReader::ReadDataBlock(size_t size, bool byPointer, dynamic_array<uint8_t>& temporary)
{
    if (m_Failed)
        return nullptr;
    if (byPointer)
    {
        const void* pointer = ReadPointer<const void>();
        Release();
        return m_Failed ? nullptr : pointer;
    }
    if (size > 0xFFFFFFFFull)
    {
        Fail("a data block larger than 4 GB");
        return nullptr;
    }
    if (size > 0 && !m_InlineBlocks)
    {
        temporary.resize_uninitialized(size);
        if (!m_Stream->ReadStreamingData(temporary.data(), static_cast<uint32_t>(size), 4, kGfxStreamChunkSize))
        {
            Fail("a streamed data block whose size or piece markers do not match its command");
            return nullptr;
        }
        return temporary.data();
    }
    // The release has to come before the read: an inline block is returned as a pointer into the
    // stream, and releasing afterwards would give the writer the bytes the caller is about to use.
    Release();
    static const uint32_t s_Empty = 0;
    if (size == 0)
    {
        ReadUnit(0, false);
        return m_Failed ? nullptr : &s_Empty;
    }
    return ReadUnit(static_cast<uint32_t>(size), false);
}

void GfxCommandReader::Release()
{
    m_Stream->SubmitReads();
}

void GfxCommandReader::ReleaseIfIdle()
{
    if (!m_Stream->HasDataToRead())
        m_Stream->SubmitReads();
}

void GfxCommandReader::Fail(const char* message)
{
    if (m_Failed)
        return;
    m_Failed = true;
    m_Error = message;
}

uint32_t GfxCommandReader::GetPosition() const
{
    return m_Stream->GetReadBase() + m_Stream->GetReadPosition();
}
