// Render textures over a recording device: creation's size reduction and refusals, which surface
// carries the texture id, the frozen description, release, the memory estimate and the clipped
// grab.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// A recording device that notes grabs and discards in lists instead of carrying them out, so tests
// can compare the exact surfaces and rectangle a render texture passed down. Surface creation and
// its simulated failure come from the base class.
class GrabDevice : public TextureRecordingDevice
{
public:
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override
    {
        grabs.push_back({color, depth, x, y, width, height});
    }
    void DiscardContents(RenderSurfaceHandle surface) override { discarded.push_back(surface); }
    // The members stand in the order of GrabIntoRenderTexture's parameters, because the override
    // fills them by position.
    struct Grab
    {
        RenderSurfaceHandle color, depth;
        int32_t x, y, width, height;
    };
    std::vector<Grab> grabs;
    std::vector<RenderSurfaceHandle> discarded;
};

// Installs the recording device and a generous set of capabilities, from which the tests take away
// or change single values. MakeTarget gives a described but uncreated texture, and each test calls
// Create itself to watch what it does.
class RenderTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(&grab);
        GraphicsCaps& caps = GetGraphicsCaps();
        // The profile goes in first so that the limits set below it have the last word; its sample
        // count masks stay in force for the anti-aliasing tests.
        ApplySpyCapsProfile(caps, kGfxRendererOpenGLES3x);
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
    }
    // Size and dimension are set before AwakeFromLoad because loading corrects the description,
    // for example squaring a cube map. The texture has no surfaces yet when it is returned.
    RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t dimension = kTexDim2D)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }
    GrabDevice grab;
};

TEST_F(RenderTextureTest, SizesTheDeviceCannotHoldAreHalvedOrRefused)
{
    struct Case
    {
        int32_t maxSize, width, height;
        bool created;
        int32_t expectedWidth, expectedHeight;
        const char* message;
    };
    // Power-of-two sides are halved until they fit, each on its own: 16384 x 4 under 8192 becomes
    // 8192 x 4, not 8192 x 2. 3000 is no power of two and is refused, and a limit of 3 is refused
    // outright. A refusal leaves the size in the description untouched.
    const Case cases[] = {
        {2048, 4096, 4096, true, 2048, 2048, ""},
        {2048, 3000, 3000, false, 3000, 3000, "RenderTexture.Create failed: requested size is too large."},
        {8192, 16384, 4, true, 8192, 4, ""},
        {2048, 512, 256, true, 512, 256, ""},
        {3, 8, 8, false, 8, 8, "RenderTexture.Create failed: maxRenderTextureSize(3) is too small"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " under " << c.maxSize);
        GetGraphicsCaps().maxRenderTextureSize = c.maxSize;
        RenderTexture* texture = MakeTarget(c.width, c.height);
        // Capturing starts after MakeTarget, so the text checked below comes from Create and the
        // calls after it, not from the setters or the load.
        LogCapture log;
        EXPECT_EQ(texture->Create(), c.created);
        EXPECT_EQ(texture->IsCreated(), c.created);
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
        // An empty message is found at position 0 of any string, so the rows that succeed ask
        // nothing of the log.
        EXPECT_NE(log.Console().find(c.message), std::string::npos) << log.Console();
        if (c.created)
        {
            EXPECT_EQ(texture->GetColorSurface()->width, c.expectedWidth);
            EXPECT_EQ(texture->GetDepthSurface()->height, c.expectedHeight);
            // The lookup from a surface back to its texture has to work as soon as creation has
            // succeeded.
            EXPECT_EQ(RenderTexture::FindBySurface(texture->GetColorSurface()), texture);
        }
        texture->Release();
    }
}

TEST_F(RenderTextureTest, CreationRefusesWhatTheDeviceCannotMake)
{
    struct Case
    {
        const char* name;
        int32_t width, height, dimension;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each receives the live capabilities and changes at most one of them.
        void (*setup)(GraphicsCaps&);
        const char* message;
    };
    // The first row needs no change to the device: 96 x 96 is already square, so the correction at
    // load does not help it. The two volume rows give the same message for two different missing
    // capabilities.
    const Case cases[] = {
        {"NPOT cube", 96, 96, kTexDimCube, [](GraphicsCaps&) {},
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"format", 64, 64, kTexDim2D, [](GraphicsCaps& caps) { caps.supportsRenderTextureFormat[0] = false; },
         "RenderTexture.Create failed: format unsupported - 0."},
        {"NPOT", 100, 64, kTexDim2D, [](GraphicsCaps& caps) { caps.npotRenderTextureSupport = 0; },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"volume", 64, 64, kTexDim3D, [](GraphicsCaps& caps) { caps.supports3DTextures = false; },
         "RenderTexture.Create failed: volume texture not supported."},
        {"volume target", 64, 64, kTexDim3D, [](GraphicsCaps& caps) { caps.hasRenderTo3DTexture = false; },
         "RenderTexture.Create failed: volume texture not supported."},
        {"cube target", 64, 64, kTexDimCube, [](GraphicsCaps& caps) { caps.hasRenderToCubemap = false; },
         "RenderTexture.Create failed: cubemap not supported."},
        {"array", 64, 64, kTexDim2DArray, [](GraphicsCaps& caps) { caps.supports2DArrayTextures = false; },
         "RenderTexture.Create failed: 2DArray textures are not supported."},
        {"cube array", 64, 64, kTexDimCubeArray, [](GraphicsCaps& caps) { caps.hasCubeArrayTextures = false; },
         "RenderTexture.Create failed: CubeArray textures are not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole set is copied and put back after the row, so that one row's missing capability
        // cannot be the reason a later row is refused.
        const GraphicsCaps saved = GetGraphicsCaps();
        c.setup(GetGraphicsCaps());
        RenderTexture* texture = MakeTarget(c.width, c.height, c.dimension);
        LogCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_NE(log.Console().find(c.message), std::string::npos) << log.Console();
        GetGraphicsCaps() = saved;
    }
    // A cube map of 256 x 128 was squared when it was loaded.
    EXPECT_EQ(MakeTarget(256, 128, kTexDimCube)->GetHeight(), 256);
}

TEST_F(RenderTextureTest, FailedSurfacesLeaveTheTextureUncreatedAndUncounted)
{
    RenderTexture* texture = MakeTarget(64, 64);
    // The description is valid and the device claims to support it, so Create gets as far as
    // asking for surfaces and must undo its work when these fail.
    grab.FailSurfaceCreation(true);
    LogCapture log;
    EXPECT_FALSE(texture->Create());
    EXPECT_NE(log.Console().find("RenderTexture.Create failed"), std::string::npos);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetColorSurface(), nullptr);
    // A failed creation must not add to the global counter, since no later release would take the
    // amount off again.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
    grab.FailSurfaceCreation(false);
    // The failure leaves nothing behind in the texture: the same object can be created once the
    // device works again.
    EXPECT_TRUE(texture->Create());
}

TEST_F(RenderTextureTest, MemoryEstimatesAndTheDeviceCounter)
{
    // 65536 texels at 4 bytes of colour and 4 of depth give 524288.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(256, 256, 1, 0, 2, kTexDim2D, false), 524288);
    // A cube has six colour faces but a single depth buffer: 65536 x (6 x 4 + 4) = 1835008.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(256, 256, 1, 0, 2, kTexDimCube, false), 1835008);
    // Without a depth buffer, 65536 texels x 4 bytes x the third argument, 4, give 1048576.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(256, 256, 4, 0, 0, kTexDim3D, false), 1048576);
    // Mips add a third of the colour size, rounded down: 262144 / 3 = 87381.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(256, 256, 1, 0, 0, kTexDim2D, true), 262144 + 87381);
    GetGraphicsCaps().hasNativeDepthTexture = true;
    // A depth texture has no colour bytes to count, which leaves 2 bytes per texel for the 16-bit
    // depth: 65536 x 2 = 131072.
    EXPECT_EQ(RenderTexture::ComputeMemorySize(256, 256, 1, kRTFormatDepth, 1, kTexDim2D, false), 131072);

    RenderTexture* texture = MakeTarget(256, 256);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 524288);
    // The global counter moves by the same estimate the texture reports for itself, so creating
    // and releasing cancel out exactly.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 524288);
    texture->Release();
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
    // A null surface must not match a texture that merely has no surfaces at the moment.
    EXPECT_EQ(RenderTexture::FindBySurface(nullptr), nullptr);
}

TEST_F(RenderTextureTest, DepthTexturesGiveTheirIdToTheDepthSurface)
{
    GetGraphicsCaps().hasNativeDepthTexture = true;
    RenderTexture* texture = MakeTarget(64, 64);
    texture->SetFormat(kRTFormatDepth);
    // A depth texture without a depth buffer makes no sense, so Create logs the change and raises
    // the format from 0 to 1 in the description itself.
    texture->SetDepth(0);
    LogCapture log;
    ASSERT_TRUE(texture->Create()) << log.Console();
    EXPECT_NE(log.Console().find("Changing to a 16 bit depth buffer."), std::string::npos);
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    // The colour surface still exists as a valid placeholder, not marked as failed, but has no
    // texture id: sampling the texture must read the depth surface.
    EXPECT_EQ(texture->GetColorSurface()->textureID, 0u);
    EXPECT_EQ(texture->GetColorSurface()->flags & kSurfaceCreationFailed, 0u);
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetTextureID());

    RenderTexture* plain = MakeTarget(64, 64);
    ASSERT_TRUE(plain->Create());
    EXPECT_EQ(plain->GetColorSurface()->textureID, plain->GetTextureID());
    EXPECT_EQ(plain->GetResolvedSurface(), nullptr);
}

TEST_F(RenderTextureTest, AntiAliasingPicksASupportedCountAndDropsMips)
{
    RenderTexture* texture = MakeTarget(64, 64);   // the profile's masks: 2 and 4 samples
    // 8 is not in the masks, so the count is halved to 4, which is.
    texture->SetAntiAliasing(8);
    texture->SetMipMap(true);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorSurface()->samples, 4);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    ASSERT_NE(texture->GetResolvedSurface(), nullptr);
    EXPECT_EQ(texture->GetResolvedSurface()->samples, 1);
    // The multisampled colour surface is not the one sampled. The texture's id sits on the
    // single-sampled surface it is resolved into, and the colour surface keeps 0.
    EXPECT_EQ(texture->GetResolvedSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetColorSurface()->textureID, 0u);
}

TEST_F(RenderTextureTest, SampleCountsFollowTheFormatAndDepthMasks)
{
    struct Case
    {
        const char* name;
        int32_t requested, dimension;
        uint32_t colorMask, srgbMask, depthMask;
        bool srgb, arrays;
        int32_t samples;
    };
    // Bit n of a mask stands for n samples, so 0x14 allows 2 and 4, and 0x114 also 8. The request
    // is halved until colour and depth masks both have the bit: 8 with 0x14 and 0x04 fails at 8
    // and 4 and ends at 2. It is never raised: 2 with 0x10 falls to 1.
    const Case cases[] = {
        {"depth allows only 2", 8, kTexDim2D, 0x14, 0, 0x04, false, false, 2},
        {"all counts", 8, kTexDim2D, 0x114, 0, 0x114, false, false, 8},
        {"halved to 4", 8, kTexDim2D, 0x10, 0, 0x114, false, false, 4},
        {"no 2 in the mask", 2, kTexDim2D, 0x10, 0, 0x10, false, false, 1},
        {"nothing at all", 4, kTexDim2D, 0, 0, 0x114, false, false, 1},
        {"sRGB table", 8, kTexDim2D, 0x114, 0x04, 0x114, true, false, 2},
        {"2D array without multisampled arrays", 4, kTexDim2DArray, 0x114, 0, 0x114, false, false, 1},
        {"2D array with them", 4, kTexDim2DArray, 0x114, 0, 0x114, false, true, 4},
    };
    // The sRGB flag is accepted in linear colour space only; without this the sRGB row would be
    // judged by the ordinary mask and end at 8.
    SetActiveColorSpaceQuery([] { return int32_t(kLinearColorSpace); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.renderTextureSampleCounts[0] = c.colorMask;
        caps.renderTextureSampleCountsSRGB[0] = c.srgbMask;
        // The masks are indexed by format: 0 is the colour format and 2 the depth format these
        // textures start with.
        caps.depthSampleCounts[2] = c.depthMask;
        caps.hasMultiSample2DArray = c.arrays;
        RenderTexture* texture = MakeTarget(64, 64, c.dimension);
        texture->SetAntiAliasing(c.requested);
        texture->SetMipMap(true);
        texture->SetSRGBReadWrite(c.srgb);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, c.samples);
        // A single-sampled texture keeps its mips; an anti-aliased one loses them, and is resolved
        // automatically only as a 2D array on a device that resolves those.
        EXPECT_EQ(texture->CountMipmaps() > 1, c.samples == 1);
        // The last row is the one with several samples and no resolved surface: a 2D array on a
        // device with multisampled arrays.
        EXPECT_EQ(texture->GetResolvedSurface() != nullptr, c.samples > 1 && !c.arrays);
        texture->Release();
    }
    // The query is global, so it is taken back for the tests that follow and expect the gamma
    // default.
    SetActiveColorSpaceQuery(nullptr);
}

TEST_F(RenderTextureTest, MipsAndRandomWriteVolumesFollowTheCaps)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasMipMappedRenderTextures = false;
    RenderTexture* flat = MakeTarget(64, 64);
    flat->SetMipMap(true);
    // The setter consults the device at once: the request is dropped when it is made, not later in
    // Create.
    EXPECT_FALSE(flat->GetMipMap());
    caps.hasMipMappedRenderTextures = true;
    caps.noMipsOn3DRenderTextures = true;
    RenderTexture* volume = MakeTarget(64, 64, kTexDim3D);
    volume->SetMipMap(true);
    EXPECT_FALSE(volume->GetMipMap());
    // The limit on volumes must not reach the 2D texture, whose earlier refusal came from the
    // other capability.
    flat->SetMipMap(true);
    EXPECT_TRUE(flat->GetMipMap());
    // A volume the device cannot render into is still made for random writes.
    caps.hasRenderTo3DTexture = false;
    // Goes through the whole description to set the random write flag. This is accepted because
    // the volume has not been created yet.
    RenderTextureDesc desc = volume->GetRenderTextureDesc();
    desc.flags |= kRTFlagRandomWrite;
    volume->SetRenderTextureDesc(desc);
    // Indexed by colour format; the support for random writes in format 0 stands in for the
    // missing ability to render into volumes.
    caps.supportsRandomWriteFormat[0] = true;
    EXPECT_TRUE(volume->Create());
}

TEST_F(RenderTextureTest, DepthBuffersBecomeTexturesWhereTheDeviceSamplesThem)
{
    struct Case
    {
        const char* name;
        bool stencilInDepth;
        int32_t antiAliasing, depthFormat;
        bool bound;
    };
    // The depth buffer can be sampled when three things hold: the device supports it, the texture
    // has one sample and there is a depth buffer. Each of the last three rows takes away one of
    // them.
    const Case cases[] = {
        {"2D", true, 1, 2, true},
        {"16-bit", true, 1, 1, true},
        {"anti-aliased", true, 4, 2, false},
        {"no depth buffer", true, 1, 0, false},
        {"device without", false, 1, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().hasStencilInDepthTexture = c.stencilInDepth;
        RenderTexture* texture = MakeTarget(64, 64);
        texture->SetAntiAliasing(c.antiAliasing);
        texture->SetDepth(c.depthFormat);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetBindDepthAsTexture(), c.bound);
        // The bound depth buffer uses the secondary id, since the main id belongs to the colour
        // surface; an unbound one carries 0.
        EXPECT_EQ(texture->GetDepthSurface()->textureID, c.bound ? texture->GetSecondaryTextureID() : 0u);
        // The secondary id must lead back to the texture while depth is bound and must not be
        // registered otherwise.
        EXPECT_EQ(TextureObjectMap::Find(texture->GetSecondaryTextureID()), c.bound ? texture : nullptr);
        texture->Release();
    }
}

// The two back ends' values: OpenGL ES renders up to 4 samples with its texture origin at the
// bottom; Metal up to 8 with its origin at the top, so render textures flip the projection.
TEST_F(RenderTextureTest, TheBackEndProfilesCreateTheirOwnTargets)
{
    struct Case
    {
        int32_t renderer;
        int32_t samples;
        bool flips;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 4, false}, Case{kGfxRendererMetal, 8, true}})
    {
        SCOPED_TRACE(c.renderer);
        ApplySpyCapsProfile(GetGraphicsCaps(), c.renderer);
        RenderTexture* texture = MakeTarget(256, 256);
        // Asks both back ends for 8 samples: the OpenGL ES profile brings it down to 4 while Metal
        // keeps it.
        texture->SetAntiAliasing(8);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, c.samples);
        ASSERT_NE(texture->GetResolvedSurface(), nullptr);
        EXPECT_EQ(texture->GetResolvedSurface()->textureID, texture->GetTextureID());
        EXPECT_EQ(texture->FlipsProjection(), c.flips);
        texture->SetTexelHeightSign(false);
        float x = 0, y = 0;
        texture->GetTexelSize(x, y);
        // The sign of the texel height tells shaders which way up the texture is, so it has to
        // agree with FlipsProjection.
        EXPECT_EQ(y < 0, c.flips);
        texture->Release();
    }
}

TEST_F(RenderTextureTest, TheDescriptionIsFrozenWhileCreated)
{
    RenderTexture* texture = MakeTarget(64, 64);
    ASSERT_TRUE(texture->Create());
    {
        LogCapture log;
        // The width is refused even though it is the value already set; the depth setter below
        // differs and stays silent when nothing changes.
        texture->SetWidth(64);
        EXPECT_NE(log.Console().find("Setting width of already created render texture is not supported!"),
                  std::string::npos);
    }
    {
        LogCapture log;
        texture->SetDepth(texture->GetDepthFormat());
        EXPECT_EQ(log.Console(), "");
        texture->SetDepth(1);
        EXPECT_NE(log.Console().find("Setting depth format of already created render texture is not supported!"),
                  std::string::npos);
        // The refused change must leave the old format in place, so that the description still
        // matches the surfaces that exist.
        EXPECT_EQ(texture->GetDepthFormat(), 2);
    }
    {
        LogCapture log;
        texture->SetRenderTextureDesc(RenderTextureDesc{});
        EXPECT_NE(log.Console().find("Setting render texture desc of already created render texture"),
                  std::string::npos);
        EXPECT_EQ(texture->GetWidth(), 64);
    }
    texture->DiscardContents();
    // One discard for the colour surface and one for the depth surface.
    EXPECT_EQ(grab.discarded.size(), 2u);
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    // Releasing lifts the freeze: the new width is taken and the same object can be created again.
    texture->SetWidth(128);
    EXPECT_EQ(texture->GetWidth(), 128);
    EXPECT_TRUE(texture->Create());
}

TEST_F(RenderTextureTest, InvalidValuesInADescriptionAreReportedAndNeverCreated)
{
    struct Case
    {
        const char* name;
        int32_t colorFormat, depthFormat, antiAliasing, dimension;
        const char* message;
    };
    // Each row has one bad value and is otherwise valid, so the message can be traced to that
    // value. The bad sample count is the exception in outcome: it is reported, yet replaced by a
    // usable one.
    const Case cases[] = {
        {"colour format", 30, 2, 1, kTexDim2D, "Invalid RenderTextureFormat!"},
        {"negative colour format", -1, 2, 1, kTexDim2D, "Invalid RenderTextureFormat!"},
        {"depth format", 0, 5, 1, kTexDim2D, "Invalid DepthBufferFormat!"},
        {"anti-aliasing", 0, 2, 3, kTexDim2D, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {"dimension", 0, 2, 1, 9, "Setting unsupported RenderTexture dimension 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* texture = Make<RenderTexture>();
        RenderTextureDesc desc;
        desc.colorFormat = c.colorFormat;
        desc.depthFormat = c.depthFormat;
        desc.antiAliasing = c.antiAliasing;
        desc.dimension = c.dimension;
        LogCapture log;
        texture->SetRenderTextureDesc(desc);
        EXPECT_NE(log.Console().find(c.message), std::string::npos) << log.Console();
        const bool tableValues = c.antiAliasing == 3;   // clamped and usable
        EXPECT_EQ(texture->Create(), tableValues);
        if (!tableValues)
        {
            EXPECT_EQ(texture->GetColorSurface(), nullptr);
        }
    }
}

TEST_F(RenderTextureTest, SettersNormaliseTheirValues)
{
    RenderTexture* texture = MakeTarget(64, 64);
    texture->SetFormat(kRTFormatDefault);
    // The default format is resolved to the device's own when it is set, while the HDR default
    // below is kept as given.
    EXPECT_EQ(texture->GetColorFormat(), grab.GetDefaultRenderTextureFormat());
    texture->SetFormat(kRTFormatDefaultHDR);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatDefaultHDR);
    texture->SetFormat(0);
    texture->SetSRGBReadWrite(true);   // gamma colour space
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    // The same call that was ignored in gamma space takes effect once the query answers linear, so
    // the setter reads the colour space each time it is called.
    SetActiveColorSpaceQuery([] { return int32_t(kLinearColorSpace); });
    texture->SetSRGBReadWrite(true);
    EXPECT_TRUE(texture->GetSRGBReadWrite());
    // Switched off again so that the flags compared below do not include the sRGB bit.
    texture->SetSRGBReadWrite(false);
    SetActiveColorSpaceQuery(nullptr);
    const RenderTextureDesc desc = texture->GetRenderTextureDesc();
    EXPECT_EQ(desc.width, 64);
    EXPECT_EQ(desc.flags, 0x82u);
}

TEST_F(RenderTextureTest, GrabClipsToTheTexture)
{
    RenderTexture* texture = MakeTarget(64, 64);
    // The grab creates the texture on demand; the test never calls Create.
    texture->GrabFromActive(-10, 0, 100, 100);
    ASSERT_TRUE(texture->IsCreated());
    ASSERT_EQ(grab.grabs.size(), 1u);
    EXPECT_EQ(grab.grabs[0].color, texture->GetColorSurface());
    EXPECT_EQ(grab.grabs[0].depth, texture->GetDepthSurface());
    EXPECT_EQ(grab.grabs[0].x, 0);
    EXPECT_EQ(grab.grabs[0].width, 64);   // 90 after the shift, then limited to the width
    EXPECT_EQ(grab.grabs[0].height, 64);

    int32_t x = -10, y = -5, width = 50, height = 20;
    texture->ClipRectToSize(x, y, width, height);
    // Moving a negative origin to 0 takes the same amount off the size: 50 - 10 = 40 and 20 - 5 =
    // 15. Without that the rectangle would reach past the area asked for.
    EXPECT_EQ((std::vector<int32_t>{x, y, width, height}), (std::vector<int32_t>{0, 0, 40, 15}));
}

TEST_F(RenderTextureTest, ReleaseAllReleasesEveryListedTexture)
{
    RenderTexture* first = MakeTarget(32, 32);
    RenderTexture* second = MakeTarget(16, 16);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    // Releases the surfaces but not the objects, so both pointers can still be asked for their
    // state.
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
}
}  // namespace
