// The image codecs on a 1024 x 1024 picture, each against the library's own bare call on the same
// bytes in the same run: PNG decode through PngDecoder (the decoder LoadImageIntoTexture uses)
// against libpng's read loop with the same transforms, JPEG decode through JpegDecoder against a
// bare jpeg_read_scanlines loop, and EncodeImageToPNG against libpng's write with the same
// settings.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/LibraryJpegWriter.h"

namespace
{
// Times PNG and JPEG decoding and PNG encoding, through the engine's classes and through direct
// library calls. One generated picture feeds everything: it is encoded once into a PNG and a JPEG
// held in function statics, which the decode benchmarks read, while the encode benchmarks start
// from the picture itself. Codec objects and memory sources are created anew in each iteration, so
// their setup and teardown count on both sides, while output buffers are reused. The direct loops
// store rows bottom-up.
constexpr int32_t kSide = 1024;
using Bytes = std::vector<uint8_t>;

const Bytes& Picture()
{
    static const Bytes rgba = [] {
        Bytes out(static_cast<size_t>(kSide) * kSide * 4);
        uint32_t seed = 12345;
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Unsigned overflow wraps, so the sequence is the same on every run. The noise is
            // taken from bits 28 and 29, as the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1664525u + 1013904223u;
            const size_t texel = i / 4;
            // A smooth ramp plus noise of 0 to 3, so the picture is neither flat nor random. At x
            // = 4, y = 8 the byte is 1 + 1 plus the noise, 2 to 5; sums above 255 wrap.
            out[i] = static_cast<uint8_t>((texel % kSide) / 4 + (texel / kSide) / 8 + ((seed >> 28) & 3));
        }
        return out;
    }();
    return rgba;
}

ImageReference PictureView()
{
    // The view needs a mutable pointer, but nothing may write through it: the picture is shared by
    // both files and both encode benchmarks.
    return ImageReference{kTexFormatRGBA32, kSide, kSide, kSide * 4, const_cast<uint8_t*>(Picture().data())};
}

const Bytes& PngFile()
{
    static const Bytes file = [] {
        dynamic_array<uint8_t> png(MemLabel::TempAlloc);
        EncodeImageToPNG(PictureView(), png);
        // Copied into a plain vector because the static lives until the program ends, unlike the
        // temporary array.
        return Bytes(png.begin(), png.end());
    }();
    return file;
}

const Bytes& JpegFile()
{
    // The fourth byte of each JCS_EXT_RGBA pixel is ignored when compressing, so the file decodes
    // to three channels.
    static const Bytes file = WriteJpegWithLibrary(kSide, kSide, 4, JCS_EXT_RGBA, Picture().data(), 90);
    return file;
}

void PngDecodeThroughDecoder(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        PngDecoder decoder;
        // A new source each time makes reading start at the first byte again.
        MemorySource source{PngFile().data(), PngFile().size()};
        decoder.Open(&source, &MemorySource::Read);
        decoder.Decode(out.data(), kSide * 4, true, kTexFormatARGB32);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PngDecodeThroughDecoder)->Unit(benchmark::kMillisecond);

void PngDecodeLibpngBare(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    std::vector<png_bytep> rows(kSide);
    for (auto _ : state)
    {
        MemorySource source{PngFile().data(), PngFile().size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by jumping back here, so this must be set before the first read
        // call, and again for each new png struct. The loop has to be left after SkipWithError.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t n) {
            MemorySource::Read(png_get_io_ptr(p), data, n);
        });
        png_read_info(png, info);
        // Moves alpha in front, turning RGBA into the ARGB order the decoder is asked for. The
        // next two calls affect only 16-bit samples and samples below 8 bits.
        png_set_swap_alpha(png);
        png_set_strip_16(png);
        png_set_packing(png);
        // Must follow the transform calls and precede the rows, since it fixes the transformed row
        // layout.
        png_read_update_info(png, info);
        // The file's row 0 goes to row 1023 of the buffer, at byte 1023 * 4096 = 4,190,208.
        for (int32_t i = 0; i < kSide; ++i)
            rows[i] = out.data() + static_cast<size_t>(kSide - 1 - i) * kSide * 4;
        png_read_rows(png, rows.data(), nullptr, kSide);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PngDecodeLibpngBare)->Unit(benchmark::kMillisecond);

void JpegDecodeThroughDecoder(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state)
    {
        JpegDecoder decoder;
        MemorySource source{JpegFile().data(), JpegFile().size()};
        decoder.Open(&source, &MemorySource::Read);
        decoder.Decode(out.data(), kSide * 3, true, kTexFormatRGB24);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(JpegDecodeThroughDecoder)->Unit(benchmark::kMillisecond);

void JpegDecodeLibjpegBare(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        // The error manager must be in place before jpeg_create_decompress, which may already
        // report through it. The standard one ends the process on a fatal error, so there is no
        // jump target here.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, JpegFile().data(), JpegFile().size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output colour space, so the choice has to come after it
        // and before jpeg_start_decompress.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        // output_scanline counts the rows delivered and is advanced by jpeg_read_scanlines, so the
        // row pointer is computed before each call: 0 maps to row 1023, 1023 to row 0.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = out.data() + static_cast<size_t>(kSide - 1 - info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(JpegDecodeLibjpegBare)->Unit(benchmark::kMillisecond);

void PngEncodeThroughEncoder(benchmark::State& state)
{
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    for (auto _ : state)
    {
        EncodeImageToPNG(PictureView(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PngEncodeThroughEncoder)->Unit(benchmark::kMillisecond);

void PngEncodeLibpngBare(benchmark::State& state)
{
    Bytes out;
    out.reserve(4096);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so later iterations append without growing the vector
        // again.
        out.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            break;
        }
        // The empty flush callback is needed: given a null one, libpng would use its default,
        // which treats the io pointer as a FILE.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
                bytes->insert(bytes->end(), data, data + n);
            },
            [](png_structp) {});
        // Level 1 is zlib's fastest compression; it has to be set before any image data is
        // written.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The picture's last row is written first, mirroring the bottom-up order of the decode
        // loops.
        for (int32_t y = kSide - 1; y >= 0; --y)
            png_write_row(png, const_cast<uint8_t*>(Picture().data()) + static_cast<size_t>(y) * kSide * 4);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PngEncodeLibpngBare)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // The BENCHMARK lines have registered their functions during static initialisation, before
    // main runs.
    return RunEngineBenchmarks(argc, argv);
}
