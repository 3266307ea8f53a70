// The geometry jobs: request sizes, the shared quad index pattern, a renderer's job writing its
// quads and dropping its hold on the store (freeing it when the system went meanwhile), and the
// sub-draws of at most 16384 quads.
#include <vector>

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
