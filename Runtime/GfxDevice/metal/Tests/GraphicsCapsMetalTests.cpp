/*
 * Runs InitMetalGraphicsCaps on made-up Metal devices and checks the capabilities it fills in.
 * Family describes a device, and Fill creates it under a chosen system version, reads its
 * capabilities and releases it. The system version and the texture-usage switch are process-wide,
 * so Fill puts both back before it returns. One test varies family and version, one the sample
 * counts, and the last compares a full record with the profile ApplySpyCapsProfile gives for
 * Metal.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"

namespace
{
// Both switches are set before the device exists and are in force while its capabilities are read.
// They return to "9.0" and true afterwards, so a test sees no setting left by an earlier call. The
// record is returned by value and outlives the device.
GraphicsCaps Fill(const mtl::MTLDeviceProfile& profile, const char* version, bool usage = true)
{
    mtl::UIDeviceSetSystemVersion(version);
    mtl::MTLSetTextureDescriptorHasUsage(usage);
    auto* device = new mtl::MTLDevice(profile);
    GraphicsCaps caps;
    InitMetalGraphicsCaps(caps, *device);
    device->release();
    mtl::UIDeviceSetSystemVersion("9.0");
    mtl::MTLSetTextureDescriptorHasUsage(true);
    return caps;
}

// In a sample-count mask, bit n stands for n samples: the default 0x116 has bits 1, 2, 4 and 8.
// With query false the device does not answer questions about sample counts, whatever the mask
// says.
mtl::MTLDeviceProfile Family(int32_t family, bool v2, uint32_t sampleCounts = 0x116, bool query = true)
{
    mtl::MTLDeviceProfile profile;
    profile.name = "Kit GPU family " + std::to_string(family);
    profile.gpuFamily = family;
    profile.family3v2 = v2;
    profile.sampleCounts = sampleCounts;
    profile.respondsToSampleCountQuery = query;
    return profile;
}

// Fields that depend on the device or the system are checked per row; the checks without a column
// must hold for all the rows.
TEST(GraphicsCapsMetal, FamiliesAndSystemVersionsDecideTheVaryingFields)
{
    struct Case
    {
        const char* name;
        mtl::MTLDeviceProfile profile;
        const char* version;
        int32_t maxRenderTargets;
        bool astc, storeAndResolve, belowFamily3, depthResolve, indirect, swapFaces, views;
    };
    // Comparing rows separates the two influences. Family 1 appears on two versions: the swapped
    // stencil faces vanish and the texture views appear with 9.0, while the other columns stay the
    // same. Four or eight render targets, ASTC, depth resolve and indirect draws change with the
    // family.
    const Case cases[] = {
        {"family 1 on 8.0.2", Family(1, false), "8.0.2", 4, false, false, true, false, false, true, false},
        {"family 1 on 9.0", Family(1, false), "9.0", 4, false, false, true, false, false, false, true},
        {"family 3 v1 on 8.1", Family(3, false), "8.1", 8, true, false, false, true, true, false, false},
        {"family 3 v2 on 10.0", Family(3, true), "10.0", 8, true, true, false, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const GraphicsCaps caps = Fill(c.profile, c.version);
        // The whole console output is compared, so filling the capabilities may print this line
        // and nothing more.
        EXPECT_EQ("Initializing Metal device caps: " + c.profile.name + "\n", capture.Console());
        EXPECT_EQ(c.maxRenderTargets, caps.maxRenderTargets);
        // Formats 48 and 59 must both follow the astc column.
        EXPECT_EQ(c.astc, caps.supportsTextureFormat[48]);
        EXPECT_EQ(c.astc, caps.supportsTextureFormat[59]);
        EXPECT_EQ(c.storeAndResolve, caps.metal.hasStoreAndResolve);
        EXPECT_EQ(c.belowFamily3, caps.metal.isBelowFamily3);
        EXPECT_EQ(c.depthResolve, caps.metal.hasDepthResolve);
        EXPECT_EQ(c.indirect, caps.metal.hasIndirectDrawAndDispatch);
        EXPECT_EQ(c.swapFaces, caps.metal.swapStencilFaces);
        EXPECT_EQ(c.views, caps.metal.hasTextureViews);
        EXPECT_TRUE(caps.metal.hasTextureUsage);
        EXPECT_EQ(1, caps.shaderHardwareTier);
        EXPECT_EQ(c.profile.name, caps.rendererString.c_str());
        EXPECT_EQ("Apple", std::string(caps.vendorString.c_str()));
        EXPECT_EQ("Metal", std::string(caps.apiString.c_str()));
        EXPECT_FALSE(caps.supportsRenderTextureFormat[20] || caps.supportsRenderTextureFormat[21]);
        EXPECT_FALSE(caps.supportsTextureFormat[10] || caps.supportsTextureFormat[24]);
    }
}

// The mask is what the device takes among 2, 4 and 8 samples, and maxAntiAliasing is the highest
// count in it, or 1 when none is left.
TEST(GraphicsCapsMetal, SampleCountsFollowWhatTheDeviceTakes)
{
    struct Case
    {
        uint32_t deviceCounts;
        bool answersQuery;
        uint32_t mask;
        int32_t maxAntiAliasing;
    };
    // Without the query every count is taken; the single-sample bit is never set.
    const Case cases[] = {{0x116, true, 0x114, 8}, {0x016, true, 0x014, 4}, {0x002, false, 0x114, 8}, {0x002, true, 0, 1}};
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = Fill(Family(3, true, c.deviceCounts, c.answersQuery), "9.0");
        // The same mask must reach colour, sRGB and depth formats; one index of each is sampled.
        EXPECT_EQ(c.mask, caps.renderTextureSampleCounts[0]) << c.deviceCounts;
        EXPECT_EQ(c.mask, caps.renderTextureSampleCounts[25]);
        EXPECT_EQ(c.mask, caps.renderTextureSampleCountsSRGB[7]);
        EXPECT_EQ(c.mask, caps.depthSampleCounts[2]);
        EXPECT_EQ(c.maxAntiAliasing, caps.maxAntiAliasing);
    }
    EXPECT_FALSE(Fill(Family(3, true), "9.0", false).metal.hasTextureUsage);
}

// The device's record agrees with the Metal profile the render-target tests run under.
TEST(GraphicsCapsMetal, AgreesWithTheSpyProfileFieldByField)
{
    const GraphicsCaps filled = Fill(Family(3, true), "9.0");
    GraphicsCaps profile;
    ApplySpyCapsProfile(profile, kGfxRendererMetal);
// The field's name is turned into text for the failure message, since the values alone would not
// tell which line failed. A field is compared only if it is listed below.
#define VEXRA_SAME_FIELD(field) EXPECT_EQ(profile.field, filled.field) << #field
    VEXRA_SAME_FIELD(rendererType);
    VEXRA_SAME_FIELD(graphicsShaderLevel);
    VEXRA_SAME_FIELD(maxTextureSize);
    VEXRA_SAME_FIELD(maxCubeMapSize);
    VEXRA_SAME_FIELD(maxRenderTextureSize);
    VEXRA_SAME_FIELD(maxTextureArraySlices);
    VEXRA_SAME_FIELD(supports3DTextures);
    VEXRA_SAME_FIELD(supports2DArrayTextures);
    VEXRA_SAME_FIELD(npotSupport);
    VEXRA_SAME_FIELD(npotRenderTextureSupport);
    VEXRA_SAME_FIELD(hasSRGBReadWrite);
    VEXRA_SAME_FIELD(hasNativeDepthTexture);
    VEXRA_SAME_FIELD(hasMultiSampleRenderTextures);
    VEXRA_SAME_FIELD(hasAutoResolveMultiSample);
    VEXRA_SAME_FIELD(hasMultiSample2DArray);
    VEXRA_SAME_FIELD(hasMipMappedRenderTextures);
    VEXRA_SAME_FIELD(noMipsOn3DRenderTextures);
    VEXRA_SAME_FIELD(hasRenderToCubemap);
    VEXRA_SAME_FIELD(hasRenderTo3DTexture);
    VEXRA_SAME_FIELD(hasStencilInDepthTexture);
    VEXRA_SAME_FIELD(hasHalfVertexAttributes);
    VEXRA_SAME_FIELD(hasInstancing);
    VEXRA_SAME_FIELD(hasSeparateAlphaBlend);
    VEXRA_SAME_FIELD(hasBlendSub);
    VEXRA_SAME_FIELD(hasBlendMinMax);
    VEXRA_SAME_FIELD(usesOpenGLTextureOrigin);
    VEXRA_SAME_FIELD(usesReversedZBuffer);
    VEXRA_SAME_FIELD(usesMinusOneToOneClipDepth);
    VEXRA_SAME_FIELD(hasNativeShadowMap);
    VEXRA_SAME_FIELD(hasCubeArrayTextures);
    VEXRA_SAME_FIELD(supportsComputeShaders);
    VEXRA_SAME_FIELD(maxAntiAliasing);
    VEXRA_SAME_FIELD(maxRenderTargets);
    VEXRA_SAME_FIELD(maxRandomWriteTargets);
#undef VEXRA_SAME_FIELD
    // The per-format arrays are compared over their full length, and the index is printed on
    // failure.
    for (int32_t i = 0; i < GraphicsCaps::kRenderTextureFormatCount; ++i)
    {
        EXPECT_EQ(profile.supportsRenderTextureFormat[i], filled.supportsRenderTextureFormat[i]) << i;
        EXPECT_EQ(profile.supportsRandomWriteFormat[i], filled.supportsRandomWriteFormat[i]) << i;
        EXPECT_EQ(profile.renderTextureSampleCounts[i], filled.renderTextureSampleCounts[i]) << i;
        EXPECT_EQ(profile.renderTextureSampleCountsSRGB[i], filled.renderTextureSampleCountsSRGB[i]) << i;
    }
    for (int32_t i = 0; i < GraphicsCaps::kDepthFormatCount; ++i)
        EXPECT_EQ(profile.depthSampleCounts[i], filled.depthSampleCounts[i]) << i;
}
}  // namespace
