#pragma once
// PNG files written by libpng's own writer, for the codec tests and the image fuzz target's seeds:
// rows top first in the file's own layout (colour type and bit depth), in memory; optionally a
// gAMA chunk, a palette with its transparency and Adam7 interlacing. Empty when libpng fails.
#include <png.h>

#include <cstdint>
#include <vector>

struct LibraryPngOptions
{
    double gamma = 0.0;                  // a gAMA chunk when above 0
    bool interlaced = false;             // Adam7
    std::vector<png_color> palette;      // PLTE (palette images)
    std::vector<uint8_t> transparency;   // tRNS alpha values of the palette entries
};

inline std::vector<uint8_t> WritePngWithLibrary(int32_t width, int32_t height, int colorType, int bitDepth,
                                                const std::vector<std::vector<uint8_t>>& rows,
                                                const LibraryPngOptions& options = {})
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (options.gamma > 0.0)
        png_set_gAMA(png, info, options.gamma);
    if (!options.palette.empty())
        png_set_PLTE(png, info, options.palette.data(), static_cast<int>(options.palette.size()));
    if (!options.transparency.empty())
        png_set_tRNS(png, info, options.transparency.data(), static_cast<int>(options.transparency.size()), nullptr);
    png_write_info(png, info);
    const int passes = options.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const std::vector<uint8_t>& row : rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
