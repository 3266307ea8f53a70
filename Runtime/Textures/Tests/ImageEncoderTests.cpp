// Texture2D::EncodeTo's JPG and EXR kinds: JPEG bytes that libjpeg-turbo's own decoder reads back
// to the texels within the loss of the quality, EXR bytes that tinyexr's own loader reads back
// (half or float channels, each compression), rows upright in both files.
#include <jpeglib.h>
#include <tinyexr.h>

#include <cmath>
#include <cstdlib>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Encodes a computed gradient with Texture2D::EncodeTo, reads the bytes back through libjpeg-turbo
// or tinyexr and measures the largest error against the formula. Expected serves both as the
// source that MakeGradient writes and as the reference, so no copy of the picture is kept, but a
// test must pass the same width, height and range to both. Stored rows run bottom up and file rows
// top down, so the comparisons ask Expected for height - 1 - y. Each test judges only the worst
// channel of an image, so a failure gives the size of the error and not its place.
class ImageEncoderTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the format flags set here are the last word before a
        // test creates float textures.
        TextureTest::SetUp();
        for (const int32_t format : {kTexFormatRGBAHalf, kTexFormatRGBAFloat, kTexFormatRGBFloat})
            GetGraphicsCaps().supportsTextureFormat[format] = true;
    }
    // A smooth image of the format: texel (x, y) = (x / w, y / h, (x + y) / (w + h), 1 - x / w),
    // scaled by range (HDR formats carry values above 1).
    Texture2D* MakeGradient(int32_t width, int32_t height, int32_t format, float range)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, -1, 0));
        const PixelBufferView view = texture->GetCPUData()->GetImage(0, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                SetImagePixel(view, x, y, true, Expected(x, y, width, height, range));
        return texture;
    }
    static ColorRGBAf Expected(int32_t x, int32_t y, int32_t width, int32_t height, float range)
    {
        // Range scales the colour but not alpha, which stays within 0 to 1. With range 6 in a 9 x
        // 5 image, texel (8, 4) is about (5.33, 4.8, 5.14, 0.11). Range is a float and comes
        // first, so no division is done in integers.
        return ColorRGBAf(range * x / width, range * y / height, range * (x + y) / (width + height),
                          1.0f - static_cast<float>(x) / width);
    }
};

// libjpeg-turbo's own decode: RGB rows, top first.
std::vector<uint8_t> DecodeJpegWithLibrary(const dynamic_array<uint8_t>& file, int32_t& width, int32_t& height)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // This error manager exits the process on a fatal error, so a broken file would end the whole
    // run instead of failing one test.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, which fills in the default, and before the start, which puts
    // it to use.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int32_t>(info.output_width);
    height = static_cast<int32_t>(info.output_height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

TEST_F(ImageEncoderTest, JpgDecodesWithTheLibraryToTheTexelsWithinTheQualitysLoss)
{
    struct Case
    {
        int32_t format;
        int32_t quality;
        int32_t tolerance;   // per channel, of 255
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 95, 8},
        {kTexFormatRGB24, 95, 8},
        {kTexFormatARGB32, 95, 8},
        {kTexFormatRGBAFloat, 95, 8},
        {kTexFormatRGBA32, 20, 24},
    };
    const int32_t width = 40, height = 24;
    // Every quality 95 case overwrites bestSize, so the final comparison sets the RGBAFloat file,
    // the last of them, against the quality 20 file.
    size_t bestSize = 0, worstSize = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " quality " << c.quality);
        Texture2D* texture = MakeGradient(width, height, c.format, 1.0f);
        dynamic_array<uint8_t> jpg(MemLabel::TempAlloc);
        LogCapture log;
        ASSERT_TRUE(texture->EncodeTo(jpg, Texture2D::kEncodeJPG, c.quality));
        // A successful encode must not log anything.
        EXPECT_EQ(0u, log.Count());
        (c.quality == 95 ? bestSize : worstSize) = jpg.size();
        int32_t decodedWidth = 0, decodedHeight = 0;
        const std::vector<uint8_t> rgb = DecodeJpegWithLibrary(jpg, decodedWidth, decodedHeight);
        ASSERT_EQ(width, decodedWidth);
        ASSERT_EQ(height, decodedHeight);
        int32_t worst = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // The file's first row is the texture's last.
                const ColorRGBAf expected = Expected(x, height - 1 - y, width, height, 1.0f);
                const uint8_t* texel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                const float channels[3] = {expected.r, expected.g, expected.b};
                // The reference is rounded to 8 bits first: red at x = 20 of 40 is 0.5, so 127.5,
                // which lround takes to 128.
                for (int32_t i = 0; i < 3; ++i)
                    worst = std::max(worst, std::abs(texel[i] - static_cast<int32_t>(std::lround(channels[i] * 255))));
            }
        EXPECT_LE(worst, c.tolerance);
    }
    EXPECT_LT(worstSize, bestSize);
}

TEST_F(ImageEncoderTest, ExrRoundTripsThroughTheLibrarysLoader)
{
    struct Case
    {
        const char* what;
        int32_t format;
        int32_t flags;
        float tolerance;   // relative
    };
    // A half keeps 11 significant bits, so rounding costs at most about 0.0005 relative and 1e-3
    // leaves room. The 32-bit cases allow no error at all, as neither the channels nor their
    // compression may lose a bit.
    const Case cases[] = {
        {"RGBA float as half, uncompressed", kTexFormatRGBAFloat, 0, 1e-3f},
        {"RGBA float as float, zip", kTexFormatRGBAFloat, kEncodeEXRFloat32 | kEncodeEXRZip, 0.0f},
        {"RGBA half, piz", kTexFormatRGBAHalf, kEncodeEXRPiz, 1e-3f},
        {"RGB float (no alpha), rle", kTexFormatRGBFloat, kEncodeEXRFloat32 | kEncodeEXRRle, 0.0f},
    };
    const int32_t width = 9, height = 5;
    const float range = 6.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = MakeGradient(width, height, c.format, range);
        dynamic_array<uint8_t> exr(MemLabel::TempAlloc);
        ASSERT_TRUE(texture->EncodeTo(exr, Texture2D::kEncodeEXR, c.flags));
        float* rgba = nullptr;
        int loadedWidth = 0, loadedHeight = 0;
        const char* error = nullptr;
        ASSERT_EQ(TINYEXR_SUCCESS, LoadEXRFromMemory(&rgba, &loadedWidth, &loadedHeight, exr.data(), exr.size(), &error))
            << (error != nullptr ? error : "");
        ASSERT_EQ(width, loadedWidth);
        ASSERT_EQ(height, loadedHeight);
        // RGB float has no alpha to store, and the loader is expected to fill in 1.
        const bool alpha = HasAlphaTextureFormat(c.format);
        float worst = 0.0f;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const ColorRGBAf expected = Expected(x, height - 1 - y, width, height, range);
                const float wanted[4] = {expected.r, expected.g, expected.b, alpha ? expected.a : 1.0f};
                const float* got = rgba + (static_cast<size_t>(y) * width + x) * 4;
                // The error is relative above 1 and absolute below, which avoids dividing by
                // values near 0. Near 5.33 a half is off by at most 0.002, which counts as about
                // 0.0004.
                for (int32_t i = 0; i < 4; ++i)
                    worst = std::max(worst, std::fabs(got[i] - wanted[i]) / std::max(1.0f, std::fabs(wanted[i])));
            }
        // tinyexr allocates the pixels with malloc and leaves them to the caller.
        std::free(rgba);
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(ImageEncoderTest, AnUnknownKindFailsAsAnEncoderFailure)
{
    Texture2D* texture = MakeGradient(4, 4, kTexFormatRGBA32, 1.0f);
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    LogCapture log;
    // Kind 3 must be refused with false and one message. Its text names JPG although that kind
    // wasn't asked for, and the test pins the wording exactly.
    EXPECT_FALSE(texture->EncodeTo(out, 3, 0));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Failed to encode to JPG", log.Messages()[0].message);
    EXPECT_EQ(0, log.Messages()[0].instanceID);
}
}  // namespace
