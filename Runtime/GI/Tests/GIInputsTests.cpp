/*
 * Checks which inputs count for realtime GI. The hash tests take a base input, change one thing in
 * a copy and compare: an equal hash means the change must not matter, a different one that it
 * must. The environment tests also read the rendered cube's texels, and the last test checks which
 * lights are picked as realtime. Apart from one skybox that is expected to fail, the ambient modes
 * here render without a device.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/GI/GIInputs.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Room for six faces of RGBA floats: size * size * 6 * 4, or 96 floats for size 2. The -1 fill
// makes a texel that was never written stand out.
std::vector<float> Cube(const GIAmbientInputs& a, int32_t size = 2)
{
    std::vector<float> texels(size_t(size) * size * 24, -1.0f);
    EXPECT_TRUE(RenderEnvironmentCube(a, size, texels.data()));
    return texels;
}

// Sits at x = 5, as column 3 of the matrix holds the translation, so the position is not simply
// zero.
GILightInputs Directional()
{
    GILightInputs light;
    light.type = kGILightDirectional;
    light.localToWorld.Get(0, 3) = 5.0f;
    return light;
}
}  // namespace

TEST(GIEnvironment, SkyboxWithoutMaterialIsFlatAndBlackStillHashesTheMode)
{
    GIAmbientInputs flat;
    flat.mode = kGIAmbientFlat;
    flat.sky = {0.5f, 0.25f, 1.0f, 1.0f};
    GIAmbientInputs skybox = flat;
    skybox.mode = kGIAmbientSkybox;
    EXPECT_EQ(Cube(flat), Cube(skybox));
    // The colours go in as gamma and come out linear; 1.0 is the same in both.
    EXPECT_FLOAT_EQ(Cube(flat)[0], GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(Cube(flat)[2], 1.0f);
    // The hash differs only by the mode word.
    EXPECT_FALSE(ComputeEnvironmentHash(flat) == ComputeEnvironmentHash(skybox));

    // Intensity matters only with a skybox material.
    GIAmbientInputs brighter = flat;
    brighter.intensity = 3.0f;
    EXPECT_EQ(ComputeEnvironmentHash(flat), ComputeEnvironmentHash(brighter));
    skybox.hasSkybox = true;
    GIAmbientInputs skyboxBright = skybox;
    skyboxBright.intensity = 3.0f;
    EXPECT_FALSE(ComputeEnvironmentHash(skybox) == ComputeEnvironmentHash(skyboxBright));
    std::vector<float> texels(24 * 4);
    EXPECT_FALSE(RenderEnvironmentCube(skybox, 2, texels.data()));  // needs the device

    GIAmbientInputs black = flat;
    black.sky = {0, 0, 0, 1};
    // Rebuilds the hash by hand. For a black sky the mode word is followed by one fixed word in
    // place of the colours, and each append continues from the hash so far, so the order counts.
    Hash128 expected;
    const int32_t mode = kGIAmbientFlat;
    const uint32_t constant = 0x0C02D526;
    SpookyHashAppend(&mode, 4, expected);
    SpookyHashAppend(&constant, 4, expected);
    EXPECT_EQ(ComputeEnvironmentHash(black), expected);
    // Black must still differ from the default hash, which would look like an environment that was
    // never hashed.
    EXPECT_FALSE(expected == Hash128());
}

TEST(GIEnvironment, TrilightFacesClampAndUseSkyAboveGroundBelow)
{
    GIAmbientInputs a;
    a.mode = kGIAmbientTrilight;
    // Red lies above 1 on purpose: face 2 is expected to hold 1.
    a.sky = {2.0f, 0, 0, 1};
    a.equator = {0, 1, 0, 1};
    a.ground = {0, 0, 0.5f, 1};
    const std::vector<float> t = Cube(a, 1);
    // The trilight colours pass through 8 bits before the conversion: 0.5 * 255 = 127.5 becomes
    // 128. The flat mode above converts 0.5 directly.
    const float half = GammaToLinearSpace(128.0f / 255.0f);
    // Face 2 takes the sky, face 3 the ground and the four sides the equator.
    const struct { int face; float r, g, b; } faces[] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {2, 1, 0, 0}, {3, 0, 0, half}, {4, 0, 1, 0}, {5, 0, 1, 0}};
    for (const auto& f : faces)
    {
        // With size 1 a face is a single texel of four floats, so face 3 starts at index 12.
        EXPECT_FLOAT_EQ(t[f.face * 4 + 0], f.r) << f.face;
        EXPECT_FLOAT_EQ(t[f.face * 4 + 1], f.g) << f.face;
        EXPECT_FLOAT_EQ(t[f.face * 4 + 2], f.b) << f.face;
        EXPECT_FLOAT_EQ(t[f.face * 4 + 3], 1.0f) << f.face;
    }
    // Without an output buffer the call must report failure and not write.
    EXPECT_FALSE(RenderEnvironmentCube(a, 1, nullptr));
}

TEST(GIMaterialHash, PropertyOrderDoesNotMatterButValuesDo)
{
    GIMaterialInputs a;
    GIMaterialProperty color;
    color.name = "_Color";
    color.kind = GIMaterialProperty::kColor;
    color.value[0] = 1.0f;
    GIMaterialProperty gloss;
    gloss.name = "_Glossiness";
    gloss.value[0] = 0.5f;
    GIMaterialProperty texture;
    texture.name = "_MainTex";
    texture.kind = GIMaterialProperty::kTexture;
    texture.hasTexture = true;
    a.properties = {color, gloss, texture};
    GIMaterialInputs b = a;
    b.properties = {texture, gloss, color};
    EXPECT_EQ(ComputeGIMaterialHash(a), ComputeGIMaterialHash(b));
    // After the reordering index 0 is the texture, so this changes a setting that belongs to a
    // texture.
    b.properties[0].wrapMode = 1;
    EXPECT_FALSE(ComputeGIMaterialHash(a) == ComputeGIMaterialHash(b));
    GIMaterialInputs boosted = a;
    boosted.albedoBoost = 2.0f;
    EXPECT_FALSE(ComputeGIMaterialHash(a) == ComputeGIMaterialHash(boosted));
}

TEST(GILightHash, DirectionalMoveKeepsTheHashColourAndPointMovesChangeIt)
{
    const GILightSettings settings;
    const GILightInputs light = Directional();
    GILightInputs moved = light;
    // Moves the light along y only; a directional light shines the same from anywhere, so its hash
    // must not change.
    moved.localToWorld.Get(1, 3) = -40.0f;
    EXPECT_EQ(ComputeLightHash(light, settings), ComputeLightHash(moved, settings));
    GILightInputs noise = light;
    // Stands for the rounding noise of a recomputed rotation, which should not count as a change
    // of the light.
    noise.localToWorld.Get(0, 0) += 1e-5f;
    EXPECT_EQ(ComputeLightHash(light, settings), ComputeLightHash(noise, settings));

    GILightInputs red = light;
    red.color = {1, 0, 0, 1};
    GILightInputs point = light, pointMoved = moved;
    // The same two positions as before, now as point lights, where the position does matter.
    point.type = pointMoved.type = kGILightPoint;
    GILightSettings linear;
    linear.linearIntensity = true;
    EXPECT_FALSE(ComputeLightHash(light, settings) == ComputeLightHash(red, settings));
    EXPECT_FALSE(ComputeLightHash(point, settings) == ComputeLightHash(pointMoved, settings));
    EXPECT_FALSE(ComputeLightHash(light, settings) == ComputeLightHash(light, linear));
}

TEST(GILightHash, CollectTakesEnabledRealtimeLightsOnly)
{
    // Light 0 keeps its defaults and serves as the plain accepted case; each of the others differs
    // from it in one field.
    std::vector<GILightInputs> lights(7);
    lights[1].intensity = 0.0f;
    lights[2].enabledAndActive = false;
    lights[3].isPrefabAsset = true;
    lights[4].bakedLightmappingMask = 0x2;        // baked only
    lights[5].type = kGILightArea;                // 0x20002
    lights[6].bakedLightmappingMask = 0x10004;    // realtime and more
    std::vector<const GILightInputs*> out;
    // With the flag false nothing is collected, although two of the lights would qualify.
    EXPECT_EQ(CollectRealtimeGILights(lights, false, out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(CollectRealtimeGILights(lights, true, out), 2);
    ASSERT_EQ(out.size(), 2u);
    // The result points into the lights vector and keeps its order, so that vector must not be
    // resized while the result is in use.
    EXPECT_EQ(out[0], &lights[0]);
    EXPECT_EQ(out[1], &lights[6]);
    EXPECT_EQ(GetGILightmappingMask(lights[0]), 0x10001u);
}
