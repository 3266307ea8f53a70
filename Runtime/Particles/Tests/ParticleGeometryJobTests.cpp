// The geometry jobs: request sizes, the shared quad index pattern, a renderer's job writing its
// quads and dropping its hold on the store (freeing it when the system went meanwhile), and the
// sub-draws of at most 16384 quads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleGeometryJobTest = ParticleTest;

TEST(ParticleGeometryRequests, QuadRenderersRequestFourVerticesAParticleAndShareOneIndexBlock)
{
    const size_t counts[2] = {10, 20000};
    uint32_t vertices[2];
    uint32_t indices = 0;
    SizeParticleQuadRequests(counts, 2, vertices, indices);
    EXPECT_EQ(vertices[0], 48u);
    EXPECT_EQ(vertices[1], 80000u);
    EXPECT_EQ(indices, 16384u * 6u);
    const size_t small[1] = {5};
    SizeParticleQuadRequests(small, 1, vertices, indices);
    EXPECT_EQ(indices, 8u * 6u);

    std::vector<uint16_t> pattern(16384 * 6 + 2, 0xBEEF);
    WriteQuadIndexPattern(pattern.data(), 16384 * 6);
    for (uint32_t q = 0; q < 16384; q += 4095)
    {
        const uint16_t* six = pattern.data() + 6 * q;
        const uint16_t want[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                                  uint16_t(4 * q), uint16_t(4 * q + 2), uint16_t(4 * q + 3)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(six[k], want[k]) << q;
    }
    EXPECT_EQ(pattern[16384 * 6], 0xBEEF);
    std::vector<uint16_t> few(5, 0xBEEF);
    WriteQuadIndexPattern(few.data(), 5);  // fewer than six: nothing
    EXPECT_EQ(few[0], 0xBEEF);
}

TEST(ParticleGeometryRequests, FortyThousandBillboardsDrawAsThreeSubDraws)
{
    dynamic_array<ParticleSubDraw> list(MemLabel::TempAlloc);
    AppendParticleQuadSubDraws(36, 1000, 64, 40000, list);
    ASSERT_EQ(list.size(), 3u);
    const uint32_t quads[3] = {16384, 16384, 7232};
    const uint32_t offsets[3] = {1000, 1000 + 65536 * 36, 1000 + 131072 * 36};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list[i].vertexCount, 4 * quads[i]);
        EXPECT_EQ(list[i].indexCount, 6 * quads[i]);
        EXPECT_EQ(list[i].vertexByteOffset, offsets[i]);
        EXPECT_EQ(list[i].indexByteOffset, 64u);
        EXPECT_EQ(list[i].stride, 36u);
    }
    list.clear();
    AppendParticleQuadSubDraws(36, 0, 0, 1, list);  // one live particle: one quad drawn
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].vertexCount, 4u);
    list.clear();
    AppendParticleQuadSubDraws(36, 0, 0, 0, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(ParticleGeometryJobTest, AJobWritesItsQuadsAndDropsItsHoldEvenWhenTheSystemWentMeanwhile)
{
    for (bool destroyFirst : {false, true})
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            system->GetStore().sizeX[i] = 1.0f;
            system->GetStore().rotationZ[i] = 0.0f;
        }
        ParticleGeometryJob job;
        HoldParticleStore(job, *system);
        ParticleStore* store = job.store;
        EXPECT_EQ(store->referenceCount.load(), 2);
        if (destroyFirst)
        {
            GameObject* go = system->GetGameObjectPtr();
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
            DestroyGameObjectHierarchy(*go);  // the job's hold keeps the store alive
        }
        else
            EXPECT_EQ(&system->GetStore(), store);
        std::vector<uint8_t> vertices(36 * 16, 0);
        ParticleGeometryRequest request;
        request.vertices = vertices.data();
        request.vertexCount = 16;
        RunParticleGeometryJob(request, job);
        EXPECT_EQ(job.store, nullptr);
        float x;
        std::memcpy(&x, vertices.data(), 4);
        if (!destroyFirst)
        {
            EXPECT_EQ(x, 99.5f);  // particle 0 at x 100, half size 0.5
            EXPECT_EQ(system->GetStore().referenceCount.load(), 1);
        }
        // With the system gone the job was the last holder and freed the store (the sanitizer
        // builds see a leak or a late read otherwise).
    }
}
}  // namespace

namespace
{
class ParticlePreparationTest : public ParticleTest
{
protected:
    // A system with count particles at rest and its renderer, on one game object.
    ParticleSystemRenderer* MakePair(size_t count, uint16_t mode = kParticleRenderBillboard, bool withSystem = true)
    {
        GameObject* go = CreateGameObject("Pair");
        m_Objects.push_back(go);
        particletest::gClock.playing = false;
        if (withSystem)
        {
            auto* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
            ParticleStore& store = system->GetStore();
            EXPECT_TRUE(store.Reserve(count + 4));
            store.Resize(count);
            for (size_t i = 0; i < count; ++i)
            {
                for (ParticleFloats* a : {&store.positionX, &store.positionY, &store.positionZ, &store.velocityX,
                                          &store.velocityY, &store.velocityZ, &store.animatedVelocityX,
                                          &store.animatedVelocityY, &store.animatedVelocityZ, &store.rotationZ})
                    (*a)[i] = 0.0f;
                store.sizeX[i] = 1.0f;
                store.agePercent[i] = 1.0f;
                store.invStartLifetime[i] = 0.01f;
                store.color[i] = 0xFFFFFFFFu;
                store.randomSeed[i] = static_cast<uint32_t>(i);
            }
        }
        particletest::gClock.playing = true;
        auto* renderer = static_cast<ParticleSystemRenderer*>(AddComponent(*go, ParticleSystemRenderer::GetClassTypeStatic()));
        renderer->m_Settings.renderMode = mode;
        return renderer;
    }
    static ParticleStore& StoreOf(ParticleSystemRenderer& r)
    {
        return r.GetGameObjectPtr()->QueryComponent<ParticleSystem>()->GetStore();
    }
};

TEST_F(ParticlePreparationTest, RenderersWithParticlesGetJobsAtTheirStridesAndTheRestHoldNothing)
{
    ParticleSystemRenderer* small = MakePair(10);
    ParticleSystemRenderer* large = MakePair(20000);
    large->m_Settings.useCustomVertexStreams = true;
    const uint8_t forty[5] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0, kStreamSize1};
    large->m_VertexStreams.Assign(forty, 5);  // 40 bytes a vertex
    ParticleSystemRenderer* empty = MakePair(0);
    ParticleSystemRenderer* none = MakePair(7, kParticleRenderNone);
    ParticleSystemRenderer* alone = MakePair(0, kParticleRenderBillboard, false);
    ParticleSystemRenderer* renderers[5] = {small, large, empty, none, alone};
    dynamic_array<ParticleGeometryJob> jobs(MemLabel::TempAlloc);
    dynamic_array<ParticleGeometryRequest> requests(MemLabel::TempAlloc);
    ParticleDrawPlacement places[5];
    ParticleCameraView camera;
    PlanParticleGeometry(renderers, 5, camera, jobs, requests, places);

    ASSERT_EQ(jobs.size(), 3u);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].vertexCount, 48u);
    EXPECT_EQ(requests[1].vertexCount, 80000u);
    EXPECT_EQ(requests[2].vertexCount, 0u);
    EXPECT_EQ(requests[2].indexCount, 16384u * 6u);
    EXPECT_EQ(places[0].vertexByteOffset, 0u);
    EXPECT_EQ(places[1].vertexStride, 40u);
    EXPECT_EQ(places[1].vertexByteOffset, 1760u);  // 48 x 36 rounded up to a multiple of 40
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(places[i].job, -1) << i;
    EXPECT_EQ(places[3].particleCount, 7u);
    EXPECT_EQ(StoreOf(*none).referenceCount.load(), 1);  // mode None: no hold
    EXPECT_EQ(StoreOf(*empty).referenceCount.load(), 1);
    EXPECT_EQ(StoreOf(*small).referenceCount.load(), 2);
    EXPECT_EQ(StoreOf(*large).referenceCount.load(), 2);
    EXPECT_EQ(jobs[2].store, nullptr);

    // The jobs run into memory of exactly the requested sizes and drop their holds.
    std::vector<uint8_t> a(48 * 36), b(80000 * 40);
    std::vector<uint16_t> indices(16384 * 6);
    requests[0].vertices = a.data();
    requests[1].vertices = b.data();
    requests[2].indices = indices.data();
    for (size_t j = 0; j < jobs.size(); ++j)
        RunParticleGeometryJob(requests[j], jobs[j]);
    EXPECT_EQ(StoreOf(*small).referenceCount.load(), 1);
    EXPECT_EQ(StoreOf(*large).referenceCount.load(), 1);
    EXPECT_EQ(indices[6 * 16383 + 5], 4 * 16383 + 3);
}

TEST_F(ParticlePreparationTest, SizeLimitsFollowTheCameraKind)
{
    ParticleSystemRenderer* r = MakePair(4);
    r->m_Settings.minParticleSize = 0.1f;
    r->m_Settings.maxParticleSize = 0.5f;
    ParticleSystem& system = *r->GetGameObjectPtr()->QueryComponent<ParticleSystem>();
    ParticleCameraView camera;
    camera.viewWidth = 20.0f;
    camera.farClip = 100.0f;
    ParticleGeometryJob job;
    FillParticleGeometryJob(*r, system, camera, job);
    EXPECT_FLOAT_EQ(job.minSizeSlope, 0.1f * -20.0f / 100.0f);
    EXPECT_FLOAT_EQ(job.maxSizeSlope, 0.5f * -20.0f / 100.0f);
    EXPECT_EQ(job.minSizeOffset, 0.0f);
    EXPECT_EQ(job.maxSizeOffset, 0.0f);
    camera.orthographic = true;
    FillParticleGeometryJob(*r, system, camera, job);
    EXPECT_EQ(job.minSizeSlope, 0.0f);
    EXPECT_FLOAT_EQ(job.maxSizeOffset, 10.0f);
    camera.farClip = 0.0f;  // a broken camera: no NaN limits
    camera.orthographic = false;
    FillParticleGeometryJob(*r, system, camera, job);
    EXPECT_TRUE(std::isfinite(job.minSizeSlope) && std::isfinite(job.maxSizeSlope));
}
}  // namespace

namespace
{
// The plan on the recording device: one geometry-job schedule for the camera, each renderer's
// quads at its offset in the one chunk, the shared indices after them, the store holds given back
// once the jobs ran; on one and on four workers the same bytes.
TEST_F(ParticlePreparationTest, TheDeviceRunsThePlansJobsIntoOneChunk)
{
    std::vector<uint8_t> firstRun;
    for (int workers : {1, 4})
    {
        CreateJobQueue(workers);
        {
            ParticleSystemRenderer* a = MakePair(10);
            ParticleSystemRenderer* b = MakePair(300);
            ParticleSystemRenderer* renderers[2] = {a, b};
            dynamic_array<ParticleGeometryJob> jobs(MemLabel::TempAlloc);
            dynamic_array<ParticleGeometryRequest> requests(MemLabel::TempAlloc);
            ParticleDrawPlacement places[2];
            // A camera 10 units in front of the particles, wide enough that no size limit bites.
            ParticleCameraView camera;
            camera.worldToCamera.SetTranslate(Vector3f(0, 0, -10));
            camera.viewWidth = 1000.0f;
            PlanParticleGeometry(renderers, 2, camera, jobs, requests, places);
            SpyGfxDevice device;
            device.SetRecording(true);
            DynamicVBOChunkHandle chunk;
            ScheduleParticleGeometry(device, jobs, requests, &chunk);
            ASSERT_TRUE(chunk.IsValid());
            device.ReleaseSharedGeometryJobChunk();  // waits for the jobs
            EXPECT_EQ(device.CountCalls("ScheduleDynamicVBOGeometryJobs"), 1u);
            EXPECT_TRUE(jobs.empty());
            EXPECT_EQ(StoreOf(*a).referenceCount.load(), 1);
            EXPECT_EQ(StoreOf(*b).referenceCount.load(), 1);
            const uint8_t* base = static_cast<const uint8_t*>(chunk.vertexData);
            float x0;
            std::memcpy(&x0, base + places[1].vertexByteOffset, 4);
            EXPECT_EQ(x0, -0.5f);  // b's first corner: a particle of size 1 at the origin
            const uint16_t* indices = chunk.indexData;
            EXPECT_EQ(indices[5], 3);
            const size_t bytes = places[1].vertexByteOffset + 4u * 300u * 36u;
            std::vector<uint8_t> run(base, base + bytes);
            if (firstRun.empty())
                firstRun = run;
            else
                EXPECT_TRUE(run == firstRun);  // the same bytes on four workers
            for (GameObject* go : m_Objects)
                DestroyGameObjectHierarchy(*go);
            m_Objects.clear();
        }
        DestroyJobQueue();
    }
}
}  // namespace

namespace
{
void NoteFenceJobRan(void* userData) { __atomic_store_n(static_cast<bool*>(userData), true, __ATOMIC_RELEASE); }

// The live list keeps the quad jobs' fence (and the trails') for the next update; when the job
// queue goes first, both are synced and cleared before it, so the class clean-up has nothing of
// the queue left to follow: the fence the device handed over after scheduling its jobs, and one
// whose job nothing waited for yet.
TEST_F(ParticlePreparationTest, FencesKeptForTheNextUpdateAreSyncedAndClearedBeforeTheJobQueueGoes)
{
    CreateJobQueue(2);
    ParticleSystemRenderer* renderers[2] = {MakePair(10), MakePair(300)};
    dynamic_array<ParticleGeometryJob> jobs(MemLabel::TempAlloc);
    dynamic_array<ParticleGeometryRequest> requests(MemLabel::TempAlloc);
    ParticleDrawPlacement places[2];
    ParticleCameraView camera;
    camera.worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    camera.viewWidth = 1000.0f;
    PlanParticleGeometry(renderers, 2, camera, jobs, requests, places);
    SpyGfxDevice device;
    DynamicVBOChunkHandle chunk;
    ScheduleParticleGeometry(device, jobs, requests, &chunk);
    device.ReleaseSharedGeometryJobChunk();   // the device's own copy of the fence is done with
    LiveParticleSystems& live = *GetLiveParticleSystems();
    EXPECT_FALSE(live.fences[0].IsEmpty()) << "the quad jobs' fence is kept for the next update";
    bool ran = false;
    ScheduleJob(live.fences[1], &NoteFenceJobRan, &ran);

    DestroyJobQueue();
    EXPECT_TRUE(live.fences[0].IsEmpty());
    EXPECT_TRUE(live.fences[1].IsEmpty());
    EXPECT_TRUE(__atomic_load_n(&ran, __ATOMIC_ACQUIRE)) << "the pending job ran before the queue went";
    EXPECT_EQ(StoreOf(*renderers[0]).referenceCount.load(), 1);
}
}  // namespace

namespace
{
// A camera's preparation and the nodes' draws on the recording device: 40000 billboards draw as
// three sub-draws over the shared index block at their vertex offsets, a custom-stream renderer
// sits at a multiple of its own stride with its own batch key, and a placement that does not lie
// inside what the jobs filled draws nothing.
TEST_F(ParticlePreparationTest, PreparedRenderersDrawTheirQuadsInSubDrawsOfTheChunk)
{
    ParticleSystemRenderer* custom = MakePair(10);
    custom->m_Settings.useCustomVertexStreams = true;
    const uint8_t forty[5] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0, kStreamSize1};
    custom->m_VertexStreams.Assign(forty, 5);  // 40 bytes a vertex
    ParticleSystemRenderer* large = MakePair(40000);
    ParticleSystemRenderer* empty = MakePair(0);
    ParticleSystemRenderer* renderers[3] = {custom, large, empty};
    ParticleCameraView camera;
    camera.worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    camera.viewWidth = 1000.0f;
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);  // the vertex declarations are the current device's
    struct Unset { ~Unset() { SetGfxDevice(nullptr); } } unset;
    PrepareParticleRenderersForCamera(device, renderers, 3, camera);
    EXPECT_EQ(device.CountCalls("ScheduleDynamicVBOGeometryJobs"), 1u);
    EXPECT_EQ(empty->drawData.particleCount, 0u);
    EXPECT_FALSE(empty->drawData.chunk.IsValid());
    EXPECT_EQ(DrawParticleNodeData(device, empty->drawData), 0);

    const ParticleNodeData& c = custom->drawData;
    EXPECT_EQ(c.vertexStride, 40u);
    EXPECT_NE(c.batchKey, 0u);
    EXPECT_EQ(large->drawData.batchKey, 0u);
    ASSERT_EQ(DrawParticleNodeData(device, c), 1);
    EXPECT_EQ(StoreOf(*custom).referenceCount.load(), 1);  // the jobs ran and let go

    const ParticleNodeData& l = large->drawData;
    ASSERT_EQ(l.vertexStride, 36u);
    EXPECT_EQ(l.vertexByteOffset % 36u, 0u);
    EXPECT_GE(l.vertexByteOffset, 4u * 12u * 40u);  // after the custom renderer's 12 quads
    ASSERT_EQ(DrawParticleNodeData(device, l), 3);
    const auto& draws = device.GetChunkDraws();
    ASSERT_EQ(draws.size(), 2u);
    const auto& ranges = draws[1].ranges;
    ASSERT_EQ(ranges.size(), 3u);
    const uint32_t quads[3] = {16384, 16384, 7232};
    uint32_t before = 0;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ranges[i].topology, kPrimitiveTriangles);
        EXPECT_EQ(ranges[i].firstIndexByte, 0u);
        EXPECT_EQ(ranges[i].indexCount, 6u * quads[i]);
        EXPECT_EQ(ranges[i].vertexCount, 4u * quads[i]);
        EXPECT_EQ(ranges[i].baseVertex, static_cast<int32_t>(l.vertexByteOffset / 36u + 4u * before));
        before += quads[i];
    }
    EXPECT_EQ(draws[1].stride, 36u);
    EXPECT_EQ(std::memcmp(&draws[1].world, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0);

    // A node whose quads would end past the filled bytes, or whose indices pass the chunk's.
    ParticleNodeData past = l;
    past.chunkVertexBytes -= 1;
    EXPECT_EQ(DrawParticleNodeData(device, past), 0);
    ParticleNodeData indices = l;
    indices.indexByteOffset = 2;
    EXPECT_EQ(DrawParticleNodeData(device, indices), 0);
    EXPECT_EQ(device.GetChunkDraws().size(), 2u);
}

// Mesh particles share the camera's chunk with quad renderers: the mesh renderer's own indices
// come first (rebased to its batch), the shared quad indices after them, and a mesh renderer
// without usable meshes gets no job.
TEST_F(ParticlePreparationTest, MeshRenderersReserveTheirOwnIndicesBeforeTheSharedQuadIndices)
{
    Mesh* quad = Object::Produce<Mesh>(MemLabel::BaseObject);
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    ASSERT_TRUE(quad->SetVertices(positions, 4));
    const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(quad->SetIndices(list, 6, 0, 0));
    struct Destroy { Mesh* m; ~Destroy() { DestroyObject(m); } } destroy{quad};

    ParticleSystemRenderer* mesh = MakePair(3, kParticleRenderMesh);
    mesh->usableMeshes[0] = quad;
    for (int i = 0; i < 3; ++i)
        StoreOf(*mesh).positionX[i] = 10.0f * static_cast<float>(i);
    ParticleSystemRenderer* noMesh = MakePair(5, kParticleRenderMesh);
    ParticleSystemRenderer* billboard = MakePair(10);
    ParticleSystemRenderer* renderers[3] = {mesh, noMesh, billboard};
    ParticleCameraView camera;
    camera.viewWidth = 1000.0f;
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);
    struct Unset { ~Unset() { SetGfxDevice(nullptr); } } unset;
    PrepareParticleRenderersForCamera(device, renderers, 3, camera);
    EXPECT_EQ(device.CountCalls("ScheduleDynamicVBOGeometryJobs"), 1u);
    EXPECT_FALSE(noMesh->drawData.chunk.IsValid());
    EXPECT_EQ(StoreOf(*noMesh).referenceCount.load(), 1);
    EXPECT_EQ(StoreOf(*mesh).referenceCount.load(), 1);

    const ParticleNodeData& m = mesh->drawData;
    ASSERT_TRUE(m.chunk.IsValid());
    ASSERT_EQ(m.meshBatches.count, 1u);
    EXPECT_EQ(m.indexByteOffset, 0u);
    ASSERT_EQ(DrawParticleNodeData(device, m), 1);
    const DrawBuffersRange& r = device.GetChunkDraws().back().ranges.at(0);
    EXPECT_EQ(r.firstIndexByte, 0u);
    EXPECT_EQ(r.indexCount, 18u);
    EXPECT_EQ(r.vertexCount, 12u);
    EXPECT_EQ(r.baseVertex, static_cast<int32_t>(m.vertexByteOffset / m.vertexStride));
    const uint16_t expected[18] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
    ASSERT_NE(m.chunk.indexData, nullptr);
    EXPECT_TRUE(std::equal(expected, expected + 18, m.chunk.indexData));
    // The third particle's copy of vertex 1 lies at x = 20 + 1.
    const uint8_t* vertex = static_cast<const uint8_t*>(m.chunk.vertexData) + m.vertexByteOffset + 9 * m.vertexStride;
    float x = 0.0f;
    std::memcpy(&x, vertex, sizeof(float));
    EXPECT_FLOAT_EQ(x, 21.0f);

    const ParticleNodeData& b = billboard->drawData;
    // The mesh layout never batches with the default quad layout (a batch draws one layout).
    EXPECT_NE(m.batchKey, b.batchKey);
    EXPECT_EQ(b.indexByteOffset, 18u * sizeof(uint16_t));
    ASSERT_EQ(DrawParticleNodeData(device, b), 1);
    EXPECT_EQ(device.GetChunkDraws().back().ranges.at(0).firstIndexByte, 36u);
    EXPECT_EQ(device.GetChunkDraws().back().ranges.at(0).indexCount, 6u * 10u);
    const uint16_t* shared = m.chunk.indexData + 18;
    const uint16_t firstQuads[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_TRUE(std::equal(firstQuads, firstQuads + 12, shared));
}

// A strip longer than 16-bit indices reach: every triangle of every window is the strip's own
// triangle k with its winding (even k: k, k+1, k+2; odd k: k+1, k, k+2), each exactly once.
TEST(ParticleTrailDraws, StripIndicesSplitIntoWindowsThatKeepEveryTriangleAndItsWinding)
{
    for (const uint32_t n : {3u, 4u, 65535u, 65536u, 140000u})
    {
        std::vector<uint16_t> indices(3 * (n - 2) + 1, 0xCDCD);
        WriteTrailStripIndices(indices.data(), n);
        EXPECT_EQ(indices.back(), 0xCDCD) << n;
        ParticleNodeData data;
        data.trailVertexByteOffset = 48;
        data.trailIndexByteOffset = 10;
        data.trailVertexCount = n;
        dynamic_array<ParticleSubDraw> subs(MemLabel::TempAlloc);
        AppendParticleTrailSubDraws(data, subs);
        uint32_t k = 0;
        for (const ParticleSubDraw& sub : subs)
        {
            ASSERT_LE(sub.vertexCount, 65535u);
            const uint32_t base = (sub.vertexByteOffset - 48) / 24;
            ASSERT_EQ((sub.indexByteOffset - 10) / 2, 3 * k) << n;
            for (uint32_t t = 0; t < sub.indexCount / 3; ++t, ++k)
            {
                const uint16_t* tri = indices.data() + 3 * k;
                ASSERT_LT(std::max({tri[0], tri[1], tri[2]}), sub.vertexCount);
                const uint32_t want[3] = {k % 2 ? k + 1 : k, k % 2 ? k : k + 1, k + 2};
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(base + tri[c], want[c]) << n << " triangle " << k;
            }
        }
        EXPECT_EQ(k, n - 2) << n;
    }
}

// A system with trails gets a trail request of its own: 24-byte vertices and the strip as
// triangles ahead of the shared quad indices, drawn by material slot 1 only; without the module
// (or without stored points) it gets none.
TEST_F(ParticlePreparationTest, TrailsGetTheirOwnRequestDrawnByTheTrailSlot)
{
    ParticleSystemRenderer* trails = MakePair(2);
    ParticleSystem& system = *trails->GetGameObjectPtr()->QueryComponent<ParticleSystem>();
    system.GetModules().trail.enabled = true;
    ParticleStore& store = system.GetStore();
    store.trailPoints.Reserve(store.GetCapacity(), 8);
    store.EnableTrails();
    ParticleTrailRing& ring = store.trailPoints;
    const uint64_t C = ring.pointsPerParticle;
    const size_t counts[2] = {3, 1};
    for (size_t i = 0; i < 2; ++i)
    {
        for (size_t j = 0; j < counts[i]; ++j)
        {
            ParticleTrailRing::Point& p = ring.points[i * C + j];
            p.v[0] = -static_cast<float>(counts[i] - j);
            p.v[1] = 5.0f * static_cast<float>(i);
            p.v[2] = p.v[3] = 0.0f;
        }
        ring.start[i] = 0;
        ring.count[i] = counts[i];
        ring.head[i] = counts[i] - 1;
    }
    ParticleSystemRenderer* plain = MakePair(4);  // trail module off
    ParticleSystemRenderer* renderers[2] = {trails, plain};
    ParticleCameraView camera;
    camera.worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    camera.viewWidth = 1000.0f;
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);
    struct Unset { ~Unset() { SetGfxDevice(nullptr); } } unset;
    PrepareParticleRenderersForCamera(device, renderers, 2, camera);
    EXPECT_EQ(StoreOf(*trails).referenceCount.load(), 1);  // both of its jobs let go

    const ParticleNodeData& t = trails->drawData;
    EXPECT_EQ(t.trailVertexCount, 16u);  // 2 x (3 + 2) + 2 x (1 + 2)
    EXPECT_EQ(t.trailVertexByteOffset % 24u, 0u);
    EXPECT_EQ(plain->drawData.trailVertexCount, 0u);
    EXPECT_EQ(DrawParticleNodeData(device, plain->drawData, true), 0);
    ASSERT_EQ(DrawParticleNodeData(device, t, true), 1);
    const auto& trailDraw = device.GetChunkDraws().back();
    EXPECT_EQ(trailDraw.stride, 24u);
    const DrawBuffersRange& r = trailDraw.ranges.at(0);
    EXPECT_EQ(r.firstIndexByte, t.trailIndexByteOffset);
    EXPECT_EQ(r.indexCount, 3u * 14u);
    EXPECT_EQ(r.vertexCount, 16u);
    EXPECT_EQ(r.baseVertex, static_cast<int32_t>(t.trailVertexByteOffset / 24u));
    const uint16_t firstTriangles[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(std::equal(firstTriangles, firstTriangles + 6, t.chunk.indexData + t.trailIndexByteOffset / 2));
    const auto* v = reinterpret_cast<const LineStripVertex*>(static_cast<const uint8_t*>(t.chunk.vertexData) +
                                                             t.trailVertexByteOffset);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::isfinite(v[i].z)) << i;
    // The first trail: its repeated first vertex, the head pair at x = 0, then the points newest
    // first, the oldest pair at x = -3 and the repeated last vertex.
    EXPECT_NEAR(v[1].x, 0.0f, 1e-4f);
    EXPECT_NEAR(v[3].x, -1.0f, 1e-4f);
    EXPECT_NEAR(v[8].x, -3.0f, 1e-4f);
    EXPECT_EQ(std::memcmp(&v[8], &v[9], sizeof(LineStripVertex)), 0);
    // The quads draw from the shared indices after the trail's.
    EXPECT_EQ(t.indexByteOffset, 42u * 2u);
    EXPECT_EQ(plain->drawData.indexByteOffset, 42u * 2u);
    ASSERT_EQ(DrawParticleNodeData(device, t), 1);
    EXPECT_EQ(device.GetChunkDraws().back().ranges.at(0).firstIndexByte, 84u);
}
}  // namespace

namespace
{
// The render nodes of a camera's prepared renderers: one node each for the renderers with quads
// and a material with a shader (none for a material without one, nor for mode None), keyed by
// their stream lists' batch keys, drawing their quads when the render loop calls them.
TEST_F(ParticlePreparationTest, PreparedRenderersBecomeNodesThatDrawTheirQuads)
{
    RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
    Shader* shader = Object::Produce<Shader>();
    Material* shaded = Object::Produce<Material>(MemLabel::Material);
    // A shader made here has no compiled form, so the material would not take it: its shared
    // record is given the shader as a material built from one holds it.
    SharedMaterialData* record = shaded->GetSharedMaterialData();
    record->m_SourceShader = shader;
    record->Release();
    Material* bare = Object::Produce<Material>(MemLabel::Material);
    ParticleSystemRenderer* plain = MakePair(10);
    ParticleSystemRenderer* custom = MakePair(10);
    custom->m_Settings.useCustomVertexStreams = true;
    const uint8_t forty[5] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0, kStreamSize1};
    custom->m_VertexStreams.Assign(forty, 5);
    ParticleSystemRenderer* unshaded = MakePair(10);
    ParticleSystemRenderer* none = MakePair(10, kParticleRenderNone);
    for (ParticleSystemRenderer* r : {plain, custom, none})
        r->SetMaterial(PPtr<Material>(shaded), 0);
    unshaded->SetMaterial(PPtr<Material>(bare), 0);
    std::vector<ParticleSystemRenderer*> renderers = {plain, custom, unshaded, none};
    ParticleCameraView camera;
    camera.worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    camera.viewWidth = 1000.0f;
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);
    struct Unset { ~Unset() { SetGfxDevice(nullptr); } } unset;
    PrepareParticleRenderersForCamera(device, renderers.data(), renderers.size(), camera);
    {
        VisibleRendererListFixture visible(renderers);
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
        ASSERT_EQ(queue.GetRendererNodeCount(), 2);
        const RenderNode& first = queue.GetNode(0);
        const RenderNode& second = queue.GetNode(1);
        EXPECT_EQ(first.renderer, plain);
        EXPECT_EQ(second.renderer, custom);
        EXPECT_EQ(first.typeWord, 0u);
        EXPECT_EQ(second.typeWord, custom->vertexStreamsHash);
        EXPECT_NE(second.typeWord, 0u);
        ASSERT_NE(first.drawOne, nullptr);
        first.drawOne(queue, 0, 0, 0);
        EXPECT_NE(first.batchFlags & kRenderNodeDynamicBatching, 0u);
        EXPECT_EQ(first.batchWord, 0u);
        EXPECT_EQ(second.batchWord, custom->vertexStreamsHash);
        const int32_t indices[2] = {1, 0};
        const int32_t slots[2] = {0, 1};  // slot 1 is the trails'
        second.drawBatch(queue, RenderNodeBatch{indices, slots, 2}, 0, 0);
        ASSERT_EQ(device.GetChunkDraws().size(), 2u);
        for (const auto& draw : device.GetChunkDraws())
        {
            ASSERT_EQ(draw.ranges.size(), 1u);
            EXPECT_EQ(draw.ranges[0].indexCount, 6u * 10u);  // twelve quads written, ten drawn
        }
        EXPECT_EQ(device.GetChunkDraws()[1].stride, 40u);
        // Two nodes of one key in one batch: one submission with both nodes' sub-draws.
        device.ClearDraws();
        const ParticleNodeData* both[2] = {&plain->drawData, &plain->drawData};
        EXPECT_EQ(DrawParticleNodes(device, both, 2), 2);
        ASSERT_EQ(device.GetChunkDraws().size(), 1u);
        EXPECT_EQ(device.GetChunkDraws()[0].ranges.size(), 2u);
        // A node of another layout is left out of the first node's submission.
        const ParticleNodeData* mixed[2] = {&plain->drawData, &custom->drawData};
        EXPECT_EQ(DrawParticleNodes(device, mixed, 2), 1);
    }
    for (GameObject* go : m_Objects)
        DestroyGameObjectHierarchy(*go);
    m_Objects.clear();
    Object::Delete(shaded);
    Object::Delete(bare);
    Object::Delete(shader);
}
}  // namespace

namespace
{
size_t* s_CallsAtUpdateStart = nullptr;
const SpyGfxDevice* s_FenceDevice = nullptr;

void NoteUpdateStart(const ParticleSystem&, bool finished)
{
    if (!finished && s_CallsAtUpdateStart != nullptr && *s_CallsAtUpdateStart == 0)
        *s_CallsAtUpdateStart = s_FenceDevice->GetCalls().size();
}

// The camera's geometry jobs are followed by a CPU fence on the device, and the next update of
// the systems waits on it (and on the jobs) before any update job starts writing a store.
TEST_F(ParticlePreparationTest, TheNextUpdateWaitsOnTheFenceAfterTheGeometryJobs)
{
    ParticleSystemRenderer* renderer = MakePair(10);
    renderer->GetGameObjectPtr()->QueryComponent<ParticleSystem>()->Play();
    ParticleCameraView camera;
    camera.viewWidth = 1000.0f;
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);
    struct Unset { ~Unset() { SetGfxDevice(nullptr); SetParticleUpdateObserver(nullptr); } } unset;
    ParticleSystemRenderer* renderers[1] = {renderer};
    PrepareParticleRenderersForCamera(device, renderers, 1, camera);
    const auto& calls = device.GetCalls();
    auto at = [&](const char* name) {
        return std::find_if(calls.begin(), calls.end(), [&](const char* c) { return std::strcmp(c, name) == 0; }) -
               calls.begin();
    };
    ASSERT_EQ(device.CountCalls("InsertCPUFence"), 1u);
    EXPECT_LT(at("ScheduleDynamicVBOGeometryJobs"), at("InsertCPUFence"));
    EXPECT_EQ(device.CountCalls("WaitOnCPUFence"), 0u);
    size_t callsAtStart = 0;
    s_CallsAtUpdateStart = &callsAtStart;
    s_FenceDevice = &device;
    SetParticleUpdateObserver(&NoteUpdateStart);
    particletest::Frame(0.1f);
    s_CallsAtUpdateStart = nullptr;
    ASSERT_EQ(device.CountCalls("WaitOnCPUFence"), 1u);
    ASSERT_GT(callsAtStart, 0u);  // an update job ran
    EXPECT_LT(static_cast<size_t>(at("WaitOnCPUFence")), callsAtStart);
    particletest::Frame(0.1f);
    EXPECT_EQ(device.CountCalls("WaitOnCPUFence"), 1u);  // nothing drawn since: nothing to wait for
    EXPECT_EQ(StoreOf(*renderer).referenceCount.load(), 1);
}
}  // namespace
