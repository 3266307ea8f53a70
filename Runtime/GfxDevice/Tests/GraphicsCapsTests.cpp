/*
 * Checks the device capability record from its defaults, through the startup check that accepts or
 * refuses a device, to the values derived once a back end has filled it in. The tests write the
 * fields a back end would write, call CheckGPUSupported or PostInitialize, and compare the outcome
 * with a table row. PostInitialize also fires the global graphicsDeviceReady callbacks, so that
 * test registers a counting function and must take it off again.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

TEST(GraphicsCaps, DefaultsDescribeAMinimalDevice)
{
    const GraphicsCaps caps;
    EXPECT_EQ(20, caps.graphicsShaderLevel);
    EXPECT_EQ(2, caps.shaderHardwareTier);
    EXPECT_EQ(8, caps.maxTextureParameters);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(0, caps.maxRandomWriteTargets);
    // These three start out true, unlike the features checked next, so a device without the
    // filtering goes on claiming it until the flag is cleared.
    EXPECT_TRUE(caps.hasHalfFloatFiltering && caps.hasFloatFiltering && caps.hasDepthRenderTextureFiltering);
    EXPECT_FALSE(caps.hasSRGBReadWrite || caps.supportsComputeShaders || caps.supports3DTextures ||
                 caps.hasSeparateAlphaBlend || caps.hasDeferredPasses || caps.hasPrePassRendering);
    EXPECT_EQ(0, caps.npotSupport);
    for (bool supported : caps.supportsTextureFormat)
        EXPECT_FALSE(supported);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth]);
    EXPECT_TRUE(caps.rendererString.empty());
}

TEST(GraphicsCaps, StartupCheckRefusesDevicesBelowTheMinimum)
{
    // An empty expected string means the device is accepted. The level selects the ES version
    // demanded: with kGfxRendererOpenGLES3x, level 2 needs 3.0 and level 3 needs 3.1, so version
    // 3.0 passes the first and fails the second. The linear rows use versions that already pass,
    // which leaves srgb to decide; kGfxRendererNull is let through without it, kGfxRendererMetal
    // is not.
    const struct
    {
        int32_t renderer, level, major, minor, colorSpace;
        bool srgb;
        const char* expected;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, 3, 0, kGammaColorSpace, false, ""},
        {kGfxRendererOpenGLES3x, 2, 2, 0, kGammaColorSpace, false,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 2, 0, 0, kGammaColorSpace, false, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 3, 3, 0, kGammaColorSpace, false,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 2, kGammaColorSpace, false, ""},
        {kGfxRendererOpenGLES20, 1, 1, 1, kGammaColorSpace, false,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {kGfxRendererOpenGLES20, 1, 2, 0, kGammaColorSpace, false, ""},
        {kGfxRendererOpenGLES3x, 7, 1, 0, kGammaColorSpace, false, ""},   // other levels pass
        {kGfxRendererOpenGLCore, 0, 3, 1, kGammaColorSpace, false,
         "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 0, 3, 2, kGammaColorSpace, false, ""},
        {kGfxRendererMetal, 0, 0, 0, kGammaColorSpace, false, ""},
        {kGfxRendererOpenGLES3x, 2, 3, 2, kLinearColorSpace, false,
         "Your GPU (TestGPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLES3x, 2, 3, 2, kLinearColorSpace, true, ""},
        {kGfxRendererNull, 0, 0, 0, kLinearColorSpace, false, ""},
        {kGfxRendererMetal, 0, 0, 0, kLinearColorSpace, false, "Your GPU (TestGPU) or driver doesn't support linear rendering"},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.rendererString = "TestGPU";
        caps.gles.level = c.level;
        caps.glMajorVersion = c.major;
        caps.glMinorVersion = c.minor;
        caps.hasSRGBReadWrite = c.srgb;
        EXPECT_STREQ(c.expected, caps.CheckGPUSupported(c.renderer, c.colorSpace).c_str())
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

namespace
{
// The callback takes no context, so its count lives here. It is not reset; the test compares it
// with the value read just before.
int s_ReadyCalls = 0;
void OnReady()
{
    ++s_ReadyCalls;
}
}  // namespace

TEST(GraphicsCaps, PostInitializeDerivesThePathsFromWhatTheDeviceFound)
{
    GetGlobalCallbackArrays().graphicsDeviceReady.Register(&OnReady);
    // Pre-pass needs a shader level of 30 where 20 is too low, depth render textures, and memory
    // of 450 or the value -1; 449 fails. Deferred needs pre-pass too, a back end that found it,
    // and enough targets: 4 will do, 3 in the last row will not.
    const struct
    {
        int32_t level;
        bool depth;
        int32_t memory;
        bool prePass;
        bool deviceDeferred;   // what the back end found
        int32_t targets;
        bool deferred;
    } cases[] = {{30, true, -1, true, true, 4, true},     {30, true, 450, true, true, 8, true},
                 {30, true, 449, false, true, 4, false},  {20, true, 1024, false, true, 4, false},
                 {50, false, 1024, false, true, 4, false}, {50, true, 1024, true, false, 4, false},
                 {50, true, 1024, true, true, 3, false}};
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.graphicsShaderLevel = c.level;
        caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] = c.depth;
        // This field is both input and output: PostInitialize turns the back end's true into false
        // when a condition fails, as in the row with 449.
        caps.hasDeferredPasses = c.deviceDeferred;
        caps.maxRenderTargets = c.targets;
        const int before = s_ReadyCalls;
        caps.PostInitialize(c.memory);
        EXPECT_EQ(c.prePass, caps.hasPrePassRendering) << c.level << " " << c.memory;
        EXPECT_EQ(c.deferred, caps.hasDeferredPasses) << c.level << " " << c.memory << " " << c.targets;
        EXPECT_EQ(before + 1, s_ReadyCalls);
    }
    // The callback array is global, so an entry left behind would still be called after this test.
    GetGlobalCallbackArrays().graphicsDeviceReady.Unregister(&OnReady);

    GraphicsCaps caps;
    caps.rendererString = "a renderer name longer than the inline text";
    caps.apiString = "OpenGL ES 3.2";
    caps.ReleaseStrings();
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_TRUE(caps.apiString.empty());
}

TEST(GraphicsCaps, StereoNamesResolveFromTheirStatics)
{
    ShaderPropertyName::Find("");   // the names' start-up (on first use here)
    const StereoPropertyNames& names = GetStereoPropertyNames();
    EXPECT_STREQ("VexraStereoGlobals", names.stereoGlobals.GetName());
    EXPECT_STREQ("VexraStereoEyeIndices_LeftRight", names.stereoEyeIndicesLeftRight.GetName());
    // Looking the text up again must give the same index, so the static and the run-time lookup
    // have to share one numbering.
    EXPECT_EQ(ShaderPropertyName::Find("VexraDrawCallInfo"), names.drawCallInfo.index);
    EXPECT_FALSE(names.drawCallInfo.IsBuiltin());
}
