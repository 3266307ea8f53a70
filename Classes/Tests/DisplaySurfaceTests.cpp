// The OpenGL ES display surfaces on Mesa: the main display of a 667 x 375 point screen at scale 2
// (1334 x 750 pixels), its four layers and when they are rebuilt, frames drawn through the device
// (a clear, then a generated gradient texture uploaded by the device and drawn with the copy
// program), presented and read back from the frame sink; the render-surface bridge's settings and
// placeholders; the render-plug-in delegates.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/CVTextureCache.h"
#include "Classes/VideoPlayer.h"
#include "Kits/AVFoundation/ClipPattern.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/EngineInterface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/SnapshotView.h"
#include "Classes/VexraAppController.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Kits/UIKit/NotificationCenter.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/Player/PluginInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/Image.h"

namespace
{
// MakeGradient and ExpectGradient both divide by this size less one, so texel 0 holds 0 and texel
// 63 holds 255. Changing it needs no other edit, since both sides follow.
constexpr int32_t kGradientSize = 64;

struct Rgba
{
    int r, g, b, a;
};

// What a frame of the tests shows: the gradient texture over the whole target.
Rgba Gradient(float u, float v) { return Rgba{static_cast<int>(u * 255.0f + 0.5f), static_cast<int>(v * 255.0f + 0.5f), 96, 255}; }

// Every test starts with a created main display and a graphics device, or is skipped when no
// OpenGL ES context can be had. Tests call Build to choose the layers, draw, then read the pixels
// back.
class DisplaySurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: version flags, screen manager and surface size come before the API
        // selection, and the view gets its scale before the display is created from it, 667 x 2 =
        // 1334 and 375 x 2 = 750 pixels. A skip or a failed assertion leaves this method early,
        // with m_Device still null.
        SetSystemVersionFlags("10.0");
        SetScreenManager(&GetScreenManagerIPhone());
        ResetIOSScreenState();
        IOSUpdateSurfaceSize(1334, 750, 3);
        SelectRenderingAPI();
        if (IOSGetRenderingAPI() == 0)
            GTEST_SKIP() << "no OpenGL ES context: " << RenderingAPIFailure();
        m_View.SetContentScaleFactor(2);
        DisplayManager::Initialize(m_Screen);
        DisplayManager::Instance().MainDisplay()->CreateWithWindow(&m_Window, &m_View);
        ASSERT_TRUE(IOSCreateGraphicsDevice());
        // The cast is unchecked, so it relies on the selection having picked an OpenGL ES device.
        // Setting VEXRA_METAL_KIT to 1 for these tests would break that.
        m_Device = static_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
    }
    // GoogleTest calls this after a skipped or failed SetUp too, which is why each step asks what
    // exists before using it. The GL error checks come first because they need the contexts that
    // the shutdown takes away.
    void TearDown() override
    {
        // GL keeps an error flag per context: neither the display's nor the main one was raised.
        if (m_Device != nullptr && DisplayManager::Exists() && Main().Surface() != nullptr)
        {
            {
                // The inner block limits the scope: the display's context is current for the first
                // check, and leaving the block brings the main context back for the second.
                GlesContextScope scope(Main().Surface());
                EXPECT_EQ(m_Device->GetApi().gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "display context";
            }
            EXPECT_EQ(m_Device->GetApi().gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "main context";
        }
        // RenderFrames leaves its sink installed with a pointer to one of its own locals, so the
        // sink is removed before anything else can present.
        SetFrameSink(nullptr, nullptr);
        if (m_Device != nullptr && m_Texture != 0)
            m_Device->DeleteTexture(m_Texture);
        // A set-up that stopped partway may have only a display manager, only a device or only a
        // selected API, and any one of them is enough to need the shutdown.
        if (DisplayManager::Exists() || IsGfxDevice() || IOSGetRenderingAPI() != 0)
            IOSShutdownGraphics();
        SetScreenManager(nullptr);
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }
    VexraDisplaySurfaceGLES& Surface() { return *Main().SurfaceGLES(); }

    // RecreateSurface may replace the engine's colour and depth buffers, so the current ones are
    // handed on afterwards. Without the second call, frames drawn through the device's back buffer
    // could still aim at the layers of the previous parameters.
    void Build(const RenderingSurfaceParams& params)
    {
        Main().RecreateSurface(params);
        IOSUpdateMainSurface(Surface().engineColorBuffer, Surface().engineDepthBuffer);
    }

    void MakeGradient()
    {
        // Red grows with x and green with y, while blue and alpha stay constant. The integer
        // division truncates: x = 32 gives 32 * 255 / 63 = 129, where the exact value is 129.5.
        // ExpectGradient's tolerance has to absorb that difference.
        std::vector<uint8_t> texels(kGradientSize * kGradientSize * 4);
        for (int y = 0; y < kGradientSize; ++y)
            for (int x = 0; x < kGradientSize; ++x)
            {
                uint8_t* t = &texels[(static_cast<size_t>(y) * kGradientSize + x) * 4];
                t[0] = static_cast<uint8_t>(x * 255 / (kGradientSize - 1));
                t[1] = static_cast<uint8_t>(y * 255 / (kGradientSize - 1));
                t[2] = 96;
                t[3] = 255;
            }
        m_Texture = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(m_Texture, texels.data(), texels.size(), kTexFormatRGBA32, kGradientSize,
                                  kGradientSize, 1, 0);
    }

    // Frames 1 to count: clear, the gradient over the whole back buffer, present; the pixels of
    // the last one as the frame sink saw them.
    std::vector<uint8_t> RenderFrames(int count)
    {
        // The sink is a plain function with a data pointer, so what it gathers lives in this
        // struct and not in lambda captures. Each present overwrites pixels, which leaves the last
        // frame's bytes, while frames counts the calls.
        struct Capture
        {
            int frames = 0;
            std::vector<uint8_t> pixels;
        } capture;
        SetFrameSink(
            [](const VexraDisplaySurfaceGLES& surface, void* data) {
                auto& c = *static_cast<Capture*>(data);
                ++c.frames;
                // The sink receives a const surface but the reader takes a mutable one, hence the
                // cast.
                ReadDisplaySurfacePixels(const_cast<VexraDisplaySurfaceGLES&>(surface), c.pixels);
            },
            &capture);
        if (m_Texture == 0)
            MakeGradient();
        for (int frame = 1; frame <= count; ++frame)
        {
            // Drawing and presenting both happen with the display surface's context current. The
            // scope is opened anew for each frame, so the earlier context is back between frames.
            GlesContextScope scope(&Surface());
            m_Device->SetRenderTargets(
                InitRenderTargetSetup(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
            m_Device->Clear(1 | 2 | 4, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f), 1.0f, 0);
            // The blit below is issued outside the device's own draw methods, so a render-target
            // change still pending is applied first. Otherwise the gradient could land in the
            // framebuffer bound before.
            m_Device->GetCurrentFramebufferCache().ApplyPending();
            static constexpr float kWhole[4] = {0, 0, 1, 1};
            DrawBlit(*m_Device->GetCopyProgram(false), m_Device->GetBoundState(), *m_Device, m_Texture, kWhole);
            m_Device->PresentFrame(-1);
        }
        // Exactly one sink call per frame is expected, so a present that is dropped or delivered
        // twice fails here even when the pixels are right.
        EXPECT_EQ(capture.frames, count);
        return capture.pixels;
    }

    // Keeps the frame as a PNG in the test's output folder, then reads it back with libpng.
    std::vector<uint8_t> RoundTripPNG(const std::vector<uint8_t>& bottomFirst, int width, int height, const char* name)
    {
        const std::filesystem::path folder = VEXRA_SURFACE_TESTS_FOLDER;
        std::filesystem::create_directories(folder);
        const std::string path = (folder / (std::string(name) + ".png")).string();
        Image image;
        image.Create(width, height, kTexFormatRGBA32);
        // The rows are copied in the order given, bottom first, and nothing in this method
        // reorders them. The turn to top-first rows comes from the encoder. The input must not
        // exceed width * height * 4 bytes, 1334 * 750 * 4 = 4002000 for the full screen, because
        // the copy does not check it.
        std::copy(bottomFirst.begin(), bottomFirst.end(), image.GetData());
        dynamic_array<uint8_t> encoded(MemLabel::Texture);
        EXPECT_TRUE(EncodeImageAsPNG(image, encoded));
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete when libpng opens it below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()),
                                                    static_cast<std::streamsize>(encoded.size()));
        png_image read{};
        // The simplified libpng API expects a zeroed structure with its version set before the
        // read begins.
        read.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> topFirst;
        if (!png_image_begin_read_from_file(&read, path.c_str()))
        {
            ADD_FAILURE() << "cannot read " << path;
            return topFirst;
        }
        // The output format is chosen between the two read calls, because PNG_IMAGE_SIZE computes
        // the buffer size from it. Asking for RGBA gives four bytes per pixel whatever the file
        // stores.
        read.format = PNG_FORMAT_RGBA;
        topFirst.resize(PNG_IMAGE_SIZE(read));
        // A row stride of 0 means tightly packed rows from the top down, which is the layout
        // ExpectGradient indexes. The call also releases what the first read call allocated.
        EXPECT_TRUE(png_image_finish_read(&read, nullptr, topFirst.data(), 0, nullptr));
        EXPECT_EQ(static_cast<int>(read.width), width);
        EXPECT_EQ(static_cast<int>(read.height), height);
        return topFirst;
    }

    // Samples of a top-first image against the gradient, within tolerance per channel.
    void ExpectGradient(const std::vector<uint8_t>& topFirst, int width, int height, int tolerance)
    {
        // This assertion guards the indexing below. Being fatal in a helper, it ends only this
        // helper, and the calling test goes on.
        ASSERT_EQ(topFirst.size(), static_cast<size_t>(width) * height * 4);
        for (int sy = 0; sy < 8; ++sy)
            for (int sx = 0; sx < 8; ++sx)
            {
                // The points are the centres of an 8 x 8 grid of cells, which keeps them off the
                // image's edges. At 1334 x 750, x runs from 1334 / 16 = 83 to 15 * 1334 / 16 =
                // 1250, and y from 46 to 703.
                const int x = (2 * sx + 1) * width / 16, y = (2 * sy + 1) * height / 16;
                // Texel centres: the texture's first row is the bottom of the screen.
                const float u = ((x + 0.5f) / width * kGradientSize - 0.5f) / (kGradientSize - 1);
                // The row is first counted from the bottom, then turned into a texel position and
                // scaled so that texel 63 is 1. For y = 46 of 750: 703.5 / 750 * 64 - 0.5 = 59.53,
                // divided by 63 is 0.945, so green should be about 241.
                const float v = ((height - 1 - y + 0.5f) / height * kGradientSize - 0.5f) / (kGradientSize - 1);
                // Within half a texel of an edge the formula leaves the range 0 to 1, where the
                // texture can only repeat its edge value. The clamp gives the expected colour the
                // same limit.
                const Rgba want = Gradient(std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
                const uint8_t* p = &topFirst[(static_cast<size_t>(y) * width + x) * 4];
                EXPECT_NEAR(p[0], want.r, tolerance) << x << "," << y;
                EXPECT_NEAR(p[1], want.g, tolerance) << x << "," << y;
                EXPECT_NEAR(p[2], want.b, tolerance) << x << "," << y;
                // Alpha is compared exactly, because every texel has 255 and neither filtering nor
                // resolving can change a constant.
                EXPECT_EQ(p[3], 255) << x << "," << y;
            }
    }

    // The display manager and the main display are given the addresses of these three objects.
    // They outlive that use because TearDown shuts the graphics down before the fixture's members
    // are destroyed.
    uikit::Screen m_Screen{uikit::Size{667, 375}, 2};
    uikit::Window m_Window{uikit::Rect{{0, 0}, {667, 375}}};
    uikit::View m_View{uikit::Rect{{0, 0}, {667, 375}}};
    // Null until SetUp has gone all the way through. TearDown and the snapshot test use null to
    // mean that there is no device to ask or to delete textures on.
    GfxDeviceGLES* m_Device = nullptr;
    // 0 means no texture. A test that deletes the texture itself, or lets a surface delete it,
    // must set this back to 0 so that TearDown does not delete it again.
    TextureID m_Texture = 0;
};
}  // namespace

TEST_F(DisplaySurface, TheFourLayersFollowTheTargetSizeAndTheSampleCount)
{
    struct Case
    {
        // The values are the sample count, the rendering width and height, sRGB, the switch that
        // disables depth and stencil, and one more left at 0 here. A rendering size of -1 x -1 or
        // 0 x 0 both mean the system size, as the first two cases show.
        RenderingSurfaceParams params;
        // The first four say whether an offscreen target, a multisampled framebuffer, a separate
        // resolved colour buffer and a real depth buffer exist. systemBuffers is false only where
        // the engine draws straight into the system framebuffer, so that no second pair of buffers
        // is needed to describe it.
        bool target, msaa, resolved, depth, systemBuffers;
        uint32_t targetW, targetH;
    } const cases[] = {
        // The system size without multisampling: straight into the system framebuffer.
        {{0, -1, -1, 0, 0, 0}, false, false, false, true, false, 1334, 750},
        // Multisampling at the system size resolves straight into it.
        {{4, 0, 0, 0, 0, 0}, false, true, false, true, true, 1334, 750},
        // Another size: an offscreen target copied to the screen.
        {{0, 667, 375, 0, 0, 0}, true, false, false, true, true, 667, 375},
        {{4, 667, 375, 0, 0, 0}, true, true, true, true, true, 667, 375},
        // No depth: a placeholder.
        {{0, -1, -1, 0, 1, 0}, false, false, false, false, false, 1334, 750},
    };
    for (const Case& c : cases)
    {
        // The cases run one after another on the same surface, so each also checks that layers of
        // the case before are gone. The third, without multisampling, must find msaaFB at 0
        // although the second had created one.
        Build(c.params);
        const VexraDisplaySurfaceGLES& s = Surface();
        SCOPED_TRACE(testing::Message() << c.params.msaaSampleCount << " " << c.params.renderW << " " << c.params.disableDepthAndStencil);
        EXPECT_EQ(s.systemW, 1334u);
        EXPECT_EQ(s.systemH, 750u);
        EXPECT_NE(s.systemFB, 0u);
        EXPECT_EQ(s.targetW, c.targetW);
        EXPECT_EQ(s.targetH, c.targetH);
        EXPECT_EQ(s.targetFB != 0, c.target);
        EXPECT_EQ(s.msaaFB != 0, c.msaa);
        EXPECT_EQ(s.resolvedColorBuffer != nullptr, c.resolved);
        EXPECT_EQ(s.systemColorBuffer != nullptr, c.systemBuffers);
        EXPECT_EQ(s.depthRB != 0, c.depth);
        ASSERT_NE(s.engineDepthBuffer, nullptr);
        // The engine always gets a depth buffer object. When depth is disabled, the object carries
        // the creation-failed flag in place of storage, so code that uses it must test the flag
        // and not the pointer.
        EXPECT_EQ((s.engineDepthBuffer->flags & kSurfaceCreationFailed) != 0, !c.depth);
        // On OpenGL ES 3 depth always carries stencil.
        if (c.depth)
        {
            EXPECT_EQ(s.depthFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));
        }
        EXPECT_EQ(s.engineColorBuffer->width, static_cast<int32_t>(c.targetW));
    }
}

TEST_F(DisplaySurface, RecreatingWithTheSameParametersRebuildsNothing)
{
    const RenderingSurfaceParams params{4, 667, 375, 0, 0, 0};
    Build(params);
    // This has to be a copy. Surface() returns a reference to the live object, and after the
    // second Build a reference would be compared with itself.
    const VexraDisplaySurfaceGLES before = Surface();
    Build(params);
    const VexraDisplaySurfaceGLES& after = Surface();
    EXPECT_EQ(after.systemFB, before.systemFB);
    EXPECT_EQ(after.systemColorRB, before.systemColorRB);
    EXPECT_EQ(after.targetFB, before.targetFB);
    EXPECT_EQ(after.targetColorRT, before.targetColorRT);
    EXPECT_EQ(after.msaaColorRB, before.msaaColorRB);
    EXPECT_EQ(after.depthRB, before.depthRB);
    EXPECT_EQ(after.engineColorBuffer, before.engineColorBuffer);
    // sRGB alone rebuilds nothing either.
    Build(RenderingSurfaceParams{4, 667, 375, 1, 0, 0});
    EXPECT_EQ(Surface().targetColorRT, before.targetColorRT);
    EXPECT_EQ(Surface().depthRB, before.depthRB);
}

TEST_F(DisplaySurface, AFrameDrawnThroughTheDeviceReadsBackAsTheGradient)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
    } const cases[] = {
        {"direct", {0, -1, -1, 0, 0, 0}},
        {"msaa4", {4, -1, -1, 0, 0, 0}},
        {"offscreen-667x375", {0, 667, 375, 0, 0, 0}},
    };
    // Filled by the first case, which draws straight into the system framebuffer. The later cases
    // are measured against it, so the direct case has to stay first.
    std::vector<uint8_t> reference;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.params);
        const std::vector<uint8_t> frame = RenderFrames(3);
        const std::vector<uint8_t> topFirst = RoundTripPNG(frame, 1334, 750, c.name);
        // The offscreen case is filtered a second time when it is copied to the screen, so it is
        // allowed one step more per channel.
        ExpectGradient(topFirst, 1334, 750, c.params.renderW > 0 ? 3 : 2);
        if (reference.empty())
            reference = topFirst;
        else
        {
            // Multisampling, and rendering at half the size then copying to the screen, change
            // nothing of a smooth texture drawn over the whole target.
            ASSERT_EQ(topFirst.size(), reference.size());
            // The largest difference over every byte of the image is kept, so one pixel that is
            // off by more than one step fails the case, which the 64 sampled points might miss.
            int worst = 0;
            for (size_t i = 0; i < reference.size(); ++i)
                worst = std::max(worst, std::abs(static_cast<int>(topFirst[i]) - reference[i]));
            EXPECT_LE(worst, 1);
        }
    }
}

TEST_F(DisplaySurface, TheSnapshotHoldsTheLastPresentedFrameOverTheRootViewFromSystem8On)
{
    Build({0, 667, 375, 0, 0, 0});
    const std::vector<uint8_t> frame = RenderFrames(2);
    std::unique_ptr<SnapshotView> snapshot = CreateSnapshotView(m_View);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetPixelWidth(), 1334);
    EXPECT_EQ(snapshot->GetPixelHeight(), 750);
    EXPECT_EQ(snapshot->GetFrame().size.width, 667);
    EXPECT_EQ(snapshot->GetFrame().size.height, 375);
    // The screen's pixels, not the smaller offscreen target's.
    EXPECT_TRUE(snapshot->GetPixels() == frame);

    // Older systems take the task switcher's picture themselves.
    SetSystemVersionFlags("7.1");
    // 7.1 is below system version 8, so no snapshot is made although a frame is available. The
    // flags are global, so they are set back right after.
    EXPECT_EQ(CreateSnapshotView(m_View), nullptr);
    SetSystemVersionFlags("10.0");
    // Without a display surface (the graphics part shut down) there is nothing to read.
    m_Device->DeleteTexture(m_Texture);
    // The texture was deleted while the device still existed. Clearing both fields before the
    // shutdown keeps TearDown from touching a device that is gone.
    m_Texture = 0;
    m_Device = nullptr;
    IOSShutdownGraphics();
    EXPECT_EQ(CreateSnapshotView(m_View), nullptr);
}

TEST_F(DisplaySurface, AnOffscreenTargetOfAnotherSizeIsScaledOntoTheScreen)
{
    // A 2 x 2 checker of quadrants drawn into a 200 x 100 target covers the 1334 x 750 screen.
    Build(RenderingSurfaceParams{0, 200, 100, 0, 0, 0});
    SetFrameSink(nullptr, nullptr);
    {
        GlesContextScope scope(&Surface());
        m_Device->SetRenderTargets(
            InitRenderTargetSetup(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
        // The whole target is cleared to red first; the two scissored clears then paint blue over
        // opposite quadrants. Only colour is cleared, since nothing here uses depth.
        m_Device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        // Rectangles are x, y, width and height from the bottom-left corner, so in the 200 x 100
        // target this one is the top-right quadrant and the next one the bottom-left.
        m_Device->SetScissorRect(RectInt{100, 50, 100, 50});
        m_Device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        m_Device->SetScissorRect(RectInt{0, 0, 100, 50});
        m_Device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        // The scissor is state that outlasts the clears, so it is switched off before the present
        // copies the target to the whole screen.
        m_Device->DisableScissor();
    }
    DisplayManager::Instance().Present();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadDisplaySurfacePixels(Surface(), pixels));
    // Rows come back bottom first, 1334 pixels wide. The screen is 6.67 times the target's width
    // and 7.5 times its height, so (300, 180) comes from about (45, 24) in the blue bottom-left
    // quadrant, and (1000, 560) from about (150, 75) in the blue top-right one.
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 1334 + x) * 4]; };
    // Bottom-left and top-right quadrants blue, the others red (away from the edges between them).
    EXPECT_EQ(at(300, 180)[2], 255);
    EXPECT_EQ(at(1000, 560)[2], 255);
    EXPECT_EQ(at(1000, 180)[0], 255);
    EXPECT_EQ(at(300, 560)[0], 255);
    EXPECT_EQ(at(300, 560)[2], 0);
}

TEST_F(DisplaySurface, ARenderingSizeRequestedDuringAFrameTakesEffectAfterItsPresent)
{
    Build(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    // The request is only recorded: the check that follows still finds 1334. The layers change at
    // the end of the present, so a frame in progress keeps the buffers it started with.
    Main().RequestRenderingResolution(uikit::Size{667, 375});
    EXPECT_EQ(Surface().targetW, 1334u);
    DisplayManager::Instance().Present();
    EXPECT_EQ(Surface().targetW, 667u);
    EXPECT_EQ(Surface().targetH, 375u);
    EXPECT_EQ(Main().GetRequestedRenderingSize().width, 667.0f);
    // The device's back buffer has to follow without a call to Build, or the next frame would be
    // drawn into buffers that were replaced.
    EXPECT_EQ(m_Device->GetBackBufferColorSurface()->width, 667);
    // 0 x 0 follows the screen again.
    Main().RequestRenderingResolution(uikit::Size{0, 0});
    DisplayManager::Instance().Present();
    EXPECT_EQ(Surface().targetW, 1334u);
    // With the screen's size requested, the offscreen target is dropped and not merely resized.
    EXPECT_EQ(Surface().targetFB, 0u);
    EXPECT_EQ(Main().GetRequestedRenderingSize().width, 1334.0f);
}

TEST_F(DisplaySurface, AnExternalDisplayGetsItsSurfaceWhenAskedForItsSizeAndLosesItOnDisconnect)
{
    // The manager keeps this screen's address until the disconnect below, so the object has to
    // live at least that long.
    uikit::Screen external{uikit::Size{960, 540}, 1};
    DisplayManager::Instance().ScreenDidConnect(&external);
    EXPECT_EQ(IOSGetShellDisplayCount(), 2);
    EXPECT_EQ(DisplayManager::Instance().ScreenList().front(), &m_Screen);
    EXPECT_EQ(DisplayManager::Instance().Display(&external)->Surface(), nullptr);
    int32_t width = 0, height = 0;
    // Asking for the size is what creates the surface: it was null just before and is found just
    // after. At scale 1 the pixels equal the points, 960 x 540.
    IOSGetDisplaySystemSize(&external, &width, &height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 540);
    const VexraDisplaySurfaceGLES* surface = DisplayManager::Instance().Display(&external)->SurfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->context->GetContext(), IOSGetMainGLContext()->GetContext());
    EXPECT_NE(surface->systemFB, 0u);
    // The hook is a plain function and cannot capture a local, so the counter is static. It is set
    // to 0 separately because a static keeps its value when the test is repeated in one process.
    static int s_Detached = 0;
    s_Detached = 0;
    SetCameraDetachHook([](RenderSurfaceBase*, RenderSurfaceBase*) { ++s_Detached; });
    DisplayManager::Instance().ScreenDidDisconnect(&external);
    SetCameraDetachHook(nullptr);
    // One call covers the surface's colour and depth buffers together, so cameras are detached
    // once per display.
    EXPECT_EQ(s_Detached, 1);
    EXPECT_EQ(IOSGetShellDisplayCount(), 1);
}

TEST(RenderSurfaceBridge, TheSampleCountIsClampedToFour)
{
    struct Case
    {
        // Negative values become 0 and values above 4 become 4; those between pass unchanged, so 1
        // stays 1 and is not turned into 0.
        int32_t antiAliasing, samples;
    } const cases[] = {{-2, 0}, {0, 0}, {1, 1}, {2, 2}, {4, 4}, {8, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampDisplayMSAASampleCount(c.antiAliasing), c.samples) << c.antiAliasing;
    EXPECT_EQ(ReadDisplayMSAASampleCount(2), 2);   // no quality settings: the default
    // A source takes precedence over the default passed in, and its answer is clamped as well: 8
    // becomes 4, not the default 2. The source is global and is removed at the end for the tests
    // that follow.
    SetQualityAntiAliasingSource([] { return 8; });
    EXPECT_EQ(ReadDisplayMSAASampleCount(2), 4);
    SetQualityAntiAliasingSource(nullptr);
}

TEST_F(DisplaySurface, ReinitialisingAPlaceholderDeletesItsOldTexture)
{
    const RenderSurfaceDescriptor descriptor{32, 16, 1, 1, 1};
    // A null first argument makes a new object; passing an existing one, as further down,
    // reinitialises it in place.
    RenderSurfaceBase* surface = CreatePlaceholderRenderSurface(nullptr, true, descriptor);
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->flags & kSurfaceCreationFailed, 0u);
    MakeGradient();
    // From here the surface owns the gradient texture. The check below makes sure the handle map
    // knows the texture, so that finding 0 later can only mean it was deleted.
    surface->textureID = m_Texture;
    ASSERT_NE(TextureHandleMap::Find(m_Texture), 0u);
    CreatePlaceholderRenderSurface(surface, true, RenderSurfaceDescriptor{64, 8, 1, 1, 1});
    EXPECT_EQ(TextureHandleMap::Find(m_Texture), 0u);
    m_Texture = 0;
    EXPECT_EQ(surface->textureID, 0u);
    EXPECT_EQ(surface->width, 64);
    EXPECT_EQ(surface->samples, 1);
    DestroyDisplayRenderSurface(surface);
}

TEST_F(DisplaySurface, APixelBufferBecomesAGLTextureWithItsPixelsAndItsNameWidened)
{
    av::CFObject* cache = CreateVideoTextureCache();
    ASSERT_NE(cache, nullptr);
    av::CVPixelBuffer* pixels = CreateVideoPixelBuffer(3, 2);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(pixels->attributes().openGLESCompatibility);
    EXPECT_FALSE(pixels->attributes().metalCompatibility);
    // BGRA bytes; the texture reads back as RGBA.
    for (size_t i = 0; i < 3 * 2; ++i)
    {
        uint8_t* bgra = pixels->baseAddress() + i * 4;
        // Each channel starts from its own base and grows with the pixel index, so swapped
        // channels or misplaced pixels show up. Pixel 5 is written as 15, 105, 205 and has to read
        // back as 205, 105, 15.
        bgra[0] = static_cast<uint8_t>(10 + i);
        bgra[1] = static_cast<uint8_t>(100 + i);
        bgra[2] = static_cast<uint8_t>(200 + i);
        bgra[3] = 255;
    }
    av::CFObject* texture = CreateVideoCacheTexture(cache, pixels, 3, 2);
    ASSERT_NE(texture, nullptr);
    const uint32_t name = GetGLTextureFromCVTextureCache(texture);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GetNativeTextureFromCVTextureCache(texture), static_cast<uintptr_t>(name));
    GlApi& api = m_Device->GetApi();
    // OpenGL ES has no call that reads a texture's texels directly, so the texture is attached to
    // a read framebuffer and read with glReadPixels.
    const GlContextObject framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(1, framebuffer);
    api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> rgba(3 * 2 * 4);
    api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    api.gl.glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < 3 * 2; ++i)
    {
        EXPECT_EQ(rgba[i * 4], 200 + i) << i;
        EXPECT_EQ(rgba[i * 4 + 1], 100 + i) << i;
        EXPECT_EQ(rgba[i * 4 + 2], 10 + i) << i;
    }
    GlContextObject owned = framebuffer;
    api.DeleteFramebuffer(owned, GlContextObject{0, api.GetCurrentContext()});
    av::CFRelease(texture);
    // A texture of another size than the image's is refused with the status printed.
    LogCapture log;
    // The image is 3 x 2, so asking for 4 x 2 must give null. The log capture was opened just
    // before, so the message can only come from this call.
    EXPECT_EQ(CreateVideoCacheTexture(cache, pixels, 4, 2), nullptr);
    EXPECT_NE(log.Console().find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6681"), std::string::npos);
    av::CFRelease(pixels);
    av::CFRelease(cache);
}

namespace
{
// Counts the player's callbacks, so the tests can tell a single event from a repeated one and
// Settle can stop at the first error.
struct PlayerEvents : VideoPlayerDelegate
{
    int ready = 0, finished = 0, errors = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const av::NSError*) override { ++errors; }
};
// The player's clock, in seconds, moves only when a test advances it. Playback positions are
// therefore exact and do not depend on how fast the test runs.
double s_VideoNow = 10.0;
double VideoNow() { return s_VideoNow; }

// Runs the media main queue until the player is ready or reported an error.
void Settle(VideoPlayer& player, PlayerEvents& events)
{
    // A turn sleeps 5 ms only when the queue had nothing to run, so the wait is at most about 400
    // * 5 ms = 2 seconds of idling. A player that never settles simply ends the loop, and the
    // caller's own checks have to notice.
    for (int turn = 0; turn < 400 && !player.ReadyToPlay() && events.errors == 0; ++turn)
        if (RunMediaLoaderMainQueue() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}  // namespace

TEST_F(DisplaySurface, AClipPlayedToATextureShowsThePatternFrameByFrame)
{
    const std::string folder = std::string(VEXRA_MEDIA_LOADER_TESTS_FOLDER);
    std::filesystem::create_directories(folder);
    const std::string clip = folder + "/texture-clip.mp4";
    ASSERT_EQ(0, std::system((std::string(VEXRA_VIDEO_FIXTURE) + " " + clip + " -audio 0").c_str()));
    // The thread and the clock are set before any player exists, because loading and playback
    // depend on both. This thread then runs the main queue in Settle.
    SetMediaLoaderMainThread();
    av::AVSetClock(&VideoNow);
    PlayerEvents events;
    VideoPlayer player;
    player.delegate = &events;
    ASSERT_TRUE(player.LoadVideo(av::NSURL::fileURLWithPath(clip)));
    Settle(player, events);
    ASSERT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(1, events.ready);
    EXPECT_NEAR(3.0f, player.DurationSeconds(), 1e-4);
    ASSERT_TRUE(player.PlayToTexture());
    GlApi& api = m_Device->GetApi();
    const GlContextObject framebuffer = api.GenFramebuffer();
    // The texture shows the first frame that starts after the player's time.
    int32_t checked = 0;
    // 57 steps of 0.05 seconds make 2.85 seconds, which stays short of the end of the 3 second
    // clip.
    for (int32_t step = 1; step < 58; ++step)
    {
        s_VideoNow += 0.05;
        const uintptr_t texture = player.CurFrameTexture();
        // The same player time twice reads no frame: the same texture comes back.
        EXPECT_EQ(texture, player.CurFrameTexture());
        // No texture means no frame is available yet. The count checked after the loop must exceed
        // 50, so at most 6 of the 57 steps may be passed over this way.
        if (texture == 0)
            continue;
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
        std::vector<uint8_t> rgba(64 * 48 * 4);
        api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        api.gl.glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The clip has ten frames a second, and the next one after the current time is expected:
        // 0.25 seconds gives floor(2.5) + 1 = 3. The small addition keeps a time such as 0.3,
        // stored a little low, from being counted as frame 2 and giving 3 where 4 is shown.
        const int32_t frame = static_cast<int32_t>(std::floor(player.player()->currentItem()->currentTime() * 10 + 1e-6)) + 1;
        // The points lie at the centres of 16 pixel blocks, 4 across and 3 down, away from block
        // edges. The tolerances below leave room for what video encoding changes.
        for (int32_t y = 8; y < 48; y += 16)
            for (int32_t x = 8; x < 64; x += 16)
            {
                const av::ClipPatternColor c = av::ClipPatternPixel(x, y, frame);
                const uint8_t* pixel = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
                ASSERT_NEAR(c.r, pixel[0], 6) << step << " " << x << "," << y;
                ASSERT_NEAR(c.g, pixel[1], 6) << step << " " << x << "," << y;
                ASSERT_NEAR(c.b, pixel[2], 3) << step << " " << x << "," << y;
            }
        ++checked;
        player.Tick();
    }
    EXPECT_GT(checked, 50);
    GlContextObject owned = framebuffer;
    api.DeleteFramebuffer(owned, GlContextObject{0, api.GetCurrentContext()});
    // Whole-second seeks.
    player.SeekTo(2.7f);
    // The time is rounded to the nearest second, so 2.7 becomes 3 and not 2.
    EXPECT_NEAR(3.0, player.player()->currentItem()->currentTime(), 1e-9);
    player.UnloadPlayer();
    EXPECT_FALSE(player.ReadyToPlay());

    // A network clip cannot go to a texture; a missing clip fails its preparation.
    struct Case
    {
        av::NSURL url;
        const char* printed;
        bool ready;
    };
    const Case cases[] = {{av::NSURL::URLWithString("http://127.0.0.1:9/clip.mp4"), "[prepareAsset]Error: ", false},
                          {av::NSURL::fileURLWithPath(folder + "/missing.mp4"), "[prepareAsset]Error: ", false}};
    for (const Case& c : cases)
    {
        VideoPlayer failing;
        PlayerEvents failed;
        failing.delegate = &failed;
        testing::internal::CaptureStdout();
        // Loading reports success even for a clip that cannot be prepared. The failure arrives
        // later through the delegate while Settle runs the queue, so standard output is captured
        // from before the load until after it.
        ASSERT_TRUE(failing.LoadVideo(c.url));
        Settle(failing, failed);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find(c.printed)) << printed;
        EXPECT_EQ(1, failed.errors);
        EXPECT_EQ(c.ready, failing.ReadyToPlay());
    }
    av::AVSetClock(nullptr);
}

// --- Render-plug-in delegates --------------------------------------------------------------------

namespace
{
// Writes each callback into a log that several recorders can share, which makes the order across
// them visible. The log pointer must be set before any callback arrives; a recorder that answers
// nothing can do without it.
struct Recorder : RenderPluginDelegate
{
    uint32_t answers = 0;
    std::vector<std::string>* log = nullptr;
    const char* name = "";
    uint32_t Answers() const override { return answers; }
    void MainDisplayInited(VexraDisplaySurfaceBase* surface) override
    {
        log->push_back(std::string(name) + ":inited");
        // The base class stores the surface in mainDisplaySurface, which the tests read
        // afterwards. An override that left this call out would lose it.
        RenderPluginDelegate::MainDisplayInited(surface);
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        log->push_back(std::string(name) + ":before");
        // The parameters are changed in place, and the test checks that the sender's own structure
        // ends up with 2 samples.
        params->msaaSampleCount = 2;
    }
    void OnAfterMainDisplaySurfaceRecreate() override { log->push_back(std::string(name) + ":after"); }
    void OnFrameResolved() override { log->push_back(std::string(name) + ":resolved"); }
    void OnLifecycle(uint32_t bit, const char*) override { log->push_back(std::string(name) + ":lifecycle" + std::to_string(bit)); }
};
}  // namespace

TEST(RenderPluginDelegates, EachElementGetsOnlyTheCallbacksItAnswersInArrayOrder)
{
    std::vector<std::string> log;
    Recorder resolvedOnly, everything;
    // This one answers a single callback, so the other events must pass it by. Being first in the
    // array, it must also be logged before the second recorder when a frame is resolved.
    resolvedOnly.answers = kAnswersFrameResolved;
    resolvedOnly.log = &log;
    resolvedOnly.name = "a";
    everything.answers = kAnswersMainDisplayInited | kAnswersBeforeMainDisplaySurfaceRecreate |
                         kAnswersAfterMainDisplaySurfaceRecreate | kAnswersFrameResolved | kAnswersDidBecomeActive;
    everything.log = &log;
    everything.name = "b";
    RenderPluginArrayDelegate array;
    array.delegateArray = {&resolvedOnly, &everything};
    SetRenderDelegate(&array);
    VexraDisplaySurfaceBase surface{};
    RenderingSurfaceParams params{};
    SendMainDisplayInitedToRenderDelegate(&surface);
    SendBeforeMainDisplaySurfaceRecreateToRenderDelegate(&params);
    SendAfterMainDisplaySurfaceRecreateToRenderDelegate();
    SendFrameResolvedToRenderDelegate();
    uikit::NotificationCenter::Default().Post("UIApplicationDidBecomeActiveNotification");
    SetRenderDelegate(nullptr);
    // The single notification posted above is logged twice by the second recorder, and the list
    // expects both entries.
    EXPECT_EQ(log, (std::vector<std::string>{"b:inited", "b:before", "b:after", "a:resolved", "b:resolved",
                                             "b:lifecycle" + std::to_string(kAnswersDidBecomeActive),
                                             "b:lifecycle" + std::to_string(kAnswersDidBecomeActive)}));
    EXPECT_EQ(params.msaaSampleCount, 2);
    EXPECT_EQ(array.mainDisplaySurface, &surface);
    EXPECT_EQ(everything.mainDisplaySurface, &surface);
}

TEST(RenderPluginDelegates, AnEmptyArrayAndAListenerAnsweringNothingDoNothing)
{
    RenderPluginArrayDelegate array;
    SetRenderDelegate(&array);
    // Recognisable values: the sample count must still be 3 afterwards, since no element is there
    // to change it.
    RenderingSurfaceParams params{3, 4, 5, 0, 0, 0};
    VexraDisplaySurfaceBase surface{};
    SendMainDisplayInitedToRenderDelegate(&surface);
    SendBeforeMainDisplaySurfaceRecreateToRenderDelegate(&params);
    SendFrameResolvedToRenderDelegate();
    SetRenderDelegate(nullptr);
    EXPECT_EQ(params.msaaSampleCount, 3);
    Recorder silent;
    IOSAddLifecycleListener(&silent);
    // Post returns how many listeners were reached. The array listens although it has no elements,
    // while the silent recorder answers nothing and was not subscribed.
    EXPECT_EQ(uikit::NotificationCenter::Default().Post("UIApplicationWillTerminateNotification"), 1);   // the array's
}

TEST(RenderingSelection, TheSettingsListMapsToInterfacesInOrder)
{
    struct Case
    {
        std::vector<int32_t> list;
        std::vector<int32_t> apis;
    } const cases[] = {
        {{16, 11}, {4, 3}},
        {{16, 11, 8, 8}, {4, 3, 2}},   // only the first three are considered
        {{8, 99, 11}, {2, 3}},          // an unknown id takes a place
        {{99, 17}, {2}},                // nothing supported: OpenGL ES 2 is tried
        {{}, {2}},
    };
    for (const Case& c : cases)
    {
        // The array has to hold as many entries as the maximum passed below, which is 3. Only the
        // first n are compared, as the call reports how many it wrote.
        int32_t out[3] = {};
        const int32_t n = IOSGetRenderingAPIList(c.list.data(), static_cast<int32_t>(c.list.size()), 3, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.apis);
    }
}

// The selection's list is the build settings' when they store one, the default order otherwise
// (over the engine's objects: the bindings' fixture starts them).
class RenderingSelectionSettings : public BindingsTest
{
};

TEST_F(RenderingSelectionSettings, TheListComesFromTheBuildSettings)
{
    BuildSettings* installed = GetBuildSettingsIfExists();
    // Settings already installed are reused; otherwise the test makes its own and removes them at
    // the end. Either way they are installed as the manager, so that the selection finds them.
    BuildSettings* settings = installed != nullptr ? installed : Object::Produce<BuildSettings>();
    ASSERT_NE(settings, nullptr);
    SetGameManager(kBuildSettings, settings);
    // This must be a copy, because the list itself is edited in the loop and put back afterwards.
    const dynamic_array<int32_t> kept = settings->GetGraphicsAPIs();
    const struct
    {
        // An empty stored list gives the full default order, unlike an empty list passed in
        // directly, which falls back to OpenGL ES 2 alone. The stored order is kept and not
        // sorted: 8, 16 gives 2, 4.
        std::vector<int32_t> stored, apis;
    } cases[] = {{{}, {4, 3, 2}}, {{11}, {3}}, {{8, 16}, {2, 4}}, {{42}, {2}}};
    for (const auto& c : cases)
    {
        settings->EditGraphicsAPIs().clear();
        for (int32_t id : c.stored)
            settings->EditGraphicsAPIs().push_back(id);
        int32_t out[3] = {};
        const int32_t n = IOSGetRenderingAPIList(3, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.apis) << c.stored.size();
    }
    settings->EditGraphicsAPIs() = kept;
    if (installed == nullptr)
    {
        // The manager entry is cleared before the object is destroyed, so nothing can look up
        // settings that no longer exist.
        SetGameManager(kBuildSettings, nullptr);
        DestroyObject(settings);
    }
}

TEST(RenderingSelection, MetalIsChosenOnlyWhenTheKitIsSwitchedOn)
{
    struct Case
    {
        const char* environment;
        int32_t expected;
    };
    // The default list tries Metal first; without the switch the selection goes on to OpenGL ES 3.
    const Case cases[] = {{nullptr, 3}, {"0", 3}, {"1", 4}};
    SetSystemVersionFlags("10.0");
    for (const Case& c : cases)
    {
        if (c.environment != nullptr)
            setenv("VEXRA_METAL_KIT", c.environment, 1);
        else
            unsetenv("VEXRA_METAL_KIT");
        // The earlier choice is dropped first, so each case is decided by its own environment and
        // not by the case before it.
        ResetRenderingAPISelection();
        SelectRenderingAPI();
        if (c.expected == 3 && IOSGetRenderingAPI() == 0)
            GTEST_SKIP() << "no OpenGL ES context: " << RenderingAPIFailure();
        EXPECT_EQ(c.expected, IOSGetRenderingAPI()) << (c.environment != nullptr ? c.environment : "unset");
    }
    // The chosen kit makes the Metal device, directly on this thread (the plug-in registry exists
    // by then: the engine's start-up made it).
    ASSERT_EQ(4, IOSGetRenderingAPI());
    // The threading mode is global and is put back at the end, so a change made while creating
    // this device does not reach other tests.
    const GfxThreadingMode mode = GetGfxThreadingMode();
    CreatePluginInterfaceRegistry();
    ASSERT_TRUE(IOSCreateGraphicsDevice());
    EXPECT_EQ(kGfxRendererMetal, GetRealGfxDevice().GetRendererType());
    EXPECT_EQ(nullptr, GetRealGfxDevicePointer());
    // Native plug-ins find the Metal table under its id, answering for this device.
    auto* table = static_cast<IVexraGraphicsMetal*>(
        GetPluginInterfaces().GetInterfaceSplit(kMetalPluginInterfaceFirst, kMetalPluginInterfaceSecond));
    // The table is looked up by the two halves of its id, and it must be the engine's own instance
    // and not a copy.
    ASSERT_EQ(&GetMetalPluginInterface(), table);
    EXPECT_EQ(GetRealGfxDevice().GetNativeGfxDevice(), static_cast<void*>(table->MetalDevice()));
    // The device goes before the registry, the reverse of the order they were made in. The
    // environment variable and the selection are cleared as well, since both would carry over into
    // later tests in this process.
    DestroyGfxDevice();
    DestroyPluginInterfaceRegistry();
    SetGfxThreadingMode(mode);
    unsetenv("VEXRA_METAL_KIT");
    ResetRenderingAPISelection();
}

TEST(GameViewSurface, OnlyAChangedBoundsSizeMarksTheSurfaceForRebuilding)
{
    SetScreenManager(&GetScreenManagerIPhone());
    ResetIOSScreenState();
    VexraView view(uikit::Rect{{0, 0}, {667, 375}});
    view.SetContentScaleFactor(2);
    // Records the size the view starts with. The layout below finds the same 667 x 375 and so
    // leaves the mark unset.
    ViewUpdateSurfaceSize(view, 667, 375);
    ViewLayoutSubviews(view);
    EXPECT_FALSE(view.recreateView);
    int32_t width = 0, height = 0;
    IOSGetRenderSurfaceSize(&width, &height);
    EXPECT_EQ(width, 1334);
    EXPECT_EQ(height, 750);
    // Turning the bounds on their side changes the size. At scale 2 the reported surface becomes
    // 750 x 1334 during the layout itself, before any rebuild has taken place.
    view.SetFrame(uikit::Rect{{0, 0}, {375, 667}});
    ViewLayoutSubviews(view);
    EXPECT_TRUE(view.recreateView);
    IOSGetRenderSurfaceSize(&width, &height);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
    // Without graphics the rebuild only clears the mark.
    ViewDidRotate(view);
    EXPECT_FALSE(view.recreateView);
    SetScreenManager(nullptr);
}

TEST(RenderPluginDelegates, AnAppDelegateListenerAlsoHearsTheEnginesOwnNotifications)
{
    std::vector<std::string> log;
    Recorder listener;
    // The local notification is answered but never posted, and the remote one is posted but not
    // answered, so neither may appear in the log.
    listener.answers = kAnswersOnOpenURL | kAnswersDidReceiveLocalNotification | kAnswersWillTerminate;
    listener.log = &log;
    listener.name = "p";
    IOSAddAppDelegateListener(&listener);
    uikit::NotificationCenter::Default().Post("kVexraOnOpenURL", "game://start");
    uikit::NotificationCenter::Default().Post("kVexraDidReceiveRemoteNotification");   // not answered
    uikit::NotificationCenter::Default().Post("UIApplicationWillTerminateNotification");
    EXPECT_EQ(log, (std::vector<std::string>{"p:lifecycle" + std::to_string(kAnswersOnOpenURL),
                                             "p:lifecycle" + std::to_string(kAnswersWillTerminate)}));
    // It answers the URL event but is added as a lifecycle listener only, and that kind of
    // registration does not subscribe to the engine's own notifications. The post therefore
    // reaches one listener.
    Recorder lifecycleOnly;
    lifecycleOnly.answers = kAnswersOnOpenURL;
    lifecycleOnly.log = &log;
    IOSAddLifecycleListener(&lifecycleOnly);
    EXPECT_EQ(uikit::NotificationCenter::Default().Post("kVexraOnOpenURL"), 1);   // the first listener's
}
