/*
 * Hands out raw begin and end pointers to a mesh's vertex channel once its format, dimension and
 * alignment have been checked, and copies colours and texture coordinates out as floats. Both
 * pointer functions run the same check, so they fail together and a loop between them runs zero
 * times. The float copies write to a buffer the caller has sized.
 */
#include "Runtime/Meshes/MeshChannelAccess.h"

#include <cstdint>

#include "Runtime/Meshes/Mesh.h"

namespace
{
bool Matches(const VertexData& vertices, int32_t channel, uint8_t format, uint8_t minDimension)
{
    if (channel < 0 || channel >= kVertexChannelCount || vertices.GetDataPtr() == nullptr)
        return false;
    const ChannelInfo& info = vertices.GetChannel(channel);
    // Dimension 0 is refused even when minDimension is 0. Extra components are accepted: Float x 4
    // satisfies a request for 3.
    if (info.dimension == 0 || info.format != format || info.dimension < minDimension)
        return false;
    // Values read as floats need a float's alignment.
    const VertexChannelPointer first = vertices.GetChannelPointer(channel, 0);
    return GetChannelFormatSize(format) < 4 || reinterpret_cast<uintptr_t>(first.data) % 4 == 0;
}
}  // namespace

VertexChannelPointer GetTypedChannelBegin(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minDimension)
{
    const VertexData& vertices = mesh.GetVertexData();
    if (!Matches(vertices, channel, format, minDimension))
        return VertexChannelPointer{nullptr, 0};
    return vertices.GetChannelPointer(channel, 0);
}

VertexChannelPointer GetTypedChannelEnd(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minDimension)
{
    const VertexData& vertices = mesh.GetVertexData();
    if (!Matches(vertices, channel, format, minDimension))
        return VertexChannelPointer{nullptr, 0};
    VertexChannelPointer end = vertices.GetChannelPointer(channel, 0);
    // With 100 vertices and a stride of 32 this adds 3200; with no vertices, end equals begin.
    end.data += static_cast<size_t>(vertices.GetVertexCount()) * end.stride;
    return end;
}

void Mesh::GetColorsAsFloats(float* out) const
{
    const VertexData& vertices = GetVertexData();
    if (!vertices.HasChannel(kVertexChannelColor))
        return;
    // Null here means the colours are not stored as four UNorm8 values, so the general copy
    // converts them instead.
    const StrideIterator<ColorRGBA32> bytes = GetColor32Begin(*this);
    if (bytes.GetPointer() == nullptr)
    {
        CopyChannelAsFloats(vertices, kVertexChannelColor, 4, out);
        return;
    }
    // Memory order r, g, b, a whatever the colour-order bit says.
    for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v, out += 4)
    {
        const ColorRGBA32& c = bytes[v];
        out[0] = c.r / 255.0f;
        out[1] = c.g / 255.0f;
        out[2] = c.b / 255.0f;
        out[3] = c.a / 255.0f;
    }
}

void Mesh::GetTexCoordsAsFloats(int32_t uvIndex, float* out, int32_t dimension) const
{
    // Checked before the narrowing cast below, which would turn a dimension of 257 into 1.
    if (uvIndex < 0 || uvIndex > 3 || dimension < 1 || dimension > 4)
        return;
    CopyChannelAsFloats(GetVertexData(), kVertexChannelTexCoord0 + uvIndex, static_cast<uint8_t>(dimension), out);
}
