/*
 * Serializes nested data into one flat byte array, with pointers stored as offsets relative to the
 * pointer field itself. A stack of block frames tracks the write position, and each new block is
 * appended at the end of the output. WritePointer predicts where the next Push will land, so that
 * Push must follow with the same alignment before the output grows again.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"

namespace
{
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    // Needs a power-of-two alignment: 13 with 8 gives 20 & ~7 = 16. Zero and one leave the value
    // unchanged.
    return alignment > 1 ? (value + alignment - 1) & ~(alignment - 1) : value;
}
}  // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, TransferOptions options, int targetPlatform)
    : m_Output(output),
      m_WideOffsets(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 || targetPlatform == -2),
      m_Swap((options & kSwapEndianess) != 0)
{
}

void BlobWriter::Push(uint64_t size, const void* source, uint64_t alignment)
{
    const uint64_t start = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back(BlockFrame{start, 0, source, size});
    // Zero fill covers both the alignment gap and bytes never written.
    m_Output.resize_initialized(static_cast<size_t>(start + size), 0);
    m_PushRequest = false;
}

void BlobWriter::Pop()
{
    // Only the frame goes; the block's bytes stay in the output.
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void BlobWriter::AlignCurrent(uint64_t mask)
{
    BlockFrame& top = m_Blocks.back();
    // Aligns the absolute position, not the block-relative one. The mask is alignment minus one:
    // position 13 with mask 3 advances 3, to 16.
    top.current += (0 - (top.start + top.current)) & mask;
}

void BlobWriter::Advance(uint64_t count)
{
    m_Blocks.back().current += count;
}

void BlobWriter::WritePointer(bool nonNull, uint64_t alignment)
{
    m_PushRequest = nonNull;
    BlockFrame& top = m_Blocks.back();
    const uint64_t target = RoundUp(m_Output.size(), alignment);
    const uint64_t here = top.start + top.current;
    // A field at 16 with its target at 48 stores 32; zero means null.
    WriteOffsetAt(here, nonNull ? static_cast<int64_t>(target - here) : 0);
    top.current += GetOffsetSize();
}

void BlobWriter::WriteOffsetAt(uint64_t position, int64_t value)
{
    const uint32_t width = GetOffsetSize();
    if (position + width > m_Output.size())
    {
        ErrorString("Blob offset written outside its block");
        return;
    }
    // Computed afresh on each call because Push may reallocate the array.
    uint8_t* at = m_Output.data() + position;
    if (width == 8)
    {
        uint64_t bits = static_cast<uint64_t>(value);
        if (m_Swap)
            bits = __builtin_bswap64(bits);
        std::memcpy(at, &bits, 8);
    }
    else
    {
        uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(value));
        if (m_Swap)
            bits = __builtin_bswap32(bits);
        std::memcpy(at, &bits, 4);
    }
}
