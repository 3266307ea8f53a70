/*
 * Fills the capability record for a Metal device in one straight pass. Three feature-set queries
 * come first, and their answers feed the render-target limit, one block of texture formats and
 * several back-end flags further down. The sample counts are gathered into one bit mask, which is
 * then copied to the format tables and read again for the highest anti-aliasing level, so the mask
 * must be complete before either use.
 */
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"

#include <algorithm>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
// Length of the render-texture loops and fills below; it must not exceed the length of the arrays
// they write in the record.
constexpr int32_t kRenderTextureFormats = 26;

// The comparison is numeric, so 10.0 counts as later than 9.0, where a plain text comparison would
// put it first.
bool SystemVersionReached(const char* version)
{
    return mtl::NSNumericCompare(mtl::UIDeviceSystemVersion(), version) >= 0;
}
}  // namespace

void InitMetalGraphicsCaps(GraphicsCaps& caps, const mtl::MTLDevice& device)
{
    PrintConsole("Initializing Metal device caps: %s\n", device.name().c_str());
    const bool family2 = device.supportsFeatureSet(mtl::MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool family3 = device.supportsFeatureSet(mtl::MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool family3v2 = device.supportsFeatureSet(mtl::MTLFeatureSet_iOS_GPUFamily3_v2);

    // Texts.
    caps.rendererString = device.name().c_str();
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    // This string and the next are taken from the one set just before, so the three assignments
    // must stay in this order.
    caps.deviceVersionString = caps.driverVersionString;
    caps.apiString = caps.deviceVersionString;

    // Fixed values and limits.
    caps.rendererType = kGfxRendererMetal;
    caps.graphicsShaderLevel = 50;
    caps.shaderHardwareTier = 1;
    caps.requiredVertexChannels = 0x86;
    caps.usesReversedZBuffer = true;
    caps.usesMinusOneToOneClipDepth = false;
    caps.usesOpenGLTextureOrigin = false;
    caps.maxTextureParameters = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxRenderTargets = family2 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasRandomWriteTarget = true;
    caps.hasMultiSampleRenderTextures = true;
    caps.hasSeparateAlphaBlend = caps.hasSeparateMRTBlend = true;
    caps.hasBlendSub = caps.hasBlendMinMax = true;
    caps.hasMipMappedRenderTextures = true;
    caps.noMipsOn3DRenderTextures = false;
    caps.supports3DTextures = caps.supports2DArrayTextures = true;
    caps.hasCubeArrayTextures = false;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.supportsComputeShaders = true;
    caps.hasInstancing = true;
    caps.hasRenderTo3DTexture = true;
    caps.hasNativeDepthTexture = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasHalfVertexAttributes = true;
    caps.hasNativeShadowMap = true;
    caps.hasRenderToCubemap = true;
    caps.hasAutoResolveMultiSample = false;
    caps.hasMultiSample2DArray = false;
    caps.supportedShaderTypeCount = 2;
    caps.supportedShaderTypes[0] = kShaderGpuProgramMetalVS;
    caps.supportedShaderTypes[1] = kShaderGpuProgramMetalFS;

    // Format tables.
    auto setRange = [&](int32_t first, int32_t last, bool value) {
        for (int32_t format = first; format <= last; ++format)
            caps.supportsTextureFormat[format] = value;
    };
    setRange(1, 9, true);
    setRange(13, 22, true);
    setRange(30, 33, true);
    setRange(41, 47, true);
    setRange(62, 63, true);
    setRange(10, 12, false);
    setRange(24, 27, false);
    setRange(48, 59, family2);
    for (int32_t format = 0; format < kRenderTextureFormats; ++format)
        caps.supportsRenderTextureFormat[format] = format != 20 && format != 21;
    std::fill(caps.supportsRandomWriteFormat, caps.supportsRandomWriteFormat + GraphicsCaps::kRenderTextureFormatCount, true);

    // Sample counts: a device without the query takes every count.
    uint32_t mask = 0;
    // The bit number is the sample count itself: a device that takes 2 and 4 but not 8 gives 4 +
    // 16 = 20. The test for the query comes first, so the query is not called on a device that
    // lacks it.
    for (uint32_t samples : {2u, 4u, 8u})
        if (!device.respondsToSupportsTextureSampleCount() || device.supportsTextureSampleCount(samples))
            mask |= 1u << samples;
    std::fill(caps.renderTextureSampleCounts, caps.renderTextureSampleCounts + kRenderTextureFormats, mask);
    std::fill(caps.renderTextureSampleCountsSRGB, caps.renderTextureSampleCountsSRGB + kRenderTextureFormats, mask);
    std::fill(caps.depthSampleCounts, caps.depthSampleCounts + GraphicsCaps::kDepthFormatCount, mask);
    caps.maxAntiAliasing = 1;
    // Tries the highest count first: with a mask of 20, bit 8 is clear and bit 4 is set, so the
    // result is 4. An empty mask leaves it at 1.
    for (int32_t samples = 8; samples >= 2; samples /= 2)
        if ((mask & (1u << samples)) != 0)
        {
            caps.maxAntiAliasing = samples;
            break;
        }

    // The back end's own flags.
    caps.metal.hasStoreAndResolve = family3v2;
    caps.metal.isBelowFamily3 = !family3v2 && !family3;
    caps.metal.hasDepthResolve = family3;
    caps.metal.hasIndirectDrawAndDispatch = family3;
    caps.metal.swapStencilFaces = !SystemVersionReached("8.1");
    const mtl::MTLClassObject* descriptorClass = mtl::MTLBundleClassNamed("MTLTextureDescriptor");
    // The class is looked up at run time, and a null result ends the test before the property is
    // asked for.
    caps.metal.hasTextureUsage = descriptorClass != nullptr && descriptorClass->hasProperty("usage");
    caps.metal.hasTextureViews = SystemVersionReached("9.0");
}
