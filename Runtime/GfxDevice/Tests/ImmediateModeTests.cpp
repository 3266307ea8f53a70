/*
 * Drives the immediate-mode calls on a recording device and inspects the draws that come out.
 * Begin fixes the primitive and channel mask, the attribute calls set current values, each Vertex
 * call stores a position together with those values, and End submits what is left. A primitive
 * that outgrows a chunk of 768 vertices is split into several draws, while one without a complete
 * primitive or an active shader produces none.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"

namespace
{
// Reads the first float of a vertex, which is position.x. EmitVertices numbers its vertices from 1
// in x, so the result tells which vertex landed there.
float PositionX(const SpyGfxDevice::ChunkDraw& draw, size_t vertex)
{
    float x;
    std::memcpy(&x, draw.vertices.data() + vertex * sizeof(ImmediateVertexData), sizeof(x));
    return x;
}

void EmitVertices(SpyGfxDevice& device, int32_t primitive, int32_t count)
{
    device.ImmediateBegin(primitive, -1);
    for (int32_t i = 1; i <= count; ++i)
        device.ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
    device.ImmediateEnd();
}
}  // namespace

TEST(ImmediateMode, LongPrimitivesAreDrawnInChunksAndStripsGoOnSeamlessly)
{
    struct Case
    {
        int32_t primitive;
        int32_t vertices;
        std::vector<uint32_t> draws;
        float secondDrawFirstX;   // vertex number (1-based) that starts the second draw
    };
    // A strip must repeat its last two vertices to continue: after 768, the second draw holds 767,
    // 768 and then 769 to 1000, which makes 2 + 232 = 234. Lines share nothing, so theirs starts
    // at 769 with 232. Exactly 768 vertices must not leave an empty second draw, and that row's
    // 0.0f is not compared.
    const Case cases[] = {
        {kPrimitiveTriangleStrip, 1000, {768, 234}, 767.0f},
        {kPrimitiveLines, 1000, {768, 232}, 769.0f},
        {kPrimitiveTriangles, 768, {768}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device;
        EmitVertices(device, c.primitive, c.vertices);
        const auto& draws = device.GetChunkDraws();
        ASSERT_EQ(c.draws.size(), draws.size()) << c.primitive;
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(c.draws[i], draws[i].vertexCount) << c.primitive;
            // EmitVertices passes a mask of -1, of which the low seven bits remain: 127.
            EXPECT_EQ(127u, draws[i].channelMask);
            EXPECT_EQ(88u, draws[i].stride);
            EXPECT_EQ(c.primitive, draws[i].topology);
            EXPECT_NE(nullptr, draws[i].declaration);
        }
        EXPECT_EQ(1.0f, PositionX(draws[0], 0));
        if (draws.size() > 1)
        {
            EXPECT_EQ(c.secondDrawFirstX, PositionX(draws[1], 0)) << c.primitive;
            EXPECT_EQ(static_cast<float>(c.vertices), PositionX(draws[1], draws[1].vertexCount - 1));
        }
    }
}

TEST(ImmediateMode, CurrentValuesAreCopiedIntoEachVertex)
{
    SpyGfxDevice device;
    device.ImmediateBegin(kPrimitivePoints, 5);
    device.ImmediateColor(0.5f, 0.25f, 0.0f, 1.0f);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateTexCoordAll(0.1f, 0.2f, 0.3f);
    // Overrides one unit after ImmediateTexCoordAll has set them together, so units 0 and 3 must
    // keep 0.2 in y while unit 2 gets 8.
    device.ImmediateTexCoord(2, 9.0f, 8.0f, 7.0f);
    device.ImmediateTexCoord(4, 5.0f, 5.0f, 5.0f);   // no such unit: ignored
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.GetChunkDraws().size());
    const auto& draw = device.GetChunkDraws()[0];
    EXPECT_EQ(5u, draw.channelMask);
    ImmediateVertexData vertex;
    std::memcpy(&vertex, draw.vertices.data(), sizeof(vertex));
    EXPECT_EQ(3.0f, vertex.position.z);
    EXPECT_EQ(1.0f, vertex.normal.y);
    EXPECT_EQ(0.25f, vertex.color.g);
    EXPECT_EQ(0.2f, vertex.texCoords[0].y);
    EXPECT_EQ(0.2f, vertex.texCoords[3].y);
    EXPECT_EQ(8.0f, vertex.texCoords[2].y);
}

TEST(ImmediateMode, NothingToDrawOrNoPassReleasesTheChunkWithoutADraw)
{
    SpyGfxDevice device;
    device.SetRecording(true);
    EmitVertices(device, kPrimitiveTriangles, 2);   // 0 primitives
    EXPECT_TRUE(device.GetChunkDraws().empty());

    device.SetShaderActive(false);
    LogCapture capture;
    EmitVertices(device, kPrimitiveTriangles, 3);
    EXPECT_EQ(1u, capture.CountOf("GL.End requires material.SetPass before!"));
    EXPECT_TRUE(device.GetChunkDraws().empty());
    // Two primitives were begun above, and the count matches them although neither was drawn.
    EXPECT_EQ(2u, static_cast<CpuDynamicVBO&>(device.GetDynamicVBO()).GetChunkCount());

    device.ImmediateEnd();   // none open: nothing
    EXPECT_EQ(1u, capture.Count());
}

TEST(ImmediateMode, BeginTwiceKeepsTheFirstPrimitive)
{
    SpyGfxDevice device;
    device.ImmediateBegin(kPrimitiveLines, -1);
    device.ImmediateVertex(1.0f, 0.0f, 0.0f);
    // This call must change neither the topology nor the mask and must not drop the vertex already
    // stored. Both vertices therefore end up in one line draw with mask 127, not 1.
    device.ImmediateBegin(kPrimitivePoints, 1);
    device.ImmediateVertex(2.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.GetChunkDraws().size());
    EXPECT_EQ(kPrimitiveLines, device.GetChunkDraws()[0].topology);
    EXPECT_EQ(2u, device.GetChunkDraws()[0].vertexCount);
    EXPECT_EQ(127u, device.GetChunkDraws()[0].channelMask);
}
