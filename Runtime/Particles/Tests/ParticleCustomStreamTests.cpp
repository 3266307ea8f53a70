// The custom vertex stream block: which kinds take space and where their slots are, the values
// written per particle (sizes, rotations, velocity, age, randoms, custom data, sheet frames), the
// zero-size and empty cases, and a code past the last kind.
#include <cstring>
#include <vector>

#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleCustomStreamTest = ParticleTest;

struct Block
{
    std::vector<uint8_t> list;
    alignas(16) uint8_t staging[16 * 256] = {};
    CustomStreamSlots slots;
    uint16_t stride = 0;

    void Write(const ParticleStore& store, const ParticleRenderData& data, bool rotation3D = false)
    {
        std::vector<uint8_t> codes = list;
        codes.push_back(kStreamListEnd);
        stride = 0;
        for (uint8_t c : list)
            stride = static_cast<uint16_t>(stride + 4 * ParticleStreamFloats(c));
        ParticleGeometryJob job;
        WriteCustomStreamBlock(codes.data(), staging, stride, rotation3D, job, store, data, slots);
    }
    float At(size_t particle, size_t offset) const
    {
        float f;
        std::memcpy(&f, staging + particle * stride + offset, 4);
        return f;
    }
};

TEST_F(ParticleCustomStreamTest, WrittenKindsFillEachParticlesBlockInListOrder)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 3);
    ParticleStore& store = system->GetStore();
    for (size_t i = 0; i < 3; ++i)
    {
        store.sizeX[i] = 1.0f + static_cast<float>(i);
        store.rotationZ[i] = 0.5f;
        store.velocityX[i] = 3.0f;
        store.velocityY[i] = 4.0f;
        store.agePercent[i] = 25.0f * static_cast<float>(i);
        store.randomSeed[i] = 77u + static_cast<uint32_t>(i);
    }
    ParticleRenderData data;
    ComputeRenderAttributes(system->GetModules(), store, data.attributes);
    Block b;
    // Position (no space), Size1, UV0 (reserved), Rotation3, Speed, AgeFraction, ConstantRandom1,
    // AgeRandom1, CustomData0_2 (none stored: zeros), Velocity.
    b.list = {kStreamPosition, kStreamSize1, kStreamUV0, kStreamRotation3, 20, kStreamAgeFraction, 23, kStreamAgeRandom1,
              32, kStreamVelocity};
    b.Write(store, data);
    ASSERT_EQ(b.stride, 4 + 8 + 12 + 4 + 4 + 4 + 4 + 8 + 12);
    EXPECT_EQ(b.slots.slots[kStreamPosition], b.staging);
    EXPECT_EQ(b.slots.slots[kStreamUV0], b.staging + 4);
    EXPECT_EQ(b.slots.slots[20], b.staging + 24);
    EXPECT_EQ(b.slots.slots[kStreamVelocity], b.staging + 48);
    EXPECT_EQ(b.slots.slots[kStreamSize1], nullptr);  // written kinds record no slot
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b.At(i, 0), 1.0f + static_cast<float>(i));
        EXPECT_EQ(b.At(i, 4), 0.0f);   // UV0 reserved
        EXPECT_EQ(b.At(i, 12), 0.0f);  // Rotation3 without the 3D flag: 0, 0, z
        EXPECT_EQ(b.At(i, 20), 0.5f);
        EXPECT_EQ(b.At(i, 24), 5.0f);  // speed
        EXPECT_EQ(b.At(i, 28), 0.25f * static_cast<float>(i));
        const float constant = CustomStreamRandom(77u + static_cast<uint32_t>(i) + 0x3FB09A55u);
        EXPECT_EQ(b.At(i, 32), constant);
        if (i == 0)
            EXPECT_EQ(b.At(i, 36), constant);  // age 0: the age random is the constant one
        else
            EXPECT_NE(b.At(i, 36), constant);
        EXPECT_EQ(b.At(i, 40), 0.0f);
        EXPECT_EQ(b.At(i, 44), 0.0f);
        EXPECT_EQ(b.At(i, 48), 3.0f);
        EXPECT_EQ(b.At(i, 52), 4.0f);
        EXPECT_GE(b.At(i, 32), 0.0f);
        EXPECT_LT(b.At(i, 32), 1.0f);
    }
}

TEST_F(ParticleCustomStreamTest, EmptyListsZeroSizeBlocksNoParticlesAndUnknownCodes)
{
    ParticleSystem* system = MakeSystem();
    ParticleStore& store = system->GetStore();
    ParticleRenderData data;
    ComputeRenderAttributes(system->GetModules(), store, data.attributes);
    {
        Block b;
        b.Write(store, data);  // only the end code
        for (uint8_t* slot : b.slots.slots)
            EXPECT_EQ(slot, nullptr);
    }
    {
        Block b;
        b.list = {kStreamPosition, kStreamNormal, kStreamColor, kStreamTangent};
        b.Write(store, data);
        EXPECT_EQ(b.stride, 0);
        for (uint8_t code : b.list)
            EXPECT_EQ(b.slots.slots[code], b.staging);
    }
    {
        // No live particles: the slots are still recorded; a code past the last kind is reported
        // and takes no space.
        Block b;
        b.list = {kStreamUV0, 40, kStreamCornerIndex};
        LogCapture log;
        std::vector<uint8_t> codes = b.list;
        codes.push_back(kStreamListEnd);
        ParticleGeometryJob job;
        WriteCustomStreamBlock(codes.data(), b.staging, 12, false, job, store, data, b.slots);
        EXPECT_EQ(b.slots.slots[kStreamUV0], b.staging);
        EXPECT_EQ(b.slots.slots[kStreamCornerIndex], b.staging + 8);
        EXPECT_EQ(log.CountOf("Unexpected Particle System vertex stream (40)"), 1u);
    }
}
}  // namespace
