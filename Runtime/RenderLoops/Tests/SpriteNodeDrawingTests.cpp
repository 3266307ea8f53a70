// Sprite renderers' nodes drawn by the batch drawing on the recording device: two small sprites
// make one draw of the dynamic vertex buffer in world space with their colours and flips baked in,
// a sliced sprite draws its nine quads, and render data that is not one sub-mesh makes no node;
// the renderer hands its tiling to a 2D box collider installed in the 2D physics slot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/SpriteBoxTiling.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
class SpriteNodeDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({RendererTestClassEntry(213, "Sprite", 130, &Sprite::MakeRegistration),
                                  RendererTestClassEntry(212, "SpriteRenderer", 25, &SpriteRenderer::MakeRegistration)},
                                 true);
        SetGfxDevice(&m_Device);
        InstallSpriteNodeDrawCallbacks();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Sprite* sprite : m_Sprites)
        {
            sprite->MainThreadCleanup();
            Object::Delete(sprite);
        }
        RemoveSpriteNodeDrawCallbacks();
        SetGfxDevice(nullptr);
        StopObjectModel();
    }
    // A 32 x 32 pixel sprite at 32 pixels a unit, pivot in the middle, borders of 8 pixels.
    Sprite& MakeSprite()
    {
        Sprite* sprite = Object::Produce<Sprite>();
        sprite->Reset();
        sprite->SetRect(Rectf{0, 0, 32, 32});
        sprite->SetPixelsToUnits(32);
        sprite->SetPivot(Vector2f(0.5f, 0.5f));
        sprite->SetBorder(Vector4f(8, 8, 8, 8));
        m_Sprites.push_back(sprite);
        return *sprite;
    }
    SpriteRenderer& MakeRenderer(Sprite& sprite, const Vector3f& position)
    {
        GameObject* go = CreateGameObjectWithComponents("Sprite", {"Transform", "SpriteRenderer"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        SpriteRenderer& renderer = *go->QueryComponent<SpriteRenderer>();
        renderer.SetSprite(&sprite);
        return renderer;
    }
    // The nodes of the renderers, their transforms synchronised first.
    static void Prepare(const std::vector<SpriteRenderer*>& renderers, RenderNodeQueue& queue)
    {
        for (SpriteRenderer* renderer : renderers)
            RendererTransformSync::Get()->SyncRenderer(*renderer, GetRendererScene());
        VisibleRendererListFixture visible(renderers);
        RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
    }
    // The nodes of the renderers, then their batch drawn.
    void DrawAll(const std::vector<SpriteRenderer*>& renderers, RenderNodeQueue& queue)
    {
        Prepare(renderers, queue);
        std::vector<int32_t> indices, subMeshes;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            indices.push_back(static_cast<int32_t>(i));
            subMeshes.push_back(0);
        }
        if (indices.empty())
            return;
        const RenderNodeBatch batch{indices.data(), subMeshes.data(), static_cast<int32_t>(indices.size())};
        queue.GetNode(0).drawBatch(queue, batch, 0, 0);
    }
    static Vector3f Position(const SpyGfxDevice::ChunkDraw& draw, uint32_t vertex)
    {
        Vector3f p;
        std::memcpy(&p, draw.vertices.data() + draw.stride * vertex, 12);
        return p;
    }
    static uint32_t Color(const SpyGfxDevice::ChunkDraw& draw, uint32_t vertex)
    {
        uint32_t c;
        std::memcpy(&c, draw.vertices.data() + draw.stride * vertex + 12, 4);
        return c;
    }

    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_Objects;
    std::vector<Sprite*> m_Sprites;
};

TEST_F(SpriteNodeDrawingTest, TwoSmallSpritesOfOneTextureMakeOneDraw)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& left = MakeRenderer(sprite, Vector3f(-2, 0, 0));
    SpriteRenderer& right = MakeRenderer(sprite, Vector3f(2, 1, 0));
    right.SetColor(ColorRGBAf(1, 0, 0, 1));
    right.SetFlip(true, false);
    RenderNodeQueue queue;
    DrawAll({&left, &right}, queue);
    ASSERT_EQ(2u, queue.GetNodeCount());
    EXPECT_EQ(kRendererSprite, queue.GetNode(0).GetRendererType());
    ASSERT_EQ(1u, m_Device.GetChunkDraws().size());
    const SpyGfxDevice::ChunkDraw& draw = m_Device.GetChunkDraws()[0];
    EXPECT_EQ(8u, draw.vertexCount);
    EXPECT_EQ(12u, draw.indexCount);
    EXPECT_EQ(24u, draw.stride);
    // The quads' first corners (the sprite's lower left, -0.5 each way) in world space; the right
    // one mirrored in x and red.
    EXPECT_EQ(Vector3f(-2.5f, -0.5f, 0), Position(draw, 0));
    EXPECT_EQ(Vector3f(2.5f, 0.5f, 0), Position(draw, 4));
    EXPECT_EQ(0xFFFFFFFFu, Color(draw, 0));
    EXPECT_EQ(0xFF0000FFu, Color(draw, 4));
}

TEST_F(SpriteNodeDrawingTest, ASlicedSpriteDrawsItsNineQuads)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    renderer.SetDrawMode(SpriteTiling::kDrawSliced);
    renderer.SetSize(Vector2f(3, 2));
    const AABB bounds = renderer.GetSpriteBounds(SpriteTiling::kDrawSliced);
    EXPECT_EQ(Vector3f(1.5f, 1, 0.1f), bounds.GetExtent());
    RenderNodeQueue queue;
    DrawAll({&renderer}, queue);
    ASSERT_EQ(1u, m_Device.GetChunkDraws().size());
    const SpyGfxDevice::ChunkDraw& draw = m_Device.GetChunkDraws()[0];
    EXPECT_EQ(36u, draw.vertexCount);
    EXPECT_EQ(54u, draw.indexCount);
    // The corner quads keep the border's size (a quarter unit); the first starts at the pivot's
    // lower left.
    EXPECT_EQ(Vector3f(-1.5f, -1, 0), Position(draw, 0));
    EXPECT_EQ(Vector3f(-1.25f, -0.75f, 0), Position(draw, 2));
}

TEST_F(SpriteNodeDrawingTest, RenderDataOfTwoSubMeshesMakesNoNode)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    SpriteRenderData& rd = *renderer.GetRenderData();
    rd.GetWritableSharedMeshData().m_SubMeshes.resize_initialized(2, SubMesh());
    LogCapture log;
    RenderNodeQueue queue;
    DrawAll({&renderer}, queue);
    EXPECT_EQ(0u, queue.GetNodeCount());
    EXPECT_EQ(1u, log.CountOf("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."));
    EXPECT_TRUE(m_Device.GetChunkDraws().empty());
}
TEST_F(SpriteNodeDrawingTest, TheRendererTellsItsTilingKeepsItsWorldSizeAndSetsItsTexture)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    // The sprite's texture properties (no texture: id 0 and a zero texel size).
    const ShaderPropertySheet* block = renderer.GetPropertyBlock();
    ASSERT_NE(nullptr, block);
    const int32_t texture = block->FindProperty(ShaderPropertyName::Find("_MainTex"));
    ASSERT_GE(texture, 0);
    EXPECT_EQ(0u, block->GetTextureValue(texture).textureID);
    const int32_t texel = block->FindPropertyIndex(ShaderPropertyName::Find("_MainTex_TexelSize"), kShaderPropertyVector);
    ASSERT_GE(texel, 0);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), block->GetVector(texel));

    // Simple (one unit square) to sliced at 2 x 3 units: the scale keeps the world size.
    renderer.SetSize(Vector2f(2, 3));
    renderer.SetTiling(true, 0.75f);
    renderer.SetDrawMode(SpriteTiling::kDrawSliced);
    const Vector3f scale = static_cast<Transform*>(renderer.GetGameObject().GetTransform())->GetLocalScale();
    EXPECT_FLOAT_EQ(0.5f, scale.x);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, scale.y);
    EXPECT_FLOAT_EQ(1.0f, scale.z);
    // Setting the same mode again leaves the scale.
    renderer.SetDrawMode(SpriteTiling::kDrawSliced);
    EXPECT_EQ(scale, static_cast<Transform*>(renderer.GetGameObject().GetTransform())->GetLocalScale());

    SpriteTilingProperty expected;
    expected.border = Vector4f(0.25f, 0.25f, 0.25f, 0.25f);
    expected.pivot = Vector2f(0.5f, 0.5f);
    expected.spriteSize = Vector2f(1, 1);
    expected.size = Vector2f(2, 3);
    expected.drawMode = SpriteTiling::kDrawSliced;
    expected.adaptive = true;
    expected.adaptiveThreshold = 0.75f;
    SpriteTilingProperty told;
    renderer.GetTilingProperties(told);
    EXPECT_FALSE(SpriteTilingPropertiesDiffer(expected, told));
    // Without a sprite only the draw mode is told, every other byte zero.
    renderer.SetSprite(PPtr<Sprite>());
    renderer.GetTilingProperties(told);
    SpriteTilingProperty modeOnly;
    modeOnly.drawMode = SpriteTiling::kDrawSliced;
    EXPECT_EQ(0, std::memcmp(&modeOnly, &told, sizeof(told)));
}
}  // namespace

namespace
{
std::vector<const BaseRenderer*> RenderersOf(const RenderNodeQueue& queue)
{
    std::vector<const BaseRenderer*> out;
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
        out.push_back(queue.GetNode(i).renderer);
    return out;
}

TEST_F(SpriteNodeDrawingTest, NodeJobsDrawReadyRenderDataAndLeaveTheRestToTheMainThread)
{
    // Renderers of a sprite drawn before (its render data made and uploaded) alternate with
    // renderers of a fresh one: the jobs make the first kind's nodes, the main thread the rest
    // after them (it generates and uploads first).
    Sprite& drawn = MakeSprite();
    Sprite& fresh = MakeSprite();
    std::vector<SpriteRenderer*> renderers;
    std::vector<const BaseRenderer*> expected, later;
    for (int32_t i = 0; i < 8; ++i)
    {
        SpriteRenderer& r = MakeRenderer(i % 2 == 0 ? drawn : fresh, Vector3f(static_cast<float>(i), 0, 0));
        renderers.push_back(&r);
        (i % 2 == 0 ? expected : later).push_back(&r);
    }
    renderers[0]->GetRenderData()->UploadMesh();
    EXPECT_TRUE(renderers[0]->IsRenderDataReady());
    // Without shaders no material builds its sheet: the default one is marked built for the jobs.
    SharedMaterialData* material = Material::GetDefaultMaterial()->GetSharedMaterialData();
    material->m_PropertiesValid = true;
    material->Release();
    EXPECT_FALSE(renderers[1]->IsRenderDataReady());
    expected.insert(expected.end(), later.begin(), later.end());
    RenderNodeQueue queue;
    Prepare(renderers, queue);
    EXPECT_EQ(expected, RenderersOf(queue));
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        ASSERT_NE(nullptr, node.typeData);
        EXPECT_EQ(&CleanupSpriteNode, node.cleanup);
        EXPECT_NE(nullptr, static_cast<const SpriteNodeData*>(node.typeData)->renderingData);
    }
    EXPECT_TRUE(renderers[1]->IsRenderDataReady());
    queue.ReleaseNodes();
    Object::Delete(Material::GetDefaultMaterial());

    // A sliced renderer whose tiling job has not been waited for is not ready for a job.
    renderers[2]->SetDrawMode(SpriteTiling::kDrawSliced);
    EXPECT_FALSE(renderers[2]->IsRenderDataReady());
}

TEST_F(SpriteNodeDrawingTest, AnInstancedRunDrawsFromTheSpritesBuffersWithTheirColours)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& left = MakeRenderer(sprite, Vector3f(-2, 0, 0));
    SpriteRenderer& right = MakeRenderer(sprite, Vector3f(2, 0, 0));
    right.SetColor(ColorRGBAf(0, 1, 0, 0.5f));
    right.SetFlip(false, true);
    RenderNodeQueue queue;
    Prepare({&left, &right}, queue);
    ASSERT_EQ(2u, queue.GetNodeCount());

    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    std::vector<InstancedPropertyDeclaration> stages[6];
    stages[0] = {{names.objectToWorldArray, kShaderPropertyMatrix, 16},
                 {names.spriteColorArray, kShaderPropertyVector, 16},
                 {names.spriteFlipArray, kShaderPropertyVector, 16}};
    InstancingSetup setup;
    AnalyzeInstancingProperties(setup, stages, nullptr);
    const int32_t indices[2] = {0, 1}, subMeshes[2] = {0, 0};
    RenderNodeBatch batch{indices, subMeshes, 2};
    batch.instancing = &setup;
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    queue.GetNode(0).drawBatch(queue, batch, channels, 0);

    EXPECT_TRUE(m_Device.GetChunkDraws().empty());
    ASSERT_EQ(1u, m_Device.GetBufferDraws().size());
    const SpyGfxDevice::BufferDraw& draw = m_Device.GetBufferDraws()[0];
    EXPECT_EQ(2u, draw.ranges[0].instanceCount);
    EXPECT_EQ(6u, draw.ranges[0].indexCount);
    const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(queue.GetNode(0).typeData);
    EXPECT_EQ(data.renderingData->GetIndexBuffer(), draw.indexBuffer);
    const SpyGfxDevice::AppliedSheet& sheet = m_Device.GetAppliedSheets()[0];
    ASSERT_TRUE(sheet.shared);
    float colour[4], flip[4];
    std::memcpy(colour, sheet.values.at({names.spriteColorArray, kShaderPropertyVector}).second.data() + 16, 16);
    std::memcpy(flip, sheet.values.at({names.spriteFlipArray, kShaderPropertyVector}).second.data() + 16, 16);
    EXPECT_EQ(1.0f, colour[1]);
    EXPECT_EQ(0.5f, colour[3]);
    EXPECT_EQ(1.0f, flip[0]);
    EXPECT_EQ(-1.0f, flip[1]);
    EXPECT_EQ(1.0f, sheet.Float(names.spriteColorArray, kShaderPropertyVector, 0));

    // Without an instancing layout the run goes through the dynamic buffer: the first node's own
    // values (its sprite's texture), then the shader's colour and flip set neutral.
    batch.instancing = nullptr;
    const size_t sheetsBefore = m_Device.GetAppliedSheets().size();
    queue.GetNode(0).drawBatch(queue, batch, channels, 0);
    ASSERT_EQ(1u, m_Device.GetChunkDraws().size());
    ASSERT_EQ(sheetsBefore + 2, m_Device.GetAppliedSheets().size());
    const SpyGfxDevice::AppliedSheet& own = m_Device.GetAppliedSheets()[sheetsBefore];
    EXPECT_TRUE(own.shared);
    EXPECT_EQ(1u, own.values.count({ShaderPropertyName::Find("_MainTex_TexelSize"), kShaderPropertyVector}));
    const SpyGfxDevice::AppliedSheet& neutral = m_Device.GetAppliedSheets().back();
    EXPECT_FALSE(neutral.shared);
    const auto flipValue = neutral.values.at({ShaderPropertyName::Find("_Flip"), kShaderPropertyVector});
    float neutralFlip[4];
    std::memcpy(neutralFlip, flipValue.second.data(), 16);
    EXPECT_EQ((std::vector<float>{1, 1, 0, 0}), std::vector<float>(neutralFlip, neutralFlip + 4));
}

TEST_F(SpriteNodeDrawingTest, DrawStreamsAddADefaultStreamForAWantedNormal)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    SpriteRenderData& rd = *renderer.GetRenderData();
    SpriteNodeData data{nullptr, rd.AcquireReadOnlyMeshData(), Vector4f(), ColorRGBAf(1, 1, 1, 1), 0, 0};
    MeshBuffers buffers;
    // Not uploaded yet: nothing to draw from.
    EXPECT_FALSE(SetupSpriteDrawStreams(data, 1u << kVertexChannelPosition, buffers));
    EXPECT_EQ(nullptr, buffers.indexBuffer);
    rd.UploadMesh();
    data.renderingData = rd.AcquireRenderingData();
    const uint32_t position = 1u << kVertexChannelPosition, normal = 1u << kVertexChannelNormal;
    ASSERT_TRUE(SetupSpriteDrawStreams(data, position | (1u << kVertexChannelTexCoord0), buffers));
    EXPECT_EQ(1, buffers.streamCount);
    EXPECT_NE(nullptr, buffers.indexBuffer);
    ASSERT_TRUE(SetupSpriteDrawStreams(data, position | normal | (1u << kVertexChannelTexCoord0), buffers));
    EXPECT_EQ(2, buffers.streamCount);
    EXPECT_NE(nullptr, buffers.declaration);
    data.meshData->Release();
    m_Device.ReleaseSharedObjectNow(data.renderingData);
}
TEST_F(SpriteNodeDrawingTest, DirtyRenderDataOfItsOwnGeometryKeepsItsShape)
{
    // A sprite's stored triangle marked dirty (as after a change of texture settings) is not
    // replaced by the generated quad.
    Sprite& sprite = MakeSprite();
    SpriteRenderData& rd = sprite.GetRenderData();
    SharedMeshData& geometry = rd.GetWritableSharedMeshData();
    ResizeSpriteVertexData(geometry, 3);
    ResizeSpriteIndexData(geometry, 3);
    geometry.m_SubMeshes.resize_initialized(1, SubMesh());
    geometry.m_SubMeshes[0].indexCount = 3;
    geometry.m_SubMeshes[0].vertexCount = 3;
    rd.dirty = true;
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    ASSERT_EQ(&rd, renderer.GetRenderData());
    EXPECT_EQ(3u, rd.GetSharedMeshData()->m_VertexData.GetVertexCount());
    // No texture: the coordinates cannot be mapped, so a job does not take it as it is.
    EXPECT_TRUE(rd.dirty);
    EXPECT_FALSE(renderer.IsRenderDataReady());
}
TEST_F(SpriteNodeDrawingTest, APassWantingNormalsAndTangentsGetsConstantOnes)
{
    Sprite& sprite = MakeSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(1, 0, 0));
    RenderNodeQueue queue;
    Prepare({&renderer}, queue);
    ASSERT_EQ(1u, queue.GetNodeCount());
    const int32_t indices[1] = {0}, subMeshes[1] = {0};
    const RenderNodeBatch batch{indices, subMeshes, 1};
    const uint32_t base = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    struct Case
    {
        uint32_t extra;
        uint32_t stride, normalAt, tangentAt, colorAt;
    };
    const Case cases[] = {{0, 24, 0, 0, 12},
                          {1u << kVertexChannelNormal, 36, 12, 0, 24},
                          {(1u << kVertexChannelNormal) | (1u << kVertexChannelTangent), 52, 12, 36, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        const size_t before = m_Device.GetChunkDraws().size();
        queue.GetNode(0).drawBatch(queue, batch, base | c.extra, 0);
        ASSERT_EQ(before + 1, m_Device.GetChunkDraws().size());
        const SpyGfxDevice::ChunkDraw& draw = m_Device.GetChunkDraws().back();
        ASSERT_EQ(c.stride, draw.stride);
        EXPECT_EQ(Vector3f(0.5f, -0.5f, 0), Position(draw, 0));
        uint32_t color;
        std::memcpy(&color, draw.vertices.data() + c.colorAt, 4);
        EXPECT_EQ(0xFFFFFFFFu, color);
        if (c.normalAt != 0)
        {
            float normal[3];
            std::memcpy(normal, draw.vertices.data() + c.normalAt, sizeof(normal));
            EXPECT_EQ((std::vector<float>{0, 0, -1}), std::vector<float>(normal, normal + 3));
        }
        if (c.tangentAt != 0)
        {
            float tangent[4];
            std::memcpy(tangent, draw.vertices.data() + c.tangentAt, sizeof(tangent));
            EXPECT_EQ((std::vector<float>{1, 0, 0, -1}), std::vector<float>(tangent, tangent + 4));
        }
    }
}
}  // namespace

namespace
{
// A 2D physics module of one auto-tiling box collider as the collider side keeps it: its box is
// given at construction in the sprite's space; a tiling it already holds changes nothing.
class FakeBoxCollider2D final : public IPhysics2D
{
public:
    FakeBoxCollider2D(const Vector2f& min, const Vector2f& max) : m_Box{min, max} {}
    void SpriteTilingChanged(GameObject& gameObject, const SpriteTilingProperty& tiling) override
    {
        told.push_back(&gameObject);
        if (!SpriteTilingPropertiesDiffer(m_Kept, tiling))
            return;
        m_Kept = tiling;
        ++retiled;
        if (tiling.drawMode == SpriteTiling::kDrawSimple)
        {
            paths = {{m_Box[0], Vector2f(m_Box[0].x, m_Box[1].y), m_Box[1], Vector2f(m_Box[1].x, m_Box[0].y)}};
            return;
        }
        JobFence fence;
        ScheduleBoxTilingJob(fence, tiling, m_Box, paths, kBoxTilingTolerance);
        WaitForJobFence(fence);
    }
    GameObject* GetRayIntersection(const Ray&, float, uint32_t) override { return nullptr; }

    std::vector<GameObject*> told;
    int32_t retiled = 0;
    SpriteOutlinePaths paths;

private:
    Vector2f m_Box[2];
    SpriteTilingProperty m_Kept;
};

TEST_F(SpriteNodeDrawingTest, TheBoxColliderInThe2DPhysicsSlotFollowsTheRenderersTiling)
{
    CreateJobQueue(2);
    Sprite& sprite = MakeSprite();   // one unit square, borders of a quarter unit
    // A box inside the sprite's centre cell (half a unit across).
    FakeBoxCollider2D collider(Vector2f(-0.1f, -0.1f), Vector2f(0.1f, 0.1f));
    SetIPhysics2D(&collider);
    SpriteRenderer& renderer = MakeRenderer(sprite, Vector3f(0, 0, 0));
    ASSERT_FALSE(collider.told.empty());
    EXPECT_EQ(&renderer.GetGameObject(), collider.told.back());
    EXPECT_EQ(1, collider.retiled);
    ASSERT_EQ(1u, collider.paths.size());

    struct Step
    {
        const char* name;
        int32_t drawMode;
        Vector2f size;
        bool retiles;
        std::vector<std::vector<float>> rectangles;   // x0, y0, x1, y1 each
    };
    const Step steps[] = {
        // Sliced 2 x 2: the centre section stretches three times, and the box with it.
        {"sliced 2 x 2", SpriteTiling::kDrawSliced, {2, 2}, true, {{-0.3f, -0.3f, 0.3f, 0.3f}}},
        {"the same again", SpriteTiling::kDrawSliced, {2, 2}, false, {{-0.3f, -0.3f, 0.3f, 0.3f}}},
        // Tiled 2 x 1: the centre section is three tiles across and one up, the box in each.
        {"tiled 2 x 1", SpriteTiling::kDrawTiled, {2, 1}, true,
         {{-0.6f, -0.1f, -0.4f, 0.1f}, {-0.1f, -0.1f, 0.1f, 0.1f}, {0.4f, -0.1f, 0.6f, 0.1f}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        const int32_t before = collider.retiled;
        renderer.SetDrawMode(step.drawMode);
        renderer.SetSize(step.size);
        EXPECT_EQ(step.retiles, collider.retiled > before);
        ASSERT_EQ(step.rectangles.size(), collider.paths.size());
        for (size_t r = 0; r < step.rectangles.size(); ++r)
        {
            const std::vector<float>& e = step.rectangles[r];
            ASSERT_EQ(4u, collider.paths[r].size());
            EXPECT_NEAR(e[0], collider.paths[r][0].x, 1e-5f) << r;
            EXPECT_NEAR(e[1], collider.paths[r][0].y, 1e-5f) << r;
            EXPECT_NEAR(e[2], collider.paths[r][2].x, 1e-5f) << r;
            EXPECT_NEAR(e[3], collider.paths[r][2].y, 1e-5f) << r;
        }
    }
    // With the slot empty the renderer tells nobody.
    SetIPhysics2D(nullptr);
    const size_t told = collider.told.size();
    renderer.SetSize(Vector2f(3, 3));
    EXPECT_EQ(told, collider.told.size());
    // The renderer's last tiling job is still in flight: its objects go before the queue does.
    for (GameObject* go : m_Objects)
        DestroyGameObjectHierarchy(*go);
    m_Objects.clear();
    DestroyJobQueue();
}
}  // namespace
