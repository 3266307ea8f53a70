// The OpenGL ES capability detection: the level, text and limit rules on a scriptable fake GL
// (version, vendor, renderer, extensions, limits), and the answers of Mesa's surfaceless context
// at every ES level and with the clamping options, pinned.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// What the fake driver answers.
struct FakeDriver
{
    // The defaults describe a plausible ES 3.2 driver without extensions; a test overrides just
    // the fields it is about.
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.2 Fake 1.0";
    std::vector<std::string> extensions;
    std::map<GLenum, GLint> limits;

    // GL entry points are plain functions without a user argument, so the fake's answers have to
    // sit in one shared object that the static functions can reach.
    static FakeDriver& Current()
    {
        static FakeDriver driver;
        return driver;
    }
    static const GLubyte* GetString(GLenum name)
    {
        FakeDriver& d = Current();
        // The joined list is static because the caller gets a pointer into it that must outlive
        // this call. The next GL_EXTENSIONS query rebuilds the text and ends the life of the
        // earlier pointer.
        static std::string joined;
        const std::string* text = name == GL_VENDOR ? &d.vendor : name == GL_RENDERER ? &d.renderer
                                  : name == GL_VERSION ? &d.version : nullptr;
        if (name == GL_EXTENSIONS)
        {
            joined.clear();
            // Each name is followed by a space, the last one too, as in GL's own single-string
            // list.
            for (const std::string& e : d.extensions)
                joined += e + " ";
            text = &joined;
        }
        return text != nullptr ? reinterpret_cast<const GLubyte*>(text->c_str()) : nullptr;
    }
    static void GetIntegerv(GLenum name, GLint* value)
    {
        FakeDriver& d = Current();
        // The count is taken from the list itself, so the indexed query and the joined text
        // describe the same extensions.
        if (name == GL_NUM_EXTENSIONS)
            *value = static_cast<GLint>(d.extensions.size());
        else
        {
            // A limit the test did not set reads as 0, so detection also has to cope with zero
            // limits.
            auto found = d.limits.find(name);
            *value = found != d.limits.end() ? found->second : 0;
        }
    }
    static const GLubyte* GetStringi(GLenum, GLuint index)
    {
        FakeDriver& d = Current();
        // An index past the end gives null, as real GL does along with its error.
        return index < d.extensions.size() ? reinterpret_cast<const GLubyte*>(d.extensions[index].c_str()) : nullptr;
    }
};

// A driver of the given version (numbers and text), everything else empty.
FakeDriver& ResetDriver(const char* version, GLint major, GLint minor)
{
    FakeDriver& d = FakeDriver::Current();
    // Assigning a fresh object drops the extensions, limits and names of the previous case.
    // References obtained earlier stay valid, because the object itself remains.
    d = FakeDriver{};
    // Version text and version numbers are set independently, which lets a test vary one while the
    // other stands still.
    d.version = version;
    d.limits[GL_MAJOR_VERSION] = major;
    d.limits[GL_MINOR_VERSION] = minor;
    return d;
}

GlEntryPoints FakeTable()
{
    // Entry points outside these three stay null, so a rule that needed another GL call would
    // crash here at once.
    GlEntryPoints gl{};
    gl.glGetString = &FakeDriver::GetString;
    gl.glGetIntegerv = &FakeDriver::GetIntegerv;
    gl.glGetStringi = &FakeDriver::GetStringi;
    return gl;
}

// The level goes in as the request and comes back as the level granted; the return value hands the
// latter to the test.
int32_t Detect(GraphicsCaps& caps, int32_t requested)
{
    const GlEntryPoints gl = FakeTable();
    int32_t level = requested;
    InitGraphicsCapsGLES(gl, caps, &level);
    return level;
}
}  // namespace

TEST(GraphicsCapsGLES, LevelIsTheSmallerOfTheRequestAndTheContext)
{
    struct Case
    {
        const char* version;
        GLint major, minor;
        int32_t requested, level, shaderLevel;
    };
    // A 4.1 context asked for GL 4.5 gives 4.1, and an ES 3.1 context asked for ES 3.0 gives 3.0.
    // The shader level follows the level granted, not the context: the same ES 3.2 driver yields
    // 50 when asked for ES 3.1 and 30 when asked for ES 2.0.
    const Case cases[] = {
        {"4.1 Fake", 4, 1, kGlLevelGL45, kGlLevelGL41, 41},
        {"4.6 Fake", 4, 6, kGlLevelGL45, kGlLevelGL45, 50},   // a newer minor than listed is the top level
        {"3.2 Fake", 3, 2, kGlLevelGL45, kGlLevelGL32, 40},
        {"3.3 Fake", 3, 3, kGlLevelGL40, kGlLevelGL33, 40},
        {"OpenGL ES 3.1 Fake", 3, 1, kGlLevelES30, kGlLevelES30, 40},
        {"OpenGL ES 3.0 Fake", 3, 0, kGlLevelES31, kGlLevelES30, 40},
        {"OpenGL ES 3.2 Fake", 3, 2, kGlLevelES31AEP, kGlLevelES31AEP, 50},
        {"OpenGL ES 3.2 Fake", 3, 2, kGlLevelES31, kGlLevelES31, 50},
        {"OpenGL ES 3.2 Fake", 3, 2, kGlLevelES20, kGlLevelES20, 30},   // ES 2.0 asked: taken as 2.0
        {"OpenGL ES 2.0 Fake", 2, 0, kGlLevelES30, kGlLevelES20, 30},
    };
    for (const Case& c : cases)
    {
        ResetDriver(c.version, c.major, c.minor);
        // Fresh caps for each case, so no value can be left over from the case before.
        GraphicsCaps caps;
        EXPECT_EQ(Detect(caps, c.requested), c.level) << c.version << " asked " << c.requested;
        EXPECT_EQ(caps.gles.level, c.level) << c.version;
        EXPECT_EQ(caps.graphicsShaderLevel, c.shaderLevel) << c.version;
    }
}

TEST(GraphicsCapsGLES, VersionTextGivesDeviceAndDriverVersions)
{
    struct Case
    {
        const char* version;
        const char* deviceVersion;
        const char* driverVersion;
        int32_t majorFromString;
    };
    // The driver version is what follows the number in an ES text: "OpenGL ES 3.0 Fake Driver
    // 12.1" leaves "Fake Driver 12.1", and with nothing after the number it is "n/a". A text
    // without the ES prefix gets "OpenGL " put in front, has no driver part, and its major version
    // from the text is 0.
    const Case cases[] = {
        {"OpenGL ES 3.0 Fake Driver 12.1", "OpenGL ES 3.0 Fake Driver 12.1", "Fake Driver 12.1", 3},
        {"OpenGL  ES  3.2  Mesa 24.0", "OpenGL  ES  3.2  Mesa 24.0", "Mesa 24.0", 3},   // empty parts skipped
        {"OpenGL ES 2.0", "OpenGL ES 2.0", "n/a", 2},
        {"4.1 Fake 3", "OpenGL 4.1 Fake 3", "n/a", 0},
        {"", "OpenGL ", "n/a", 0},
    };
    for (const Case& c : cases)
    {
        // The numbers stay at 3.0 for all cases, so the expected major versions 2 and 0 can come
        // from the text alone.
        ResetDriver(c.version, 3, 0);
        GraphicsCaps caps;
        Detect(caps, kGlLevelES30);
        EXPECT_EQ(std::string(caps.deviceVersionString.c_str()), c.deviceVersion) << c.version;
        EXPECT_EQ(std::string(caps.driverVersionString.c_str()), c.driverVersion) << c.version;
        EXPECT_EQ(caps.gles.versionMajorFromString, c.majorFromString) << c.version;
    }
}

TEST(GraphicsCapsGLES, LimitsAreClampedAndZeroSamplesDisableMultisampling)
{
    FakeDriver& d = ResetDriver("OpenGL ES 3.0 Fake", 3, 0);
    // All three limits lie outside the accepted range: 16 attributes are cut to 15, 96 texture
    // units to 32, and 0 samples are raised to 1, which means no multisampling.
    d.limits[GL_MAX_VERTEX_ATTRIBS] = 16;
    d.limits[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
    d.limits[GL_MAX_SAMPLES] = 0;
    GraphicsCaps caps;
    Detect(caps, kGlLevelES30);
    EXPECT_EQ(caps.gles.maxVertexAttribs, 15);
    EXPECT_EQ(caps.gles.maxTextureUnits, 32);
    EXPECT_FALSE(caps.hasMultiSampleRenderTextures);
    EXPECT_EQ(caps.gles.maxAASamples, 1);
    EXPECT_EQ(caps.maxAntiAliasing, 1);

    // The reference still points at the fake's current state, so this changes the next answer. The
    // same caps are detected again, which shows that a second run overwrites the earlier "no
    // multisampling".
    d.limits[GL_MAX_SAMPLES] = 4;
    Detect(caps, kGlLevelES30);
    EXPECT_TRUE(caps.hasMultiSampleRenderTextures);
    EXPECT_EQ(caps.maxAntiAliasing, 4);
}

TEST(GraphicsCapsGLES, ClampedContextConsultsNoExtensionBeyondItsLevel)
{
    FakeDriver& d = ResetDriver("OpenGL ES 3.0 Fake", 3, 0);
    d.extensions = {"GL_IMG_texture_compression_pvrtc", "GL_EXT_texture_compression_s3tc",
                    "GL_KHR_texture_compression_astc_ldr", "GL_KHR_blend_equation_advanced"};
    struct Case
    {
        std::vector<const char*> arguments;
        bool extensions;
    };
    // The first argument is the program name, as on a real command line. Both options must hide
    // the extensions, although the driver goes on listing them.
    const Case cases[] = {{{"player"}, true}, {{"player", "-force-clamped"}, false}, {{"player", "-no-extensions"}, false}};
    for (const Case& c : cases)
    {
        // The arguments apply while this object lives, so it is created before the detection and
        // lasts to the end of the case.
        ArgumentScope scope(c.arguments);
        GraphicsCaps caps;
        Detect(caps, kGlLevelES30);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(caps.supportsTextureFormat[30], c.extensions);   // PVRTC
        EXPECT_EQ(caps.supportsTextureFormat[10], c.extensions);   // S3TC
        EXPECT_EQ(caps.supportsTextureFormat[48], c.extensions);   // ASTC
        EXPECT_EQ(caps.hasBlendAdvanced, c.extensions);
        // ETC2 is a core part of ES 3.0 and needs no extension, so neither option may take it
        // away.
        EXPECT_TRUE(caps.supportsTextureFormat[45]);   // ETC2 comes with the level
        // The two options have the same effect on these extensions, but the flag is set by
        // "-force-clamped" alone.
        EXPECT_EQ(caps.gles.forceClamped, std::string(c.arguments.back()) == "-force-clamped");
    }
}

TEST(GraphicsCapsGLES, VendorFamiliesComeFromTheRendererText)
{
    FakeDriver& d = ResetDriver("OpenGL ES 3.0 Fake", 3, 0);
    // The vendor text keeps its default, so the family has to be recognised from the renderer.
    d.renderer = "AMD Radeon Fake";
    GraphicsCaps caps;
    Detect(caps, kGlLevelES30);
    EXPECT_TRUE(caps.gles.isAMD);
    // ES 3.0 would bring ETC2 by its level, as the clamping test shows; the vendor rule has to win
    // over it.
    EXPECT_FALSE(caps.supportsTextureFormat[45]);   // no ETC2 on AMD
    EXPECT_FALSE(caps.gles.isMali);

    // The reset returns the driver, so the renderer is set on the fresh state. The caps are reused
    // on purpose: isMali was false a moment ago and must turn true.
    ResetDriver("OpenGL ES 2.0 Fake", 2, 0).renderer = "Mali-400 MP";
    Detect(caps, kGlLevelES20);
    EXPECT_TRUE(caps.gles.isMali);
    EXPECT_TRUE(caps.gles.isLegacyES2GPU);
    EXPECT_EQ(caps.npotSupport, 1);
    EXPECT_FALSE(caps.hasSRGBReadWrite);
}

// Mesa's surfaceless context at each ES level and option: what the player's paths depend on.
TEST(GraphicsCapsGLES, MesaAnswersArePinned)
{
    struct Case
    {
        int32_t level;
        const char* option;
        int32_t shaderLevel;
        // The cases below fill these flags by position, so their order here matters; being all
        // bool, swapped columns would still compile.
        bool compute, floatTarget, etc2, shadowSamplers, cubeArrays, bptc;   // Mesa: no shadow samplers
        int32_t programTypeCount;
    };
    // At ES 2.0 the float target depends on extensions and is lost with either option, while at ES
    // 3.0 it survives the clamping. The program type count grows with the level: 1 up to ES 3.0, 2
    // at ES 3.1 and 3 with AEP.
    const Case cases[] = {
        {kGlLevelES20, "", 30, false, true, false, false, false, false, 1},
        {kGlLevelES20, "-force-clamped", 30, false, false, false, false, false, false, 1},
        {kGlLevelES20, "-no-extensions", 30, false, false, false, false, false, false, 1},
        {kGlLevelES30, "", 40, false, true, true, false, false, false, 1},
        {kGlLevelES30, "-force-clamped", 40, false, true, true, false, false, false, 1},
        {kGlLevelES31, "", 50, true, true, true, false, false, false, 2},
        {kGlLevelES31AEP, "", 50, true, true, true, false, false, false, 3},
        {kGlLevelES31AEP, "-no-extensions", 50, true, true, true, false, false, false, 3},
    };
    EglSurfacelessContext context;
    if (!context.Create())
        GTEST_SKIP() << "no surfaceless OpenGL ES context: " << context.GetError();
    // Detection below writes into the global caps that other tests also use, so they are copied
    // here and put back after the last case. The copy comes after the possible skip, which changes
    // nothing.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        std::vector<const char*> arguments = {"player"};
        // An empty option adds no argument at all, so that case runs with the program name alone.
        if (*c.option != '\0')
            arguments.push_back(c.option);
        ArgumentScope scope(arguments);
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " " << c.option);
        GraphicsCaps& caps = GetGraphicsCaps();
        int32_t level = c.level;
        {
            // The inner scope ends the GlApi before the checks, which read nothing but the caps it
            // filled in.
            GlApi api;
            api.Init(caps, &level);
        }
        // The level must come back unchanged: the context offers at least what each case asks for.
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(caps.graphicsShaderLevel, c.shaderLevel);
        EXPECT_EQ(caps.gles.maxVertexAttribs, 15);   // llvmpipe offers 16
        EXPECT_EQ(caps.gles.maxTextureUnits, 32);
        // ES 2.0 may do without multisampling, hence the bound of 1; from ES 3.0 on at least 4
        // samples are expected.
        EXPECT_GE(caps.maxAntiAliasing, c.level == kGlLevelES20 ? 1 : 4);
        EXPECT_EQ(caps.supportsComputeShaders, c.compute);
        EXPECT_EQ(caps.hasRandomWriteTarget, c.compute);
        EXPECT_EQ(caps.supportsRandomWriteFormat[0], c.compute);
        EXPECT_EQ(caps.supportsRenderTextureFormat[11], c.floatTarget);   // ARGBFloat by test render
        EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
        EXPECT_EQ(caps.supportsTextureFormat[45], c.etc2);
        for (int32_t pvrtc = 30; pvrtc <= 33; ++pvrtc)
            EXPECT_FALSE(caps.supportsTextureFormat[pvrtc]);   // software-decoded on this driver
        EXPECT_EQ(caps.hasNativeShadowMap, c.shadowSamplers);
        EXPECT_EQ(caps.supportsRenderTextureFormat[3], c.shadowSamplers);
        EXPECT_EQ(caps.hasCubeArrayTextures, c.cubeArrays);
        EXPECT_EQ(caps.supportsTextureFormat[24], c.bptc);
        EXPECT_EQ(caps.supportedShaderTypeCount, c.programTypeCount);
        // The pinned answers belong to Mesa's software renderer. On another one this check fails
        // and prints its name, which explains the other mismatches.
        EXPECT_NE(caps.rendererString.find("llvmpipe"), core::string::npos) << caps.rendererString.c_str();
        // Render textures: mips, and from ES 3 on volume targets, sampled depth with stencil and
        // the driver's own sample counts (4 for RGBA8 and both depth buffers; bit 1 never set).
        EXPECT_TRUE(caps.hasMipMappedRenderTextures);
        // The off-screen lighting paths: the legacy one wherever depth textures exist (ES 2.0
        // without extensions has none), deferred shading from ES 3 on.
        EXPECT_EQ(caps.hasPrePassRendering, c.level != kGlLevelES20 || std::string(c.option) != "-no-extensions");
        EXPECT_EQ(caps.hasDeferredPasses, c.level != kGlLevelES20);
        if (c.level != kGlLevelES20)
        {
            EXPECT_TRUE(caps.hasRenderTo3DTexture);
            EXPECT_TRUE(caps.hasStencilInDepthTexture);
            EXPECT_GE(caps.maxRenderTargets, 4);   // the deferred shading path's G-buffer
            // Bit n of a mask stands for n samples, so 4 samples are 1 << 4 = 0x10.
            EXPECT_NE(caps.renderTextureSampleCounts[0] & 0x10u, 0u);
            EXPECT_NE(caps.renderTextureSampleCountsSRGB[0] & 0x10u, 0u);
            // The two masks are joined with AND first, so the bit remains only if both depth
            // formats support 4 samples.
            EXPECT_NE(caps.depthSampleCounts[1] & caps.depthSampleCounts[2] & 0x10u, 0u);
            EXPECT_EQ(caps.renderTextureSampleCounts[0] & 0x2u, 0u);
        }
    }
    // Reached after failed expectations too, since the loop uses EXPECT checks, which do not leave
    // the test.
    GetGraphicsCaps() = saved;
}
