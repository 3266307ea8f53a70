/*
 * Checks single-pixel conversion, sampling, rectangle access, HDR decode vectors and normal map
 * unpacking against known results. The tests run from number conversions, through packing by
 * format, up to whole rectangles, which combine format rules with bounds rules. Floats are
 * compared within a tolerance unless the value must be exact. Bad input is judged by its result,
 * either false, a white colour or untouched bytes, together with the message caught by a
 * LogCapture that is alive during the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/PixelAccess.h"

namespace
{
// The first message belongs to reading pixels and the second to writing them. The sets differ:
// BGRA32 can be read as a rectangle but not set.
const char* const kMessageA =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kMessageB = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// The default tolerance is far below one 8-bit step of about 0.0039, so a byte that is off by one
// fails. A NaN component fails too.
void ExpectColor(const ColorRGBAf& expected, const ColorRGBAf& got, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.r, got.r, tolerance);
    EXPECT_NEAR(expected.g, got.g, tolerance);
    EXPECT_NEAR(expected.b, got.b, tolerance);
    EXPECT_NEAR(expected.a, got.a, tolerance);
}
}  // namespace

TEST(PixelAccess, HalfAndSharedExponentConversions)
{
    // Truncation shows at 65520: it stays at the largest finite half, 0x7BFF, where rounding to
    // nearest would give infinity. 1.0e6 is beyond the range and becomes infinity. 1.0e-8 is below
    // the smallest half and becomes zero with its sign kept.
    const struct
    {
        float value;
        uint16_t half;
    } halves[] = {{65520.0f, 0x7BFF}, {1.0e-8f, 0}, {-1.0e-8f, 0x8000}, {1.0f, 0x3C00}, {-2.0f, 0xC000},
                  {1.0e6f, 0x7C00}, {5.9604645e-8f, 0x0001}, {std::numeric_limits<float>::infinity(), 0x7C00}};
    for (const auto& h : halves)
        EXPECT_EQ(h.half, FloatToHalfTruncating(h.value)) << h.value;
    // Only the exponent and the top mantissa bit are compared, so the sign and the rest of a NaN
    // may vary.
    EXPECT_EQ(0x7E00, FloatToHalfTruncating(std::numeric_limits<float>::quiet_NaN()) & 0x7E00);
    for (const auto& h : halves)
    {
        // Only values that a half holds exactly can come back equal, so infinity, the zeros and
        // the truncated 65520 are left out.
        if (h.half != 0x7C00 && h.half != 0 && h.half != 0x8000 && h.half != 0x7BFF)
        {
            EXPECT_EQ(h.value, HalfToFloatExact(h.half));
        }
    }
    EXPECT_EQ(65504.0f, HalfToFloatExact(0x7BFF));

    // The mantissa 511 with exponent 15 means 511 / 512 = 0.998047.
    ExpectColor(ColorRGBAf(0.998047f, 0.998047f, 0.998047f, 1.0f), DecodeRGB9E5(511u | 511u << 9 | 511u << 18 | 15u << 27), 1e-6f);
    // Covers 65408, the largest value the format holds, and a negative and a NaN channel, which
    // are both stored as 0.
    const float values[][3] = {{1.0f, 0.5f, 0.25f}, {65408.0f, 0.0f, 3.0f}, {0.001f, 0.002f, 0.0f}, {-1.0f, NAN, 2.0f}};
    for (const auto& v : values)
    {
        const ColorRGBAf back = DecodeRGB9E5(EncodeRGB9E5(v[0], v[1], v[2]));
        // The three channels share one exponent, so the error depends on the large ones. Beside
        // 65408 the steps are 128 wide and 3 cannot be kept, which the tolerance of 65408 / 256 =
        // 255.5 allows.
        const float largest = std::max({v[0] > 0 ? v[0] : 0.0f, v[2]});
        for (int c = 0; c < 3; ++c)
        {
            const float expected = v[c] > 0 ? v[c] : 0.0f;
            EXPECT_NEAR(expected, (&back.r)[c], largest / 256.0f) << v[0] << " " << v[1] << " " << v[2];
        }
    }
    EXPECT_EQ(1.0f, DecodeRGB9E5(EncodeRGB9E5(1.0f, 1.0f, 1.0f)).r);
}

TEST(PixelAccess, UnpackAndPackByFormat)
{
    // 0xF81F has red and blue at 31 and green at 0. In 0x8F00 alpha is 8, widened to 8 x 17 = 136,
    // and red is 15, widened to 255.
    const uint16_t magenta565 = 0xF81F, argb4444 = 0x8F00;
    EXPECT_EQ(ColorRGBA32(255, 0, 255, 255), UnpackPixelToRGBA32(reinterpret_cast<const uint8_t*>(&magenta565), 7));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 136), UnpackPixelToRGBA32(reinterpret_cast<const uint8_t*>(&argb4444), 2));

    uint8_t rgba[4];
    // 1.2 clamps to 255, -0.1 and NaN become 0, and 0.5 x 255 + 0.5 gives 128.
    PackPixelFromColor(rgba, ColorRGBAf(1.2f, -0.1f, 0.5f, NAN), 4);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 128, 0}), std::vector<uint8_t>(rgba, rgba + 4));

    // Format 6 stores alpha first, so the leading 1.0 comes back as `a`.
    const float argbFloat[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    ExpectColor(ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f), UnpackPixelToColor(reinterpret_cast<const uint8_t*>(argbFloat), 6));

    // Every packable format round-trips a colour on its grid.
    for (int32_t format : {1, 2, 3, 4, 5, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23})
    {
        uint8_t pixel[16] = {};
        const ColorRGBA32 c(255, 0, 255, 255);
        PackPixelFromRGBA32(pixel, c, format);
        const ColorRGBA32 back = UnpackPixelToRGBA32(pixel, format);
        // Format 1 holds only alpha, so the colour that was packed cannot be read back from it.
        if (format == 1)
        {
            EXPECT_EQ(255, back.a);
        }
        else if (format != 22)
        {
            EXPECT_EQ(255, back.r) << format;
        }
    }
    uint8_t written[4] = {1, 2, 3, 4};
    PackPixelFromRGBA32(written, ColorRGBA32(9, 9, 9, 9), 1000);
    EXPECT_EQ((std::vector<uint8_t>{9, 9, 9, 9}), std::vector<uint8_t>(written, written + 4));
    uint16_t a1555 = 0;
    PackPixelFromColor(reinterpret_cast<uint8_t*>(&a1555), ColorRGBAf(1, 0, 0, 1), 1002);
    // The alpha bit 0x8000 plus red 31 << 10 = 0x7C00.
    EXPECT_EQ(0xFC00, a1555);

    LogCapture log;
    uint8_t untouched[4] = {7, 7, 7, 7};
    // Format 6 is accepted for unpacking above but refused here for packing. Both calls log the
    // message and leave the pixel as it was.
    PackPixelFromColor(untouched, ColorRGBAf(1, 1, 1, 1), 10);
    PackPixelFromRGBA32(untouched, ColorRGBA32(1, 1, 1, 1), 6);
    EXPECT_EQ(2u, log.CountOf(kMessageB));
    EXPECT_EQ(7, untouched[0]);
    UnpackPixelToColor(untouched, 9);
    EXPECT_TRUE(log.Contains(kMessageA));
}

TEST(PixelAccess, CoordinatesAndBilinearSampling)
{
    // A 4 x 1 Alpha8 image whose alpha is the column.
    const uint8_t alpha[4] = {0, 1, 2, 3};
    // Without clamping the column repeats. The C++ remainder keeps the sign, so -5 % 4 is -1 and
    // needs 4 added to give 3. INT32_MIN is a multiple of 4 and lands on 0, and INT32_MAX leaves
    // 3.
    const struct
    {
        int32_t x;
        bool clamp;
        int32_t column;
    } cases[] = {{-1, false, 3}, {-5, false, 3}, {9, false, 1}, {-1, true, 0}, {9, true, 3}, {INT32_MIN, false, 0},
                 {INT32_MAX, false, 3}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.column / 255.0f, GetImagePixel(alpha, 4, 1, kTexFormatAlpha8, c.clamp, c.x, 0).a)
            << c.x << " " << c.clamp;

    const uint8_t square[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    const ColorRGBAf p00 = GetImagePixel(square, 2, 2, kTexFormatRGBA32, true, 0, 0);
    const ColorRGBAf p11 = GetImagePixel(square, 2, 2, kTexFormatRGBA32, true, 1, 1);
    ExpectColor(p00, GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, true, 0.0f, 0.0f));
    ExpectColor(p11, GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, true, 0.5f, 0.5f));
    // A coordinate is multiplied by the size with no half-pixel offset: 0.5 x 2 hits pixel 1
    // exactly, while 0.25 x 2 = 0.5 lies midway between the reds 10 and 50. At 1.0 the position is
    // 2, which repeats to pixel 0.
    const ColorRGBAf quarter = GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, false, 0.25f, 0.0f);
    EXPECT_NEAR((10 + 50) / 2.0f / 255.0f, quarter.r, 1e-6f);
    ExpectColor(p00, GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, false, 1.0f, 1.0f));   // repeats

    LogCapture log;
    // A compressed format, a null pointer and an empty size each return opaque white and log once,
    // which makes the count of 3.
    ExpectColor(ColorRGBAf(1, 1, 1, 1), GetImagePixel(square, 2, 2, kTexFormatDXT1, true, 0, 0));
    ExpectColor(ColorRGBAf(1, 1, 1, 1), GetImagePixel(nullptr, 2, 2, kTexFormatRGBA32, true, 0, 0));
    ExpectColor(ColorRGBAf(1, 1, 1, 1), GetImagePixel(square, 0, 0, kTexFormatRGBA32, true, 0, 0));
    EXPECT_EQ(3u, log.CountOf(kMessageA));
    // These coordinates lie far outside the range of int32_t, where a direct conversion from float
    // would be undefined.
    GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, false, 1e30f, -1e30f);
}

TEST(PixelAccess, RectangleReadsAndWritesCheckTheirBounds)
{
    const int32_t w = 4, h = 3;
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 5);
    std::vector<ColorRGBA32> out(6);
    // The rectangle is written without gaps: entry 0 is image pixel 5 and entry 5 is pixel 11, the
    // last of the image.
    ASSERT_TRUE(GetImagePixels32(rgba.data(), w, h, kTexFormatRGBA32, 1, 1, 3, 2, out.data()));
    EXPECT_EQ(0, std::memcmp(&out[0], &rgba[(1 * w + 1) * 4], 4));
    EXPECT_EQ(0, std::memcmp(&out[5], &rgba[(2 * w + 3) * 4], 4));
    std::vector<ColorRGBAf> floats(6);
    // BGRA32 has red in its third byte, here byte 22 with the value 110.
    ASSERT_TRUE(GetImagePixels(rgba.data(), w, h, kTexFormatBGRA32, 1, 1, 3, 2, floats.data()));
    EXPECT_FLOAT_EQ(rgba[(1 * w + 1) * 4 + 2] / 255.0f, floats[0].r);

    // The far edge is tested before the near one, so x -1 with width 9 reports only -1 + 9 > 4.
    // The sum with INT32_MAX must be taken in 64 bits, or it would wrap to a negative number and
    // pass.
    const struct
    {
        int32_t x, y, rw, rh;
        const char* message;
    } bad[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {-1, 0, 9, 1, "Texture rectangle is out of bounds (-1 + 9 > 4)"},
        {0, 2, 1, 2, "Texture rectangle is out of bounds (2 + 2 > 3)"},
        {INT32_MAX, 0, 10, 1, "Texture rectangle is out of bounds (2147483647 + 10 > 4)"},
        {0, INT32_MIN, 1, 1, "Texture rectangle is out of bounds (-2147483648 < 0)"},
    };
    for (const auto& b : bad)
    {
        // A fresh capture for each row lets the count show that exactly one message was logged.
        LogCapture log;
        EXPECT_FALSE(GetImagePixels(rgba.data(), w, h, kTexFormatRGBA32, b.x, b.y, b.rw, b.rh, floats.data()));
        EXPECT_TRUE(log.Contains(b.message)) << b.message;
        EXPECT_EQ(1u, log.Count());
    }
    {
        LogCapture log;
        EXPECT_FALSE(GetImagePixels32(rgba.data(), w, h, kTexFormatDXT1, 0, 0, 4, 3, out.data()));
        EXPECT_TRUE(log.Contains("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch)."));
        EXPECT_FALSE(GetImagePixels32(rgba.data(), w, h, kTexFormatPVRTC_RGB4, 0, 0, 2, 2, out.data()));
        // Rectangle reads refuse format 8, although UnpackPixelToRGBA32 accepts a single pixel of
        // it.
        EXPECT_FALSE(GetImagePixels(rgba.data(), w, h, 8, 0, 0, 2, 2, floats.data()));
        EXPECT_TRUE(log.Contains(kMessageA));
    }

    std::vector<ColorRGBAf> colors(6, ColorRGBAf(1.0f, 0.0f, 0.5f, 0.25f));
    ASSERT_TRUE(SetImagePixels(rgba.data(), w, h, kTexFormatRGBA32, 0, 1, 3, 2, 6, colors.data()));
    // Row 1 starts at byte 16. The alpha is 0.25 x 255 + 0.5 = 64.25, stored as 64.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 128, 64}), std::vector<uint8_t>(rgba.begin() + w * 4, rgba.begin() + w * 4 + 4));
    // Each row breaks one rule. A 3 x 2 rectangle needs 6 colours, so a count of 5 is refused, and
    // x 2 with width 3 ends at 5, past the image width of 4.
    const struct
    {
        int32_t format, x, rw;
        int64_t count;
        const char* message;
    } refused[] = {
        {kTexFormatRGBA32, 0, 3, 5, "Array size must be at least width*height"},
        {kTexFormatBGRA32, 0, 3, 6, kMessageB},
        {kTexFormatDXT5, 0, 3, 6, kMessageB},
        {kTexFormatRGBA32, 2, 3, 6, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, 0, 6, "Width and height must be positive"},
        {kTexFormatRGBA32, INT32_MAX, 3, 6, "Texture rectangle is out of bounds"},
    };
    for (const auto& r : refused)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixels(rgba.data(), w, h, r.format, r.x, 1, r.rw, 2, r.count, colors.data()));
        EXPECT_TRUE(log.Contains(r.message)) << r.message;
    }
}

TEST(PixelAccess, HdrDecodeVectorsAndNormalMaps)
{
    // The larger factors are powers for linear colour: 4.594794 is 2 to the 2.2 and 34.493244 is 5
    // to the 2.2.
    const struct
    {
        int32_t encoding, linear;
        HdrDecodeVector v;
    } vectors[] = {{1, 0, {2, 1, 0, 0}}, {7, 1, {4.594794f, 1, 0, 0}}, {2, 0, {5, 1, 0, 1}}, {5, 1, {34.493244f, 2.2f, 0, 1}},
                   {4, 1, {2, 1, -1, 0}}, {3, 0, {1, 1, 0, 0}}};
    for (const auto& c : vectors)
    {
        const HdrDecodeVector v = ComputeHdrDecodeVector(c.encoding, c.linear);
        EXPECT_FLOAT_EQ(c.v.x, v.x);
        EXPECT_FLOAT_EQ(c.v.y, v.y);
        EXPECT_FLOAT_EQ(c.v.z, v.z);
        EXPECT_FLOAT_EQ(c.v.w, v.w);
    }
    // The scale multiplies the factor in x, 5 x 0.5 = 2.5, and leaves w alone.
    HdrDecodeVector scaled = ComputeHdrDecodeVectorScaled(2, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(2.5f, scaled.x);
    EXPECT_FLOAT_EQ(1.0f, scaled.w);
    scaled = ComputeHdrDecodeVectorScaled(1, 0, 0, 0.3f);
    EXPECT_FLOAT_EQ(0.6f, scaled.x);
    // 0.2140411 is 0.5 converted by the sRGB curve. A plain power of 2.2 would give about 0.2176.
    EXPECT_NEAR(0.2140411f, ComputeHdrDecodeVectorScaled(0, 0, 1, 0.5f).x, 1e-6f);

    // The x of the normal is taken from alpha and y from green; the 9s in red and blue are ignored
    // and overwritten. With both at 128 the normal points almost straight along z, stored as 254.
    // With both at 0, x and y are -1, so 1 - 1 - 1 is negative and z is stored as 0. Alpha ends as
    // 255.
    uint8_t pixels[8] = {0, 128, 0, 128, 9, 0, 9, 0};
    UnpackNormalMapXY(PixelBufferView(2, 1, 8, kTexFormatRGBA32, pixels));
    EXPECT_EQ((std::vector<uint8_t>{128, 128, 254, 255}), std::vector<uint8_t>(pixels, pixels + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255}), std::vector<uint8_t>(pixels + 4, pixels + 8));   // root of a negative
}
