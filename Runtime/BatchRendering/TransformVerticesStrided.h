#pragma once
// The vertex writer of dynamic batching and sprite drawing: a run of source vertices copied into a
// packed destination with positions, normals and tangents transformed by one matrix, the geometry
// mirrored on demand, constant attributes inserted and the remaining per-vertex bytes copied.
//
//     TransformVerticesStrided(out, world, count, positions, 12, -1, 32, positions + 24, 32, 8,
//                              kStridedConstantColor, color);
//
// Destination vertex, packed: position (3 floats); normal (3 floats: the transformed source normal,
// or the constant normal with kStridedConstantNormal when the source has none); colour (4 bytes,
// kStridedConstantColor); the extra bytes (extraSize, a multiple of 4; zeros when extraSource is
// null); 8 zero bytes (kStridedZeroBytes); tangent (4 floats: the transformed source tangent with
// its w, or the constant tangent with kStridedConstantTangent).
//
// Points transform as column 0 * x + column 3 + column 1 * y + column 2 * z, directions without
// column 3, in that order of operations, so the vector kernels the plain and sprite cases run on
// (Runtime/Core/Math/VectorKernels.h) give the same bytes as the general loop. Normals and tangents
// are not renormalised. Nothing is written past the destination run.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class VertexData;

enum StridedVertexFlags : uint32_t
{
    kStridedConstantNormal = 1,
    kStridedConstantColor = 2,
    kStridedZeroBytes = 4,
    kStridedConstantTangent = 8,
    kStridedInverseTransposeNormals = 0x10,   // else the plain upper 3x3
    kStridedNegativeConstants = 0x20,         // constant normal along -z and tangent w -1 (else +z, +1)
    kStridedMirrorX = 0x40,
    kStridedMirrorY = 0x80,
};

// The packed size of one destination vertex for these inputs.
uint32_t GetStridedVertexSize(bool hasNormal, bool hasTangent, uint32_t extraSize, uint32_t flags);

// normalOffset and tangentOffset: byte offsets inside a source vertex, -1 when absent. Positions
// are mirrored (the matrix's x and / or y column negated); tangents and the constant tangent use
// the unmirrored matrix. Answers the destination's end.
uint8_t* TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                                  int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const uint8_t* extraSource,
                                  uint32_t extraStride, uint32_t extraSize, uint32_t flags, uint32_t constantColor);
// The same through the general loop alone, which the faster cases match byte for byte.
uint8_t* TransformVerticesStridedGeneral(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                         const uint8_t* source, int32_t normalOffset, int32_t tangentOffset, uint32_t stride,
                                         const uint8_t* extraSource, uint32_t extraStride, uint32_t extraSize, uint32_t flags,
                                         uint32_t constantColor);

// The same over a vertex record: vertices firstVertex .. firstVertex + vertexCount - 1, the
// requested channels of channelMask (bits of the vertex channels). Positions are float x 3; the
// normal (float x 3) and tangent (float x 4) are passed only when requested and present, in the
// positions' stream; the requested colour and texture-coordinate channels that are present form
// the extra block, which must lie contiguously in one stream with a size that is a multiple of 4.
// Answers the destination's end, or null (nothing written) when the range lies outside the record,
// the record has no block or the layout does not fit these rules.
uint8_t* TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                                  uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask, uint32_t flags,
                                  uint32_t constantColor);
