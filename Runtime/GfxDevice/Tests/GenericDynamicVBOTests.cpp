// The dynamic vertex buffer over device buffers, on the spy device: where chunks are placed in
// stream and dynamic mode, what their draws ask of the device, quads turned into triangles, chunks
// of an earlier frame and writes the device refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"

namespace
{
// A released chunk of count vertices of the stride (no indices), drawn; the draw's range.
DrawBuffersRange DrawVertices(GenericDynamicVBO& vbo, SpyGfxDevice& device, uint32_t stride, uint32_t count)
{
    DynamicVBOChunkHandle chunk;
    EXPECT_TRUE(vbo.GetChunk(stride, count, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, count, 0);
    device.ClearDraws();
    vbo.DrawChunk(chunk, 1, stride, nullptr, nullptr, 0);
    EXPECT_EQ(device.GetBufferDraws().size(), 1u);
    return device.GetBufferDraws().empty() ? DrawBuffersRange{} : device.GetBufferDraws()[0].ranges[0];
}
}  // namespace

TEST(GenericDynamicVBO, StreamModePlacesChunksAtStrideAlignedOffsetsAndMovesOnWhenFull)
{
    SpyGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeStream, 64, 64);
    EXPECT_EQ(DrawVertices(vbo, device, 16, 2).firstVertex, 0u);   // bytes 0-31 of buffer 0
    // 32 + 32 reaches the buffer's end exactly: the next buffer, at offset 0.
    EXPECT_EQ(DrawVertices(vbo, device, 16, 2).firstVertex, 0u);
    ASSERT_EQ(vbo.GetVertexBuffers().size(), 2u);
    EXPECT_EQ(vbo.GetVertexBuffers()[1]->desc.size, 64u);   // a power of two not below the minimum
    // 32 is raised to 36, a multiple of 12: the chunk starts at vertex 3.
    EXPECT_EQ(DrawVertices(vbo, device, 12, 1).firstVertex, 3u);
    // A chunk larger than the minimum gets a power-of-two buffer of its own.
    DrawVertices(vbo, device, 10, 10);
    ASSERT_EQ(vbo.GetVertexBuffers().size(), 3u);
    EXPECT_EQ(vbo.GetVertexBuffers()[2]->desc.size, 128u);
    // The next frame starts again at the front of the first buffer.
    vbo.ResetFrame(1);
    EXPECT_EQ(DrawVertices(vbo, device, 16, 2).firstVertex, 0u);
    EXPECT_EQ(DrawVertices(vbo, device, 16, 1).firstVertex, 2u);
    EXPECT_EQ(vbo.GetVertexBuffers().size(), 3u);
    EXPECT_EQ(device.GetOpenBufferWrites(), 0);
}

TEST(GenericDynamicVBO, DynamicModeGivesEachChunkOfAFrameItsOwnBufferReusedByPosition)
{
    SpyGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    DrawVertices(vbo, device, 16, 3);
    DrawVertices(vbo, device, 16, 4);
    ASSERT_EQ(vbo.GetVertexBuffers().size(), 2u);
    GfxBuffer* first = vbo.GetVertexBuffers()[0];
    EXPECT_EQ(first->desc.size, 48u);
    EXPECT_EQ(vbo.GetVertexBuffers()[1]->desc.size, 64u);
    vbo.ResetFrame(1);
    DrawVertices(vbo, device, 16, 3);   // the same size: the same buffer
    EXPECT_EQ(vbo.GetVertexBuffers()[0], first);
    DrawVertices(vbo, device, 16, 5);   // another size: made anew at its exact size
    EXPECT_EQ(vbo.GetVertexBuffers()[1]->desc.size, 80u);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
}

TEST(GenericDynamicVBO, QuadsBecomeTwoTrianglesPerCompleteQuad)
{
    SpyGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    struct Case
    {
        const char* what;
        uint32_t vertices;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> triangles;
    } const cases[] = {
        {"six vertices without indices: one quad, two left over", 6, {}, {0, 1, 2, 0, 2, 3}},
        {"indices of two quads", 8, {4, 5, 6, 7, 0, 1, 2, 3}, {4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3}},
        {"fewer than four: nothing", 3, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t indexCount = static_cast<uint32_t>(c.quadIndices.size());
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(8, c.vertices, indexCount, kPrimitiveQuads, &chunk));
        if (indexCount != 0)
            std::memcpy(chunk.indexData, c.quadIndices.data(), indexCount * 2);
        vbo.ReleaseChunk(chunk, c.vertices, indexCount);
        device.ClearDraws();
        vbo.DrawChunk(chunk, 1, 8, nullptr, nullptr, 0);
        if (c.triangles.empty())
        {
            EXPECT_TRUE(device.GetBufferDraws().empty());
            continue;
        }
        ASSERT_EQ(device.GetBufferDraws().size(), 1u);
        const SpyGfxDevice::BufferDraw& draw = device.GetBufferDraws()[0];
        ASSERT_NE(draw.indexBuffer, nullptr);
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
        ASSERT_EQ(draw.ranges[0].indexCount, c.triangles.size());
        const auto* written = reinterpret_cast<const uint16_t*>(device.GetBufferData(draw.indexBuffer) +
                                                                 draw.ranges[0].firstIndexByte);
        EXPECT_EQ(std::vector<uint16_t>(written, written + c.triangles.size()), c.triangles);
    }
}

TEST(GenericDynamicVBO, EmptyStaleAndRefusedChunksDrawNothing)
{
    SpyGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    // An indexed chunk released with no index draws nothing.
    DynamicVBOChunkHandle indexed;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, &indexed));
    vbo.ReleaseChunk(indexed, 4, 0);
    vbo.DrawChunk(indexed, 1, 16, nullptr, nullptr, 0);
    EXPECT_TRUE(device.GetBufferDraws().empty());

    // A handle of the previous frame is no chunk; GetChunk with it starts a fresh one.
    DynamicVBOChunkHandle kept;
    ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, &kept));
    vbo.ReleaseChunk(kept, 3, 0);
    vbo.ResetFrame(7);
    vbo.DrawChunk(kept, 1, 16, nullptr, nullptr, 0);
    EXPECT_TRUE(device.GetBufferDraws().empty());
    ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, &kept));
    EXPECT_EQ(kept.frame, 7u);
    EXPECT_EQ(kept.id, 0u);
    vbo.ReleaseChunk(kept, 3, 0);

    // Writes the device refuses: no chunk, null pointers, nothing left open.
    device.RefuseBufferWrites(true);
    DynamicVBOChunkHandle refused;
    EXPECT_FALSE(vbo.GetChunk(16, 3, 3, kPrimitiveTriangles, &refused));
    EXPECT_EQ(refused.vertexData, nullptr);
    EXPECT_EQ(refused.indexData, nullptr);
    vbo.ReleaseChunk(refused, 0, 0);
    vbo.DrawChunk(refused, 1, 16, nullptr, nullptr, 0);
    EXPECT_TRUE(device.GetBufferDraws().empty());
    EXPECT_EQ(device.GetOpenBufferWrites(), 0);
}

TEST(GenericDynamicVBO, RangesOfAChunkAreMovedToWhereTheChunkLies)
{
    SpyGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeStream, 256, 256);
    DrawVertices(vbo, device, 16, 4);   // the next chunk starts at vertex 4
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 4, 6);
    DrawBuffersRange ranges[2];
    ranges[0].indexCount = 3;
    ranges[0].vertexCount = 4;
    ranges[1].firstIndexByte = 6;
    ranges[1].indexCount = 3;
    ranges[1].baseVertex = 1;
    ranges[1].vertexCount = 3;
    device.ClearDraws();
    vbo.DrawChunk(chunk, 1, 16, nullptr, ranges, 2);
    ASSERT_EQ(device.GetBufferDraws().size(), 1u);
    const std::vector<DrawBuffersRange>& drawn = device.GetBufferDraws()[0].ranges;
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].baseVertex, 4);
    EXPECT_EQ(drawn[1].baseVertex, 5);
    EXPECT_EQ(drawn[1].firstIndexByte, 6u);   // the chunk's indices start the index buffer
    EXPECT_EQ(drawn[1].vertexCount, 3u);
}
