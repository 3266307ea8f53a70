// The PNG and JPEG decoders behind LoadImageIntoTexture and the PNG encoder: round trips through
// our own encoder, files written here with libpng and libjpeg-turbo (gamma, grey, corrupt
// checksums, huge headers), and every truncation and junk input ending in the placeholder.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>

#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/LibraryJpegWriter.h"
#include "Runtime/Textures/Tests/LibraryPngWriter.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// A PNG written by libpng itself: rows top first, optional gAMA chunk.
Bytes WritePng(int32_t width, int32_t height, int colorType, int bitDepth, const std::vector<Bytes>& rows,
               double gamma = 0.0)
{
    LibraryPngOptions options;
    options.gamma = gamma;
    Bytes out = WritePngWithLibrary(width, height, colorType, bitDepth, rows, options);
    // The writer reports failure as an empty result. ADD_FAILURE records it and goes on, as ASSERT
    // can't be used in a function that returns a value.
    if (out.empty())
        ADD_FAILURE() << "libpng could not write the fixture";
    return out;
}

Bytes WriteJpeg(int32_t width, int32_t height, const Bytes& rgb)
{
    return WriteJpegWithLibrary(width, height, 3, JCS_RGB, rgb.data(), 85);
}

// libjpeg-turbo's own decode of the file as RGB, rows top first.
Bytes DecodeJpegBare(const Bytes& file)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The standard error manager ends the process on a fatal error, so this helper is for intact
    // files only, not for the cut or patched ones.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Must sit between these two calls: jpeg_read_header sets the default output colour space and
    // jpeg_start_decompress acts on the chosen one. The output size used below is final only after
    // the start.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Bytes out(static_cast<size_t>(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out
        // from it before each call and the loop needs no counter.
        JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// Width and height must be at least 2, because the divisors are width - 1 and height - 1. Red and
// green reach 255 at the far edges; blue is (x + y) * 4, which for 37 x 21 peaks at 224 and
// doesn't wrap.
Bytes GradientRGB(int32_t width, int32_t height)
{
    Bytes rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = rgb.data() + (y * width + x) * 3;
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<uint8_t>((x + y) * 4);
        }
    return rgb;
}

// A PNG holding only the signature, an IHDR of the size (valid checksum) and the start of an
// image data chunk, where the header ends.
Bytes PngHeaderOnly(uint32_t width, uint32_t height)
{
    // After the eight signature bytes comes the chunk length, 13, most significant byte first. It
    // stays outside the chunk vector because a PNG checksum covers the type and the data but not
    // the length.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    Bytes chunk = {'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(static_cast<uint8_t>(v >> shift));
    // Bit depth 8, colour type 6 (RGB with alpha), then compression, filter and interlace methods
    // 0. With the two sizes that makes the 13 data bytes.
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    const uLong crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(crc >> shift));
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    return out;
}

class ImageCodecTest : public TextureTest
{
protected:
    // The load is expected to return true for undecodable bytes as well, since installing the
    // placeholder counts as success. Tests therefore have to tell the outcomes apart with
    // IsPlaceholder or the texture's size and format.
    Texture2D* Load(const Bytes& bytes, int32_t compressRequest = 0)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), compressRequest, false));
        return texture;
    }
    static bool IsPlaceholder(const Texture2D& texture)
    {
        // Size and format are checked before the pixels, so memcmp runs only over an image known
        // to hold 8 * 8 * 3 = 192 bytes.
        const SharedTextureData* data = texture.GetCPUData();
        return data != nullptr && data->GetWidth() == 8 && data->GetHeight() == 8 &&
               data->GetFormat() == kTexFormatRGB24 && memcmp(data->GetData(), GetPlaceholderImagePixels(), 192) == 0;
    }
    // y counts stored rows, bottom first, so a row y of a top-first file is at height - 1 - y
    // here. The pointer leads into the texture's own CPU data and its byte order follows the
    // texture's format.
    static const uint8_t* Texel(const Texture2D& texture, int32_t x, int32_t y)
    {
        const PixelBufferView view = texture.GetCPUData()->GetImage(0, 0);
        return view.GetRow(y) + x * GetBytesPerPixel(view.format);
    }
};

TEST_F(ImageCodecTest, EncodedImagesDecodeBackBottomUp)
{
    struct Case
    {
        int32_t format;
        int expectedColorType;
    };
    for (const Case c : {Case{kTexFormatRGB24, PNG_COLOR_TYPE_RGB}, Case{kTexFormatRGBA32, PNG_COLOR_TYPE_RGB_ALPHA},
                         Case{kTexFormatAlpha8, PNG_COLOR_TYPE_RGB_ALPHA}})
    {
        SCOPED_TRACE(c.format);
        const int32_t width = 13, height = 7, bpp = GetBytesPerPixel(c.format);
        Bytes pixels(static_cast<size_t>(width) * height * bpp);
        // A step of 7 visits all 256 values before repeating, so neighbouring texels, channels and
        // rows differ and a swap or a flip would show.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        ImageReference view{c.format, width, height, width * bpp, pixels.data()};
        dynamic_array<uint8_t> png(MemLabel::TempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(view, png));

        // The file is upright: its first row is the image's last.
        png_image read{};
        // The simplified libpng API requires a zeroed struct with the version set before the read
        // begins.
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
        EXPECT_EQ((read.format & PNG_FORMAT_FLAG_ALPHA) != 0, c.expectedColorType == PNG_COLOR_TYPE_RGB_ALPHA);
        // Only the header was read, so the read state has to be released by hand.
        png_image_free(&read);

        // Encoding turns the rows over and loading turns them back, so texel (x, y) is compared
        // with the source at the same y.
        Texture2D* texture = Load(Bytes(png.begin(), png.end()));
        // All three sources come back as ARGB32, even RGB24, so alpha is byte 0 and the colour
        // starts at byte 1.
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        ASSERT_EQ(texture->GetDataWidth(), width);
        ASSERT_EQ(texture->GetDataHeight(), height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const uint8_t* s = pixels.data() + (y * width + x) * bpp;
                const uint8_t* argb = Texel(*texture, x, y);
                // For Alpha8 only the alpha byte is checked; the colour the encoder gives such
                // texels is left open.
                if (c.format == kTexFormatAlpha8)
                    ASSERT_EQ(argb[0], s[0]) << x << "," << y;
                else
                {
                    ASSERT_EQ(argb[0], bpp == 4 ? s[3] : 255) << x << "," << y;
                    ASSERT_EQ(0, memcmp(argb + 1, s, 3)) << x << "," << y;
                }
            }
    }
}

TEST_F(ImageCodecTest, LibraryWrittenPngsAreExpandedAndGammaCorrected)
{
    struct Case
    {
        const char* name;
        int colorType, bitDepth;
        Bytes row;
        double gamma;
        bool corruptChecksums;
        uint8_t expectedRGB[3];
    };
    const double fileGamma = 1.0 / 2.2;
    // The exponent is 1 / (2.0 / 2.2) = 1.1, so 128 becomes 255 * 0.502^1.1, about 119.5, and
    // rounds to 119. The expected value thus differs clearly from the 128 of the row without gAMA.
    const uint8_t corrected = static_cast<uint8_t>(std::lround(255.0 * std::pow(128.0 / 255.0, 1.0 / (fileGamma * 2.0))));
    // In the grey row the pixel is the top two bits of 0x80, binary 10, so level 2 of 3, which
    // expands to 2 * 255 / 3 = 170.
    const Case cases[] = {
        {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, {0x80}, 0.0, false, {170, 170, 170}},
        {"RGB without gAMA", PNG_COLOR_TYPE_RGB, 8, {128, 128, 128}, 0.0, false, {128, 128, 128}},
        {"RGB with gAMA", PNG_COLOR_TYPE_RGB, 8, {128, 128, 128}, fileGamma, false, {corrected, corrected, corrected}},
        {"wrong checksums", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, 0.0, true, {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = WritePng(1, 1, c.colorType, c.bitDepth, {c.row}, c.gamma);
        if (c.corruptChecksums)
            for (size_t at = 8; at + 8 <= file.size();)
            {
                // Walks the chunks from behind the 8-byte signature. Each takes 12 bytes besides
                // its data: length, type and checksum. For IHDR at 8 with length 13, byte 32 is
                // changed and the next chunk starts at 33. The length is read before anything is
                // altered and is never altered itself, so the walk stays in step.
                const uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
                file[at + 8 + length + 3] ^= 0x5A;  // last byte of the chunk's checksum
                at += 12 + length;
            }
        LogCapture log;
        Texture2D* texture = Load(file);
        ASSERT_FALSE(IsPlaceholder(*texture)) << log.Console();
        const uint8_t* argb = Texel(*texture, 0, 0);
        // None of these files has alpha, so the loaded texel has to be opaque.
        EXPECT_EQ(argb[0], 255);
        EXPECT_EQ(argb[1], c.expectedRGB[0]);
        EXPECT_EQ(argb[2], c.expectedRGB[1]);
        EXPECT_EQ(argb[3], c.expectedRGB[2]);
    }
}

TEST_F(ImageCodecTest, JpegDecodesAsTheLibraryDoes)
{
    // Neither side is a multiple of 8, so the last JPEG blocks of each row and column are only
    // partly used.
    const int32_t width = 37, height = 21;
    const Bytes file = WriteJpeg(width, height, GradientRGB(width, height));
    // JPEG is lossy, so the reference is the library's decode of the same file and not the
    // gradient; against that the match must be exact.
    const Bytes expected = DecodeJpegBare(file);
    for (const int32_t compressRequest : {0, 1})
    {
        SCOPED_TRACE(compressRequest);
        Texture2D* texture = Load(file, compressRequest);
        // The compress request changes the texture's format. Both formats begin with R, G, B, so
        // comparing three bytes per texel works for either.
        ASSERT_EQ(texture->GetTextureFormat(), compressRequest ? kTexFormatRGBA32 : kTexFormatRGB24);
        ASSERT_EQ(texture->GetDataWidth(), width);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(0, memcmp(Texel(*texture, x, height - 1 - y), expected.data() + (y * width + x) * 3, 3))
                    << x << "," << y;
        EXPECT_FALSE(device.uploads.empty());
    }
}

TEST_F(ImageCodecTest, UndecodableBytesInstallThePlaceholderWithAWarning)
{
    const Bytes png = WritePng(4, 3, PNG_COLOR_TYPE_RGB, 8, std::vector<Bytes>(3, Bytes(12, 77)));
    Bytes hugeJpeg = WriteJpeg(16, 16, GradientRGB(16, 16));
    // Looks for the frame header, baseline (0xC0) or progressive (0xC2), starting behind the two
    // bytes of the start marker. The bound keeps at + 8, the last byte written, inside the file.
    for (size_t at = 2; at + 9 < hugeJpeg.size(); ++at)
        if (hugeJpeg[at] == 0xFF && (hugeJpeg[at + 1] == 0xC0 || hugeJpeg[at + 1] == 0xC2))
        {
            // Behind the marker come two bytes of length and one of precision, then height at +5
            // and width at +7, high byte first: 20000 is 78 * 256 + 32. The rest of the file stays
            // intact, so the size alone is at fault.
            hugeJpeg[at + 5] = hugeJpeg[at + 7] = 20000 >> 8;
            hugeJpeg[at + 6] = hugeJpeg[at + 8] = 20000 & 0xFF;
            break;
        }
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // The reasons tell at which step a load gave up. The bare signature is enough to be taken for
    // PNG and then fails on reading, while five letters of text match neither format.
    const Case cases[] = {
        {"empty", {}, "no data"},
        {"0xFF junk", Bytes(64, 0xFF), ""},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "neither PNG nor JPEG data"},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8), "Read Error"},
        {"20000 x 20000 PNG header", PngHeaderOnly(20000, 20000), "IHDR"},
        {"8192 x 16384 PNG header", PngHeaderOnly(8192, 16384), "outside the limits"},
        {"20000 x 20000 JPEG header", hugeJpeg, "outside the limits"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Texture2D* texture = Load(c.bytes);
        EXPECT_TRUE(IsPlaceholder(*texture));
        // Exactly one message per load, and the check has to stop the test on failure because the
        // next line takes element 0.
        ASSERT_EQ(log.Count(), 1u) << log.Console();
        const CapturedMessage message = log.Messages()[0];
        // The mode is a set of bits, so the warning flag is tested by mask and other bits may be
        // set.
        EXPECT_EQ(message.mode & kLogModeWarning, kLogModeWarning);
        EXPECT_NE(message.message.find("The image data could not be decoded"), std::string::npos) << message.message;
        EXPECT_NE(message.message.find(c.reason), std::string::npos) << message.message;
    }
    // The placeholder is a red question mark on white, stored bottom row first.
    const uint8_t* p = GetPlaceholderImagePixels();
    // Row 7 is the top row, since rows are stored bottom first: its column 2 is red, and column 3
    // of row 2 is white. memcmp is needed as the red literal contains zero bytes.
    EXPECT_EQ(0, memcmp(p + (7 * 8 + 2) * 3, "\xFF\x00\x00", 3));
    EXPECT_EQ(0, memcmp(p + (2 * 8 + 3) * 3, "\xFF\xFF\xFF", 3));
}

TEST_F(ImageCodecTest, EveryTruncationEndsCleanly)
{
    const int32_t width = 19, height = 11;
    const Bytes rgb = GradientRGB(width, height);
    std::vector<Bytes> rows;
    for (int32_t y = 0; y < height; ++y)
        rows.emplace_back(rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3);
    const Bytes png = WritePng(width, height, PNG_COLOR_TYPE_RGB, 8, rows);
    const Bytes jpeg = WriteJpeg(width, height, rgb);
    LogCapture log;
    // Starts at 1 because empty input is covered by the test above, and stops one byte short of
    // the whole file.
    for (size_t size = 1; size < png.size(); ++size)
    {
        // Each prefix is copied into a vector of just that length, so the remaining bytes of the
        // file don't lie behind the cut. For PNG every prefix must be refused, even one that lacks
        // only the last byte.
        Texture2D* texture = Load(Bytes(png.begin(), png.begin() + size));
        ASSERT_TRUE(IsPlaceholder(*texture)) << size;
    }
    for (size_t size = 1; size < jpeg.size(); ++size)
    {
        // A cut JPEG either ends at the marker the reader appends or is refused.
        Texture2D* texture = Load(Bytes(jpeg.begin(), jpeg.begin() + size));
        ASSERT_TRUE(IsPlaceholder(*texture) || (texture->GetDataWidth() == width && texture->GetDataHeight() == height))
            << size;
    }
}
}  // namespace
