#pragma once
// The vertex layout records of meshes and dynamic geometry: eight channel descriptors (stream,
// byte offset, format, dimension), 32 bytes compared as raw bytes wherever a layout is a key.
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

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16,
    kChannelFormatColor,   // 4 x 8-bit
    kChannelFormatByte,
};

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;   // 0: the channel is absent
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
