/*
 * Works out what an OpenGL or OpenGL ES context can do and writes it into a GraphicsCaps record.
 * InitGraphicsCapsGLES runs first: it settles the level, reads the driver's strings, then derives
 * limits and feature flags from the level, the extension list and the entry points that are
 * present. InitRenderTextureFormatsGLES runs second, because it reads the level, clamping, depth
 * and multisampling results from that record; it tries formats on real framebuffers and gathers
 * sample counts. Both need the context to be current on the calling thread. Level comparisons rely
 * on the level constants being ordered, ES levels first and desktop levels above them.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"

namespace
{
// The value starts at 0 because a missing entry point, or an enum the context rejects, writes
// nothing. Callers can therefore read 0 as "not offered", as the sample limit and the ES 2.0 test
// do.
int32_t QueryInt(const GlEntryPoints& gl, GLenum pname)
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(pname, &value);
    return value;
}

// The level a context of unknown family offers (no level was asked for).
int32_t OfferedLevel(const GlEntryPoints& gl)
{
    // Index 2 is the version string, 1 the renderer and 0 the vendor, as DetectStrings uses them
    // too. ES contexts begin the version with "OpenGL ES", while desktop contexts begin it with
    // the number.
    const char* version = GetGlString(gl, 2);
    const bool es = version != nullptr && strncmp(version, "OpenGL ES", 9) == 0;
    const int32_t major = QueryInt(gl, GL_MAJOR_VERSION);
    const int32_t minor = QueryInt(gl, GL_MINOR_VERSION);
    if (es || version == nullptr)
    {
        // ES 2.0 has no GL_MAJOR_VERSION query, so major stays 0 there and lands here.
        if (major < 3)
            return kGlLevelES20;
        if (major == 3 && minor == 0)
            return kGlLevelES30;
        if (major == 3 && minor == 1)
            return kGlLevelES31;
        // What is left is ES 3.2 or later, which is mapped to the highest ES level used here.
        return kGlLevelES31AEP;
    }
    // Folds the version into one number, so 4.3 becomes 43. The table must stay in descending
    // order because the first row not above v wins: 4.6 gives 46 and takes the 45 row, while 3.1
    // gives 31, matches no row and returns unspecified.
    const int32_t v = major * 10 + minor;
    static const int32_t kDesktop[][2] = {{45, kGlLevelGL45}, {44, kGlLevelGL44}, {43, kGlLevelGL43}, {42, kGlLevelGL42},
                                          {41, kGlLevelGL41}, {40, kGlLevelGL40}, {33, kGlLevelGL33}, {32, kGlLevelGL32}};
    for (const auto& row : kDesktop)
        if (v >= row[0])
            return row[1];
    return kGlLevelUnspecified;
}

// The level the context offers for a request: an ES 2.0 request takes the context as 2.0; other
// requests read the context's version, and a version above what the family lists counts as the
// highest level (the request then decides).
int32_t ContextLevelFor(const GlEntryPoints& gl, int32_t requested)
{
    if (requested == kGlLevelUnspecified)
        return OfferedLevel(gl);
    // Returns before any version query, since ES 2.0 does not define those enums.
    if (requested == kGlLevelES20)
        return kGlLevelES20;
    const int32_t major = QueryInt(gl, GL_MAJOR_VERSION);
    const int32_t minor = QueryInt(gl, GL_MINOR_VERSION);
    if (IsGlLevelDesktop(requested))
    {
        // The addition needs the GL 4.x level constants to be consecutive. A 4.1 context gives
        // kGlLevelGL40 + 1, and 4.6 is cut back to the 4.5 level.
        if (major == 4)
            return std::min(kGlLevelGL40 + minor, static_cast<int32_t>(kGlLevelGL45));
        if (major == 3)
            return minor < 3 ? kGlLevelGL32 : kGlLevelGL33;
        return kGlLevelGL45;
    }
    if (major == 2)
        return kGlLevelES20;
    if (major == 3 && minor == 0)
        return kGlLevelES30;
    // The highest constant of all, above each ES level, so the caller's "offered below requested"
    // test fails and the requested level stands.
    return kGlLevelGL45;
}

// Case-sensitive substring test; a null text, as from a missing driver string, counts as no match.
bool Contains(const char* text, const char* word)
{
    return text != nullptr && strstr(text, word) != nullptr;
}

void DetectStrings(const GlEntryPoints& gl, GraphicsCaps& caps)
{
    const char* renderer = GetGlString(gl, 1);
    const char* vendor = GetGlString(gl, 0);
    const char* version = GetGlString(gl, 2);
    caps.rendererString = renderer != nullptr ? renderer : "";
    caps.vendorString = vendor != nullptr ? vendor : "";
    const core::string versionText = version != nullptr ? version : "";
    // At most four words; the fourth is the whole rest of the text.
    core::string parts[4];
    int32_t count = 0;
    size_t at = 0;
    while (count < 4 && at < versionText.size())
    {
        // Skips runs of spaces, so doubled or trailing spaces never produce an empty word.
        while (at < versionText.size() && versionText[at] == ' ')
            ++at;
        if (at >= versionText.size())
            break;
        // With three words taken, the fourth runs to the end of the text and keeps its spaces.
        // "OpenGL ES 3.2 V@1 (build 7)" splits into "OpenGL", "ES", "3.2" and "V@1 (build 7)".
        size_t stop = count == 3 ? versionText.size() : versionText.find(' ', at);
        if (stop == core::string::npos)
            stop = versionText.size();
        parts[count++] = versionText.substr(at, stop - at);
        at = stop;
    }
    // Desktop drivers start with the bare number, so "4.5.0 Core" is stored as "OpenGL 4.5.0
    // Core", while a string that already starts with the word is stored unchanged.
    caps.deviceVersionString = count > 0 && parts[0] == "OpenGL" ? versionText : "OpenGL " + versionText;
    caps.driverVersionString = "n/a";
    if (count >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        // atoi stops at the dot, so "3.2" gives 3. For a desktop version string this field keeps
        // its reset value.
        caps.gles.versionMajorFromString = atoi(parts[2].c_str());
        if (count == 4)
            caps.driverVersionString = parts[3];
    }
    GraphicsCaps::GLES& g = caps.gles;
    g.isVideoCore = Contains(renderer, "VideoCore");
    g.isPowerVR = Contains(renderer, "PowerVR");
    g.isMali = Contains(renderer, "Mali");
    g.isAdreno = Contains(renderer, "Adreno");
    g.isTegra = Contains(renderer, "Tegra");
    g.isIntel = Contains(renderer, "Intel");
    g.isNVIDIA = Contains(renderer, "NVIDIA");
    g.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    g.isVivante = Contains(vendor, "Vivante");
    // The list is matched only when running at the ES 2.0 level; the same GPU name at a higher
    // level is not marked as legacy.
    if (g.level == kGlLevelES20)
    {
        // Entries are substrings of the renderer, so a short one covers a series: "Adreno (TM) 2"
        // matches "Adreno (TM) 220" but not "Adreno (TM) 320".
        static const char* const kLegacy[] = {"Mali-200",      "Mali-300",       "Mali-400",       "Mali-450",
                                              "Mali-470",      "PowerVR SGX",    "Adreno (TM) 2", "Tegra 3",
                                              "Tegra 4",       "Vivante GC1000", "VideoCore IV",  "Bluestacks"};
        for (const char* name : kLegacy)
            g.isLegacyES2GPU = g.isLegacyES2GPU || Contains(renderer, name);
    }
    // The device family the platform's drivers are written for, whatever the renderer says.
    g.isPowerVR = true;
    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", versionText.c_str());
    PrintConsole("GLES:     %d\n", g.versionMajorFromString);
    const core::string extensions = GetExtensionString(gl, g.level);
    // A list made up of nothing but spaces counts as a failed query too, not just an empty one.
    if (extensions.find_first_not_of(' ') == core::string::npos)
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
    else
        PrintConsoleLongText(extensions.c_str(), 1023);
}

// The shader program types the device can create, in the order they are listed.
void DetectProgramTypes(GraphicsCaps& caps, int32_t lv)
{
    // Restarting at 0 lets the list be rebuilt on a second run. add does no bounds check; the
    // longest path adds three entries.
    caps.supportedShaderTypeCount = 0;
    auto add = [&](int32_t type) { caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type; };
    if (IsGlLevelDesktop(lv))
    {
        // Desktop types build up with the level: GL 4.0 lists 6, GL 4.1 lists 6 and 7, and GL 4.3
        // lists 6, 7 and 8.
        add(6);
        if (lv >= kGlLevelGL41)
            add(7);
        if (lv >= kGlLevelGL43)
            add(8);
    }
    else if (lv == kGlLevelES20)
        add(5);
    else
    {
        // The ES types are added from the basic one upwards: ES 3.0 lists 4, ES 3.1 lists 4 and 3,
        // and the AEP level lists 4, 3 and 2.
        add(4);
        if (lv >= kGlLevelES31)
            add(3);
        if (lv == kGlLevelES31AEP)
            add(2);
    }
}
// The extension tests: Has always asks, Ext is skipped (false) on a clamped context.
struct Extensions
{
    Extensions(const GlEntryPoints& context, int32_t contextLevel, bool clampedContext)
        : level(contextLevel), clamped(clampedContext), names(context, contextLevel)
    {
    }
    // The settled level, already lowered to what the context offers, not the one first requested.
    int32_t level;
    bool clamped;
    GlExtensionSet names;
    bool Has(const char* name) const { return names.Has(name); }
    // Clamping hides extensions asked for through Ext, but tests made with Has still see them.
    // Choosing between the two therefore decides whether a capability survives the "force-clamped"
    // argument.
    bool Ext(const char* name) const { return !clamped && Has(name); }
    // The names are alternatives for one feature, and any of them is enough.
    bool Ext(const char* a, const char* b) const { return Ext(a) || Ext(b); }
    bool Ext(const char* a, const char* b, const char* c) const { return Ext(a) || Ext(b) || Ext(c); }
};

// Used for both the sampled formats and the render-texture formats, so the two tables agree on
// whether one- and two-channel textures exist.
bool HasRGTextures(const Extensions& x)
{
    return x.level >= kGlLevelES30 || x.Ext("GL_EXT_texture_rg", "GL_ARB_texture_rg");
}

// The record's device-independent fields (the GLES part's own flags are filled after them).
void DetectGeneralCaps(const GlEntryPoints& gl, GraphicsCaps& caps, const Extensions& x)
{
    // Must follow DetectStrings, because the array texture, ETC2 and swizzle decisions below read
    // the vendor flags and the stored renderer string.
    const int32_t lv = x.level;
    const bool es2 = lv == kGlLevelES20;
    const bool desktop = IsGlLevelDesktop(lv);
    // The upper bound matters: desktop levels compare greater than every ES level, so a plain "at
    // least ES 3.0" test would include them.
    const bool es3Levels = lv >= kGlLevelES30 && lv <= kGlLevelES31AEP;
    GraphicsCaps::GLES& g = caps.gles;
    // ES 2.0 gives 30; ES 3.0 and GL 3.2 to 4.0 give 40; GL 4.1 and 4.2 give 41; ES 3.1, AEP and
    // GL 4.3 upwards fall through to 50.
    caps.graphicsShaderLevel = es2 ? 30
                               : (lv == kGlLevelES30 || (lv >= kGlLevelGL32 && lv <= kGlLevelGL40)) ? 40
                               : (lv == kGlLevelGL41 || lv == kGlLevelGL42)                         ? 41
                                                                                                    : 50;
    caps.usesOpenGLTextureOrigin = true;
    // OpenGL clip space runs from -1 to 1 in depth: projections go to the device unchanged.
    caps.usesMinusOneToOneClipDepth = true;
    caps.maxTextureSize = QueryInt(gl, GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = QueryInt(gl, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = QueryInt(gl, GL_MAX_RENDERBUFFER_SIZE);
    caps.supports3DTextures = !es2 || x.Has("GL_OES_texture_3D");
    // Vivante GPUs are denied array textures whatever their level. The slice limit is then 1
    // without a query, and rendering to 3D textures is switched off as well, since it needs both
    // kinds.
    caps.supports2DArrayTextures = lv >= kGlLevelES30 && !g.isVivante;
    caps.maxTextureArraySlices = caps.supports2DArrayTextures ? QueryInt(gl, GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    caps.hasCubeArrayTextures = lv >= kGlLevelGL40 || x.Ext("GL_ARB_texture_cube_map_array");
    caps.hasSeparateAlphaBlend = true;
    // The extension is accepted only on desktop levels; an ES context never gets this flag.
    caps.hasSeparateMRTBlend = lv >= kGlLevelGL40 || (desktop && x.Has("GL_ARB_draw_buffers_blend"));
    caps.hasBlendSub = true;
    caps.hasBlendMinMax = !es2 || x.Has("GL_EXT_blend_minmax");
    caps.hasBlendAdvanced =
        lv == kGlLevelES31AEP || x.Ext("GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced");
    caps.hasHalfFloatFiltering = !es2 || x.Has("GL_OES_texture_half_float_linear") || x.Has("GL_ARB_texture_float");
    caps.hasFloatFiltering = desktop || x.Has("GL_OES_texture_float_linear") || x.Has("GL_ARB_texture_float");
    // The conditional binds more loosely than the "or", so the whole test selects 2 or 1: any
    // level above ES 2.0 gives 2 without looking at extensions.
    caps.npotSupport = !es2 || x.Ext("GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    // On ES 2.0 both extensions are required, so plain sRGB support without the PVRTC variant is
    // not enough.
    caps.hasSRGBReadWrite = !es2 || (x.Ext("GL_EXT_sRGB") && x.Ext("GL_EXT_pvrtc_sRGB"));
    caps.hasNativeDepthTexture = !es2 || x.Has("GL_OES_depth_texture") || x.Has("GL_GOOGLE_depth_texture") ||
                                 x.Has("WEBGL_depth_texture") || x.Has("GL_WEBGL_depth_texture") ||
                                 x.Has("GL_ARB_depth_texture");
    caps.hasNativeShadowMap = x.Has("GL_EXT_shadow_samplers");
    caps.hasHalfVertexAttributes = !es2 || x.Ext("GL_OES_vertex_half_float");
    caps.hasSparseTextures = x.Ext("GL_ARB_sparse_texture", "GL_EXT_sparse_texture");

    // Multisampling.
    caps.hasAutoResolveMultiSample =
        x.Ext("GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture");
    // Above ES 2.0 multisampled targets are assumed at first, and the sample limit below can still
    // withdraw them. On a clamped ES 2.0 context the second branch yields false, because Ext
    // already left the auto-resolve flag false.
    if (!es2)
        caps.hasMultiSampleRenderTextures = true;
    else if (x.clamped || x.Has("GL_EXT_multisampled_render_to_texture"))
        caps.hasMultiSampleRenderTextures = caps.hasAutoResolveMultiSample;
    else if (x.Has("GL_ARB_framebuffer_object") || x.Has("GL_APPLE_framebuffer_multisample"))
        caps.hasMultiSampleRenderTextures = true;
    else
        caps.hasMultiSampleRenderTextures =
            x.Has("GL_NV_framebuffer_multisample") && x.Has("GL_NV_framebuffer_blit");
    g.maxAASamples = 1;
    if (caps.hasMultiSampleRenderTextures || caps.hasAutoResolveMultiSample)
    {
        // The IMG extension has its own enum for the limit, which is preferred whenever that
        // extension is listed.
        const bool img = x.Has("GL_IMG_multisampled_render_to_texture");
        g.maxAASamples = QueryInt(gl, img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        // A limit of 0 means the query failed or nothing is offered, so both flags are withdrawn
        // and the count goes back to 1. Later code can then rely on a count of at least 1.
        if (g.maxAASamples <= 0)
        {
            caps.hasMultiSampleRenderTextures = false;
            caps.hasAutoResolveMultiSample = false;
            g.maxAASamples = 1;
        }
    }
    caps.maxAntiAliasing = g.maxAASamples;
    caps.hasMultiSample2DArray = es3Levels && x.Ext("GL_OVR_multiview_multisampled_render_to_texture");
    caps.hasMipMappedRenderTextures = true;
    caps.hasRenderTo3DTexture = caps.supports3DTextures && caps.supports2DArrayTextures;

    // Texture formats, by texture format code.
    bool* t = caps.supportsTextureFormat;
    // Clears the table first, so a format whose test below is skipped or fails reads as
    // unsupported even when the record is reused.
    std::fill(t, t + GraphicsCaps::kTextureFormatCount, false);
    for (int32_t format : {1, 3, 4, 7, 13, 21})
        t[format] = true;
    // Tested from top to bottom, so the named Radeon series get 0 even at a high desktop level. GL
    // 3.2 gets 1 because texture swizzling became core in 3.3. ES 2.0 gets 2 with a swizzle
    // extension, 1 with a BGRA extension and 0 with neither.
    const int32_t swizzle = Contains(caps.rendererString.c_str(), "Radeon HD 2") ||
                                    Contains(caps.rendererString.c_str(), "Radeon HD 3") ||
                                    Contains(caps.rendererString.c_str(), "Radeon HD 4")
                                ? 0
                            : lv == kGlLevelGL32 ? 1
                            : !es2               ? 2
                            : x.Ext("GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle") ? 2
                            : x.Ext("GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                                    "GL_IMG_texture_format_BGRA8888")
                                ? 1
                                : 0;
    t[8] = desktop;
    // Needs the full value 2, whereas format 14 accepts any non-zero value. On GL 3.2, where
    // swizzle is 1, 14 is supported and 9 is not.
    t[9] = (x.Has("GL_EXT_texture_norm16") || desktop) && swizzle == 2;
    t[14] = swizzle != 0;
    t[22] = !es2;
    const bool s3tc = desktop || x.Ext("GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc",
                                       "WEBKIT_WEBGL_compressed_texture_s3tc");
    t[10] = t[11] = t[12] = s3tc;
    t[26] = t[27] = desktop || x.Ext("GL_ARB_texture_compression_rgtc", "GL_EXT_texture_compression_rgtc");
    t[24] = t[25] = lv >= kGlLevelGL42 || x.Ext("GL_ARB_texture_compression_bptc");
    for (int32_t f = 30; f <= 33; ++f)
        t[f] = x.Ext("GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc");
    t[35] = t[36] =
        x.Ext("GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc");
    // ASTC LDR is part of the Android extension pack, so that level needs no extension test; the
    // other levels, desktop included, must list it.
    const bool astc = lv == kGlLevelES31AEP ||
                      x.Ext("GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr");
    for (int32_t f = 48; f <= 59; ++f)
        t[f] = astc;
    // AMD GPUs are excluded even at levels where ETC2 is core.
    const bool etc2 = !g.isAMD && (lv >= kGlLevelGL43 || es3Levels ||
                                   x.Ext("GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"));
    for (int32_t f = 41; f <= 47; ++f)
        t[f] = etc2;
    // ETC2 decoders also read ETC1 data, so ETC2 support implies this format; otherwise an ETC1
    // extension is needed.
    t[34] = etc2 || x.Ext("GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1");
    const bool rg = HasRGTextures(x);
    const bool halfTextures = !es2 || x.Ext("GL_OES_texture_half_float", "GL_ARB_texture_float");
    const bool floatTextures = !es2 || x.Ext("GL_OES_texture_float", "GL_ARB_texture_float");
    t[17] = halfTextures;
    // These two need one- and two-channel textures as well as the component type, unlike 17. The
    // full-float trio 18, 19 and 20 follows the same pattern.
    t[15] = t[16] = halfTextures && rg;
    t[20] = floatTextures;
    t[18] = t[19] = floatTextures && rg;

    // Random-write targets and compute (the entry points must be there too).
    const bool computeLevel = lv == kGlLevelES31 || lv == kGlLevelES31AEP || lv >= kGlLevelGL43 ||
                              (desktop && x.Ext("GL_ARB_compute_shader") && x.Ext("GL_ARB_shader_image_load_store") &&
                               x.Ext("GL_ARB_shader_storage_buffer_object"));
    // The level or extensions alone do not suffice: without a loaded dispatch function, compute
    // and the random-write targets below are both off.
    caps.supportsComputeShaders = computeLevel && gl.glDispatchCompute != nullptr;
    std::fill(caps.supportsRandomWriteFormat, caps.supportsRandomWriteFormat + GraphicsCaps::kRenderTextureFormatCount,
              false);
    caps.maxRandomWriteTargets = 0;
    if (caps.supportsComputeShaders)
    {
        for (int32_t format : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[format] = true;
        // These formats are added for desktop levels on top of the six common ones.
        if (desktop)
            for (int32_t format : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[format] = true;
        // A target may be a buffer or an image, so the smaller limit counts, capped at 24. With 96
        // buffer bindings and 8 image units the result is 8. Without compute it stays 0, which
        // also clears hasRandomWriteTarget.
        caps.maxRandomWriteTargets =
            std::min(std::min(QueryInt(gl, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), static_cast<int32_t>(24)),
                     QueryInt(gl, GL_MAX_IMAGE_UNITS));
    }
    caps.hasRandomWriteTarget = caps.maxRandomWriteTargets > 0;
}
}  // namespace

// level is both input and output: it holds the requested level, or unspecified, and returns the
// one in use. A request is lowered but never raised: GL 4.5 on a 4.1 context becomes GL 4.1, while
// GL 4.1 on a 4.5 context stays as it is.
void InitGraphicsCapsGLES(const GlEntryPoints& gl, GraphicsCaps& caps, int32_t* level)
{
    const int32_t offered = ContextLevelFor(gl, *level);
    if (*level == kGlLevelUnspecified || offered < *level)
        *level = offered;
    const int32_t lv = *level;
    GraphicsCaps::GLES& g = caps.gles;
    // Drops the results of an earlier run. This must come before the level and the GPU flags are
    // stored, since the legacy flag is only ever added to, never cleared.
    g = GraphicsCaps::GLES{};
    g.level = lv;
    g.forceClamped = HasARGV("force-clamped");
    const bool es3 = lv >= kGlLevelES30;   // ES 3.0 and up, or desktop
    const bool es31 = lv >= kGlLevelES31;
    // Also true for every desktop level, because those compare greater than the AEP level.
    const bool es32 = lv >= kGlLevelES31AEP;
    // Built after the level and the clamped flag are final, since it copies both.
    const Extensions x{gl, lv, g.forceClamped};
    // This goes through Has, so the flags set with it ignore clamping.
    auto has = [&](const char* name) { return x.Has(name); };
    DetectStrings(gl, caps);
    DetectGeneralCaps(gl, caps, x);

    // Caps what the driver reports: 96 units become 32, and 16 vertex attributes become 15.
    g.maxTextureUnits = std::min(QueryInt(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), static_cast<int32_t>(32));
    g.maxVertexAttribs = std::min(QueryInt(gl, GL_MAX_VERTEX_ATTRIBS), static_cast<int32_t>(15));
    g.hasClearDepthf = gl.glClearDepthf != nullptr;
    g.hasSeparateReadDrawFramebuffers = es3;
    g.has3DTextures = es3 || has("GL_OES_texture_3D");
    g.has2DArrayTextures = es3;
    // Both functions must be loaded, because one flag covers 2D and 3D storage alike.
    g.hasTextureStorage = es3 && gl.glTexStorage2D != nullptr && gl.glTexStorage3D != nullptr;
    g.hasTextureBaseLevel = es3;
    g.hasMaxMipLevel = es3;
    g.hasSRGB = es3;
    g.swizzleSupport = es3 ? 2 : (has("GL_EXT_texture_format_BGRA8888") ? 1 : 0);
    g.hasPackedDepthStencil = es3 || has("GL_OES_packed_depth_stencil");
    // On ES 2.0, Adreno GPUs need an extension for depth cube maps. Without it, stencil in depth
    // textures is reported as missing too, which later rules out deferred passes.
    g.noDepthCubeMap = lv == kGlLevelES20 && g.isAdreno && !has("GL_OES_depth_texture_cube_map");
    caps.hasStencilInDepthTexture = caps.hasNativeDepthTexture && g.hasPackedDepthStencil && !g.noDepthCubeMap;
    g.hasDepth24 = es3 || has("GL_OES_depth24");
    g.hasShadowCompare = es3;
    g.hasSamplerObjects = es3 && gl.glGenSamplers != nullptr;
    // The entry point alone does not decide; the level or the extension must vouch for it as well.
    g.hasVertexArrayObjects = gl.glBindVertexArray != nullptr && (es3 || has("GL_OES_vertex_array_object"));
    g.hasInstancing = es3;
    g.hasUniformBuffers = es3;
    g.hasTransformFeedback = es3;
    g.hasCopyBuffer = es3 && gl.glCopyBufferSubData != nullptr;
    g.hasMapBufferRange = es3 && gl.glMapBufferRange != nullptr;
    g.hasSyncObjects = es3 && gl.glFenceSync != nullptr && gl.glClientWaitSync != nullptr;
    // Depends on the copy-buffer flag, so it must stay after it.
    g.uploadBindingKind = g.hasCopyBuffer ? 2 : 1;
    g.bindBuffersToNaturalTarget = true;
    // These enums do not exist in ES 2.0, where the limits keep their reset values.
    if (es3)
    {
        g.maxUniformBufferBindings = std::min(QueryInt(gl, GL_MAX_UNIFORM_BUFFER_BINDINGS), static_cast<int32_t>(64));
        g.maxTransformFeedbackBuffers =
            std::min(QueryInt(gl, GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS), static_cast<int32_t>(4));
    }
    g.hasComputeShaders = caps.supportsComputeShaders;
    g.hasDrawIndirect = es31 && gl.glDrawArraysIndirect != nullptr;
    if (g.hasComputeShaders)
    {
        // Uses the same cap of 24 as maxRandomWriteTargets, but leaves out the image-unit limit,
        // so this number can be the larger of the two.
        g.maxShaderStorageBindings = std::min(QueryInt(gl, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), static_cast<int32_t>(24));
        g.maxAtomicCounterBindings = std::min(QueryInt(gl, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), static_cast<int32_t>(8));
    }
    g.hasCubeArrayTextures = es32 || has("GL_EXT_texture_cube_map_array");
    // The EXT-named function is required even at levels that have the feature in core.
    g.hasTextureBuffer = (es32 || has("GL_EXT_texture_buffer")) && gl.glTexBufferEXT != nullptr;
    g.hasBaseVertex = es32 && gl.glDrawElementsBaseVertex != nullptr && gl.glDrawElementsInstancedBaseVertex != nullptr;
    g.hasCopyImage = (es32 || has("GL_EXT_copy_image") || has("GL_OES_copy_image")) && gl.glCopyImageSubData != nullptr;
    g.hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
    if (g.hasAnisoFilter)
    {
        // The table has no glGetFloatv; the integer query rounds the limit.
        g.maxAnisotropy = static_cast<float>(QueryInt(gl, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
    }
    g.hasSRGBDecode = has("GL_EXT_texture_sRGB_decode");
    g.hasBlendAdvancedCoherent = has("GL_KHR_blend_equation_advanced_coherent");
    g.hasClipDistance = has("GL_EXT_clip_cull_distance");
    g.hasSeamlessCubemap = IsGlLevelDesktop(lv);
    g.hasKhrDebug = has("GL_KHR_debug") && gl.glDebugMessageInsert != nullptr && gl.glObjectLabel != nullptr &&
                    gl.glGetObjectLabel != nullptr;
    // Either extension will do, but each is accepted only together with its own functions. The KHR
    // flag must be set first because it is reused here.
    g.hasDebugLabel = g.hasKhrDebug || (has("GL_EXT_debug_label") && gl.glLabelObjectEXT != nullptr &&
                                        gl.glGetObjectLabelEXT != nullptr);
    g.hasPolygonMode = gl.glPolygonMode != nullptr && IsGlLevelDesktop(lv);
    g.hasDirectStateAccess = has("GL_ARB_direct_state_access") && gl.glGetTextureParameteriv != nullptr;

    g.hasMultisample = es3 && gl.glRenderbufferStorageMultisample != nullptr;
    g.hasBlitFramebuffer = gl.glBlitFramebuffer != nullptr;
    g.hasScaledResolveBlit = has("GL_EXT_framebuffer_multisample_blit_scaled");
    g.hasMultisampleAutoResolve = gl.glFramebufferTexture2DMultisampleEXT != nullptr;
    g.hasFboRenderMipmap = es3 || has("GL_OES_fbo_render_mipmap");
    g.hasMultiview = gl.glFramebufferTextureMultiviewOVR != nullptr;
    g.hasMultiviewMultisample = gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr;
    g.hasInvalidateFramebuffer = gl.glInvalidateFramebuffer != nullptr;
    g.hasDrawBuffers = es3 && gl.glDrawBuffers != nullptr;
    g.needsDrawBufferNone = g.hasDrawBuffers;
    g.hasTessellation = es32 && gl.glPatchParameteri != nullptr;
    // The lower bound keeps one attachment usable when the query yields 0; the upper bound holds
    // the count to 8.
    if (es3)
        g.maxColorAttachments = std::clamp(QueryInt(gl, GL_MAX_COLOR_ATTACHMENTS), static_cast<int32_t>(1), static_cast<int32_t>(8));
    // Desktop levels need GL 4.1 or higher here, although g.hasInstancing is set from ES 3.0 up,
    // so GL 3.3 has the GLES flag but not this one.
    caps.hasInstancing = lv == kGlLevelES20 ? false : IsGlLevelDesktop(lv) ? g.hasUniformBuffers && lv >= kGlLevelGL41
                                                                            : g.hasUniformBuffers;
    // Without glDrawBuffers only one target can be drawn at a time, whatever the attachment limit
    // says. InitRenderTextureFormatsGLES later compares this with 4 for deferred passes.
    caps.maxRenderTargets = g.hasDrawBuffers ? g.maxColorAttachments : 1;
    caps.hasGPUSkinning = false;   // the device has no skinning programs
    DetectProgramTypes(caps, lv);
}

namespace
{
// Bounds the sample-count loop; counts stored for any higher format code would be left untouched
// by it.
constexpr int32_t kRenderTextureFormatsGLES = 26;   // render-texture format codes 0..25

// The sample counts (bit n: n samples, 2 to 8) the driver renders an internal format with: the
// counts GL_SAMPLES lists when the context can say (ES 3 and desktop levels), else every power of
// two up to the device's maximum. Nothing for a format without a row or without multisampling.
uint32_t SampleCountsOf(const GlEntryPoints& gl, const GlTranslation& translation, int32_t row, bool query,
                        int32_t maxSamples)
{
    // maxSamples is passed as 1 when multisampling is off, so this exit also covers that case,
    // before the row is used.
    if (row == kGlFormatUnsupported || maxSamples < 2)
        return 0;
    uint32_t mask = 0;
    if (!query)
    {
        // A maximum of 4 gives bits 2 and 4, which is 0x14. A maximum of 6 gives the same, as 8 is
        // already above it.
        for (int32_t n = 2; n <= 8 && n <= maxSamples; n *= 2)
            mask |= 1u << n;
        return mask;
    }
    const uint32_t internalFormat = translation.FormatRow(row).internalFormat;
    GLint count = 0;
    // Asks in two steps, first how many counts there are, then for the list itself.
    gl.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    GLint samples[16] = {};
    // The clamp protects the 16-entry array from a larger or negative count.
    count = std::clamp(count, static_cast<GLint>(0), static_cast<GLint>(16));
    if (count > 0)
        gl.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, count, samples);
    // Keeps just 2, 4 and 8, so a driver list of 16, 8, 4, 2 gives 0x114. The filter also keeps
    // the shift within the 32 bits of the mask.
    for (GLint i = 0; i < count; ++i)
        if (samples[i] == 2 || samples[i] == 4 || samples[i] == 8)
            mask |= 1u << samples[i];
    return mask;
}

// Whether a 16x16 texture of the format is a complete colour attachment of a new framebuffer.
bool TestRenderTextureFormat(const GlEntryPoints& gl, const GlTranslation& translation, int32_t format)
{
    // Looks up the linear variant of the format; passing true, as the sRGB sample counts do,
    // selects the other one.
    const int32_t row = translation.RowOfRenderTextureFormat(format, false);
    // Leaves before any GL object is created, so there is nothing to undo on this path.
    if (row == kGlFormatUnsupported || gl.glGenTextures == nullptr || gl.glGenFramebuffers == nullptr ||
        gl.glTexImage2D == nullptr || gl.glCheckFramebufferStatus == nullptr)
        return false;
    const GlFormatRow& f = translation.FormatRow(row);
    const uint32_t target = translation.FramebufferTarget(0);
    GLint previousTexture = 0;
    GLint previousFramebuffer = 0;
    // The caller's bindings are saved so that the probe leaves them unchanged. The framebuffer
    // query has to match the target: where draw and read bindings are separate, only the draw
    // binding is touched.
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    gl.glGetIntegerv(target == GL_DRAW_FRAMEBUFFER ? GL_DRAW_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING,
                     &previousFramebuffer);
    GLuint texture = 0;
    GLuint framebuffer = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // Null data allocates storage without uploading pixels, which is enough for a completeness
    // check.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internalFormat), 16, 16, 0, f.format, f.type, nullptr);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(target, framebuffer);
    gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = gl.glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
    // Restoring comes before deleting, because deleting an object that is still bound would reset
    // that binding to 0.
    gl.glBindFramebuffer(target, static_cast<GLuint>(previousFramebuffer));
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &texture);
    // A format the driver refuses leaves an error that is not the caller's.
    if (gl.glGetError != nullptr)
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
    return complete;
}
}  // namespace

// Needs the record as InitGraphicsCapsGLES left it, and creates and deletes GL objects while
// testing. Formats that pass get sample counts, and the rendering paths at the end are decided
// from the finished table.
void InitRenderTextureFormatsGLES(const GlEntryPoints& gl, const GlTranslation& translation, GraphicsCaps& caps)
{
    const int32_t lv = caps.gles.level;
    const bool es2 = lv == kGlLevelES20;
    const bool desktop = IsGlLevelDesktop(lv);
    const Extensions x{gl, lv, caps.gles.forceClamped};
    const bool rg = HasRGTextures(x);
    // Above ES 2.0 the answer is yes without asking. On ES 2.0 the clamped flag is checked by
    // hand, because Has itself would ignore it.
    const auto colorBuffers = [&](const char* extension) {
        return !es2 || (!x.clamped && (x.Has(extension) || x.Has("GL_ARB_texture_float")));
    };
    const bool floatBuffers = colorBuffers("GL_EXT_color_buffer_float") || (es2 && x.Ext("WEBGL_color_buffer_float"));
    const bool halfBuffers = colorBuffers("GL_EXT_color_buffer_half_float");
    // The two Apple extensions count only as a pair, one for the texture and one for rendering to
    // it; the EXT extension suffices alone.
    const bool packedFloat =
        !es2 || (!x.clamped && ((x.Has("GL_APPLE_color_buffer_packed_float") && x.Has("GL_APPLE_texture_packed_float")) ||
                                x.Has("GL_EXT_packed_float")));
    const bool rgb10a2 = !es2 || x.Has("GL_EXT_texture_type_2_10_10_10_REV");
    const bool norm16 = desktop || x.Has("GL_EXT_texture_norm16");
    const auto test = [&](int32_t format) { return TestRenderTextureFormat(gl, translation, format); };

    bool* r = caps.supportsRenderTextureFormat;
    // Clears the whole table, including codes that are not assigned below, so those read as
    // unsupported.
    std::fill(r, r + GraphicsCaps::kRenderTextureFormatCount, false);
    r[0] = true;
    r[7] = true;   // the default colour format (resolved to 0)
    r[1] = caps.hasNativeDepthTexture;
    r[3] = caps.hasNativeShadowMap;
    // These three have no level or extension condition; the framebuffer test alone decides.
    r[4] = test(4);
    r[5] = test(5);
    r[6] = test(6);
    // The cheap condition stands first, so a format already ruled out creates no texture or
    // framebuffer.
    r[2] = halfBuffers && test(2);
    r[11] = floatBuffers && test(11);
    r[12] = rg && floatBuffers && test(12);
    r[14] = rg && floatBuffers && test(14);
    r[13] = rg && halfBuffers && test(13);
    r[15] = rg && halfBuffers && test(15);
    r[8] = rgb10a2 && test(8);
    r[16] = rg;
    r[17] = !es2 && test(17);
    r[18] = !es2 && test(18);
    r[19] = !es2 && test(19);
    r[10] = r[23] = norm16;
    r[24] = !es2;
    r[25] = rg && test(19);
    r[22] = packedFloat && test(22);

    // Sample counts of the formats the device renders, and of its depth buffers.
    const bool multisample = caps.hasMultiSampleRenderTextures || caps.hasAutoResolveMultiSample;
    const int32_t maxSamples = multisample ? caps.gles.maxAASamples : 1;
    // ES 2.0 lacks this query, so there SampleCountsOf falls back to powers of two up to the
    // maximum.
    const bool query = !es2 && gl.glGetInternalformativ != nullptr;
    for (int32_t format = 0; format < kRenderTextureFormatsGLES; ++format)
    {
        const bool usable = r[format];
        caps.renderTextureSampleCounts[format] =
            usable ? SampleCountsOf(gl, translation, translation.RowOfRenderTextureFormat(format, false), query, maxSamples)
                   : 0;
        // Kept apart from the linear counts because the sRGB variant has its own internal format,
        // for which the driver may list different counts. Without sRGB read and write support it
        // is 0.
        caps.renderTextureSampleCountsSRGB[format] =
            usable && caps.hasSRGBReadWrite
                ? SampleCountsOf(gl, translation, translation.RowOfRenderTextureFormat(format, true), query, maxSamples)
                : 0;
    }
    // No depth buffer takes any count the colour buffer takes.
    caps.depthSampleCounts[0] = 0x114;
    // Starts at 1 because entry 0 is fixed above: 0x114 has bits 2, 4 and 8 set, each count
    // SampleCountsOf can return.
    for (int32_t depth = 1; depth < GraphicsCaps::kDepthFormatCount; ++depth)
        caps.depthSampleCounts[depth] =
            SampleCountsOf(gl, translation, translation.RowOfDepthFormat(depth), query, maxSamples);

    // The rendering paths drawn through off-screen passes: the legacy deferred lighting path needs a
    // depth render texture; the deferred shading path four colour targets drawn at once (the
    // G-buffer), a sampled depth copy and a depth buffer with stencil for its light masks.
    caps.hasPrePassRendering = caps.graphicsShaderLevel >= 30 && r[1];
    // An ES 3.0 device with four colour attachments, glDrawBuffers and stencil in its depth
    // textures qualifies; with three attachments, or at the ES 2.0 level, it does not.
    caps.hasDeferredPasses = caps.hasPrePassRendering && !es2 && caps.maxRenderTargets >= 4 &&
                             caps.hasStencilInDepthTexture;
    // Sample-count queries on formats the driver rejects can leave errors too. The loop is needed
    // because a context may hold several error flags, and each call returns one.
    if (gl.glGetError != nullptr)
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
}
