/*
 * Turns a run of source vertices into packed output by one of three routes: the sprite kernels,
 * the plain kernels or a scalar loop that handles every layout. The overload taking a VertexData
 * checks the record's layout, converts it into raw pointers, offsets and strides, and forwards to
 * the raw overload. That one mirrors the matrix, picks the route from flags and layout, and
 * answers the destination's end, computed up front by GetStridedVertexSize. The size function and
 * the loop must therefore agree on which attributes are present. No state is kept between calls.
 */
#include "Runtime/BatchRendering/TransformVerticesStrided.h"

#include <cstring>

#include "Runtime/Core/Math/VectorKernels.h"
#include "Runtime/VertexData/VertexData.h"

namespace
{
// The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1) gives
// them an x factor of 0.5. A matrix that cannot be inverted, such as one with a zero scale, falls
// back to the plain upper 3x3.
Matrix4x4f NormalMatrix(const Matrix4x4f& m, bool inverseTranspose)
{
    Matrix4x4f upper = m;
    upper.m_Data[3] = upper.m_Data[7] = upper.m_Data[11] = 0.0f;
    upper.m_Data[12] = upper.m_Data[13] = upper.m_Data[14] = 0.0f;
    upper.m_Data[15] = 1.0f;
    Matrix4x4f inverse;
    if (!inverseTranspose || !Matrix4x4f::Invert(upper, inverse))
        return upper;
    TransposeMatrix(inverse, upper);
    return upper;
}

// Negating a column mirrors the source geometry before the matrix acts, so the translation in
// column 3 stays. With an identity rotation and x translation 10, kStridedMirrorX sends x = 3 to
// -3 + 10 = 7.
Matrix4x4f MirroredMatrix(const Matrix4x4f& matrix, uint32_t flags)
{
    Matrix4x4f positions = matrix;
    for (int column = 0; column < 2; ++column)
        if (flags & (column == 0 ? kStridedMirrorX : kStridedMirrorY))
            for (int r = 0; r < 4; ++r)
                positions.m_Data[4 * column + r] = -positions.m_Data[4 * column + r];
    return positions;
}

// Expects positions already mirrored and unmirrored as the caller gave it. The order of the blocks
// in the loop is the destination layout, and each one advances dst by exactly what it wrote.
void TransformGeneral(uint8_t* dst, const Matrix4x4f& positions, const Matrix4x4f& unmirrored, uint32_t count,
                      const uint8_t* src, int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const uint8_t* extra,
                      uint32_t extraStride, uint32_t extraSize, uint32_t flags, uint32_t color)
{
    // Built from the mirrored matrix, so normals flip together with the geometry, while tangents
    // below use the unmirrored one.
    const Matrix4x4f normals = NormalMatrix(positions, (flags & kStridedInverseTransposeNormals) != 0);
    const bool negative = (flags & kStridedNegativeConstants) != 0;
    // N x (0, 0, -1) or N x (0, 0, 1): the z column, negated or not (exactly, zeros keep their sign).
    const float* z = normals.m_Data + 8;
    const float constantNormal[3] = {negative ? -z[0] : z[0], negative ? -z[1] : z[1], negative ? -z[2] : z[2]};
    // The x axis carried through the unmirrored matrix, which is simply its column 0.
    const float constantTangent[4] = {unmirrored.m_Data[0], unmirrored.m_Data[1], unmirrored.m_Data[2], negative ? -1.0f : 1.0f};
    // A source attribute wins over its constant. These two tests must match those in
    // GetStridedVertexSize, or the end answered to callers would drift from the bytes written.
    const bool writeNormal = normalOffset >= 0 || (flags & kStridedConstantNormal) != 0;
    const bool writeTangent = tangentOffset >= 0 || (flags & kStridedConstantTangent) != 0;
    static const uint8_t kZeros[8] = {};
    for (uint32_t v = 0; v < count; ++v)
    {
        float value[4];
        std::memcpy(value, src, 12);
        float out[4];
        TransformPointScalar(positions.m_Data, value, out);
        std::memcpy(dst, out, 12);
        dst += 12;
        if (writeNormal)
        {
            if (normalOffset >= 0)
            {
                // Offsets count from the position, where src points, not from the start of the
                // vertex.
                std::memcpy(value, src + normalOffset, 12);
                TransformDirectionScalar(normals.m_Data, value, out);
                std::memcpy(dst, out, 12);
            }
            else
                std::memcpy(dst, constantNormal, 12);
            dst += 12;
        }
        if (flags & kStridedConstantColor)
        {
            std::memcpy(dst, &color, 4);
            dst += 4;
        }
        if (extraSize != 0)
        {
            // The extra bytes have their own stride and may lie in another stream, so they are
            // indexed by v rather than following src.
            if (extra != nullptr)
                std::memcpy(dst, extra + static_cast<size_t>(v) * extraStride, extraSize);
            else
                std::memset(dst, 0, extraSize);
            dst += extraSize;
        }
        if (flags & kStridedZeroBytes)
        {
            std::memcpy(dst, kZeros, 8);
            dst += 8;
        }
        if (writeTangent)
        {
            if (tangentOffset >= 0)
            {
                std::memcpy(value, src + tangentOffset, 16);
                TransformDirectionScalar(unmirrored.m_Data, value, out);
                // The direction transform concerns x, y and z only, so w is taken from the source
                // after it has run.
                out[3] = value[3];
                std::memcpy(dst, out, 16);
            }
            else
                std::memcpy(dst, constantTangent, 16);
            dst += 16;
        }
        src += stride;
    }
}
}  // namespace

// A source normal and the constant normal share one 12 byte place, and tangents likewise share 16.
// A source normal, constant colour and 8 extra bytes give 12 + 12 + 4 + 8 = 36.
uint32_t GetStridedVertexSize(bool hasNormal, bool hasTangent, uint32_t extraSize, uint32_t flags)
{
    return 12 + ((hasNormal || (flags & kStridedConstantNormal)) ? 12 : 0) + ((flags & kStridedConstantColor) ? 4 : 0) +
           extraSize + ((flags & kStridedZeroBytes) ? 8 : 0) + ((hasTangent || (flags & kStridedConstantTangent)) ? 16 : 0);
}

uint8_t* TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                                  int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const uint8_t* extraSource,
                                  uint32_t extraStride, uint32_t extraSize, uint32_t flags, uint32_t constantColor)
{
    const bool hasNormal = normalOffset >= 0, hasTangent = tangentOffset >= 0;
    uint8_t* const end = destination + static_cast<size_t>(vertexCount) *
                                           GetStridedVertexSize(hasNormal, hasTangent, extraSize, flags);
    // Here end equals destination, and the source is not read.
    if (vertexCount == 0)
        return end;
    const Matrix4x4f positions = MirroredMatrix(matrix, flags);
    const uint8_t* const sourceEnd = source + static_cast<size_t>(vertexCount) * stride;

    // Sprites: position and texture coordinate (20 bytes) with a constant colour, normal and tangent
    // as the sprite kernels write them.
    const bool constantNormal = (flags & kStridedConstantNormal) != 0, constantTangent = (flags & kStridedConstantTangent) != 0;
    // The kernels receive a single matrix, which explains the exclusions: inverse transpose
    // normals would need a second one, and with kStridedMirrorX the constant tangent would come
    // from the negated x column. kStridedMirrorY leaves that column alone and is allowed. A
    // constant tangent without a constant normal goes to the general loop.
    if ((flags & kStridedNegativeConstants) && (flags & kStridedConstantColor) && !hasNormal && !hasTangent && stride == 20 &&
        extraSize == 8 && extraSource == source + 12 && !(flags & (kStridedZeroBytes | kStridedInverseTransposeNormals)) &&
        !(constantTangent && (!constantNormal || (flags & kStridedMirrorX))))
    {
        // The tangent is tested first because the condition above admits it only together with the
        // normal.
        if (constantTangent)
            TransformSpriteVerticesWithNormalTangent(source, sourceEnd, positions, destination, constantColor);
        else if (constantNormal)
            TransformSpriteVerticesWithNormal(source, sourceEnd, positions, destination, constantColor);
        else
            TransformSpriteVertices(source, sourceEnd, positions, destination, constantColor);
        return end;
    }
    // Plain: normals right after the positions, the extra bytes at the same stride.
    if (flags == 0 && extraSize < 24 && extraSize % 4 == 0 && (extraSource != nullptr ? extraStride == stride : extraSize == 0) &&
        (!hasNormal || normalOffset == 12) && (!hasTangent || hasNormal))
    {
        const VertexChannelGroup group = hasTangent ? kVertexPositionNormalTangent
                                         : hasNormal ? kVertexPositionNormal
                                                     : kVertexPosition;
        // The kernel takes one stride for vertices and extra bytes, hence the equal strides
        // demanded above. With flags 0 nothing is mirrored, so positions also suits the tangents.
        GetVertexTransformKernel(group, static_cast<int>(extraSize))(source, sourceEnd, extraSource, positions, destination,
                                                                     stride, hasTangent ? source + tangentOffset : nullptr);
        return end;
    }
    // Takes the remaining layouts, such as a tangent without a normal, a normal away from offset
    // 12 or 24 or more extra bytes.
    TransformGeneral(destination, positions, matrix, vertexCount, source, normalOffset, tangentOffset, stride, extraSource,
                     extraStride, extraSize, flags, constantColor);
    return end;
}

uint8_t* TransformVerticesStridedGeneral(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                         const uint8_t* source, int32_t normalOffset, int32_t tangentOffset, uint32_t stride,
                                         const uint8_t* extraSource, uint32_t extraStride, uint32_t extraSize, uint32_t flags,
                                         uint32_t constantColor)
{
    TransformGeneral(destination, MirroredMatrix(matrix, flags), matrix, vertexCount, source, normalOffset, tangentOffset,
                     stride, extraSource, extraStride, extraSize, flags, constantColor);
    return destination + static_cast<size_t>(vertexCount) *
                             GetStridedVertexSize(normalOffset >= 0, tangentOffset >= 0, extraSize, flags);
}

uint8_t* TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                                  uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask, uint32_t flags,
                                  uint32_t constantColor)
{
    const uint8_t* block = vertices.GetDataPtr();
    // Subtracting avoids a wrapped sum: firstVertex 10 plus vertexCount 0xFFFFFFFF would give 9
    // and pass. The test before it keeps the subtraction from going below zero.
    if (block == nullptr || firstVertex > vertices.GetVertexCount() || vertexCount > vertices.GetVertexCount() - firstVertex)
        return nullptr;
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    if (position.format != kChannelFormatFloat || position.dimension != 3)
        return nullptr;
    const StreamInfo& stream = vertices.GetStream(position.stream);
    // A channel asked for but absent counts as not requested, so it does not cause a refusal.
    const auto requested = [&](int32_t channel) {
        return (channelMask & (1u << channel)) != 0 && vertices.HasChannel(channel);
    };
    // A requested direction lies in the positions' stream as float x dimension, or is refused.
    const auto directionOffset = [&](int32_t channel, uint8_t dimension, bool& fits) -> int32_t {
        if (!requested(channel))
            return -1;
        const ChannelInfo& info = vertices.GetChannel(channel);
        // Shared by both calls and only ever lowered, so one misfit is still known at the check
        // further down.
        fits = fits && info.format == kChannelFormatFloat && info.dimension == dimension && info.stream == position.stream;
        return static_cast<int32_t>(info.offset) - static_cast<int32_t>(position.offset);
    };
    bool fits = true;
    const int32_t normalOffset = directionOffset(kVertexChannelNormal, 3, fits);
    const int32_t tangentOffset = directionOffset(kVertexChannelTangent, 4, fits);
    // The extra block: the requested colour and texture coordinates, one after another in one stream.
    int32_t extraStream = -1;
    uint32_t extraStart = 0, extraSize = 0;
    // Each channel must start where the previous one ended. A 4 byte colour at 24 and an 8 byte
    // coordinate at 28 form a block of 12 from 24; a coordinate at 36 instead is refused, even if
    // the gap holds a channel that was not requested.
    for (int32_t channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if (!requested(channel))
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (extraStream < 0)
        {
            extraStream = info.stream;
            extraStart = info.offset;
        }
        else if (info.stream != extraStream || info.offset != extraStart + extraSize)
            return nullptr;
        extraSize += info.GetSize();
    }
    if (!fits || extraSize % 4 != 0)
        return nullptr;
    // Points at the first vertex's position, matching the offsets made relative to it above.
    const uint8_t* source = block + stream.offset + static_cast<size_t>(firstVertex) * stream.stride + position.offset;
    const uint8_t* extra = nullptr;
    uint32_t extraStride = 0;
    // Without extra channels the pointer stays null and the size 0, which the plain route accepts.
    if (extraStream >= 0)
    {
        const StreamInfo& extraInfo = vertices.GetStream(extraStream);
        extraStride = extraInfo.stride;
        extra = block + extraInfo.offset + static_cast<size_t>(firstVertex) * extraStride + extraStart;
    }
    return TransformVerticesStrided(destination, matrix, vertexCount, source, normalOffset, tangentOffset, stream.stride,
                                    extra, extraStride, extraSize, flags, constantColor);
}
