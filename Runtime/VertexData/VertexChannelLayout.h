#pragma once
// The vertex layout records of meshes and dynamic geometry: eight channel descriptors (stream,
// byte offset, format, dimension), 32 bytes compared as raw bytes wherever a layout is a key.
// A channel mask has bit i for channel i; the four texture coordinates form the mask 0x78.
#include <cstdint>
#include <cstring>

enum VertexChannel : int32_t
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal,
    kVertexChannelColor,
    kVertexChannelTexCoord0,
    kVertexChannelTexCoord1,
    kVertexChannelTexCoord2,
    kVertexChannelTexCoord3,
    kVertexChannelTangent,
    kVertexChannelCount,
};

enum : uint32_t { kTexCoordChannelMask = 0x78, kAllVertexChannelsMask = 0xFF };

// Component formats, stored as one byte.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,     // 4 bytes
    kChannelFormatFloat16,       // 2 bytes, IEEE half
    kChannelFormatUNorm8,        // 1 byte, 0..255 read as 0..1
    kChannelFormatSNorm8,        // 1 byte, -127..127 read as -1..1
    kChannelFormatUInt32,        // 4 bytes
    kChannelFormatCount,
};

// Component size in bytes (0 for a format outside the table).
inline uint32_t GetChannelFormatSize(uint32_t format)
{
    constexpr uint8_t kSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};
    return format < kChannelFormatCount ? kSizes[format] : 0;
}

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;   // 0: the channel is absent (and all four bytes are 0)

    uint32_t GetSize() const { return GetChannelFormatSize(format) * dimension; }

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct VertexChannelLayout
{
    ChannelInfo channels[kVertexChannelCount];

    bool operator<(const VertexChannelLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
    bool operator==(const VertexChannelLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(VertexChannelLayout) == 32, "a layout is a 32-byte key");

// The layout of immediate-mode vertices (88 bytes): position, normal, colour (4 floats) and four
// three-component texture coordinates, all in stream 0.
enum : uint32_t { kImmediateVertexStride = 88 };
const VertexChannelLayout& GetImmediateVertexLayout();
