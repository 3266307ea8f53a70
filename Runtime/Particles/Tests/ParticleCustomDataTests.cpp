// The custom data module's two streams: vector components by count, colours by mode.
#include "Runtime/Particles/ParticleCustomData.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

#include <string>
#include <vector>

namespace
{
using ParticleCustomDataTest = ParticleTest;

// Drives the custom data update on small particle stores and checks each stream slot it should
// fill and each it should leave alone. Tests mark slots with -7, a value none of the configured
// constants, curves or colours gives, then run the update over a half-open particle range. The
// first test uses fixed numbers; the later mode tests recompute each expected value from the same
// module, particle age and seed. Another test instead plays a system and lets its own steps do the
// filling. Streams must be enabled on the store before the marking loops index their arrays.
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
    // The count is 2 although a third vector is set to 0.75 below, so a loop that ignored the
    // count would leave 0.75 in component 2 instead of -7.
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
    // The range is half-open: particles 1 and 2 are updated and particle 0 keeps its marks, which
    // the unknown-mode check at the end relies on.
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
        // The minimum colour is all zero and the maximum has red 1, so the red channel is the
        // particle's draw itself. The other channels must be the same draw scaled by the maximum:
        // a draw of 0.6 gives 0.6, 0.3, 0.15, 0.6. A separate draw per channel would break these
        // ratios.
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
    // 9 would show up in the stream if mode 7 were handled as vectors.
    module.vectors[0][0].SetScalarAndMode(kMinMaxConstant, 9.0f);
    UpdateParticleCustomData(module, store, 0, 3);
    // Particle 0 is the one to look at: the first update skipped it, so it still holds -7, while
    // particles 1 and 2 already hold 0.25.
    EXPECT_EQ(store.customData[0][0][0], -7.0f);
}

// Nothing here enables the stream or calls the update directly; setting the module up and playing
// must do both.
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
    // Stops the test here if nothing was emitted, because particle 0 is read below.
    ASSERT_GT(store.GetCount(), 0u);
    ASSERT_TRUE(store.hasCustomData[0]);
    // Particles born in the last step are written at their first step.
    size_t written = 0;
    for (size_t i = 0; i < store.GetCount(); ++i)
        written += store.customData[0][0][i] == 3.0f ? 1 : 0;
    EXPECT_EQ(store.customData[0][0][0], 3.0f);
    // Allows at most one live particle without the value: with 5 alive, 4 written passes and 3
    // fails.
    EXPECT_GE(written + 1, store.GetCount());
}
}  // namespace

namespace
{
// Eleven particles of spread ages and seeds, custom data marked -7 so untouched slots show.
void SpreadParticles(ParticleSystem& system)
{
    particletest::SeedParticles(system, 11);
    ParticleStore& store = system.GetStore();
    store.EnableCustomData(0);
    store.EnableCustomData(1);
    for (size_t i = 0; i < 11; ++i)
    {
        // Ages run from 0 to 97 percent in steps of 9.7, so no particle reaches the end of its
        // life.
        store.agePercent[i] = static_cast<float>(i) * 9.7f;
        store.randomSeed[i] = 1000u + 7919u * static_cast<uint32_t>(i);
        for (int n = 0; n < 2; ++n)
            for (ParticleFloats& a : store.customData[n])
                a[i] = -7.0f;
    }
}

// The range 1..8 of the eleven: an unaligned start, a short last group, three particles after it.
constexpr size_t kFrom = 1, kEnd = 8;
}  // namespace

// Every curve mode's loop gives, particle for particle, what the value itself answers at the
// particle's age and draw (bit for bit), and writes only the range.
TEST_F(ParticleCustomDataTest, EachCurveModeLoopMatchesTheValueForEveryParticle)
{
    const Keyframe three[3] = {Keyframe(0, 0, 0, 2), Keyframe(0.3f, 1, 0, 0), Keyframe(1, 0.5f, -1, 0)};
    const Keyframe four[4] = {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.6f, 0.5f), Keyframe(1, 1)};
    struct Case
    {
        const char* name;
        MinMaxCurveState mode;
        const Keyframe* keys;
        int keyCount;
        // The result BuildOptimizedCurves must return: true for the three-key curves, false for
        // constants and for four keys.
        bool optimized;
    };
    const Case cases[] = {
        {"constant", kMinMaxConstant, nullptr, 0, false},
        {"two constants", kMinMaxTwoConstants, nullptr, 0, false},
        {"fitted curve", kMinMaxCurve, three, 3, true},
        {"two fitted curves", kMinMaxTwoCurves, three, 3, true},
        {"keyed curve", kMinMaxCurve, four, 4, false},
        {"two keyed curves", kMinMaxTwoCurves, four, 4, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        SpreadParticles(*system);
        ParticleStore& store = system->GetStore();
        CustomDataModule& module = system->GetModules().customData;
        module.mode[1] = 1;
        module.vectorComponentCount[1] = 3;
        for (int k = 0; k < 3; ++k)
        {
            MinMaxCurve& curve = module.vectors[1][k];
            // Each component gets its own scalar (1.5, 2.5, 3.5), so swapped components would not
            // match.
            curve.SetScalarAndMode(c.mode, 1.5f + static_cast<float>(k));
            curve.minScalar = -0.5f;
            if (c.keys != nullptr)
            {
                curve.GetMaxCurve().Assign(c.keys, c.keys + c.keyCount);
                if (c.mode == kMinMaxTwoCurves)
                {
                    // The lower curve keeps the key times and slopes but scales the values by
                    // -0.25, so a key of 1 becomes -0.25 and the two curves differ wherever the
                    // draw picks between them.
                    std::vector<Keyframe> lower(c.keys, c.keys + c.keyCount);
                    for (Keyframe& key : lower)
                        key.value *= -0.25f;
                    curve.GetMinCurve().Assign(lower.data(), lower.data() + lower.size());
                }
            }
            // This is setup as well as a check: the build has to follow the key assignments and
            // precede the update, so removing the expectation would also remove the build.
            EXPECT_EQ(curve.BuildOptimizedCurves(), c.optimized) << c.name;
        }
        UpdateParticleCustomData(module, store, kFrom, kEnd);
        for (size_t i = 0; i < 11; ++i)
        {
            const bool written = i >= kFrom && i < kEnd;
            for (int k = 0; k < 4; ++k)
            {
                // Age goes from percent to a 0..1 fraction: particle 3 at 29.1 evaluates at 0.291.
                // Adding k to the salt gives each component its own draw. Component 3 lies past
                // the count of 3 and must stay -7.
                const float expected =
                    written && k < 3 ? module.vectors[1][k].Evaluate(store.agePercent[i] * 0.01f,
                                                                     RandomFromSeed(store.randomSeed[i], 0x73A7F7BFu + k))
                                     : -7.0f;
                EXPECT_EQ(store.customData[1][k][i], expected) << c.name << " particle " << i << " component " << k;
                EXPECT_EQ(store.customData[0][k][i], -7.0f) << c.name << ": stream 0 is off";
            }
        }
    }
}

// Every colour mode, with blended and stepped gradients: the four channels of each particle are
// the mode's colour at its age (or at its draw) as the gradients themselves evaluate it.
TEST_F(ParticleCustomDataTest, EachColourModeLoopMatchesTheGradientsForEveryParticle)
{
    // The parameter top sets the red of the middle key, so the maximum gradient (0.9) and the
    // minimum one (0.1) give different colours.
    const auto ramp = [](Gradient& g, int32_t gradientMode, float top) {
        const Gradient::ColorKey colors[3] = {
            {ColorRGBAf(0, 0.2f, 1, 1), 0.0f}, {ColorRGBAf(top, 0.5f, 0, 1), 0.4f}, {ColorRGBAf(0.3f, 1, 0.6f, 1), 1.0f}};
        const Gradient::AlphaKey alphas[2] = {{1.0f, 0.0f}, {0.1f, 1.0f}};
        g.SetColorKeys(colors, 3);
        g.SetAlphaKeys(alphas, 2);
        g.SetMode(gradientMode);
    };
    struct Case
    {
        uint16_t mode;
        // These matter just for the modes that build the gradient: the maximum for 1, 3 and 4, the
        // minimum for 3. Elsewhere the 0 merely appears in the failure message.
        int32_t maxGradientMode, minGradientMode;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, Gradient::kModeBlend, 0},
        {1, Gradient::kModeFixed, 0},
        {2, 0, 0},
        {3, Gradient::kModeBlend, Gradient::kModeBlend},
        {3, Gradient::kModeFixed, Gradient::kModeBlend},
        {3, Gradient::kModeBlend, Gradient::kModeFixed},
        {3, Gradient::kModeFixed, Gradient::kModeFixed},
        {4, Gradient::kModeBlend, 0},
        {4, Gradient::kModeFixed, 0},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        SpreadParticles(*system);
        ParticleStore& store = system->GetStore();
        CustomDataModule& module = system->GetModules().customData;
        module.mode[0] = 2;
        MinMaxGradient& color = module.color[0];
        color.SetMode(c.mode);
        color.minColor = ColorRGBAf(0, 0, 0, 0);
        color.maxColor = ColorRGBAf(1, 0.5f, 0.25f, 2);  // above 1: stays unclamped
        // The same modes read GetMaxGradient() in the switch below, so the gradient has to be
        // created here first.
        if (c.mode == 1 || c.mode >= 3)
            ramp(color.GetOrCreateMaxGradient(), c.maxGradientMode, 0.9f);
        if (c.mode == 3)
            ramp(color.GetOrCreateMinGradient(), c.minGradientMode, 0.1f);
        UpdateParticleCustomData(module, store, kFrom, kEnd);
        const std::string name = "mode " + std::to_string(c.mode) + " max " + std::to_string(c.maxGradientMode) +
                                 " min " + std::to_string(c.minGradientMode);
        for (size_t i = 0; i < 11; ++i)
        {
            ColorRGBAf expected(-7, -7, -7, -7);
            if (i >= kFrom && i < kEnd)
            {
                const float t = store.agePercent[i] * 0.01f;
                // One draw per particle serves all four channels, unlike the vector streams, where
                // each component has its own salt.
                const float r = RandomFromSeed(store.randomSeed[i], 0x73A7F7BAu);
                // A draw of 0 gives a and 1 gives b. In mode 2 a draw of 0.5 gives 0.5, 0.25,
                // 0.125 and alpha 1, half of the unclamped 2.
                const auto between = [r](const ColorRGBAf& a, const ColorRGBAf& b) { return a + (b - a) * r; };
                switch (c.mode)
                {
                    case 0: expected = color.maxColor; break;
                    case 1: expected = color.GetMaxGradient()->Evaluate(t); break;
                    case 2: expected = between(color.minColor, color.maxColor); break;
                    case 3: expected = between(color.GetMinGradient()->Evaluate(t), color.GetMaxGradient()->Evaluate(t)); break;
                    // Mode 4 evaluates the maximum gradient at the draw instead of the age, so the
                    // particle's age has no effect on its colour.
                    default: expected = color.GetMaxGradient()->Evaluate(r); break;
                }
            }
            // Reads the colour as four consecutive floats from r on, which ties channel k to the
            // member order of ColorRGBAf.
            const float* channels = &expected.r;
            for (int k = 0; k < 4; ++k)
            {
                // Colours are compared within 1e-6, whereas the curve test demands exact equality.
                EXPECT_NEAR(store.customData[0][k][i], channels[k], 1e-6f) << name << " particle " << i << " channel " << k;
                EXPECT_EQ(store.customData[1][k][i], -7.0f) << name << ": stream 1 is off";
            }
        }
    }
}
