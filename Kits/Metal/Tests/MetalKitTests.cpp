/*
 * Checks the kit's Metal API by comparing exact bytes, logs and call orders, from CPU uploads and
 * blits to render passes, sRGB conversion, shader libraries, completion and presentation. Fixture
 * tests each get their own device and queue. Most GPU-style work is recorded through encoders on a
 * command buffer, which is committed and waited for before a texture is read back. Objects are
 * released by hand, the queue and device last. Manual completion is switched by a free function
 * rather than per device, so the test that turns it on also turns it off.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Kits/Metal/MTLCommands.h"
#include "Kits/Metal/MTLPixels.h"

using namespace mtl;

namespace
{
struct KitFixture : ::testing::Test
{
    MTLDevice* device = nullptr;
    MTLCommandQueue* queue = nullptr;
    void SetUp() override
    {
        device = MTLCreateSystemDefaultDevice();
        queue = device->newCommandQueue();
    }
    void TearDown() override
    {
        // Waits for committed work to drain before the queue and device it came from are released.
        MTLTimelineWaitIdle();
        MTLRelease(queue);
        MTLRelease(device);
    }
    // The caller owns the returned texture and releases it. With the defaults it has one sample
    // and one mip level, so level 0 is the only valid one.
    MTLTexture* MakeTexture(MTLPixelFormat format, uint64_t width, uint64_t height, uint64_t samples = 1,
                            uint64_t levels = 1)
    {
        MTLTextureDescriptor d;
        d.pixelFormat = format;
        d.width = width;
        d.height = height;
        d.sampleCount = samples;
        d.mipmapLevelCount = levels;
        // The type follows from the sample count: 4 samples give a multisample texture, 1 gives a
        // plain 2D one.
        d.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        return device->newTextureWithDescriptor(&d);
    }
    // Takes over the caller's reference, so the buffer must not be used afterwards. Its encoders
    // must have ended before this call. Once it returns, textures the buffer wrote can be read
    // back.
    void Run(MTLCommandBuffer* commands)
    {
        commands->commit();
        commands->waitUntilCompleted();
        commands->release();
    }
};

TEST_F(KitFixture, ReplaceRegionAndGetBytesKeepExactPitches)
{
    struct Case
    {
        MTLPixelFormat format;
        uint64_t width, height;
        MTLRegion region;
        uint64_t writePitch, readPitch;
    };
    // Odd row pitches (padding bytes the copy must skip) and sub-regions away from the origin.
    const Case cases[] = {
        {MTLPixelFormatRGBA8Unorm, 7, 5, MTLRegionMake2D(0, 0, 7, 5), 7 * 4 + 3, 7 * 4 + 9},
        {MTLPixelFormatR8Unorm, 13, 3, MTLRegionMake2D(2, 1, 9, 2), 11, 17},
        {MTLPixelFormatRGBA16Float, 5, 4, MTLRegionMake2D(1, 1, 3, 3), 3 * 8 + 5, 3 * 8 + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(MTLGetPixelFormatInfo(c.format).name);
        MTLTexture* texture = MakeTexture(c.format, c.width, c.height);
        // Pixel bytes in one row without padding. The R8 case has 9 * 1 = 9, against a write pitch
        // of 11 and a read pitch of 17.
        const uint64_t rowBytes = c.region.size.width * MTLGetPixelFormatInfo(c.format).bytesPerPixel;
        std::vector<uint8_t> source(c.writePitch * c.region.size.height);
        // The largest source is 31 * 5 = 155 bytes and the step of 7 is odd, so no two bytes in a
        // buffer are equal modulo 256. A row taken from the wrong offset therefore fails the
        // comparison.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 7 + 1);
        ASSERT_TRUE(texture->replaceRegion(c.region, 0, 0, source.data(), c.writePitch, 0));
        // The 0xEE fill marks bytes that getBytes must not write, which the padding loop checks.
        std::vector<uint8_t> back(c.readPitch * c.region.size.height, 0xEE);
        ASSERT_TRUE(texture->getBytes(back.data(), c.readPitch, 0, c.region, 0, 0));
        for (uint64_t y = 0; y < c.region.size.height; ++y)
        {
            EXPECT_EQ(0, std::memcmp(source.data() + y * c.writePitch, back.data() + y * c.readPitch, rowBytes)) << y;
            // The padding of the destination rows is left alone.
            for (uint64_t x = rowBytes; x < c.readPitch; ++x)
                EXPECT_EQ(0xEE, back[y * c.readPitch + x]);
        }
        // The pixels around the region stay untouched (zero).
        std::vector<uint8_t> whole(c.width * c.height * MTLGetPixelFormatInfo(c.format).bytesPerPixel);
        ASSERT_TRUE(texture->getBytes(whole.data(), c.width * MTLGetPixelFormatInfo(c.format).bytesPerPixel, 0,
                                      MTLRegionMake2D(0, 0, c.width, c.height), 0, 0));
        // Only a region that starts right of column 0 leaves the first pixel unwritten. The first
        // case covers the whole texture, and its first byte is 0 * 7 + 1 = 1.
        if (c.region.origin.x > 0)
        {
            EXPECT_EQ(0, whole[0]);
        }
        texture->release();
    }
}

TEST_F(KitFixture, RegionsOutsideTheTextureOrShortPitchesAreRefused)
{
    MTLTexture* texture = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    std::vector<uint8_t> bytes(256, 9);
    // Asks for columns 2 to 4 of a texture whose last column is 3.
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(2, 0, 3, 1), 0, 0, bytes.data(), 64, 0));
    // Four RGBA8 pixels take 16 bytes, so a pitch of 15 is one byte short.
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 1), 0, 0, bytes.data(), 15, 0));
    // The region and pitch fit, but mip level 1 does not exist in a one-level texture.
    EXPECT_FALSE(texture->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 1, 0, bytes.data(), 4, 0));
    // Reading is bounded like writing: rows 3 and 4 are asked for, and row 3 is the last.
    EXPECT_FALSE(texture->getBytes(bytes.data(), 16, 0, MTLRegionMake2D(0, 3, 4, 2), 0, 0));
    // Starts as ones so that a read that wrote nothing could not pass. The zeros expected below
    // show that a new texture starts cleared and that no refused upload left any of its 9s behind,
    // not even for the columns that were in range.
    std::vector<uint8_t> back(64, 1);
    ASSERT_TRUE(texture->getBytes(back.data(), 16, 0, MTLRegionMake2D(0, 0, 4, 4), 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(64, 0), back);
    texture->release();
}

TEST_F(KitFixture, BlitCopiesBetweenFormatsOfEqualPixelSize)
{
    struct Case
    {
        MTLPixelFormat from, to;
        bool copied;
    };
    // The first three formats take 4 bytes per pixel and RGBA16Float takes 8, so only the last
    // pair differs in size.
    const Case cases[] = {{MTLPixelFormatRGBA8Unorm, MTLPixelFormatBGRA8Unorm, true},
                          {MTLPixelFormatRGBA8Unorm, MTLPixelFormatR32Float, true},
                          {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA16Float, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(MTLGetPixelFormatInfo(c.to).name);
        MTLTexture* source = MakeTexture(c.from, 6, 5);
        MTLTexture* target = MakeTexture(c.to, 9, 7);
        std::vector<uint8_t> pixels(6 * 5 * 4);
        // Values run from 3 to 122 and are never zero, so a target that was not written cannot
        // match by chance.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i + 3);
        source->replaceRegion(MTLRegionMake2D(0, 0, 6, 5), 0, 0, pixels.data(), 24, 0);
        MTLCommandBuffer* commands = queue->commandBuffer();
        MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
        // Takes columns 1 to 4 of rows 1 to 3 and puts them at columns 2 to 5 of rows 3 to 5. Both
        // rectangles lie inside their textures, so the pixel size alone decides the outcome.
        blit->copyFromTexture(source, 0, 0, MTLOrigin{1, 1, 0}, MTLSize{4, 3, 1}, target, 0, 0, MTLOrigin{2, 3, 0});
        blit->endEncoding();
        Run(commands);
        const uint32_t bytes = MTLGetPixelFormatInfo(c.to).bytesPerPixel;
        std::vector<uint8_t> back(4 * 3 * bytes);
        ASSERT_TRUE(target->getBytes(back.data(), 4 * bytes, 0, MTLRegionMake2D(2, 3, 4, 3), 0, 0));
        for (uint64_t y = 0; y < 3; ++y)
        {
            // Row y of the copy began at source pixel (y + 1) * 6 + 1, so row 0 starts at byte 7 *
            // 4 = 28. The comparison is on raw bytes: the copy to BGRA8 must not swap channels. In
            // the 8-byte case the 16-byte steps stay within the 96 bytes read.
            const bool same = std::memcmp(back.data() + y * 16, pixels.data() + ((y + 1) * 6 + 1) * 4, 16) == 0;
            EXPECT_EQ(c.copied, same) << y;
        }
        source->release();
        target->release();
    }
}

TEST_F(KitFixture, PassActionsClearPoisonAndResolveFourSamples)
{
    MTLTexture* msaa = MakeTexture(MTLPixelFormatRGBA8Unorm, 2, 1, 4);
    MTLTexture* resolved = MakeTexture(MTLPixelFormatRGBA8Unorm, 2, 1);
    MTLTexture* other = MakeTexture(MTLPixelFormatRGBA8Unorm, 2, 1);
    // Four different samples per pixel, written straight into the multisampled storage.
    uint8_t* samples = msaa->texelData(0, 0);
    const uint8_t values[4] = {0, 100, 200, 255};
    // The samples of one pixel lie next to each other, 4 bytes each, so sample 2 of pixel 1 starts
    // at byte (1 * 4 + 2) * 4 = 24.
    for (int pixel = 0; pixel < 2; ++pixel)
        for (int s = 0; s < 4; ++s)
            std::memset(samples + (pixel * 4 + s) * 4, values[s], 4);
    MTLCommandBuffer* commands = queue->commandBuffer();
    auto* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(msaa);
    // Load keeps the samples written above. A clear would replace them before the resolve averages
    // them.
    pass->colorAttachments[0].loadAction = MTLLoadActionLoad;
    pass->colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    pass->colorAttachments[0].setResolveTexture(resolved);
    pass->colorAttachments[1].setTexture(other);
    // DontCare leaves no usable contents: the texture is expected to come back filled with the
    // poison byte, so code that relies on old pixels shows up.
    pass->colorAttachments[1].loadAction = MTLLoadActionDontCare;
    pass->colorAttachments[1].storeAction = MTLStoreActionStore;
    // Nothing is drawn. Beginning and ending the pass is enough for its load and store actions to
    // take effect when the buffer runs.
    commands->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    pass->release();
    // A second pass clears the single-sample texture.
    auto* clear = MTLRenderPassDescriptor::renderPassDescriptor();
    MTLTexture* cleared = MakeTexture(MTLPixelFormatBGRA8Unorm, 1, 1);
    clear->colorAttachments[0].setTexture(cleared);
    clear->colorAttachments[0].loadAction = MTLLoadActionClear;
    clear->colorAttachments[0].storeAction = MTLStoreActionStore;
    clear->colorAttachments[0].clearColor = MTLClearColorMake(0.25, 0.5, 0.75, 1.0);
    commands->renderCommandEncoderWithDescriptor(clear)->endEncoding();
    clear->release();
    Run(commands);

    uint8_t pixel[8];
    ASSERT_TRUE(resolved->getBytes(pixel, 8, 0, MTLRegionMake2D(0, 0, 2, 1), 0, 0));
    // (0 + 100 + 200 + 255) / 4 = 138.75.
    for (uint8_t channel : pixel)
        EXPECT_EQ(139, channel);
    ASSERT_TRUE(other->getBytes(pixel, 8, 0, MTLRegionMake2D(0, 0, 2, 1), 0, 0));
    for (uint8_t channel : pixel)
        EXPECT_EQ(kMTLPoisonByte, channel);
    uint8_t bgra[4];
    ASSERT_TRUE(cleared->getBytes(bgra, 4, 0, MTLRegionMake2D(0, 0, 1, 1), 0, 0));
    // Stored blue first and rounded to nearest: 0.75 * 255 = 191.25 gives 191, 127.5 gives 128 and
    // 63.75 gives 64.
    EXPECT_EQ((std::vector<uint8_t>{191, 128, 64, 255}), std::vector<uint8_t>(bgra, bgra + 4));
    for (MTLTexture* texture : {msaa, resolved, other, cleared})
        texture->release();
}

// sRGB pixel formats: the bytes stay as stored for the CPU and for copies, a sampled texel reads
// linearised, a clear or a drawn value is encoded on the way in, and mips average linear values.
TEST_F(KitFixture, SRGBFormatsSampleLinearAndStoreEncoded)
{
    // sRGB 188 is linear 0.5029 (128 of a linear target); linear 0.5 is sRGB 188.
    MTLTexture* source = MakeTexture(MTLPixelFormatRGBA8Unorm_sRGB, 1, 1);
    // 188 changes under conversion, while 0 and 255 map to themselves. Alpha is never converted,
    // so 100 must come out as 100 in every target.
    const uint8_t texel[4] = {188, 0, 255, 100};
    source->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, 0, texel, 4, 0);
    uint8_t stored[4] = {};
    ASSERT_TRUE(source->getBytes(stored, 4, 0, MTLRegionMake2D(0, 0, 1, 1), 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(stored, stored + 4));
    // The sample decodes 188 to linear, which a plain target stores as 128. The sRGB target
    // encodes it again and gets back to 188.
    const struct
    {
        MTLPixelFormat target;
        uint8_t expected[4];   // in the target's byte order
    } kCases[] = {
        {MTLPixelFormatRGBA8Unorm, {128, 0, 255, 100}},
        {MTLPixelFormatBGRA8Unorm, {255, 0, 128, 100}},
        {MTLPixelFormatBGRA8Unorm_sRGB, {255, 0, 188, 100}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(MTLGetPixelFormatInfo(c.target).name);
        MTLTexture* target = MakeTexture(c.target, 2, 2);
        MTLQuadDraw draw;
        draw.target = target;
        draw.viewport = MTLViewport{0, 0, 2, 2, 0, 1};
        draw.source = source;
        // Draws at once, without a command buffer, so the target can be read on the next line.
        MTLRasterizeQuad(draw);
        uint8_t pixel[4] = {};
        ASSERT_TRUE(target->getBytes(pixel, 4, 0, MTLRegionMake2D(1, 1, 1, 1), 0, 0));
        EXPECT_EQ(std::vector<uint8_t>(c.expected, c.expected + 4), std::vector<uint8_t>(pixel, pixel + 4));
        target->release();
    }
    source->release();

    // A pass clearing to linear 0.5 stores 188; mips of 0 and 255 average to linear 0.5 as well.
    MTLTexture* cleared = MakeTexture(MTLPixelFormatRGBA8Unorm_sRGB, 1, 1);
    MTLTexture* mipped = MakeTexture(MTLPixelFormatRGBA8Unorm_sRGB, 2, 1, 1, 2);
    // One black and one white pixel, both opaque. Averaging the stored bytes would give 128, while
    // averaging linear 0 and 1 gives 0.5, which is stored as 188.
    const uint8_t ends[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    mipped->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, 0, ends, 8, 0);
    MTLCommandBuffer* commands = queue->commandBuffer();
    auto* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(cleared);
    pass->colorAttachments[0].loadAction = MTLLoadActionClear;
    pass->colorAttachments[0].storeAction = MTLStoreActionStore;
    pass->colorAttachments[0].clearColor = MTLClearColorMake(0.5, 0.5, 0.5, 1.0);
    commands->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    pass->release();
    MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
    blit->generateMipmapsForTexture(mipped);
    blit->endEncoding();
    Run(commands);
    uint8_t pixel[4] = {};
    ASSERT_TRUE(cleared->getBytes(pixel, 4, 0, MTLRegionMake2D(0, 0, 1, 1), 0, 0));
    EXPECT_EQ((std::vector<uint8_t>{188, 188, 188, 255}), std::vector<uint8_t>(pixel, pixel + 4));
    // Level 1 of the 2x1 texture is the single pixel that the mipmap step produced.
    ASSERT_TRUE(mipped->getBytes(pixel, 4, 0, MTLRegionMake2D(0, 0, 1, 1), 1, 0));
    EXPECT_EQ((std::vector<uint8_t>{188, 188, 188, 255}), std::vector<uint8_t>(pixel, pixel + 4));
    cleared->release();
    mipped->release();
}

TEST_F(KitFixture, LibrariesFindTheEntryPointsTheSourceDeclares)
{
    // Covers awkward spellings: a line break between return type and name, a space before the
    // parenthesis, and an entry named only in a comment, which must not be found.
    const std::string source =
        "#include <metal_stdlib>\nusing namespace metal;\nstruct V { float4 p [[position]]; };\n"
        "vertex V vs_main(uint id [[vertex_id]]) { V v; return v; }\n"
        "fragment half4\nps_main (V in [[stage_in]]) { return half4(1); }\n"
        "kernel void cs_main(device float* b [[buffer(0)]]) {}\n// vertex notAnEntry;\n";
    MTLCompileOptions options;
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(source, &options, &error);
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(nullptr, error);
    MTLFunction* vertex = library->newFunctionWithName("vs_main");
    MTLFunction* fragment = library->newFunctionWithName("ps_main");
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, fragment);
    EXPECT_EQ(MTLFunctionType::Vertex, vertex->functionType());
    EXPECT_EQ(MTLFunctionType::Fragment, fragment->functionType());
    EXPECT_EQ(nullptr, library->newFunctionWithName("notAnEntry"));
    // From here the source that just compiled fails with these texts, which come back as the
    // error's description and failure reason.
    device->injectCompileError("ps_main", "Compilation failed", "line 5: bad", false);
    MTLLibrary* failed = device->newLibraryWithSource(source, &options, &error);
    EXPECT_EQ(nullptr, failed);
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("Compilation failed", error->localizedDescription());
    EXPECT_EQ("line 5: bad", error->localizedFailureReason());
    // The error from a failed compile belongs to the caller.
    error->release();
    // The log is compared as a whole, so an extra, absent or reordered call fails here. Entries
    // are listed in source order, and the failed lookup and failed compile are logged too.
    EXPECT_EQ("newLibraryWithSource Library#0 entries=vs_main,ps_main,cs_main fastMath=1\n"
              "newFunctionWithName vs_main\nnewFunctionWithName ps_main\nnewFunctionWithName notAnEntry: none\n"
              "newLibraryWithSource failed: Compilation failed\n",
              device->log().text());
    vertex->release();
    fragment->release();
    library->release();
}

TEST_F(KitFixture, TheTimelineCompletesInCommitOrderOnItsOwnThread)
{
    // Set before any commit, so that finished buffers wait for MTLTimelineCompleteNext and the
    // pending count can be checked.
    MTLTimelineSetManualCompletion(true);
    std::vector<int> order;
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i)
    {
        MTLCommandBuffer* commands = queue->commandBuffer();
        commands->enqueue();
        // The handler holds references to locals of this test, so it must have run before the test
        // returns. The vector has no lock: it is read only before the first completion or after a
        // completion call has returned.
        commands->addCompletedHandler([&order, &onCaller, caller, i](MTLCommandBuffer*) {
            order.push_back(i);
            if (std::this_thread::get_id() == caller)
                onCaller = true;
        });
        commands->commit();
        // The test gives up its reference while completion is still pending, and the handler must
        // run all the same.
        commands->release();
    }
    EXPECT_EQ(3u, MTLTimelinePendingCount());
    EXPECT_TRUE(order.empty());
    // Completes exactly one buffer, the oldest, and returns after its handler has run. With
    // nothing pending it returns false.
    ASSERT_TRUE(MTLTimelineCompleteNext());
    EXPECT_EQ(std::vector<int>{0}, order);
    ASSERT_TRUE(MTLTimelineCompleteNext());
    ASSERT_TRUE(MTLTimelineCompleteNext());
    EXPECT_FALSE(MTLTimelineCompleteNext());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
    EXPECT_FALSE(onCaller);
    MTLTimelineSetManualCompletion(false);
}

// A layer's present handler sees each presented drawable once, on the committing thread, after
// the presenting buffer's work ran; a buffer without a present, or a removed handler, calls nothing.
TEST_F(KitFixture, ThePresentHandlerSeesTheDrawableAfterItsBuffersWork)
{
    struct Seen
    {
        std::vector<std::vector<uint8_t>> frames;
        std::vector<MTLTexture*> textures;
        bool onCaller = true;
        // Taken when the struct is built, on the test's own thread, which is also the one that
        // commits.
        std::thread::id caller = std::this_thread::get_id();
    } seen;
    CAMetalLayer* layer = new CAMetalLayer(device);
    layer->setDrawableSize(2, 1);
    // The lambda captures nothing, so its state travels through the data pointer. That state has
    // to outlive the handler's registration.
    layer->setPresentHandler(
        [](CAMetalLayer&, MTLTexture& presented, void* data) {
            auto& s = *static_cast<Seen*>(data);
            std::vector<uint8_t> bgra(8);
            presented.getBytes(bgra.data(), 8, 0, MTLRegionMake2D(0, 0, 2, 1), 0, 0);
            s.frames.push_back(bgra);
            s.textures.push_back(&presented);
            s.onCaller = s.onCaller && std::this_thread::get_id() == s.caller;
        },
        &seen);
    struct Frame
    {
        const char* name;
        bool present;
        double red;
    };
    // Red differs between the two presented frames, so their pixels tell them apart.
    const Frame frames[] = {{"presented", true, 1.0}, {"not presented", false, 0.0}, {"presented again", true, 0.0}};
    std::vector<MTLTexture*> drawn;
    for (const Frame& f : frames)
    {
        CAMetalDrawable* drawable = layer->nextDrawable();
        MTLCommandBuffer* commands = queue->commandBuffer();
        auto* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(drawable->texture());
        pass->colorAttachments[0].loadAction = MTLLoadActionClear;
        pass->colorAttachments[0].storeAction = MTLStoreActionStore;
        pass->colorAttachments[0].clearColor = MTLClearColorMake(f.red, 0.0, 1.0, 1.0);
        commands->renderCommandEncoderWithDescriptor(pass)->endEncoding();
        pass->release();
        if (f.present)
        {
            commands->presentDrawable(drawable);
            drawn.push_back(drawable->texture());
        }
        // Nothing is seen before the commit runs the buffer.
        EXPECT_EQ(drawn.size() - (f.present ? 1 : 0), seen.frames.size()) << f.name;
        Run(commands);
    }
    ASSERT_EQ(2u, seen.frames.size());
    EXPECT_EQ(drawn, seen.textures);
    // Two pixels in blue, green, red, alpha order: blue 1.0 comes first and red 1.0 third. In the
    // next check red is 0.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 255, 255, 255, 0, 255, 255}), seen.frames[0]);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}), seen.frames[1]);
    EXPECT_TRUE(seen.onCaller);
    layer->setPresentHandler(nullptr, nullptr);
    MTLCommandBuffer* commands = queue->commandBuffer();
    commands->presentDrawable(layer->nextDrawable());
    Run(commands);
    EXPECT_EQ(2u, seen.frames.size());
    // Two presents from the loop and one after the handler was removed: the layer counts presents
    // whether or not a handler is set.
    EXPECT_EQ(3u, layer->presentCount());
    MTLRelease(layer);
}

TEST(MetalKitVersion, NumericVersionComparison)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32_t result;
    };
    // Parts compare as numbers, so 8.10 is above 8.9 although it sorts lower as text. When one
    // version continues the other, as 8.1.2 does 8.1, the longer is greater.
    const Case cases[] = {{"8.1", "8.1", 0},    {"8.1.2", "8.1", 1}, {"10.0", "8.1", 1},
                          {"8.0.2", "8.1", -1}, {"9.0", "9.0", 0},   {"8.10", "8.9", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.result, NSNumericCompare(c.a, c.b)) << c.a << " " << c.b;
}
}  // namespace
