// Mesh nodes drawn on the OpenGL ES device on Mesa (surfaceless) into a small target and read
// back: two nodes of one small mesh merged into one dynamic batch, each moved by its node's matrix
// on the CPU, and a third drawn alone through its single callback. The program passes positions
// through, so only the batch's CPU transform moves the squares.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/RenderLoops/Tests/MeshObjectsOnMesa.h"

namespace
{
const char kShader[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/ColorTriangle.glsl";

void ReleaseNodeMesh(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    static_cast<MeshNodeData*>(queue.GetNode(nodeIndex).typeData)->Release();
}

class MeshNodeOnMesa : public MeshObjectsOnMesa
{
protected:
    void ReleaseObjects() override
    {
        m_Queue.reset();
        if (m_Mesh != nullptr)
        {
            m_Mesh->MainThreadCleanup();
            Object::Delete(m_Mesh);
        }
    }
    // A red square of side 0.3 around the origin (clip space).
    void MakeSquare()
    {
        m_Mesh = Object::Produce<Mesh>();
        m_Mesh->Reset();
        const Vector3f corners[4] = {{-0.15f, -0.15f, 0}, {0.15f, -0.15f, 0}, {-0.15f, 0.15f, 0}, {0.15f, 0.15f, 0}};
        const uint32_t colors[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        ASSERT_TRUE(m_Mesh->SetVertices(corners, 4));
        ASSERT_TRUE(m_Mesh->SetColors32(colors, 4));
        ASSERT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        m_Mesh->PrepareForRendering(false);
    }
    void AddNode(float x)
    {
        m_Data.emplace_back();
        m_Data.back().Fill(*m_Mesh, nullptr, 0);
        RenderNode& node = m_Queue->AppendNode();
        ResetRenderNode(node);
        node.worldMatrix[12] = x;
        node.typeData = &m_Data.back();
        node.batchFlags = kRenderNodeDynamicBatching;
        node.drawOne = &MeshNode::Draw;
        node.drawBatch = &MeshNode::DrawBatched;
        node.cleanup = &ReleaseNodeMesh;
    }

    Mesh* m_Mesh = nullptr;
    std::deque<MeshNodeData> m_Data;
    std::unique_ptr<RenderNodeQueue> m_Queue = std::make_unique<RenderNodeQueue>();
};
}  // namespace

TEST_F(MeshNodeOnMesa, ABatchedPairAndALoneNodeDrawWhereTheirNodesPutThem)
{
    MakeSquare();
    AddNode(-0.5f);
    AddNode(0.5f);
    AddNode(0.0f);
    BeginBackBufferFrame(kSize, kSize);
    const std::unique_ptr<GlslGpuProgramGLES> program = LoadProgram(kShader, "Test/Color");
    ASSERT_NE(nullptr, program);

    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const int32_t nodes[2] = {0, 1}, subMeshes[2] = {0, 0};
    RenderNodeBatch batch{nodes, subMeshes, 2};
    batch.flags = kRenderNodeBatchDynamicBatching;
    MeshNode::DrawBatched(*m_Queue, batch, channels, 0);
    MeshNode::Draw(*m_Queue, 2, channels, 0);

    UseProgram(nullptr);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // The squares' centres sit at columns 8, 16 and 24 of row 16; the clear colour between them.
    for (const int32_t column : {8, 16, 24})
    {
        EXPECT_EQ(255, at(column, 16)[0]) << column;
        EXPECT_EQ(0, at(column, 16)[1]) << column;
    }
    for (const int32_t column : {4, 12, 20, 28})
        EXPECT_EQ(64, at(column, 16)[0]) << column;
    EXPECT_EQ(64, at(16, 4)[0]);
}
