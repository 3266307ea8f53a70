// Sprite runs and skinned vertices drawn on the OpenGL ES device on Mesa (surfaceless) into a small
// target, read back and compared with golden images kept as text (Tests/Golden/*.ppm, tolerance 2
// a channel; VEXRA_WRITE_GOLDEN=1 writes them anew). The program passes positions through, so the
// nodes' matrices (sprites, baked on the CPU) and the skinning alone place the geometry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/RenderLoops/Tests/MeshObjectsOnMesa.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Image.h"

namespace
{
// Draws sprites and a skinned strip through the node drawing code and compares the pixels with
// golden images, then checks GPU skinning against the CPU routine number by number. The drawing
// tests fill m_Queue with nodes, open a back buffer frame, load the pass-through program, draw,
// and read back through FinishFrame. Nodes hold raw pointers to their data, so that data must stay
// in place while a node can be used. The fixture owns the mesh, sprite, skinned copy and queue,
// and gives them up in ReleaseObjects.
const char kShader[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/ColorTriangle.glsl";
const char kSpriteGolden[] = VEXRA_SOURCE_DIR "/Runtime/RenderLoops/Tests/Golden/SpriteRunOnMesa.ppm";
const char kSkinGolden[] = VEXRA_SOURCE_DIR "/Runtime/RenderLoops/Tests/Golden/SkinnedStripOnMesa.ppm";

class SpriteAndSkinOnMesa : public MeshObjectsOnMesa
{
protected:
    // Drops the queue first, because its nodes point at the sprite data. The null checks are
    // needed as each test makes just the objects it uses; the skinned copy is reference counted,
    // so it is released rather than deleted.
    void ReleaseObjects() override
    {
        m_Queue.reset();
        m_Sprite.reset();
        if (m_Mesh != nullptr)
        {
            m_Mesh->MainThreadCleanup();
            Object::Delete(m_Mesh);
        }
        if (m_Skinned != nullptr)
            m_Skinned->Release();
    }
    // A sprite node at (x, y) of the sprite quad (0.5 a side around its pivot) in one colour.
    void AddSpriteNode(float x, float y, const ColorRGBAf& color, bool flipX)
    {
        SpriteNodeData& data = m_SpriteData.emplace_back();
        data = SpriteNodeData{nullptr, m_Sprite->AcquireReadOnlyMeshData(), Vector4f(1, 0, 1, 0), color,
                              static_cast<uint8_t>(flipX), 0};
        RenderNode& node = m_Queue->AppendNode();
        ResetRenderNode(node);
        // Elements 12 and 13 are the x and y translation of a column-major matrix; the remaining
        // elements are left as ResetRenderNode set them.
        node.worldMatrix[12] = x;
        node.worldMatrix[13] = y;
        // The address stays valid as more sprites are added, because a deque does not move its
        // elements when it grows at the end.
        node.typeData = &data;
        node.drawOne = &SpriteNode::Draw;
        node.drawBatch = &SpriteNode::DrawBatch;
        node.cleanup = &CleanupSpriteNode;
    }
    // The frame read back; a copy a person can open goes to the temporary folder (its path printed).
    std::vector<uint8_t> FinishFrame(const char* name)
    {
        // The tests own their program in a local pointer, so it is taken out of use here before
        // they destroy it.
        UseProgram(nullptr);
        std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
        Image image;
        image.Create(kSize, kSize, kTexFormatRGBA32);
        // Copies the whole block at once, which relies on both sides holding kSize * kSize pixels
        // of four bytes without padding between rows.
        std::memcpy(image.GetData(), pixels.data(), pixels.size());
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        EXPECT_TRUE(SaveImageAsPNG(image, path.c_str()));
        std::printf("The drawn image: %s\n", path.c_str());
        return pixels;
    }

    std::unique_ptr<SpriteRenderData> m_Sprite;
    // A deque and not a vector: nodes keep pointers to these elements, and a growing vector would
    // move them.
    std::deque<SpriteNodeData> m_SpriteData;
    Mesh* m_Mesh = nullptr;
    SharedMeshRenderingData* m_Skinned = nullptr;
    std::unique_ptr<RenderNodeQueue> m_Queue = std::make_unique<RenderNodeQueue>();
};
}  // namespace

TEST_F(SpriteAndSkinOnMesa, TwoBatchedSpritesAndASingleOneMatchTheirGolden)
{
    m_Sprite = std::make_unique<SpriteRenderData>();
    // 32 pixels at 64 pixels a unit give a quad 0.5 wide, and the pivot in its middle puts the
    // edges 0.25 to each side of the node's position.
    m_Sprite->GenerateMesh(Vector2f(0.5f, 0.5f), Rectf{0, 0, 32, 32}, 64);
    AddSpriteNode(-0.5f, 0.5f, ColorRGBAf(1, 0, 0, 1), false);
    // Flipping a centred quad of one colour leaves its picture unchanged, so this node puts a
    // flipped and an unflipped sprite into one batch without altering the expected image.
    AddSpriteNode(0.5f, 0.5f, ColorRGBAf(0, 1, 0, 1), true);
    AddSpriteNode(0.0f, -0.5f, ColorRGBAf(0, 0, 1, 1), false);
    BeginBackBufferFrame(kSize, kSize);
    const std::unique_ptr<GlslGpuProgramGLES> program = LoadProgram(kShader, "Test/Color");
    ASSERT_NE(nullptr, program);
    // Indices into the queue in the order the sprites were added: 0 and 1 go out as one batch, and
    // 2 is drawn alone, so both drawing paths end up in the same picture.
    const int32_t nodes[2] = {0, 1}, subMeshes[2] = {0, 0};
    SpriteNode::DrawBatch(*m_Queue, RenderNodeBatch{nodes, subMeshes, 2}, 0, 0);
    SpriteNode::Draw(*m_Queue, 2, 0, 0);
    const std::vector<uint8_t> pixels = FinishFrame("SpriteRunOnMesa.png");
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // Red upper left, green upper right, blue at the bottom, the clear colour between.
    EXPECT_EQ(255, at(8, 24)[0]);
    EXPECT_EQ(255, at(24, 24)[1]);
    EXPECT_EQ(255, at(16, 8)[2]);
    EXPECT_EQ(64, at(16, 24)[0]);
    ExpectGoldenImage(pixels, kSize, kSpriteGolden, 2);
}

TEST_F(SpriteAndSkinOnMesa, ASkinnedStripWithABentBoneAndAHalfBlendShapeMatchesItsGolden)
{
    // A vertical strip from y = -0.8 to 0.8, x from -0.1 to 0.1, in five rows: the lower half on
    // bone 0, the upper half on bone 1 (whose joint is at y = 0), blended on the middle row; a
    // blend shape widening the strip by 0.2 on each side at full weight.
    m_Mesh = Object::Produce<Mesh>();
    m_Mesh->Reset();
    std::vector<Vector3f> positions;
    std::vector<uint32_t> colors;
    std::vector<BoneInfluence> skin;
    for (int row = 0; row < 5; ++row)
        for (int side = 0; side < 2; ++side)
        {
            // The rows lie at -0.8, -0.4, 0, 0.4 and 0.8, and a vertex's index is 2 * row + side,
            // even on the left and odd on the right; the triangles and the blend shape below count
            // on this.
            const float y = -0.8f + 0.4f * static_cast<float>(row);
            positions.push_back(Vector3f(side == 0 ? -0.1f : 0.1f, y, 0));
            colors.push_back(0xFF00FFFFu);   // yellow (bytes r, g, b, a)
            // Rows 0 and 1 follow bone 0, rows 3 and 4 follow bone 1, and row 2 takes half of
            // each; the two weights add up to 1.
            const float upper = row < 2 ? 0.0f : row == 2 ? 0.5f : 1.0f;
            skin.push_back(BoneInfluence{{1.0f - upper, upper, 0, 0}, {0, 1, 0, 0}});
        }
    std::vector<uint32_t> indices;
    // Each step joins two rows with two triangles of the same winding: row 0 gives (0, 1, 2) and
    // (2, 1, 3). Four steps make 24 indices.
    for (uint32_t row = 0; row < 4; ++row)
        indices.insert(indices.end(), {2 * row, 2 * row + 1, 2 * row + 2, 2 * row + 2, 2 * row + 1, 2 * row + 3});
    m_Mesh->SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
    ASSERT_TRUE(m_Mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size())));
    ASSERT_TRUE(m_Mesh->SetColors32(colors.data(), static_cast<uint32_t>(colors.size())));
    ASSERT_TRUE(m_Mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles));
    // Identity bind poses: the mesh already stands in the bones' space, with the joint at the
    // origin, so the skin matrices set below act on its positions directly.
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    m_Mesh->SetBindPoses(poses, 2);
    BlendShapeData& shapes = m_Mesh->GetWritableBlendShapes();
    // Even vertices move left and odd ones right by 0.2, each entry naming its own vertex in its
    // last field.
    for (uint32_t v = 0; v < 10; ++v)
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(v % 2 == 0 ? -0.2f : 0.2f, 0, 0), Vector3f(0, 0, 0),
                                                   Vector3f(0, 0, 0), v});
    shapes.shapes.push_back(MeshBlendShape{0, 10, false, false});
    MeshBlendShapeChannel channel;
    channel.name = "wide";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    // The full weight is 100, so the 50 used below applies half of the shape: each side moves by
    // 0.1 and the strip's half width grows from 0.1 to 0.2.
    shapes.fullWeights.push_back(100.0f);
    m_Mesh->PrepareForRendering(false);

    // Bone 1 turned 90 degrees about z at the origin: the upper half lies along -x.
    const float half = 50.0f;
    SkinDeformInfo* info = CreateSkinDeformInfo(2, 1);
    // Ten vertices of 12 bytes, three floats of position each. The colours are not skinned and
    // keep coming from the mesh.
    std::vector<uint8_t> skinned(12u * 10u);
    ASSERT_TRUE(FillSkinDeformInfo(*m_Mesh, *info, 4, skinned.data(), &half, 1));
    info->skinMatrices[0] = Matrix4x4f::identity;
    info->skinMatrices[1] = Matrix4x4f::identity;
    // Columns come first in m_Data, so x turns into (0, 1) and y into (-1, 0): the top corner
    // (0.1, 0.8) goes to (-0.8, 0.1). On the middle row the two bones are averaged, which takes
    // (0.1, 0) to (0.05, 0.05).
    info->skinMatrices[1].m_Data[0] = 0;
    info->skinMatrices[1].m_Data[1] = 1;
    info->skinMatrices[1].m_Data[4] = -1;
    info->skinMatrices[1].m_Data[5] = 0;
    DeformSkinnedMesh(*info);
    // The result lies in the skinned vector, which the test owns, so the job's description can go
    // before the upload.
    ReleaseSkinDeformInfo(info);

    // The skinned copy replaces the mesh's stream 0 in the node, as a skinned renderer's node does.
    GfxDevice& device = CurrentGraphicsDevice();
    // Kept in the fixture so that ReleaseObjects gives back this reference even when an assertion
    // ends the test early.
    m_Skinned = VEXRA_NEW(SharedMeshRenderingData, MemLabel::Geometry)(MemLabel::Geometry);
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(skinned.size());
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    m_Skinned->UpdateVertexStream(device, 0, desc, 12, skinned.data(), 0);
    m_Skinned->SetVertexCount(10);
    MeshNodeData data;
    data.Fill(*m_Mesh, nullptr, 0, m_Skinned);
    RenderNode& node = m_Queue->AppendNode();
    ResetRenderNode(node);
    node.typeData = &data;
    node.drawOne = &MeshNode::Draw;

    BeginBackBufferFrame(kSize, kSize);
    const std::unique_ptr<GlslGpuProgramGLES> program = LoadProgram(kShader, "Test/Color");
    ASSERT_NE(nullptr, program);
    // The mask asks for position and colour: the position comes from the skinned copy and the
    // colour from the mesh's own data.
    MeshNode::Draw(*m_Queue, 0, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor), 0);
    const std::vector<uint8_t> pixels = FinishFrame("SkinnedStripOnMesa.png");
    // The queue outlives this function while data is a local, so the node must let go of it before
    // it is released and leaves scope.
    node.typeData = nullptr;
    data.Release();
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // The lower half stands (widened to 0.2 a side), the upper half points left along y = 0.
    EXPECT_EQ(255, at(16, 6)[0]);
    EXPECT_EQ(255, at(4, 16)[1]);
    EXPECT_EQ(64, at(16, 28)[0]);
    ExpectGoldenImage(pixels, kSize, kSkinGolden, 2);
}

namespace
{
// Skins the same mesh with the same matrices on the CPU and through transform feedback, for one,
// two and four bones a vertex, and compares the two results float by float. Nothing is drawn.
TEST_F(SpriteAndSkinOnMesa, SkinningOnTheGpuGivesTheVerticesOfTheCpuRoutine)
{
    if (!GetGraphicsCaps().gles.hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback";
    // A mesh of 200 vertices with normals and tangents on four bones of random weights.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const uint32_t count = 200;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> skin;
    for (uint32_t v = 0; v < count; ++v)
    {
        positions.push_back(Vector3f(unit(random), unit(random), unit(random)));
        normals.push_back(Vector3f(unit(random), unit(random), unit(random)));
        tangents.push_back(Vector4f(unit(random), unit(random), unit(random), v % 2 == 0 ? 1.0f : -1.0f));
        BoneInfluence influence{};
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            // The shift by 1 makes the weights non-negative, from 0 up to 2, and dividing by their
            // sum below makes the four add up to 1. Bone indices run from 0 to 3 and may repeat
            // within a vertex.
            influence.weight[k] = 1.0f + unit(random);
            sum += influence.weight[k];
            influence.boneIndex[k] = static_cast<int32_t>(random() % 4);
        }
        for (float& w : influence.weight)
            w /= sum;
        skin.push_back(influence);
    }
    // One triangle is enough for a valid mesh; skinning goes over the 200 vertices, not the
    // indices.
    std::vector<uint32_t> indices{0, 1, 2};
    m_Mesh = Object::Produce<Mesh>();
    m_Mesh->Reset();
    ASSERT_TRUE(m_Mesh->SetVertices(positions.data(), count));
    ASSERT_TRUE(m_Mesh->SetNormals(normals.data(), count));
    ASSERT_TRUE(m_Mesh->SetTangents(tangents.data(), count));
    ASSERT_TRUE(m_Mesh->SetIndices(indices.data(), 3, 0, kPrimitiveTriangles));
    m_Mesh->SetSkin(skin.data(), count);
    const Matrix4x4f bind[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    m_Mesh->SetBindPoses(bind, 4);
    m_Mesh->PrepareForRendering(false);
    // 12 bytes of position, 12 of normal and 16 of tangent. The buffer sizes and the ten floats a
    // vertex compared below rely on this layout.
    ASSERT_EQ(40u, m_Mesh->GetVertexData().GetStream(0).stride);
    Matrix4x4f matrices[4];
    for (Matrix4x4f& m : matrices)
        m.SetTRS(Vector3f(unit(random), unit(random), unit(random)),
                 EulerToQuaternion(Vector3f(unit(random) * 3, unit(random) * 3, unit(random) * 3)), Vector3f(1, 1.5f, 1));

    GfxDevice& device = CurrentGraphicsDevice();
    BeginBackBufferFrame(kSize, kSize);
    GetGraphicsCaps().hasGPUSkinning = true;
    GPUSkinPoseBuffer* poses = device.CreateGPUSkinPoseBuffer();
    ASSERT_NE(nullptr, poses);
    // The poses do not depend on the bone count, so one upload serves the three passes of the
    // loop.
    device.UpdateSkinPoseBuffer(poses, matrices, 4);
    const uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
    for (const int32_t bonesPerVertex : {1, 2, 4})
    {
        SCOPED_TRACE(bonesPerVertex);
        std::vector<uint8_t> cpu(40u * count);
        SkinDeformInfo* info = CreateSkinDeformInfo(4, 0);
        ASSERT_TRUE(FillSkinDeformInfo(*m_Mesh, *info, bonesPerVertex, cpu.data(), nullptr, 0));
        // Copies four matrices, the number CreateSkinDeformInfo was asked to make room for.
        std::memcpy(info->skinMatrices, matrices, sizeof(matrices));
        DeformSkinnedMesh(*info);
        ReleaseSkinDeformInfo(info);

        GfxBufferDesc desc;
        desc.size = 40u * count;
        desc.target = kGfxBufferTargetVertex;
        desc.mode = kGfxBufferModeGpuWritten;
        GfxBuffer* destination = device.CreateBuffer(desc, nullptr, 0);
        GPUSkinJob job;
        // The source is the mesh's unskinned vertex buffer, and the result goes to a separate
        // buffer, so each bone count starts from the same input.
        job.source = m_Mesh->GetRenderingData().GetVertexBuffer(0);
        job.boneWeights = m_Mesh->GetSkinningWeightsBuffer(bonesPerVertex);
        ASSERT_NE(nullptr, job.boneWeights);
        job.poses = poses;
        job.destination = destination;
        job.vertexCount = static_cast<int32_t>(count);
        job.bonesPerVertex = bonesPerVertex;
        job.channelMask = channels;
        device.SkinOnGPU(job);
        DataBufferGLES* data = GfxDeviceGLES::GetDataBuffer(destination);
        const float* gpu = static_cast<const float*>(data->Map(0, desc.size, GL_MAP_READ_BIT));
        ASSERT_NE(nullptr, gpu);
        float worst = 0;
        // 200 vertices of ten floats make 2000 values. The largest difference is kept, so a
        // failure reports how far apart the routines are.
        for (uint32_t i = 0; i < count * 10; ++i)
        {
            float expected;
            std::memcpy(&expected, cpu.data() + i * 4, 4);
            worst = std::max(worst, std::fabs(expected - gpu[i]));
        }
        // The mapping ends before the buffer is deleted, and gpu must not be read after this.
        data->Unmap();
        EXPECT_LT(worst, 1e-4f);
        device.DeleteBuffer(destination);
    }
    device.DeleteGPUSkinPoseBuffer(poses);
}
}  // namespace
