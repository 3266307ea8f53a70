/*
 * Checks blitting, scaling, clearing, flipping and offset placement on small images held in
 * memory. For conversions, ReferenceRead and ReferenceWrite work out the expected bytes pixel by
 * pixel from the format descriptors, and the result must match them bit for bit. The other tests
 * compare with written-out values or with a short formula. Image supplies the pixels with spare
 * bytes behind them, and FillPattern gives them varied, repeatable content. Where an operation is
 * refused, a LogCapture created before the call catches the message and the destination is checked
 * for its old bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageBlit.h"

namespace
{
// The conversion test joins both lists: 12 integer and 8 float formats give 20 x 19 = 380 ordered
// pairs.
const int32_t kIntegerFormats[] = {1001, 1, 7, 3, 1002, 2, 5, 8, 1000, 13, 14, 4};
const int32_t kFloatFormats[] = {18, 19, 23, 20, 6, 15, 16, 17};

// Owns the pixels of a test image in tightly packed rows. The reference from Ref and the pointer
// from Pixel lead into `bytes`, so they hold only while the Image lives and the vector is not
// resized.
struct Image
{
    int32_t format, width, height;
    std::vector<uint8_t> bytes;
    // The 16 bytes after the last pixel also get the fill value. The clear and flip tests look at
    // them to catch writes past the end.
    Image(int32_t f, int32_t w, int32_t h, uint8_t fill = 0)
        : format(f), width(w), height(h), bytes(static_cast<size_t>(w * h * GetImageBytesPerPixel(f)) + 16, fill)
    {
    }
    ImageReference Ref() { return ImageReference{format, width, height, width * GetImageBytesPerPixel(format), bytes.data()}; }
    uint8_t* Pixel(int32_t x, int32_t y) { return bytes.data() + (y * width + x) * GetImageBytesPerPixel(format); }
};

// A reference reading of one pixel from the format's descriptor: integer channels widened by bit
// replication (the 1-bit alpha to 192), missing alpha 255, missing colour 0; float components by
// index, missing ones 1. Returns r, g, b, a as floats (integer formats in 0..255).
void ReferenceRead(const uint8_t* p, int32_t format, float out[4])
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    // Format 1001 is one luminance byte that serves all three colours, so it is read directly and
    // not through channel masks.
    if (format == 1001)
    {
        out[0] = out[1] = out[2] = p[0];
        out[3] = 255;
        return;
    }
    const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
    if (d.isInteger)
    {
        uint32_t word = 0;
        // Only the pixel's own bytes are copied, so for a 3-byte format the top byte of the word
        // stays 0. The masks and shifts apply to this little-endian word.
        std::memcpy(&word, p, static_cast<size_t>(d.bytesPerPixel));
        for (int c = 0; c < 4; ++c)
        {
            const PixelFormatChannel& ch = *channels[c];
            if (ch.bits == 0)
            {
                out[c] = c == 3 ? 255.0f : 0.0f;
                continue;
            }
            const uint32_t v = (word & ch.mask) >> ch.shift;
            uint32_t wide;
            // Repeating the top bits in the low ones makes the largest value reach 255: 5 bits of
            // 31 give 248 | 7 = 255, and 16 gives 128 | 4 = 132. For 4 bits, x 17 does the same,
            // 15 becoming 255. Wider channels pass unchanged.
            switch (ch.bits)
            {
                case 1: wide = v ? 192 : 0; break;
                case 4: wide = v * 17; break;
                case 5: wide = v << 3 | v >> 2; break;
                case 6: wide = v << 2 | v >> 4; break;
                default: wide = v; break;
            }
            out[c] = static_cast<float>(wide);
        }
        return;
    }
    for (int c = 0; c < 4; ++c)
    {
        const PixelFormatChannel& ch = *channels[c];
        if (ch.bits == 0)
        {
            // Unlike integer formats, a missing float colour reads as 1 and not 0, so a format
            // with only red yields (r, 1, 1, 1).
            out[c] = 1.0f;
            continue;
        }
        // In float formats `shift` is a component index, not a bit count. Index 2 lies at byte 4
        // of a half pixel and at byte 8 of a float pixel.
        if (d.isHalf)
        {
            uint16_t h;
            std::memcpy(&h, p + 2 * ch.shift, 2);
            out[c] = HalfToFloat(h);
        }
        else
            std::memcpy(&out[c], p + 4 * ch.shift, 4);
    }
}

// The expected destination bytes of one pixel: integer channels narrowed to their top bits, the
// luminance of 1001 from the truncated weights, floats stored (halves rounded).
void ReferenceWrite(uint8_t* p, int32_t format, const float in[4], bool sourceFloat)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    uint8_t bytes[4];
    // Float sources are clamped and rounded, 0.5 giving 128 and NaN 0. Integer sources are already
    // whole numbers in 0..255, so the cast is exact.
    for (int c = 0; c < 4; ++c)
        bytes[c] = sourceFloat ? (in[c] > 0 ? static_cast<uint8_t>((in[c] < 1 ? in[c] : 1) * 255.0f + 0.5f) : 0)
                               : static_cast<uint8_t>(in[c]);
    if (format == 1001)
    {
        // Each product is truncated before the sum, so white gives 76 + 149 + 29 = 254, not 255.
        // Truncating only the total would give other bytes.
        p[0] = static_cast<uint8_t>(static_cast<uint8_t>(bytes[0] * 0.299) + static_cast<uint8_t>(bytes[1] * 0.587) +
                                    static_cast<uint8_t>(bytes[2] * 0.114));
        return;
    }
    const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
    if (d.isInteger)
    {
        uint32_t word = 0;
        // Narrowing drops low bits without rounding: 200 in a 5-bit channel becomes 200 >> 3 = 25.
        // Bits that belong to no channel are written as 0.
        for (int c = 0; c < 4; ++c)
            if (channels[c]->bits != 0)
                word |= (static_cast<uint32_t>(bytes[c]) >> (8 - channels[c]->bits)) << channels[c]->shift;
        std::memcpy(p, &word, static_cast<size_t>(d.bytesPerPixel));
        return;
    }
    for (int c = 0; c < 4; ++c)
    {
        const PixelFormatChannel& ch = *channels[c];
        // The bytes of a missing component are left as the caller set them. The conversion test
        // relies on this by starting from the actual destination pixel.
        if (ch.bits == 0)
            continue;
        // The comparison is bit for bit, so the factor matters. Dividing by 255 could differ from
        // this product in the last bit.
        const float v = sourceFloat ? in[c] : in[c] * 0.003921569f;
        if (d.isHalf)
        {
            const uint16_t h = FloatToHalf(v);
            std::memcpy(p + 2 * ch.shift, &h, 2);
        }
        else
            std::memcpy(p + 4 * ch.shift, &v, 4);
    }
}

// Fills an image with varied values: bytes from a formula, floats in -0.5 .. 2.
void FillPattern(Image& image)
{
    const bool isFloat = IsFloatFormat(image.format) || IsHalfFormat(image.format);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* p = image.Pixel(x, y);
            const int32_t bpp = GetImageBytesPerPixel(image.format);
            if (!isFloat)
            {
                // The sum wraps at 256: x 6, y 4, b 3 gives 756, stored as 244.
                for (int32_t b = 0; b < bpp; ++b)
                    p[b] = static_cast<uint8_t>(x * 37 + y * 91 + b * 53 + 11);
                continue;
            }
            // Values below 0 and above 1 are included so that conversions to bytes have to clamp
            // at both ends. They are assigned by position in the pixel, not by channel, and a
            // format with fewer components takes the first ones.
            const float values[4] = {-0.5f + 0.31f * x, 0.17f * y, 0.6f + 0.05f * (x + y), 2.0f - 0.2f * x};
            if (IsHalfFormat(image.format))
                for (int32_t c = 0; c < bpp / 2; ++c)
                {
                    const uint16_t h = FloatToHalf(values[c]);
                    std::memcpy(p + 2 * c, &h, 2);
                }
            else
                std::memcpy(p, values, static_cast<size_t>(bpp));
        }
}
}  // namespace

// Converts a 7 x 5 image between each ordered pair of different formats and compares every pixel
// with the reference. The width is odd, so code that takes pixels in groups meets a remainder.
TEST(ImageBlit, EveryConversionPairMatchesThePerPixelReference)
{
    std::vector<int32_t> formats(std::begin(kIntegerFormats), std::end(kIntegerFormats));
    formats.insert(formats.end(), std::begin(kFloatFormats), std::end(kFloatFormats));
    for (int32_t from : formats)
        for (int32_t to : formats)
        {
            // The reference does not describe a plain copy: a 1001 byte of 255 would come out of
            // its weights as 254.
            if (from == to)
                continue;
            Image source(from, 7, 5);
            FillPattern(source);
            Image destination(to, 7, 5);
            BlitImage(source.Ref(), destination.Ref(), kBlitCopy);
            const bool sourceFloat = IsFloatFormat(from) || IsHalfFormat(from);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 7; ++x)
                {
                    float channels[4];
                    ReferenceRead(source.Pixel(x, y), from, channels);
                    uint8_t expected[16] = {};
                    // Starting from the actual bytes means that components which ReferenceWrite
                    // skips compare equal, while those it writes are really tested.
                    std::memcpy(expected, destination.Pixel(x, y), static_cast<size_t>(GetImageBytesPerPixel(to)));
                    ReferenceWrite(expected, to, channels, sourceFloat);
                    ASSERT_EQ(0, std::memcmp(expected, destination.Pixel(x, y), static_cast<size_t>(GetImageBytesPerPixel(to))))
                        << from << " -> " << to << " at " << x << "," << y;
                }
        }
}

TEST(ImageBlit, StatedConversions)
{
    Image rgb565(7, 1, 1);
    // Only the five red bits are set, and 31 widens to 255. Format 5 stores a, r, g, b, so the
    // missing alpha gives the first 255 and red the second.
    const uint16_t red = 0xF800;
    std::memcpy(rgb565.Pixel(0, 0), &red, 2);
    Image argb(5, 1, 1);
    BlitImage(rgb565.Ref(), argb.Ref(), kBlitCopy);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0}), std::vector<uint8_t>(argb.bytes.begin(), argb.bytes.begin() + 4));

    Image alpha1(1002, 1, 1);
    // Only the alpha bit is set. It widens to 192, found in byte 3 of format 4 and in byte 0 of
    // format 5.
    const uint16_t withAlpha = 0x8000;
    std::memcpy(alpha1.Pixel(0, 0), &withAlpha, 2);
    for (int32_t to : {4, 5})
    {
        Image out(to, 1, 1);
        BlitImage(alpha1.Ref(), out.Ref(), kBlitCopy);
        EXPECT_EQ(192, out.bytes[to == 4 ? 3 : 0]) << to;
    }

    Image single(18, 2, 1);
    // 2.5 clamps to 255 and -1 to 0, both landing in byte 1 of their pixel. The absent green, blue
    // and alpha read as 1 and become 255.
    const float values[2] = {2.5f, -1.0f};
    std::memcpy(single.bytes.data(), values, 8);
    Image bytes(5, 2, 1);
    BlitImage(single.Ref(), bytes.Ref(), kBlitCopy);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 255, 255, 0, 255, 255}),
              std::vector<uint8_t>(bytes.bytes.begin(), bytes.bytes.begin() + 8));
}

TEST(ImageBlit, CopiesTheOverlapAndScalesWithPointAndBilinearSampling)
{
    // Each byte is unique, with a largest value of 153, so a wrong pixel or a swapped channel
    // shows up in the comparisons.
    Image source(5, 4, 4);
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t b = 0; b < 4; ++b)
            source.bytes[i * 4 + b] = static_cast<uint8_t>(i * 10 + b);
    // A copy never scales: the smaller destination gets the top left 2 x 2 pixels, 8 bytes from
    // each row.
    Image copy(5, 2, 2);
    BlitImage(source.Ref(), copy.Ref(), kBlitCopy);
    EXPECT_EQ(0, std::memcmp(copy.Pixel(0, 0), source.Pixel(0, 0), 8));
    EXPECT_EQ(0, std::memcmp(copy.Pixel(0, 1), source.Pixel(0, 1), 8));

    // Point: step 2.0 from 1.0, so the odd columns and rows.
    Image point(5, 2, 2);
    BlitImage(source.Ref(), point.Ref(), kBlitPoint);
    EXPECT_EQ(0, std::memcmp(point.Pixel(1, 1), source.Pixel(3, 3), 4));

    // Bilinear halving averages 2 x 2 blocks (truncating at each stage).
    Image half(5, 2, 2);
    BlitImage(source.Ref(), half.Ref(), kBlitBilinear);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            for (int32_t b = 0; b < 4; ++b)
            {
                // For byte 0 of the first pixel the four sources are 0, 10, 40 and 50. The rows
                // average to 5 and 45, and those to 25.
                const int32_t p00 = source.Pixel(2 * x, 2 * y)[b], p10 = source.Pixel(2 * x + 1, 2 * y)[b];
                const int32_t p01 = source.Pixel(2 * x, 2 * y + 1)[b], p11 = source.Pixel(2 * x + 1, 2 * y + 1)[b];
                const int32_t top = (p00 * 128 + p10 * 128) >> 8, bottom = (p01 * 128 + p11 * 128) >> 8;
                EXPECT_EQ((top * 128 + bottom * 128) >> 8, half.Pixel(x, y)[b]) << x << "," << y << " " << b;
            }

    // Growing reaches the last column and row exactly, never past them.
    Image grown(5, 7, 7);
    BlitImage(source.Ref(), grown.Ref(), kBlitBilinear);
    EXPECT_EQ(0, std::memcmp(grown.Pixel(6, 6), source.Pixel(3, 3), 4));
    EXPECT_EQ(0, std::memcmp(grown.Pixel(0, 0), source.Pixel(0, 0), 4));

    // A converted scale: RGB24 into RGBA32 through the working format.
    Image rgb(3, 2, 2, 200);
    Image rgba(4, 4, 4);
    BlitImage(rgb.Ref(), rgba.Ref(), kBlitBilinear);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ((std::vector<uint8_t>{200, 200, 200, 255}),
                  std::vector<uint8_t>(rgba.bytes.begin() + i * 4, rgba.bytes.begin() + i * 4 + 4));
}

TEST(ImageBlit, FloatScalingNeedsOneFormat)
{
    Image source(20, 4, 4);
    FillPattern(source);
    // The fill byte marks the destination: the refused blit must leave all four 8-byte pixels at
    // 0x5A.
    Image other(17, 2, 2, 0x5A);
    LogCapture log;
    BlitImage(source.Ref(), other.Ref(), kBlitBilinear);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    for (size_t i = 0; i < 8 * 4; ++i)
        EXPECT_EQ(0x5A, other.bytes[i]);

    // Same format: the float bilinear sampler; halving averages pairs.
    Image half(20, 2, 2);
    BlitImage(source.Ref(), half.Ref(), kBlitBilinear);
    // Unlike bytes, float samples keep values outside 0..1. At pixel (0, 0) the first component
    // averages -0.5 and -0.19 to -0.345, and the last one 2.0 and 1.8 to 1.9.
    float p[4], q[4], r[4], s[4], out[4];
    std::memcpy(p, source.Pixel(0, 0), 16);
    std::memcpy(q, source.Pixel(1, 0), 16);
    std::memcpy(r, source.Pixel(0, 1), 16);
    std::memcpy(s, source.Pixel(1, 1), 16);
    std::memcpy(out, half.Pixel(0, 0), 16);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(0.5f * (0.5f * p[c] + 0.5f * q[c]) + 0.5f * (0.5f * r[c] + 0.5f * s[c]), out[c]);
}

// Clears 3 x 3 images of 0xFF bytes, so a channel that the flags leave out must still have all its
// bits set.
TEST(ImageBlit, ClearsUnderEachChannelMask)
{
    const uint32_t color = 0x80402010;   // r 0x10, g 0x20, b 0x40, a 0x80
    // The packed rows narrow the colour first. For format 7 the channels 2, 8, 8 form the word
    // 0x1108, stored as 08 11; for format 2 the word is 0x8124. The luminance row is 4 + 18 + 7 =
    // 29. Formats 3 and 1001 have no alpha, so clearing alpha alone changes nothing. The length of
    // `expected` also serves as the pixel size in the loops below.
    const struct
    {
        int32_t format;
        int32_t flags;
        std::vector<uint8_t> expected;   // one pixel, from a pixel of 0xFF bytes
    } cases[] = {
        {5, kClearAlpha, {0x80, 0xFF, 0xFF, 0xFF}},
        {5, kClearColor, {0xFF, 0x10, 0x20, 0x40}},
        {5, kClearAll, {0x80, 0x10, 0x20, 0x40}},
        {4, kClearAll, {0x10, 0x20, 0x40, 0x80}},
        {14, kClearColor, {0x40, 0x20, 0x10, 0xFF}},
        {3, kClearAlpha, {0xFF, 0xFF, 0xFF}},
        {1, kClearAll, {0x80}},
        {7, kClearColor, {0x08, 0x11}},                                        // word r 2 g 8 b 8
        {2, kClearAll, {0x24, 0x81}},                                          // a 8 r 1 g 2 b 4
        {1001, kClearColor, {static_cast<uint8_t>(static_cast<uint8_t>(0x10 * 0.299) + static_cast<uint8_t>(0x20 * 0.587) + static_cast<uint8_t>(0x40 * 0.114))}},
        {1001, kClearAlpha, {0xFF}},
        {0, 0, {}},
    };
    for (const auto& c : cases)
    {
        // The last row, with no expected bytes, ends the table.
        if (c.expected.empty())
            break;
        Image image(c.format, 3, 3, 0xFF);
        ClearImage(image.Ref(), color, c.flags);
        for (int32_t i = 0; i < 9; ++i)
        {
            EXPECT_EQ(c.expected, std::vector<uint8_t>(image.bytes.begin() + i * c.expected.size(),
                                                       image.bytes.begin() + (i + 1) * c.expected.size()))
                << c.format << " flags " << c.flags;
        }
        // Nothing past the pixels.
        for (size_t i = 9 * c.expected.size(); i < image.bytes.size(); ++i)
            ASSERT_EQ(0xFF, image.bytes[i]) << c.format;
    }
    // Float images are refused with a message and keep their bytes.
    Image floats(20, 2, 2, 0x11);
    LogCapture log;
    ClearImage(floats.Ref(), color, kClearAll);
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
    EXPECT_EQ(0x11, floats.bytes[0]);
}

// Height 1 has nothing to swap, 2 is a single swap, and 5 leaves row 2 in its place as the middle
// row.
TEST(ImageBlit, FlipsInPlace)
{
    for (int32_t format : {1001, 1, 7, 3, 5, 17, 20, 63})
        for (int32_t height : {1, 2, 5})
        {
            Image image(format, 3, height);
            FillPattern(image);
            // The flip works in place, so the original bytes have to be saved first.
            const std::vector<uint8_t> before = image.bytes;
            FlipImageVertically(image.Ref());
            const size_t row = static_cast<size_t>(3 * GetImageBytesPerPixel(format));
            for (int32_t y = 0; y < height; ++y)
                EXPECT_EQ(0, std::memcmp(image.bytes.data() + y * row, before.data() + (height - 1 - y) * row, row))
                    << format << " " << height;
            // The spare bytes behind the last row must not have moved.
            EXPECT_TRUE(std::equal(before.begin() + height * row, before.end(), image.bytes.begin() + height * row));
        }
}

TEST(ImageBlit, PlacesAtAnOffsetAndReadsBottomUp)
{
    Image source(4, 2, 2);
    // Values start at 1, so an untouched destination byte of 0 cannot be mistaken for a copied
    // one.
    for (int32_t i = 0; i < 16; ++i)
        source.bytes[i] = static_cast<uint8_t>(i + 1);
    Image destination(4, 3, 3);
    // Source pixel (x, y) goes to (x + 2, y - 1). Row 0 would land at y -1 and column 1 at x 3,
    // both outside the 3 x 3 destination.
    BlitImageAt(source.Ref(), destination.Ref(), 2, -1);
    // Only source row 1, column 0 lands: at (2, 0).
    EXPECT_EQ(0, std::memcmp(destination.Pixel(2, 0), source.Pixel(0, 1), 4));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            if (!(x == 2 && y == 0))
            {
                EXPECT_EQ(0, destination.Pixel(x, y)[0]);
            }
        }
    BlitImageAt(source.Ref(), destination.Ref(), 3, 3);   // no overlap: nothing
    // INT32_MAX plus the width of 2 does not fit in 32 bits, so these offsets exercise the
    // clipping arithmetic at its limits.
    BlitImageAt(source.Ref(), destination.Ref(), INT32_MAX, INT32_MIN);

    Image flipped(4, 2, 2);
    // The rows arrive in reverse order, while the pixels within a row keep theirs.
    BlitImageFlipped(source.Ref(), flipped.Ref(), kBlitCopy);
    EXPECT_EQ(0, std::memcmp(flipped.Pixel(0, 0), source.Pixel(0, 1), 8));
    EXPECT_EQ(0, std::memcmp(flipped.Pixel(0, 1), source.Pixel(0, 0), 8));
}

TEST(ImageBlit, EmptyAndUnknownImagesAreLeftAlone)
{
    Image image(5, 2, 2, 7);
    // The empty and the compressed references point at the same bytes as `image`, so a write
    // through any of them would break the final check for 7, which also covers the spare bytes.
    ImageReference empty = image.Ref();
    empty.width = 0;
    BlitImage(empty, image.Ref(), kBlitBilinear);
    ClearImage(empty, 0, kClearAll);
    FlipImageVertically(empty);
    ImageReference compressed{10, 4, 4, 0, image.bytes.data()};
    BlitImage(compressed, image.Ref(), kBlitCopy);
    ClearImage(compressed, 0, kClearAll);
    FlipImageVertically(compressed);
    // The size and stride are valid here, so only the null pointer can make the blit stop.
    ImageReference noData{5, 4, 4, 16, nullptr};
    BlitImage(image.Ref(), noData, kBlitCopy);
    for (uint8_t b : image.bytes)
        EXPECT_EQ(7, b);
}
