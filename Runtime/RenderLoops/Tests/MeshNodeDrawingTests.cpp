// Mesh renderers' nodes drawing through the node batch context: a culled scene of cubes whose
// forward entries are handed to the context on the recording device, with the mesh nodes' draw
// callbacks the render loops' start-up installs. Nodes of different materials draw alone at
// their own matrices, nodes of one material merge into one dynamic batch when batching is on, and
// a second material slot draws its own sub-mesh range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopStages.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
constexpr uint32_t kPositionChannel = 1u << kVertexChannelPosition;
bool g_DynamicBatching = true;
// What the forward stage saw of the first opaque node.
struct SeenNode
{
    RenderNodeDrawOneCallback drawOne;
    RenderNodeDrawBatchCallback drawBatch;
    int32_t meshRendererID;
    int32_t instanceID;
};
SeenNode g_FirstNode{};

// The forward stage of these tests: the opaque entries through one node batch context, a pass
// recorded whenever the material changes (as the forward loop applies one).
void DrawForward(RenderLoopContext& context, RenderObjectList& list, CullResults&, const ForwardListFlags& flags)
{
    if (!flags.opaque)
        return;
    PassApplyContext passContext;
    NodeBatchContext batch(passContext, *context.renderNodes, g_DynamicBatching, false, false, CurrentGraphicsDevice());
    const SharedMaterialData* applied = nullptr;
    if (!list.empty())
    {
        const RenderNode& first = context.renderNodes->GetNode(list[0].nodeIndex);
        const MeshNodeData* data = static_cast<const MeshNodeData*>(first.typeData);
        g_FirstNode = SeenNode{first.drawOne, first.drawBatch, data != nullptr ? data->rendererInstanceID : 0, first.instanceID};
    }
    for (const RenderObjectEntry& entry : list)
    {
        const RenderNode& node = context.renderNodes->GetNode(entry.nodeIndex);
        const SharedMaterialData* material = node.materials[entry.materialIndex].sharedMaterialData;
        if (material != applied)
        {
            batch.Flush();
            AppliedPassInfo info;
            info.passWord = static_cast<int32_t>(kPositionChannel);
            info.batchFlags = node.batchFlags;
            batch.SetAppliedPass(info);
            applied = material;
        }
        batch.AddNode(RenderNodeReference{entry.nodeIndex, entry.subMeshIndex});
    }
    batch.Flush();
}

const RenderLoopStages kForwardOnly = {
    &DrawForward,
    [](RenderLoopContext&, RenderObjectList&, CullResults&, DeferredPathOutput&) {},
    [](RenderLoopContext&, RenderObjectList&, CullResults&, DeferredPathOutput&) {},
    [](Camera&) -> Material* { return nullptr; },
    [](Material*, Camera&) {},
    [](RenderLoopContext&, CullResults&) {},
    [](RenderLoopContext&, RenderObjectList&) {},
    [](RenderLoopContext&, RenderObjectList&, Shader*, ShaderTagID) {},
};

class MeshNodeDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({}, true, true);
        GetFixedSizeScreenManager().SetSize(64, 64);
        CreateJobQueue(2);
        SetIsWorldPlaying(true);
        MarkBuilt(Material::GetDefaultMaterial());
        m_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)();
        SetGfxDevice(m_Device);
        InstallCameraRenderLoopHooks();
        InstallMeshNodeDrawCallbacks();
        m_Mesh = MakeTwoPartCube();
        g_DynamicBatching = true;
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Mesh->MainThreadCleanup();
        Object::Delete(m_Mesh);
        for (Material* material : m_Materials)
            Object::Delete(material);
        Object::Delete(Material::GetDefaultMaterial());
        RemoveMeshNodeDrawCallbacks();
        RemoveCameraRenderLoopHooks();
        SetGfxDevice(nullptr);
        VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        SetIsWorldPlaying(false);
        DestroyJobQueue();
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    static void MarkBuilt(Material* material)
    {
        SharedMaterialData* data = material->GetSharedMaterialData();
        data->m_PropertiesValid = true;
        data->Release();
    }
    // A unit cube of eight corners: sub-mesh 0 the front face (6 indices), sub-mesh 1 the back face.
    static Mesh* MakeTwoPartCube()
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        mesh->Reset();
        Vector3f corners[8];
        for (int32_t c = 0; c < 8; ++c)
            corners[c] = Vector3f((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
        EXPECT_TRUE(mesh->SetVertices(corners, 8));
        mesh->SetSubMeshCount(2);
        const uint32_t front[6] = {0, 2, 1, 1, 2, 3}, back[6] = {4, 5, 6, 5, 7, 6};
        EXPECT_TRUE(mesh->SetIndices(front, 6, 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetIndices(back, 6, 1, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        return mesh;
    }
    Material* MakeMaterial()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        MarkBuilt(material);
        m_Materials.push_back(material);
        return material;
    }
    void MakeCube(const Vector3f& position, std::initializer_list<Material*> materials)
    {
        GameObject* go = CreateGameObjectWithComponents("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(static_cast<int32_t>(materials.size()));
        int32_t slot = 0;
        for (Material* material : materials)
            renderer.SetMaterial(PPtr<Material>(material), slot++);
    }
    void Render()
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
        m_Objects.push_back(go);
        Camera& camera = *go->QueryComponent<Camera>();
        CullResults results;
        camera.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        CameraRenderLoop& loop = *camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), loop);
        loop.context->stages = &kForwardOnly;
        m_Device->ClearDraws();
        RunCameraRenderLoop(loop, kRenderingPathForward, results, nullptr, false);
        ReleaseRenderLoopContext(loop);
    }
    // The x of each single draw's world matrix, with its first index byte and index count.
    std::vector<std::string> SingleDraws() const
    {
        std::vector<std::string> out;
        for (const SpyGfxDevice::BufferDraw& draw : m_Device->GetBufferDraws())
        {
            std::string text = "x " + std::to_string(static_cast<int>(draw.world[12]));
            for (const DrawBuffersRange& range : draw.ranges)
                text += " @" + std::to_string(range.firstIndexByte) + "+" + std::to_string(range.indexCount);
            out.push_back(text);
        }
        return out;
    }

    SpyGfxDevice* m_Device = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Material*> m_Materials;
};

TEST_F(MeshNodeDrawingTest, TheStartupInstallsTheMeshNodesDrawCallbacks)
{
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial()});
    const int32_t rendererID = m_Objects.back()->QueryComponent<MeshRenderer>()->GetInstanceID();
    g_FirstNode = SeenNode{};
    Render();
    EXPECT_EQ(g_FirstNode.drawOne, &MeshNode::Draw);
    EXPECT_EQ(g_FirstNode.drawBatch, &MeshNode::DrawBatched);
    EXPECT_EQ(g_FirstNode.meshRendererID, rendererID);   // the node's type data is its MeshNodeData
    EXPECT_EQ(g_FirstNode.instanceID, rendererID);
}

TEST_F(MeshNodeDrawingTest, DifferentMaterialsDrawOneNodeEachAtItsOwnMatrix)
{
    MakeCube(Vector3f(1, 0, 5), {MakeMaterial()});
    MakeCube(Vector3f(2, 0, 6), {MakeMaterial()});
    MakeCube(Vector3f(3, 0, 7), {MakeMaterial()});
    Render();
    std::vector<std::string> draws = SingleDraws();
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(draws, (std::vector<std::string>{"x 1 @0+6", "x 2 @0+6", "x 3 @0+6"}));
    EXPECT_TRUE(m_Device->GetChunkDraws().empty());
}

TEST_F(MeshNodeDrawingTest, OneMaterialMergesIntoADynamicBatchWhenBatchingIsOn)
{
    Material* shared = MakeMaterial();
    for (int32_t i = 1; i <= 3; ++i)
        MakeCube(Vector3f(static_cast<float>(i), 0, 20), {shared});
    for (const bool batching : {true, false})
    {
        g_DynamicBatching = batching;
        Render();
        if (!batching)
        {
            // Still one run, each node drawn alone through its single callback.
            std::vector<std::string> draws = SingleDraws();
            std::sort(draws.begin(), draws.end());
            EXPECT_EQ(draws, (std::vector<std::string>{"x 1 @0+6", "x 2 @0+6", "x 3 @0+6"}));
            EXPECT_TRUE(m_Device->GetChunkDraws().empty());
            continue;
        }
        EXPECT_TRUE(m_Device->GetBufferDraws().empty());
        ASSERT_EQ(1u, m_Device->GetChunkDraws().size());
        const SpyGfxDevice::ChunkDraw& chunk = m_Device->GetChunkDraws()[0];
        EXPECT_EQ(12u, chunk.vertexCount);   // the four corners each front face uses
        EXPECT_EQ(18u, chunk.indexCount);    // each cube's front face
        EXPECT_EQ(12u, chunk.stride);
        EXPECT_NE(nullptr, chunk.declaration);   // the mesh's own layout describes the batch
        EXPECT_EQ(0.0f, chunk.world[12]);   // the batch is drawn in world space
        // The corners were moved by their nodes' matrices: every batched mesh's first corner.
        std::vector<float> xs;
        for (int32_t m = 0; m < 3; ++m)
        {
            float x;
            std::memcpy(&x, chunk.vertices.data() + static_cast<size_t>(m) * 4 * 12, 4);
            xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{0.5f, 1.5f, 2.5f}));
        // Each mesh's indices follow the ones before it.
        EXPECT_EQ(4u, static_cast<uint32_t>(chunk.indices[6] - chunk.indices[0]));
    }
}

TEST_F(MeshNodeDrawingTest, ASecondMaterialSlotDrawsTheSecondSubMesh)
{
    MakeCube(Vector3f(1, 0, 5), {MakeMaterial(), MakeMaterial()});
    Render();
    std::vector<std::string> draws = SingleDraws();
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(draws, (std::vector<std::string>{"x 1 @0+6", "x 1 @12+6"}));
}
}  // namespace
