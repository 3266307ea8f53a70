#pragma once
// The bit stream of the multiplayer wire: an 8-bit identifier first; multi-byte integers and
// floats most significant byte first; single bits packed most significant bit first; an address
// as the complement of its stored 32-bit IPv4 word and then the port (48 bits); a GUID as a
// 64-bit integer.
//
// Everything read from a stream may come from another peer: a read past the end yields zero,
// clears the stream's ok flag and leaves the read position at the end, so a parser reads its
// fields and checks Ok() once (or BitsLeft() before a count it is about to trust).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetSystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;  // IPv4 as stored (network byte order in memory)
    uint16_t port = 0xFFFF;

    static NetSystemAddress Unassigned() { return {}; }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }
    bool operator==(const NetSystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const NetSystemAddress& other) const { return !(*this == other); }
    // "a.b.c.d:port"; the unassigned address reads "UNASSIGNED_SYSTEM_ADDRESS".
    std::string ToString(bool withPort = true) const;
    // From a dotted IPv4 text; false (address unchanged) for anything else.
    bool FromString(const char* text, uint16_t newPort);
};

// A peer's 64-bit identity; text form is its decimal number.
struct NetGuid
{
    uint64_t value = ~0ull;
    bool operator==(const NetGuid& other) const { return value == other.value; }
    std::string ToString() const;
};

class BitStream
{
public:
    BitStream() = default;
    BitStream(const uint8_t* data, size_t bytes) { SetData(data, bytes); }

    // Replaces the contents with a copy of the bytes; the read position goes to the start.
    void SetData(const uint8_t* data, size_t bytes);
    void Reset();

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    void SetReadOffset(size_t bits) { m_ReadOffset = bits > m_BitsUsed ? m_BitsUsed : bits; }
    size_t BitsLeft() const { return m_BitsUsed - m_ReadOffset; }
    bool Ok() const { return m_Ok; }
    // Marks the stream bad (a parser found a value out of its range).
    void Fail() { m_Ok = false; }

    void WriteBits(uint64_t value, int count);  // the low count bits, most significant first
    void WriteBool(bool value) { WriteBits(value ? 1 : 0, 1); }
    void WriteU8(uint8_t value) { WriteBits(value, 8); }
    void WriteU16(uint16_t value) { WriteBits(value, 16); }
    void WriteU32(uint32_t value) { WriteBits(value, 32); }
    void WriteI32(int32_t value) { WriteBits(static_cast<uint32_t>(value), 32); }
    void WriteU64(uint64_t value) { WriteBits(value, 64); }
    void WriteFloat(float value);
    void WriteBytes(const void* data, size_t bytes);
    void WriteAddress(const NetSystemAddress& address);
    void WriteGuid(const NetGuid& guid) { WriteU64(guid.value); }
    // Appends the unread part of another stream.
    void WriteStream(const BitStream& other);
    // Appends every bit another stream holds, whatever its read position.
    void WriteWhole(const BitStream& other);
    // Room for this many bytes in all, so that the writes up to there do not reallocate.
    void Reserve(size_t bytes) { m_Data.reserve(bytes); }
    // Moves the next bits of another stream here (as many as it has when fewer are left).
    void WriteBitsFrom(BitStream& in, size_t bits);

    uint64_t ReadBits(int count);
    bool ReadBool() { return ReadBits(1) != 0; }
    uint8_t ReadU8() { return static_cast<uint8_t>(ReadBits(8)); }
    uint16_t ReadU16() { return static_cast<uint16_t>(ReadBits(16)); }
    uint32_t ReadU32() { return static_cast<uint32_t>(ReadBits(32)); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    uint64_t ReadU64() { return ReadBits(64); }
    float ReadFloat();
    // False (and nothing copied) when fewer bytes are left.
    bool ReadBytes(void* out, size_t bytes);
    NetSystemAddress ReadAddress();
    NetGuid ReadGuid() { return NetGuid{ReadU64()}; }
    void SkipBits(size_t bits);

private:
    std::vector<uint8_t> m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
    bool m_Ok = true;
};
