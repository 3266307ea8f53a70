// The custom data module's two streams: vector components by count, colours by mode.
#include "Runtime/Particles/ParticleCustomData.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleCustomDataTest = ParticleTest;

TEST_F(ParticleCustomDataTest, VectorsWriteOnlyTheirComponentsAndColoursAllFour)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 3);
    ParticleStore& store = system->GetStore();
    store.EnableCustomData(0);
    store.EnableCustomData(1);
    for (int n = 0; n < 2; ++n)
        for (ParticleFloats& a : store.customData[n])
            for (size_t i = 0; i < 3; ++i)
                a[i] = -7.0f;
    CustomDataModule& module = system->GetModules().customData;
    module.mode[0] = 1;
    module.vectorComponentCount[0] = 2;
    module.vectors[0][0].SetScalarAndMode(kMinMaxConstant, 0.25f);
    module.vectors[0][1].SetScalarAndMode(kMinMaxConstant, 0.5f);
    module.vectors[0][2].SetScalarAndMode(kMinMaxConstant, 0.75f);
    module.mode[1] = 2;
    module.color[1].SetMode(2);  // two colours: between by each particle's draw
    module.color[1].minColor = ColorRGBAf(0, 0, 0, 0);
    module.color[1].maxColor = ColorRGBAf(1, 0.5f, 0.25f, 1);
    store.randomSeed[0] = 1;
    store.randomSeed[1] = 2;
    UpdateParticleCustomData(module, store, 1, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        const bool written = i >= 1;
        EXPECT_EQ(store.customData[0][0][i], written ? 0.25f : -7.0f) << i;
        EXPECT_EQ(store.customData[0][1][i], written ? 0.5f : -7.0f) << i;
        EXPECT_EQ(store.customData[0][2][i], -7.0f) << i;  // past the component count
        EXPECT_EQ(store.customData[0][3][i], -7.0f) << i;
        if (!written)
            continue;
        const float r = store.customData[1][0][i];
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
        EXPECT_FLOAT_EQ(store.customData[1][1][i], 0.5f * r);
        EXPECT_FLOAT_EQ(store.customData[1][2][i], 0.25f * r);
        EXPECT_FLOAT_EQ(store.customData[1][3][i], r);
    }
    // A stored count outside 1..4 is clamped; an unknown mode writes nothing.
    CustomDataModule loaded;
    loaded.vectorComponentCount[0] = 0;
    loaded.vectorComponentCount[1] = 9;
    loaded.CheckConsistency();
    EXPECT_EQ(loaded.vectorComponentCount[0], 1);
    EXPECT_EQ(loaded.vectorComponentCount[1], 4);
    module.mode[0] = 7;
    module.vectors[0][0].SetScalarAndMode(kMinMaxConstant, 9.0f);
    UpdateParticleCustomData(module, store, 0, 3);
    EXPECT_EQ(store.customData[0][0][0], -7.0f);
}

TEST_F(ParticleCustomDataTest, APlayingSystemFillsItsStreamsEveryStep)
{
    ParticleSystem* system = MakeSystem();
    CustomDataModule& module = system->GetModules().customData;
    module.enabled = true;
    module.mode[0] = 1;
    module.vectorComponentCount[0] = 1;
    module.vectors[0][0].SetScalarAndMode(kMinMaxConstant, 3.0f);
    system->Play();
    RunFor(0.5f);
    const ParticleStore& store = system->GetStore();
    ASSERT_GT(store.GetCount(), 0u);
    ASSERT_TRUE(store.hasCustomData[0]);
    // Particles born in the last step are written at their first step.
    size_t written = 0;
    for (size_t i = 0; i < store.GetCount(); ++i)
        written += store.customData[0][0][i] == 3.0f ? 1 : 0;
    EXPECT_EQ(store.customData[0][0][0], 3.0f);
    EXPECT_GE(written + 1, store.GetCount());
}
}  // namespace
