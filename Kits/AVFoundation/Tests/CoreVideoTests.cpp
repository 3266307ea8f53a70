/*
 * Checks that pixel buffers refuse bad sizes and formats, and that the OpenGL ES and Metal texture
 * caches turn a good buffer into a texture with the same bytes. The OpenGL ES test needs no real
 * context: it passes the cache a pair of callbacks that record uploads and deletions in a log
 * reached through a user pointer. The Metal tests use the system default device and read the
 * texture back. Created objects are released by hand, and the order of those releases is part of
 * what the OpenGL ES test checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Kits/AVFoundation/CoreVideo.h"
#include "Kits/Metal/MTLDevice.h"

using namespace av;

namespace
{
// What the fake context has seen. Names start at 7, so a texture named 7 can only have got its
// name from Upload's return value, not from a zero or a default of 1.
struct UploadLog
{
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> deleted;
    uint32_t next = 7;
};

uint32_t Upload(void* user, uint32_t, int32_t, int32_t width, int32_t height, uint32_t, uint32_t, const uint8_t* bgra,
                size_t bytesPerRow)
{
    auto& log = *static_cast<UploadLog*>(user);
    // Copies whole rows, so any row padding would land in the log too. The copy lets the test
    // compare the bytes after the call has returned.
    log.pixels.assign(bgra, bgra + bytesPerRow * static_cast<size_t>(height));
    (void)width;
    return log.next++;
}
void Destroy(void* user, uint32_t name) { static_cast<UploadLog*>(user)->deleted.push_back(name); }

// The caller owns the returned buffer and has to CFRelease it. The check inside is an EXPECT
// because gtest's ASSERT macros work only in functions returning void.
CVPixelBufferRef MakeBuffer(uint32_t w, uint32_t h, bool gl, bool metal)
{
    CVPixelBufferAttributes attributes;
    attributes.width = w;
    attributes.height = h;
    attributes.openGLESCompatibility = gl;
    attributes.metalCompatibility = metal;
    CVPixelBufferRef buffer = nullptr;
    EXPECT_EQ(kCVReturnSuccess, CVPixelBufferCreate(nullptr, w, h, kCVPixelFormatType_32BGRA, &attributes, &buffer));
    return buffer;
}
}  // namespace

TEST(CoreVideo, PixelBufferSizesAndFormatsAreCheckedBeforeAnyAllocation)
{
    struct Case
    {
        uint32_t width, height, format;
        CVReturn expected;
    };
    // Each failing case breaks one rule, except the fourth, where both sides are at the 32-bit
    // maximum: their product wraps to 1 in 32-bit arithmetic, so a check made on the product alone
    // could let it through.
    const Case cases[] = {
        {4, 2, kCVPixelFormatType_32BGRA, kCVReturnSuccess},
        {0, 2, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {4, kCVPixelBufferMaxSide + 1, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {0xFFFFFFFFu, 0xFFFFFFFFu, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {4, 2, 0x34323076 /* a YUV format */, kCVReturnInvalidPixelFormat},
    };
    for (const Case& c : cases)
    {
        // Starts as a non-null value so that the null check below proves the failing call wrote
        // null, rather than leaving the variable alone.
        CVPixelBufferRef buffer = reinterpret_cast<CVPixelBufferRef>(1);
        EXPECT_EQ(c.expected, CVPixelBufferCreate(nullptr, c.width, c.height, c.format, nullptr, &buffer)) << c.width;
        EXPECT_EQ(c.expected == kCVReturnSuccess, buffer != nullptr);
        if (buffer != nullptr)
        {
            // Four bytes a pixel and no padding: a width of 4 gives rows of 16 bytes.
            EXPECT_EQ(c.width * 4, CVPixelBufferGetBytesPerRow(buffer));
            CFRelease(buffer);
        }
    }
}

TEST(CoreVideo, TheGLCacheUploadsThroughItsContextAndDeletesWithTheLastReference)
{
    UploadLog log;
    // The callbacks write to log through this pointer, so log has to outlive the last texture,
    // whose release calls Destroy.
    const CVEAGLContext context{&Upload, &Destroy, &log};
    CVOpenGLESTextureCacheRef cache = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreate(nullptr, nullptr, &context, nullptr, &cache));
    CVPixelBufferRef buffer = MakeBuffer(2, 1, true, false);
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(CVPixelBufferGetBaseAddress(buffer), pixels, sizeof(pixels));
    CVOpenGLESTextureRef texture = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, 0x0DE1, 0x1908,
                                                                             2, 1, 0x80E1, 0x1401, 0, &texture));
    EXPECT_EQ(7u, CVOpenGLESTextureGetName(texture));
    // Upload logs bytesPerRow times height, so this also requires a stride of exactly 8 for two
    // pixels.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), log.pixels);
    // The cache lives on while a texture of it does.
    CFRelease(cache);
    // Releasing the cache must not delete the name yet; that happens with the texture's own
    // release below, exactly once.
    EXPECT_TRUE(log.deleted.empty());
    CFRelease(texture);
    EXPECT_EQ(std::vector<uint32_t>{7}, log.deleted);

    // Failures: no context, a null image, another size, an image not made for OpenGL ES.
    EXPECT_EQ(kCVReturnInvalidArgument, CVOpenGLESTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &cache));
    // The variable still held the released cache's address, so null here means the failing call
    // cleared it.
    EXPECT_EQ(nullptr, cache);
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreate(nullptr, nullptr, &context, nullptr, &cache));
    CVPixelBufferRef metalOnly = MakeBuffer(2, 1, false, true);
    struct Case
    {
        CVPixelBufferRef image;
        int32_t width;
        CVReturn expected;
    };
    // The buffer is 2 pixels wide, so asking for 3 is the size mismatch. The last image has the
    // right size and fails on its compatibility flag alone.
    const Case cases[] = {{nullptr, 2, kCVReturnInvalidArgument},
                          {buffer, 3, kCVReturnInvalidSize},
                          {metalOnly, 2, kCVReturnPixelBufferNotOpenGLCompatible}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, c.image, nullptr, 0x0DE1, 0x1908,
                                                                           c.width, 1, 0x80E1, 0x1401, 0, &texture));
        // On the first pass the variable still holds the released texture's address, so the
        // refusal has to overwrite it.
        EXPECT_EQ(nullptr, texture);
    }
    // The first half's single upload moved next from 7 to 8, and the three refusals leave it
    // there.
    EXPECT_EQ(1u, log.next - 7);   // no upload for a refused image
    CFRelease(metalOnly);
    CFRelease(buffer);
    CFRelease(cache);
}

TEST(CoreVideo, TheMetalCacheMakesATextureWithTheImagesPixels)
{
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    ASSERT_NE(nullptr, device);
    CVMetalTextureCacheRef cache = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache));
    CVPixelBufferRef buffer = MakeBuffer(2, 2, false, true);
    // The values 0, 3, 6 up to 45 are all different, so swapped channels, pixels or rows would
    // show in the comparison.
    for (uint32_t i = 0; i < 16; ++i)
        static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer))[i] = static_cast<uint8_t>(i * 3);
    CVMetalTextureRef texture = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr,
                                                                          mtl::MTLPixelFormatBGRA8Unorm, 2, 2, 0, &texture));
    mtl::MTLTexture* metal = CVMetalTextureGetTexture(texture);
    ASSERT_NE(nullptr, metal);
    EXPECT_EQ(mtl::MTLPixelFormatBGRA8Unorm, metal->pixelFormat());
    uint8_t read[16] = {};
    // The 8 is the bytes in a row of the destination: two pixels of four bytes.
    ASSERT_TRUE(metal->getBytes(read, 8, 0, mtl::MTLRegionMake2D(0, 0, 2, 2), 0, 0));
    EXPECT_EQ(0, std::memcmp(read, CVPixelBufferGetBaseAddress(buffer), 16));
    CFRelease(texture);

    // The requested format has 8 bytes a pixel against the buffer's 4, so the bytes can't be taken
    // as they are.
    EXPECT_EQ(kCVReturnInvalidPixelFormat,
              CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, mtl::MTLPixelFormatRGBA16Float, 2, 2,
                                                        0, &texture));
    CFRelease(cache);
    EXPECT_EQ(kCVReturnInvalidArgument, CVMetalTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &cache));
    EXPECT_EQ(nullptr, cache);
    CFRelease(buffer);
    mtl::MTLRelease(device);
}

TEST(CoreVideo, AnIOSurfaceBufferSharesItsMemoryWithItsMetalTextureAndOtherFormatsCopy)
{
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    CVMetalTextureCacheRef cache = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache));
    CVPixelBufferAttributes attributes;
    attributes.metalCompatibility = attributes.ioSurfaceProperties = true;
    CVPixelBufferRef buffer = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(nullptr, 2, 2, kCVPixelFormatType_32BGRA, &attributes, &buffer));
    auto* pixels = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    std::memset(pixels, 7, 16);
    struct Case
    {
        mtl::MTLPixelFormat format;
        uint8_t readAfterWrite;   // the texture's first byte after the buffer's is set to 99
    };
    // The format that matches the buffer shares its memory, so the later write of 99 shows. The
    // other gets a copy made at creation and still reads 7.
    const Case cases[] = {{mtl::MTLPixelFormatBGRA8Unorm, 99}, {mtl::MTLPixelFormatRGBA8Unorm, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        // The previous case left 99 here. Without the reset, the copying case would capture 99 and
        // the two behaviours would look the same.
        pixels[0] = 7;
        CVMetalTextureRef texture = nullptr;
        ASSERT_EQ(kCVReturnSuccess, CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, c.format, 2, 2, 0, &texture));
        pixels[0] = 99;
        uint8_t read[16] = {};
        ASSERT_TRUE(CVMetalTextureGetTexture(texture)->getBytes(read, 8, 0, mtl::MTLRegionMake2D(0, 0, 2, 2), 0, 0));
        EXPECT_EQ(c.readAfterWrite, read[0]);
        // The last byte is never rewritten, so it reads 7 whether the memory is shared or copied.
        EXPECT_EQ(7, read[15]);
        CFRelease(texture);
    }
    CFRelease(buffer);   // the shared texture went with the last reference of both
    CFRelease(cache);
    mtl::MTLRelease(device);
}
