// CPU image work on 1024 x 1024 levels, each against its peer in the same run: ASTC 4x4 and 8x8
// decoding through the adapter against astcenc's own astcenc_decompress_image on the same blocks,
// the high-quality resize to 512 x 512 against the bare stbir_resize_uint8 call, the bilinear 2x
// downscale of the blitter against stb_image_resize's box filter, and the PVRTC 4 bpp and ETC2
// decoders (texels a second).
#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"

namespace
{
// Times CPU texture decoding and 2:1 downscaling, setting an engine call beside a bare library
// call where a pair exists. Each benchmark builds its input and output buffers before the timed
// loop, so the loop holds just the decode or resize, and DoNotOptimize keeps the output from being
// discarded. Inputs are computed from texel coordinates or a seeded generator, so both sides of a
// pair get the same bytes. Sizes, strides and item counts derive from kSide, which the 4x4 block
// arithmetic needs to be a multiple of 4.
constexpr int32_t kSide = 1024;

// Fills tightly packed RGBA rows with a different pattern per channel, keeping the low 8 bits of
// each value. At x = 100, y = 50 red is 86, green is 350 - 256 = 94, blue is 5000 >> 6 = 78 and
// alpha is 255 - 25 = 230.
std::vector<uint8_t> Picture(int32_t width, int32_t height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = static_cast<uint8_t>(x ^ y);
            p[1] = static_cast<uint8_t>(x * 3 + y);
            p[2] = static_cast<uint8_t>((x * y) >> 6);
            // Alpha falls by one every four columns and reaches 0 at x = 1020; pictures wider than
            // 1024 would wrap back to 255.
            p[3] = static_cast<uint8_t>(255 - (x >> 2));
        }
    return rgba;
}

// A 1024 x 1024 ASTC level: a 256 x 256 tile encoded once, its blocks repeated over the grid.
std::vector<uint8_t> ASTCLevel(int32_t side)
{
    // Rounds down to whole blocks: 256 for sides 4 and 8, where a side of 6 would give 252.
    const int32_t tile = 256 / side * side;
    const std::vector<uint8_t> picture = Picture(tile, tile);
    const dynamic_array<uint8_t> tileBlocks = EncodeASTCImage(picture.data(), tile, tile, side, side);
    // Side 4 gives 64 tile blocks and 256 level blocks across, side 8 gives 32 and 128. The level
    // rounds up so that a side not dividing 1024 still covers the last texels.
    const int32_t tileAcross = tile / side, across = (kSide + side - 1) / side;
    // An ASTC block takes 16 bytes whatever its footprint, so the level is 1,048,576 bytes at 4x4
    // and 262,144 at 8x8.
    std::vector<uint8_t> level(static_cast<size_t>(across) * across * 16);
    // Blocks decode independently of their neighbours, so whole ones can be copied anywhere. The
    // modulo wraps around the tile: at side 8, level column 33 takes tile column 1.
    for (int32_t by = 0; by < across; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
            std::memcpy(level.data() + (static_cast<size_t>(by) * across + bx) * 16,
                        tileBlocks.data() + (static_cast<size_t>(by % tileAcross) * tileAcross + bx % tileAcross) * 16, 16);
    return level;
}

void BM_ASTCAdapter(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> level = ASTCLevel(side);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    // Any side other than 4 gets 51, so another footprint added as an Arg needs its own format
    // value here to match the blocks.
    const int32_t format = side == 4 ? 48 : 51;
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, kSide, kSide, level.data(), level.size(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ASTCCodec(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> level = ASTCLevel(side);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    astcenc_config config;
    astcenc_context* context = nullptr;
    // The side must be the one ASTCLevel encoded with, because the blocks do not record their
    // footprint. Configuration and context allocation stay outside the timed loop.
    astcenc_config_init(ASTCENC_PRF_LDR, side, side, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context_alloc(&config, 1, &context);
    // The codec takes an array of slice pointers, one per depth layer; a 2D image has a single
    // one.
    void* slices[1] = {out.data()};
    astcenc_image image{kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_decompress_image(context, level.data(), level.size(), &image, &swizzle, 0);
        // Readies the context for decoding the level again in the next iteration.
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(out.data());
    }
    astcenc_context_free(context);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ResizeHighQuality(benchmark::State& state)
{
    std::vector<uint8_t> source = Picture(kSide, kSide);
    std::vector<uint8_t> out(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    const PixelBufferView from(kSide, kSide, kSide * 4, kTexFormatRGBA32, source.data());
    // The stride is in bytes: 512 texels of 4 bytes are 2048, which is kSide * 2.
    const PixelBufferView to(kSide / 2, kSide / 2, kSide * 2, kTexFormatRGBA32, out.data());
    for (auto _ : state)
    {
        ResamplePixels(from, to);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ResizeStbir(benchmark::State& state)
{
    std::vector<uint8_t> source = Picture(kSide, kSide);
    std::vector<uint8_t> out(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    for (auto _ : state)
    {
        // This entry point uses the library's default filter, clamped edges and no special
        // treatment of alpha.
        stbir_resize_uint8(source.data(), kSide, kSide, kSide * 4, out.data(), kSide / 2, kSide / 2, kSide * 2, 4);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_BilinearHalf(benchmark::State& state)
{
    std::vector<uint8_t> source = Picture(kSide, kSide);
    std::vector<uint8_t> out(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    const ImageReference from{kTexFormatRGBA32, kSide, kSide, kSide * 4, source.data()};
    const ImageReference to{kTexFormatRGBA32, kSide / 2, kSide / 2, kSide * 2, out.data()};
    for (auto _ : state)
    {
        BlitImage(from, to, kBlitBilinear);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_BoxStbir(benchmark::State& state)
{
    std::vector<uint8_t> source = Picture(kSide, kSide);
    std::vector<uint8_t> out(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    for (auto _ : state)
    {
        // At an exact 2:1 reduction the box filter averages each 2x2 group of source texels. With
        // no alpha channel named, all four channels are filtered alike.
        stbir_resize(source.data(), kSide, kSide, kSide * 4, out.data(), kSide / 2, kSide / 2, kSide * 2,
                     STBIR_TYPE_UINT8, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                     STBIR_FILTER_BOX, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

// A level of random blocks (PVRTC blocks of every mode, ETC2 blocks of every mode).
std::vector<uint8_t> RandomBlocks(size_t bytes, uint32_t x)
{
    // The size must be a multiple of 4, since each step writes four bytes.
    std::vector<uint8_t> blocks(bytes);
    for (size_t i = 0; i < blocks.size(); i += 4)
    {
        // A 32-bit xorshift step. The seed must not be 0, because zero maps to itself and every
        // block would be empty.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(blocks.data() + i, &x, 4);
    }
    return blocks;
}

void DecodeLevel(benchmark::State& state, int32_t format, uint32_t seed)
{
    // Eight bytes for each 4x4 block: 256 * 256 * 8 = 524,288 bytes, or 4 bits a texel.
    const std::vector<uint8_t> blocks = RandomBlocks(static_cast<size_t>(kSide / 4) * (kSide / 4) * 8, seed);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, kSide, kSide, blocks.data(), blocks.size(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PVRTC4Decode(benchmark::State& state)
{
    DecodeLevel(state, 33, 2463534242u);
}

void BM_ETC2Decode(benchmark::State& state)
{
    DecodeLevel(state, 45, 88675123u);
}
}  // namespace

// Each Arg arrives as state.range(0), the block side, so the pair must list the same values to
// stay comparable.
BENCHMARK(BM_ASTCAdapter)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASTCCodec)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeHighQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeStbir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxStbir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PVRTC4Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ETC2Decode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
