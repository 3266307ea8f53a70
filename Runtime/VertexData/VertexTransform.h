#pragma once
// The CPU vertex transform of dynamic batching: a mesh's vertices (position, optionally normal
// and tangent, and extra bytes copied unchanged) transformed by a matrix into a batch.
//
// The output vertex is position, [normal], extra bytes, [tangent]: its stride is
// GetTransformedVertexStride (input).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/VectorKernels.h"

struct VertexTransformInput
{
    const uint8_t* vertices = nullptr;   // first vertex of the mesh
    uint32_t stride = 0;                 // bytes from one source vertex to the next
    uint32_t vertexCount = 0;
    VertexChannelGroup channels = kVertexPosition;
    uint32_t extraBytes = 0;             // 0..20, a multiple of 4, copied after position and normal
    uint32_t extraOffset = 0;            // where the extra bytes sit in a source vertex
    uint32_t tangentOffset = 0;          // where the tangent sits in a source vertex
};

uint32_t GetTransformedVertexStride(const VertexTransformInput& input);
// Writes count vertices from firstVertex on; false (nothing written) when the range lies outside
// the mesh or the extra bytes are not a multiple of 4 up to 20.
bool TransformVertices(uint8_t* destination, const VertexTransformInput& input, const Matrix4x4f& matrix,
                       uint32_t firstVertex, uint32_t count);

// Copies count 16-bit indices, each moved by offset (wrapping at 16 bits), into out (which must
// not overlap them); answers the end of the output.
uint16_t* CopyIndicesWithOffset(uint16_t* __restrict out, const uint16_t* __restrict indices, uint32_t count,
                                uint16_t offset);
