#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/VertexData/DynamicVBO.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/VertexData/VertexTransform.h"

namespace
{
struct DrawLog
{
    std::vector<DynamicVBODraw> draws;
};

void RecordDraw(const DynamicVBODraw& draw, void* userData)
{
    static_cast<DrawLog*>(userData)->draws.push_back(draw);
}
}  // namespace

TEST(CpuDynamicVBO, ChunksAreGrantedReleasedDrawnAndForgottenAtTheFrameReset)
{
    DrawLog log;
    CpuDynamicVBO vbo(&RecordDraw, &log, MemLabel::DynamicGeometry);
    struct Case
    {
        uint32_t stride, vertices, indices;
        bool granted;
    };
    const Case cases[] = {
        {88, 768, 0, true},
        {12, 100, 300, true},
        {12, 65537, 3, false},   // more vertices than 16-bit indices reach
        {12, 0, 0, false},
        {4, 0, 6, true},
    };
    for (const Case& c : cases)
    {
        DynamicVBOChunkHandle chunk;
        EXPECT_EQ(c.granted, vbo.GetChunk(c.stride, c.vertices, c.indices, kVertexChannelPosition, &chunk)) << c.vertices;
        EXPECT_EQ(c.granted, chunk.IsValid());
        if (!c.granted)
            continue;
        EXPECT_EQ(c.vertices > 0, chunk.vertexData != nullptr);
        EXPECT_EQ(c.indices > 0, chunk.indexData != nullptr);
        if (chunk.vertexData != nullptr)
            std::memset(chunk.vertexData, 0xAB, static_cast<size_t>(c.stride) * c.vertices);
        if (chunk.indexData != nullptr)
            chunk.indexData[c.indices - 1] = 7;
        vbo.ReleaseChunk(chunk, c.vertices / 2, c.indices);
        vbo.DrawChunk(chunk, 3, c.stride, nullptr, nullptr, 0);
        ASSERT_FALSE(log.draws.empty());
        EXPECT_EQ(c.vertices / 2, log.draws.back().vertexCount);
        EXPECT_EQ(c.indices, log.draws.back().indexCount);
    }
    EXPECT_EQ(3u, vbo.GetChunkCount());
    DynamicVBOChunkHandle old;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, 0, &old));
    vbo.ReleaseChunk(old, 3, 0);
    vbo.ResetFrame(5);
    EXPECT_EQ(0u, vbo.GetChunkCount());
    const size_t drawn = log.draws.size();
    vbo.DrawChunk(old, 3, 12, nullptr, nullptr, 0);   // a chunk of an earlier frame is not drawn
    EXPECT_EQ(drawn, log.draws.size());
    DynamicVBOChunkHandle fresh;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, 0, &fresh));
    EXPECT_EQ(5u, fresh.frame);
}

TEST(VertexTransform, TransformsPositionsNormalsAndRefusesRangesOutsideTheMesh)
{
    // Position, normal, 8 extra bytes.
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint32_t extra[2];
    };
    std::vector<Vertex> vertices(3);
    for (int i = 0; i < 3; ++i)
        vertices[i] = Vertex{{static_cast<float>(i), 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {0xC0FFEEu + i, 5u}};
    VertexTransformInput input;
    input.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
    input.stride = sizeof(Vertex);
    input.vertexCount = 3;
    input.channels = kVertexPositionNormal;
    input.extraBytes = 8;
    input.extraOffset = 24;
    EXPECT_EQ(32u, GetTransformedVertexStride(input));
    Matrix4x4f move = Matrix4x4f::identity;
    move[12] = 10.0f;
    std::vector<uint8_t> out(2 * 32, 0);
    ASSERT_TRUE(TransformVertices(out.data(), input, move, 1, 2));
    float position[3], normal[3];
    uint32_t extra[2];
    std::memcpy(position, out.data() + 32, 12);
    std::memcpy(normal, out.data() + 32 + 12, 12);
    std::memcpy(extra, out.data() + 32 + 24, 8);
    EXPECT_EQ(12.0f, position[0]);
    EXPECT_EQ(1.0f, normal[2]);   // directions do not move
    EXPECT_EQ(0xC0FFEEu + 2, extra[0]);
    EXPECT_FALSE(TransformVertices(out.data(), input, move, 2, 2));
    EXPECT_FALSE(TransformVertices(out.data(), input, move, 4, 1));
    input.extraBytes = 6;
    EXPECT_FALSE(TransformVertices(out.data(), input, move, 0, 1));
}

TEST(VertexChannelLayout, ImmediateLayoutIsEightyEightBytesInStreamZero)
{
    const VertexChannelLayout& layout = GetImmediateVertexLayout();
    EXPECT_EQ(76, layout.channels[kVertexChannelTexCoord3].offset);
    EXPECT_EQ(4, layout.channels[kVertexChannelColor].dimension);
    EXPECT_EQ(0, layout.channels[kVertexChannelTangent].dimension);
    VertexChannelLayout other = layout;
    EXPECT_TRUE(other == layout);
    other.channels[kVertexChannelTangent].dimension = 4;
    EXPECT_TRUE(layout < other);
}

TEST(VertexTransform, IndexCopiesAddTheOffsetToEveryIndex)
{
    for (uint32_t count : {0u, 3u, 8u, 19u})
    {
        std::vector<uint16_t> indices(count), out(count + 1, 0xBEEF);
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = static_cast<uint16_t>(i * 3);
        const uint16_t* end = CopyIndicesWithOffset(out.data(), indices.data(), count, 100);
        EXPECT_EQ(out.data() + count, end);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(static_cast<uint16_t>(i * 3 + 100), out[i]) << count << " " << i;
        EXPECT_EQ(0xBEEF, out[count]);   // nothing past the end
    }
    const uint16_t high[9] = {65535, 65534, 1, 2, 3, 4, 5, 6, 7};
    uint16_t wrapped[9];
    CopyIndicesWithOffset(wrapped, high, 9, 2);
    EXPECT_EQ(1, wrapped[0]);   // wraps at 16 bits
    EXPECT_EQ(0, wrapped[1]);
    EXPECT_EQ(9, wrapped[8]);
}
