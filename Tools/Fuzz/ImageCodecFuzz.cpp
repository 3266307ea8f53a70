// Fuzz target of the PNG and JPEG decoders behind LoadImageIntoTexture: the first byte picks the
// decoder (bit 0: PNG or JPEG), the destination format (bits 1-3, among the formats the decoder
// takes and one it refuses) and the row order (bit 4); the rest is the file, read through a memory
// source, its header checked and, within a pixel budget, decoded into rows that are exactly as
// long as the format needs. The seeds are images written by the engine's own encoders and by the
// libraries' writers: RGBA and RGB, a palette with transparency, 16-bit grey, interlaced grey
// with alpha and gamma, a grey JPEG.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/LibraryJpegWriter.h"
#include "Runtime/Textures/Tests/LibraryPngWriter.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Larger images are only opened: a decode of the full budget (kImageDecodePixelBudget) takes
// longer than a fuzzing run should spend on one input.
constexpr int64_t kDecodedPixels = int64_t{1} << 22;

constexpr int32_t kPngFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24};
constexpr int32_t kJpegFormats[] = {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGR24,
                                    kTexFormatBGRA32, kTexFormatAlpha8};

void Decode(ImageDecoder& decoder, const uint8_t* data, size_t size, int32_t format, bool flip)
{
    MemorySource source{data, size};
    decoder.Open(&source, &MemorySource::Read);
    if (decoder.IsFailed() || int64_t(decoder.GetWidth()) * decoder.GetHeight() > kDecodedPixels)
        return;
    const int32_t bytesPerPixel = format == kTexFormatAlpha8 ? 1 : GetBytesPerPixel(format);
    const int32_t rowBytes = decoder.GetWidth() * bytesPerPixel;
    std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(decoder.GetHeight()));
    decoder.Decode(pixels.data(), rowBytes, flip, format);
}

void Run(const uint8_t* data, size_t size)
{
    StartFuzzMainThread();
    if (size == 0)
        return;
    LogCapture quiet;
    const uint8_t selector = data[0];
    const bool flip = (selector & 16) != 0;
    const unsigned choice = (selector >> 1) & 7;
    if ((selector & 1) == 0)
    {
        PngDecoder png;
        Decode(png, data + 1, size - 1, kPngFormats[choice % std::size(kPngFormats)], flip);
    }
    else
    {
        JpegDecoder jpeg;
        Decode(jpeg, data + 1, size - 1, kJpegFormats[choice % std::size(kJpegFormats)], flip);
    }
}

std::string Seed(uint8_t selector, const uint8_t* bytes, size_t size)
{
    return std::string(1, static_cast<char>(selector)) + std::string(reinterpret_cast<const char*>(bytes), size);
}

std::vector<std::string> Seeds()
{
    StartFuzzMainThread();
    std::vector<std::string> seeds;
    const int32_t width = 13, height = 9;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    for (const int32_t format : {kTexFormatRGBA32, kTexFormatRGB24})
    {
        std::vector<uint8_t> pixels = rgba;
        ImageReference view{format, width, height, width * GetBytesPerPixel(format), pixels.data()};
        dynamic_array<uint8_t> png(MemLabel::TempAlloc), jpeg(MemLabel::TempAlloc);
        if (EncodeImageToPNG(view, png))
            seeds.push_back(Seed(format == kTexFormatRGBA32 ? 0 : 2, png.data(), png.size()));
        if (EncodeImageToJPG(view, format == kTexFormatRGBA32 ? 90 : 40, jpeg))
            seeds.push_back(Seed(format == kTexFormatRGBA32 ? 3 : 1, jpeg.data(), jpeg.size()));
    }
    // Files of the other kinds PNG has, from libpng's writer: rows in each file's own layout.
    struct Kind
    {
        int colorType, bitDepth, bytesPerRow;
        LibraryPngOptions options;
        uint8_t selector;
    };
    LibraryPngOptions palette;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}};
    palette.transparency = {0, 128, 255};
    LibraryPngOptions interlaced;
    interlaced.interlaced = true;
    interlaced.gamma = 1.0 / 2.2;
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_PALETTE, 4, (width + 1) / 2, palette, 4},
        {PNG_COLOR_TYPE_GRAY, 16, width * 2, {}, 6 | 16},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, width * 2, interlaced, 0},
        {PNG_COLOR_TYPE_GRAY, 1, (width + 7) / 8, {}, 2},
    };
    for (const Kind& kind : kinds)
    {
        std::vector<std::vector<uint8_t>> rows;
        for (int32_t y = 0; y < height; ++y)
        {
            rows.emplace_back(rgba.begin() + y * kind.bytesPerRow, rgba.begin() + (y + 1) * kind.bytesPerRow);
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
                for (uint8_t& pair : rows.back())
                    pair &= 0x33;   // two indices below the palette's four entries
        }
        const std::vector<uint8_t> png = WritePngWithLibrary(width, height, kind.colorType, kind.bitDepth, rows, kind.options);
        if (!png.empty())
            seeds.push_back(Seed(kind.selector, png.data(), png.size()));
    }
    const std::vector<uint8_t> grey = WriteJpegWithLibrary(width, height, 1, JCS_GRAYSCALE, rgba.data(), 70);
    seeds.push_back(Seed(1 | 16, grey.data(), grey.size()));
    return seeds;
}

const FuzzTarget kTarget{"image codec", &Run, &Seeds, 1000, &MutateAfterSelector};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
