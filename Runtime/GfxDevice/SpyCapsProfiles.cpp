/*
 * Fills a capability record with fixed values in two layers: first those shared by both back ends,
 * then the Metal or the OpenGL ES ones. Both branches write the same set of fields, so one profile
 * can be applied over the other without leaving values behind; a field added to one branch needs a
 * value in the other. PostInitialize is not called, so the flags it derives keep their previous
 * state.
 */
#include "Runtime/GfxDevice/SpyCapsProfiles.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Smaller than the 32-entry tables: codes 26 to 31 stay unsupported as render textures.
constexpr int32_t kRenderTextureFormats = 26;

// What both back ends have.
void ApplyCommon(GraphicsCaps& caps)
{
    caps.graphicsShaderLevel = 50;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.supports3DTextures = caps.supports2DArrayTextures = true;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.hasNativeDepthTexture = true;
    caps.hasMultiSampleRenderTextures = true;
    caps.hasAutoResolveMultiSample = false;
    caps.hasMultiSample2DArray = false;
    caps.hasMipMappedRenderTextures = true;
    caps.noMipsOn3DRenderTextures = false;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3DTexture = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasHalfVertexAttributes = true;
    caps.hasInstancing = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSub = caps.hasBlendMinMax = true;
}
}  // namespace

void ApplySpyCapsProfile(GraphicsCaps& caps, int32_t renderer)
{
    ApplyCommon(caps);
    bool* formats = caps.supportsRenderTextureFormat;
    // Clears the constructor's defaults and any earlier profile, since the OpenGL ES branch below
    // only switches formats on.
    std::fill(formats, formats + GraphicsCaps::kRenderTextureFormatCount, false);
    if (renderer == kGfxRendererMetal)
    {
        caps.rendererType = kGfxRendererMetal;
        caps.usesOpenGLTextureOrigin = false;
        caps.usesReversedZBuffer = true;
        caps.usesMinusOneToOneClipDepth = false;
        caps.hasNativeShadowMap = true;
        caps.hasCubeArrayTextures = false;
        caps.supportsComputeShaders = true;
        caps.maxAntiAliasing = 8;
        caps.maxRenderTargets = 8;
        caps.maxRandomWriteTargets = 8;
        // All codes from 0 to 25 except 20 and 21.
        for (int32_t format = 0; format < kRenderTextureFormats; ++format)
            formats[format] = format != 20 && format != 21;
        std::fill(caps.supportsRandomWriteFormat, caps.supportsRandomWriteFormat + GraphicsCaps::kRenderTextureFormatCount,
                  true);
        std::fill(caps.renderTextureSampleCounts, caps.renderTextureSampleCounts + kRenderTextureFormats, 0x114u);
        std::fill(caps.renderTextureSampleCountsSRGB, caps.renderTextureSampleCountsSRGB + kRenderTextureFormats,
                  0x114u);
        std::fill(caps.depthSampleCounts, caps.depthSampleCounts + GraphicsCaps::kDepthFormatCount, 0x114u);
        return;
    }
    caps.rendererType = renderer;
    caps.usesOpenGLTextureOrigin = true;
    caps.usesReversedZBuffer = false;
    caps.usesMinusOneToOneClipDepth = true;
    caps.hasNativeShadowMap = false;
    caps.hasCubeArrayTextures = true;
    caps.supportsComputeShaders = true;
    caps.maxAntiAliasing = 4;
    caps.maxRenderTargets = 8;
    caps.maxRandomWriteTargets = 8;
    // The formats an ES 3.2 context with float colour buffers renders; shadow maps (3) need an
    // extension this context lacks.
    for (int32_t format : {0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 24, 25})
        formats[format] = true;
    // Needs the same clearing first, because the Metal branch sets the whole table to true.
    std::fill(caps.supportsRandomWriteFormat, caps.supportsRandomWriteFormat + GraphicsCaps::kRenderTextureFormatCount,
              false);
    for (int32_t format : {0, 2, 11, 14, 17, 19})
        caps.supportsRandomWriteFormat[format] = true;
    // Runs after the format list is complete, because the counts are derived from it. In 0x14 bits
    // 2 and 4 are set, meaning 2 and 4 samples; a format that cannot be rendered gets 0. Among
    // sRGB targets only format 0 is multisampled.
    for (int32_t format = 0; format < kRenderTextureFormats; ++format)
    {
        caps.renderTextureSampleCounts[format] = formats[format] ? 0x14u : 0u;
        caps.renderTextureSampleCountsSRGB[format] = format == 0 ? 0x14u : 0u;
    }
    // Index 0 means no depth buffer. Its wider mask takes nothing away from a colour format's:
    // 0x114 & 0x14 is still 0x14.
    caps.depthSampleCounts[0] = 0x114u;
    caps.depthSampleCounts[1] = caps.depthSampleCounts[2] = 0x14u;
}
