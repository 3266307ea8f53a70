// Fuzz target of the software block decoders (ETC1, ETC2 and its alpha kinds, PVRTC, ASTC LDR):
// a four-byte header (the format from a table that also holds formats the decoders refuse, the
// level's width and height of 1 to 64 texels, and how the destination's size differs from the
// level's) before the blocks, which DecompressNativeTextureFormat decodes into a destination that
// is exactly as large as its size. The seeds are levels written with the project's block
// encoders (Runtime/SerializedFileWriter/TextureBlockEncoder.h).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/PVRTCDecoder.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Every decoded format, then neighbours the decoders answer false for.
constexpr int32_t kFormats[] = {
    kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4, kTexFormatETC_RGB4,
    kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
    kTexFormatEAC_R, kTexFormatEAC_RG, kTexFormatDXT1, kTexFormatDXT5, kTexFormatETC_RGB4_3DS, kTexFormatRGBA32};
constexpr size_t kHeaderSize = 4;

void Run(const uint8_t* data, size_t size)
{
    StartFuzzMainThread();
    if (size < kHeaderSize)
        return;
    LogCapture quiet;
    const int32_t format = kFormats[data[0] % std::size(kFormats)];
    const int32_t width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    // Low nibble: the destination's width change, high nibble its height change, each -8 to +7.
    const int32_t destinationWidth = std::max(1, width + (data[3] & 15) - 8);
    const int32_t destinationHeight = std::max(1, height + (data[3] >> 4) - 8);
    std::vector<uint8_t> destination(size_t(destinationWidth) * size_t(destinationHeight) * 4);
    DecompressNativeTextureFormat(format, width, height, data + kHeaderSize, size - kHeaderSize, destinationWidth,
                                  destinationHeight, destination.data());
}

size_t FormatIndex(int32_t format)
{
    for (size_t i = 0; i < std::size(kFormats); ++i)
        if (kFormats[i] == format)
            return i;
    return 0;
}

std::string Level(int32_t format, int32_t width, int32_t height, uint8_t resize, const uint8_t* blocks, size_t size)
{
    std::string out;
    out.push_back(static_cast<char>(FormatIndex(format)));
    out.push_back(static_cast<char>(width - 1));
    out.push_back(static_cast<char>(height - 1));
    out.push_back(static_cast<char>(resize));
    out.append(reinterpret_cast<const char*>(blocks), size);
    return out;
}

std::vector<std::string> Seeds()
{
    StartFuzzMainThread();
    std::vector<std::string> seeds;
    constexpr uint8_t kSame = 0x88;   // the destination as large as the level
    const uint8_t indices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2, 0, 3, 0, 3};
    // ETC: a level of 8 x 4 texels in each block mode, with and without an alpha block.
    const uint64_t colorBlocks[] = {
        MakeETCIndividualBlock({15, 0, 8}, {0, 15, 0}, 0, 7, false, indices),
        MakeETCDifferentialBlock({16, 8, 31}, {-1, 3, -4}, 1, 2, true, indices),
        MakeETC2TBlock({15, 0, 0}, {0, 0, 8}, 2, indices),
        MakeETC2HBlock({8, 8, 8}, {2, 4, 6}, 1, indices),
        MakeETC2PlanarBlock({32, 64, 32}, {63, 127, 0}, {0, 0, 63}),
    };
    std::vector<uint8_t> etc(sizeof(colorBlocks) / sizeof(colorBlocks[0]) * 8);
    for (size_t i = 0; i < std::size(colorBlocks); ++i)
        StoreBlockBigEndian(colorBlocks[i], etc.data() + i * 8);
    seeds.push_back(Level(kTexFormatETC_RGB4, 8, 4, kSame, etc.data(), 16));
    seeds.push_back(Level(kTexFormatETC2_RGB, 20, 4, 0x77, etc.data(), etc.size()));
    std::vector<uint8_t> punch(8);
    StoreBlockBigEndian(ClearETCOpaqueBit(colorBlocks[1]), punch.data());
    seeds.push_back(Level(kTexFormatETC2_RGBA1, 4, 4, kSame, punch.data(), punch.size()));
    const uint8_t alphaIndices[16] = {0, 7, 1, 6, 2, 5, 3, 4, 4, 3, 5, 2, 6, 1, 7, 0};
    std::vector<uint8_t> rgba8(32);
    StoreBlockBigEndian(MakeEACAlphaBlock(100, 3, 13, alphaIndices), rgba8.data());
    StoreBlockBigEndian(colorBlocks[3], rgba8.data() + 8);
    StoreBlockBigEndian(MakeEACAlphaBlock(250, 15, 0, alphaIndices), rgba8.data() + 16);
    StoreBlockBigEndian(colorBlocks[4], rgba8.data() + 24);
    seeds.push_back(Level(kTexFormatETC2_RGBA8, 5, 3, 0x89, rgba8.data(), rgba8.size()));
    // PVRTC: 16 x 8 texels at 4 bits (2 x 2 blocks in Morton order) and at 2 bits (a 2 x 1 block
    // level of 8 x 4 texel blocks).
    std::vector<uint8_t> pvrtc(4 * 8);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            StorePVRTCBlock(0x5A3C96E1u * (x + 2 * y + 1), ((0x7C00u + x * 0x3E0u) << 16) | (0x1F00u >> y) | (x & 1),
                            pvrtc.data() + PVRTCBlockIndex(2, 2, x, y) * 8);
    seeds.push_back(Level(kTexFormatPVRTC_RGBA4, 8, 8, kSame, pvrtc.data(), pvrtc.size()));
    seeds.push_back(Level(kTexFormatPVRTC_RGB2, 16, 8, 0x78, pvrtc.data(), pvrtc.size()));
    // ASTC: a gradient in three footprints.
    const int32_t width = 13, height = 7;
    std::vector<uint8_t> image(size_t(width) * height * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i % 4 == 3) ? 255 - i : i * 5);
    const struct
    {
        int32_t format, blockWidth, blockHeight;
    } footprints[] = {{48, 4, 4}, {50, 6, 6}, {57, 8, 8}, {59, 12, 12}};
    for (const auto& footprint : footprints)
    {
        const dynamic_array<uint8_t> blocks = EncodeASTCImage(image.data(), width, height, footprint.blockWidth, footprint.blockHeight);
        seeds.push_back(Level(footprint.format, width, height, kSame, blocks.data(), blocks.size()));
    }
    return seeds;
}

const FuzzTarget kTarget{"texture block", &Run, &Seeds, 4000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
