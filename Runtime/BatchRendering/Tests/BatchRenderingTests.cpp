/*
 * Checks batched, instanced and immediate drawing by running it on a recording device and
 * comparing the recorded draws, ranges, property sheets and log messages with values worked out by
 * hand. A global environment starts the object model and installs its own recording device as the
 * current one. Some tests pass in a fresh local device; others share the environment's, so they
 * clear its records before drawing and put back the global state they change. TestMesh builds
 * meshes with predictable positions and indices, and NodeRun wraps them as the queue nodes and
 * index arrays that a batch callback receives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "Runtime/Camera/ProceduralDrawing.h"
#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/BatchRendering/MeshBatchDrawing.h"
#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"

namespace
{
// The object model with meshes, on a recording device that holds the meshes' buffers.
class MeshObjects : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Device = std::make_unique<SpyGfxDevice>();
        // StartMeshObjectModel with the shader class too: a script's SetPass record names a shader.
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), Mesh::MakeRegistration(43));
        RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(m_Device.get());
    }
    void TearDown() override
    {
        // The object model is stopped while the device still exists; the device is destroyed after
        // it.
        StopMeshObjectModel();
        m_Device.reset();
    }

private:
    std::unique_ptr<SpyGfxDevice> m_Device;
};
// GoogleTest takes ownership of the environment and deletes it. The static variable is there so
// that the registration runs during static initialisation, before the tests start.
const ::testing::Environment* const s_MeshObjects = ::testing::AddGlobalTestEnvironment(new MeshObjects);

// A mesh of vertexCount positions (x of vertex i is 3i) with subMeshCount triangle-list sub-meshes
// of indexCount indices each, one after the other, each over all the vertices (indices i modulo
// the vertex count, the last one the last vertex when there are more vertices than indices); without CPU data its vertices and indices are
// dropped once uploaded. The nodes' MeshNodeData hold references on its records.
struct TestMesh
{
    Mesh* mesh = nullptr;

    TestMesh(uint32_t vertexCount, uint32_t indexCount, bool cpuData = true, int32_t subMeshCount = 1)
    {
        mesh = Object::Produce<Mesh>();
        mesh->Reset();
        std::vector<Vector3f> positions(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            positions[v] = Vector3f(static_cast<float>(3 * v), static_cast<float>(3 * v + 1), static_cast<float>(3 * v + 2));
        EXPECT_TRUE(mesh->SetVertices(positions.data(), vertexCount));
        mesh->SetSubMeshCount(subMeshCount);
        std::vector<uint32_t> indices(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i)
            indices[i] = i % vertexCount;
        // Without this, the modulo would leave the last vertices unused: 301 vertices and 6
        // indices give 0 to 5, so the last index is changed to 300 and the sub-mesh spans the
        // whole mesh. The test for a nonzero count protects back() on the empty vector of a mesh
        // without indices.
        if (vertexCount > indexCount && indexCount > 0)
            indices.back() = vertexCount - 1;
        for (int32_t s = 0; s < subMeshCount; ++s)
            EXPECT_TRUE(mesh->SetIndices(indices.data(), indexCount, s, kPrimitiveTriangles));
        if (!cpuData)
            mesh->SetIsReadable(false);
        mesh->PrepareForRendering(!cpuData);
    }
    ~TestMesh()
    {
        // The mesh's own clean-up comes before the object is deleted, as the pointer is invalid
        // afterwards.
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
    const SharedMeshData& Data() const { return mesh->GetSharedMeshData(); }
};

// Counts the nodes that were drawn through their own callback. It is shared by the whole program,
// so a test sets it to 0 before the draw it measures.
int s_OwnDraws = 0;
void CountOwnDraw(RenderNodeQueue&, uint32_t, uint32_t, uint32_t)
{
    ++s_OwnDraws;
}

void ReleaseMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // typeData is dereferenced without a check, so a test that sets it to null must put it back
    // before the queue cleans up its nodes.
    static_cast<MeshNodeData*>(queue.GetNode(nodeIndex).typeData)->Release();
}

// Nodes in a queue as the node batch context hands them over: node indices and sub-meshes.
class NodeRun
{
public:
    // A destructor's body runs before its members are destroyed, so the queue's own release
    // already sees null blocks and leaves the tests' sheets alone.
    ~NodeRun()
    {
        // The property blocks are the tests' own.
        for (size_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            m_Queue.GetNode(i).propertyBlock = nullptr;
    }
    RenderNode& Add(const TestMesh& mesh, float x = 0.0f, int32_t subMesh = 0)
    {
        // Nodes keep pointers to these records. A deque leaves its elements where they are when it
        // grows at the end; a vector could move them and leave the earlier nodes' typeData
        // dangling.
        m_Data.emplace_back();
        m_Data.back().Fill(*mesh.mesh, nullptr, 0);
        RenderNode& node = m_Queue.AppendNode();
        ResetRenderNode(node);
        node.typeData = &m_Data.back();
        node.cleanup = &ReleaseMeshNode;
        // Element 12 is the x of the translation, so each node can be told apart by where its
        // vertices or its matrix end up.
        node.worldMatrix[12] = x;
        node.drawOne = &CountOwnDraw;
        node.batchFlags = kRenderNodeDynamicBatching;
        // The id is the entry number within the run, starting at 0, which lets a test look up
        // values for one particular node.
        node.instanceID = static_cast<int32_t>(m_Indices.size());
        m_Indices.push_back(static_cast<int32_t>(m_Queue.GetNodeCount() - 1));
        m_SubMeshes.push_back(subMesh);
        return node;
    }
    // Another entry of a node already added, drawing the given sub-mesh.
    void Repeat(int32_t entry, int32_t subMesh)
    {
        // The new entry refers to the same node index, so one node appears in the run several
        // times with a different sub-mesh each time.
        m_Indices.push_back(m_Indices[static_cast<size_t>(entry)]);
        m_SubMeshes.push_back(subMesh);
    }
    RenderNode& Node(size_t entry) { return m_Queue.GetNode(static_cast<size_t>(m_Indices[entry])); }
    MeshBatchRun Run()
    {
        // The run points into the vectors, which may move when they grow, so it has to be taken
        // after the last Add or Repeat and used while this object lives.
        MeshBatchRun run;
        run.queue = &m_Queue;
        run.nodeIndices = m_Indices.data();
        run.subMeshIndices = m_SubMeshes.data();
        run.count = static_cast<int32_t>(m_Indices.size());
        run.channelMask = 1;
        return run;
    }

private:
    std::deque<MeshNodeData> m_Data;   // outlives the queue, whose release gives their references back
    RenderNodeQueue m_Queue;
    std::vector<int32_t> m_Indices;
    std::vector<int32_t> m_SubMeshes;
};

// Builds a setup whose two matrix arrays hold maximum elements each, with the extra properties
// declared in a second stage. An extra array shorter than maximum would lower the limit further.
InstancingSetup SetupWithMaximum(int32_t maximum, const std::vector<InstancedPropertyDeclaration>& extra = {})
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    std::vector<InstancedPropertyDeclaration> stages[6];
    stages[0] = {{names.objectToWorldArray, kShaderPropertyMatrix, maximum},
                 {names.worldToObjectArray, kShaderPropertyMatrix, maximum}};
    stages[1] = extra;
    InstancingSetup setup;
    AnalyzeInstancingProperties(setup, stages, nullptr);
    return setup;
}

std::vector<uint32_t> InstanceCounts(const SpyGfxDevice& device)
{
    std::vector<uint32_t> counts;
    // Takes the first range of each draw, in the order the draws were made.
    for (const auto& draw : device.GetBufferDraws())
        counts.push_back(draw.ranges[0].instanceCount);
    return counts;
}

std::vector<float> BaseInstanceIDs(const SpyGfxDevice& device)
{
    std::vector<float> ids;
    for (const auto& sheet : device.GetAppliedSheets())
    {
        // The base instance id travels in sheets the device copied, one for each draw, while the
        // instanced arrays travel in shared sheets, so the shared ones are skipped here.
        if (!sheet.shared)
            ids.push_back(sheet.Float(GetInstancingPropertyNames().baseInstanceID, kShaderPropertyFloat));
    }
    return ids;
}

// The sprite values of the sprite test, by node instance id.
std::map<int32_t, SpriteInstanceValues> s_SpriteValues;
SpriteInstanceValues QuerySpriteValues(const RenderNode& node)
{
    // A node without an entry gets the default values, which gives the sprite test a plain node to
    // set beside the tinted one.
    const auto it = s_SpriteValues.find(node.instanceID);
    return it != s_SpriteValues.end() ? it->second : SpriteInstanceValues{};
}
}  // namespace

TEST(GpuInstancing, SheetsAndDrawsFollowTheMaximumAndTheMeshes)
{
    const TestMesh a(4, 6), b(8, 12);
    struct Case
    {
        std::vector<const TestMesh*> meshes;
        int32_t maximum;
        size_t sheets;
        std::vector<uint32_t> instances;
        std::vector<float> baseIDs;
    };
    // A sheet holds up to the maximum, and a change of mesh starts another draw within it. Five
    // nodes at 2 a sheet fill three sheets with 2, 2 and 1. For a, a, b one sheet is enough, but b
    // is a second draw that starts at slot 2, hence 2.5. For a, b, b, a at 3 a sheet, the first
    // holds a, b, b as draws of 1 and 2, and the last a opens a second sheet at slot 0.
    const Case cases[] = {
        {{&a, &a, &a, &a, &a}, 2, 3, {2, 2, 1}, {0.5f, 0.5f, 0.5f}},
        {{&a, &a, &b}, 8, 1, {2, 1}, {0.5f, 2.5f}},
        {{&a, &b, &b, &a}, 3, 2, {1, 2, 1}, {0.5f, 1.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device;
        NodeRun nodes;
        for (size_t i = 0; i < c.meshes.size(); ++i)
            nodes.Add(*c.meshes[i], static_cast<float>(i));
        const InstancingSetup setup = SetupWithMaximum(c.maximum);
        MeshBatchRun run = nodes.Run();
        run.instancing = &setup;
        RenderMultipleMeshes(device, run);
        size_t sheets = 0;
        // Adds up the shared sheets, which are the ones that carry the instanced arrays.
        for (const auto& sheet : device.GetAppliedSheets())
            sheets += sheet.shared ? 1 : 0;
        EXPECT_EQ(c.sheets, sheets) << c.maximum;
        EXPECT_EQ(c.instances, InstanceCounts(device)) << c.maximum;
        EXPECT_EQ(c.baseIDs, BaseInstanceIDs(device)) << c.maximum;
    }
}

TEST(GpuInstancing, ARunOfFiftyNodesCarriesEachNodesMatricesAndValues)
{
    const TestMesh mesh(4, 6);
    const int32_t colorID = ShaderPropertyName::Find("_InstanceColor");
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    // The colour and fade arrays have room for 40 and 30, but the matrix arrays hold 20, so the
    // limit is 20 and fifty nodes split into 20, 20 and 10.
    const InstancingSetup setup =
        SetupWithMaximum(20, {{colorID, kShaderPropertyVector, 40}, {names.lodFadeArray, kShaderPropertyVector, 30}});
    EXPECT_EQ(20, setup.maxInstances);
    ShaderPropertySheet red;
    red.SetVector(colorID, Vector4f(1, 0, 0, 1));
    // The block holds nothing but a property that the setup instances, so its value can go into
    // the array instead of breaking the draw.
    EXPECT_TRUE(CanUsePropertyBlockForInstancing(setup, red));

    NodeRun nodes;
    for (int i = 0; i < 50; ++i)
    {
        RenderNode& node = nodes.Add(mesh, static_cast<float>(i));
        node.lodFade = i == 3 ? -0.25f : 0.5f + 0.01f * static_cast<float>(i % 5);
        // Nodes 7, 17, 27, 37 and 47 carry the red block, so a value written to the wrong slot or
        // sheet shows up as a mismatch.
        if (i % 10 == 7)
            node.propertyBlock = &red;
    }
    SpyGfxDevice device;
    RenderInstancedNodes(device, setup, nodes.Run());
    EXPECT_EQ((std::vector<uint32_t>{20, 20, 10}), InstanceCounts(device));
    std::vector<const SpyGfxDevice::AppliedSheet*> sheets;
    for (const auto& sheet : device.GetAppliedSheets())
    {
        if (sheet.shared)
            sheets.push_back(&sheet);
    }
    // An assertion that stops the test, because the loop below indexes sheets 0 to 2.
    ASSERT_EQ(3u, sheets.size());
    for (int i = 0; i < 50; ++i)
    {
        // Node 37, for example, is in sheet 1 at slot 17.
        const SpyGfxDevice::AppliedSheet& sheet = *sheets[i / 20];
        const int32_t instance = i % 20;
        // Element 12 of the object-to-world matrix is the node's x; of its inverse, -x.
        const auto& matrices = sheet.values.at({names.objectToWorldArray, kShaderPropertyMatrix}).second;
        // A matrix takes 64 bytes and a vector 16. The x of node 37 is therefore at byte 17 * 64 +
        // 48 = 1136 of the matrix array, and its colour starts at byte 272 of the colour array.
        float x, inverseX, red0, fade;
        std::memcpy(&x, matrices.data() + instance * 64 + 12 * 4, 4);
        std::memcpy(&inverseX, sheet.values.at({names.worldToObjectArray, kShaderPropertyMatrix}).second.data() + instance * 64 + 12 * 4, 4);
        std::memcpy(&red0, sheet.values.at({colorID, kShaderPropertyVector}).second.data() + instance * 16, 4);
        std::memcpy(&fade, sheet.values.at({names.lodFadeArray, kShaderPropertyVector}).second.data() + instance * 16, 4);
        EXPECT_EQ(static_cast<float>(i), x) << i;
        // For node 0 the expected value is -0.0f, which compares equal to 0.
        EXPECT_EQ(-static_cast<float>(i), inverseX) << i;
        EXPECT_EQ(i % 10 == 7 ? 1.0f : 0.0f, red0) << i;
        // The fade is expected rounded down to sixteenths: 0.50 to 0.54 times 16 is 8 to 8.64,
        // which floors to 8 and gives 0.5. Node 3's fade of -0.25 is expected as 0.25, without its
        // sign.
        const float expectedFade = i == 3 ? 0.25f : std::floor((0.5f + 0.01f * static_cast<float>(i % 5)) * 16.0f) * 0.0625f;
        EXPECT_EQ(expectedFade, fade) << i;
    }
}

TEST(GpuInstancing, TheShortestInstancedArrayLimitsTheDraw)
{
    std::vector<InstancedPropertyDeclaration> stages[6];
    const int32_t a = ShaderPropertyName::Find("_A"), b = ShaderPropertyName::Find("_B");
    // _A has 500 elements in both stages and _B has 250, so the limit is 250. The second _A is a
    // repeat, which leaves two properties.
    stages[0] = {{a, kShaderPropertyVector, 500}, {b, kShaderPropertyFloat, 250}};
    stages[1] = {{a, kShaderPropertyVector, 500}};
    InstancingSetup setup;
    AnalyzeInstancingProperties(setup, stages, nullptr);
    EXPECT_EQ(250, setup.maxInstances);
    EXPECT_EQ(2u, setup.properties.size());   // repeats removed
    ShaderPropertySheet block;
    block.SetFloat(ShaderPropertyName::Find("_NotInstanced"), 1.0f);
    // One property that the setup does not instance is enough to rule the block out.
    EXPECT_FALSE(CanUsePropertyBlockForInstancing(setup, block));
}

TEST(MeshBatchDrawing, DynamicBatchingLimitsAndChannelGaps)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t channelMask;
        bool cpuData;
        bool batchable;
    };
    // The rows sit on both sides of each limit. 301 vertices is one too many. 300 vertices with
    // the four channels of 0x0F make 1200 attributes, over 900, while the three of 0x07 make
    // exactly 900 and pass. A mesh without CPU data is refused whatever its size, and 10 vertices
    // with eight channels make just 80.
    const Case cases[] = {
        {301, 1, true, false}, {300, 0x0F, true, false}, {300, 0x07, true, true},
        {300, 1, false, false}, {10, 0xFF, true, true},
    };
    for (const Case& c : cases)
    {
        const TestMesh mesh(c.vertices, 3, c.cpuData);
        EXPECT_EQ(c.batchable, CanDynamicBatchMesh(mesh.Data(), c.channelMask, c.vertices))
            << c.vertices << " " << c.channelMask;
    }
    const uint32_t tex0 = 1u << kVertexChannelTexCoord0, tex1 = 1u << kVertexChannelTexCoord1,
                   tex2 = 1u << kVertexChannelTexCoord2;
    // Texture coordinates 0 and 2 are set, so 1 is filled in between them; bit 0 is carried
    // through as it was.
    EXPECT_EQ(1u | tex0 | tex1 | tex2, FillTexCoordChannelGaps(1u | tex0 | tex2));
    EXPECT_EQ(3u, FillTexCoordChannelGaps(3u));
}

TEST(MeshBatchDrawing, SmallMeshesAreBatchedLargeOnesAndLoneOnesDrawnAlone)
{
    const TestMesh small(4, 6), large(301, 6);
    struct Case
    {
        std::vector<const TestMesh*> meshes;
        int ownDraws;
        size_t chunkDraws;
    };
    // A batch needs at least two neighbouring nodes that qualify. In small, large, small each
    // small mesh is left in a run of one, so all three draw themselves; in small, small, large the
    // first two share a chunk and the large one draws itself.
    const Case cases[] = {
        {std::vector<const TestMesh*>(100, &small), 0, 1},
        {{&small}, 1, 0},                       // a run of one batchable node
        {{&small, &large, &small}, 3, 0},       // the large mesh breaks the run
        {{&small, &small, &large}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device;
        NodeRun nodes;
        for (size_t i = 0; i < c.meshes.size(); ++i)
            nodes.Add(*c.meshes[i], static_cast<float>(i * 10));
        // Reset for each case, since the counter is shared.
        s_OwnDraws = 0;
        RenderMultipleMeshes(device, nodes.Run());
        EXPECT_EQ(c.ownDraws, s_OwnDraws) << c.meshes.size();
        // This stops the test on a wrong count, because the checks below read the first chunk
        // draw.
        ASSERT_EQ(c.chunkDraws, device.GetChunkDraws().size()) << c.meshes.size();
        if (c.meshes.size() == 100)
        {
            const auto& draw = device.GetChunkDraws()[0];
            // A hundred meshes of 4 vertices and 6 indices make 400 and 600.
            EXPECT_EQ(400u, draw.vertexCount);
            EXPECT_EQ(600u, draw.indexCount);
            // Index 599 is the sixth of mesh 99. Its own value is 5 % 4 = 1, and 99 meshes of 4
            // vertices precede it, so 397 is expected.
            EXPECT_EQ(4u * 99u + 1u, draw.indices[599]);   // the last mesh's indices 0 1 2 3 0 1, moved
            EXPECT_EQ(4u, draw.indices[6]);
            float x;
            // Each vertex takes 12 bytes here, and mesh 42 starts at vertex 168, which is byte
            // 2016. The vertex's own x is 0, so what is read is the node's shift of 42 * 10.
            std::memcpy(&x, draw.vertices.data() + (4 * 42) * 12, 4);
            EXPECT_EQ(420.0f, x);   // mesh 42's first vertex moved by its node's transform
        }
    }
}

TEST(MeshBatchDrawing, MeshNodesOfARunDrawTheirOwnSubMeshesInRunOrder)
{
    // The mesh renderers' callback is done by the run itself: one DrawBuffers call a node on the
    // current device, its sub-mesh index clamped; a node without a mesh record draws nothing.
    const TestMesh mesh(8, 6, true, 3);
    // MeshNode::Draw draws on the current device, so the run is given that same device and the
    // draws land in one record whichever path makes them.
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    NodeRun nodes;
    for (const int32_t subMesh : {1, 7, 0})
        nodes.Add(mesh, 0.0f, subMesh).drawOne = &MeshNode::Draw;
    RenderNode& bare = nodes.Add(mesh, 0.0f, 0);
    bare.drawOne = &MeshNode::Draw;
    void* const data = bare.typeData;
    // Taken away for the draw and put back afterwards, since ReleaseMeshNode dereferences it when
    // the queue lets the node go.
    bare.typeData = nullptr;
    device.ClearDraws();
    MeshBatchRun run = nodes.Run();
    // These small readable meshes could otherwise be joined into one dynamic batch, and there
    // would be no separate draws to compare.
    run.dynamicBatchingAllowed = false;
    RenderMultipleMeshes(device, run);
    bare.typeData = data;
    ASSERT_EQ(3u, device.GetBufferDraws().size());
    // The nodes ask for sub-meshes 1, 7 and 0. Index 7 is clamped to 2, and sub-mesh 0 starts at
    // byte 0.
    const uint32_t firstBytes[3] = {mesh.mesh->GetSubMesh(1).firstByte, mesh.mesh->GetSubMesh(2).firstByte, 0};
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(1u, device.GetBufferDraws()[i].ranges.size());
        EXPECT_EQ(firstBytes[i], device.GetBufferDraws()[i].ranges[0].firstIndexByte) << i;
        EXPECT_EQ(6u, device.GetBufferDraws()[i].ranges[0].indexCount) << i;
    }
}

TEST(MeshBatchDrawing, TouchingStaticBatchRangesMergeIntoOneDraw)
{
    // Dropping the CPU data keeps this mesh out of dynamic batching, so the result comes from the
    // static path.
    const TestMesh mesh(8, 6, false, 3);
    struct Case
    {
        std::vector<int32_t> subMeshes;
        std::vector<uint32_t> rangeIndexCounts;
    };
    // Each sub-mesh has 6 indices, placed one after the other, so three that touch make one range
    // of 18. With sub-mesh 1 left out, two ranges of 6 remain, still within a single DrawBuffers
    // call.
    const Case cases[] = {
        {{0, 1, 2}, {18}},
        {{0, 2}, {6, 6}},   // a gap between the ranges
        {{0, 1, 7}, {18}},  // sub-mesh indices are clamped to the last one
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device;
        NodeRun run;
        RenderNode& node = run.Add(mesh, 0.0f, c.subMeshes[0]);
        node.staticBatchSubMeshCount = 3;
        node.typeWord = 5;
        // Starts at 1 because Add has already placed the first entry.
        for (size_t s = 1; s < c.subMeshes.size(); ++s)
            run.Repeat(0, c.subMeshes[s]);
        RenderMultipleMeshes(device, run.Run());
        ASSERT_EQ(1u, device.GetBufferDraws().size());
        std::vector<uint32_t> counts;
        for (const DrawBuffersRange& range : device.GetBufferDraws()[0].ranges)
            counts.push_back(range.indexCount);
        EXPECT_EQ(c.rangeIndexCounts, counts);
    }
}

TEST(GpuInstancing, SpritesCarryTheirColourAndFlip)
{
    const TestMesh quad(4, 6);
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    const InstancingSetup setup = SetupWithMaximum(
        8, {{names.spriteColorArray, kShaderPropertyVector, 8}, {names.spriteFlipArray, kShaderPropertyVector, 8}});
    EXPECT_TRUE(setup.spriteColor);
    EXPECT_TRUE(setup.spriteFlip);
    NodeRun nodes;
    nodes.Add(quad);
    const int32_t second = nodes.Add(quad).instanceID;
    // The second quad is tinted and flipped in x but not in y. The first has no entry in the map
    // and keeps the defaults.
    s_SpriteValues[second] = SpriteInstanceValues{ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 1, 0};
    SpyGfxDevice device;
    RenderInstancedSprites(device, setup, nodes.Run(), &QuerySpriteValues);
    ASSERT_EQ((std::vector<uint32_t>{2}), InstanceCounts(device));
    const SpyGfxDevice::AppliedSheet& sheet = device.GetAppliedSheets()[0];
    EXPECT_EQ(1.0f, sheet.Float(names.spriteColorArray, kShaderPropertyVector, 0));
    float colour[4], flip[4];
    // Vectors take 16 bytes each, so byte 16 is where the second instance starts.
    std::memcpy(colour, sheet.values.at({names.spriteColorArray, kShaderPropertyVector}).second.data() + 16, 16);
    std::memcpy(flip, sheet.values.at({names.spriteFlipArray, kShaderPropertyVector}).second.data() + 16, 16);
    EXPECT_EQ(0.25f, colour[1]);
    // A flip is passed as a sign: flipX of 1 becomes -1, and flipY of 0 becomes 1.
    EXPECT_EQ(-1.0f, flip[0]);
    EXPECT_EQ(1.0f, flip[1]);
}

TEST(MeshDrawing, AMeshDrawnNowTakesItsSubMeshRangeWithTheIndexClampedToTheLast)
{
    const TestMesh mesh(8, 6, true, 3);
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    const uint32_t last = mesh.mesh->GetSubMesh(2).firstByte;
    struct Case
    {
        int32_t subMesh;
        uint32_t firstIndexByte;
    };
    // The indices 7 and -1 are both out of range, one on each side, and both must give the last
    // sub-mesh.
    for (const Case& c : {Case{0, 0}, Case{1, mesh.mesh->GetSubMesh(1).firstByte}, Case{7, last}, Case{-1, last}})
    {
        // The current device is shared with other tests and cases, so its record is emptied before
        // each draw.
        device.ClearDraws();
        EXPECT_TRUE(DrawMeshSubsetWithChannels(1u << kVertexChannelPosition, *mesh.mesh, c.subMesh, nullptr));
        ASSERT_EQ(1u, device.GetBufferDraws().size()) << c.subMesh;
        ASSERT_EQ(1u, device.GetBufferDraws()[0].ranges.size());
        EXPECT_EQ(c.firstIndexByte, device.GetBufferDraws()[0].ranges[0].firstIndexByte) << c.subMesh;
        EXPECT_EQ(6u, device.GetBufferDraws()[0].ranges[0].indexCount);
    }
    // The pass-channel draw takes the first sub-mesh.
    device.ClearDraws();
    DrawMeshThroughDynamicVBO(1u << kVertexChannelPosition, *mesh.mesh);
    ASSERT_EQ(1u, device.GetBufferDraws().size());
    EXPECT_EQ(0u, device.GetBufferDraws()[0].ranges[0].firstIndexByte);

    // A mesh without indices draws nothing.
    const TestMesh empty(4, 0);
    // This mesh has four vertices but no indices, so it passes for a mesh with data until its
    // index data is asked for.
    device.ClearDraws();
    EXPECT_FALSE(DrawMeshSubsetWithChannels(1u << kVertexChannelPosition, *empty.mesh, 0, nullptr));
    DrawMeshThroughDynamicVBO(1u << kVertexChannelPosition, *empty.mesh);
    EXPECT_TRUE(device.GetBufferDraws().empty());
}

namespace
{
// A translation along x: matrices told apart by their m03.
Matrix4x4f Shift(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0, 0));
    return m;
}
}  // namespace

TEST(ImmediateGraphics, MatrixStacksRefuseTheSixteenthPushAndAPopAtTheBottomForEachStack)
{
    GfxDevice& device = CurrentGraphicsDevice();
    GL::ResetMatrixStacks();
    // The three matrices get different offsets, k, 100 + k and 200 + k, so a stack that saved or
    // restored another stack's matrix would be noticed.
    const auto setDevice = [&device](float k) {
        device.SetViewMatrix(Shift(100 + k));   // resets the world matrix
        device.SetWorldMatrix(Shift(k));
        device.SetProjectionMatrix(Shift(200 + k));
    };
    const auto expectDevice = [&device](float k) {
        EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), k);
        EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 100 + k);
        EXPECT_EQ(device.GetProjectionMatrix().Get(0, 3), 200 + k);
    };
    LogCapture log;
    // Fifteen pushes fit, storing levels 0 to 14, and none of them may log.
    for (int level = 0; level < 15; ++level)
    {
        setDevice(static_cast<float>(level));
        GL::PushMatrix();
    }
    EXPECT_EQ(log.Count(), 0u);
    setDevice(15);
    GL::PushMatrix();   // the sixteenth: every stack is full
    // One refusal from each of the world, view and projection stacks.
    EXPECT_EQ(log.CountOf("Matrix stack full depth reached"), 3u);
    for (GL::MatrixStackKind kind : {GL::kWorldStack, GL::kViewStack, GL::kProjectionStack})
        EXPECT_EQ(GL::GetMatrixStack(kind).GetDepth(), MatrixStack::kSlots);
    // The refused push wrote nothing: the pops give back the fifteen pushed levels in turn.
    for (int level = 14; level >= 0; --level)
    {
        GL::PopMatrix();
        expectDevice(static_cast<float>(level));
    }
    EXPECT_EQ(log.CountOf("Matrix stack empty"), 0u);
    // By now the bottom entries hold level 0, so after the refused pop the device must show 0 and
    // not the 42 set here.
    setDevice(42);
    GL::PopMatrix();   // at the bottom: refused, and the bottom matrices are applied again
    EXPECT_EQ(log.CountOf("Matrix stack empty"), 3u);
    expectDevice(0);
    for (const CapturedMessage& message : log.Messages())
    {
        EXPECT_EQ(message.mode & kLogModeError, kLogModeError) << message.message;
        EXPECT_EQ(message.instanceID, 0);
    }
    // Leaves the shared stacks empty for the tests that follow.
    GL::ResetMatrixStacks();
}

TEST(ImmediateGraphics, LoadOrthoAndLoadIdentity)
{
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetViewMatrix(Shift(5));
    GL::LoadOrtho();
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(projection.Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(projection.Get(1, 1), 2.0f);
    // These values are those of an orthographic volume from 0 to 1 in x and y with near -1 and far
    // 100: the z scale is -2 / (100 + 1) and the z offset is -(100 - 1) / (100 + 1).
    EXPECT_FLOAT_EQ(projection.Get(2, 2), -2.0f / 101.0f);
    EXPECT_FLOAT_EQ(projection.Get(0, 3), -1.0f);
    EXPECT_FLOAT_EQ(projection.Get(1, 3), -1.0f);
    EXPECT_FLOAT_EQ(projection.Get(2, 3), -99.0f / 101.0f);
    EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 0.0f);
    // Shifted again, because LoadOrtho has already cleared the view and LoadIdentity would
    // otherwise have nothing to undo.
    device.SetViewMatrix(Shift(5));
    GL::LoadIdentity();
    EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 0.0f);
}

TEST(ImmediateGraphics, ClearUsesTheDeviceOnlyForTheWholeTargetOrWhenItsClearHonoursTheViewport)
{
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    // A 64 x 32 back buffer; the device copies its own record's size of the description.
    std::vector<uint64_t> storage((device.RenderSurfaceStructMemorySize(true) + 7) / 8, 0);
    RenderSurfaceBase& backBuffer = *new (storage.data()) RenderSurfaceBase{};
    backBuffer.width = 64;
    backBuffer.height = 32;
    backBuffer.colorSurface = 1;
    device.SetBackBufferColorDepthSurface(&backBuffer, nullptr);
    struct Case
    {
        RectInt viewport;
        bool respectsViewport;
        bool alwaysDraw;
        bool deviceClear;
    };
    // The device's clear is expected when the viewport covers the whole 64 x 32 target, or when
    // that clear keeps to the viewport. The last row covers the target but has the caps force a
    // drawn clear, which takes precedence.
    const Case cases[] = {
        {{0, 0, 64, 32}, false, false, true},
        {{8, 0, 32, 32}, false, false, false},   // part of the target: drawn (no clear shader here: nothing)
        {{8, 0, 32, 32}, true, false, true},
        {{0, 0, 64, 32}, false, true, false},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so their values are kept and put back after the cases.
    const bool savedRespects = caps.clearRespectsViewport, savedAlways = caps.alwaysClearWithDraw;
    for (const Case& c : cases)
    {
        caps.clearRespectsViewport = c.respectsViewport;
        caps.alwaysClearWithDraw = c.alwaysDraw;
        device.SetViewport(c.viewport);
        device.ClearCalls();
        // Recording starts after the viewport is set, so the record holds just the calls made by
        // GL::Clear.
        device.SetRecording(true);
        GL::Clear(7, ColorRGBAf(1, 0, 0, 1), 0, nullptr, 1.0f);
        device.SetRecording(false);
        EXPECT_EQ(device.CountCalls("Clear"), c.deviceClear ? 1u : 0u) << c.viewport.x << " " << c.respectsViewport;
    }
    caps.clearRespectsViewport = savedRespects;
    caps.alwaysClearWithDraw = savedAlways;
}

TEST(ImmediateGraphics, DrawMeshDrawsEverySubMeshForMinusOneAndPutsTheWorldMatrixBack)
{
    const TestMesh mesh(8, 6, true, 3);
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    // A matrix different from the one passed to DrawMesh, so that a missing restore would show as
    // 3 instead of 7.
    device.SetWorldMatrix(Shift(7));
    device.ClearDraws();
    DrawMesh(1u << kVertexChannelPosition, *mesh.mesh, -1, Shift(3), 1);
    ASSERT_EQ(device.GetBufferDraws().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(device.GetBufferDraws()[i].ranges.at(0).firstIndexByte,
                  mesh.mesh->GetSubMesh(static_cast<int32_t>(i)).firstByte);
        EXPECT_EQ(device.GetBufferDraws()[i].world.Get(0, 3), 3.0f);
    }
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 7.0f);
    device.ClearDraws();
    DrawMesh(1u << kVertexChannelPosition, *mesh.mesh, 1, Shift(3), 1);
    ASSERT_EQ(device.GetBufferDraws().size(), 1u);
    EXPECT_EQ(device.GetBufferDraws()[0].ranges.at(0).firstIndexByte, mesh.mesh->GetSubMesh(1).firstByte);
}

TEST(ImmediateGraphics, DrawMeshNowNeedsASuccessfulScriptedSetPass)
{
    const TestMesh mesh(8, 6);
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    device.ClearDraws();
    // Starts from no remembered shader, whatever an earlier test left behind.
    ShaderScripting::RememberScriptedPass(nullptr, -1);
    {
        LogCapture log;
        Graphics::DrawMeshNow(*mesh.mesh, Shift(0), 0);
        EXPECT_TRUE(log.Contains("DrawMesh requires material.SetPass before!"));
    }
    Shader* shader = Object::Produce<Shader>();
    // A shader with pass word -1 stands for a SetPass that failed, which is reported with a
    // message of its own.
    ShaderScripting::RememberScriptedPass(shader, -1);
    {
        LogCapture log;
        Graphics::DrawMeshNow(*mesh.mesh, Shift(0), 0);
        EXPECT_TRUE(log.Contains("DrawMesh requires a successful material.SetPass before!"));
    }
    EXPECT_TRUE(device.GetBufferDraws().empty());
    // The remembered word is the channel mask the draw uses, here position alone.
    ShaderScripting::RememberScriptedPass(shader, static_cast<int32_t>(1u << kVertexChannelPosition));
    Graphics::DrawMeshNow(*mesh.mesh, Shift(4), 0);
    ASSERT_EQ(device.GetBufferDraws().size(), 1u);
    EXPECT_EQ(device.GetBufferDraws()[0].world.Get(0, 3), 4.0f);
    // Once the shader is gone the record no longer resolves.
    Object::Delete(shader);
    LogCapture log;
    Graphics::DrawMeshNow(*mesh.mesh, Shift(0), 0);
    EXPECT_TRUE(log.Contains("DrawMesh requires material.SetPass before!"));
    // Clears the record so that later tests do not inherit a pass for the deleted shader.
    ShaderScripting::RememberScriptedPass(nullptr, -1);
}

TEST(ProceduralDrawing, ProceduralDrawsNeedInstancingForInstancesAndABufferForIndirectCounts)
{
    auto& device = static_cast<SpyGfxDevice&>(CurrentGraphicsDevice());
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool savedInstancing = caps.hasInstancing, savedCompute = caps.supportsComputeShaders;
    struct Case
    {
        bool instancing, compute;
        bool indirect;
        int32_t instances;
        uint32_t buffer;
        const char* error;   // null: drawn
    };
    // Two instances need instancing, while a single one does not. An indirect draw needs compute
    // support even with a buffer given, and with that support it still needs a nonzero buffer.
    const Case cases[] = {
        {false, false, false, 1, 0, nullptr},
        {false, false, false, 2, 0, "Can't do instanced Graphics.DrawProcedural"},
        {true, false, false, 2, 0, nullptr},
        {true, false, true, 1, 7, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, true, 1, 0, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {true, true, true, 1, 7, nullptr},
    };
    for (const Case& c : cases)
    {
        caps.hasInstancing = c.instancing;
        caps.supportsComputeShaders = c.compute;
        // The statistics add up from draw to draw, so each case starts from zero.
        device.GetFrameStats().frame = GfxDeviceStats::Frame{};
        device.ClearCalls();
        device.SetRecording(true);
        LogCapture log;
        if (c.indirect)
            Graphics::DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 0);
        else
            Graphics::DrawProcedural(kPrimitiveTriangles, 6, c.instances);
        device.SetRecording(false);
        const char* call = c.indirect ? "DrawNullGeometryIndirect" : "DrawNullGeometry";
        SCOPED_TRACE(c.error != nullptr ? c.error : call);
        const GfxDeviceStats::Frame& frame = device.GetFrameStats().frame;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error));
            // A refused draw must reach neither the device nor the statistics.
            EXPECT_EQ(device.CountCalls(call), 0u);
            EXPECT_EQ(frame.drawCalls, 0u);
            continue;
        }
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(device.CountCalls(call), 1u);
        EXPECT_EQ(frame.drawCalls, 1u);
        EXPECT_EQ(frame.batches, 1u);
        EXPECT_EQ(frame.primitives, c.indirect ? 1u : 6u * static_cast<uint32_t>(c.instances));
    }
    // Puts back the global caps that the cases overwrote.
    caps.hasInstancing = savedInstancing;
    caps.supportsComputeShaders = savedCompute;
}
