/*
 * Checks pixel memory from size arithmetic up to filtered resizing, using hand-computed bytes and
 * small independent references. The size rules come first, since the buffers, mip chains and
 * offsets used later depend on them. The tests then move from views over borrowed bytes to owning
 * buffers, in-place mip generation, high quality copies, the resampling kernel, and finally
 * clipping and border padding. Tests share no state: each builds its own pixels, and guard bytes
 * or saved copies show what a call must leave untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageResample.h"
#include "Runtime/Image/PixelBuffer.h"

TEST(PixelBuffer, SizeRules)
{
    // A full chain has floor(log2(largest side)) + 1 levels, and depth counts as a side. So 256
    // and 257 both give 9, 1023 gives 10, and 4 x 4 x 64 gives 7. An image with no texels has 0
    // levels.
    const struct
    {
        uint32_t w, h, d;
        int32_t levels;
    } mips[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {256, 128, 1, 9}, {257, 1, 1, 9}, {1024, 1, 1, 11},
                {1023, 1, 1, 10}, {4, 4, 64, 7}, {0x7fffffff, 1, 1, 31}, {0xffffffffu, 1, 1, 32}};
    for (const auto& m : mips)
        EXPECT_EQ(m.levels, CalculateMipMapCount(m.w, m.h, m.d)) << m.w << "x" << m.h << "x" << m.d;

    // Block formats round each side up to whole blocks: 5 x 5 in format 12 takes 2 x 2 blocks of
    // 16 bytes, 64 in all. Formats 30 and 32 never go below 32 bytes, even for one texel. A zero
    // or negative side gives 0. The 65535 x 65535 row needs 64-bit arithmetic, because its product
    // does not fit in 32 bits.
    const struct
    {
        int32_t w, h, format;
        uint64_t bytes;
    } levels[] = {
        {1, 1, 10, 8},    {5, 5, 12, 64},   {7, 7, 49, 64},  {1, 1, 30, 32}, {1, 1, 32, 32}, {1, 1, 34, 8},
        {3, 3, 47, 16},   {0, 8, 4, 0},     {8, 8, 28, 0},   {4, 4, 1000, 64}, {3, 2, 21, 12}, {13, 13, 51, 64},
        {0x7fffffff, 1, 4, 0x7fffffffull * 4}, {65535, 65535, 20, 65535ull * 65535 * 16}, {-3, 4, 4, 0},
    };
    for (const auto& l : levels)
        EXPECT_EQ(l.bytes, ComputeLevelByteSize(l.w, l.h, l.format)) << l.w << "x" << l.h << " " << l.format;
    // Three levels of 4 bytes a pixel: 4 x 4, 2 x 2 and 1 x 1 take 64 + 16 + 4 = 84 bytes.
    EXPECT_EQ(84u, ComputeMipChainByteSize(4, 4, 4, 3));
    EXPECT_EQ(84u, ComputeFullMipChainByteSize(4, 4, 4));
    EXPECT_EQ(0u, ComputeMipChainByteSize(0, 4, 4, 3));
    EXPECT_EQ(16u, ComputeMipLevelByteSize(4, 4, 4, 1));
    // Level 40 is far past the end of the chain; its sides stay at 1 x 1, so it still costs one
    // 4-byte pixel.
    EXPECT_EQ(4u, ComputeMipLevelByteSize(4, 4, 4, 40));
}

TEST(PixelBuffer, ViewsAndAllocation)
{
    uint8_t bytes[64] = {};
    EXPECT_NE(nullptr, PixelBufferView(4, 4, 16, 4, bytes).data);
    EXPECT_EQ(nullptr, PixelBufferView(4, 4, 16, 10, bytes).data);   // compressed
    EXPECT_EQ(nullptr, PixelBufferView(0, 4, 16, 4, bytes).data);
    EXPECT_EQ(nullptr, PixelBufferView(4, 4, 16, 1001, bytes).data);   // converter-only format
    EXPECT_EQ(nullptr, PixelBufferView(4, 4, 16, 0, bytes).data);
    // A refused view drops only its pointer. Format and row size stay readable, so a caller has to
    // test data rather than the other fields.
    const PixelBufferView kept(4, 4, 16, 10, bytes);
    EXPECT_EQ(10, kept.format);
    EXPECT_EQ(16, kept.rowBytes);

    PixelBuffer buffer;
    buffer.Allocate(3, 2, kTexFormatRGB24);
    ASSERT_NE(nullptr, buffer.data);
    EXPECT_EQ(9, buffer.rowBytes);
    // The pixels take 2 rows of 9 bytes, so byte 18 is the first one past them; 16 zeroed bytes
    // must follow.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, buffer.data[18 + i]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.data) % 16);

    // In order: an empty image, a row of 0x7fffffff x 4 bytes that overflows a 32-bit row size, a
    // block format, and a negative width.
    for (const auto& bad : {std::vector<int32_t>{0, 0, 4}, {0x7fffffff, 1, 4}, {4, 4, 12}, {-1, 4, 4}})
    {
        PixelBuffer b;
        b.Allocate(bad[0], bad[1], bad[2]);
        EXPECT_EQ(nullptr, b.data) << bad[0] << "x" << bad[1] << " " << bad[2];
    }
}

TEST(PixelBuffer, ReshapeKeepsMemoryWhenItFits)
{
    PixelBuffer buffer;
    buffer.Allocate(4, 4, kTexFormatRGBA32);
    // A marker byte: finding it again after the reshape shows that the contents survived as well
    // as the address.
    buffer.data[0] = 42;
    uint8_t* before = buffer.data;
    buffer.Reshape(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(before, buffer.data);
    EXPECT_EQ(42, buffer.data[0]);
    EXPECT_EQ(8, buffer.rowBytes);
    buffer.Reshape(2, 2, kTexFormatRGBA32, true);   // same size as now: kept
    EXPECT_EQ(before, buffer.data);
    // Only the presence of memory is checked here, not its address, so callers must fetch data
    // again after such a reshape.
    buffer.Reshape(1, 1, kTexFormatRGBA32, true);
    EXPECT_NE(nullptr, buffer.data);
    buffer.Reshape(64, 64, kTexFormatRGBA32, false);   // larger: new memory
    ASSERT_NE(nullptr, buffer.data);
    // Format 12 is stored in blocks, which a pixel buffer cannot hold, so the reshape ends with no
    // memory instead of the old pixels.
    buffer.Reshape(8, 8, 12, false);
    EXPECT_EQ(nullptr, buffer.data);

    PixelBuffer source;
    source.Allocate(2, 2, kTexFormatRGB24);
    for (int i = 0; i < 12; ++i)
        source.data[i] = static_cast<uint8_t>(i);
    PixelBuffer copy;
    copy.Assign(source, true);
    ASSERT_NE(nullptr, copy.data);
    EXPECT_EQ(0, std::memcmp(copy.data, source.data, 12));
    // Assigning a buffer to itself must not lose its pixels, because the conversion below reads
    // them.
    copy.Assign(copy, true);
    copy.Convert(2, 2, kTexFormatRGBA32, kCopyPixelsCopy);
    EXPECT_EQ(kTexFormatRGBA32, copy.format);
    // Source bytes 3, 4 and 5 are the second RGB24 pixel; widening it to RGBA32 fills in alpha
    // 255.
    EXPECT_EQ((std::vector<uint8_t>{3, 4, 5, 255}), std::vector<uint8_t>(copy.data + 4, copy.data + 8));
}

TEST(PixelBuffer, MipChains)
{
    // 5 x 3 RGBA32: levels 2 x 1 and 1 x 1 behind level 0.
    std::vector<uint8_t> chain(static_cast<size_t>(ComputeFullMipChainByteSize(5, 3, 4)) + 16, 0xEE);
    // The largest value is 59 x 3 = 177, and averages cannot exceed it, so a byte still at 0xEE
    // (238) was never written.
    for (int i = 0; i < 5 * 3 * 4; ++i)
        chain[i] = static_cast<uint8_t>(i * 3);
    GenerateMipChain(chain.data(), 5, 3, 1, kTexFormatRGBA32);
    EXPECT_EQ(60u + 8u + 4u, ComputeFullMipChainByteSize(5, 3, 4));
    for (size_t i = 60; i < 72; ++i)
        EXPECT_NE(0xEE, chain[i]) << i;
    EXPECT_EQ(0xEE, chain[72]);

    // A 4 x 4 x 3 volume of bytes: level 1 (2 x 2 x 1) averages slices 0 and 1; slice 2 is ignored.
    std::vector<uint8_t> volume(48 + 4 + 1 + 16, 0);
    // Slices start at bytes 0, 16 and 32, level 1 at 48 and level 2 at 52. Slices 0 and 1 average
    // to (10 + 30) / 2 = 20; letting slice 2 in would give about 96.
    for (int i = 0; i < 16; ++i)
    {
        volume[i] = 10;
        volume[16 + i] = 30;
        volume[32 + i] = 250;
    }
    GenerateMipChain(volume.data(), 4, 4, 3, kTexFormatAlpha8);
    for (int i = 48; i < 52; ++i)
        EXPECT_EQ(20, volume[i]);
    EXPECT_EQ(20, volume[52]);

    // Half floats average through floats.
    std::vector<uint16_t> halves(4 * 4 * 2 + 2 * 2 + 1 + 8, 0);
    // Level 0 is two slices of 16 halves, so level 1 begins at index 32.
    for (int i = 0; i < 16; ++i)
    {
        halves[i] = 0x3C00;        // 1
        halves[16 + i] = 0x4000;   // 2
    }
    GenerateMipChain(reinterpret_cast<uint8_t*>(halves.data()), 4, 4, 2, kTexFormatRHalf);
    EXPECT_EQ(0x3E00, halves[32]);   // 1.5

    // The capture has to exist before the call, or the warning for the zero width would not be
    // recorded.
    LogCapture log;
    GenerateMipChain(chain.data(), 0, 3, 1, kTexFormatRGBA32);
    EXPECT_TRUE(log.Contains("Invalid width (0) or height (3) used for creating mipmaps."));
    EXPECT_EQ(kLogModeWarning, log.Messages().at(0).mode);
}

TEST(PixelBuffer, HighQualityCopiesPickAWorkingFormat)
{
    // ARGB4444 into RGBA4444 (through ARGB32) and RGB565 into RGBA32 (resampled in RGBA32): a
    // flat image stays flat whatever the filter.
    const struct
    {
        int32_t from, to;
    } cases[] = {{2, 13}, {7, 4}, {3, 3}, {20, 20}, {20, 4}, {4, 23}};
    for (const auto& c : cases)
    {
        PixelBuffer source;
        source.Allocate(8, 6, c.from);
        ClearImage(source, 0xFF336699u, kClearAll);
        if (IsFloatFormat(c.from))
        {
            float* f = reinterpret_cast<float*>(source.data);
            for (int i = 0; i < 8 * 6 * 4; ++i)
                f[i] = 0.6f;
        }
        // The expected pixel is the source's first one converted by a plain blit, with no
        // filtering. Comparing against it leaves out any loss from the format change itself.
        PixelBuffer reference;
        reference.Allocate(1, 1, c.to);
        BlitImage(PixelBufferView(1, 1, source.rowBytes, c.from, source.data), reference, kBlitCopy);
        PixelBuffer destination;
        // 8 x 6 to 3 x 11 shrinks across and grows down, so one copy exercises both directions of
        // scaling.
        destination.Allocate(3, 11, c.to);
        CopyPixels(destination, source, kCopyPixelsHighQuality);
        const int32_t bpp = GetImageBytesPerPixel(c.to);
        for (int i = 0; i < 3 * 11; ++i)
        {
            if (IsFloatFormat(c.to))
            {
                for (int k = 0; k < bpp / 4; ++k)
                {
                    float got, want;
                    std::memcpy(&got, destination.data + i * bpp + 4 * k, 4);
                    std::memcpy(&want, reference.data + 4 * k, 4);
                    EXPECT_NEAR(want, got, 1e-5f) << c.from << " -> " << c.to;
                }
            }
            else
                EXPECT_EQ(0, std::memcmp(destination.data + i * bpp, reference.data, static_cast<size_t>(bpp)))
                    << c.from << " -> " << c.to << " pixel " << i;
        }
    }
    // The resampler itself refuses format 7, which is why the copy above has to go through a
    // working format. The 4-byte-a-pixel buffers are larger than the 2-byte views laid over them.
    PixelBuffer a, b;
    a.Allocate(4, 4, 4);
    b.Allocate(2, 2, 4);
    EXPECT_FALSE(ResamplePixels(PixelBufferView(4, 4, 8, 7, a.data), PixelBufferView(2, 2, 4, 7, b.data)));
}

TEST(PixelBuffer, TheNonNegativeKernelMatchesADoublePrecisionReference)
{
    // A 9 x 1 ramp of RGBAFloat shrunk to 4 x 1 with filter 6 across and 3 down.
    const int32_t sw = 9, sh = 3, dw = 4, dh = 2;
    PixelBuffer source;
    source.Allocate(sw, sh, kTexFormatRGBAFloat);
    float* f = reinterpret_cast<float*>(source.data);
    // Scatters values from 0 to 10 so that neighbours differ sharply (0, 4.1, 8.2, 2.2, ...); a
    // misplaced or wrongly weighted sample then shows up in the sums.
    for (int32_t i = 0; i < sw * sh * 4; ++i)
        f[i] = static_cast<float>((i * 7919) % 101) / 10.0f;
    PixelBuffer destination;
    destination.Allocate(dw, dh, kTexFormatRGBAFloat);
    ASSERT_TRUE(ResamplePixels(source, destination));
    // Filter 6 is filter 5 raised by 2/27 and rescaled. Four unit-spaced samples fall within a
    // reach of 2 on each side, so the lift adds 8/27 and turns a sum of 1 into 35/27; the factor
    // 27/35 undoes that.
    EXPECT_NEAR((ResampleKernel(5, 0.5) + 2.0 / 27.0) * 27.0 / 35.0, ResampleKernel(6, 0.5), 1e-15);
    EXPECT_EQ(0.0, ResampleKernel(6, 2.0));
    EXPECT_GT(ResampleKernel(6, 1.9), 0.0);   // never negative

    // Builds the weight of each input sample for output o along one axis. Shrinking 9 to 4 has
    // ratio 4/9, so output 0 is centred at 0.5 / (4/9) = 1.125. Distances are scaled by the ratio,
    // which widens the kernel's reach from 2 to 4.5 inputs.
    auto weights = [](int32_t filter, int32_t in, int32_t out, int32_t o, std::vector<double>& w) {
        const double ratio = static_cast<double>(out) / in;
        const double center = (o + 0.5) / ratio;
        w.assign(static_cast<size_t>(in), 0.0);
        double sum = 0;
        // Running 16 samples past both ends covers the widened kernel. Weights that land outside
        // are added to the nearest edge sample, as if the edge pixel were repeated.
        for (int32_t i = -16; i < in + 16; ++i)
        {
            const double d = (i + 0.5) - center;
            const double k = ResampleKernel(filter, ratio < 1 ? d * ratio : d);
            w[static_cast<size_t>(std::clamp(i, 0, in - 1))] += k;
            sum += k;
        }
        // Dividing by the sum makes the weights add up to 1, so a flat image keeps its value.
        for (double& v : w)
            v /= sum;
    };
    std::vector<double> wx, wy;
    const float* out = reinterpret_cast<const float*>(destination.data);
    for (int32_t y = 0; y < dh; ++y)
    {
        weights(6, sh, dh, y, wy);
        for (int32_t x = 0; x < dw; ++x)
        {
            weights(6, sw, dw, x, wx);
            for (int32_t c = 0; c < 4; ++c)
            {
                // The filter is separable: each source pixel counts with its row weight times its
                // column weight, summed here in one pass in double precision.
                double expected = 0;
                for (int32_t j = 0; j < sh; ++j)
                    for (int32_t i = 0; i < sw; ++i)
                        expected += wy[j] * wx[i] * f[(j * sw + i) * 4 + c];
                EXPECT_NEAR(expected, out[(y * dw + x) * 4 + c], 1e-5) << x << "," << y << " " << c;
            }
        }
    }
}

TEST(PixelBuffer, SubViewsAndPadding)
{
    uint8_t bytes[8 * 8 * 4] = {};
    const PixelBufferView view(8, 8, 32, kTexFormatRGBA32, bytes);
    // The start is clamped to column 0 while the width stays 4; it is not cut to the 2 columns
    // that overlap. The height shrinks from 10 to the 5 rows left below row 3.
    const PixelBufferView sub = GetSubImageView(view, -2, 3, 4, 10);
    EXPECT_EQ(bytes + 3 * 32, sub.data);
    EXPECT_EQ(4, sub.width);
    EXPECT_EQ(5, sub.height);
    const PixelBufferView outside = GetSubImageView(view, 9, 9, 4, 4);
    EXPECT_EQ(0, outside.width);
    EXPECT_EQ(nullptr, outside.data);
    // Adding 2 to INT32_MAX would overflow, so the size has to be limited by the 8 - 2 = 6 pixels
    // that remain.
    const PixelBufferView huge = GetSubImageView(view, 2, 2, INT32_MAX, INT32_MAX);
    EXPECT_EQ(6, huge.width);
    EXPECT_EQ(6, huge.height);
    const PixelBufferView fromEmpty = GetSubImageView(PixelBufferView(4, 4, 16, 10, bytes), 0, 0, 2, 2);
    EXPECT_EQ(0, fromEmpty.rowBytes);
    EXPECT_EQ(10, fromEmpty.format);

    // 3 x 2 valid RGB24 pixels in a 5 x 4 view.
    uint8_t rgb[5 * 4 * 3];
    // Each byte holds its own index, so no two pixels are equal and a copy from the wrong place is
    // caught.
    for (int i = 0; i < 60; ++i)
        rgb[i] = static_cast<uint8_t>(i);
    uint8_t original[60];
    std::memcpy(original, rgb, 60);
    const PixelBufferView image(5, 4, 15, kTexFormatRGB24, rgb);
    PadImageBorder(image, 5, 4);
    EXPECT_EQ(0, std::memcmp(rgb, original, 60));
    // Columns 3 and 4 repeat column 2, and rows 2 and 3 repeat row 1. The corner (4, 3) must
    // therefore end up with pixel (2, 1), the last valid one in both directions.
    PadImageBorder(image, 3, 2);
    auto pixel = [&](int x, int y) { return std::vector<uint8_t>(rgb + y * 15 + x * 3, rgb + y * 15 + x * 3 + 3); };
    auto originalPixel = [&](int x, int y) {
        return std::vector<uint8_t>(original + y * 15 + x * 3, original + y * 15 + x * 3 + 3);
    };
    EXPECT_EQ(originalPixel(2, 0), pixel(4, 0));
    EXPECT_EQ(originalPixel(2, 1), pixel(3, 1));
    EXPECT_EQ(originalPixel(1, 1), pixel(1, 3));
    EXPECT_EQ(originalPixel(2, 1), pixel(4, 3));
}
