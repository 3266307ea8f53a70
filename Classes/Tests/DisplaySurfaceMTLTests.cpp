// The Metal display surface on the Metal kit: which textures each setting makes (sizes, formats,
// sample counts and their fallback), the frame's drawable, and cleared frames read back from the
// drawable with and without multisampling; the pixel-buffer texture caches behind it. The main
// display's connection over that surface: its record on the engine's device, frames driven by the
// device (drawable taken, presented, let go), what a recreation rebuilds, a requested resolution,
// the frame sink and unread frames; the main surface's update behind each kind of device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/CVTextureCache.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/EngineInterface.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The Metal device made by the shell's selection with the kit switched on.
class MetalDisplaySurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Mode = GetGfxThreadingMode();
        setenv("VEXRA_METAL_KIT", "1", 1);
        SetSystemVersionFlags("10.0");
        ResetRenderingAPISelection();
        SelectRenderingAPI();
        ASSERT_EQ(4, IOSGetRenderingAPI());
        ASSERT_TRUE(IOSCreateGraphicsDevice());
        InitRenderingMetal();
    }
    void TearDown() override
    {
        for (VexraDisplaySurfaceMTL* surface : m_Surfaces)
        {
            ReleaseSurfaceMTL(*surface);
            delete surface;
        }
        for (mtl::CAMetalLayer* layer : m_Layers)
            mtl::MTLRelease(layer);
        if (IsGfxDevice())
        {
            Device().SubmitCommandBuffer(false);
            mtl::MTLTimelineWaitIdle();
            DestroyGfxDevice();
        }
        SetGfxThreadingMode(m_Mode);
        unsetenv("VEXRA_METAL_KIT");
        ResetRenderingAPISelection();
    }

    static GfxDeviceMetal& Device() { return static_cast<GfxDeviceMetal&>(GetRealGfxDevice()); }

    // A surface of the system size w x h with every layer built (on the given device, the engine's
    // by default).
    VexraDisplaySurfaceMTL& Build(uint32_t w, uint32_t h, uint32_t targetW, uint32_t targetH, int32_t samples,
                                  int32_t srgb = 0, int32_t cache = 0, mtl::MTLDevice* device = nullptr)
    {
        if (device == nullptr)
            device = MetalPlatformDevice();
        auto* surface = new VexraDisplaySurfaceMTL{};
        m_Surfaces.push_back(surface);
        m_Layers.push_back(new mtl::CAMetalLayer(device));
        InitSurfaceMTL(*surface, m_Layers.back(), device);
        surface->systemW = w;
        surface->systemH = h;
        surface->targetW = targetW;
        surface->targetH = targetH;
        surface->msaaSamples = samples;
        surface->srgb = srgb;
        surface->useCVTextureCache = cache;
        CreateSystemPartMTL(*surface);
        CreateRenderingPartMTL(*surface);
        CreateSharedDepthMTL(*surface);
        CreateEngineBuffersMTL(*surface);
        return *surface;
    }

    // A frame cleared to colour through the engine's records, presented, and the drawable read back
    // as BGRA bytes.
    std::vector<uint8_t> ClearedFrame(VexraDisplaySurfaceMTL& surface, const ColorRGBAf& color)
    {
        StartFrameMTL(surface);
        EXPECT_NE(nullptr, surface.drawable);
        mtl::MTLTexture* drawable = surface.systemColorRB;
        SetDisplayRenderTargets(surface.engineColorBuffer, surface.engineDepthBuffer);
        Device().Clear(7, color, 1.0f, 0);
        PreparePresentMTL(surface);
        PresentMTL(surface);
        Device().SubmitCommandBuffer(false);
        std::vector<uint8_t> bgra(static_cast<size_t>(surface.systemW) * surface.systemH * 4);
        if (drawable != nullptr)
        {
            EXPECT_TRUE(drawable->getBytes(bgra.data(), surface.systemW * 4, 0,
                                           mtl::MTLRegionMake2D(0, 0, surface.systemW, surface.systemH), 0, 0));
        }
        EXPECT_EQ(drawable, surface.layer->lastPresentedTexture());
        EndFrameMTL(surface);
        Device().EnsureCommandBuffer();
        return bgra;
    }

    std::vector<VexraDisplaySurfaceMTL*> m_Surfaces;
    std::vector<mtl::CAMetalLayer*> m_Layers;
    GfxThreadingMode m_Mode{};
};

mtl::MTLTexture* RecordTexture(RenderSurfaceBase* record) { return static_cast<RenderSurfaceMetal*>(record)->texture; }
mtl::MTLTexture* RecordResolve(RenderSurfaceBase* record)
{
    return static_cast<RenderSurfaceMetal*>(record)->resolveTexture;
}
}  // namespace

TEST_F(MetalDisplaySurface, EachSettingMakesItsTexturesWithItsFormatAndSampleCount)
{
    struct Case
    {
        const char* name;
        uint32_t targetW, targetH;
        int32_t samples, srgb;
        bool offscreen;             // targetColorRT exists
        uint64_t multisample;       // samples of targetAAColorRT, depth and stencil (0: none / single)
        mtl::MTLPixelFormat format;
    };
    const Case cases[] = {
        {"system size, single sample", 96, 64, 1, 0, false, 0, mtl::MTLPixelFormatBGRA8Unorm},
        {"system size, 4x", 96, 64, 4, 0, true, 4, mtl::MTLPixelFormatBGRA8Unorm},
        {"smaller target", 48, 32, 0, 0, true, 0, mtl::MTLPixelFormatBGRA8Unorm},
        {"srgb, smaller target", 48, 32, 0, 1, true, 0, mtl::MTLPixelFormatBGRA8Unorm_sRGB},
        {"srgb, 2x", 96, 64, 2, 1, true, 2, mtl::MTLPixelFormatBGRA8Unorm_sRGB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VexraDisplaySurfaceMTL& s = Build(96, 64, c.targetW, c.targetH, c.samples, c.srgb);
        EXPECT_EQ(c.format, s.layer->pixelFormat());
        EXPECT_EQ(static_cast<uint32_t>(c.format), s.colorFormat);
        EXPECT_FALSE(s.layer->framebufferOnly());
        EXPECT_TRUE(s.layer->drawsAsynchronously());
        EXPECT_FALSE(s.layer->presentsWithTransaction());
        EXPECT_EQ(96u, s.layer->drawableWidth());
        ASSERT_EQ(c.offscreen, s.targetColorRT != nullptr);
        if (c.offscreen)
        {
            EXPECT_EQ(c.format, s.targetColorRT->pixelFormat());
            EXPECT_EQ(1u, s.targetColorRT->sampleCount());
            EXPECT_EQ(c.targetW, s.targetColorRT->width());
        }
        ASSERT_EQ(c.multisample != 0, s.targetAAColorRT != nullptr);
        const uint64_t samples = c.multisample != 0 ? c.multisample : 1;
        if (s.targetAAColorRT != nullptr)
        {
            EXPECT_EQ("targetAAColorRT", s.targetAAColorRT->label());
            EXPECT_EQ(c.format, s.targetAAColorRT->pixelFormat());
            EXPECT_EQ(samples, s.targetAAColorRT->sampleCount());
            // The engine renders into the multisample target and resolves into the offscreen one.
            EXPECT_EQ(s.targetAAColorRT, RecordTexture(s.engineColorBuffer));
            EXPECT_EQ(s.targetColorRT, RecordResolve(s.engineColorBuffer));
        }
        else if (s.targetColorRT != nullptr)
        {
            EXPECT_EQ("targetColorRT", s.targetColorRT->label());
            EXPECT_EQ(s.targetColorRT, RecordTexture(s.engineColorBuffer));
        }
        else
        {
            // Pointed at the drawable at frame start.
            EXPECT_EQ(nullptr, RecordTexture(s.engineColorBuffer));
        }
        EXPECT_EQ(mtl::MTLPixelFormatDepth32Float, s.depthRB->pixelFormat());
        EXPECT_EQ(mtl::MTLPixelFormatStencil8, s.stencilRB->pixelFormat());
        EXPECT_EQ(samples, s.depthRB->sampleCount());
        EXPECT_EQ(samples, s.stencilRB->sampleCount());
        EXPECT_EQ(c.targetW, s.depthRB->width());
    }
}

TEST_F(MetalDisplaySurface, AnUnsupportedSampleCountFallsBackToFourForColourDepthAndStencil)
{
    struct Case
    {
        const char* name;
        uint32_t supported;   // bits of the supported counts
        bool query;           // the device answers the sample-count query
        int32_t requested;
        uint64_t expected;
    };
    const Case cases[] = {
        {"8 without 8x support", (1u << 1) | (1u << 2) | (1u << 4), true, 8, 4},
        {"8 with 8x support", (1u << 1) | (1u << 2) | (1u << 4) | (1u << 8), true, 8, 8},
        {"2 without the query (only 1 and 4)", (1u << 1) | (1u << 2) | (1u << 4) | (1u << 8), false, 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mtl::MTLDeviceProfile profile;
        profile.sampleCounts = c.supported;
        profile.respondsToSampleCountQuery = c.query;
        auto* device = new mtl::MTLDevice(profile);
        VexraDisplaySurfaceMTL& s = Build(32, 32, 32, 32, c.requested, 0, 0, device);
        mtl::MTLRelease(device);
        ASSERT_NE(nullptr, s.targetAAColorRT);
        EXPECT_EQ(c.expected, s.targetAAColorRT->sampleCount());
        EXPECT_EQ(c.expected, s.depthRB->sampleCount());
        EXPECT_EQ(c.expected, s.stencilRB->sampleCount());
    }
}

TEST_F(MetalDisplaySurface, AClearedFrameReachesTheDrawableWithAndWithoutMultisampling)
{
    struct Case
    {
        const char* name;
        uint32_t targetW, targetH;
        int32_t samples;
    };
    const Case cases[] = {{"straight into the drawable", 40, 24, 1},
                          {"multisampled at the system size", 40, 24, 4},
                          {"offscreen of another size", 20, 12, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VexraDisplaySurfaceMTL& s = Build(40, 24, c.targetW, c.targetH, c.samples);
        const std::vector<uint8_t> first = ClearedFrame(s, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        const std::vector<uint8_t> second = ClearedFrame(s, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        // BGRA bytes, every pixel.
        for (size_t i = 0; i < first.size(); i += 4)
        {
            ASSERT_NEAR(191, first[i], 1) << i;
            ASSERT_NEAR(128, first[i + 1], 1) << i;
            ASSERT_NEAR(64, first[i + 2], 1) << i;
            ASSERT_EQ(255, first[i + 3]) << i;
            ASSERT_EQ(0, second[i]) << i;
            ASSERT_EQ(255, second[i + 2]) << i;
        }
    }
}

TEST_F(MetalDisplaySurface, WithoutAnOffscreenTargetTheEngineRendersIntoTheDrawableAndNothingIsCopied)
{
    VexraDisplaySurfaceMTL& s = Build(16, 8, 16, 8, 0);
    StartFrameMTL(s);
    ASSERT_NE(nullptr, s.systemColorRB);
    EXPECT_EQ(s.systemColorRB, RecordTexture(s.engineColorBuffer));
    EXPECT_EQ(s.systemColorRB, RecordTexture(s.systemColorBuffer));
    // Nothing drawn this frame: the drawable keeps what it had (a copy would have overwritten it).
    const uint8_t marker[4] = {9, 8, 7, 6};
    std::vector<uint8_t> pixels(16 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = marker[i % 4];
    ASSERT_TRUE(s.systemColorRB->replaceRegion(mtl::MTLRegionMake2D(0, 0, 16, 8), 0, 0, pixels.data(), 64, 0));
    mtl::MTLTexture* drawable = s.systemColorRB;
    PreparePresentMTL(s);
    PresentMTL(s);
    Device().SubmitCommandBuffer(false);
    std::vector<uint8_t> read(pixels.size());
    ASSERT_TRUE(drawable->getBytes(read.data(), 64, 0, mtl::MTLRegionMake2D(0, 0, 16, 8), 0, 0));
    EXPECT_EQ(pixels, read);
    EndFrameMTL(s);
    EXPECT_EQ(nullptr, s.drawable);
    EXPECT_EQ(nullptr, s.systemColorRB);
    Device().EnsureCommandBuffer();
}

TEST_F(MetalDisplaySurface, AMissingDrawableSkipsTheFramesSetUp)
{
    VexraDisplaySurfaceMTL& s = Build(16, 8, 16, 8, 0);
    s.layer->setDrawablesAvailable(false);
    StartFrameMTL(s);
    EXPECT_EQ(nullptr, s.drawable);
    EXPECT_EQ(nullptr, s.systemColorRB);
    EXPECT_EQ(nullptr, RecordTexture(s.engineColorBuffer));
    EXPECT_EQ(nullptr, RecordTexture(s.systemColorBuffer));
    // Present has nothing to present.
    PreparePresentMTL(s);
    PresentMTL(s);
    Device().SubmitCommandBuffer(false);
    EXPECT_EQ(0u, s.layer->presentCount());
    EndFrameMTL(s);
    Device().EnsureCommandBuffer();
}

TEST_F(MetalDisplaySurface, APixelBufferBackedTargetComesFromTheMetalCacheOrFallsBackToAPlainTexture)
{
    VexraDisplaySurfaceMTL& cached = Build(32, 16, 32, 16, 0, 0, 1);
    ASSERT_NE(nullptr, cached.cvTextureCache);
    ASSERT_NE(nullptr, cached.cvTextureCacheTexture);
    ASSERT_NE(nullptr, cached.cvPixelBuffer);
    EXPECT_EQ(GetMetalTextureFromCVTextureCache(static_cast<av::CFObject*>(cached.cvTextureCacheTexture)), cached.targetColorRT);
    EXPECT_EQ("targetColorRT", cached.targetColorRT->label());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cached.targetColorRT),
              GetNativeTextureFromCVTextureCache(static_cast<av::CFObject*>(cached.cvTextureCacheTexture)));
    DestroyRenderingPartMTL(cached);
    EXPECT_EQ(nullptr, cached.cvTextureCache);
    EXPECT_EQ(nullptr, cached.targetColorRT);

    // A failed texture creation prints its status and the surface takes a plain texture (a side
    // beyond the pixel buffers' largest).
    LogCapture log;
    VexraDisplaySurfaceMTL& plain = Build(32, 16, av::kCVPixelBufferMaxSide + 1, 1, 0, 0, 1);
    EXPECT_NE(nullptr, plain.cvTextureCache);
    EXPECT_EQ(nullptr, plain.cvTextureCacheTexture);
    ASSERT_NE(nullptr, plain.targetColorRT);
    EXPECT_EQ(av::kCVPixelBufferMaxSide + 1, plain.targetColorRT->width());
    EXPECT_EQ("targetColorRT", plain.targetColorRT->label());
    av::CFObject* cache = CreateVideoTextureCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(nullptr, CreateVideoCacheTexture(cache, nullptr, 32, 16));
    EXPECT_EQ(nullptr, CreateVideoCacheTexture(nullptr, nullptr, 32, 16));
    av::CFRelease(cache);
    EXPECT_NE(std::string::npos, log.Console().find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"));
}

TEST_F(MetalDisplaySurface, TheGLGetterOfAMetalCacheTextureIsAnAssertionAndYieldsNoName)
{
    av::CFObject* cache = CreateVideoTextureCache();
    av::CVPixelBuffer* pixels = nullptr;
    av::CFObject* texture = CreateVideoCacheRenderTarget(cache, 4, 4, &pixels);
    ASSERT_NE(nullptr, texture);
    std::string failure;
    const AssertionHook saved = GetAssertionHook();
    static std::string* s_Failure = nullptr;
    s_Failure = &failure;
    SetAssertionHook([](const char* text, const char*, int32_t) { *s_Failure = text; });
    EXPECT_EQ(0u, GetGLTextureFromCVTextureCache(texture));
    SetAssertionHook(saved);
#if VEXRA_ASSERTIONS
    EXPECT_NE(std::string::npos, failure.find("Classes/Vexra/CVTextureCache")) << failure;
#endif
    // The typed getter of the running interface answers.
    EXPECT_NE(nullptr, GetMetalTextureFromCVTextureCache(texture));
    av::CFRelease(texture);
    av::CFRelease(pixels);
    av::CFRelease(cache);
}

namespace
{
// The Metal interface selected on the kit, before any device, with a 160 x 120 landscape screen.
void SelectMetalWith160x120Screen()
{
    setenv("VEXRA_METAL_KIT", "1", 1);
    SetSystemVersionFlags("10.0");
    SetScreenManager(&GetScreenManagerIPhone());
    ResetIOSScreenState();
    IOSUpdateSurfaceSize(160, 120, 3);
    ResetRenderingAPISelection();
    SelectRenderingAPI();
}

// The main display of a 160 x 120 screen on the Metal device, made the way the launch makes it:
// the display manager first, then the device, whose "graphics are ready" callback gives the main
// display its Metal record.
class MetalDisplayConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Mode = GetGfxThreadingMode();
        SelectMetalWith160x120Screen();
        ASSERT_EQ(4, IOSGetRenderingAPI());
        DisplayManager::Initialize(m_Screen);
        Main().CreateWithWindow(&m_Window, &m_View);
        ASSERT_TRUE(IOSCreateGraphicsDevice());
        ASSERT_NE(nullptr, Main().Surface());
    }
    void TearDown() override
    {
        GetShellFlags().skipPresent = false;
        SetFrameSinkMTL(nullptr, nullptr);
        SetFrameSink(nullptr, nullptr);
        DropUnreadFrames(false);
        if (DisplayManager::Exists() || IsGfxDevice() || IOSGetRenderingAPI() != 0)
            IOSShutdownGraphics();
        SetScreenManager(nullptr);
        SetGfxThreadingMode(m_Mode);
        unsetenv("VEXRA_METAL_KIT");
    }

    static DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }
    static VexraDisplaySurfaceMTL& Surface() { return *Main().SurfaceMTL(); }

    static void Build(const RenderingSurfaceParams& params)
    {
        Main().RecreateSurface(params);
        IOSUpdateMainSurface(Surface().engineColorBuffer, Surface().engineDepthBuffer);
    }

    // One frame as the player runs it: the device's frame start takes the drawable, the frame
    // clears, the device's present hands the frame to the displays. Returns the frame's drawable
    // texture (the layer keeps it).
    static mtl::MTLTexture* DeviceFrame(const ColorRGBAf& color)
    {
        GfxDevice& device = GetRealGfxDevice();
        device.BeginFrame();
        mtl::MTLTexture* drawable = Surface().systemColorRB;
        EXPECT_NE(nullptr, Surface().drawable);
        device.Clear(7, color, 1.0f, 0);
        device.EndFrame();
        device.PresentFrame(0);
        mtl::MTLTimelineWaitIdle();
        return drawable;
    }

    uikit::Screen m_Screen{uikit::Size{160, 120}, 1};
    uikit::Window m_Window{uikit::Rect{{0, 0}, {160, 120}}};
    uikit::View m_View{uikit::Rect{{0, 0}, {160, 120}}};
    GfxThreadingMode m_Mode{};
};
}  // namespace

TEST_F(MetalDisplayConnection, TheMainDisplayRendersOnTheEnginesDeviceThroughItsOwnQueue)
{
    Build({0, -1, -1, 0, 0, 0});
    VexraDisplaySurfaceMTL& s = Surface();
    EXPECT_EQ(4, s.api);
    EXPECT_EQ(MetalPlatformDevice(), s.device);
    ASSERT_NE(nullptr, s.commandQueue);
    // The device's command buffers come from the display's queue from here on.
    EXPECT_EQ(s.commandQueue, MetalPlatformCommandQueue());
    EXPECT_EQ(s.engineColorBuffer, MetalPlatformMainColorSurface());
    EXPECT_EQ(s.engineDepthBuffer, MetalPlatformMainDepthSurface());
    ASSERT_NE(nullptr, s.layer);
    EXPECT_EQ(160u, s.layer->drawableWidth());
    EXPECT_EQ(120u, s.layer->drawableHeight());
    EXPECT_EQ(MetalPlatformDevice(), s.layer->device());
    EXPECT_FALSE(s.layer->framebufferOnly());

    // Asking a Metal display for the OpenGL ES record is a programming error.
    std::string failure;
    const AssertionHook saved = GetAssertionHook();
    static std::string* s_Failure = nullptr;
    s_Failure = &failure;
    SetAssertionHook([](const char* text, const char*, int32_t) { *s_Failure = text; });
    (void)Main().SurfaceGLES();
    SetAssertionHook(saved);
#if VEXRA_ASSERTIONS
    EXPECT_NE(std::string::npos, failure.find("an OpenGL ES surface asked of a Metal display")) << failure;
#endif
}

TEST_F(MetalDisplayConnection, ADeviceFrameTakesTheDrawablePresentsItAndLetsItGo)
{
    struct Case
    {
        const char* name;
        bool skipPresent;   // a frame rendered outside the display link
        uint64_t presents;
    };
    const Case cases[] = {{"a display-link frame", false, 1}, {"a frame outside the display link", true, 0}};
    Build({0, -1, -1, 0, 0, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetShellFlags().skipPresent = c.skipPresent;
        mtl::CAMetalLayer* layer = Surface().layer;
        const uint64_t before = layer->presentCount();
        mtl::MTLTexture* drawable = DeviceFrame(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
        ASSERT_NE(nullptr, drawable);
        EXPECT_EQ(before + c.presents, layer->presentCount());
        if (c.presents != 0)
        {
            EXPECT_EQ(drawable, layer->lastPresentedTexture());
        }
        // Outside a frame the surface holds no drawable.
        EXPECT_EQ(nullptr, Surface().drawable);
        EXPECT_EQ(nullptr, Surface().systemColorRB);
        // The engine drew straight into the drawable: BGRA bytes of the clear colour.
        std::vector<uint8_t> bgra(160 * 120 * 4);
        ASSERT_TRUE(drawable->getBytes(bgra.data(), 160 * 4, 0, mtl::MTLRegionMake2D(0, 0, 160, 120), 0, 0));
        for (size_t i = 0; i < bgra.size(); i += 4)
        {
            ASSERT_EQ(0, bgra[i]) << i;
            ASSERT_NEAR(128, bgra[i + 1], 1) << i;
            ASSERT_EQ(255, bgra[i + 2]) << i;
        }
    }
}

TEST_F(MetalDisplayConnection, ARecreationRebuildsOnlyWhatItsSettingsChange)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        uint32_t targetW, targetH;
        bool offscreen;         // an offscreen colour target exists
        uint64_t samples;       // of the multisample target (0: none)
        bool targetRebuilt, depthRebuilt;
    };
    // In order, each from the state the one before left.
    const Case cases[] = {
        {"identical settings", {0, -1, -1, 0, 0, 0}, 160, 120, false, 0, false, false},
        {"a smaller target", {0, 80, 60, 0, 0, 0}, 80, 60, true, 0, true, true},
        {"the colour space alone", {0, 80, 60, 1, 0, 0}, 80, 60, true, 0, false, false},
        {"4x multisampling", {4, 80, 60, 1, 0, 0}, 80, 60, true, 4, true, true},
        {"back to the screen's size", {0, -1, -1, 0, 0, 0}, 160, 120, false, 0, true, true},
    };
    Build({0, -1, -1, 0, 0, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Marks on the textures a rebuild would replace.
        VexraDisplaySurfaceMTL& s = Surface();
        if (s.targetColorRT != nullptr)
            s.targetColorRT->setLabel("before");
        s.depthRB->setLabel("before");
        const bool hadTarget = s.targetColorRT != nullptr;
        Build(c.params);
        EXPECT_EQ(c.targetW, s.targetW);
        EXPECT_EQ(c.targetH, s.targetH);
        EXPECT_EQ(160u, s.systemW);
        ASSERT_EQ(c.offscreen, s.targetColorRT != nullptr);
        if (c.offscreen)
        {
            EXPECT_EQ(c.targetW, s.targetColorRT->width());
            if (hadTarget)
            {
                EXPECT_EQ(c.targetRebuilt, s.targetColorRT->label() != "before");
            }
        }
        ASSERT_EQ(c.samples != 0, s.targetAAColorRT != nullptr);
        if (c.samples != 0)
        {
            EXPECT_EQ(c.samples, s.targetAAColorRT->sampleCount());
        }
        ASSERT_NE(nullptr, s.depthRB);
        EXPECT_EQ(c.depthRebuilt, s.depthRB->label() != "before");
        EXPECT_EQ(c.targetW, s.depthRB->width());
        // The back buffer the device renders into follows the surface.
        EXPECT_EQ(static_cast<int32_t>(c.targetW), MetalPlatformMainColorSurface()->width);
    }
}

TEST_F(MetalDisplayConnection, ARequestedResolutionTakesEffectAfterTheFramesPresent)
{
    Build({0, -1, -1, 0, 0, 0});
    struct Case
    {
        const char* name;
        uikit::Size requested;
        uint32_t targetW, targetH;
    };
    const Case cases[] = {{"a smaller resolution", {80, 60}, 80, 60}, {"0 x 0 follows the screen", {0, 0}, 160, 120}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t before = Surface().targetW;
        Main().RequestRenderingResolution(c.requested);
        EXPECT_EQ(before, Surface().targetW);
        DeviceFrame(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(c.targetW, Surface().targetW);
        EXPECT_EQ(c.targetH, Surface().targetH);
        // The request reads back the size actually used; the next frame renders at it.
        EXPECT_EQ(static_cast<float>(c.targetW), Main().GetRequestedRenderingSize().width);
        EXPECT_EQ(static_cast<int32_t>(c.targetW), MetalPlatformMainColorSurface()->width);
        ASSERT_NE(nullptr, DeviceFrame(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)));
    }
}

// A drawable's pixels read the way the OpenGL ES read gives a display's: RGBA, bottom row first,
// from either byte order; other formats are refused.
TEST(MetalDrawablePixels, ReadAsRGBABottomRowFirst)
{
    struct Case
    {
        const char* name;
        mtl::MTLPixelFormat format;
        bool read;
    };
    const Case cases[] = {{"BGRA8", mtl::MTLPixelFormatBGRA8Unorm, true},
                          {"BGRA8 sRGB", mtl::MTLPixelFormatBGRA8Unorm_sRGB, true},
                          {"RGBA8", mtl::MTLPixelFormatRGBA8Unorm, true},
                          {"R8", mtl::MTLPixelFormatR8Unorm, false}};
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mtl::MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = c.format;
        descriptor.width = 2;
        descriptor.height = 2;
        mtl::MTLTexture* texture = device->newTextureWithDescriptor(&descriptor);
        ASSERT_NE(nullptr, texture);
        // Top row: red, green; bottom row: blue, grey at half alpha (as RGBA).
        const uint8_t rgbaTopFirst[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 99, 199, 128};
        uint8_t stored[16];
        const bool bgra = c.format != mtl::MTLPixelFormatRGBA8Unorm;
        for (int i = 0; i < 16; i += 4)
        {
            stored[i] = rgbaTopFirst[i + (bgra ? 2 : 0)];
            stored[i + 1] = rgbaTopFirst[i + 1];
            stored[i + 2] = rgbaTopFirst[i + (bgra ? 0 : 2)];
            stored[i + 3] = rgbaTopFirst[i + 3];
        }
        const uint64_t pitch = c.format == mtl::MTLPixelFormatR8Unorm ? 2 : 8;
        texture->replaceRegion(mtl::MTLRegionMake2D(0, 0, 2, 2), 0, 0, stored, pitch, 0);
        std::vector<uint8_t> rgba = {1, 2, 3};
        EXPECT_EQ(c.read, ReadDrawablePixels(*texture, rgba));
        if (c.read)
            EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255, 9, 99, 199, 128, 255, 0, 0, 255, 0, 255, 0, 255}), rgba);
        else
            EXPECT_TRUE(rgba.empty());
        mtl::MTLRelease(texture);
    }
    mtl::MTLRelease(device);
}

// The Metal frame sink sees each presented drawable once its frame has run, whether the engine
// drew into the drawable or into an offscreen target copied over it; the hash sink prints the
// hash of those rows. With -unread-frames drop a frame nobody reads is not copied to the drawable.
TEST_F(MetalDisplayConnection, TheFrameSinkSeesEachPresentedFrameAndUnreadFramesSkipTheCopy)
{
    struct Seen
    {
        int32_t frames = 0;
        std::vector<uint8_t> rgba;
        uint64_t width = 0, height = 0;
    };
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
    };
    const Case cases[] = {{"into the drawable", {0, -1, -1, 0, 0, 0}},
                          {"an offscreen target of another size", {0, 80, 60, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.params);
        Seen seen;
        SetFrameSinkMTL(
            [](const VexraDisplaySurfaceMTL&, mtl::MTLTexture& drawable, void* data) {
                auto& s = *static_cast<Seen*>(data);
                ++s.frames;
                s.width = drawable.width();
                s.height = drawable.height();
                EXPECT_TRUE(ReadDrawablePixels(drawable, s.rgba));
            },
            &seen);
        mtl::MTLTexture* drawable = DeviceFrame(ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f));
        ASSERT_NE(nullptr, drawable);
        EXPECT_EQ(1, seen.frames);
        EXPECT_EQ(160u, seen.width);
        EXPECT_EQ(120u, seen.height);
        ASSERT_EQ(160u * 120u * 4u, seen.rgba.size());
        for (size_t i = 0; i < seen.rgba.size(); i += 4)
            ASSERT_EQ((std::vector<uint8_t>{255, 0, 128, 255}), std::vector<uint8_t>(&seen.rgba[i], &seen.rgba[i] + 4)) << i;
        // A frame outside the display link presents nothing, so the sink sees nothing.
        GetShellFlags().skipPresent = true;
        DeviceFrame(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        GetShellFlags().skipPresent = false;
        EXPECT_EQ(1, seen.frames);

        // The hash sink: one line a presented frame, the hash of the rows the sink read.
        const std::vector<uint8_t> expected = seen.rgba;
        InstallFrameHashSink();
        {
            LogCapture capture;
            DeviceFrame(ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f));
            char line[64];
            std::snprintf(line, sizeof line, "-> frame 1 hash %08x (160x120)\n", FrameHash(expected));
            EXPECT_NE(std::string::npos, capture.Console().find(line)) << capture.Console();
        }

        // Unread frames: with an offscreen target, a frame nobody reads leaves the drawable as it
        // was; a frame the sink reads gets its copy.
        DropUnreadFrames(true);
        SetFrameSinkMTL(nullptr, nullptr);
        std::vector<uint8_t> before;
        mtl::MTLTexture* unread = DeviceFrame(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        ASSERT_NE(nullptr, unread);
        ASSERT_TRUE(ReadDrawablePixels(*unread, before));
        const std::vector<uint8_t> blue = {0, 0, 255, 255};
        EXPECT_EQ(c.params.renderW < 0, std::vector<uint8_t>(before.begin(), before.begin() + 4) == blue)
            << "the copy to the drawable is left out only for an offscreen target";
        seen = Seen{};
        SetFrameSinkMTL(
            [](const VexraDisplaySurfaceMTL&, mtl::MTLTexture& drawable, void* data) {
                EXPECT_TRUE(ReadDrawablePixels(drawable, static_cast<Seen*>(data)->rgba));
            },
            &seen);
        DeviceFrame(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        ASSERT_FALSE(seen.rgba.empty());
        EXPECT_EQ(blue, std::vector<uint8_t>(seen.rgba.begin(), seen.rgba.begin() + 4));
        DropUnreadFrames(false);
        SetFrameSinkMTL(nullptr, nullptr);
    }
}

// The main surface's update with the Metal interface selected, for each way the engine reaches
// the device: directly, through a client on this thread and through a threaded client whose render
// thread owns the real device. The real device is told of the new back buffer by the thread that
// owns it, the client's own back-buffer records follow, a bound back buffer is bound again at its
// new size, and a threaded client's render thread owns the device again afterwards.
namespace
{
// A device that counts the back-buffer updates and target bindings made by a thread that did not
// own it.
class OwnerCheckingDevice final : public SpyGfxDevice
{
public:
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        ++updates;
        if (!IsRealGfxDeviceThreadOwner())
            ++foreignCalls;
        SpyGfxDevice::SetBackBufferColorDepthSurface(color, depth);
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        if (!IsRealGfxDeviceThreadOwner())
            ++foreignCalls;
        SpyGfxDevice::SetRenderTargetsImpl(setup);
    }

    std::atomic<int32_t> updates{0};
    std::atomic<int32_t> foreignCalls{0};
};

// A surface record with room for a device's own fields after the common ones: the device copies
// RenderSurfaceStructMemorySize bytes from the surfaces it is given, more than the common record.
struct PlainSurface
{
    RenderSurfaceBase base{};
    unsigned char deviceFields[512] = {};

    PlainSurface(int32_t width, int32_t height, bool color)
    {
        base.width = width;
        base.height = height;
        base.depth = 1;
        base.samples = 1;
        base.dimension = 2;
        base.colorSurface = color ? 1 : 0;
    }
};

class MainSurfaceUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SelectMetalWith160x120Screen();
        ASSERT_EQ(4, IOSGetRenderingAPI());
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        SetScreenManager(nullptr);
        ResetRenderingAPISelection();
        unsetenv("VEXRA_METAL_KIT");
    }
};
}  // namespace

TEST_F(MainSurfaceUpdate, TheOwnerOfTheRealDeviceTakesTheNewBackBufferAndABoundBackBufferFollows)
{
    enum class Reach
    {
        kDirect,
        kClient,
        kThreadedClient
    };
    struct Case
    {
        const char* name;
        Reach reach;
        bool backBufferBound;   // else an offscreen target is bound, which must stay
    };
    const Case cases[] = {
        {"direct, back buffer bound", Reach::kDirect, true},
        {"direct, offscreen target bound", Reach::kDirect, false},
        {"client on this thread, back buffer bound", Reach::kClient, true},
        {"threaded client, back buffer bound", Reach::kThreadedClient, true},
        {"threaded client, offscreen target bound", Reach::kThreadedClient, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetIOSScreenState();
        IOSUpdateSurfaceSize(160, 120, 3);
        PlainSurface oldColor(160, 120, true), oldDepth(160, 120, false);
        PlainSurface newColor(120, 160, true), newDepth(120, 160, false);
        auto* real = VEXRA_NEW(OwnerCheckingDevice, MemLabel::GfxDevice)();
        ASSERT_LE(real->RenderSurfaceStructMemorySize(true), sizeof(PlainSurface));
        ASSERT_LE(real->RenderSurfaceStructMemorySize(false), sizeof(PlainSurface));
        real->SetBackBufferColorDepthSurface(&oldColor.base, &oldDepth.base);
        GfxDevice* device = real;
        if (c.reach != Reach::kDirect)
            device = CreateGfxDeviceClient(real, c.reach == Reach::kThreadedClient, 0);
        SetGfxDevice(device);
        RenderSurfaceHandle offscreen = nullptr, offscreenDepth = nullptr;
        if (c.backBufferBound)
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        else
        {
            offscreen = device->CreateRenderColorSurface(0, 64, 32, 1, 1, 2, 0, 0, 0);
            offscreenDepth = device->CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 0, 0, 0);
            RenderSurfaceHandle colors[1] = {offscreen};
            RenderTexture::SetActiveSurfaces(1, colors, offscreenDepth, nullptr, 0, -1, 0, 0);
        }
        const RectInt viewportBefore = device->GetViewport();
        real->updates = 0;
        real->foreignCalls = 0;

        IOSUpdateMainSurface(&newColor.base, &newDepth.base);

        EXPECT_EQ(1, real->updates.load());
        EXPECT_EQ(0, real->foreignCalls.load());
        // A threaded client's render thread has the device back; without one this thread owns it.
        EXPECT_EQ(c.reach != Reach::kThreadedClient, IsRealGfxDeviceThreadOwner());
        // What the engine asks of its device describes the new back buffer.
        const RenderSurfaceBase* backBuffer = device->GetBackBufferColorSurface();
        ASSERT_NE(nullptr, backBuffer);
        EXPECT_EQ(120, backBuffer->width);
        EXPECT_EQ(160, backBuffer->height);
        EXPECT_EQ(120, device->GetBackBufferDepthSurface()->width);
        if (c.backBufferBound)
        {
            EXPECT_EQ(backBuffer, device->GetActiveRenderColorSurface(0));
            EXPECT_EQ((RectInt{0, 0, 120, 160}), device->GetViewport());
        }
        else
        {
            EXPECT_EQ(offscreen, device->GetActiveRenderColorSurface(0));
            EXPECT_EQ(viewportBefore, device->GetViewport());
        }
        if (offscreen != nullptr)
        {
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            device->DestroyRenderSurface(offscreen);
            device->DestroyRenderSurface(offscreenDepth);
        }
        SetGfxDevice(nullptr);
        // A client destroys its real device with itself.
        VEXRA_DELETE(device, MemLabel::GfxDevice);
        SetRealGfxDevice(nullptr);
    }
}
