#pragma once
// Typed access to one vertex channel of a mesh: begin and end iterators over the channel's values,
// handed out only when the channel is stored in the format the element type needs with at least
// its dimension; otherwise both are empty ({null, 0}) and a loop over them does nothing. Writers
// make the mesh's data private first (Mesh::UnshareMeshData); readers never copy.
//
//     if (GetNormalBegin(mesh) == GetNormalEnd(mesh))   // no Float x 3 normals
//         ...
//
// Every channel value starts at a multiple of 4 bytes in the layouts this engine builds except
// after a 16-bit channel of odd dimension; such a channel is not handed out as floats either.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/StrideIterator.h"
#include "Runtime/VertexData/VertexData.h"

class Mesh;

// The first (begin) or one-past-the-last (end) vertex's value of the channel.
VertexChannelPointer GetTypedChannelBegin(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minDimension);
VertexChannelPointer GetTypedChannelEnd(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minDimension);

template <class T>
StrideIterator<T> TypedBegin(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t dimension)
{
    const VertexChannelPointer p = GetTypedChannelBegin(mesh, channel, format, dimension);
    return StrideIterator<T>(p.data, p.stride);
}
template <class T>
StrideIterator<T> TypedEnd(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t dimension)
{
    const VertexChannelPointer p = GetTypedChannelEnd(mesh, channel, format, dimension);
    return StrideIterator<T>(p.data, p.stride);
}

// Positions and normals: Float x 3.
inline StrideIterator<Vector3f> GetVertexBegin(const Mesh& mesh) { return TypedBegin<Vector3f>(mesh, kVertexChannelPosition, kChannelFormatFloat, 3); }
inline StrideIterator<Vector3f> GetVertexEnd(const Mesh& mesh) { return TypedEnd<Vector3f>(mesh, kVertexChannelPosition, kChannelFormatFloat, 3); }
inline StrideIterator<Vector3f> GetNormalBegin(const Mesh& mesh) { return TypedBegin<Vector3f>(mesh, kVertexChannelNormal, kChannelFormatFloat, 3); }
inline StrideIterator<Vector3f> GetNormalEnd(const Mesh& mesh) { return TypedEnd<Vector3f>(mesh, kVertexChannelNormal, kChannelFormatFloat, 3); }
// Tangents: Float x 4.
inline StrideIterator<Vector4f> GetTangentBegin(const Mesh& mesh) { return TypedBegin<Vector4f>(mesh, kVertexChannelTangent, kChannelFormatFloat, 4); }
inline StrideIterator<Vector4f> GetTangentEnd(const Mesh& mesh) { return TypedEnd<Vector4f>(mesh, kVertexChannelTangent, kChannelFormatFloat, 4); }
// Texture coordinates 0 to 3: Float x 2.
inline StrideIterator<Vector2f> GetUVBegin(const Mesh& mesh, int32_t uvIndex) { return TypedBegin<Vector2f>(mesh, kVertexChannelTexCoord0 + uvIndex, kChannelFormatFloat, 2); }
// Any channel as single floats.
inline StrideIterator<float> GetChannelBegin(const Mesh& mesh, int32_t channel) { return TypedBegin<float>(mesh, channel, kChannelFormatFloat, 1); }
inline StrideIterator<float> GetChannelEnd(const Mesh& mesh, int32_t channel) { return TypedEnd<float>(mesh, channel, kChannelFormatFloat, 1); }
// Colours: Float x 4, or four bytes.
inline StrideIterator<ColorRGBAf> GetColorBegin(const Mesh& mesh) { return TypedBegin<ColorRGBAf>(mesh, kVertexChannelColor, kChannelFormatFloat, 4); }
inline StrideIterator<ColorRGBA32> GetColor32Begin(const Mesh& mesh) { return TypedBegin<ColorRGBA32>(mesh, kVertexChannelColor, kChannelFormatUNorm8, 4); }
inline StrideIterator<ColorRGBA32> GetColor32End(const Mesh& mesh) { return TypedEnd<ColorRGBA32>(mesh, kVertexChannelColor, kChannelFormatUNorm8, 4); }
