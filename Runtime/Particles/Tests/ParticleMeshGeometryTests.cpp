// Mesh particles: the batch split under the 16-bit vertex limit and its warning, the pre-pass's
// mesh list, and the vertex writer (matrix with pivot, tinted mesh colours, sheet tiles per
// channel, missing channels, rebased indices, degenerate particles, the pre-pass's totals).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
const char* const kTooManyVertices =
    "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)";

std::string TooManyVertices(size_t n)
{
    char text[160];
    std::snprintf(text, sizeof(text), kTooManyVertices, n, 524280);
    return text;
}

TEST(ParticleMeshBatches, SplitsBelowTheVertexLimitAndWarnsAtTheEighthSplit)
{
    struct Case
    {
        uint32_t vertexCount, indexCount;
        size_t particles;
        std::vector<uint32_t> particleEnds, vertexEnds;
        size_t warnedWith;  // 0: no warning
    };
    const Case cases[] = {
        // 2730 x 24 = 65520; one more particle would reach 65544.
        {24, 36, 3000, {2730, 3000}, {65520, 72000}, 0},
        {24, 36, 0, {0}, {0}, 0},
        // A mesh at the limit starts a batch per particle (the first before particle 0).
        {65535, 3, 20, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 65535, 131070, 196605, 262140, 327675, 393210, 458745},
         20 * 65535},
        // 8 x 65535 = 524280 is raised to 524281.
        {65535, 3, 8, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 65535, 131070, 196605, 262140, 327675, 393210, 458745}, 524281},
    };
    for (const Case& c : cases)
    {
        MeshParticleBatches b;
        b.meshCount = 1;
        b.meshes[0].vertexCount = c.vertexCount;
        b.meshes[0].indexCount = c.indexCount;
        const std::vector<uint32_t> seeds(c.particles, 7u);
        LogCapture log;
        EXPECT_EQ(SplitMeshParticleBatches(b, seeds.data(), seeds.size()), c.warnedWith == 0);
        ASSERT_EQ(b.batchCount, c.particleEnds.size()) << c.vertexCount << " x " << c.particles;
        for (size_t k = 0; k < c.particleEnds.size(); ++k)
        {
            EXPECT_EQ(b.batchParticleEnd[k], c.particleEnds[k]) << k;
            EXPECT_EQ(b.batchVertexEnd[k], c.vertexEnds[k]) << k;
            EXPECT_EQ(b.batchIndexEnd[k], c.vertexEnds[k] / c.vertexCount * c.indexCount) << k;
        }
        EXPECT_EQ(log.Count(), c.warnedWith == 0 ? 0u : 1u);
        if (c.warnedWith != 0)
        {
            EXPECT_TRUE(log.Contains(TooManyVertices(c.warnedWith))) << log.Console();
        }
    }
}

TEST(ParticleMeshBatches, TheMeshChoiceCoversEveryMeshAndAgreesWithTheSplit)
{
    // Meshes of 1 and 1000 vertices: the split's totals follow each particle's own choice.
    MeshParticleBatches b;
    b.meshCount = 2;
    b.meshes[0].vertexCount = 1;
    b.meshes[1].vertexCount = 1000;
    std::vector<uint32_t> seeds(200);
    uint32_t expected = 0, seen[2] = {0, 0};
    for (uint32_t i = 0; i < seeds.size(); ++i)
    {
        seeds[i] = i * 2654435761u;
        const uint32_t k = PickMeshParticleMesh(seeds[i], 2);
        ASSERT_LT(k, 2u);
        ++seen[k];
        expected += b.meshes[k].vertexCount;
    }
    EXPECT_GT(seen[0], 50u);
    EXPECT_GT(seen[1], 50u);
    ASSERT_TRUE(SplitMeshParticleBatches(b, seeds.data(), seeds.size()));
    EXPECT_EQ(b.TotalVertices(), expected);
    for (uint32_t k = 0; k + 1 < b.batchCount; ++k)
        EXPECT_LT(b.batchVertexEnd[k + 1] - b.batchVertexEnd[k], 65535u);
    EXPECT_EQ(PickMeshParticleMesh(12345u, 1), 0u);
}

struct MeshVertex
{
    Vector3f position;
    uint8_t color[4];
    float uv0[2];
    float uv1[4];
};
static_assert(sizeof(MeshVertex) == 40);

class ParticleMeshWriterTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        system = MakeSystem();
        particletest::SeedParticles(*system, 2);
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 2; ++i)
        {
            store.positionX[i] = 1.0f + 10.0f * static_cast<float>(i);
            store.positionY[i] = 2.0f;
            store.positionZ[i] = 3.0f;
            store.sizeX[i] = 2.0f;
            store.rotationZ[i] = 0.0f;
            store.color[i] = 0xFF8040C0u;  // r C0, g 40, b 80, a FF
            store.agePercent[i] = 10.0f;
        }
        // Position, colour and two texture channels (the second of four floats).
        const uint8_t list[2] = {kStreamPosition, kStreamColor};
        job.activeStreams.Assign(list, 2);
        job.uvChannelCount = 2;
        job.vertexStride = sizeof(MeshVertex);
        job.geometryFlags |= kGeometryLocalSpace;
    }

    void TearDown() override
    {
        ReleaseMeshParticleBatches(batches);
        for (Mesh* mesh : meshes)
            DestroyObject(mesh);
        ParticleTest::TearDown();
    }

    // A unit quad in the xy plane; colours 0, 128 and 255 on its first vertices; UV0 only.
    Mesh& MakeQuad()
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        const uint32_t colors[4] = {0x00000000u, 0x80808080u, 0xFFFFFFFFu, 0xFF0000FFu};
        EXPECT_TRUE(mesh->SetColors32(colors, 4));
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        EXPECT_TRUE(mesh->SetUVs(0, uv, 2, 4));
        const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(mesh->SetIndices(list, 6, 0, 0));
        meshes.push_back(mesh);
        return *mesh;
    }

    void Prepare(Mesh& mesh)
    {
        renderer = static_cast<ParticleSystemRenderer*>(
            AddComponent(*system->GetGameObjectPtr(), ParticleSystemRenderer::GetClassTypeStatic()));
        if (renderer == nullptr)
            renderer = system->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
        renderer->usableMeshes[0] = &mesh;
        PrepareMeshParticleBatches(*renderer, batches, *system);
    }

    std::vector<MeshVertex> Generate(std::vector<uint16_t>* indexOut = nullptr)
    {
        ParticleStore& store = system->GetStore();
        ComputeRenderAttributes(system->GetModules(), store, data.attributes);
        const size_t count = batches.TotalVertices();
        std::vector<uint8_t> bytes(count * sizeof(MeshVertex) + 64, 0xCD);
        std::vector<uint16_t> indices(batches.TotalIndices() + 8, 0xCDCD);
        GenerateMeshParticleGeometry(batches, job, store, data, bytes.data(), indices.data());
        EXPECT_EQ(bytes[count * sizeof(MeshVertex)], 0xCD);  // nothing past the sized vertices
        EXPECT_EQ(indices[batches.TotalIndices()], 0xCDCD);
        std::vector<MeshVertex> out(count);
        std::memcpy(out.data(), bytes.data(), count * sizeof(MeshVertex));
        if (indexOut != nullptr)
            indexOut->assign(indices.begin(), indices.begin() + batches.TotalIndices());
        return out;
    }

    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    ParticleGeometryJob job;
    ParticleRenderData data;
    MeshParticleBatches batches;
    std::vector<Mesh*> meshes;
};

// A system simulated in its own space draws its copies where the system is: the particle's
// position through the system's transform and the copy turned by the system's rotation (the
// vertices are drawn with the identity world matrix).
TEST_F(ParticleMeshWriterTest, LocallySimulatedCopiesAreWrittenInTheWorld)
{
    job.geometryFlags &= ~kGeometryLocalSpace;  // world geometry, as the render preparation asks
    Prepare(MakeQuad());
    const std::vector<MeshVertex> local = Generate();
    const Quaternionf turn(0.0f, 0.0f, 0.70710678f, 0.70710678f);  // 90 degrees about z
    job.systemRotationMatrix.SetTR(Vector3f(0, 0, 0), turn);
    job.localToWorldMatrix.SetTR(Vector3f(5, 0, 0), turn);
    job.localSimulation = true;
    const std::vector<MeshVertex> world = Generate();
    ASSERT_EQ(world.size(), local.size());
    for (size_t i = 0; i < world.size(); ++i)
    {
        const Vector3f& p = local[i].position;
        EXPECT_TRUE(CompareApproximately(world[i].position, Vector3f(5.0f - p.y, p.x, p.z), 1e-4f)) << i;
    }
}

TEST_F(ParticleMeshWriterTest, PositionsColoursUVsAndIndicesOfEachParticlesCopy)
{
    Mesh& quad = MakeQuad();
    job.settings.pivot = Vector3f(1, 0, 0);  // pivot x size 2, then scaled by M again: 4 units
    Prepare(quad);
    ASSERT_EQ(batches.meshCount, 1);
    ASSERT_EQ(batches.TotalVertices(), 8u);
    std::vector<uint16_t> indices;
    const std::vector<MeshVertex> v = Generate(&indices);
    // Particle 0 at (1, 2, 3), size 2: mesh x 2 + pivot offset (2, 0, 0) x 2.
    EXPECT_TRUE(CompareApproximately(v[0].position, Vector3f(5, 2, 3), 1e-5f));
    EXPECT_TRUE(CompareApproximately(v[3].position, Vector3f(7, 4, 3), 1e-5f));
    EXPECT_TRUE(CompareApproximately(v[4].position, Vector3f(15, 2, 3), 1e-5f));
    // (mesh + 1) x particle >> 8: a mesh channel of 0 gives 0, 255 the particle channel.
    const uint8_t particle[4] = {0xC0, 0x40, 0x80, 0xFF};
    const uint8_t meshBytes[4] = {0x00, 0x80, 0xFF, 0xFF};
    for (int j = 0; j < 3; ++j)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(v[j].color[c], ((meshBytes[j] + 1) * particle[c]) >> 8) << j << " " << c;
    // Channel 1 is missing: it repeats channel 0, with (0, 0) after it.
    EXPECT_EQ(v[3].uv0[0], 1.0f);
    EXPECT_EQ(v[3].uv0[1], 1.0f);
    EXPECT_EQ(v[3].uv1[0], 1.0f);
    EXPECT_EQ(v[3].uv1[1], 1.0f);
    EXPECT_EQ(v[3].uv1[2], 0.0f);
    EXPECT_EQ(v[3].uv1[3], 0.0f);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));

    // A dead particle keeps its vertices, all at its position.
    system->GetStore().agePercent[1] = 100.0f;
    const std::vector<MeshVertex> dead = Generate();
    for (int j = 4; j < 8; ++j)
        EXPECT_TRUE(CompareApproximately(dead[j].position, Vector3f(11, 2, 3), 1e-5f)) << j;
}

TEST_F(ParticleMeshWriterTest, SheetTilesOfTheFirstAndSecondChannels)
{
    Prepare(MakeQuad());
    // 4 x 4 tiles, sheet on channels 0 and 1, frame 5.75 of 16.
    job.geometryFlags = kGeometryLocalSpace | kGeometrySheetFrames | 4u | (4u << kGeometryTilesYShift) |
                        (3u << kGeometryUVMaskShift);
    job.sheetTileCount = 16.0f;
    job.sheetTileWidth = job.sheetTileHeight = 0.25f;
    data.hasSheetFrames = true;
    data.sheetFrames.resize_initialized(4, 5.75f / 16.0f);
    const std::vector<MeshVertex> v = Generate();
    // Vertex 3 has (u, v) = (1, 1). Tile 5: column 1, row 1; tile 6: column 2, row 1.
    EXPECT_FLOAT_EQ(v[3].uv0[0], 0.25f * 1 + 0.25f);
    EXPECT_FLOAT_EQ(v[3].uv0[1], 0.25f * 1 + 0.75f - 0.25f);
    EXPECT_FLOAT_EQ(v[3].uv1[0], 0.25f * 1 + 0.5f);
    EXPECT_FLOAT_EQ(v[3].uv1[1], 0.25f * 1 + 0.75f - 0.25f);
    EXPECT_FLOAT_EQ(v[3].uv1[2], 0.75f);
    EXPECT_FLOAT_EQ(v[3].uv1[3], 5.75f);
}

TEST_F(ParticleMeshWriterTest, DegenerateParticlesAndShortBudgetsStayInsideTheirVertices)
{
    Prepare(MakeQuad());
    ParticleStore& store = system->GetStore();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    store.sizeX[0] = nan;
    store.positionX[1] = nan;
    const std::vector<MeshVertex> v = Generate();
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(CompareApproximately(v[j].position, Vector3f(1, 2, 3), 1e-6f)) << j;
    for (int j = 4; j < 8; ++j)
        EXPECT_TRUE(std::isfinite(v[j].position.x + v[j].position.y + v[j].position.z)) << j;

    // Totals smaller than the particles need (a sorted walk can meet them): the writer stops at them.
    batches.batchVertexEnd[0] = 6;
    batches.batchIndexEnd[0] = 12;
    const std::vector<MeshVertex> cut = Generate();
    EXPECT_EQ(cut.size(), 6u);
}

TEST_F(ParticleMeshWriterTest, APrePassSkipsASlotWhoseIndicesPassItsVertices)
{
    Mesh& broken = MakeQuad();
    Mesh& good = MakeQuad();
    Prepare(broken);
    renderer->convertedMeshIndices[0].assign({0, 1, 9});
    renderer->usableMeshes[1] = &good;
    PrepareMeshParticleBatches(*renderer, batches, *system);
    ASSERT_EQ(batches.meshCount, 1);
    EXPECT_EQ(batches.meshes[0].indices, good.GetSharedMeshData().GetIndices());
    EXPECT_EQ(batches.TotalVertices(), 8u);

    // A partial triangle is left out, so the next particle's triangles stay aligned.
    renderer->convertedMeshIndices[0].assign({0, 1, 2, 3, 1});
    renderer->usableMeshes[1] = nullptr;
    PrepareMeshParticleBatches(*renderer, batches, *system);
    ASSERT_EQ(batches.meshCount, 1);
    EXPECT_EQ(batches.meshes[0].indexCount, 3u);
    std::vector<uint16_t> indices;
    Generate(&indices);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 4, 5, 6}));
}
}  // namespace

namespace
{
// Normals and tangents turn with the particle (no scale); a layout of positions alone is written
// exactly to its end.
TEST_F(ParticleMeshWriterTest, NormalsAndTangentsTurnAndPositionOnlyLayoutsEndExactly)
{
    Mesh& quad = MakeQuad();
    const Vector3f normals[4] = {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    ASSERT_TRUE(quad.SetNormals(normals, 4));
    const Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    ASSERT_TRUE(quad.SetTangents(tangents, 4));
    Prepare(quad);
    ParticleStore& store = system->GetStore();
    store.rotationZ[0] = store.rotationZ[1] = 1.57079633f;  // a quarter turn about the default axis (y)
    ComputeRenderAttributes(system->GetModules(), store, data.attributes);
    const uint8_t list[4] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamTangent};
    job.activeStreams.Assign(list, 4);
    job.uvChannelCount = 0;
    job.vertexStride = 12 + 12 + 4 + 16;
    std::vector<uint8_t> bytes(8 * job.vertexStride + 16, 0xCD);
    std::vector<uint16_t> indices(batches.TotalIndices());
    GenerateMeshParticleGeometry(batches, job, store, data, bytes.data(), indices.data());
    EXPECT_EQ(bytes[8 * job.vertexStride], 0xCD);
    const auto read = [&](size_t vertex, size_t offset, size_t n) {
        std::vector<float> v(n);
        std::memcpy(v.data(), bytes.data() + vertex * job.vertexStride + offset, 4 * n);
        return v;
    };
    const std::vector<float> n0 = read(0, 12, 3), n2 = read(2, 12, 3), t0 = read(0, 28, 4);
    EXPECT_NEAR(n0[0], 0.0f, 1e-5f);
    EXPECT_NEAR(n0[2], -1.0f, 1e-5f);  // x turned a quarter about y
    EXPECT_NEAR(n2[0], 1.0f, 1e-5f);   // z turned a quarter about y
    EXPECT_NEAR(t0[2], -1.0f, 1e-5f);
    EXPECT_EQ(t0[3], -1.0f);  // the handedness is copied
    // The position of vertex 1 ((1, 0, 0) x size 2, turned): 2 units along -z from the particle.
    const std::vector<float> p1 = read(1, 0, 3);
    EXPECT_NEAR(p1[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p1[2], 3.0f - 2.0f, 1e-5f);

    const uint8_t positions[1] = {kStreamPosition};
    job.activeStreams.Assign(positions, 1);
    job.vertexStride = 12;
    std::vector<uint8_t> tight(8 * 12 + 16, 0xCD);
    GenerateMeshParticleGeometry(batches, job, store, data, tight.data(), indices.data());
    for (size_t i = 8 * 12; i < tight.size(); ++i)
        EXPECT_EQ(tight[i], 0xCD) << i;
}
}  // namespace
