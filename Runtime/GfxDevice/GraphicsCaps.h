#pragma once
// The capability record of the graphics device: one per process, filled by the device back end when
// it is created (from the live context's queries) and read everywhere a path depends on what the
// device can do. Until a device fills it, every field holds its constructor default, which describes
// a minimal device, so a headless player without a device takes the fallback paths.
//
//     const GraphicsCaps& caps = GetGraphicsCaps();
//     if (caps.supportsComputeShaders) ...
//     const core::string why = caps.CheckGPUSupported(renderer, colorSpace);   // "" when usable
//
// Only the main thread writes it, during device creation (the back end fills it, then calls
// PostInitialize); readers on other threads start after that.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

struct GraphicsCaps
{
    enum
    {
        kTextureFormatCount = 64,          // indexed by texture format code
        kRenderTextureFormatCount = 32,    // indexed by render-texture format code
        kRenderTextureFormatDepth = 1,
    };

    GraphicsCaps();

    // "" when the device can run this player, else the reason. rendererType is the current device's
    // (4: none); colorSpace the project's active colour space (1 linear).
    core::string CheckGPUSupported(int32_t rendererType, int32_t colorSpace) const;
    // Called by the back end once it has filled the record: derives the rendering-path flags and
    // raises the graphics-device-ready callbacks. physicalMemoryMB < 0 means unknown.
    void PostInitialize(int32_t physicalMemoryMB = -1);
    // Empties the five texts and frees their memory (device shutdown).
    void ReleaseStrings();

    // The device's texts: GPU name (quoted by the start-up check), vendor, driver version, the
    // version scripts see as graphicsDeviceVersion, and the graphics interface's text.
    core::string rendererString;
    core::string vendorString;
    core::string driverVersionString;
    core::string deviceVersionString;
    core::string apiString;

    int32_t graphicsShaderLevel = 20;     // ES 2.0: 30, ES 3.0: 40, ES 3.1 and Metal: 50
    int32_t shaderHardwareTier = 2;       // 0-2; sub-programs of another tier are skipped
    int32_t maxTextureParameters = 8;     // texture parameters one GPU program may use
    int32_t maxTextureSize = 256;
    int32_t maxRandomWriteTargets = 0;
    bool hasSeparateAlphaBlend = false;
    bool hasSeparateMRTBlend = false;
    bool hasBlendSub = false;             // blend operations 1 and 2
    bool hasBlendMinMax = false;          // 3 and 4
    bool hasBlendLogicOps = false;        // 5-20
    bool hasBlendAdvanced = false;        // 21-35
    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
    bool hasHalfFloatFiltering = true;
    bool hasFloatFiltering = true;
    bool hasDepthRenderTextureFiltering = true;
    bool supports3DTextures = false;
    bool supports2DArrayTextures = false;
    int32_t npotSupport = 0;              // 0 none, 1 restricted, 2 full
    int32_t npotRenderTextureSupport = 0;
    bool compressedTexturesNeedPOT = false;
    bool hasSRGBReadWrite = false;        // linear rendering works
    bool supportsComputeShaders = false;
    bool hasPrePassRendering = false;     // set by PostInitialize
    // Rendering path 3 and the passes with light mode "DEFERRED" (not built without it): set by the
    // back end (OpenGL ES 3 and up with four colour targets and a depth texture with stencil);
    // PostInitialize keeps it only with path 2 and four colour targets.
    bool hasDeferredPasses = false;
    // The OpenGL version the driver reports (the family level is gles.level).
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;

    // Filled by the back end at creation.
    int32_t rendererType = 0;

    // Read by the device base class, program creation and batching.
    enum { kMaxSupportedShaderTypes = 16 };
    int32_t supportedShaderTypeCount = 0;
    int32_t supportedShaderTypes[kMaxSupportedShaderTypes] = {};
    int32_t maxAntiAliasing = 1;
    bool usesMinusOneToOneClipDepth = false;   // clip depth runs from -1 to 1 (no remap to 0..1)
    bool usesReversedZBuffer = false;
    bool hasInstancing = false;
    bool hasWireframe = false;
    // The device's Clear honours the viewport (else a clear of part of the target is drawn), and a
    // device whose Clear must never be used (every clear is drawn). Both off on every back end.
    bool clearRespectsViewport = false;
    bool alwaysClearWithDraw = false;
    bool hasRandomWriteTarget = false;
    // Skinned meshes may use the device's skinning operations; the back ends' detection leaves it off.
    bool hasGPUSkinning = false;
    // Filled by the OpenGL ES capability detection (off until a device fills them).
    int32_t maxCubeMapSize = 256;
    int32_t maxRenderTextureSize = 256;
    int32_t maxTextureArraySlices = 1;
    int32_t maxRenderTargets = 1;
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMap = false;       // hardware depth comparison in samplers
    bool hasCubeArrayTextures = false;
    bool hasMultiSampleRenderTextures = false;
    bool hasAutoResolveMultiSample = false;
    bool hasHalfVertexAttributes = false;
    // Channels every draw must feed (Normal, Color and Tangent on both back ends): a mesh without
    // them gets the device's default vertex buffers for them.
    uint32_t requiredVertexChannels = 0x86;
    bool hasSparseTextures = false;
    bool usesOpenGLTextureOrigin = false;
    bool supportsRandomWriteFormat[kRenderTextureFormatCount] = {};   // by render-texture format code

    // Render-texture creation. The sample counts a colour format renders with (by render-texture
    // format code; the sRGB table for sRGB targets) and a depth buffer (by depth format 0 none,
    // 1 16-bit, 2 24-bit with stencil): bit n set means n samples (the single-sample bit is not
    // used, one sample is always possible), so 0x114 is 2, 4 and 8.
    enum { kDepthFormatCount = 3 };
    uint32_t renderTextureSampleCounts[kRenderTextureFormatCount] = {};
    uint32_t renderTextureSampleCountsSRGB[kRenderTextureFormatCount] = {};
    uint32_t depthSampleCounts[kDepthFormatCount] = {};
    bool hasRenderToCubemap = true;           // cube maps can be render targets
    bool needsFullClear = false;              // a clear before a skybox must clear colour too
    bool hasRenderTo3DTexture = false;        // slices of volume textures can be render targets
    bool hasMipMappedRenderTextures = false;  // render textures may have a mip chain
    bool noMipsOn3DRenderTextures = false;    // ... except volume ones
    bool hasMultiSample2DArray = false;       // multisampled 2D-array targets, resolved automatically
    // The depth buffer of a 2D render texture can be sampled as a texture of its own (with its
    // stencil), so creation gives it the texture's second id.
    bool hasStencilInDepthTexture = false;

    // The OpenGL ES back end's part: the device level (GlDeviceLevel: 0 unspecified, 1 ES 2.0,
    // 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 AEP, 5-12 desktop 3.2 to 4.5; the start-up check reads it), its
    // limits and the features the GL layer tests before it calls an entry point. Filled from the
    // live context's queries.
    struct GLES
    {
        int32_t level = 0;
        bool forceClamped = false;               // "force-clamped": extensions beyond the level are not consulted
        int32_t maxAASamples = 1;
        int32_t versionMajorFromString = 0;      // the number after "OpenGL ES " in the version text
        // Vendor families, from the renderer text (Vivante from the vendor text).
        bool isMali = false, isAdreno = false, isTegra = false, isIntel = false, isNVIDIA = false, isAMD = false;
        bool isVivante = false, isVideoCore = false, isPowerVR = false, isLegacyES2GPU = false;
        int32_t maxTextureUnits = 0;             // at most 32
        int32_t maxVertexAttribs = 0;            // at most 15
        int32_t maxUniformBufferBindings = 0;    // at most 64
        int32_t maxTransformFeedbackBuffers = 0; // at most 4
        int32_t maxShaderStorageBindings = 0;    // at most 24
        int32_t maxAtomicCounterBindings = 0;    // at most 8
        float maxAnisotropy = 0.0f;
        int32_t uploadBindingKind = 1;           // buffer kind used for uploads: 2 copy-write, 1 array
        int32_t swizzleSupport = 0;              // 0 none, 1 BGRA format extension, 2 texture swizzle
        bool hasSeparateReadDrawFramebuffers = false;
        bool has3DTextures = false;
        bool has2DArrayTextures = false;
        bool hasCubeArrayTextures = false;
        bool hasTextureBuffer = false;
        bool hasTextureStorage = false;
        bool storageUsesFullMipCount = false;
        bool hasTextureBaseLevel = false;
        bool hasMaxMipLevel = false;
        bool hasSRGB = false;
        bool hasSRGBDecode = false;
        bool hasPackedDepthStencil = false;
        bool noDepthCubeMap = false;             // ES 2.0 Adreno without depth cube maps
        bool hasDepth24 = false;
        bool hasNonlinearDepth16 = false;
        bool compressedWithoutStorage = false;
        bool etcWithoutStorage = false;
        bool hasAnisoFilter = false;
        bool hasMipLodBias = false;
        bool hasShadowCompare = false;
        bool hasCopyImage = false;
        bool hasDirectStateAccess = false;
        bool hasSamplerObjects = false;
        bool hasVertexArrayObjects = false;
        bool hasInstancing = false;
        bool hasBaseVertex = false;
        bool hasDrawIndirect = false;
        bool hasComputeShaders = false;
        bool hasTransformFeedback = false;
        bool hasUniformBuffers = false;
        bool hasCopyBuffer = false;
        bool hasMapBufferRange = false;
        bool hasSyncObjects = false;
        bool bindBuffersToNaturalTarget = false;
        bool unbindBufferAfterUpload = false;
        bool rebindArrayAfterElementBind = false;
        bool hasClearDepthf = false;
        bool hasPolygonMode = false;
        bool hasClipDistance = false;
        bool hasFramebufferSRGBControl = false;
        bool hasSeamlessCubemap = false;
        bool hasMultisample = false;
        bool hasKhrDebug = false;
        bool hasBlendAdvancedCoherent = false;   // advanced blending needs no BlendBarrier
        bool hasDebugLabel = false;
        bool useProgramBinaryCache = false;

        // Framebuffers, renderbuffers, blits and render-target switching.
        int32_t maxColorAttachments = 1;          // at most 8
        bool hasBlitFramebuffer = false;
        bool hasScaledResolveBlit = false;        // a multisampled source blits to another size in one step
        bool hasMultisampleAutoResolve = false;   // multisampled rendering into a single-sample texture
        bool hasFboRenderMipmap = false;
        bool hasMultiview = false;
        bool hasMultiviewMultisample = false;
        bool hasCoverageSample = false;
        bool disableSRGBWriteForBlit = false;
        bool hasInvalidateFramebuffer = false;
        bool invalidateSeparateStencil = false;
        bool invalidateOnLoad = false;            // discard attachments whose previous contents are not needed
        bool clearOnLoad = false;                 // clear them instead
        bool loadActionDontCare = false;
        bool hasDrawBuffers = false;
        bool needsDrawBufferNone = false;         // a framebuffer without colour needs glDrawBuffers(GL_NONE)
        bool noStencilTextureAttachment = false;
        bool forceProgramRebind = false;
        bool hasTessellation = false;
    };
    GLES gles;

    // The Metal back end's part (one flag each, all clear until the Metal device fills them).
    struct Metal
    {
        bool hasStoreAndResolve = false;           // a multisampled attachment stores and resolves in one pass
        bool isBelowFamily3 = false;               // multisampled surfaces leaving the active setup drop their device flags
        bool hasDepthResolve = false;              // multisampled depth and stencil resolve at the end of a pass
        bool hasIndirectDrawAndDispatch = false;   // indirect arguments are read by the GPU
        bool swapStencilFaces = false;             // systems below 8.1 swap the faces of flipped depth-stencil keys
        bool hasTextureUsage = false;              // texture descriptors take an explicit usage
        bool hasTextureViews = false;              // views of one level and slice range (systems from 9.0)
    };
    Metal metal;
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();

// The stereo constant-buffer and draw-call property names program building checks for, resolved
// from statics (pending until the names' start-up).
struct StereoPropertyNames
{
    const FastPropertyName& stereoGlobals;
    const FastPropertyName& stereoGlobalsLeftRight;
    const FastPropertyName& stereoEyeIndex;
    const FastPropertyName& eyeIndexLeft;
    const FastPropertyName& eyeIndexRight;
    const FastPropertyName& stereoEyeIndices;
    const FastPropertyName& stereoEyeIndicesLeftRight;
    const FastPropertyName& drawCallInfo;
};
const StereoPropertyNames& GetStereoPropertyNames();
