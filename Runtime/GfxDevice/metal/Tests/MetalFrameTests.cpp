/*
 * Runs whole frames on a Metal device and checks pacing, deferred frees, clears, blits, viewports
 * and pass attachments through pixels, frame counters and the text of a command log. The GPU side
 * finishes work when a test asks for it, with MTLTimelineCompleteNext or CompleteAll, so the order
 * of submission and completion is under the test's control. A frame goes through BeginFrame, its
 * commands, EndFrame and PresentFrame, and pixels are read back only after CompleteAll. The log is
 * shared by everything the device does, so tests clear it just before the step they examine. The
 * last test works without the fixture and changes process-wide settings, which it resets at its
 * end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{
using FrameTest = MetalDeviceTest;

// The in-flight semaphore holds four slots: a present takes one and a completion gives one back.
// Four frames therefore go through unhindered, and the fifth has to wait inside PresentFrame.
TEST_F(FrameTest, TheFifthFrameInFlightWaitsForACompletion)
{
    // Read before the first BeginFrame, this is the index the first frame is submitted under. Each
    // round moves the index on by one, so the five frames are first to first + 4.
    const int32_t first = metal::GetCurrentFrameIndex();
    for (int32_t i = 0; i < 4; ++i)
    {
        device->BeginFrame();
        device->EndFrame();
        device->PresentFrame(0);
    }
    // All four frames are submitted and none is complete, which uses up the semaphore's four
    // slots. This is the state that makes the next present block.
    EXPECT_EQ(4u, mtl::MTLTimelinePendingCount());
    EXPECT_EQ(0, device->GetInFlightSemaphore().GetCount());
    EXPECT_EQ(0, metal::GetLastCompletedFrameIndex());
    // The fifth present blocks until the helper completes the oldest frame.
    std::atomic<bool> presented{false};
    // Holds what the helper saw just before it completed a frame. The main thread sets presented
    // soon afterwards, so looking at presented itself at the end would tell nothing about the
    // order.
    std::atomic<bool> presentedBeforeCompletion{false};
    std::thread gpu([&] {
        // Gives the main thread time to reach the wait. A present that did not block would return
        // within these 50 ms and set presented before the load below. The load must stay ahead of
        // MTLTimelineCompleteNext, because that call is what lets the present return.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        presentedBeforeCompletion = presented.load();
        mtl::MTLTimelineCompleteNext();
    });
    device->BeginFrame();
    device->EndFrame();
    device->PresentFrame(0);
    // Reached only once PresentFrame has returned, so a true value means that the wait is over.
    presented = true;
    // The join makes the helper's result final before it is checked, and the thread must be joined
    // before its object goes out of scope.
    gpu.join();
    EXPECT_FALSE(presentedBeforeCompletion);
    // The completed frame is the first one submitted, recorded by its completion handler.
    EXPECT_EQ(first, metal::GetLastCompletedFrameIndex());
    EXPECT_EQ(first + 5, metal::GetCurrentFrameIndex());
    // Completes the four frames still pending, first + 1 to first + 4. The last completed index
    // ends one below the current one, and all four semaphore slots are free again.
    CompleteAll();
    EXPECT_EQ(first + 4, metal::GetLastCompletedFrameIndex());
    EXPECT_EQ(4, device->GetInFlightSemaphore().GetCount());
}

// Destroying a scratch buffer must not free memory that the GPU may still read. Its pages move to
// the device's deferred release queue, which lets go of them once their frames are complete.
TEST_F(FrameTest, PagesReleasedDuringAFrameAreFreedOnlyAfterItsFramesComplete)
{
    device->BeginFrame();
    // Passing the device's own queue matters: the sweeps that the device makes while presenting
    // can then free the page without further calls from the test.
    auto* scratch = new metal::MetalScratchBuffer(device->GetMetalDevice(), 1, 1024, 16, 4, &device->GetDeferredReleases());
    metal::MetalScratchAllocation block;
    scratch->Allocate(64, &block, 16);
    mtl::MTLBuffer* page = block.buffer;   // the allocation's reference keeps the buffer observable
    const int32_t usedIn = metal::GetCurrentFrameIndex();
    // Deleting the scratch buffer hands its one page to the queue. The buffer then has two
    // references, the queue's and the one in block.
    delete scratch;
    EXPECT_EQ(1u, device->GetDeferredReleases().Size());
    EXPECT_EQ(2, page->retainCount());
    // The sweep runs at every tenth frame: with nothing complete the page stays.
    while (metal::GetCurrentFrameIndex() % 10 != 0)
        metal::AdvanceCurrentFrameIndex();
    // The index was advanced by hand and no frame was submitted for it, so the page's frame is
    // still incomplete. The sweep does run at this index, and it has to keep the page.
    device->GetDeferredReleases().SweepAtFrameStart();
    EXPECT_EQ(1u, device->GetDeferredReleases().Size());
    // The frames complete through the device's completion handlers; the first tenth frame after
    // that frees the page.
    int32_t freedAt = 0;
    // The index starts on a multiple of ten and each present adds one, so the tenth round reaches
    // the next multiple: from 10 it passes 11, 12 and so on to 20. Twelve rounds leave two to
    // spare and keep the loop from running forever. Completing every round also frees the
    // semaphore slot that the next present needs.
    for (int32_t i = 0; i < 12 && freedAt == 0; ++i)
    {
        device->BeginFrame();
        device->PresentFrame(0);
        CompleteAll();
        if (device->GetDeferredReleases().Size() == 0)
            freedAt = metal::GetCurrentFrameIndex();
    }
    EXPECT_EQ(0, freedAt % 10);
    EXPECT_GT(metal::GetLastCompletedFrameIndex(), usedIn);
    // The drop from 2 to 1 shows that the queue gave up its reference. The one left belongs to
    // block, which is why page can still be read here and must not be used after the Release
    // below.
    EXPECT_EQ(1, page->retainCount());
    block.Release();
}

// With no pass open, Clear has nothing to draw into. It is kept until the pass begins and becomes
// the load action of each attachment, which saves a draw.
TEST_F(FrameTest, AClearBeforeTheFirstDrawBecomesThePassLoadActions)
{
    device->BeginFrame();
    log->clear();
    device->Clear(1 | 2 | 4, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    device->EndFrame();
    device->PresentFrame(0);
    CompleteAll();
    mtl::MTLTexture* presented = MetalPlatformMainLayer()->lastPresentedTexture();
    ASSERT_NE(nullptr, presented);
    // Samples the first and last rows at both edges and the middle of the 64 by 64 target, so a
    // clear that covered only part of it would show.
    for (uint64_t y : {0u, 63u})
        for (uint64_t x : {0u, 31u, 63u})
        {
            uint8_t rgba[4];
            ReadRGBA8(*presented, x, y, rgba);
            // The channels are rounded to the nearest byte: 0.25 * 255 = 63.75 gives 64, 127.5
            // gives 128 and 191.25 gives 191.
            EXPECT_EQ((std::vector<uint8_t>{64, 128, 191, 255}), std::vector<uint8_t>(rgba, rgba + 4)) << x << "," << y;
        }
    // The reversed depth range: a requested 1.0 clears to 0.0.
    mtl::MTLTexture* depth = MetalPlatformMainDepthSurface()->texture;
    // Starts at a value that the clear cannot produce, so a read that wrote nothing would not pass
    // for a depth of 0.
    float value = -1.0f;
    ASSERT_TRUE(depth->getBytes(&value, 4, 0, mtl::MTLRegionMake2D(5, 7, 1, 1), 0, 0));
    EXPECT_EQ(0.0f, value);
    const std::string text = log->text();
    // One pass carries the clears of colour, depth and stencil together. The missing "draw" below
    // proves that no clear shader was used.
    EXPECT_NE(std::string::npos,
              text.find("renderPass RenderEncoder#0 color0=Drawable0/L0S0/Clear/Store depth=BackBufferDepth/L0S0/Clear/Store "
                        "stencil=BackBufferStencil/L0S0/Clear/Store clearColor=(0.25,0.5,0.75,1) clearDepth=0 clearStencil=0"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("draw")) << text;
}

// Load actions apply to whole attachments and only when a pass begins. A later clear must
// therefore be a draw, and a draw is limited by the viewport.
TEST_F(FrameTest, AClearInAnOpenPassDrawsTheClearShaderWithinTheViewport)
{
    device->BeginFrame();
    // This clear opens the pass and fills the target with red through the load action. Clearing
    // the log after it leaves only the second clear to be checked.
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device->SetViewport(RectInt{0, 0, 32, 64});
    log->clear();
    device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device->EndFrame();
    device->PresentFrame(0);
    CompleteAll();
    mtl::MTLTexture* presented = MetalPlatformMainLayer()->lastPresentedTexture();
    ASSERT_NE(nullptr, presented);
    uint8_t left[4], right[4];
    // Column 10 lies within the 32 columns of the viewport and turns blue. Column 50 lies outside
    // and keeps the red of the first clear.
    ReadRGBA8(*presented, 10, 10, left);
    ReadRGBA8(*presented, 50, 10, right);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(left, left + 4));
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(right, right + 4));
    const std::string text = log->text();
    EXPECT_NE(std::string::npos, text.find("newRenderPipelineState Hidden/InternalClearMetal vertex=mtlClearVertexShader "
                                           "fragment=mtlClearFragmentShader"))
        << text;
    // Metal's arguments are primitive type, first vertex, vertex count and instance count, so the
    // clear is a single instance of four vertices.
    EXPECT_NE(std::string::npos, text.find("drawPrimitives 4 0 4 1")) << text;
}

TEST_F(FrameTest, TheFinalBlitCopiesARenderTextureIntoTheDrawable)
{
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle surface = device->CreateRenderColorSurface(id, 64, 64, 1, 1, 2, 0, 0, 0);
    ASSERT_NE(nullptr, surface);
    const MetalTextureRecord* record = device->FindTexture(id);
    ASSERT_NE(nullptr, record);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    // Pixel n holds 3n, 3n + 50, 3n + 100 and 3n + 150, modulo 256, so pixel 1 is 3, 53, 103, 153.
    // Row 0 starts with 0 and row 63 with 3 * 4032 modulo 256 = 64, so an image copied upside down
    // would not match.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i / 4) * 3 + (i % 4) * 50);
    // The 256 is the length of a row in bytes, 64 pixels of 4 bytes.
    ASSERT_TRUE(record->texture->replaceRegion(mtl::MTLRegionMake2D(0, 0, 64, 64), 0, 0, pixels.data(), 256, 0));
    device->BeginFrame();
    // Taken while the frame is open, so the read-back after the present looks at the very texture
    // that this frame's blits wrote.
    mtl::MTLTexture* drawable = static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture;
    device->BlitTextureID(id, drawable);
    device->BlitTextureID(id, drawable);
    device->EndFrame();
    device->PresentFrame(0);
    CompleteAll();
    for (uint64_t y : {0u, 17u, 63u})
        for (uint64_t x : {0u, 40u, 63u})
        {
            // Compared as RGBA: the render texture and the drawable may store their channels apart.
            uint8_t rgba[4], expected[4];
            ReadRGBA8(*drawable, x, y, rgba);
            ReadRGBA8(*record->texture, x, y, expected);
            EXPECT_EQ(std::vector<uint8_t>(expected, expected + 4), std::vector<uint8_t>(rgba, rgba + 4)) << x << "," << y;
        }
    // Two blits into one target format build one blit pipeline.
    size_t pipelines = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // the lines that begin with the text.
    for (const std::string& line : log->lines())
        pipelines += line.rfind("newRenderPipelineState Final Blit", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1u, pipelines);
    device->DestroyRenderSurface(surface);
}

// Callers give viewports with y counted from the bottom and get them back unchanged. Only the
// value sent to the encoder is mirrored.
TEST_F(FrameTest, ViewportsOfTheBackBufferAreMirroredAndPassesBeginOnlyOnChange)
{
    device->BeginFrame();
    device->SetViewport(RectInt{0, 0, 64, 16});
    EXPECT_EQ((RectInt{0, 0, 64, 16}), device->GetViewport());
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(device->IsPassOpen());
    // The same targets with other load actions keep the open pass.
    GfxRenderTargetSetup setup = device->GetActiveSetup();
    // Load actions take effect only when a pass begins, so a change in them alone is no reason to
    // end the open one.
    setup.colorLoadAction[0] = kLoadActionDontCare;
    setup.flags = 0x10;
    log->clear();
    device->SetRenderTargets(setup);
    EXPECT_TRUE(device->IsPassOpen());
    // The empty log shows that neither a pass nor any other command was issued for this call.
    EXPECT_EQ("", log->text());
    // With a pass open the viewport goes to the encoder at once. Its y is the target height less
    // the rectangle's top edge: 64 - (0 + 16) = 48.
    device->SetViewport(RectInt{0, 0, 64, 16});
    // A rectangle at the bottom of a back buffer 64 high is drawn at its top rows 48..63 in Metal's
    // top-down space.
    EXPECT_EQ("setViewport 0 48 64 16 0 1\n", log->text());
    device->EndFrame();
    device->PresentFrame(0);
}
}  // namespace

namespace
{
using PassTest = MetalDeviceTest;

// The first "renderPass" line of the log.
std::string PassLine(const mtl::MTLCommandLog& log)
{
    // "renderPass " is 11 characters long, so the search from 11 finds the space after the
    // encoder's name, and the result starts at "color0=". Dropping the name keeps the expected
    // text independent of how many encoders came before. Without a pass line the result is empty
    // and the comparisons fail.
    for (const std::string& line : log.lines())
        if (line.rfind("renderPass ", 0) == 0)
            return line.substr(line.find(' ', 11) + 1);
    return "";
}

// Each case selects its targets, starts a pass and compares the whole attachment description.
// Out-of-range mips and faces are clamped, and a face of -1 selects slice 0.
TEST_F(PassTest, AttachmentsTakeClampedLevelsAndSlicesAndMultisampledActions)
{
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 4, 0, 0, 0);
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 4, 2, 0, 0, 0);
    RenderSurfaceHandle msaaDepth = device->CreateRenderDepthSurface(0, 8, 8, 1, 4, 2, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 1, 2, 2, 0, 0);
    ASSERT_TRUE(cube && msaa && msaaDepth && depth);
    auto name = [](RenderSurfaceHandle surface) { return static_cast<RenderSurfaceMetal*>(surface)->texture->logName(); };
    auto resolveName = [](RenderSurfaceHandle surface) {
        return static_cast<RenderSurfaceMetal*>(surface)->resolveTexture->logName();
    };
    struct Case
    {
        const char* name;
        RenderSurfaceHandle color;
        RenderSurfaceHandle depth;
        int32_t mip, face;
        uint8_t colorLoad, depthStore;
        // Holds the attachments only; the loop adds the clear values, which are the same for every
        // case. Texture names come from the live objects, so the text does not depend on their
        // numbering.
        std::string expected;
    };
    const Case cases[] = {
        // A cube face of 7 renders into face 5, a mip beyond the texture's into its last level.
        {"cube", cube, depth, 3, 7, kLoadActionLoad, kStoreActionStore,
         "color0=" + name(cube) + "/L0S5/Load/Store depth=" + name(depth) + "/L0S0/Load/Store stencil=" +
             static_cast<RenderSurfaceMetal*>(depth)->stencilTexture->logName() + "/L0S0/Load/Store"},
        // Multisampled colour stores and resolves in one pass; multisampled depth is never stored.
        {"multisampled", msaa, msaaDepth, 0, -1, kLoadActionDontCare, kStoreActionStore,
         "color0=" + name(msaa) + "/L0S0/DontCare/StoreAndMultisampleResolve/resolve=" + resolveName(msaa) +
             " depth=" + name(msaaDepth) + "/L0S0/Load/DontCare stencil=" +
             static_cast<RenderSurfaceMetal*>(msaaDepth)->stencilTexture->logName() + "/L0S0/Load/DontCare"},
    };
    device->BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxRenderTargetSetup setup;
        setup.color[0] = c.color;
        setup.depth = c.depth;
        setup.colorCount = 1;
        setup.mipLevel = c.mip;
        setup.cubemapFace = c.face;
        setup.colorLoadAction[0] = c.colorLoad;
        setup.depthStoreAction = c.depthStore;
        // Selecting targets does not begin the pass; BeforeDrawCall does. That is why the log can
        // be cleared between the two and still receive the pass line.
        device->SetRenderTargets(setup);
        log->clear();
        device->BeforeDrawCall();
        EXPECT_EQ(c.expected + " clearColor=(0,0,0,0) clearDepth=0 clearStencil=0", PassLine(*log));
        // Closes the pass so that the next case has to begin one of its own.
        device->EndRenderPass();
    }
    // After a pass, colour surface 0 and depth are the back buffer again.
    EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(device->GetBackBufferDepthSurface(), device->GetActiveRenderDepthSurface());
    device->EndFrame();
    device->PresentFrame(0);
    for (RenderSurfaceHandle surface : {cube, msaa, msaaDepth, depth})
        device->DestroyRenderSurface(surface);
}

// Without store-and-resolve a multisampled surface with the single-sample fallback flag renders
// into its resolve texture; the flag cannot be set on a surface that is being rendered to.
TEST_F(PassTest, TheSingleSampleFallbackRendersIntoTheResolveTexture)
{
    // With this off, a multisampled pass can resolve but not keep its samples, so the store action
    // expected below is MultisampleResolve and not StoreAndMultisampleResolve.
    GetGraphicsCaps().metal.hasStoreAndResolve = false;
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 4, 2, 0, 0, 0);
    RenderSurfaceHandle other = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 4, 2, 0, 0, 0);
    auto* metal = static_cast<RenderSurfaceMetal*>(msaa);
    device->BeginFrame();
    GfxRenderTargetSetup setup;
    setup.color[0] = msaa;
    setup.depth = device->GetBackBufferDepthSurface();
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    // Rendered to: the fallback flag is dropped; another surface keeps it.
    device->SetRenderSurfaceFlags(msaa, 0x4 | 0x1);
    // Only the fallback bit is removed: 0x5 was asked for, 0x4 is dropped and 0x1 remains.
    EXPECT_EQ(0x1u, metal->deviceFlags);
    device->SetRenderSurfaceFlags(other, 0x4);
    EXPECT_EQ(0x4u, static_cast<RenderSurfaceMetal*>(other)->deviceFlags);
    log->clear();
    device->BeforeDrawCall();
    EXPECT_EQ(0u, PassLine(*log).find("color0=" + metal->texture->logName() + "/L0S0/Load/MultisampleResolve/resolve=" +
                                      metal->resolveTexture->logName()))
        << PassLine(*log);
    device->EndRenderPass();
    // With the flag set while it is not active, the next pass renders into the resolve texture.
    setup.color[0] = other;
    // The flag was set on this surface before it became the target, which is the order the
    // fallback needs.
    device->SetRenderTargets(setup);
    log->clear();
    device->BeforeDrawCall();
    auto* fallback = static_cast<RenderSurfaceMetal*>(other);
    // The resolve texture is itself the attachment and is simply stored. Because " depth=" follows
    // at once, the match also rules out a resolve target.
    EXPECT_EQ(0u, PassLine(*log).find("color0=" + fallback->resolveTexture->logName() + "/L0S0/Load/Store depth="))
        << PassLine(*log);
    device->EndFrame();
    device->PresentFrame(0);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(other);
}

// A Metal encoder has no call to switch the scissor off, so the device sends a rectangle of the
// full 64 by 64 target. Otherwise the old 8 by 8 rectangle would go on clipping the pass.
TEST_F(PassTest, DisablingTheScissorInAnOpenPassSendsTheFullRectangleFirst)
{
    device->BeginFrame();
    device->SetScissorRect(RectInt{4, 4, 8, 8});
    EXPECT_TRUE(device->IsScissorEnabled());
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    log->clear();
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    EXPECT_EQ("setScissorRect 0 0 64 64\n", log->text());
    device->EndFrame();
    device->PresentFrame(0);
}
}  // namespace

namespace
{
TEST(MetalDeviceCreation, ASystemWithoutAMetalDeviceGivesNoDevice)
{
    MetalPlatformShutdownRendering();
    mtl::MTLSetDefaultDeviceAvailable(false);
    // Counted after the shutdown, so an equal count later means that the failed creation left no
    // object behind.
    const int64_t live = mtl::MTLObject::LiveObjectCount();
    EXPECT_EQ(nullptr, CreateGfxDeviceMetal());
    EXPECT_EQ(nullptr, MetalPlatformDevice());
    EXPECT_EQ(live, mtl::MTLObject::LiveObjectCount());
    // Through the device creation's factory as well.
    InstallGfxDeviceMetalFactory(nullptr, nullptr);
    // The renderer's factory must pass the failure on as null. The factories and the availability
    // switch are process-wide, so they are reset below for the tests that follow.
    EXPECT_EQ(nullptr, CreateRealGfxDevice(kGfxRendererMetal));
    SetGfxDeviceFactories(nullptr);
    SetGpuProgramFactories(nullptr);
    mtl::MTLSetDefaultDeviceAvailable(true);
}
}  // namespace
