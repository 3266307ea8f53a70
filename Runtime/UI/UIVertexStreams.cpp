/*
 * Copies UI meshes between interleaved vertices and one array per attribute. A split mesh paired
 * with sequential indices can be rebuilt by the creating function, except that uv2 and uv3 come
 * back as zero. Indices have to be checked beforehand, since the copy loop itself does no range
 * test.
 */
#include "Runtime/UI/UIVertexStreams.h"

#include "Runtime/Core/Startup/Assert.h"

namespace UI
{
void SplitUIVertexStreams(const UIVertex* vertices, size_t count, const UIVertexStreamsOut& out)
{
    for (size_t i = 0; i < count; ++i)
    {
        const UIVertex& vertex = vertices[i];
        out.positions[i] = vertex.position;
        out.normals[i] = vertex.normal;
        out.colors[i] = vertex.color;
        out.uv0[i] = vertex.uv0;
        out.uv1[i] = vertex.uv1;
        out.tangents[i] = vertex.tangent;
    }
}

void FillSequentialIndices(int32_t* indices, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        indices[i] = static_cast<int32_t>(i);
}

ptrdiff_t FindIndexOutsideStreams(const UIVertexStreamsIn& streams, const int32_t* indices, size_t indexCount)
{
    size_t shortest = streams.positionCount;
    // The shortest stream bounds them all: with five streams of 4 elements and one of 3, index 3
    // is rejected. An empty stream rejects every index.
    for (size_t count : {streams.normalCount, streams.colorCount, streams.uv0Count, streams.uv1Count,
                         streams.tangentCount})
        shortest = count < shortest ? count : shortest;
    for (size_t j = 0; j < indexCount; ++j)
        if (indices[j] < 0 || static_cast<size_t>(indices[j]) >= shortest)
            return static_cast<ptrdiff_t>(j);
    return -1;
}

void CreateUIVertexStream(const UIVertexStreamsIn& streams, const int32_t* indices, size_t indexCount, UIVertex* out)
{
    // A hit is a position from 0 up, so a negative result means that no index is out of range.
    VEXRA_ASSERT(FindIndexOutsideStreams(streams, indices, indexCount) < 0);
    for (size_t j = 0; j < indexCount; ++j)
    {
        const size_t i = static_cast<size_t>(indices[j]);
        UIVertex& vertex = out[j];
        vertex.position = streams.positions[i];
        vertex.normal = streams.normals[i];
        vertex.color = streams.colors[i];
        vertex.uv0 = streams.uv0[i];
        vertex.uv1 = streams.uv1[i];
        vertex.uv2 = Vector2f(0.0f, 0.0f);
        vertex.uv3 = Vector2f(0.0f, 0.0f);
        vertex.tangent = streams.tangents[i];
    }
}
}  // namespace UI
