#pragma once
// The UI framework's two forms of a mesh: an interleaved vertex list (one UIVertex per corner) and
// separate attribute streams (positions, normals, colours, two texture coordinates, tangents) with
// an index list. Splitting copies each vertex's attributes into the streams (the third and fourth
// texture coordinates are not split); creating builds one vertex per index from the streams'
// elements at that index, the third and fourth texture coordinates zero.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace UI
{
using TextRendering::UIVertex;

// Where the split attributes go: each array holds at least the vertex count.
struct UIVertexStreamsOut
{
    Vector3f* positions;
    Vector3f* normals;
    ColorRGBA32* colors;
    Vector2f* uv0;
    Vector2f* uv1;
    Vector4f* tangents;
};

// The attribute streams a vertex list is created from, each with its element count.
struct UIVertexStreamsIn
{
    const Vector3f* positions;
    size_t positionCount;
    const Vector3f* normals;
    size_t normalCount;
    const ColorRGBA32* colors;
    size_t colorCount;
    const Vector2f* uv0;
    size_t uv0Count;
    const Vector2f* uv1;
    size_t uv1Count;
    const Vector4f* tangents;
    size_t tangentCount;
};

void SplitUIVertexStreams(const UIVertex* vertices, size_t count, const UIVertexStreamsOut& out);

// 0, 1, ..., count - 1: the split streams hold one vertex per index.
void FillSequentialIndices(int32_t* indices, size_t count);

// The position in `indices` of the first index that is negative or at or past the count of any
// stream, or -1 when every index names an element of every stream.
ptrdiff_t FindIndexOutsideStreams(const UIVertexStreamsIn& streams, const int32_t* indices, size_t indexCount);

// One vertex per index into `out` (indexCount vertices); every index must name an element of every
// stream (FindIndexOutsideStreams answers -1).
void CreateUIVertexStream(const UIVertexStreamsIn& streams, const int32_t* indices, size_t indexCount, UIVertex* out);
}  // namespace UI
