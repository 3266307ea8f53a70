/*
 * Copies mesh data into a batch: TransformVertices checks the range and hands raw pointers to a
 * kernel chosen by channel group and extra size, and CopyIndicesWithOffset shifts 16-bit indices
 * by one offset.
 */
#include "Runtime/VertexData/VertexTransform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t GetTransformedVertexStride(const VertexTransformInput& input)
{
    // Position and normal take 12 bytes each, a tangent 16; all three with 8 extra bytes give 12 +
    // 8 + 12 + 16 = 48.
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
    // Compared by subtraction, so firstVertex + count cannot wrap: of 100 vertices, first 90 and
    // count 20 fail as 20 > 10.
    if (firstVertex > input.vertexCount || count > input.vertexCount - firstVertex || input.extraBytes > 20 ||
        (input.extraBytes & 3u) != 0)
        return false;
    const uint8_t* begin = input.vertices + static_cast<size_t>(firstVertex) * input.stride;
    const uint8_t* end = begin + static_cast<size_t>(count) * input.stride;
    const VertexTransformKernel kernel = GetVertexTransformKernel(input.channels, static_cast<int>(input.extraBytes));
    kernel(begin, end, begin + input.extraOffset, matrix, destination, input.stride, begin + input.tangentOffset);
    return true;
}

uint16_t* CopyIndicesWithOffset(uint16_t* __restrict out, const uint16_t* __restrict indices, uint32_t count,
                                uint16_t offset)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight indices a step (16-bit wrap-around adds, as the scalar form).
    const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
    for (; i + 8 <= count; i += 8)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(v, add));
    }
#endif
    // Takes the last zero to seven indices, or all of them without SSE2.
    for (; i < count; ++i)
        out[i] = static_cast<uint16_t>(indices[i] + offset);
    return out + count;
}
