/*
 * Uploads textures through the Metal device and reads their texels back from the kit, comparing
 * them byte by byte with what went in or with a separately computed conversion. The cases share
 * one pattern: create an id, upload, find the record, inspect its texture, delete the id. Copies
 * between textures are only visible after the command buffer is submitted, so those cases submit
 * before reading and then ensure a new buffer for the next round. Refused uploads are recognised
 * by the logged message together with the absence of a record. The read-back cases instead paint
 * the back buffer and check which rows come out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kits/Metal/MTLPixels.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{
// A distinct RGBA32 value per (element, level, x, y).
uint8_t TexelByte(int32_t element, int32_t level, int32_t x, int32_t y, int32_t channel)
{
    // The sum is cut to its low eight bits. Element 5 at level 0, x 0, y 0, channel 0 gives 305 +
    // 1 = 306, stored as 50. The differing factors make a swapped axis, level or channel change
    // the bytes.
    return static_cast<uint8_t>(element * 61 + level * 29 + x * 7 + y * 13 + channel * 3 + 1);
}

// Every element's mip chain in turn, as the upload operations take it.
std::vector<uint8_t> Levels(int32_t elements, int32_t width, int32_t height, int32_t depth, int32_t levels)
{
    // For 8 x 4 with four levels the sizes are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, together 43 texels
    // or 172 bytes. Rows and levels follow each other without padding, so readers can step through
    // with exact sizes.
    std::vector<uint8_t> data;
    for (int32_t e = 0; e < elements; ++e)
        for (int32_t k = 0; k < levels; ++k)
        {
            // A side stops at 1 while the others go on shrinking: height 4 at level 3 would shift
            // to 0 and leave the level empty.
            const int32_t w = std::max(1, width >> k), h = std::max(1, height >> k), d = std::max(1, depth >> k);
            // The depth slice is added to the element number in the pattern, so the slices of a 3D
            // texture differ from each other just as array elements do.
            for (int32_t z = 0; z < d; ++z)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        for (int32_t c = 0; c < 4; ++c)
                            data.push_back(TexelByte(e + z, k, x, y, c));
        }
    return data;
}

using TextureTest = MetalDeviceTest;

// Each case uploads a whole mip chain, reads every level of every slice back, and then tries three
// uploads that must be refused. The refusals run once per case but do not depend on the case's own
// dimension.
TEST_F(TextureTest, EveryDimensionUploadsAndReadsBackLevelByLevel)
{
    struct Case
    {
        const char* name;
        int32_t dimension;   // 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array
        int32_t width, height, count, levels;
        mtl::MTLTextureType type;
        int32_t elements;    // slices of the texture
    };
    // The element count is what the upload data must supply: six faces for a cube, one per layer
    // for an array, and a single element for 3D, whose slices lie inside its levels.
    const Case cases[] = {
        {"mip-mapped 2D", 2, 8, 4, 1, 4, mtl::MTLTextureType2D, 1},
        {"cube map", 4, 4, 4, 1, 3, mtl::MTLTextureTypeCube, 6},
        {"3D texture", 3, 4, 4, 4, 3, mtl::MTLTextureType3D, 1},
        {"mip-mapped array", 5, 4, 2, 3, 3, mtl::MTLTextureType2DArray, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID id = device->CreateTextureID();
        // The count means depth for a 3D texture only. For an array it is the number of layers,
        // which the element count already covers; using it as depth too would generate the layers
        // twice over.
        const int32_t depth = c.dimension == 3 ? c.count : 1;
        const std::vector<uint8_t> data = Levels(c.elements, c.width, c.height, depth, c.levels);
        switch (c.dimension)
        {
            case 2: device->UploadTexture2D(id, data.data(), data.size(), 4, c.width, c.height, c.levels, 0); break;
            case 3: device->UploadTexture3D(id, data.data(), data.size(), 4, c.width, c.height, c.count, c.levels, 0); break;
            case 4: device->UploadTextureCube(id, data.data(), data.size(), 4, c.width, c.levels, 0); break;
            default: device->UploadTexture2DArray(id, data.data(), data.size(), 4, c.width, c.height, c.count, c.levels, 0);
        }
        const MetalTextureRecord* record = device->FindTexture(id);
        // The asserts end the test here rather than let the lines below dereference a missing
        // record.
        ASSERT_NE(nullptr, record);
        mtl::MTLTexture& texture = *record->texture;
        EXPECT_EQ(c.type, texture.textureType());
        // The level count must match before the loops ask for levels by index.
        ASSERT_EQ(static_cast<uint64_t>(c.levels), texture.mipmapLevelCount());
        // Each level read back with its exact pitches equals what was uploaded for it.
        size_t offset = 0;
        // Elements outside and levels inside is the order in which Levels() wrote the data, so the
        // running offset points at the matching bytes only with this nesting.
        for (int32_t e = 0; e < c.elements; ++e)
            for (int32_t k = 0; k < c.levels; ++k)
            {
                // Depth shrinks along with width and height for the 3D case: 4, 2 and 1 slices
                // over its three levels. In the other cases it stays 1.
                const uint64_t w = std::max(1, c.width >> k), h = std::max(1, c.height >> k),
                               d = std::max(1, depth >> k);
                std::vector<uint8_t> level(w * h * d * 4);
                // A 3D level is read as one region covering its full depth at slice 0; faces and
                // array layers are read one at a time through the slice argument.
                ASSERT_TRUE(texture.getBytes(level.data(), w * 4, w * h * 4, mtl::MTLRegion{{0, 0, 0}, {w, h, d}},
                                             static_cast<uint64_t>(k), static_cast<uint64_t>(e)));
                EXPECT_EQ(0, std::memcmp(level.data(), data.data() + offset, level.size())) << "element " << e << " level " << k;
                offset += level.size();
            }
        // Data one byte short of the levels is refused before anything past it is read.
        LogCapture capture;
        // The refused uploads below share this id, which is possible because a refusal must leave
        // it without a record.
        const TextureID shortID = device->CreateTextureID();
        // An 8 x 4 level needs 128 bytes and 127 are announced. The smallest vector in the table,
        // that of the mip-mapped array, has 132 bytes, so it is the announced size that must cause
        // the refusal, not the memory behind it.
        device->UploadTexture2D(shortID, data.data(), 8 * 4 * 4 - 1, 4, 8, 4, 1, 0);
        EXPECT_TRUE(capture.Contains("Metal: texture upload refused: the data is shorter than its levels"));
        EXPECT_EQ(nullptr, device->FindTexture(shortID));
        // A size from a damaged file is refused before a texture of that size is made.
        capture.Clear();
        // The size would be 2^62 bytes, a product that wraps to 0 in 32 bits. The data is far too
        // short as well, yet the message looked for is the one about the device's limit.
        device->UploadTexture2D(shortID, data.data(), data.size(), 4, 1 << 30, 1 << 30, 1, 0);
        EXPECT_TRUE(capture.Contains("Metal: texture upload refused: larger than the device's textures"));
        EXPECT_EQ(nullptr, device->FindTexture(shortID));
        // Without data (a texture filled later): only sizes the device's textures allow.
        capture.Clear();
        // With null data there is no length to compare, so the limit on the sides is what must
        // stop this one. One side over the limit is enough.
        device->UploadTexture2D(shortID, nullptr, 0, 4, 1 << 30, 4, 1, 0);
        EXPECT_TRUE(capture.Contains("Metal: texture upload refused: larger than the device's textures"));
        EXPECT_EQ(nullptr, device->FindTexture(shortID));
        // The id never received a texture; deleting it must work all the same.
        device->DeleteTexture(shortID);
        device->DeleteTexture(id);
    }
}

// The expected texels come from calling the decoder directly, so this checks that the upload goes
// through the same decoding and stores plain RGBA8, not that the decoder itself is correct.
TEST_F(TextureTest, APvrtcTextureIsDecodedOnUpload)
{
    // Two by two blocks of 4-bit PVRTC: 8 x 8 texels.
    std::vector<uint8_t> blocks(32);
    // The bytes only need to vary from block to block: they begin 11, 48, 85 and wrap at 256, the
    // eighth being 270 - 256 = 14.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> expected(8 * 8 * 4);
    // Four blocks of 8 bytes cover 4 x 4 texels each, giving 64 texels and 256 bytes once decoded.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, blocks.data(), blocks.size(), 8, 8, expected.data()));
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, blocks.data(), blocks.size(), kTexFormatPVRTC_RGBA4, 8, 8, 1, 0);
    mtl::MTLTexture& texture = *device->FindTexture(id)->texture;
    EXPECT_EQ(mtl::MTLPixelFormatRGBA8Unorm, texture.pixelFormat());
    std::vector<uint8_t> pixels(8 * 8 * 4);
    // The row pitch is that of the decoded texture, 8 texels of 4 bytes. The image pitch of 0 goes
    // with a region of a single 2D slice.
    ASSERT_TRUE(texture.getBytes(pixels.data(), 8 * 4, 0, mtl::MTLRegionMake2D(0, 0, 8, 8), 0, 0));
    EXPECT_EQ(expected, pixels);
    device->DeleteTexture(id);
}

TEST_F(TextureTest, CopiesBetweenRgbaAndBgraKeepTheChannels)
{
    // Red and blue differ in each pixel, so a copy that moved the bytes without regard to the
    // channel order would show up.
    const uint8_t rgba[4 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    // The same four colours in BGRA order: the first pixel 10, 20, 30, 255 becomes 30, 20, 10,
    // 255.
    uint8_t bgra[4 * 4];
    for (int32_t i = 0; i < 4; ++i)
    {
        bgra[i * 4 + 0] = rgba[i * 4 + 2];
        bgra[i * 4 + 1] = rgba[i * 4 + 1];
        bgra[i * 4 + 2] = rgba[i * 4 + 0];
        bgra[i * 4 + 3] = rgba[i * 4 + 3];
    }
    struct Case
    {
        const char* name;
        int32_t sourceFormat, destinationFormat;
        const uint8_t* sourceData;
        // The defaults let the linear cases leave the flags out of their table rows.
        uint32_t sourceFlags = 0, destinationFlags = 0;
    };
    // sRGB textures copy their texels as stored, neither decoded nor encoded.
    const Case cases[] = {
        {"RGBA8 into BGRA8", kTexFormatRGBA32, kTexFormatBGRA32, rgba},
        {"BGRA8 into RGBA8", kTexFormatBGRA32, kTexFormatRGBA32, bgra},
        {"RGBA8 into RGBA8", kTexFormatRGBA32, kTexFormatRGBA32, rgba},
        {"sRGB RGBA8 into BGRA8", kTexFormatRGBA32, kTexFormatBGRA32, rgba, kUploadTextureSRGB, 0},
        {"RGBA8 into sRGB RGBA8", kTexFormatRGBA32, kTexFormatRGBA32, rgba, 0, kUploadTextureSRGB},
        {"sRGB BGRA8 into sRGB RGBA8", kTexFormatBGRA32, kTexFormatRGBA32, bgra, kUploadTextureSRGB, kUploadTextureSRGB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID source = device->CreateTextureID();
        const TextureID destination = device->CreateTextureID();
        device->UploadTexture2D(source, c.sourceData, 16, c.sourceFormat, 2, 2, 1, c.sourceFlags);
        // The destination is made without data, so whatever is read from it later can only be
        // taken for the right colours if the copy ran.
        device->UploadTexture2D(destination, nullptr, 0, c.destinationFormat, 2, 2, 1, c.destinationFlags);
        device->CopyTexture(source, destination);
        device->SubmitCommandBuffer(false);   // the kit runs the copy at commit
        device->EnsureCommandBuffer();
        for (int32_t i = 0; i < 4; ++i)
        {
            uint8_t pixel[4];
            // Pixel i lies at column i % 2 and row i / 2, so pixel 3 is read at 1, 1. The
            // comparison is with the RGBA bytes even when the destination is BGRA, since the
            // helper delivers channels in RGBA order.
            ReadRGBA8(*device->FindTexture(destination)->texture, static_cast<uint64_t>(i % 2),
                      static_cast<uint64_t>(i / 2), pixel);
            EXPECT_EQ(0, std::memcmp(pixel, rgba + i * 4, 4)) << "pixel " << i;
        }
        device->DeleteTexture(source);
        device->DeleteTexture(destination);
    }
}

// The upload flags' sRGB bit gives the sRGB pixel format where the kit has one (RGBA8, BGRA8 and
// compressed formats decoded to RGBA8), never for a 3D texture; the texels are stored as given.
TEST_F(TextureTest, SRGBUploadsTakeTheSRGBPixelFormats)
{
    // Six elements of 2 x 2 x 2 texels make 192 bytes, more than any case needs: the cube and the
    // one-cube array take 96, the half-float 2D texture 32. No case can therefore fail for want of
    // data.
    const std::vector<uint8_t> data = Levels(6, 2, 2, 2, 1);
    struct Case
    {
        const char* name;
        int32_t dimension, format;
        uint32_t flags;
        mtl::MTLPixelFormat expected;
    };
    // The first two rows differ in the sRGB bit alone; both carry bit 0 as well, so the format
    // choice must look at the one bit and not at the whole flags value.
    const Case cases[] = {
        {"2D RGBA8", 2, kTexFormatRGBA32, kUploadTextureSRGB | 1u, mtl::MTLPixelFormatRGBA8Unorm_sRGB},
        {"2D RGBA8, linear", 2, kTexFormatRGBA32, 1u, mtl::MTLPixelFormatRGBA8Unorm},
        {"2D BGRA8", 2, kTexFormatBGRA32, kUploadTextureSRGB, mtl::MTLPixelFormatBGRA8Unorm_sRGB},
        {"2D RGB24, converted", 2, kTexFormatRGB24, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA8Unorm_sRGB},
        {"2D RGBAHalf keeps its format", 2, kTexFormatRGBAHalf, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA16Float},
        {"cube", 4, kTexFormatRGBA32, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA8Unorm_sRGB},
        {"2D array", 5, kTexFormatRGBA32, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA8Unorm_sRGB},
        {"cube array", 6, kTexFormatRGBA32, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA8Unorm_sRGB},
        {"3D always linear", 3, kTexFormatRGBA32, kUploadTextureSRGB, mtl::MTLPixelFormatRGBA8Unorm},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID id = device->CreateTextureID();
        switch (c.dimension)
        {
            case 2: device->UploadTexture2D(id, data.data(), data.size(), c.format, 2, 2, 1, c.flags); break;
            case 3: device->UploadTexture3D(id, data.data(), data.size(), c.format, 2, 2, 2, 1, c.flags); break;
            case 4: device->UploadTextureCube(id, data.data(), data.size(), c.format, 2, 1, c.flags); break;
            case 5: device->UploadTexture2DArray(id, data.data(), data.size(), c.format, 2, 2, 2, 1, c.flags); break;
            default: device->UploadTextureCubeArray(id, data.data(), data.size(), c.format, 2, 1, 1, c.flags); break;
        }
        const MetalTextureRecord* record = device->FindTexture(id);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->texture, nullptr);
        EXPECT_EQ(record->texture->pixelFormat(), c.expected);
        // Only here do the uploaded bytes stand in RGBA order with four bytes to a texel, so only
        // here can they be compared directly with the generator.
        if (c.format == kTexFormatRGBA32)
        {
            uint8_t pixel[4];
            // Texel 1, 1 of the first slice should read 21, 24, 27, 30: 7 for x, 13 for y, 1, and
            // 3 more per channel. A conversion between sRGB and linear on the way in would change
            // these values.
            ReadRGBA8(*record->texture, 1, 1, pixel);
            for (int32_t channel = 0; channel < 4; ++channel)
                EXPECT_EQ(pixel[channel], TexelByte(0, 0, 1, 1, channel)) << "stored as given";
        }
        device->DeleteTexture(id);
    }
}

// Read-backs wait for the GPU: the timeline completes on its own.
class ReadbackTest : public MetalDeviceTest
{
protected:
    bool ManualCompletion() const override { return false; }
};

// The engine counts rows from the bottom and Metal from the top. Marking the top row in a colour
// of its own shows both which rows are picked and in what order they come out.
TEST_F(ReadbackTest, ReadBacksComeOutInTheEngineRowOrder)
{
    device->BeginFrame();
    // The back buffer's top row (Metal's row 0) red, every other row blue.
    mtl::MTLTexture& backBuffer = *static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture;
    const uint64_t width = backBuffer.width(), height = backBuffer.height();
    // The back buffer may store blue first, so the fill below has to place red and blue according
    // to its real format.
    const bool bgra = mtl::MTLGetPixelFormatInfo(backBuffer.pixelFormat()).swapRedBlue;
    std::vector<uint8_t> pixels(width * height * 4);
    for (uint64_t y = 0; y < height; ++y)
        for (uint64_t x = 0; x < width; ++x)
        {
            const uint8_t red = y == 0 ? 255 : 0, blue = y == 0 ? 0 : 255;
            // Green holds the column number, which lets the expected bytes show that the read
            // started at x 1 and not at 0.
            uint8_t* p = &pixels[(y * width + x) * 4];
            p[0] = bgra ? blue : red;
            p[1] = static_cast<uint8_t>(x);
            p[2] = bgra ? red : blue;
            p[3] = 255;
        }
    ASSERT_TRUE(backBuffer.replaceRegion(mtl::MTLRegionMake2D(0, 0, width, height), 0, 0, pixels.data(), width * 4, 0));
    // The two top rows, measured from the bottom: the screenshot's first row is the lower one.
    std::vector<uint8_t> shot(3 * 2 * 4);
    // Counted from the bottom, rows height - 2 and height - 1 are Metal's rows 1 and 0. The blue
    // row 1 therefore fills the first 12 bytes and the red row 0 the next 12, with green 1, 2, 3
    // in each.
    ASSERT_TRUE(device->CaptureScreenshot(1, static_cast<int32_t>(height) - 2, 3, 2, shot.data()));
    const std::vector<uint8_t> expected = {0, 1, 255, 255, 0, 2, 255, 255, 0, 3, 255, 255,
                                           255, 1, 0, 255, 255, 2, 0, 255, 255, 3, 0, 255};
    EXPECT_EQ(expected, shot);
    // An image read-back of the active target, in the image's own format, at its position.
    std::vector<uint8_t> imagePixels(4 * 2 * 4, 0);
    // The image is one pixel wider than the rectangle, with 16 bytes to a row, so the read-back
    // must follow the image's pitch and cannot write its rows tightly packed.
    ImageReference image{kTexFormatRGBA32, 4, 2, 16, imagePixels.data()};
    // The last two arguments place the rectangle at x 1, y 0 of the image. Its rows then begin at
    // bytes 4 and 20, where the comparisons below look for the two rows of the screenshot.
    ASSERT_TRUE(device->ReadbackImage(image, 1, static_cast<int32_t>(height) - 2, 3, 2, 1, 0));
    EXPECT_EQ(0, std::memcmp(imagePixels.data() + 4, shot.data(), 12));
    EXPECT_EQ(0, std::memcmp(imagePixels.data() + 16 + 4, shot.data() + 12, 12));
    // Outside the surface: refused.
    LogCapture capture;
    // One column too many is enough. The buffer has room for six pixels only, so the refusal has
    // to come before anything is written.
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, static_cast<int32_t>(width) + 1, 1, shot.data()));
    EXPECT_TRUE(capture.Contains("Metal: a read-back rectangle lies outside its surface"));
}
// Both cases must give the same colours, whether the grab can copy bytes or has to convert them.
TEST_F(ReadbackTest, GrabsCopyTheRectangleWhateverTheDestinationFormat)
{
    device->BeginFrame();
    mtl::MTLTexture& backBuffer = *static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture;
    const uint64_t width = backBuffer.width(), height = backBuffer.height();
    std::vector<uint8_t> pixels(width * height * 4);
    // Bytes within a pixel rise by 7 and neighbouring pixels differ by 29: pixel 0 is 0, 7, 14, 21
    // and pixel 1 starts at 29. A grab shifted by one pixel is thus noticed.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + i / 4);
    ASSERT_TRUE(backBuffer.replaceRegion(mtl::MTLRegionMake2D(0, 0, width, height), 0, 0, pixels.data(), width * 4, 0));
    struct Case
    {
        const char* name;
        int32_t renderTextureFormat;   // 0 BGRA8 as the back buffer: a blit copy; 7 RGBA8: converted
    };
    for (const Case& c : {Case{"same format", 0}, Case{"another format", 7}})
    {
        SCOPED_TRACE(c.name);
        // The target is larger than the grabbed rectangle, which must land at its origin.
        RenderSurfaceHandle grab = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, 2,
                                                                    c.renderTextureFormat, 0, 0);
        ASSERT_NE(nullptr, grab);
        // Two by two pixels at x 1, measured from the bottom at height - 3: Metal rows 1 and 2.
        device->GrabIntoRenderTexture(grab, nullptr, 1, static_cast<int32_t>(height) - 3, 2, 2);
        device->SubmitCommandBuffer(true);
        device->EnsureCommandBuffer();
        mtl::MTLTexture& texture = *static_cast<RenderSurfaceMetal*>(grab)->texture;
        for (uint64_t y = 0; y < 2; ++y)
            for (uint64_t x = 0; x < 2; ++x)
            {
                uint8_t got[4], expected[4];
                // Both sides are read through the helper that returns RGBA order, so the
                // comparison holds for either destination format. Destination row 0 must match
                // Metal row 1: the grab keeps the rows in Metal's order.
                ReadRGBA8(texture, x, y, got);
                ReadRGBA8(backBuffer, x + 1, y + 1, expected);
                EXPECT_EQ(0, std::memcmp(got, expected, 4)) << x << "," << y;
            }
        device->DestroyRenderSurface(grab);
    }
}
}  // namespace

namespace
{
// Formats without a kit pixel format go in as RGBA8 converted by the image area (16-bit red as
// 32-bit float); a format nothing converts is still refused.
TEST_F(TextureTest, FormatsTheKitLacksArriveConvertedToRgba8)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> texels;     // three texels as stored
        std::vector<uint8_t> expected;   // as RGBA8
    };
    // The 16-bit texels are stored low byte first: 0x00, 0xF8 is 0xF800, full red; 0x07E0 is full
    // green and 0x001F full blue. The empty list in the second row asks for the expected bytes to
    // be computed below.
    const Case cases[] = {
        {kTexFormatRGB565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
        {kTexFormatAlpha8, {0x00, 0x80, 0xFF}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> expected = c.expected;
        if (expected.empty())
        {
            // What the image area's own conversion gives.
            expected.resize(12);
            ImageRowConverter rows(c.format, kTexFormatRGBA32);
            ASSERT_TRUE(rows.IsValid());
            rows.Convert(expected.data(), c.texels.data(), 3);
        }
        const TextureID id = device->CreateTextureID();
        device->UploadTexture2D(id, c.texels.data(), c.texels.size(), c.format, 3, 1, 1, 0);
        ASSERT_NE(nullptr, device->FindTexture(id));
        mtl::MTLTexture& texture = *device->FindTexture(id)->texture;
        EXPECT_EQ(mtl::MTLPixelFormatRGBA8Unorm, texture.pixelFormat());
        std::vector<uint8_t> pixels(12);
        ASSERT_TRUE(texture.getBytes(pixels.data(), 12, 0, mtl::MTLRegionMake2D(0, 0, 3, 1), 0, 0));
        EXPECT_EQ(expected, pixels);
        device->DeleteTexture(id);
    }
    // 16-bit red, which the image area converts to nothing, goes in as 32-bit float.
    {
        // The integers stand for value / 65535, so the ends must come out as exactly 0 and 1,
        // while the middle one, about 0.500008, is compared with a rounding tolerance.
        const uint16_t reds[3] = {0, 32768, 65535};
        const TextureID id = device->CreateTextureID();
        device->UploadTexture2D(id, reinterpret_cast<const uint8_t*>(reds), sizeof(reds), kTexFormatR16, 3, 1, 1, 0);
        ASSERT_NE(nullptr, device->FindTexture(id));
        mtl::MTLTexture& texture = *device->FindTexture(id)->texture;
        EXPECT_EQ(mtl::MTLPixelFormatR32Float, texture.pixelFormat());
        float values[3] = {};
        ASSERT_TRUE(texture.getBytes(values, sizeof(values), 0, mtl::MTLRegionMake2D(0, 0, 3, 1), 0, 0));
        EXPECT_EQ(0.0f, values[0]);
        EXPECT_FLOAT_EQ(32768.0f / 65535.0f, values[1]);
        EXPECT_EQ(1.0f, values[2]);
        device->DeleteTexture(id);
    }
    // Shared-exponent colour goes in as half floats: exponent 16 scales the mantissas by 1/256.
    {
        // Red has the lowest nine bits, then green, blue and the exponent. The scale is 2^(16 - 15
        // - 9) = 1/256, so mantissas 256, 128 and 0 give 1.0, 0.5 and 0.0; alpha, which the format
        // lacks, must be filled with 1.
        const uint32_t packed = (16u << 27) | (0u << 18) | (128u << 9) | 256u;
        const TextureID id = device->CreateTextureID();
        device->UploadTexture2D(id, reinterpret_cast<const uint8_t*>(&packed), 4, kTexFormatRGB9e5Float, 1, 1, 1, 0);
        ASSERT_NE(nullptr, device->FindTexture(id));
        mtl::MTLTexture& texture = *device->FindTexture(id)->texture;
        EXPECT_EQ(mtl::MTLPixelFormatRGBA16Float, texture.pixelFormat());
        uint16_t halves[4] = {};
        ASSERT_TRUE(texture.getBytes(halves, sizeof(halves), 0, mtl::MTLRegionMake2D(0, 0, 1, 1), 0, 0));
        const float expected[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(expected[c], mtl::MTLHalfToFloat(halves[c])) << c;
        device->DeleteTexture(id);
    }
    // A rectangle of a converted format (the dynamic font's alpha-only glyphs) is converted the
    // same way into its texture.
    {
        const uint8_t alpha[4] = {0x10, 0x20, 0x30, 0x40};
        const TextureID id = device->CreateTextureID();
        device->UploadTexture2D(id, alpha, sizeof(alpha), kTexFormatAlpha8, 2, 2, 1, 0);
        ASSERT_NE(nullptr, device->FindTexture(id));
        const uint8_t glyph[1] = {0xC0};
        // The rectangle is the single texel at 1, 1, the last of the four.
        device->UploadTextureSubData2D(id, glyph, 0, RectInt{1, 1, 1, 1}, kTexFormatAlpha8);
        std::vector<uint8_t> expected(16), pixels(16);
        const uint8_t after[4] = {0x10, 0x20, 0x30, 0xC0};
        // Converting the whole expected image also shows that the three texels outside the
        // rectangle kept their values.
        ImageRowConverter(kTexFormatAlpha8, kTexFormatRGBA32).Convert(expected.data(), after, 4);
        ASSERT_TRUE(device->FindTexture(id)->texture->getBytes(pixels.data(), 8, 0, mtl::MTLRegionMake2D(0, 0, 2, 2), 0, 0));
        EXPECT_EQ(expected, pixels);
        device->DeleteTexture(id);
    }
    LogCapture log;
    const TextureID id = device->CreateTextureID();
    const uint8_t bytes[16] = {};
    // Sixteen bytes are plenty for one texel, so neither the size nor the data length gives a
    // reason to refuse; only the format does.
    device->UploadTexture2D(id, bytes, sizeof(bytes), 200, 1, 1, 1, 0);
    EXPECT_EQ(nullptr, device->FindTexture(id));
    EXPECT_TRUE(log.Contains("Metal: texture upload refused: unsupported format or empty size"));
}
}  // namespace

namespace
{
// A region copy between formats goes through a view of the destination in the source's format:
// the texel bytes arrive as they are; formats of different texel sizes are refused.
TEST_F(TextureTest, RegionCopiesBetweenFormatsGoThroughAViewOfTheDestination)
{
    const uint8_t rgba[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const TextureID source = device->CreateTextureID();
    device->UploadTexture2D(source, rgba, sizeof(rgba), kTexFormatRGBA32, 2, 2, 1, 0);
    struct Case
    {
        int32_t destinationFormat;
        bool copied;
    };
    // A 32-bit float texel has 4 bytes like RGBA8, while four half floats take 8, so only the
    // first pair can share a view.
    const Case cases[] = {{kTexFormatRFloat, true}, {kTexFormatRGBAHalf, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destinationFormat);
        const TextureID destination = device->CreateTextureID();
        device->UploadTexture2D(destination, nullptr, 0, c.destinationFormat, 4, 4, 1, 0);
        mtl::MTLTexture& target = *device->FindTexture(destination)->texture;
        const uint64_t texel = mtl::MTLGetPixelFormatInfo(target.pixelFormat()).bytesPerPixel;
        // The destination starts as known zeros, so that texels outside the copied rectangle can
        // be checked too.
        const std::vector<uint8_t> before(4 * 4 * texel, 0);
        ASSERT_TRUE(target.replaceRegion(mtl::MTLRegionMake2D(0, 0, 4, 4), 0, 0, before.data(), 4 * texel, 0));
        LogCapture log;
        device->CopyTextureRegionEx(source, 0, 0, RectInt{0, 0, 2, 2}, destination, 0, 0, 1, 2);
        device->SubmitCommandBuffer(false);   // the kit runs the copy at commit
        device->EnsureCommandBuffer();
        std::vector<uint8_t> after(before.size());
        ASSERT_TRUE(target.getBytes(after.data(), 4 * texel, 0, mtl::MTLRegionMake2D(0, 0, 4, 4), 0, 0));
        std::vector<uint8_t> expected = before;
        // The 2 x 2 block goes to x 1, y 2 of a 4 x 4 texture. Its rows start at texels 9 and 13,
        // bytes 36 and 52, and are 8 bytes long.
        if (c.copied)
            for (int32_t row = 0; row < 2; ++row)
                std::memcpy(expected.data() + ((2 + row) * 4 + 1) * texel, rgba + row * 8, 8);
        EXPECT_EQ(expected, after);
        // The message must appear when the copy is refused and be absent when it succeeds.
        EXPECT_EQ(!c.copied, log.Contains("Metal: a texture copy between formats of different texel sizes was refused"));
        device->DeleteTexture(destination);
    }
    device->DeleteTexture(source);
}
}  // namespace

namespace
{
// The platform layer's textures and surfaces: a kit texture registered under a new id, and the
// records of surfaces around it, with or without texture storage.
TEST_F(TextureTest, ExternalTexturesAndSurfacesDescribeWhatThePlatformMade)
{
    // The texture is made directly with the kit, as the platform layer would do it, and not
    // through an upload.
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = mtl::MTLPixelFormatBGRA8Unorm;
    descriptor.width = 8;
    descriptor.height = 4;
    mtl::MTLTexture* made = device->GetMetalDevice()->newTextureWithDescriptor(&descriptor);
    ASSERT_NE(nullptr, made);
    // An id of 0 asks for a new one. The record must point at the very texture given, not at a
    // copy.
    const TextureID id = device->RegisterExternalTexture(0, made);
    EXPECT_NE(0u, id);
    ASSERT_NE(nullptr, device->FindTexture(id));
    EXPECT_EQ(made, device->FindTexture(id)->texture);
    EXPECT_EQ(id, device->RegisterExternalTexture(id, made));   // a given id is kept
    struct Case
    {
        uint32_t flags;
        int32_t samples, expectedSamples;
        bool storage;
    };
    // Sample counts are brought into range: 0 becomes 1 and 9 becomes 4. With flag 0x40 the
    // surface has no texture storage, so its texture id is 0, its texture null and its sample
    // count 1 although 4 were asked for.
    const Case cases[] = {{0, 0, 1, true}, {0, 9, 4, true}, {0x40, 4, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.samples);
        GfxDeviceMetal::ExternalSurfaceDesc desc;
        desc.width = 8;
        desc.height = 4;
        desc.samples = c.samples;
        desc.backBuffer = true;
        RenderSurfaceMetal* surface = device->DescribeExternalSurface(nullptr, true, id, c.flags, desc);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(8, surface->width);
        EXPECT_EQ(4, surface->height);
        EXPECT_EQ(2, surface->dimension);   // 2D
        EXPECT_EQ(1, surface->colorSurface);
        EXPECT_EQ(1, surface->backBuffer);
        EXPECT_EQ(c.flags, surface->flags);
        EXPECT_EQ(c.expectedSamples, surface->samples);
        EXPECT_EQ(c.storage ? id : 0u, surface->textureID);
        EXPECT_EQ(c.storage ? made : nullptr, surface->texture);
        // Freeing the surface record must leave the registered texture alone, since the next case
        // describes a surface around the same id.
        device->DeallocRenderSurface(surface);
    }
    device->DeleteTexture(id);
    // Creating the texture gave this test a reference of its own, which it gives up last, after
    // the device has dropped the id.
    mtl::MTLRelease(made);
}
}  // namespace
