/*
 * Packs values into a byte vector at bit granularity and reads them back in the same order. Writes
 * append at m_BitsUsed and reads advance m_ReadOffset, which must not pass m_BitsUsed or BitsLeft
 * would wrap around. Unused low bits of the last byte stay zero, which lets WriteBits merge new
 * bits with OR. Most typed reads and writes end up in WriteBits and ReadBits; byte-aligned data
 * takes faster whole-byte paths with the same result. A failed read stays recorded until SetData
 * or Reset.
 */
#include "Runtime/Networking/Legacy/BitStream.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

std::string NetSystemAddress::ToString(bool withPort) const
{
    if (IsUnassigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[32];
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&binaryAddress);
    if (withPort)
        std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

bool NetSystemAddress::FromString(const char* text, uint16_t newPort)
{
    in_addr parsed{};
    // inet_pton answers 1 only for a complete dotted IPv4 text; host names are not resolved.
    if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    binaryAddress = parsed.s_addr;
    port = newPort;
    return true;
}

std::string NetGuid::ToString() const { return std::to_string(value); }

void BitStream::SetData(const uint8_t* data, size_t bytes)
{
    m_Data.assign(data, data + bytes);
    m_BitsUsed = bytes * 8;
    m_ReadOffset = 0;
    m_Ok = true;
}

void BitStream::Reset()
{
    // clear keeps the vector's capacity, so room made by Reserve survives a Reset.
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
    m_Ok = true;
}

// count must not exceed 64, the width of value; zero or less writes nothing.
void BitStream::WriteBits(uint64_t value, int count)
{
    if (count <= 0)
        return;
    if ((m_BitsUsed & 7) == 0 && (count & 7) == 0)
    {
        // Whole bytes at a byte boundary: most significant first.
        const size_t at = m_BitsUsed / 8;
        m_Data.resize(at + static_cast<size_t>(count / 8));
        uint8_t* out = m_Data.data() + at;
        for (int shift = count - 8; shift >= 0; shift -= 8)
            *out++ = static_cast<uint8_t>(value >> shift);
        m_BitsUsed += static_cast<size_t>(count);
        return;
    }
    // Rounds up to whole bytes and zeroes the new ones for the OR below. With 5 bits used, writing
    // the 6 bits 101101 needs (5 + 6 + 7) / 8 = 2 bytes: the first pass puts 101 in the 3 free
    // bits of byte 0, the second puts 101 at the top of byte 1, making it 0xA0.
    m_Data.resize((m_BitsUsed + static_cast<size_t>(count) + 7) / 8, 0);
    for (int i = count - 1; i >= 0;)
    {
        const size_t byte = m_BitsUsed >> 3;
        const int freeBits = 8 - static_cast<int>(m_BitsUsed & 7);
        const int take = freeBits < i + 1 ? freeBits : i + 1;
        const uint32_t chunk = static_cast<uint32_t>((value >> (i + 1 - take)) & ((1u << take) - 1u));
        m_Data[byte] = static_cast<uint8_t>(m_Data[byte] | (chunk << (freeBits - take)));
        m_BitsUsed += static_cast<size_t>(take);
        i -= take;
    }
}

uint64_t BitStream::ReadBits(int count)
{
    if (count <= 0)
        return 0;
    // A short read consumes what is left, so later reads of one bit or more fail too and the
    // parser cannot fall back into step on leftover bits.
    if (BitsLeft() < static_cast<size_t>(count))
    {
        m_Ok = false;
        m_ReadOffset = m_BitsUsed;
        return 0;
    }
    uint64_t value = 0;
    if ((m_ReadOffset & 7) == 0 && (count & 7) == 0)
    {
        const uint8_t* p = m_Data.data() + m_ReadOffset / 8;
        for (int i = 0; i < count / 8; ++i)
            value = (value << 8) | p[i];
        m_ReadOffset += static_cast<size_t>(count);
        return value;
    }
    for (int left = count; left > 0;)
    {
        const size_t byte = m_ReadOffset >> 3;
        const int avail = 8 - static_cast<int>(m_ReadOffset & 7);
        const int take = avail < left ? avail : left;
        // Mirrors the writer: avail counts the unread bits of this byte, and the shift drops those
        // that belong to the next read.
        const uint32_t chunk = (m_Data[byte] >> (avail - take)) & ((1u << take) - 1u);
        value = (value << take) | chunk;
        m_ReadOffset += static_cast<size_t>(take);
        left -= take;
    }
    return value;
}

void BitStream::WriteFloat(float value)
{
    uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is sent as 3F 80 00 00.
    std::memcpy(&bits, &value, 4);
    WriteU32(bits);
}

float BitStream::ReadFloat()
{
    const uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void BitStream::WriteBytes(const void* data, size_t bytes)
{
    // data must not point into this stream's own vector, because insert may move the storage while
    // it copies.
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if ((m_BitsUsed & 7) == 0)
    {
        m_Data.resize(m_BitsUsed / 8);
        m_Data.insert(m_Data.end(), p, p + bytes);
        m_BitsUsed += bytes * 8;
        return;
    }
    for (size_t i = 0; i < bytes; ++i)
        WriteU8(p[i]);
}

bool BitStream::ReadBytes(void* out, size_t bytes)
{
    // Compares in bytes, since bytes * 8 could overflow for a huge count.
    if (BitsLeft() / 8 < bytes)
    {
        m_Ok = false;
        m_ReadOffset = m_BitsUsed;
        return false;
    }
    uint8_t* p = static_cast<uint8_t*>(out);
    if ((m_ReadOffset & 7) == 0)
    {
        if (bytes != 0)
            std::memcpy(p, m_Data.data() + m_ReadOffset / 8, bytes);
        m_ReadOffset += bytes * 8;
        return true;
    }
    for (size_t i = 0; i < bytes; ++i)
        p[i] = ReadU8();
    return true;
}

void BitStream::WriteAddress(const NetSystemAddress& address)
{
    WriteU32(~address.binaryAddress);
    WriteU16(address.port);
}

NetSystemAddress BitStream::ReadAddress()
{
    NetSystemAddress address;
    // After a failed read the complement of zero gives 0xFFFFFFFF, but the port is 0, so
    // IsUnassigned answers false; test Ok() instead.
    address.binaryAddress = ~ReadU32();
    address.port = ReadU16();
    return address;
}

void BitStream::WriteStream(const BitStream& other)
{
    if ((other.m_ReadOffset & 7) == 0 && (other.BitsLeft() & 7) == 0)
    {
        WriteBytes(other.m_Data.data() + other.m_ReadOffset / 8, other.BitsLeft() / 8);
        return;
    }
    // Reading from a copy leaves the other stream's position alone. With 20 unread bits the loop
    // moves two bytes and the last write the remaining 4 bits.
    BitStream copy = other;
    while (copy.BitsLeft() >= 8)
        WriteU8(copy.ReadU8());
    const size_t rest = copy.BitsLeft();
    WriteBits(copy.ReadBits(static_cast<int>(rest)), static_cast<int>(rest));
}

void BitStream::WriteWhole(const BitStream& other)
{
    if ((other.m_BitsUsed & 7) == 0)
    {
        WriteBytes(other.m_Data.data(), other.m_BitsUsed / 8);
        return;
    }
    BitStream copy = other;
    copy.SetReadOffset(0);
    WriteStream(copy);
}

void BitStream::WriteBitsFrom(BitStream& in, size_t bits)
{
    // Clamped to what is there, so the source is not marked bad when it runs short.
    size_t left = bits < in.BitsLeft() ? bits : in.BitsLeft();
    // From an aligned source, 45 bits go as 5 bytes and then 5 bits; from an unaligned one, as 32
    // bits and then 13.
    if ((in.m_ReadOffset & 7) == 0 && left >= 8)
    {
        const size_t bytes = left / 8;
        WriteBytes(in.m_Data.data() + in.m_ReadOffset / 8, bytes);
        in.m_ReadOffset += bytes * 8;
        left -= bytes * 8;
    }
    for (; left > 0;)
    {
        const int take = left > 32 ? 32 : static_cast<int>(left);
        WriteBits(in.ReadBits(take), take);
        left -= static_cast<size_t>(take);
    }
}

void BitStream::SkipBits(size_t bits)
{
    if (BitsLeft() < bits)
    {
        m_Ok = false;
        m_ReadOffset = m_BitsUsed;
        return;
    }
    m_ReadOffset += bits;
}
