// Texture2D's pixel access and encoding: rectangles in and out of levels and images, the refusals
// and their messages, private copies before writes, and PNG bytes that decode to the texels.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// The tests call the pixel methods on small textures from the fixture, whose MakeRGBA fills each
// texel with its own position and level, so a wrong offset shows in the values. Successful calls
// are checked by reading the texels back, refused ones by the return value where there is one and
// by the text a LogCapture collects. ReadPixels needs a device that answers, so its test swaps in
// a ReadbackDevice and puts the fixture's device back before finishing. Tests of shared data
// retain the texture's data first and release it after the writes.
class Texture2DPixelsTest : public TextureTest
{
};

TEST_F(Texture2DPixelsTest, RectanglesRoundTripThroughLevels)
{
    Texture2D* texture = MakeRGBA(16, 8, true);
    // Mip 2 of a 16x8 texture is 4x2, so the 2x1 rectangle and the row above it still fit in the
    // smallest level tried.
    for (const int32_t mip : {0, 1, 2})
    {
        SCOPED_TRACE(mip);
        std::vector<ColorRGBAf> colors(2 * 2);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = ColorRGBAf(i / 4.0f, 1.0f, 0.0f, 1.0f);
        // The count passed is 2, the size of the rectangle, so the last two colours stay unused.
        // Red 1 / 4 is stored as 0.25 * 255 = 63.75, rounded to 64.
        texture->SetPixels(0, 0, 2, 1, 2, colors.data(), mip, 0);
        std::vector<ColorRGBA32> back(2);
        ASSERT_TRUE(texture->GetPixels32Rect(0, 0, 2, 1, mip, back.data(), 0));
        EXPECT_EQ(back[0].r, 0);
        EXPECT_EQ(back[1].r, 64);
        EXPECT_EQ(back[1].g, 255);
        // The texel beside the rectangle keeps the fixture's value (x, y, level).
        std::vector<ColorRGBA32> beside(1);
        ASSERT_TRUE(texture->GetPixels32Rect(0, 1, 1, 1, mip, beside.data(), 0));
        EXPECT_EQ(beside[0].g, 1);
        EXPECT_EQ(beside[0].b, mip);
    }
}

TEST_F(Texture2DPixelsTest, BadRequestsAreRefusedWithTheirMessages)
{
    Texture2D* texture = MakeRGBA(8, 8, false);
    std::vector<ColorRGBAf> out(4);
    struct Case
    {
        const char* name;
        int32_t x, y, width, height, mip, image;
        const char* message;
    };
    // The texture has one level and one image, so index 1 is already invalid for both. The
    // rectangle at 7 with size 2 ends at 9, past 8. In the overflow cases the position plus the
    // size exceeds INT32_MAX; a 32-bit sum would wrap to a negative number and pass a plain
    // comparison with the texture's size.
    const Case cases[] = {
        {"mip", 0, 0, 1, 1, 1, 0, "Invalid mip level"},
        {"negative mip", 0, 0, 1, 1, -1, 0, "Invalid mip level"},
        {"image", 0, 0, 1, 1, 0, 1, "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"outside", 7, 7, 2, 2, 0, 0, "Texture rectangle is out of bounds"},
        {"overflowing int", INT32_MAX - 1, 0, 2, 1, 0, 0, "Texture rectangle is out of bounds"},
        {"overflowing rows", 0, INT32_MAX, 1, 2, 0, 0, "Texture rectangle is out of bounds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an earlier message from satisfying a later check.
        LogCapture log;
        EXPECT_FALSE(texture->GetPixels(c.x, c.y, c.width, c.height, c.mip, out.data(), c.image));
        EXPECT_NE(log.Console().find(c.message), std::string::npos) << log.Console();
    }
    {
        LogCapture log;
        texture->SetPixels(0, 0, 1, 1, 1, out.data(), 0, 3);
        EXPECT_TRUE(log.Contains("SetPixels called on an undefined image (valid values are 0 - 0")) << log.Console();
    }
}

TEST_F(Texture2DPixelsTest, TexturesWithoutDataAnswerPerTheirState)
{
    // Neither texture has been given any pixels; they differ in the readable flag alone, which
    // decides the message logged.
    Texture2D* readable = Make();
    Texture2D* unreadable = Make();
    unreadable->SetIsReadable(false);
    std::vector<ColorRGBAf> out(1);
    LogCapture log;
    // Width 0 does nothing, without a word, even on an unreadable texture.
    unreadable->SetPixels(0, 0, 0, 1, 0, out.data(), 0, 0);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(readable->GetPixels(0, 0, 1, 1, 0, out.data(), 0));
    EXPECT_FALSE(unreadable->GetPixels(0, 0, 1, 1, 0, out.data(), 0));
    // A bilinear read can't report failure through its result, so it answers with opaque white,
    // whose four channels add up to 4.
    const ColorRGBAf white = unreadable->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    EXPECT_TRUE(log.Contains("Texture '' has no data")) << log.Console();
    EXPECT_TRUE(log.Contains("Texture '' is not readable, the texture memory can not be accessed from scripts. You can "
                             "make the texture readable in the Texture Import Settings."));
}

TEST_F(Texture2DPixelsTest, WritersLeaveASharedCopyAlone)
{
    Texture2D* texture = MakeRGBA(4, 4, false);
    SharedTextureData* held = texture->GetCPUData();
    // The extra reference makes the data shared, so a writer has to move the texture to a copy of
    // its own before changing a texel.
    held->Retain();  // as the render thread would
    const std::vector<uint8_t> before(held->GetData(), held->GetData() + held->GetDataSize());
    const ColorRGBAf red(1, 0, 0, 1);
    texture->SetPixels(0, 0, 1, 1, 1, &red, 0, 0);
    texture->SetPixel(0, 1, 1, red);
    std::vector<ColorRGBA32> all(16, ColorRGBA32(9, 9, 9, 9));
    EXPECT_TRUE(texture->SetPixels32(0, all.data(), 16));
    // The texture now points at different data, while the held block must still equal the bytes
    // saved before the writes.
    EXPECT_NE(texture->GetCPUData(), held);
    EXPECT_EQ(0, memcmp(before.data(), held->GetData(), before.size()));
    held->Release();
}

TEST_F(Texture2DPixelsTest, WholeLevelsAs32BitColours)
{
    Texture2D* texture = MakeRGBA(8, 4, true);
    // Level 1 of an 8x4 texture is 4x2, 8 texels. Index 5 is x = 1, y = 1 in rows of 4, so the
    // fixture's pattern gives (1, 1, 1).
    std::vector<ColorRGBA32> level(4 * 2);
    ASSERT_TRUE(texture->GetPixels32(1, level.data(), 8));
    EXPECT_EQ(level[5].r, 1);
    EXPECT_EQ(level[5].g, 1);
    EXPECT_EQ(level[5].b, 1);
    LogCapture log;
    // Level 0 has 8 * 4 = 32 texels, so a buffer of 8 is refused.
    EXPECT_FALSE(texture->GetPixels32(0, level.data(), 8));
    EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size (8), must be at least 8 x 4"));

    // Compressed levels come out at no less than the format's minimum side.
    Texture2D* pvrtc = Make();
    ASSERT_TRUE(pvrtc->InitTexture(64, 64, 30, Texture2D::kMipmapMask, 1, -1, 0));
    // Mip 3 of 64x64 is 8x8 and mip 5 is 2x2, yet both need room for 16x16 = 256 texels. One texel
    // less is refused, so callers must size the buffer from the minimum side and not from the
    // level.
    for (const int32_t mip : {3, 5})
    {
        SCOPED_TRACE(mip);
        std::vector<ColorRGBA32> out(16 * 16);
        EXPECT_FALSE(pvrtc->GetPixels32(mip, out.data(), 16 * 16 - 1));
        EXPECT_TRUE(pvrtc->GetPixels32(mip, out.data(), 16 * 16)) << log.Console();
    }
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatDXT5), 4);
    EXPECT_EQ(GetTextureFormatMinimumSize(61), 8);
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatRGBA32), 1);
}

TEST_F(Texture2DPixelsTest, EncodeToPNGDecodesBackToTheTexels)
{
    Texture2D* texture = MakeRGBA(5, 3, false);
    dynamic_array<uint8_t> png(MemLabel::TempAlloc);
    ASSERT_TRUE(texture->EncodeToPNG(png));
    Texture2D* loaded = Make();
    ASSERT_TRUE(loaded->LoadImage(png.data(), png.size(), false));
    std::vector<ColorRGBA32> a(15), b(15);
    ASSERT_TRUE(texture->GetPixels32Rect(0, 0, 5, 3, 0, a.data(), 0));
    ASSERT_TRUE(loaded->GetPixels32Rect(0, 0, 5, 3, 0, b.data(), 0));
    // PNG is lossless, so the comparison is exact and includes alpha.
    EXPECT_EQ(0, memcmp(a.data(), b.data(), sizeof(ColorRGBA32) * 15));

    // A block-compressed target receives RGBA32 pixels.
    Texture2D* compressed = Make();
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT5, 0, 1, -1, 0));
    ASSERT_TRUE(compressed->LoadImage(png.data(), png.size(), false));
    EXPECT_EQ(compressed->GetTextureFormat(), kTexFormatRGBA32);

    LogCapture log;
    // A texture that was never initialised has no image to encode.
    EXPECT_FALSE(Make()->EncodeToPNG(png));
    EXPECT_TRUE(log.Contains("Unable to retrieve image reference"));
    // This texture is RGBA32, which is not an HDR format, so the EXR request fails although PNG
    // worked for the same texture.
    EXPECT_FALSE(texture->EncodeTo(png, Texture2D::kEncodeEXR, 0));
    EXPECT_TRUE(
        log.Contains("Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format."));
    Texture2D* dxt = Make();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1, -1, 0));
    EXPECT_FALSE(dxt->EncodeToPNG(png));
    EXPECT_TRUE(log.Contains(
        "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats."));
}
}  // namespace

namespace
{
// A device whose read-back records the request and writes texel (i, j) of the rectangle as
// (x + i, y + j, 7, 255).
class ReadbackDevice : public TextureRecordingDevice
{
public:
    // The destination is addressed with 4 bytes per texel, so the image must have a 4-byte format.
    // Values are cast to bytes, and coordinates above 255 would wrap.
    bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t destinationX, int32_t destinationY) override
    {
        requests.push_back({x, y, width, height, destinationX, destinationY});
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
            {
                uint8_t* texel = image.GetRow(destinationY + j) + (destinationX + i) * 4;
                texel[0] = static_cast<uint8_t>(x + i);
                texel[1] = static_cast<uint8_t>(y + j);
                texel[2] = 7;
                texel[3] = 255;
            }
        return true;
    }
    // One entry per call that reached the device, as {x, y, width, height, destinationX,
    // destinationY}; requests refused earlier leave no entry.
    std::vector<std::vector<int32_t>> requests;
};

TEST_F(Texture2DPixelsTest, ReadPixelsClipsChecksAndFlips)
{
    ReadbackDevice readback;
    // The device is a local object, so the fixture's device has to be set again before this test
    // returns.
    SetGfxDevice(&readback);
    Texture2D* texture = MakeRGBA(120, 8, false);
    SharedTextureData* held = texture->GetCPUData();
    held->Retain();
    // x = -10 with width 100 reads 90 columns from screen column 0.
    texture->ReadPixels(0, -10, 0, 100, 4, 5, 2, true, false);
    ASSERT_EQ(readback.requests.size(), 1u);
    // Clipping on the left shortens the width but leaves the destination column at 5.
    EXPECT_EQ(readback.requests[0], (std::vector<int32_t>{0, 0, 90, 4, 5, 2}));
    EXPECT_NE(texture->GetCPUData(), held);
    held->Release();
    // Flipped: the rectangle's first row holds what the device wrote last.
    std::vector<ColorRGBA32> texel(1);
    ASSERT_TRUE(texture->GetPixels32Rect(5, 2, 1, 1, 0, texel.data(), 0));
    // The device wrote green 0 to 3 into rows 2 to 5; after the flip row 2 holds 3.
    EXPECT_EQ(texel[0].g, 3);
    EXPECT_EQ(texel[0].b, 7);

    struct Case
    {
        const char* name;
        int32_t image, width, destinationX;
        const char* message;
    };
    // Column 120 is one past the last column of the 120 wide texture, and image 2 does not exist.
    const Case cases[] = {
        {"outside the texture", 0, 4, 120, "Trying to read pixels out of bounds"},
        {"negative width", 0, -1, 0, "Negative read pixels rectangle width|height"},
        {"undefined image", 2, 4, 0, "ReadPixels called on undefined image 2 (valid values are 0 - 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        texture->ReadPixels(c.image, 0, 0, c.width, 4, c.destinationX, 0, false, false);
        EXPECT_TRUE(log.Contains(c.message)) << log.Console();
    }
    // The count is still 1, so the bad requests were turned away before reaching the device.
    EXPECT_EQ(readback.requests.size(), 1u);
    SetGfxDevice(&device);

    // The answer depends on both arguments: Alpha8 passes with 16 but not with 17, while RGBAHalf
    // passes with 17.
    EXPECT_TRUE(IsValidReadPixelsFormat(kTexFormatAlpha8, 16));
    EXPECT_FALSE(IsValidReadPixelsFormat(kTexFormatAlpha8, 17));
    EXPECT_FALSE(IsValidReadPixelsFormat(kTexFormatDXT1, 8));
    EXPECT_TRUE(IsValidReadPixelsFormat(kTexFormatRGBAHalf, 17));
}
}  // namespace
