/*
 * Packs integers, unit quaternions and floats into a gapless bit stream and reads them back. A
 * pack call settles the bit width, sizes m_Data and fills it with zeros, then sends its values
 * through a BitWriter, which can set bits but not clear them. The unpack calls walk the same
 * widths in the same order with a BitReader, so a change to one side of the layout needs the same
 * change on the other, and stored data depends on both. Run IsConsistent on a loaded record first,
 * because a short m_Data still unpacks, with zeros in place of the missing bits.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends bits of a value, least significant first, at a running bit position.
struct BitWriter
{
    uint8_t* data;
    size_t bit = 0;

    // The caller sizes the bytes for all the bits and sets them to 0, because bits are ORed in.
    // Value 5 in 3 bits at position 6 sets bit 6 of one byte and bit 0 of the next.
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++bit)
            if ((value >> i) & 1u)
                data[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
    }
};

// Reads bits back; bits past the data read as 0. Up to 32 bits at a time from a little-endian
// window of the bytes that hold them.
struct BitReader
{
    const uint8_t* data;
    size_t byteCount;
    size_t bit = 0;

    uint32_t Read(int bits)
    {
        if (bits == 0)
            return 0;
        const size_t first = bit >> 3;
        const int shift = static_cast<int>(bit & 7);
        bit += static_cast<size_t>(bits);
        // A value starts at most 7 bits into its first byte, so 7 + 32 = 39 bits are the most
        // needed and the 8-byte window holds them. Near the end the window is gathered byte by
        // byte, which keeps the read inside data.
        uint64_t window = 0;
        if (first + 8 <= byteCount)
            std::memcpy(&window, data + first, 8);
        else
            for (size_t i = 0; first + i < byteCount && i < 8; ++i)
                window |= static_cast<uint64_t>(data[first + i]) << (8 * i);
        const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
        return static_cast<uint32_t>((window >> shift) & mask);
    }
};

int BitLength(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The largest code of a width: 511 for 9 bits, 1023 for 10. Width 32 is answered apart because
// shifting a 32-bit value by 32 is undefined.
uint32_t MaxCode(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// The unsigned truncation of a quantised value; a value that is not a number (a key of stored data
// is kept as stored) packs as 0.
uint32_t Truncate(float scaled, uint32_t maxCode)
{
    // The negated test catches NaN as well as negative values. The cap comes before the cast,
    // since casting a float beyond the range of uint32_t is undefined.
    if (!(scaled >= 0.0f))
        return 0;
    return scaled >= static_cast<float>(maxCode) ? maxCode : static_cast<uint32_t>(scaled);
}

size_t ByteCount(uint64_t bits)
{
    return static_cast<size_t>((bits + 7) / 8);
}

// The product is taken in 64 bits, so a huge stored item count cannot wrap round to a small byte
// count.
bool HoldsBits(const dynamic_array<uint8_t>& data, uint64_t items, uint32_t bitsPerItem)
{
    return static_cast<uint64_t>(data.size()) >= (items * bitsPerItem + 7) / 8;
}
}  // namespace

// Values 3 and 5 need 3 bits: 3 takes bits 0 to 2, 5 takes bits 3 to 5, and the single byte is 3 +
// 5 * 8 = 43. With no values the bit size is 0 and m_Data stays empty.
void PackedIntVector::PackInts(const uint32_t* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    m_NumItems = static_cast<uint32_t>(count);
    m_BitSize = static_cast<uint8_t>(BitLength(largest));
    m_Data.clear();
    m_Data.resize_initialized(ByteCount(static_cast<uint64_t>(count) * m_BitSize), 0);
    BitWriter writer{m_Data.data()};
    for (size_t i = 0; i < count; ++i)
        writer.Write(values[i], m_BitSize);
}

void PackedIntVector::UnpackInts(uint32_t* out) const
{
    // A stored m_BitSize can be above 32, which is more than Read can return.
    const int bits = std::min<int>(m_BitSize, 32);
    BitReader reader{m_Data.data(), m_Data.size()};
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = reader.Read(bits);
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= 32 && HoldsBits(m_Data, m_NumItems, m_BitSize);
}

// Expects unit quaternions, because the largest component is dropped and later rebuilt from the
// length 1.
void PackedQuatVector::PackQuats(const Quaternionf* values, size_t count)
{
    m_NumItems = static_cast<uint32_t>(count);
    m_Data.clear();
    m_Data.resize_initialized(count * 4, 0);
    BitWriter writer{m_Data.data()};
    for (size_t q = 0; q < count; ++q)
    {
        const float c[4] = {values[q].x, values[q].y, values[q].z, values[q].w};
        const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]), aw = std::fabs(c[3]);
        // On a tie the lower index wins, as the comparisons are strict.
        int largest = 0;
        if (aw > std::max(ax, std::max(ay, az)))
            largest = 3;
        else if (az > ax && az > ay)
            largest = 2;
        else if (ay > ax)
            largest = 1;
        writer.Write(static_cast<uint32_t>(largest + (c[largest] < 0.0f ? 4 : 0)), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            // Maps -1..1 to 0..1; the code is then cut, not rounded. A 0 in 9 bits is 511 * 0.5 =
            // 255.5, stored as 255 and unpacked as 255 / 255.5 - 1, about -0.002.
            const float scaled = std::clamp((c[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(Truncate(static_cast<float>(MaxCode(bits)) * scaled, MaxCode(bits)), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    BitReader reader{m_Data.data(), m_Data.size()};
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = reader.Read(3);
        const int largest = static_cast<int>(header & 3u);
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            const uint32_t v = reader.Read(bits);
            c[i] = static_cast<float>(static_cast<double>(v) / (static_cast<double>(MaxCode(bits)) * 0.5) - 1.0);
            sum += static_cast<double>(c[i]) * static_cast<double>(c[i]);
        }
        // Quantised or stored components can have squares that sum to more than 1; the floor at 0
        // keeps the root from giving NaN.
        const float dropped = static_cast<float>(std::sqrt(std::max(0.0, 1.0 - sum)));
        c[largest] = (header & 4u) != 0 ? -dropped : dropped;
        out[q] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
}

bool PackedQuatVector::IsConsistent() const
{
    return HoldsBits(m_Data, m_NumItems, 32);
}

void PackedFloatVector::PackFloats(const float* values, size_t count, int bitSize, bool adjustBitSize)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        // A NaN loses both comparisons and leaves the bounds alone; among ordinary values it is
        // then stored as code 0 and unpacks as m_Start.
        minimum = std::min(minimum, values[i]);
        maximum = std::max(maximum, values[i]);
    }
    m_Range = maximum - minimum;
    // Follows the range with the width so that the step size stays about the same: 10 bits with
    // range 6 become 13, and a range of 0.25 takes 2 bits away.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
    bitSize = std::clamp(bitSize, 0, 24);
    if (minimum == maximum)
        bitSize = 0;
    m_Start = minimum;
    m_NumItems = static_cast<uint32_t>(count);
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_Data.clear();
    m_Data.resize_initialized(ByteCount(static_cast<uint64_t>(count) * static_cast<uint64_t>(bitSize)), 0);
    if (bitSize == 0)
        return;
    const uint32_t maxCode = MaxCode(bitSize);
    const float scale = static_cast<float>(maxCode);
    const float inverse = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    BitWriter writer{m_Data.data()};
    for (size_t i = 0; i < count; ++i)
    {
        const float unit = std::clamp((values[i] - m_Start) * inverse, 0.0f, 1.0f);
        // Adding 0.5 rounds to the nearest code: 0.5 in a range of 0 to 2 with 8 bits gives 255 *
        // 0.25 + 0.5 = 64.25, code 64, which unpacks as 64 * 2 / 255, about 0.502.
        const uint32_t code = Truncate(scale * unit + 0.5f, maxCode);
        writer.Write(code, bitSize);
    }
}

void PackedFloatVector::UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (itemsPerChunk <= 0 || firstItem < 0)
        return;
    const int bits = std::min<int>(m_BitSize, 24);
    // With 0 bits Read gives 0 and each item unpacks as m_Start. The case is split off because
    // MaxCode(0) is 0 and would be the divisor.
    const double step = bits == 0 ? static_cast<double>(m_Range)
                                  : static_cast<double>(m_Range) / static_cast<double>(MaxCode(bits));
    const uint64_t available = m_NumItems > static_cast<uint32_t>(firstItem) ? m_NumItems - firstItem : 0;
    uint64_t chunks = chunkCount < 0 ? m_NumItems / static_cast<uint32_t>(itemsPerChunk) : static_cast<uint64_t>(chunkCount);
    // Whole chunks only: 10 items read from item 2 in chunks of 3 ask for 10 / 3 = 3 chunks, but 8
    // items remain, so 2 chunks are written and the last 2 items are left out.
    chunks = std::min<uint64_t>(chunks, available / static_cast<uint32_t>(itemsPerChunk));
    BitReader reader{m_Data.data(), m_Data.size(), static_cast<size_t>(firstItem) * static_cast<size_t>(bits)};
    uint8_t* chunk = reinterpret_cast<uint8_t*>(out);
    for (uint64_t c = 0; c < chunks; ++c, chunk += chunkStride)
    {
        float* values = reinterpret_cast<float*>(chunk);
        for (int i = 0; i < itemsPerChunk; ++i)
            values[i] = static_cast<float>(step * static_cast<double>(reader.Read(bits)) + static_cast<double>(m_Start));
    }
}

bool PackedFloatVector::IsConsistent() const
{
    return m_BitSize <= 24 && HoldsBits(m_Data, m_NumItems, m_BitSize);
}
