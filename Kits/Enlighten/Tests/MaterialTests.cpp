// The material functions: albedo and emissive buffers sampled at the clusters' UVs, dynamic
// emissive colours by material GUID, material data that does not fit, and the queued copy that
// reaches a system's solver.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Kits/Enlighten/EnlightenMaterials.h"
#include "Kits/Enlighten/EnlightenUpdateManager.h"
#include "Kits/Enlighten/Tests/BlockRecords.h"

using namespace Enlighten;

namespace
{
// Two clusters sampling the left and the right texel of a 2 x 1 texture; materials (5, 6) and (7, 8).
struct MaterialScene
{
    InputWorkspace workspace;
    RadSystemCore core;
    ClusterAlbedoWorkspaceMaterialData material;
    std::vector<uint8_t> albedoTexels = {255, 0, 0, 255, 0, 128, 255, 255};
    // The fourth byte is the RGBM multiplier: the left texel is red at full strength, the right
    // one is black.
    std::vector<uint8_t> emissiveTexels = {255, 0, 0, 255, 0, 0, 0, 0};
    MaterialScene()
    {
        workspace.header = {2, 1, 2, 1};
        // With a width of 2, u = 0.25 lands at 0.5, the centre of texel 0, and u = 0.75 at 1.5,
        // the centre of texel 1, so the expected values are exact texels.
        SetRecords(workspace.blocks[0], std::vector<ClusterRecord>{{{0, 0, 0}, {0, 1, 0}, 1, 0, {0.25f, 0.5f}},
                                                                   {{0, 2, 0}, {0, -1, 0}, 1, 0, {0.75f, 0.5f}}});
        SetRecords(workspace.blocks[1], std::vector<ChartRecord>{{0, 0, 2, 1}});
        SetRecords(workspace.blocks[2], std::vector<int32_t>{0, 0});
        core.header = {2, 1, 2, 1, 2, {3, 0, 0, 0}, {}};
        SetRecords(core.blocks[0], std::vector<FormFactorRecord>{{0, 1, 0.2f}});
        SetRecords(core.blocks[2], std::vector<TexelWeightRecord>{{0, 0, 1}, {1, 1, 1}});
        material.header = {2, 2, {}};
        SetRecords(material.blocks[0], std::vector<uint32_t>{0, 1});
        // A GUID is two consecutive 64-bit words, so four words make two materials; block 0 gives
        // cluster 0 the first and cluster 1 the second.
        SetRecords(material.blocks[1], std::vector<uint64_t>{5, 6, 7, 8});
    }
    ~MaterialScene()
    {
        for (DataBlock* b : {&workspace.blocks[0], &workspace.blocks[1], &workspace.blocks[2], &core.blocks[0],
                             &core.blocks[2], &material.blocks[0], &material.blocks[1]})
            FreeDataBlock(*b);
    }
    // The result points into albedoTexels, so it is valid only while the scene lives. A row is 2
    // texels x 4 bytes = 8 bytes.
    TextureParams Albedo() const { return {albedoTexels.data(), 2, 1, 8}; }
    TextureParams Emissive() const { return {emissiveTexels.data(), 2, 1, 8}; }
};

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geo::SetMemoryAllocator(&allocator);
        // The scene's constructor allocates blocks, so it can run only after the allocator is
        // installed; holding it in an optional allows that delay.
        scene = &made.emplace();
        // A Calc function gives the size and the matching Create function builds the object inside
        // memory the caller passes, so the fixture keeps ownership and frees it in TearDown.
        ws = CreateDynamicMaterialWorkspace(scene->material, Memory(CalcDynamicMaterialWorkspaceSize(scene->material)));
        albedo = CreateAlbedoBuffer(scene->workspace, Memory(CalcAlbedoBufferSize(scene->workspace)));
        emissive = CreateEmissiveBuffer(scene->workspace, Memory(CalcEmissiveBufferSize(scene->workspace)));
        lookup = Memory(CalcMaterialGuidsLookupWorkspaceSize(scene->material));
    }
    void TearDown() override
    {
        for (void* m : memory)
            Geo::GeoFree(m);
        // The scene's destructor gives its blocks back to the kit, so it has to run while the
        // allocator is still installed.
        made.reset();
        Geo::SetMemoryAllocator(nullptr);
    }
    // Remembers what it hands out, so a test can ask for more memory in the middle of a call and
    // leave the freeing to TearDown.
    void* Memory(size_t bytes)
    {
        memory.push_back(Geo::GeoAlloc(bytes, 16, "test"));
        return memory.back();
    }
    // Copies the values, three floats for each of the two clusters, so a result can be compared as
    // a whole.
    std::vector<float> EmissiveValues() const
    {
        return std::vector<float>(BufferValues(*emissive), BufferValues(*emissive) + 6);
    }

    Geo::AnsiAllocator allocator;
    std::optional<MaterialScene> made;  // its blocks come from the kit allocator
    MaterialScene* scene = nullptr;
    std::vector<void*> memory;
    DynamicMaterialWorkspace* ws = nullptr;
    AlbedoBuffer* albedo = nullptr;
    EmissiveBuffer* emissive = nullptr;
    void* lookup = nullptr;
};
}  // namespace

TEST_F(MaterialTest, ClustersSampleTheirTexelsAndADynamicColourReplacesOnlyItsMaterialsEmissive)
{
    ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(ws, scene->material, scene->Albedo(), 1.0f, albedo));
    const float* a = BufferValues(*albedo);
    // A byte is divided by 255 with no gamma curve, so 128 becomes about 0.502 and the alpha byte
    // is dropped.
    EXPECT_EQ(std::vector<float>(a, a + 6), (std::vector<float>{1, 0, 0, 0, 128.0f / 255.0f, 1}));
    ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(ws, scene->material, scene->Emissive(), 1.0f, emissive, 97.0f));
    EXPECT_EQ(EmissiveValues(), (std::vector<float>{97, 0, 0, 0, 0, 0}));  // RGBM over the range 97

    const float green[3] = {0, 2, 0};
    // A colour can be set only on a material made dynamic; the same call succeeds below once
    // InitialiseMaterialEmissiveAsDynamic has run for it.
    EXPECT_FALSE(SetMaterialEmissiveColour(ws, scene->material, {7, 8}, {}, {}, green, lookup));  // not dynamic yet
    const Geo::GeoGuid unknown{9, 9};
    EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(ws, scene->material, unknown, {}, {}, lookup));
    EXPECT_FALSE(SetMaterialEmissiveColour(ws, scene->material, unknown, {}, {}, green, lookup));
    ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(ws, scene->material, {7, 8}, {}, {}, lookup));
    ASSERT_TRUE(SetMaterialEmissiveColour(ws, scene->material, {7, 8}, {}, {}, green, lookup));
    EXPECT_EQ(EmissiveValues(), (std::vector<float>{97, 0, 0, 0, 0, 0}));  // applied by the next update
    // Setting the colour only stores it; this call writes it into the buffer. Material (7, 8) owns
    // cluster 1, whose values become 0, 2, 0, while cluster 0 keeps its 97 from the texture.
    ASSERT_TRUE(UpdateEmissiveBuffer(ws, scene->material, emissive));
    EXPECT_EQ(EmissiveValues(), (std::vector<float>{97, 0, 0, 0, 2, 0}));
    // Re-sampling the texture keeps the dynamic colour over its material's clusters.
    ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(ws, scene->material, scene->Emissive(), 1.0f, emissive, 97.0f));
    EXPECT_EQ(EmissiveValues(), (std::vector<float>{97, 0, 0, 0, 2, 0}));
}

TEST_F(MaterialTest, MaterialDataOrTexturesThatDoNotFitAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t clusters, materials;
        std::vector<uint32_t> clusterMaterials;
    };
    const Case cases[] = {
        {"cluster count of another system", 3, 2, {0, 1, 0}},
        {"material index past the materials", 2, 2, {0, 2}},
        {"fewer cluster entries than clusters", 2, 2, {0}},
        {"more materials than the workspace was made for", 2, 3, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClusterAlbedoWorkspaceMaterialData bad;
        bad.header = {c.clusters, c.materials, {}};
        SetRecords(bad.blocks[0], c.clusterMaterials);
        // Six words give three GUIDs, enough even for the case with three materials, so a short
        // GUID block is not what refuses it.
        SetRecords(bad.blocks[1], std::vector<uint64_t>{5, 6, 7, 8, 9, 10});
        EXPECT_FALSE(InitialiseAlbedoBufferFromTexture(ws, bad, scene->Albedo(), 1.0f, albedo));
        EXPECT_FALSE(InitialiseEmissiveBufferFromTexture(ws, bad, scene->Emissive(), 1.0f, emissive, 97.0f));
        EXPECT_FALSE(UpdateEmissiveBuffer(ws, bad, emissive));
        FreeDataBlock(bad.blocks[0]);
        FreeDataBlock(bad.blocks[1]);
    }
    TextureParams none;
    EXPECT_FALSE(InitialiseAlbedoBufferFromTexture(ws, scene->material, none, 1.0f, albedo));
    TextureParams shortRows = scene->Albedo();
    shortRows.pitch = 4;  // rows shorter than their texels
    EXPECT_FALSE(InitialiseAlbedoBufferFromTexture(ws, scene->material, shortRows, 1.0f, albedo));
}

TEST_F(MaterialTest, TheQueuedCopyReachesTheSystemAndLaterBufferChangesDoNot)
{
    MultithreadCpuUpdateManager manager(UpdateManagerProperties{});
    CpuSystem* system = manager.AllocateSystem(scene->workspace, scene->core, nullptr, 0);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(manager.AddSystem(system));
    ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(ws, scene->material, scene->Albedo(), 1.0f, albedo));
    ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(ws, scene->material, scene->Emissive(), 1.0f, emissive, 97.0f));
    EXPECT_TRUE(EnqueueSystemAlbedo(manager, Geo::GeoGuid{99, 0}, {albedo, emissive}));  // unknown: nothing
    // A new system starts with albedo 0.5, so this shows that the request for the unknown GUID did
    // not touch it.
    EXPECT_EQ(system->Albedo()[0], 0.5f);
    ASSERT_TRUE(EnqueueSystemAlbedo(manager, system->GetGuid(), {albedo, emissive}));
    // Read straight after the enqueue with no wait, so a manager made with default properties must
    // have applied the copy by the time the call returns.
    EXPECT_EQ(std::vector<float>(system->Albedo(), system->Albedo() + 6), (std::vector<float>{1, 0, 0, 0, 128.0f / 255.0f, 1}));
    EXPECT_EQ(system->Emissive()[0], 97.0f);
    // The worker holds a copy: a later change of the engine's buffer is not seen until sent.
    const float green[3] = {0, 2, 0};
    ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(ws, scene->material, {5, 6}, {}, {}, lookup));
    ASSERT_TRUE(SetMaterialEmissiveColour(ws, scene->material, {5, 6}, {}, {}, green, lookup));
    ASSERT_TRUE(UpdateEmissiveBuffer(ws, scene->material, emissive));
    EXPECT_EQ(system->Emissive()[0], 97.0f);
    // Both buffers are required: a null emissive buffer refuses the request even though the albedo
    // is valid.
    EXPECT_FALSE(EnqueueSystemAlbedo(manager, system->GetGuid(), {albedo, nullptr}));
}

// Stored counts larger than their blocks size nothing: the sizes are 0 and no buffer is made over
// the short block.
TEST_F(MaterialTest, CountsPastTheirBlocksSizeNothing)
{
    InputWorkspace cut = scene->workspace;
    // The block still holds two records, so a count of 1000 is not backed by data and the size
    // functions must return 0 instead of multiplying the stored count.
    cut.header.clusterCount = 1000;
    EXPECT_EQ(CalcAlbedoBufferSize(cut), 0u);
    EXPECT_EQ(CalcEmissiveBufferSize(cut), 0u);
    EXPECT_EQ(CreateAlbedoBuffer(cut, Memory(64)), nullptr);
    EXPECT_EQ(CreateEmissiveBuffer(cut, Memory(64)), nullptr);
    ClusterAlbedoWorkspaceMaterialData many = scene->material;
    // 1 << 20 claims 1048576 materials where the block holds two GUIDs; Create must repeat the
    // check itself, since it is called here despite the size of 0.
    many.header.materialCount = 1u << 20;
    EXPECT_EQ(CalcDynamicMaterialWorkspaceSize(many), 0u);
    EXPECT_EQ(CreateDynamicMaterialWorkspace(many, Memory(64)), nullptr);
}
