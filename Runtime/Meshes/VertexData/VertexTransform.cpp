/*
 * Checks a range of vertices, then has the kernel chosen for its channels and extra bytes
 * transform it into the destination.
 */
#include "Runtime/Meshes/VertexData/VertexTransform.h"

uint32_t GetTransformedVertexStride(const VertexTransformInput& input)
{
    // Position takes 12 bytes, a normal 12 more and a tangent 16: with 8 extra bytes all three
    // give 48.
    uint32_t stride = 12 + input.extraBytes;
    if (input.channels != kVertexPosition)
        stride += 12;
    if (input.channels == kVertexPositionNormalTangent)
        stride += 16;
    return stride;
}

bool TransformVertices(uint8_t* destination, const VertexTransformInput& input, const Matrix4x4f& matrix,
                       uint32_t firstVertex, uint32_t count)
{
    if (count == 0)
        return true;
    // Comparing against the remaining vertices avoids the wrap that firstVertex + count could
    // have. Extra bytes come in whole fours, up to 20.
    if (firstVertex > input.vertexCount || count > input.vertexCount - firstVertex || input.extraBytes > 20 ||
        (input.extraBytes & 3u) != 0)
        return false;
    const uint8_t* begin = input.vertices + static_cast<size_t>(firstVertex) * input.stride;
    const uint8_t* end = begin + static_cast<size_t>(count) * input.stride;
    const VertexTransformKernel kernel = GetVertexTransformKernel(input.channels, static_cast<int>(input.extraBytes));
    kernel(begin, end, begin + input.extraOffset, matrix, destination, input.stride, begin + input.tangentOffset);
    return true;
}
